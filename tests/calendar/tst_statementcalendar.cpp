/*
 * Data-driven Qt tests for the static date functions of StatementCalendar, all run against a fixed
 * "today" so that results do not depend on the clock. Each `_data` method declares typed columns
 * and adds named rows. The matching test slot fetches one row at a time, calls a single
 * StatementCalendar function and compares every field it returns. One slot sweeps three whole
 * years of days instead of using a table. Missing, zero and negative day numbers are checked both
 * for being rejected and for producing empty texts.
 */
#include "calendar/StatementCalendar.h"

#include <QTest>
#include <algorithm>

using Kind = StatementCalendar::DateKind;
using Colour = StatementCalendar::CountColour;

// Statement dates derived from a card's cut-off and due days and from today.
class TestStatementCalendar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the slot named the same plus `_data`, and runs the test body
    // once per row that the data slot adds.
    void nextOccurrence_data();
    void nextOccurrence();
    void nextOccurrenceCountsTheDaysToItsDate();
    void openStatement_data();
    void openStatement();
    void daysLeftText_data();
    void daysLeftText();
    void listPeriod_data();
    void listPeriod();
    void cardDateTexts_data();
    void cardDateTexts();
    void unusableDaysGiveNoDate_data();
    void unusableDaysGiveNoDate();
    void reportNextOccurrenceText_data();
    void reportNextOccurrenceText();
};

void TestStatementCalendar::nextOccurrence_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("daysLeft");
    // February 2023 has 28 days, so day 31 is clamped to the 28th, and 10 February to 28 February
    // is 18 days.
    QTest::newRow("31 in February 2023 is the 28th")
        << 31 << QDate(2023, 2, 10) << QDate(2023, 2, 28) << 18;
    QTest::newRow("31 on 28 February 2023 is today")
        << 31 << QDate(2023, 2, 28) << QDate(2023, 2, 28) << 0;
    QTest::newRow("31 in February of a leap year is the 29th")
        << 31 << QDate(2024, 2, 10) << QDate(2024, 2, 29) << 19;
    QTest::newRow("31 on 30 April is today") << 31 << QDate(2023, 4, 30) << QDate(2023, 4, 30) << 0;
    // Day 5 has passed on 20 December, so the year rolls over: 11 days to the end of December plus
    // 5 gives 16.
    QTest::newRow("a passed day in December rolls into January")
        << 5 << QDate(2023, 12, 20) << QDate(2024, 1, 5) << 16;
    // Day 30 has passed on 31 January, so the next month, February, clamps it to the 28th, which
    // is 28 days ahead.
    QTest::newRow("30 after 31 January is pulled back to 28 February")
        << 30 << QDate(2023, 1, 31) << QDate(2023, 2, 28) << 28;
    QTest::newRow("today's own day") << 15 << QDate(2023, 6, 15) << QDate(2023, 6, 15) << 0;
    QTest::newRow("later this month") << 20 << QDate(2023, 6, 15) << QDate(2023, 6, 20) << 5;
    // The same clamp that handles short months limits 40 to June's 30 days, giving 15 days from
    // the 15th.
    QTest::newRow("a day above 31 is the month's last day")
        << 40 << QDate(2023, 6, 15) << QDate(2023, 6, 30) << 15;
}

void TestStatementCalendar::nextOccurrence()
{
    QFETCH(int, day);
    QFETCH(QDate, today);
    QFETCH(QDate, date);
    QFETCH(int, daysLeft);
    const auto next = StatementCalendar::nextOccurrence(day, today);
    // A usable day must always give a result, so an empty optional fails the row before it is
    // dereferenced.
    QVERIFY(next);
    QCOMPARE(next->date, date);
    QCOMPARE(next->daysLeft, daysLeft);
}

// The count comes from day numbers and month lengths; it must always agree with the calendar.
void TestStatementCalendar::nextOccurrenceCountsTheDaysToItsDate()
{
    // The loop covers 1096 days, including the 2024 leap year and three year ends, for each day 1
    // to 31. Every result must lie on or after today, must agree with QDate::daysTo, and must be
    // the requested day clamped to the length of its month.
    for (QDate today(2023, 1, 1); today <= QDate(2025, 12, 31); today = today.addDays(1)) {
        for (int day = 1; day <= 31; ++day) {
            const auto next = StatementCalendar::nextOccurrence(day, today);
            // The row label (ISO date plus day) goes into each failure message, so a failing case
            // among the roughly 34,000 can be found.
            const QByteArray where =
                today.toString(Qt::ISODate).toLatin1() + " day " + QByteArray::number(day);
            QVERIFY2(next, where);
            QVERIFY2(next->date >= today, where);
            QVERIFY2(next->daysLeft == today.daysTo(next->date), where);
            QVERIFY2(next->date.day() == std::min(day, next->date.daysInMonth()), where);
        }
    }
}

