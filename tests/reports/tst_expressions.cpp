/*
 * Checks the report engine's expression evaluation, display formatting and bar code encoding with
 * Qt Test's data-driven slots. Each slot ending in _data fills a table of named rows, and its
 * partner slot runs once per row, reading the columns with QFETCH. The texts and errors rows push
 * a memo text through render, which builds a one-band template around it, binds two small models
 * and a fixed clock, prepares the report and returns the first printed item. The formats rows call
 * Formatting::formatValue directly, and the bar code slots compare symbol values and module
 * strings from code128Values and encodeBarcode. Expected texts use Turkish decimal and thousands
 * separators and Turkish month and day names.
 */
#include "reports/engine/Barcode.h"
#include "reports/engine/Formatting.h"
#include "reports/engine/Report.h"

#include <QStandardItemModel>
#include <QTest>

using namespace Reports;

// Expressions in memo texts, display formats and bar codes.
class TestExpressions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the one that has the same name plus _data, and runs it once per
    // row that the _data slot adds. code128PatternsAreWellFormed and ean13 have no data table, so
    // each runs once.
    void texts_data();
    void texts();
    void errors_data();
    void errors();
    void formats_data();
    void formats();
    void code128_data();
    void code128();
    void code128PatternsAreWellFormed();
    void ean13();
};

namespace {

// Prepares a one-memo report whose memo holds `text` and returns what it printed. Fr_Rapor has
// one row; "Fr Rapor Alt" has a blank in its name; the program answers Baslangic_Tarihi.
QString render(const QString &text)
{
    // The page is taken to be the last child of the blank template's root, and the title band is
    // added to it. The attributes are strings, just as they are read from a template file.
    ReportTemplate reportTemplate = ReportTemplate::blank();
    TemplateNode &page = reportTemplate.root().children.back();
    TemplateNode band;
    band.tag = "TfrxReportTitle";
    band.attributes = {{"Name", "Baslik"}, {"Top", "10"}, {"Height", "20"}, {"Width", "718"}};
    TemplateNode memo;
    memo.tag = "TfrxMemoView";
    memo.attributes = {{"Name", "Metin"},
                       {"Width", "700"},
                       {"Height", "20"},
                       {"WordWrap", "False"},
                       {"Text", text}};
    band.children.push_back(memo);
    page.children.push_back(band);

    // The row's values fix the expected results: TUTAR 1234.5 doubles to 2469, and TARIH
    // 05.03.2023 plus 30 days gives 04.04.2023.
    QStandardItemModel main(1, 3);
    main.setHorizontalHeaderLabels({"ACIKLAMA", "TUTAR", "TARIH"});
    main.setData(main.index(0, 0), "Market alışverişi");
    main.setData(main.index(0, 1), 1234.5);
    main.setData(main.index(0, 2), QDate(2023, 3, 5));
    QStandardItemModel other(1, 1);
    other.setHorizontalHeaderLabels({"KOD"});
    other.setData(other.index(0, 0), "A-7");

    Report report;
    report.setTemplate(reportTemplate);
    report.setDataSet("Fr_Rapor", &main);
    // The name with blanks checks that a data set reference may contain spaces before its quoted
    // field.
    report.setDataSet("Fr Rapor Alt", &other);
    // A fixed clock makes Date, Time, Now and Date() give the same answer on every run: 05.03.2023
    // 09:05:07, a Sunday.
    report.setClock(QDateTime(QDate(2023, 3, 5), QTime(9, 5, 7)));
    // Only Baslangic_Tarihi is known, in any letter case. Returning nullopt for any other name
    // makes the engine report the unknown variable, as the errors rows expect.
    report.setVariableResolver([](const QString &name) -> std::optional<QVariant> {
        if (name.compare("Baslangic_Tarihi", Qt::CaseInsensitive) == 0)
            return QVariant(QDate(2024, 1, 1));
        return std::nullopt;
    });
    // prepare can throw ReportError. render does not catch it, so errors() sees the exception
    // itself.
    const PreparedReport prepared = report.prepare();
    // A marker that an expression can never print, so a missing item cannot pass for an empty
    // text.
    if (prepared.pages.empty() || prepared.pages[0].items.empty())
        return "<boş>";
    // Only the first item of the first page is returned, which is the single memo on the title
    // band.
    return prepared.pages[0].items[0].text;
}

} // namespace

