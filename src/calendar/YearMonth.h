#pragma once

#include <QDate>

// A month of a year, stepped one month at a time with the year rolling over at both ends.
struct YearMonth
{
    int year = 0;
    int month = 1; // 1 to 12

    static YearMonth of(const QDate &date) { return {date.year(), date.month()}; }

    YearMonth next() const;
    YearMonth previous() const;
    // Gregorian length of the month, 29 for February of a leap year.
    int dayCount() const;
    // The given day of this month; a day past the month's end stands for its last day.
    // Only for days of 1 and above.
    QDate place(int day) const;

    friend bool operator==(const YearMonth &, const YearMonth &) = default;
};