void TestStatementCalendar::openStatement_data()
{
    QTest::addColumn<int>("cutOffDay");
    QTest::addColumn<int>("dueDay");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("cutOff");
    QTest::addColumn<QDate>("previousCutOff");
    // An empty daysLeft means the row expects no count at all, which is not the same as a count of
    // 0.
    QTest::addColumn<std::optional<int>>("daysLeft");
    // Due day after the cut-off day in the same month.
    QTest::newRow("5/15 before the cut-off") << 5 << 15 << QDate(2023, 3, 3) << QDate(2023, 3, 5)
                                             << QDate(2023, 2, 5) << std::optional<int>(2);
    QTest::newRow("5/15 on the cut-off") << 5 << 15 << QDate(2023, 3, 5) << QDate(2023, 3, 5)
                                         << QDate(2023, 2, 5) << std::optional<int>(0);
    // Between the cut-off and the due date the statement is still March's, but no count is
    // expected.
    QTest::newRow("5/15 between cut-off and due date has no count")
        << 5 << 15 << QDate(2023, 3, 10) << QDate(2023, 3, 5) << QDate(2023, 2, 5)
        << std::optional<int>();
    QTest::newRow("5/15 on the due date has no count")
        << 5 << 15 << QDate(2023, 3, 15) << QDate(2023, 3, 5) << QDate(2023, 2, 5)
        << std::optional<int>();
    // Once the due date has passed, the open statement moves to the 5 April cut-off: 11 days left
    // in March plus 5 gives 16.
    QTest::newRow("5/15 after the due date opens next month")
        << 5 << 15 << QDate(2023, 3, 20) << QDate(2023, 4, 5) << QDate(2023, 3, 5)
        << std::optional<int>(16);
    QTest::newRow("5/15 after the due date in December opens January")
        << 5 << 15 << QDate(2023, 12, 20) << QDate(2024, 1, 5) << QDate(2023, 12, 5)
        << std::optional<int>(16);
    // Due day in the month after the cut-off.
    QTest::newRow("25/5 before the due date is last month's statement")
        << 25 << 5 << QDate(2023, 3, 3) << QDate(2023, 2, 25) << QDate(2023, 1, 25)
        << std::optional<int>(22);
    // On 5 March the cut-off field moves to 25 March, and the count of 20 runs to that same date.
    QTest::newRow("25/5 on the due date is this month's statement")
        << 25 << 5 << QDate(2023, 3, 5) << QDate(2023, 3, 25) << QDate(2023, 2, 25)
        << std::optional<int>(20);
    // The 25 March cut-off is in the past, and 28 days from 28 March reaches 25 April.
    QTest::newRow("25/5 after this month's cut-off counts to next month's")
        << 25 << 5 << QDate(2023, 3, 28) << QDate(2023, 3, 25) << QDate(2023, 2, 25)
        << std::optional<int>(28);
    QTest::newRow("25/5 early January is December's statement")
        << 25 << 5 << QDate(2024, 1, 3) << QDate(2023, 12, 25) << QDate(2023, 11, 25)
        << std::optional<int>(22);
    // Day 30 does not exist in February: the count runs to the pulled-back day.
    QTest::newRow("30/5 early March is the end of February")
        << 30 << 5 << QDate(2023, 3, 3) << QDate(2023, 2, 28) << QDate(2023, 1, 30)
        << std::optional<int>(25);
    QTest::newRow("30/5 on the last day of February is today")
        << 30 << 5 << QDate(2023, 2, 28) << QDate(2023, 2, 28) << QDate(2023, 1, 30)
        << std::optional<int>(0);
    // With equal days, 15 December belongs to December's statement, and the count of 26 runs to 10
    // January: 16 days left in December plus 10.
    QTest::newRow("equal days stay in the current month")
        << 10 << 10 << QDate(2023, 12, 15) << QDate(2023, 12, 10) << QDate(2023, 11, 10)
        << std::optional<int>(26);
}

void TestStatementCalendar::openStatement()
{
    QFETCH(int, cutOffDay);
    QFETCH(int, dueDay);
    QFETCH(QDate, today);
    QFETCH(QDate, cutOff);
    QFETCH(QDate, previousCutOff);
    QFETCH(std::optional<int>, daysLeft);
    const auto statement = StatementCalendar::openStatement(cutOffDay, dueDay, today);
    QVERIFY(statement);
    // The statement month is expected to be the year and month of the cut-off date, even when that
    // date lies in the previous month.
    QCOMPARE(statement->month, YearMonth::of(cutOff));
    QCOMPARE(statement->cutOff, cutOff);
    QCOMPARE(statement->previousCutOff, previousCutOff);
    // Presence is compared first, so the value is only read when both sides have one.
    QCOMPARE(statement->daysLeft.has_value(), daysLeft.has_value());
    if (daysLeft)
        QCOMPARE(*statement->daysLeft, *daysLeft);
}