void TestExpressions::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("literal text stays") << "Sadece metin"
                                        << "Sadece metin";
    QTest::newRow("field without angle brackets") << "[Fr_Rapor.\"ACIKLAMA\"]"
                                                  << "Market alışverişi";
    QTest::newRow("field in angle brackets") << "[<Fr_Rapor.\"ACIKLAMA\">]"
                                             << "Market alışverişi";
    QTest::newRow("field names ignore case") << "[fr_rapor.\"aciklama\"]"
                                             << "Market alışverişi";
    QTest::newRow("data set name with blanks") << "[Fr Rapor Alt.\"KOD\"]"
                                               << "A-7";
    // 1234.5 * 2 gives a whole number, so it prints with no decimal part.
    QTest::newRow("arithmetic on a field") << "Toplam: [<Fr_Rapor.\"TUTAR\"> * 2]"
                                           << "Toplam: 2469";
    // Multiplication and division bind tighter than addition and subtraction: (1 + 2) * 3 = 9, 4 /
    // 2 = 2, and 9 - 2 = 7.
    QTest::newRow("precedence and parentheses") << "[(1 + 2) * 3 - 4 / 2]"
                                                << "7";
    // div is integer division (7 div 2 = 3) and mod its remainder (1).
    QTest::newRow("div and mod") << "[7 div 2] [7 mod 2]"
                                 << "3 1";
    QTest::newRow("comparisons joined by and") << "[1 < 2 and 3 >= 3]"
                                               << "True";
    QTest::newRow("not and or") << "[not (1 = 1) or (2 <> 2)]"
                                << "False";
    QTest::newRow("text concatenation") << "['a' + 'b' + 1]"
                                        << "ab1";
    QTest::newRow("quote inside a string") << "['O''Neil']"
                                           << "O'Neil";
    QTest::newRow("IIF takes its branch") << "[IIF(<Fr_Rapor.\"TUTAR\"> > 1000, 'büyük', 'küçük')]"
                                          << "büyük";
    // Copy('Pelvora', 2, 3) starts at the second character and takes three, giving "elv".
    QTest::newRow("Copy counts from one") << "[Copy('Pelvora', 2, 3)]"
                                          << "elv";
    // Halves round away from zero: 2.5 becomes 3. Other values go to the nearest integer: -2.6
    // becomes -3 and 2.4 becomes 2.
    QTest::newRow("Round goes half away from zero") << "[Round(2.5)] [Round(-2.6)] [Round(2.4)]"
                                                    << "3 -3 2";
    QTest::newRow("Abs of a decimal") << "[Abs(-3.5)]"
                                      << "3,5";
    QTest::newRow("IntToStr") << "[IntToStr(42)]"
                              << "42";
    QTest::newRow("Trim") << "[Trim('  a b  ')]"
                          << "a b";
    QTest::newRow("FormatFloat with Turkish separators") << "[FormatFloat('#,##0.00', 1234567.891)]"
                                                         << "1.234.567,89";
    QTest::newRow("FormatDateTime of a field")
        << "[FormatDateTime('dd.mm.yyyy', <Fr_Rapor.\"TARIH\">)]"
        << "05.03.2023";
    QTest::newRow("a date plus days") << "[<Fr_Rapor.\"TARIH\"> + 30]"
                                      << "04.04.2023";
    // Turkish case rules: dotted i becomes İ and dotless ı becomes I.
    QTest::newRow("UpperCase is Turkish") << "[UpperCase('istanbul ılık')]"
                                          << "İSTANBUL ILIK";
    QTest::newRow("variable from the program, any case") << "Başlangıç: [<baslangic_tarihi>]"
                                                         << "Başlangıç: 01.01.2024";
    QTest::newRow("variable without angle brackets") << "[Baslangic_Tarihi]"
                                                     << "01.01.2024";
    QTest::newRow("system date and time") << "[Date] [Time]"
                                          << "05.03.2023 09:05:07";
    QTest::newRow("page numbers") << "Sayfa [Page#] / [TotalPages#]"
                                  << "Sayfa 1 / 1";
    // Text after an opening bracket with no closing bracket is printed as it stands instead of
    // raising an error.
    QTest::newRow("an unclosed bracket prints as it stands") << "Metin [değil"
                                                             << "Metin [değil";
    // The inner bracket is evaluated first and its result, 2, becomes part of the outer
    // expression: 2 * 2 = 4.
    QTest::newRow("nested brackets") << "[[1 + 1] * 2]"
                                     << "4";
    // The clock is fixed at 05.03.2023 09:05:07 (a Sunday); TARIH is 05.03.2023.
    QTest::newRow("EncodeDate and its parts")
        << "[EncodeDate(2024, 2, 29)] [DayOf(EncodeDate(2024, 2, 29))]"
           " [MonthOf(<Fr_Rapor.\"TARIH\">)] [YearOf(<Fr_Rapor.\"TARIH\">)]"
        << "29.02.2024 29 3 2023";
    QTest::newRow("Date and Now as functions read the report's clock")
        << "[Date()] [FormatDateTime('hh:nn', Now())] [Date() = <Date>]"
        << "05.03.2023 09:05 True";
    // The day is clamped to the target month's last day. 31.01.2024 plus one month is 29.02.2024,
    // a leap year. 31.03.2024 minus 13 months lands in February 2023, which has 28 days.
    QTest::newRow("IncMonth keeps to the month's last day")
        << "[IncMonth(EncodeDate(2024, 1, 31))] [IncMonth(EncodeDate(2024, 3, 31), -13)]"
        << "29.02.2024 28.02.2023";
    // 05.03.2023 minus 5 days crosses into February, giving 28.02.2023. Adding two weeks gives
    // 19.03.2023. 29.02.2024 plus one year has no 29th in 2025, so it becomes 28.02.2025.
    QTest::newRow("IncDay, IncWeek and IncYear")
        << "[IncDay(<Fr_Rapor.\"TARIH\">, -5)] [IncWeek(Date(), 2)] [IncYear(EncodeDate(2024, "
           "2, 29), 1)]"
        << "28.02.2023 19.03.2023 28.02.2025";
    // DayOfWeek counts from Sunday = 1, so the clock's Sunday is 1. DayOfTheWeek counts from
    // Monday = 1, so that Sunday is 7 and Monday 06.03.2023 is 1.
    QTest::newRow("day of the week from Sunday and from Monday")
        << "[DayOfWeek(Date())] [DayOfTheWeek(Date())] [DayOfTheWeek(EncodeDate(2023, 3, 6))]"
        << "1 7 1";
    QTest::newRow("start and end of the month and year")
        << "[StartOfTheMonth(Date())] [EndOfTheMonth(EncodeDate(2024, 2, 10))]"
           " [DaysInMonth(Date())] [StartOfTheYear(Date())] [EndOfTheYear(Date())]"
        << "01.03.2023 29.02.2024 31 01.01.2023 31.12.2023";
    // From 01.01.2023 to 05.03.2023 is 31 + 28 + 4 = 63 days, whichever argument comes first.
    // Date() and Now() fall on the same day, so their difference has no whole day.
    QTest::newRow("DaysBetween counts whole days either way")
        << "[DaysBetween(Date(), EncodeDate(2023, 1, 1))] [DaysBetween(Date(), Now())]"
        << "63 0";
    // An empty value gives 0 from the counting functions and empty text from IncMonth. The | signs
    // keep the empty middle result visible.
    QTest::newRow("date functions of an empty value")
        << "[DayOf('')]|[IncMonth('')]|[DaysBetween('', Date())]"
        << "0||0";
}

