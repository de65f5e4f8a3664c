/*
 * Steps a month across year boundaries and measures its length through QDate, which the clamp in
 * place relies on.
 */
#include "YearMonth.h"

#include <algorithm>

YearMonth YearMonth::next() const
{
    return month == 12 ? YearMonth{year + 1, 1} : YearMonth{year, month + 1};
}

YearMonth YearMonth::previous() const
{
    return month == 1 ? YearMonth{year - 1, 12} : YearMonth{year, month - 1};
}

int YearMonth::dayCount() const
{
    return QDate(year, month, 1).daysInMonth();
}

QDate YearMonth::place(int day) const
{
    Q_ASSERT(day >= 1);
    // Day 31 of April 2023 becomes 30.04.2023.
    return QDate(year, month, std::clamp(day, 1, dayCount()));
}
