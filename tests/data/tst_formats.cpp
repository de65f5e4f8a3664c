#include "data/Formats.h"

#include <QTest>

// The program's fixed number and date formats, whatever the system locale.
class TestFormats : public QObject
{
    Q_OBJECT

private slots:
    void money_data();
    void money();
    void parseMoney_data();
    void parseMoney();
    void dates();
};

void TestFormats::money_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("thousands and decimals") << 1234.5 << "1.234,50";
    QTest::newRow("millions") << 1234567.891 << "1.234.567,89";
    QTest::newRow("negative") << -1200.0 << "-1.200,00";
    QTest::newRow("half a cent rounds away from zero") << 0.125 << "0,13";
    QTest::newRow("a negative that rounds to zero has no sign") << -0.001 << "0,00";
    QTest::newRow("exact hundred thousand") << 100000.0 << "100.000,00";
}

void TestFormats::money()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Formats::money(value), text);
}

void TestFormats::parseMoney_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("Turkish with thousands") << "1.234,50" << true << 1234.5;
    QTest::newRow("Turkish without thousands") << "1234,5" << true << 1234.5;
    QTest::newRow("negative integer") << "-12" << true << -12.0;
    QTest::newRow("point as decimal separator") << "99.90" << true << 99.9;
    QTest::newRow("point as thousands separator") << "1.250" << true << 1250.0;
    QTest::newRow("letters") << "on iki" << false << 0.0;
    QTest::newRow("misplaced thousands separator") << "12.34.5" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestFormats::parseMoney()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> parsed = Formats::parseMoney(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestFormats::dates()
{
    QCOMPARE(Formats::date(QDate(2023, 3, 5)), QString("05.03.2023"));
    QCOMPARE(Formats::date(QDate()), QString());
    QCOMPARE(Formats::time(QTime(9, 5, 7)), QString("09:05:07"));
    QCOMPARE(Formats::time(QTime(9, 5, 7), false), QString("09:05"));
    QCOMPARE(Formats::parseDate("5.3.2023"), std::optional<QDate>(QDate(2023, 3, 5)));
    QCOMPARE(Formats::parseDate("29.02.2023"), std::optional<QDate>());
    QCOMPARE(Formats::parseDate("2023-03-05"), std::optional<QDate>());
}

QTEST_APPLESS_MAIN(TestFormats)
#include "tst_formats.moc"
