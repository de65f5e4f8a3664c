/*
 * Writes workbooks with Xls::Workbook into a temporary folder and reads each file back through
 * XlsReader, a wrapper over libfreexl whose handle also serves raw freexl calls. Each test builds
 * sheets with the typed setters and styles, then saves. It checks the reader's status before
 * selecting a sheet and comparing cells. Number formats and bold weight are checked separately
 * with xlsCellLooks.
 */
#include "XlsReader.h"
#include "reports/xls/Workbook.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QTest>

// The Excel 97-2003 writer, read back with an independent reader (libfreexl).
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void cellsAndSheetsReadBack();
    void longStringTableContinues_data();
    void longStringTableContinues();
    void numbersComeBackExactly_data();
    void numbersComeBackExactly();
    void cellsInAnyOrderLastValueStays();
    void stylesGiveFormatsAndWeight();
    void emptyWorkbookIsValid();
    void sheetNamesAreCleaned();
};

void TestWorkbook::cellsAndSheetsReadBack()
{
    TestFolder folder;
    const QString path = folder.file("liste.xls");
    Xls::Workbook workbook;
    Xls::Workbook::Sheet &list = workbook.addSheet("Harcamalar");
    list.setText(0, 0, "Açıklama", true);
    list.setText(0, 1, "Tutar", true);
    list.setText(0, 2, "Tarih", true);
    list.setText(1, 0, "ğüşıöçİ ĞÜŞÖÇ");
    list.setNumber(1, 1, 1234.5, Xls::Workbook::Amount);
    list.setDate(1, 2, QDate(2023, 3, 5));
    list.setText(2, 0, "Açıklama"); // a repeated text shares its string-table entry
    list.setNumber(2, 1, -0.25);
    // Column 3 is set only in row 2, so the sheet's extent becomes 3 rows by 4 columns while cell
    // (2, 2) stays empty.
    list.setNumber(2, 3, 42, Xls::Workbook::Integer);
    list.setColumnWidth(0, 30);
    Xls::Workbook::Sheet &summary = workbook.addSheet("Özet ğüş");
    summary.setText(4, 2, "son hücre");
    QString error;
    QVERIFY2(workbook.save(path, &error), qPrintable(error));

    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    QCOMPARE(reader.sheetCount(), 2u);
    QCOMPARE(reader.sheetName(0), QString("Harcamalar"));
    QCOMPARE(reader.sheetName(1), QString("Özet ğüş"));

    reader.select(0);
    unsigned rows = 0;
    unsigned short columns = 0;
    // The raw freexl call reports the extent: highest row 2 and highest column 3 give 3 and 4.
    QCOMPARE(freexl_worksheet_dimensions(reader.handle(), &rows, &columns), FREEXL_OK);
    QCOMPARE(rows, 3u);
    QCOMPARE(columns, static_cast<unsigned short>(4));
    QCOMPARE(reader.text(0, 0), QString("Açıklama"));
    QCOMPARE(reader.text(1, 0), QString("ğüşıöçİ ĞÜŞÖÇ"));
    QCOMPARE(reader.text(2, 0), QString("Açıklama"));
    const FreeXL_CellValue amount = reader.cell(1, 1);
    QCOMPARE(amount.type, FREEXL_CELL_DOUBLE);
    QCOMPARE(amount.value.double_value, 1234.5);
    const FreeXL_CellValue negative = reader.cell(2, 1);
    QCOMPARE(negative.type, FREEXL_CELL_DOUBLE);
    QCOMPARE(negative.value.double_value, -0.25);
    // A date is a day number with a date format; freexl recognises the format and gives it back.
    const FreeXL_CellValue date = reader.cell(1, 2);
    QCOMPARE(date.type, FREEXL_CELL_DATE);
    QCOMPARE(reader.text(1, 2), QString("2023-03-05"));
    QCOMPARE(reader.cell(2, 2).type, FREEXL_CELL_NULL);
    const FreeXL_CellValue integer = reader.cell(2, 3);
    // A whole number with the Integer style may come back in either form, depending on how it was
    // stored.
    QVERIFY(integer.type == FREEXL_CELL_INT || integer.type == FREEXL_CELL_DOUBLE);

    reader.select(1);
    // Cell (4, 2) on the second sheet shows that cells need not start at the top left.
    QCOMPARE(reader.text(4, 2), QString("son hücre"));
}

