/*
 * Checks the Formats helpers that write and parse money, dates and times. It also checks that
 * after Formats::installProgramFormats has run, the default and system QLocale, Qt's date and time
 * editors and QFileSystemModel's date column all give Turkish names, dd.MM.yyyy dates, 24-hour
 * times and numbers grouped with a point and split with a comma. initTestCase installs the formats
 * before any other slot runs, so every later slot depends on it.
 */
#include "data/Formats.h"
#include "support/TestFolder.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileSystemModel>
#include <QTest>
#include <QTimeEdit>

// The program's fixed number and date formats, whatever the system locale. CTest runs this
// test a second time under an English LANG.
class TestFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void money_data();
    void money();
    void parseMoney_data();
    void parseMoney();
    void dates();
    void processLocalesGiveTheProgramFormats_data();
    void processLocalesGiveTheProgramFormats();
    void qtEditorsAndFileListShowTheProgramFormats();
};

void TestFormats::initTestCase()
{
    // After the application exists, as the main window does it; twice, as a second call may.
    Formats::installProgramFormats();
    Formats::installProgramFormats();
}

void TestFormats::money_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("thousands and decimals") << 1234.5 << "1.234,50";
    QTest::newRow("millions") << 1234567.891 << "1.234.567,89";
    QTest::newRow("negative") << -1200.0 << "-1.200,00";
    // 0.125 is exact in binary, so this row tests the rounding rule itself and not a
    // representation error: the third decimal 5 lifts 0,12 to 0,13.
    QTest::newRow("half a cent rounds away from zero") << 0.125 << "0,13";
    // -0.001 rounds to minus zero at two decimals, yet the expected text carries no minus sign.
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
    // With two digits after it, the point is read as the decimal separator, giving 99.9.
    QTest::newRow("point as decimal separator") << "99.90" << true << 99.9;
    // With exactly three digits after it, the point is read as grouping, giving 1250 and not 1.25.
    QTest::newRow("point as thousands separator") << "1.250" << true << 1250.0;
    QTest::newRow("letters") << "on iki" << false << 0.0;
    // Groups of two and then one digit after the points fit neither reading, so the text is
    // rejected.
    QTest::newRow("misplaced thousands separator") << "12.34.5" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestFormats::parseMoney()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    // An invalid text gives an empty optional, and the value column is read only on valid rows, so
    // its 0.0 there is never compared.
    const std::optional<double> parsed = Formats::parseMoney(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestFormats::dates()
{
    QCOMPARE(Formats::date(QDate(2023, 3, 5)), QString("05.03.2023"));
    // An invalid QDate gives an empty string and not a placeholder.
    QCOMPARE(Formats::date(QDate()), QString());
    QCOMPARE(Formats::time(QTime(9, 5, 7)), QString("09:05:07"));
    // Passing false as the second argument leaves out the seconds.
    QCOMPARE(Formats::time(QTime(9, 5, 7), false), QString("09:05"));
    QCOMPARE(Formats::parseDate("5.3.2023"), std::optional<QDate>(QDate(2023, 3, 5)));
    // 2023 is not a leap year, so 29 February is rejected rather than rolled over; the line above
    // shows that unpadded day and month are accepted.
    QCOMPARE(Formats::parseDate("29.02.2023"), std::optional<QDate>());
    QCOMPARE(Formats::parseDate("2023-03-05"), std::optional<QDate>());
}

void TestFormats::processLocalesGiveTheProgramFormats_data()
{
    QTest::addColumn<QLocale>("locale");
    // Both rows must pass the same checks, so the program's own text and Qt's dialogs agree.
    QTest::newRow("default locale, as the program's own code reads it") << QLocale();
    QTest::newRow("system locale, as Qt's dialogs read it") << QLocale::system();
}

void TestFormats::processLocalesGiveTheProgramFormats()
{
    QFETCH(QLocale, locale);
    const QDate date(2023, 3, 5);
    const QTime time(9, 5, 7);

    QCOMPARE(locale.toString(1234.5, 'f', 2), QString("1.234,50"));
    QCOMPARE(locale.toString(-1234567), QString("-1.234.567"));
    QCOMPARE(locale.toDouble("1.234,5"), 1234.5);
    QCOMPARE(locale.decimalPoint(), QString(","));
    QCOMPARE(locale.groupSeparator(), QString("."));

    // The Turkish locale itself writes "5.03.2023" and a time zone after the long time.
    QCOMPARE(locale.dateFormat(QLocale::ShortFormat), QString("dd.MM.yyyy"));
    QCOMPARE(locale.toString(date, QLocale::ShortFormat), QString("05.03.2023"));
    QCOMPARE(locale.timeFormat(QLocale::LongFormat), QString("HH:mm:ss"));
    QCOMPARE(locale.toString(time, QLocale::LongFormat), QString("09:05:07"));
    QCOMPARE(locale.toString(time, QLocale::ShortFormat), QString("09:05"));
    QCOMPARE(locale.toString(QDateTime(date, time), QLocale::ShortFormat),
             QString("05.03.2023 09:05"));
    QCOMPARE(locale.toDate("05.03.2023", QLocale::ShortFormat), date);

    // Turkish names, from the locale and inside formats; the long date stays Turkish.
    QCOMPARE(locale.monthName(8), QString("Ağustos"));
    QCOMPARE(locale.standaloneMonthName(3, QLocale::ShortFormat), QString("Mar"));
    QCOMPARE(locale.dayName(1), QString("Pazartesi"));
    // 5 March 2023 was a Sunday, hence Pazar, and the long date puts the weekday last.
    QCOMPARE(locale.toString(date, QLocale::LongFormat), QString("5 Mart 2023 Pazar"));
    QCOMPARE(locale.toString(date, "dddd d MMMM"), QString("Pazar 5 Mart"));
    QCOMPARE(locale.language(), QLocale::Turkish);
    QCOMPARE(locale.firstDayOfWeek(), Qt::Monday);
}

void TestFormats::qtEditorsAndFileListShowTheProgramFormats()
{
    // Editors made with Qt's defaults, as a dialog of Qt's own makes them.
    const QDateEdit dateEdit(QDate(2023, 3, 5));
    // With no format of its own, the editor takes the locale's short date format, which the
    // previous test pins to dd.MM.yyyy.
    QCOMPARE(dateEdit.displayFormat(), QString("dd.MM.yyyy"));
    QCOMPARE(dateEdit.text(), QString("05.03.2023"));
    const QDateTimeEdit dateTimeEdit(QDateTime(QDate(2023, 3, 5), QTime(9, 5, 7)));
    // QDateTimeEdit shows the short date and short time here, so the seconds are dropped.
    QCOMPARE(dateTimeEdit.text(), QString("05.03.2023 09:05"));
    const QTimeEdit timeEdit(QTime(9, 5, 7));
    QCOMPARE(timeEdit.text(), QString("09:05"));

    // The date column of the file dialog's list.
    TestFolder folder;
    const QString path = folder.file("ekstre.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.setFileTime(QDateTime(QDate(2023, 3, 5), QTime(9, 5, 7)),
                             QFileDevice::FileModificationTime));
    file.close();
    QFileSystemModel files;
    files.setRootPath(folder.path());
    // QFileSystemModel gathers file details in the background, so the QTRY_ macros poll until the
    // entry and then its date appear.
    QTRY_VERIFY(files.index(path).isValid());
    // Column 3 of QFileSystemModel holds the modification date.
    const QModelIndex modified = files.index(path).siblingAtColumn(3);
    QTRY_COMPARE(files.data(modified).toString(), QString("05.03.2023 09:05"));
}

QTEST_MAIN(TestFormats)
#include "tst_formats.moc"
