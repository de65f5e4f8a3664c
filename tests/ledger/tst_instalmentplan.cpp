/*
 * Tests InstalmentPlan, which splits a purchase total into instalments with due dates and writes
 * the text stored with each row. compute takes a Purchase and returns an outcome, a message and
 * lines of amount and due date. Each line is the total divided by the count, rounded to the cent
 * half to even by roundToCentHalfEven, and the last line takes what is left so the lines add up to
 * the total. A refused purchase gives an outcome and no lines. label builds a row's text from the
 * record's total, the written amount, the record's count and the instalment number.
 */
#include "ledger/InstalmentPlan.h"

#include <QTest>
#include <cmath>

using Outcome = InstalmentPlan::Outcome;

namespace {

// A fixed first due date of 15.01.2023, an interval of 30 days and no day of the month set,
// leaving the total and count to each test.
InstalmentPlan::Purchase purchase(std::optional<double> total, std::optional<int> count)
{
    InstalmentPlan::Purchase record;
    record.total = total;
    record.firstDueDate = QDate(2023, 1, 15);
    record.intervalDays = 30;
    record.instalmentCount = count;
    return record;
}

} // namespace

// The instalment plan computed by "Taksitlendir" and the text of each written row.
class TestInstalmentPlan : public QObject
{
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();
    void halfCentsGoToTheEvenCent_data();
    void halfCentsGoToTheEvenCent();
    void dueDates_data();
    void dueDates();
    void refusals_data();
    void refusals();
    void label_data();
    void label();
    void labelsOfAComputedPlan();
};

void TestInstalmentPlan::amounts_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<double>>("amounts");
    // 1000 / 3 = 333.333… rounds to 333.33; the last line is 1000 - 2 × 333.33 = 333.34.
    QTest::newRow("1.000,00 in 3: the last takes the cent left over")
        << 1000.0 << 3 << QList<double>{333.33, 333.33, 333.34};
    QTest::newRow("100,00 in 3") << 100.0 << 3 << QList<double>{33.33, 33.33, 33.34};
    // A negative total splits like a positive one: -90 / 3 is exactly -30 on every line.
    QTest::newRow("negative total") << -90.0 << 3 << QList<double>{-30.0, -30.0, -30.0};
    QTest::newRow("one instalment holds the whole total") << 1234.56 << 1 << QList<double>{1234.56};
    // 200 / 3 = 66.666… rounds up to 66.67, so the last line is 200 - 133.34 = 66.66, below the
    // others.
    QTest::newRow("last one can be smaller") << 200.0 << 3 << QList<double>{66.67, 66.67, 66.66};
    // 0.01 / 2 = 0.005 is a half cent and goes to the even cent 0.00; the last line takes the
    // whole 0.01.
    QTest::newRow("half cent per instalment rounds to 0 and the last takes it")
        << 0.01 << 2 << QList<double>{0.0, 0.01};
    QTest::newRow("1.200,00 in 12") << 1200.0 << 12 << QList<double>(12, 100.0);
}

void TestInstalmentPlan::amounts()
{
    QFETCH(double, total);
    QFETCH(int, count);
    QFETCH(QList<double>, amounts);
    const auto result = InstalmentPlan::compute(purchase(total, count));
    QCOMPARE(result.outcome, Outcome::Planned);
    QVERIFY(result.message.isEmpty());
    QCOMPARE(result.lines.size(), amounts.size());
    double sum = 0;
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        QCOMPARE(result.lines.at(i).amount, amounts.at(i));
        sum += result.lines.at(i).amount;
    }
    // The lines must add up to the total within 1e-9, allowing for binary sums of doubles.
    QVERIFY(std::abs(sum - total) < 1e-9);
}

