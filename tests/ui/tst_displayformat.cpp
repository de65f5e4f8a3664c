/*
 * Checks DisplayFormat, which turns a window's display pattern into text for a value and into a
 * spreadsheet number format. The default locale is set to US English first, so point thousands and
 * comma decimals in the results can only come from the formatter itself. Each data function lists
 * rows of pattern, value and expected text, and its test method formats one row with a new
 * DisplayFormat.
 */
#include "ui/DisplayFormat.h"

#include <QTest>

// Display patterns of the windows, applied with the program's separators whatever the locale.
class TestDisplayFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void numbers_data();
    void numbers();
    void datesAndTimes_data();
    void datesAndTimes();
    void spreadsheetFormats_data();
    void spreadsheetFormats();
};

void TestDisplayFormat::numbers_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // The comma asks for grouping and 0.00 for two fixed decimals: 1234.5 gives 1.234,50.
    const QString amount = ",0.00";
    QTest::newRow(",0.00 positive") << amount << QVariant(1234.5) << "1.234,50";
    QTest::newRow(",0.00 negative") << amount << QVariant(-1234.5) << "-1.234,50";
    QTest::newRow(",0.00 zero") << amount << QVariant(0.0) << "0,00";
    // A null value gives empty text under every pattern in these rows.
    QTest::newRow(",0.00 empty") << amount << QVariant() << "";
    QTest::newRow(",0.00 large") << amount << QVariant(1234567890.12) << "1.234.567.890,12";
    QTest::newRow(",0.00 integer value") << amount << QVariant(qint64(1500)) << "1.500,00";
    // Half a cent rounds away from zero; a negative that rounds to zero loses its sign.
    QTest::newRow(",0.00 half cent") << amount << QVariant(0.005) << "0,01";
    // -0.001 rounds to 0.00, and the result is 0,00 without a minus sign.
    QTest::newRow(",0.00 tiny negative") << amount << QVariant(-0.001) << "0,00";

    const QString grouped = "#,##0.00";
    // 999.999 rounds up to 1000.00 and so gains a group separator.
    QTest::newRow("#,##0.00 positive") << grouped << QVariant(999.999) << "1.000,00";
    QTest::newRow("#,##0.00 negative") << grouped << QVariant(-52.1) << "-52,10";
    QTest::newRow("#,##0.00 zero") << grouped << QVariant(0.0) << "0,00";
    QTest::newRow("#,##0.00 empty") << grouped << QVariant() << "";
    QTest::newRow("#,##0.00 large") << grouped << QVariant(98765432109.5) << "98.765.432.109,50";

    // Two sections: the negative one shows the value without its sign, with its own literals.
    const QString signedOne = ",0.00 ;-,0.00 ";
    QTest::newRow("one blank positive") << signedOne << QVariant(15000.0) << "15.000,00 ";
    QTest::newRow("one blank negative") << signedOne << QVariant(-15000.0) << "-15.000,00 ";
    // With only two sections, zero uses the first one and keeps its trailing blank.
    QTest::newRow("one blank zero") << signedOne << QVariant(0.0) << "0,00 ";
    QTest::newRow("one blank empty") << signedOne << QVariant() << "";
    QTest::newRow("one blank large") << signedOne << QVariant(-1e12) << "-1.000.000.000.000,00 ";

    const QString signedTwo = ",0.00  ;-,0.00 ";
    QTest::newRow("two blanks positive") << signedTwo << QVariant(7.5) << "7,50  ";
    // The negative section has one blank where the positive has two: 7.5 gives "7,50  " but -7.5
    // gives "-7,50 ".
    QTest::newRow("two blanks negative") << signedTwo << QVariant(-7.5) << "-7,50 ";
    QTest::newRow("two blanks zero") << signedTwo << QVariant(0.0) << "0,00  ";
    QTest::newRow("two blanks empty") << signedTwo << QVariant() << "";
    QTest::newRow("two blanks large") << signedTwo << QVariant(123456789.0) << "123.456.789,00  ";

    // Text in front of the digits is copied as it stands; ",0" groups with no decimals.
    const QString count = "Kayıt : ,0";
    QTest::newRow("count positive") << count << QVariant(1234) << "Kayıt : 1.234";
    QTest::newRow("count negative") << count << QVariant(-3) << "Kayıt : -3";
    QTest::newRow("count zero") << count << QVariant(0) << "Kayıt : 0";
    QTest::newRow("count empty") << count << QVariant() << "";
    QTest::newRow("count large") << count << QVariant(qint64(1000000)) << "Kayıt : 1.000.000";

    // The third section is used for zero, and the quoted 'yok' is printed without its quotes.
    QTest::newRow("three sections, zero") << "0.00;(0.00);'yok'" << QVariant(0.0) << "yok";
    // The negative section supplies the parentheses, and the value is shown without its sign: -2
    // gives (2,00).
    QTest::newRow("three sections, negative") << "0.00;(0.00);'yok'" << QVariant(-2.0) << "(2,00)";
    // A # decimal is shown only when needed: 1234.5 gives one decimal, not two.
    QTest::newRow("optional decimals") << "#,##0.##" << QVariant(1234.5) << "1.234,5";
    // With no pattern, the value gets a comma decimal, no grouping and no trailing zeros.
    QTest::newRow("no pattern, decimals") << "" << QVariant(1234.5) << "1234,5";
    QTest::newRow("no pattern, whole") << "" << QVariant(12.0) << "12";
}

