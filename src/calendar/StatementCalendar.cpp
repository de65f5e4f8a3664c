#include "StatementCalendar.h"

#include <algorithm>

namespace {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

StatementCalendar::DateTexts dateTexts(StatementCalendar::DateKind kind, const QString &label,
                                       std::optional<int> day, const QDate &today)
{
    StatementCalendar::DateTexts texts;
    const std::optional<StatementCalendar::Occurrence> next =
        StatementCalendar::nextOccurrence(day, today);
    if (!next) {
        // No date and no count: the label alone, like a count that is absent.
        texts.dateLine = label;
        return texts;
    }
    texts.dateLine = label + dateText(next->date);
    texts.countText = StatementCalendar::daysLeftText(kind, next->daysLeft);
    texts.colour = next->daysLeft == 0 ? StatementCalendar::CountColour::Red
                                       : StatementCalendar::CountColour::Blue;
    return texts;
}

} // namespace

std::optional<StatementCalendar::Occurrence>
StatementCalendar::nextOccurrence(std::optional<int> day, const QDate &today)
{
    Q_ASSERT(today.isValid());
    if (!isUsableDay(day) || !today.isValid())
        return std::nullopt;
    const YearMonth current = YearMonth::of(today);
    const int todayDay = today.day();
    if (*day >= todayDay)
        return Occurrence{current.place(*day), std::min(*day, current.dayCount()) - todayDay};
    const YearMonth following = current.next();
    return Occurrence{following.place(*day),
                      std::min(*day, following.dayCount()) - todayDay + current.dayCount()};
}

std::optional<StatementCalendar::OpenStatement>
StatementCalendar::openStatement(std::optional<int> cutOffDay, std::optional<int> dueDay,
                                 const QDate &today)
{
    Q_ASSERT(today.isValid());
    if (!isUsableDay(cutOffDay) || !isUsableDay(dueDay) || !today.isValid())
        return std::nullopt;
    const int k = *cutOffDay;
    const int s = *dueDay;
    const int d = today.day();
    const YearMonth current = YearMonth::of(today);

    YearMonth month = current;
    if (k > s && d < s)
        month = current.previous(); // last month's statement is cut, its due date still ahead
    else if (k < s && d > s)
        month = current.next(); // this month's due date has passed

    OpenStatement statement;
    statement.month = month;
    statement.cutOff = month.place(k);
    statement.previousCutOff = month.previous().place(k);

    // The count compares the day numbers with today's day even when the statement's month is
    // not the current one, and runs into the next month by the length of the current month.
    const int daysInMonth = current.dayCount();
    if (k <= month.dayCount()) {
        if (k == d)
            statement.daysLeft = 0;
        else if (k > d)
            statement.daysLeft = k - d;
        else if (s < d)
            statement.daysLeft = k - d + daysInMonth;
        // k < d <= s: cut this month, due date still ahead, so no count.
    } else {
        const int lastDay = month.dayCount(); // the cut-off was pulled back to the month's end
        if (lastDay == d)
            statement.daysLeft = 0;
        else if (lastDay > d)
            statement.daysLeft = lastDay - d;
        else
            statement.daysLeft = lastDay - d + daysInMonth;
    }
    return statement;
}

QString StatementCalendar::daysLeftText(DateKind kind, std::optional<int> daysLeft)
{
    if (!daysLeft)
        return {};
    if (*daysLeft == 0) {
        return kind == DateKind::CutOff ? QStringLiteral("Hesap Kesim Bugün.")
                                        : QStringLiteral("Son Ödeme Bugün.");
    }
    Q_ASSERT(*daysLeft > 0);
    return QString::number(*daysLeft) + QStringLiteral(" Gün Kaldı.");
}

std::optional<StatementCalendar::Period> StatementCalendar::listPeriod(std::optional<int> cutOffDay,
                                                                       const QDate &today)
{
    const std::optional<Occurrence> next = nextOccurrence(cutOffDay, today);
    if (!next)
        return std::nullopt;
    return Period{YearMonth::of(next->date).previous().place(*cutOffDay), next->date};
}

StatementCalendar::CardDateTexts StatementCalendar::cardDateTexts(std::optional<int> cutOffDay,
                                                                  std::optional<int> dueDay,
                                                                  const QDate &today)
{
    return {dateTexts(DateKind::CutOff, QStringLiteral("Hesap Kesim Günü: "), cutOffDay, today),
            dateTexts(DateKind::Due, QStringLiteral("Son Ödeme Günü  : "), dueDay, today)};
}

// The reports' variables keep their own older rule rather than formatting nextOccurrence's
// date, because report templates print exactly this text: the day is written as stored and
// never pulled back to the month's length (31 in April stays "31.04.2023"), and an empty day
// compares as 0, so it always moves to the next month and leaves nothing before the first
// point. Day and month have two digits, as every date the program prints.
QString StatementCalendar::reportNextOccurrenceText(std::optional<int> day, const QDate &today)
{
    Q_ASSERT(today.isValid());
    if (!today.isValid())
        return {};
    YearMonth month = YearMonth::of(today);
    if (day.value_or(0) < today.day())
        month = month.next();
    const auto twoDigits = [](int number) {
        return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    };
    return (day ? twoDigits(*day) : QString()) + QLatin1Char('.') + twoDigits(month.month) +
           QLatin1Char('.') + QStringLiteral("%1").arg(month.year, 4, 10, QLatin1Char('0'));
}