void TestInstalmentPlan::halfCentsGoToTheEvenCent_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("perInstalment");
    // 0.375 / 3 = 0.125 sits on a half, and 12 is the even neighbour.
    QTest::newRow("0,125 down to 0,12") << 0.375 << 3 << 0.12;
    // 0.27 / 2 = 0.135: 13 is odd, so it goes to 14.
    QTest::newRow("0,135 up to 0,14") << 0.27 << 2 << 0.14;
    // Negative halves go to the even cent as positive ones do, keeping the sign.
    QTest::newRow("negative -0,125 to -0,12") << -0.25 << 2 << -0.12;
    QTest::newRow("-0,135 to -0,14") << -0.27 << 2 << -0.14;
    // 10,05 / 2 is 502.50000000000006 cents in binary: still a half, so even.
    QTest::newRow("5,025 down to 5,02 despite binary noise") << 10.05 << 2 << 5.02;
    // 2,03 / 2 is 101.49999999999999 cents in binary: still a half, so even.
    QTest::newRow("1,015 up to 1,02 despite binary noise") << 2.03 << 2 << 1.02;
    QTest::newRow("0,005 down to 0,00") << 0.01 << 2 << 0.0;
    QTest::newRow("0,015 up to 0,02") << 0.03 << 2 << 0.02;
    // 0.2502 / 2 = 0.1251 is above the half, so it rounds up to 0.13 whatever the parity.
    QTest::newRow("just above a half rounds up") << 0.2502 << 2 << 0.13;
    QTest::newRow("a third rounds down") << 1000.0 << 3 << 333.33;
    QTest::newRow("two thirds round up") << 200.0 << 3 << 66.67;
}

void TestInstalmentPlan::halfCentsGoToTheEvenCent()
{
    QFETCH(double, total);
    QFETCH(int, count);
    QFETCH(double, perInstalment);
    // The rounding function and the first line of compute must give the same cent in every case.
    QCOMPARE(InstalmentPlan::roundToCentHalfEven(total / count), perInstalment);
    const auto result = InstalmentPlan::compute(purchase(total, count));
    QCOMPARE(result.lines.first().amount, perInstalment);
}

void TestInstalmentPlan::dueDates_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<std::optional<int>>("dayOfMonth");
    QTest::addColumn<std::optional<int>>("intervalDays");
    QTest::addColumn<QList<QDate>>("dates");
    // With a day of the month, each later instalment falls on that day of the following month,
    // pulled back to the month's last day when the month is shorter: 31 becomes 28.02.2023.
    QTest::newRow("day 31 is pulled back in February")
        << QDate(2023, 1, 31) << std::optional<int>(31) << std::optional<int>(30)
        << QList<QDate>{{2023, 1, 31}, {2023, 2, 28}, {2023, 3, 31}};
    QTest::newRow("day 31 in February of a leap year")
        << QDate(2024, 1, 31) << std::optional<int>(31) << std::optional<int>(30)
        << QList<QDate>{{2024, 1, 31}, {2024, 2, 29}, {2024, 3, 31}};
    // The first instalment keeps its own date even though it is not on day 15; only the later ones
    // move.
    QTest::newRow("the first date is not moved to the day")
        << QDate(2023, 1, 10) << std::optional<int>(15) << std::optional<int>(30)
        << QList<QDate>{{2023, 1, 10}, {2023, 2, 15}, {2023, 3, 15}};
    QTest::newRow("day of month across the year")
        << QDate(2023, 12, 20) << std::optional<int>(5) << std::optional<int>(30)
        << QList<QDate>{{2023, 12, 20}, {2024, 1, 5}, {2024, 2, 5}};
    // A day beyond any month's length gives the last day of each month: 28, 31, 30.
    QTest::newRow("day 40 is the last day of every month")
        << QDate(2023, 1, 15) << std::optional<int>(40) << std::optional<int>(30)
        << QList<QDate>{{2023, 1, 15}, {2023, 2, 28}, {2023, 3, 31}, {2023, 4, 30}};
    // Pulling back in February does not carry over: March is on day 30 again.
    QTest::newRow("a pulled-back day does not stick")
        << QDate(2023, 1, 31) << std::optional<int>(30) << std::optional<int>(30)
        << QList<QDate>{{2023, 1, 31}, {2023, 2, 28}, {2023, 3, 30}};
    // Without a day, dates step by the interval: 15.01 + 30 days = 14.02, and 14.02 + 30 = 16.03
    // in 2023's 28-day February.
    QTest::newRow("every 30 days when the day is empty")
        << QDate(2023, 1, 15) << std::optional<int>() << std::optional<int>(30)
        << QList<QDate>{{2023, 1, 15}, {2023, 2, 14}, {2023, 3, 16}};
    // Day 0 counts as no day: 25.12.2023 + 10 = 04.01.2024, then 14.01.2024.
    QTest::newRow("day 0 is the interval mode")
        << QDate(2023, 12, 25) << std::optional<int>(0) << std::optional<int>(10)
        << QList<QDate>{{2023, 12, 25}, {2024, 1, 4}, {2024, 1, 14}};
    QTest::newRow("interval 0 keeps every instalment on the first date")
        << QDate(2023, 1, 15) << std::optional<int>() << std::optional<int>(0)
        << QList<QDate>{{2023, 1, 15}, {2023, 1, 15}, {2023, 1, 15}};
    // An empty interval behaves as 0, so every line stays on the first date.
    QTest::newRow("empty interval counts as 0")
        << QDate(2023, 1, 15) << std::optional<int>() << std::optional<int>()
        << QList<QDate>{{2023, 1, 15}, {2023, 1, 15}};
    // A negative day puts every line on the first date, even with a 30-day interval.
    QTest::newRow("a negative day keeps the first date whatever the interval")
        << QDate(2023, 1, 15) << std::optional<int>(-1) << std::optional<int>(30)
        << QList<QDate>{{2023, 1, 15}, {2023, 1, 15}, {2023, 1, 15}};
    QTest::newRow("one instalment on the first date")
        << QDate(2023, 5, 31) << std::optional<int>(5) << std::optional<int>(30)
        << QList<QDate>{{2023, 5, 31}};
}

