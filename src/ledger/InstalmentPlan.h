#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The instalment plan of a purchase ("Taksitlendir"): the due date and amount of every
// instalment, and the instalment text each written row carries. Pure; the window shows the
// result and writes the rows.
class InstalmentPlan
{
public:
    // The fields of the purchase record that the plan is computed from; empty fields are
    // empty optionals.
    struct Purchase
    {
        std::optional<double> total;        // TUTAR; empty counts as 0
        QDate firstDueDate;                 // ILK_TAKSIT
        std::optional<int> dayOfMonth;      // HER_AYIN; empty counts as 0
        std::optional<int> intervalDays;    // VADE_ARALIK; empty counts as 0
        std::optional<int> instalmentCount; // TAKSIT_ADET; empty counts as 0
    };

    struct Line
    {
        QDate dueDate;
        double amount = 0;
    };

    enum class Outcome
    {
        Planned,          // lines replace the plan list
        MissingCount,     // fewer than one instalment: warn, focus the count, keep the list
        ZeroTotal,        // total of 0: keep the list, show nothing
        MissingFirstDate, // no first due date: warn, focus that date, keep the list
    };

    struct Result
    {
        Outcome outcome = Outcome::Planned;
        QString message;   // the warning to show, titled "Uyarı"; empty when none is shown
        QList<Line> lines; // in due order; only for Planned
    };

    static Result compute(const Purchase &purchase);

    // Amount per instalment: the total divided by the count, rounded to the cent with an
    // exact half cent going to the even cent.
    static double roundToCentHalfEven(double value);

    // KALAN_BORC_TAKSIT of the number-th written row, "(1.200,00) 100,00x12 - 1.taksit": the
    // record's total, the row's written amount, the record's count as it stands (nothing for
    // an empty count) and the row's position counted from 1.
    static QString label(double total, double writtenAmount, std::optional<int> instalmentCount,
                         int number);
};
