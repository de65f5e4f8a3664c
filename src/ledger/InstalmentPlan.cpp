#include "InstalmentPlan.h"

#include "calendar/YearMonth.h"
#include "data/Formats.h"

#include <cmath>
#include <limits>

double InstalmentPlan::roundToCentHalfEven(double value)
{
    const double cents = value * 100.0;
    double whole = std::floor(cents);
    const double fraction = cents - whole;
    // A division such as 10,05 / 2 arrives as 502.50000000000006 cents: a distance of a few
    // units in the last place from a half is binary noise, and the amount is an exact half.
    const double tolerance = 16 * std::numeric_limits<double>::epsilon() * std::abs(cents);
    if (std::abs(fraction - 0.5) <= tolerance) {
        if (std::fmod(whole, 2.0) != 0)
            whole += 1;
    } else if (fraction > 0.5) {
        whole += 1;
    }
    return whole / 100.0;
}

InstalmentPlan::Result InstalmentPlan::compute(const Purchase &purchase)
{
    const int count = purchase.instalmentCount.value_or(0);
    if (count < 1)
        return {Outcome::MissingCount, QStringLiteral("Taksit adedi giriniz."), {}};
    const double total = purchase.total.value_or(0);
    if (total == 0)
        return {Outcome::ZeroTotal, {}, {}};
    if (!purchase.firstDueDate.isValid())
        return {Outcome::MissingFirstDate, QStringLiteral("İlk taksit tarihi giriniz."), {}};

    const double perInstalment = roundToCentHalfEven(total / count);
    // The last instalment takes what rounding left over, so the amounts add up to the total.
    const double remainder = total - count * perInstalment;

    const int dayOfMonth = purchase.dayOfMonth.value_or(0);
    const int intervalDays = purchase.intervalDays.value_or(0);
    Result result;
    result.lines.reserve(count);
    QDate due = purchase.firstDueDate;
    YearMonth month = YearMonth::of(due);
    for (int number = 1; number <= count; ++number) {
        if (number > 1) {
            if (dayOfMonth > 0) {
                // The first date's day plays no part: every later instalment falls on the
                // given day of the following month, or on that month's last day.
                month = month.next();
                due = month.place(dayOfMonth);
            } else if (dayOfMonth == 0) {
                due = due.addDays(intervalDays);
            }
            // A negative day keeps every instalment on the previous date.
        }
        result.lines.append({due, number == count ? perInstalment + remainder : perInstalment});
    }
    return result;
}

QString InstalmentPlan::label(double total, double writtenAmount,
                              std::optional<int> instalmentCount, int number)
{
    return QLatin1Char('(') + Formats::money(total) + QStringLiteral(") ") +
           Formats::money(writtenAmount) + QLatin1Char('x') +
           (instalmentCount ? QString::number(*instalmentCount) : QString()) +
           QStringLiteral(" - ") + QString::number(number) + QStringLiteral(".taksit");
}