void TestExpressions::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(render(text), expected);
}

void TestExpressions::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown variable names itself") << "[<Bilinmeyen_Ad>]"
                                                   << "Bilinmeyen değişken: \"Bilinmeyen_Ad\"";
    QTest::newRow("unknown field names itself")
        << "[Fr_Rapor.\"YOK_ALAN\"]"
        << "\"Fr_Rapor\" veri kümesinde \"YOK_ALAN\" alanı yok";
    QTest::newRow("unknown data set") << "[Fr_Hayalet.\"A\"]"
                                      << "Bilinmeyen veri kümesi: \"Fr_Hayalet\"";
    QTest::newRow("broken expression") << "[1 +]"
                                       << "İfade okunamadı";
    QTest::newRow("unknown function") << "[Foo(1)]"
                                      << "Bilinmeyen işlev: FOO";
    QTest::newRow("IIF with two values") << "[IIF(1, 2)]"
                                         << "IIF üç değer ister";
    QTest::newRow("division by zero") << "[1 / 0]"
                                      << "Sıfıra bölme";
    QTest::newRow("EncodeDate of a day that does not exist")
        << "[EncodeDate(2023, 2, 29)]"
        << "ENCODEDATE: 29.2.2023 geçerli bir tarih değil";
    QTest::newRow("EncodeDate of a year beyond 9999") << "[EncodeDate(10000, 1, 1)]"
                                                      << "ENCODEDATE: 1.1.10000";
    QTest::newRow("IncMonth beyond the date limit") << "[IncMonth(Date(), 1e9)]"
                                                    << "INCMONTH işlevinde tarihe eklenen değer";
    QTest::newRow("IncDay beyond the date limit") << "[IncDay(Date(), 1e9)]"
                                                  << "Tarihe eklenen gün sayısı çok büyük";
    QTest::newRow("DayOf of a text that is no date") << "[DayOf('yarın')]"
                                                     << "DAYOF işlevine verilen \"yarın\"";
    QTest::newRow("Date takes no value") << "[Date(1)]"
                                         << "DATE işlevi 0 değer ister";
}