void TestWorkbook::longStringTableContinues_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("textLength");
    // 8224 bytes is the most one record holds: these tables need CONTINUE records, with texts
    // split between two records, and a stream beyond one FAT sector's reach. (freexl itself
    // reads no text above 8192 bytes, so the long texts stay below 4096 characters.)
    QTest::newRow("many short texts") << 3000 << 12;
    // Each 4000-character text takes 8000 bytes, so the texts cannot all sit in one 8224-byte
    // record and some must split.
    QTest::newRow("long texts split between records") << 12 << 4000;
    // Past 109 FAT sectors (7 MB) the compound file needs DIFAT sectors.
    QTest::newRow("a stream that needs DIFAT sectors") << 60000 << 70;
}

void TestWorkbook::longStringTableContinues()
{
    QFETCH(int, rowCount);
    QFETCH(int, textLength);
    TestFolder folder;
    const QString path = folder.file("uzun.xls");
    Xls::Workbook workbook;
    Xls::Workbook::Sheet &sheet = workbook.addSheet("Uzun");
    // textOf pads "Satır n ğ" with letters picked by the current length mod 26 until it reaches
    // textLength, so every row's text is distinct and repeatable. Row 5 at length 12 becomes
    // "Satır 5 ğjkl", while "Satır 2999 ğ" is already 12 characters and gets no padding.
    const auto textOf = [&](int row) {
        QString text = QString("Satır %1 ğ").arg(row);
        while (text.size() < textLength)
            text += QChar(char16_t(u'a' + text.size() % 26));
        return text.left(std::max<qsizetype>(textLength, text.size()));
    };
    for (int row = 0; row < rowCount; ++row) {
        sheet.setText(row, 0, textOf(row));
        // row × 1.5 alternates whole and half values (0, 1.5, 3, 4.5 …), so both number forms
        // appear.
        sheet.setNumber(row, 1, row * 1.5);
    }
    QVERIFY(workbook.save(path));
    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    for (int row = 0; row < rowCount; ++row) {
        QCOMPARE(reader.text(unsigned(row), 0), textOf(row));
        // Whole numbers may come back as integers (the compact RK form), the rest as doubles.
        QVERIFY(reader.isNumber(unsigned(row), 1));
        QCOMPARE(reader.number(unsigned(row), 1), row * 1.5);
    }
}

void TestWorkbook::numbersComeBackExactly_data()
{
    QTest::addColumn<double>("value");
    // Whole numbers and amounts in whole kuruş take the four-byte form; the rest eight bytes.
    QTest::newRow("whole") << 42.0;
    QTest::newRow("negative whole") << -7.0;
    // 536870911 is 2^29 − 1, the largest value of the four-byte form's 30-bit signed integer.
    QTest::newRow("largest four-byte whole") << 536870911.0;
    QTest::newRow("just beyond it") << 536870912.0;
    // 1234.56 is 123456 hundredths, so it fits the four-byte form as a value divided by 100.
    QTest::newRow("amount in kuruş") << 1234.56;
    QTest::newRow("negative amount") << -0.25;
    // 5368709.11 × 100 is 536870911, the largest amount the hundredths form holds.
    QTest::newRow("large amount") << 5368709.11;
    // 0.1 + 0.2 is not exactly 0.3, so it is no whole number of hundredths and keeps all eight
    // bytes.
    QTest::newRow("not in kuruş") << 0.1 + 0.2;
    // 1e12 + 0.5 has too many hundredths for 30 bits; the next two rows test the exponent extremes
    // of the eight-byte form.
    QTest::newRow("beyond kuruş") << 1e12 + 0.5;
    QTest::newRow("huge") << 1e300;
    QTest::newRow("tiny") << 1e-300;
}

void TestWorkbook::numbersComeBackExactly()
{
    QFETCH(double, value);
    TestFolder folder;
    const QString path = folder.file("sayi.xls");
    Xls::Workbook workbook;
    workbook.addSheet("Sayılar").setNumber(0, 0, value);
    QVERIFY(workbook.save(path));
    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    QVERIFY(reader.isNumber(0, 0));
    // Whichever form the writer chose, the value read back must match the one written.
    QCOMPARE(reader.number(0, 0), value);
}

void TestWorkbook::cellsInAnyOrderLastValueStays()
{
    TestFolder folder;
    const QString path = folder.file("sira.xls");
    Xls::Workbook workbook;
    Xls::Workbook::Sheet &sheet = workbook.addSheet("Sıra");
    // Cells are set out of row and column order, and two of them twice; the saved sheet must hold
    // the last value of each.
    sheet.setText(2, 0, "önce");
    sheet.setNumber(0, 1, 5);
    sheet.setText(0, 0, "baş");
    sheet.setText(2, 0, "sonra"); // replaces "önce"
    sheet.setNumber(1, 3, 7);
    sheet.setNumber(1, 3, 8); // replaces 7, in order
    QVERIFY(workbook.save(path));
    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    QCOMPARE(reader.text(0, 0), QString("baş"));
    QCOMPARE(reader.number(0, 1), 5.0);
    QCOMPARE(reader.number(1, 3), 8.0);
    QCOMPARE(reader.text(2, 0), QString("sonra"));
    // Rows 0 to 2 are used, so the reader counts 3.
    QCOMPARE(reader.rowCount(), 3u);
}