void TestInstalmentPlan::dueDates()
{
    QFETCH(QDate, first);
    QFETCH(std::optional<int>, dayOfMonth);
    QFETCH(std::optional<int>, intervalDays);
    QFETCH(QList<QDate>, dates);
    InstalmentPlan::Purchase record;
    record.total = 1000.0;
    record.firstDueDate = first;
    record.dayOfMonth = dayOfMonth;
    record.intervalDays = intervalDays;
    // The count comes from the expected list, so each data row sets how many dates are computed.
    record.instalmentCount = int(dates.size());
    const auto result = InstalmentPlan::compute(record);
    QCOMPARE(result.outcome, Outcome::Planned);
    QList<QDate> computed;
    for (const auto &line : result.lines)
        computed.append(line.dueDate);
    QCOMPARE(computed, dates);
}

void TestInstalmentPlan::refusals_data()
{
    QTest::addColumn<std::optional<double>>("total");
    QTest::addColumn<std::optional<int>>("count");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    const QDate first(2023, 1, 15);
    // An empty, zero or negative count gives MissingCount with the same message.
    QTest::newRow("empty count") << std::optional<double>(100.0) << std::optional<int>() << first
                                 << Outcome::MissingCount << "Taksit adedi giriniz.";
    QTest::newRow("count 0") << std::optional<double>(100.0) << std::optional<int>(0) << first
                             << Outcome::MissingCount << "Taksit adedi giriniz.";
    QTest::newRow("negative count") << std::optional<double>(100.0) << std::optional<int>(-2)
                                    << first << Outcome::MissingCount << "Taksit adedi giriniz.";
    // Count 0 together with an empty total reports the count, so the count is checked first.
    QTest::newRow("count is checked before the total")
        << std::optional<double>() << std::optional<int>(0) << first << Outcome::MissingCount
        << "Taksit adedi giriniz.";
    // A zero or empty total gives ZeroTotal with no message text.
    QTest::newRow("total 0 says nothing")
        << std::optional<double>(0.0) << std::optional<int>(3) << first << Outcome::ZeroTotal << "";
    QTest::newRow("empty total says nothing")
        << std::optional<double>() << std::optional<int>(3) << first << Outcome::ZeroTotal << "";
    // A default, invalid QDate counts as an empty first date.
    QTest::newRow("empty first date")
        << std::optional<double>(100.0) << std::optional<int>(3) << QDate()
        << Outcome::MissingFirstDate << "İlk taksit tarihi giriniz.";
}