// Each text must make render throw. The expected message is only a fragment that the full message
// must contain, and a failure prints the full message.
void TestExpressions::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        render(text);
        QFAIL("no error");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void TestExpressions::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // The kind column is stored as int, and formats() casts it back to DisplayFormat::Kind.
    const int numeric = DisplayFormat::Numeric;
    const int dateTime = DisplayFormat::DateTime;
    const QVariant date = QDate(2023, 3, 5);
    const QVariant moment = QDateTime(QDate(2023, 3, 5), QTime(9, 5, 7));
    QTest::newRow("%2.2n groups thousands") << QVariant(1234.5) << numeric << "%2.2n"
                                            << "1.234,50";
    QTest::newRow("%2.2n negative") << QVariant(-1234567.5) << numeric << "%2.2n"
                                    << "-1.234.567,50";
    // 0.125 is exact in binary, so this row really tests a half rounding up: 0,125 becomes 0,13.
    QTest::newRow("%2.2n rounds half a cent up") << QVariant(0.125) << numeric << "%2.2n"
                                                 << "0,13";
    QTest::newRow("%2.2f has no grouping") << QVariant(1234.5) << numeric << "%2.2f"
                                           << "1234,50";
    QTest::newRow("%2.2m shows no currency sign") << QVariant(1234.5) << numeric << "%2.2m"
                                                  << "1.234,50";
    QTest::newRow("%g shortest") << QVariant(1234.5) << numeric << "%g"
                                 << "1234,5";
    QTest::newRow("%d of an integer") << QVariant(42) << numeric << "%d"
                                      << "42";
    QTest::newRow("text around a directive") << QVariant(5.0) << numeric << "%2.2n TL"
                                             << "5,00 TL";
    QTest::newRow("mask #,##0.00") << QVariant(1234567.891) << numeric << "#,##0.00"
                                   << "1.234.567,89";
    QTest::newRow("mask 0.00") << QVariant(5) << numeric << "0.00"
                               << "5,00";
    // A mask with no decimal places rounds 1234.5 to 1235 and groups it as 1.235.
    QTest::newRow("mask #,##0 rounds") << QVariant(1234.5) << numeric << "#,##0"
                                       << "1.235";
    QTest::newRow("mask #.## drops zeros") << QVariant(2.5) << numeric << "0.##"
                                           << "2,5";
    // The second section is used for negative values, with no minus sign of its own: -5 is printed
    // through (#,##0.00) as (5,00).
    QTest::newRow("negative section") << QVariant(-5) << numeric << "#,##0.00;(#,##0.00)"
                                      << "(5,00)";
    // The third section is used for zero, and its quoted text is printed without the quotes.
    QTest::newRow("zero section") << QVariant(0) << numeric << "#,##0.00;-#,##0.00;'sıfır'"
                                  << "sıfır";
    QTest::newRow("mask with a suffix") << QVariant(12.3) << numeric << "0.00 TL"
                                        << "12,30 TL";
    // A numeric format given text leaves the text unchanged.
    QTest::newRow("numeric format of a text") << QVariant("abc") << numeric << "%2.2n"
                                              << "abc";
    QTest::newRow("date dd.mm.yyyy") << date << dateTime << "dd.mm.yyyy"
                                     << "05.03.2023";
    QTest::newRow("date with Turkish names") << date << dateTime << "d mmmm yyyy, dddd"
                                             << "5 Mart 2023, Pazar";
    // After hh, mm means minutes; elsewhere it means the month.
    QTest::newRow("mm after hh is minutes") << moment << dateTime << "dd.mm.yy hh:mm:ss"
                                            << "05.03.23 09:05:07";
    QTest::newRow("nn is minutes") << moment << dateTime << "hh:nn"
                                   << "09:05";
    // A slash in a date format is replaced by the Turkish date separator, a dot.
    QTest::newRow("slash is the date separator") << date << dateTime << "dd/mm/yyyy"
                                                 << "05.03.2023";
    // The text is split at the comma: the first name is for false and the second for true.
    QTest::newRow("boolean names") << QVariant(true) << int(DisplayFormat::Boolean) << "Hayır,Evet"
                                   << "Evet";
    QTest::newRow("plain number") << QVariant(1234.5) << int(DisplayFormat::Text) << ""
                                  << "1234,5";
    QTest::newRow("plain date") << date << int(DisplayFormat::Text) << ""
                                << "05.03.2023";
}