void TestStatementCalendar::daysLeftText_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<std::optional<int>>("daysLeft");
    QTest::addColumn<QString>("text");
    // Only a count of 0 gives wording that differs by kind; positive counts give the same text for
    // cut-off and due.
    QTest::newRow("cut-off today") << Kind::CutOff << std::optional<int>(0) << "Hesap Kesim Bugün.";
    QTest::newRow("due today") << Kind::Due << std::optional<int>(0) << "Son Ödeme Bugün.";
    QTest::newRow("one day") << Kind::CutOff << std::optional<int>(1) << "1 Gün Kaldı.";
    QTest::newRow("two digits without grouping")
        << Kind::Due << std::optional<int>(12) << "12 Gün Kaldı.";
    // An empty count must give an empty string, not the "today" text that 0 gives.
    QTest::newRow("no count is empty, not today") << Kind::CutOff << std::optional<int>() << "";
}

void TestStatementCalendar::daysLeftText()
{
    QFETCH(Kind, kind);
    QFETCH(std::optional<int>, daysLeft);
    QFETCH(QString, text);
    QCOMPARE(StatementCalendar::daysLeftText(kind, daysLeft), text);
}

void TestStatementCalendar::listPeriod_data()
{
    QTest::addColumn<int>("cutOffDay");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // The period ends on the next occurrence, 31 March, and starts one month earlier, where
    // February clamps 31 to the 28th.
    QTest::newRow("31 in March starts at the end of February")
        << 31 << QDate(2023, 3, 15) << QDate(2023, 2, 28) << QDate(2023, 3, 31);
    QTest::newRow("passed day in December ends in January")
        << 5 << QDate(2023, 12, 20) << QDate(2023, 12, 5) << QDate(2024, 1, 5);
    QTest::newRow("early January starts in December")
        << 5 << QDate(2024, 1, 3) << QDate(2023, 12, 5) << QDate(2024, 1, 5);
    QTest::newRow("30 in March of a leap year starts on 29 February")
        << 30 << QDate(2024, 3, 1) << QDate(2024, 2, 29) << QDate(2024, 3, 30);
    // On the cut-off day itself the period closes today instead of rolling forward a month.
    QTest::newRow("on the cut-off day the period ends today")
        << 10 << QDate(2023, 6, 10) << QDate(2023, 5, 10) << QDate(2023, 6, 10);
}

void TestStatementCalendar::listPeriod()
{
    QFETCH(int, cutOffDay);
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const auto period = StatementCalendar::listPeriod(cutOffDay, today);
    QVERIFY(period);
    QCOMPARE(period->from, from);
    QCOMPARE(period->to, to);
}

void TestStatementCalendar::cardDateTexts_data()
{
    QTest::addColumn<std::optional<int>>("cutOffDay");
    QTest::addColumn<std::optional<int>>("dueDay");
    QTest::addColumn<QDate>("today");
    // Each list holds the date line first and the count text second, and is read back by index in
    // cardDateTexts.
    QTest::addColumn<QStringList>("cutOff"); // line, count text
    QTest::addColumn<Colour>("cutOffColour");
    QTest::addColumn<QStringList>("due");
    QTest::addColumn<Colour>("dueColour");
    // A count of 0 is coloured Red and a later date Blue. The date lines print dd.MM.yyyy after a
    // fixed label, and the due label is padded so that the colons line up.
    QTest::newRow("cut-off today, due ahead")
        << std::optional<int>(31) << std::optional<int>(5) << QDate(2023, 4, 30)
        << QStringList{"Hesap Kesim Günü: 30.04.2023", "Hesap Kesim Bugün."} << Colour::Red
        << QStringList{"Son Ödeme Günü  : 05.05.2023", "5 Gün Kaldı."} << Colour::Blue;
    // Day 5 has passed on 20 December, so the cut-off falls on 5 January 2024, 16 days ahead,
    // while the due day is today.
    QTest::newRow("due today, cut-off next year")
        << std::optional<int>(5) << std::optional<int>(20) << QDate(2023, 12, 20)
        << QStringList{"Hesap Kesim Günü: 05.01.2024", "16 Gün Kaldı."} << Colour::Blue
        << QStringList{"Son Ödeme Günü  : 20.12.2023", "Son Ödeme Bugün."} << Colour::Red;
    // An unusable day still keeps its label but has no date, an empty count and the None colour;
    // the other date is unaffected.
    QTest::newRow("missing due day leaves its texts empty")
        << std::optional<int>(5) << std::optional<int>() << QDate(2023, 3, 3)
        << QStringList{"Hesap Kesim Günü: 05.03.2023", "2 Gün Kaldı."} << Colour::Blue
        << QStringList{"Son Ödeme Günü  : ", ""} << Colour::None;
    QTest::newRow("zero cut-off day leaves its texts empty")
        << std::optional<int>(0) << std::optional<int>(15) << QDate(2023, 3, 3)
        << QStringList{"Hesap Kesim Günü: ", ""} << Colour::None
        << QStringList{"Son Ödeme Günü  : 15.03.2023", "12 Gün Kaldı."} << Colour::Blue;
}