void TestInstalmentPlan::refusals()
{
    QFETCH(std::optional<double>, total);
    QFETCH(std::optional<int>, count);
    QFETCH(QDate, first);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    InstalmentPlan::Purchase record = purchase(total, count);
    record.firstDueDate = first;
    const auto result = InstalmentPlan::compute(record);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.message, message);
    // No refusal produces any lines.
    QVERIFY(result.lines.isEmpty());
}

void TestInstalmentPlan::label_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("written");
    QTest::addColumn<std::optional<int>>("count");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // The text is "(total) amount x count - number.taksit", each amount with dots between
    // thousands and a comma before two decimals.
    QTest::newRow("plan") << 1200.0 << 100.0 << std::optional<int>(12) << 1
                          << "(1.200,00) 100,00x12 - 1.taksit";
    // In cancellation the written amount is negated while the total in brackets keeps its sign.
    QTest::newRow("cancellation writes the amount negated")
        << 1200.0 << -100.0 << std::optional<int>(12) << 1 << "(1.200,00) -100,00x12 - 1.taksit";
    QTest::newRow("negative total in plan mode")
        << -90.0 << -30.0 << std::optional<int>(3) << 2 << "(-90,00) -30,00x3 - 2.taksit";
    QTest::newRow("negative total in cancellation mode")
        << -90.0 << 30.0 << std::optional<int>(3) << 3 << "(-90,00) 30,00x3 - 3.taksit";
    QTest::newRow("an edited amount keeps the record's total")
        << 1000.0 << 300.0 << std::optional<int>(3) << 2 << "(1.000,00) 300,00x3 - 2.taksit";
    // The count in the text is the record's 4, whatever number of lines was written.
    QTest::newRow("the record's count, not the number of lines")
        << 1000.0 << 333.33 << std::optional<int>(4) << 1 << "(1.000,00) 333,33x4 - 1.taksit";
    // With no count, nothing stands between "x" and " - ".
    QTest::newRow("an emptied count writes nothing")
        << 1000.0 << 333.33 << std::optional<int>() << 1 << "(1.000,00) 333,33x - 1.taksit";
    // 1234567.89 is written as 1.234.567,89.
    QTest::newRow("millions") << 1234567.89 << 102880.66 << std::optional<int>(12) << 12
                              << "(1.234.567,89) 102.880,66x12 - 12.taksit";
}

void TestInstalmentPlan::label()
{
    QFETCH(double, total);
    QFETCH(double, written);
    QFETCH(std::optional<int>, count);
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(InstalmentPlan::label(total, written, count, number), text);
}

// The last amount carries the remainder computed in binary (333.34000000000003); its text is
// still the cent.
void TestInstalmentPlan::labelsOfAComputedPlan()
{
    const auto result = InstalmentPlan::compute(purchase(1000.0, 3));
    QStringList labels;
    for (qsizetype i = 0; i < result.lines.size(); ++i)
        labels << InstalmentPlan::label(1000.0, result.lines.at(i).amount, 3, int(i + 1));
    QCOMPARE(labels,
             QStringList({"(1.000,00) 333,33x3 - 1.taksit", "(1.000,00) 333,33x3 - 2.taksit",
                          "(1.000,00) 333,34x3 - 3.taksit"}));
}

// No QApplication is created; compute and label are exercised without widgets or an event loop.
QTEST_APPLESS_MAIN(TestInstalmentPlan)
#include "tst_instalmentplan.moc"