void TestExpressions::formats()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(Formatting::formatValue(value, {DisplayFormat::Kind(kind), format}), expected);
}

// Each row lists the expected values: start code, data values, check value and stop code 106. For
// "12345678": 105 + 1*12 + 2*34 + 3*56 + 4*78 = 665, and 665 mod 103 = 47.
void TestExpressions::code128_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<int>>("values");
    // Check values worked out by hand: (start + sum of position * value) mod 103.
    QTest::newRow("digits choose code set C")
        << "12345678"
        << "bcCode128" << QList<int>{105, 12, 34, 56, 78, 47, 106};
    QTest::newRow("letters choose code set B")
        << "Wikipedia"
        << "bcCode128" << QList<int>{104, 55, 73, 75, 73, 80, 69, 68, 73, 65, 88, 106};
    // '1' goes in code set B as value 17, then 99 switches to set C for the pairs 23 and 45.
    // Check: 104 + 33 + 2*17 + 3*99 + 4*23 + 5*45 = 785, and 785 mod 103 = 64.
    QTest::newRow("odd digit run switches to C after one digit")
        << "A12345"
        << "bcCode128" << QList<int>{104, 33, 17, 99, 23, 45, 64, 106};
    // Check: 103 + 1*33 + 2*34 = 204, and 204 mod 103 = 101.
    QTest::newRow("forced code set A") << "AB"
                                       << "bcCode128A" << QList<int>{103, 33, 34, 101, 106};
    // Code set C has no way to encode a lone last digit, so both the value list and the pattern
    // are empty.
    QTest::newRow("code set C needs an even count") << "123"
                                                    << "bcCode128C" << QList<int>{};
}