void TestStatementCalendar::cardDateTexts()
{
    QFETCH(std::optional<int>, cutOffDay);
    QFETCH(std::optional<int>, dueDay);
    QFETCH(QDate, today);
    QFETCH(QStringList, cutOff);
    QFETCH(Colour, cutOffColour);
    QFETCH(QStringList, due);
    QFETCH(Colour, dueColour);
    const auto texts = StatementCalendar::cardDateTexts(cutOffDay, dueDay, today);
    QCOMPARE(texts.cutOff.dateLine, cutOff.at(0));
    QCOMPARE(texts.cutOff.countText, cutOff.at(1));
    QCOMPARE(texts.cutOff.colour, cutOffColour);
    QCOMPARE(texts.due.dateLine, due.at(0));
    QCOMPARE(texts.due.countText, due.at(1));
    QCOMPARE(texts.due.colour, dueColour);
}

void TestStatementCalendar::unusableDaysGiveNoDate_data()
{
    QTest::addColumn<std::optional<int>>("day");
    QTest::newRow("empty") << std::optional<int>();
    QTest::newRow("zero") << std::optional<int>(0);
    QTest::newRow("negative") << std::optional<int>(-3);
}

// Empty, zero and negative days must all be rejected. openStatement is checked twice, with the bad
// value first as the cut-off day and then as the due day, each time beside a valid partner.
void TestStatementCalendar::unusableDaysGiveNoDate()
{
    QFETCH(std::optional<int>, day);
    const QDate today(2023, 3, 3);
    QVERIFY(!StatementCalendar::nextOccurrence(day, today));
    QVERIFY(!StatementCalendar::listPeriod(day, today));
    QVERIFY(!StatementCalendar::openStatement(day, 15, today));
    QVERIFY(!StatementCalendar::openStatement(5, day, today));
}

void TestStatementCalendar::reportNextOccurrenceText_data()
{
    QTest::addColumn<std::optional<int>>("day");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    // Day 15 has passed on 20 December, so the text moves to January and the year advances to
    // 2025.
    QTest::newRow("passed day moves into next year")
        << std::optional<int>(15) << QDate(2024, 12, 20) << "15.01.2025";
    QTest::newRow("today's day stays")
        << std::optional<int>(20) << QDate(2024, 12, 20) << "20.12.2024";
    QTest::newRow("later day stays")
        << std::optional<int>(25) << QDate(2024, 12, 20) << "25.12.2024";
    QTest::newRow("day and month with two digits, as the header prints them")
        << std::optional<int>(5) << QDate(2023, 3, 3) << "05.03.2023";
    // Unlike nextOccurrence, this text is not clamped to the month's length, so day 31 in April is
    // printed as it stands.
    QTest::newRow("31 in April is not pulled back")
        << std::optional<int>(31) << QDate(2023, 4, 30) << "31.04.2023";
    QTest::newRow("31 in February is not pulled back")
        << std::optional<int>(31) << QDate(2023, 2, 10) << "31.02.2023";
    // With no day, the text holds only the month and year of the next month, keeping the leading
    // point.
    QTest::newRow("empty day moves to next month with nothing before the point")
        << std::optional<int>() << QDate(2023, 3, 1) << ".04.2023";
    QTest::newRow("empty day in December")
        << std::optional<int>() << QDate(2024, 12, 20) << ".01.2025";
    // Zero is printed padded to two digits and counts as already passed on the 1st, so the month
    // advances.
    QTest::newRow("zero is written as stored")
        << std::optional<int>(0) << QDate(2023, 3, 1) << "00.04.2023";
}

void TestStatementCalendar::reportNextOccurrenceText()
{
    QFETCH(std::optional<int>, day);
    QFETCH(QDate, today);
    QFETCH(QString, text);
    // reportNextOccurrenceText returns text directly, so each row is checked with a single string
    // comparison.
    QCOMPARE(StatementCalendar::reportNextOccurrenceText(day, today), text);
}

QTEST_APPLESS_MAIN(TestStatementCalendar)
#include "tst_statementcalendar.moc"
