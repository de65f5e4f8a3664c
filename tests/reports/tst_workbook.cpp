#include "reports/xls/Workbook.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QTest>
#include <freexl.h>

// The Excel 97-2003 writer, read back with an independent reader (libfreexl).
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void cellsAndSheetsReadBack();
    void longStringTableContinues_data();
    void longStringTableContinues();
    void emptyWorkbookIsValid();
    void sheetNamesAreCleaned();
};

namespace {

// Opens a workbook with freexl and closes it again.
class Reader
{
public:
    explicit Reader(const QString &path)
    {
        m_status = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    }
    ~Reader()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    int status() const { return m_status; }
    const void *handle() const { return m_handle; }

    unsigned sheetCount() const
    {
        unsigned count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        return count;
    }
    QString sheetName(unsigned short index) const
    {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, index, &name) != FREEXL_OK)
            return {};
        return QString::fromUtf8(name);
    }
    void select(unsigned short index) const
    {
        QCOMPARE(freexl_select_active_worksheet(m_handle, index), FREEXL_OK);
    }
    FreeXL_CellValue cell(unsigned row, unsigned short column) const
    {
        FreeXL_CellValue value;
        value.type = 0;
        if (freexl_get_cell_value(m_handle, row, column, &value) != FREEXL_OK)
            value.type = 0;
        return value;
    }
    QString text(unsigned row, unsigned short column) const
    {
        const FreeXL_CellValue value = cell(row, column);
        if (value.type == FREEXL_CELL_TEXT || value.type == FREEXL_CELL_SST_TEXT ||
            value.type == FREEXL_CELL_DATE)
            return QString::fromUtf8(value.value.text_value);
        return {};
    }

private:
    const void *m_handle = nullptr;
    int m_status = -1;
};

} // namespace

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
    list.setNumber(2, 3, 42, Xls::Workbook::Integer);
    list.setColumnWidth(0, 30);
    Xls::Workbook::Sheet &summary = workbook.addSheet("Özet ğüş");
    summary.setText(4, 2, "son hücre");
    QString error;
    QVERIFY2(workbook.save(path, &error), qPrintable(error));

    Reader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    QCOMPARE(reader.sheetCount(), 2u);
    QCOMPARE(reader.sheetName(0), QString("Harcamalar"));
    QCOMPARE(reader.sheetName(1), QString("Özet ğüş"));

    reader.select(0);
    unsigned rows = 0;
    unsigned short columns = 0;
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
    QVERIFY(integer.type == FREEXL_CELL_INT || integer.type == FREEXL_CELL_DOUBLE);

    reader.select(1);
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
    const auto textOf = [&](int row) {
        QString text = QString("Satır %1 ğ").arg(row);
        while (text.size() < textLength)
            text += QChar(char16_t(u'a' + text.size() % 26));
        return text.left(std::max<qsizetype>(textLength, text.size()));
    };
    for (int row = 0; row < rowCount; ++row) {
        sheet.setText(row, 0, textOf(row));
        sheet.setNumber(row, 1, row * 1.5);
    }
    QVERIFY(workbook.save(path));
    Reader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    for (int row = 0; row < rowCount; ++row) {
        QCOMPARE(reader.text(unsigned(row), 0), textOf(row));
        QCOMPARE(reader.cell(unsigned(row), 1).value.double_value, row * 1.5);
    }
}

void TestWorkbook::emptyWorkbookIsValid()
{
    TestFolder folder;
    const QString path = folder.file("bos.xls");
    Xls::Workbook workbook;
    QVERIFY(workbook.save(path));
    Reader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    QCOMPARE(reader.sheetCount(), 1u);
}

void TestWorkbook::sheetNamesAreCleaned()
{
    Xls::Workbook workbook;
    QCOMPARE(workbook.addSheet("Ocak/Şubat [2024]").name(), QString("Ocak_Şubat _2024_"));
    QCOMPARE(workbook.addSheet("Liste").name(), QString("Liste"));
    QCOMPARE(workbook.addSheet("liste").name(), QString("liste (2)"));
    QCOMPARE(workbook.addSheet(QString(40, 'x')).name().size(), 31);
}

QTEST_APPLESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