void TestExpressions::code128()
{
    QFETCH(QString, data);
    QFETCH(QString, type);
    QFETCH(QList<int>, values);
    // Mode 0 lets the encoder choose code sets itself. The A, B and C types force one set.
    const char mode = type == "bcCode128A"   ? 'A'
                      : type == "bcCode128B" ? 'B'
                      : type == "bcCode128C" ? 'C'
                                             : 0;
    QCOMPARE(code128Values(data, mode), values);
    const BarcodePattern pattern = encodeBarcode(type, data);
    // Every symbol takes 11 modules except the stop, which takes 13 including its closing bar.
    // Seven values therefore give 6 * 11 + 13 = 79 modules.
    QCOMPARE(pattern.modules.size(), values.isEmpty() ? 0 : (values.size() - 1) * 11 + 13);
}

void TestExpressions::code128PatternsAreWellFormed()
{
    // Every symbol is 11 modules, starts with a bar, ends with a space and has an even number of
    // bar modules; pairs 00..99 in code set C reach values 0..99 and the start codes the rest.
    QString digits;
    // The pairs "00" to "99" are joined into a 200-digit text, so set C encodes every value from 0
    // to 99.
    for (int i = 0; i < 100; ++i)
        digits += QString("%1").arg(i, 2, 10, QChar('0'));
    // Lowercase "a" exists only in code set B and "\x01" only in set A, so the automatic encoding
    // must switch sets. This covers the shift and switch symbols as well as all three start codes.
    QStringList encoded = {
        encodeBarcode("bcCode128C", digits).modules, encodeBarcode("bcCode128A", "A").modules,
        encodeBarcode("bcCode128B", "A").modules, encodeBarcode("bcCode128", "a\x01").modules};
    for (const QString &modules : encoded) {
        QVERIFY(!modules.isEmpty());
        // The loop stops before the last 13 modules, so it checks ordinary symbols only. The stop
        // pattern is checked separately below.
        for (qsizetype start = 0; start + 13 < modules.size(); start += 11) {
            const QString symbol = modules.mid(start, 11);
            QCOMPARE(symbol.front(), QChar('1'));
            QCOMPARE(symbol.back(), QChar('0'));
            QVERIFY2(symbol.count('1') % 2 == 0, qPrintable(symbol));
        }
        QVERIFY(modules.endsWith("1100011101011"));
    }
}

void TestExpressions::ean13()
{
    // Twelve digits are given and the encoder adds the check digit. Weights 1 and 3 alternate from
    // the left: 4+0+0+18+3+24+1+9+3+9+9+9 = 89, and (10 - 9) % 10 = 1.
    const BarcodePattern pattern = encodeBarcode("bcCodeEAN13", "400638133393");
    QCOMPARE(pattern.text, QString("4006381333931"));
    // 95 modules make up the symbol: a 3-module start guard, six 7-module digits, a 5-module
    // centre guard, six more digits and a 3-module end guard. The centre guard therefore begins at
    // 3 + 42 = 45.
    QCOMPARE(pattern.modules.size(), 95);
    QVERIFY(pattern.modules.startsWith("101"));
    QCOMPARE(pattern.modules.mid(45, 5), QString("01010"));
    // Letters in EAN-13 data and a type the encoder does not handle both give an empty pattern
    // instead of an error.
    QVERIFY(encodeBarcode("bcCodeEAN13", "12AB").modules.isEmpty());
    QVERIFY(encodeBarcode("bcCode39", "ABC").modules.isEmpty());
}

// The test class is declared in this .cpp file, so its moc output has to be included here for
// Q_OBJECT and the slots to work.
QTEST_MAIN(TestExpressions)
#include "tst_expressions.moc"