void TestWorkbook::stylesGiveFormatsAndWeight()
{
    TestFolder folder;
    const QString path = folder.file("bicim.xls");
    Xls::Workbook workbook;
    Xls::Workbook::Sheet &sheet = workbook.addSheet("Biçim");
    // The format's quoted literal caption contains a "y". The style's second argument, true, gives
    // bold, as the checks on looks show.
    const QString count = "\"Kayıt : \"#,##0";
    sheet.setNumber(0, 0, 12, workbook.style(count, true));
    sheet.setNumber(0, 1, 1234.5, workbook.style("#,##0.00"));
    sheet.setTime(0, 2, QTime(9, 5, 7), workbook.style(Xls::Workbook::Time));
    sheet.setDateTime(0, 3, QDateTime(QDate(2023, 3, 5), QTime(18, 30)),
                      workbook.style(Xls::Workbook::DateTime));
    sheet.setText(0, 4, "kalın", workbook.style(Xls::Workbook::General, true));
    // An invalid QTime and an empty text are both written as blank cells, which come back as NULL.
    sheet.setTime(0, 5, QTime(), workbook.style(Xls::Workbook::Time)); // blank
    sheet.setText(0, 6, "");                                           // blank too
    QVERIFY(workbook.save(path));

    // xlsCellLooks gives each cell's format string and weight, looked up here with keys {0, 0,
    // column}.
    const auto looks = xlsCellLooks(path);
    QCOMPARE(looks.at({0, 0, 0}).format, count);
    QVERIFY(looks.at({0, 0, 0}).bold);
    QCOMPARE(looks.at({0, 0, 1}).format, QString("#,##0.00"));
    QVERIFY(!looks.at({0, 0, 1}).bold);
    // The Time and DateTime styles give the fixed formats hh:mm:ss and dd.mm.yyyy hh:mm:ss;
    // General keeps the name General.
    QCOMPARE(looks.at({0, 0, 2}).format, QString("hh:mm:ss"));
    QCOMPARE(looks.at({0, 0, 3}).format, QString("dd.mm.yyyy hh:mm:ss"));
    QCOMPARE(looks.at({0, 0, 4}).format, QString("General"));
    QVERIFY(looks.at({0, 0, 4}).bold);

    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    // A literal caption with a "y" in it does not make the count a date.
    QVERIFY(reader.isNumber(0, 0));
    QCOMPARE(reader.number(0, 0), 12.0);
    QCOMPARE(reader.cell(0, 2).type, FREEXL_CELL_TIME);
    // Times and date-times come back in ISO order, not in the dd.mm.yyyy order of the cell's
    // format.
    QCOMPARE(reader.text(0, 2), QString("09:05:07"));
    QCOMPARE(reader.cell(0, 3).type, FREEXL_CELL_DATETIME);
    QCOMPARE(reader.text(0, 3), QString("2023-03-05 18:30:00"));
    QCOMPARE(reader.cell(0, 5).type, FREEXL_CELL_NULL);
    QCOMPARE(reader.cell(0, 6).type, FREEXL_CELL_NULL);
}

void TestWorkbook::emptyWorkbookIsValid()
{
    TestFolder folder;
    const QString path = folder.file("bos.xls");
    Xls::Workbook workbook;
    // Saving with no sheets added still gives a file that opens with one sheet.
    QVERIFY(workbook.save(path));
    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    QCOMPARE(reader.sheetCount(), 1u);
}

void TestWorkbook::sheetNamesAreCleaned()
{
    Xls::Workbook workbook;
    // The characters / [ and ] become underscores. A name equal to an earlier one apart from
    // letter case gets " (2)", and a 40-character name is cut to 31 characters.
    QCOMPARE(workbook.addSheet("Ocak/Şubat [2024]").name(), QString("Ocak_Şubat _2024_"));
    QCOMPARE(workbook.addSheet("Liste").name(), QString("Liste"));
    QCOMPARE(workbook.addSheet("liste").name(), QString("liste (2)"));
    QCOMPARE(workbook.addSheet(QString(40, 'x')).name().size(), 31);
}

// QTEST_APPLESS_MAIN runs the tests without an application object, since no widgets are made here.
QTEST_APPLESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