void TestDisplayFormat::numbers()
{
    QFETCH(QString, pattern);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat(pattern).format(value), expected);
}

void TestDisplayFormat::datesAndTimes_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // In a date pattern, mm is the month.
    QTest::newRow("date") << "dd.mm.yyyy" << QVariant(QDate(2023, 3, 5)) << "05.03.2023";
    // A null QDate gives empty text, like a null number.
    QTest::newRow("date, empty") << "dd.mm.yyyy" << QVariant(QMetaType(QMetaType::QDate)) << "";
    QTest::newRow("date of a timestamp")
        << "dd.mm.yyyy" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59))) << "29.02.2024";
    // After HH, mm is the minutes.
    QTest::newRow("minutes after hours") << "HH:mm" << QVariant(QTime(9, 5, 7)) << "09:05";
    QTest::newRow("seconds") << "HH:mm:ss" << QVariant(QTime(9, 5, 7)) << "09:05:07";
    QTest::newRow("midnight") << "HH:mm:ss" << QVariant(QTime(0, 0)) << "00:00:00";
    // With no pattern, dates come out as dd.mm.yyyy and times as HH:mm:ss.
    QTest::newRow("no pattern, date") << "" << QVariant(QDate(2023, 12, 31)) << "31.12.2023";
    QTest::newRow("no pattern, time") << "" << QVariant(QTime(23, 1, 2)) << "23:01:02";
}

void TestDisplayFormat::datesAndTimes()
{
    QFETCH(QString, pattern);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat(pattern).format(value), expected);
}

void TestDisplayFormat::spreadsheetFormats_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // An empty result stands for the spreadsheet's General format.
    QTest::newRow("no pattern is General") << ""
                                           << "";
    // Both amount spellings of the windows give the spreadsheet's grouped two decimals.
    QTest::newRow(",0.00") << ",0.00"
                           << "#,##0.00";
    QTest::newRow("#,##0.00") << "#,##0.00"
                              << "#,##0.00";
    QTest::newRow("count ,0") << ",0"
                              << "#,##0";
    // Patterns already in spreadsheet syntax pass through unchanged.
    QTest::newRow("no grouping, optional decimal") << "0.0#"
                                                   << "0.0#";
    QTest::newRow("no integer digit") << "#.00"
                                      << "#.00";
    // The trailing spaces line amounts up against a minus sign: kept as quoted literals.
    QTest::newRow("sections with spaces") << ",0.00 ;-,0.00 "
                                          << "#,##0.00\" \";\"-\"#,##0.00\" \"";
    // Caption text in front of the digits becomes a double-quoted literal.
    QTest::newRow("footer caption") << "Kayıt : ,0"
                                    << "\"Kayıt : \"#,##0";
    // 'a"b' becomes the quoted "a", then the escaped quote \", then "b " with the following blank
    // folded into it, giving "a"\""b "0.
    QTest::newRow("quote in a caption") << "'a\"b' 0"
                                        << "\"a\"\\\"\"b \"0";
    QTest::newRow("date") << "dd.mm.yyyy"
                          << "dd.mm.yyyy";
    // Date separators turn into points whatever the pattern used.
    QTest::newRow("date with slashes") << "dd/mm/yy"
                                       << "dd.mm.yy";
    // n turns into mm for minutes, and HH into hh.
    QTest::newRow("time, minutes as n") << "HH:nn"
                                        << "hh:mm";
    QTest::newRow("time with seconds") << "HH:mm:ss"
                                       << "hh:mm:ss";
}

void TestDisplayFormat::spreadsheetFormats()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat(pattern).spreadsheetFormat(), expected);
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
