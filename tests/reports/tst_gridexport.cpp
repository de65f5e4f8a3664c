/*
 * Tests that a banded grid's current view is exported by GridExport::write to a workbook (read
 * back through XlsReader over freexl) or to a CSV file, and copied by GridExport::fillCrossTable
 * into a report's cross table. Each test gets a fresh folder and company database from init, with
 * four spendings. showGrid opens those spendings in a shown grid, while numberedRows builds a
 * detached model of many generated rows for the size, sheet-splitting and cancellation tests.
 * cleanup then releases every object before the next test starts.
 */
#include "XlsReader.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/ProgramError.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "reports/GridExport.h"
#include "reports/engine/Report.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/GridModel.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using Band = GridColumn::Band;
using Footer = GridColumn::Footer;

// The export of a banded grid's view to a workbook or a CSV file, read back with freexl, and
// the filling of a report's cross table from the same view, on spendings of a real company
// database shown in a real grid.
class TestGridExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    // Runs once after every test, when cleanup has already released all datasets and the database.
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void workbookCellsKeepTypeFormatAndBandOrder();
    void onlyTheViewsRowsInItsOrder();
    void emptyViewWritesHeaderAndFooter();
    void longViewGoesOnToFurtherSheets_data();
    void longViewGoesOnToFurtherSheets();
    void fullSizeSheetHoldsItsRowsAndNoMore();
    void csvShowsTheGridsTexts();
    void cancelledExportLeavesNoFile_data();
    void cancelledExportLeavesNoFile();
    void unwritableFileIsATurkishError();
    void crossTableGetsTheStoredValues();
    void crossTableFollowsTheView();
    void crossTablePrintsThroughATemplate();

private:
    // Time and category are variants so that a null QVariant stores NULL, which the tests expect
    // back as empty cells.
    void addSpending(int id, const QDate &date, const QVariant &time, const QString &text,
                     const QVariant &category, double amount);
    void showGrid();
    // A dataset of `count` numbered rows made by the database, for long views.
    std::unique_ptr<GridModel> numberedRows(int count);

    // Holds the database file and every exported file, so each test starts in an empty folder.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TFrm_DataModule> m_module;
    std::unique_ptr<Dataset> m_spendings;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<BandedGrid> m_grid;
    // Set only by numberedRows, so it stays null in tests that do not call it.
    std::unique_ptr<Dataset> m_numbers;
    std::unique_ptr<DataSource> m_numberSource;
};

namespace {

// Declared out of band order, with a hidden column, a column without a pattern, a time, a
// timestamp, a running balance and two captions alike.
std::vector<GridColumn> spendingColumns()
{
    // Bands put Tarih and No left and Tutar and Bakiye right, giving nine visible columns (indices
    // 0 to 8). Gizli is hidden. Bakiye has no field and sums HARCAMA row by row.
    return {
        {.caption = "Açıklama", .field = "ACIKLAMA"},
        {.caption = "Tarih",
         .field = "TARIH",
         .band = Band::Left,
         .pattern = "dd.mm.yyyy",
         .footer = Footer::Count,
         .footerPattern = "Kayıt : ,0",
         .footerBold = true},
        {.caption = "Tutar",
         .field = "HARCAMA",
         .band = Band::Right,
         .pattern = "#,##0.00",
         .footer = Footer::Sum,
         .footerBold = true},
        {.caption = "Saat", .field = "SAAT", .pattern = "HH:nn"},
        {.caption = "Gizli", .field = "NEVI", .visible = false},
        {.caption = "Nevi", .field = "NEVI"},
        {.caption = "Bakiye", .band = Band::Right, .balancePlus = "HARCAMA"},
        {.caption = "No", .field = "ID", .band = Band::Left},
        {.caption = "Eklendi", .field = "EKLEME_TARIH"},
        {.caption = "Tarih", .field = "VALOR", .pattern = "dd.mm.yyyy"},
    };
}

// Captions in the order a file shows them: left band, middle band, right band.
const QStringList bandOrder{"Tarih",   "No",    "Açıklama", "Saat",  "Nevi",
                            "Eklendi", "Tarih", "Tutar",    "Bakiye"};

// Yields an empty string when the file cannot be opened, so a missing file never matches expected
// content.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void TestGridExport::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_module = std::make_unique<TFrm_DataModule>();
    // Every test gets its own new database file inside its own folder, so filters, sorts and
    // writes cannot leak between tests.
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
    m_spendings = std::make_unique<Dataset>(m_module->Database, "Tbl_Test_Harcama");
    // Ordering by ID fixes the unsorted view to IDs 1 to 4. The tests' row numbers depend on this:
    // file row 1 is Market and row 2 is İzmir.
    m_spendings->setSelectSql({"select ID, TARIH, SAAT, VALOR, ACIKLAMA, NEVI, HARCAMA, "
                               "EKLEME_TARIH from KREDI_KART_HARCAMA order by ID"});
    m_source = std::make_unique<DataSource>(*m_spendings);
    addSpending(1, QDate(2023, 3, 5), QTime(9, 5), "Market ışık", "GIDA", 100);
    // This row has a NULL time and category and a text with a semicolon and quotes, to exercise
    // empty cells and CSV quoting. The four amounts sum to 100 + 1234.56 + 20.5 - 20.25 = 1334.81.
    addSpending(2, QDate(2023, 3, 10), QVariant(), "İzmir; otel \"Deniz\"", QVariant(), 1234.56);
    addSpending(3, QDate(2023, 3, 1), QTime(18, 30), "Taksi", "ULAŞIM", 20.5);
    addSpending(4, QDate(2023, 4, 15), QTime(12, 0), "Kitap", "GIDA", -20.25);
    // Only ID 1 gets an EKLEME_TARIH, so the other rows' Eklendi cells stay empty.
    m_module->Database.connection().execute(
        "UPDATE KREDI_KART_HARCAMA SET EKLEME_TARIH = '2023-03-05 18:30:00' WHERE ID = 1");
}

void TestGridExport::cleanup()
{
    // The grid uses the source, the source wraps the dataset, and the dataset uses the module's
    // database, whose file lives in the folder. Releasing them in this order keeps no object alive
    // past what it refers to.
    m_grid.reset();
    m_source.reset();
    m_spendings.reset();
    m_numberSource.reset();
    m_numbers.reset();
    m_module.reset();
    m_folder.reset();
}

void TestGridExport::addSpending(int id, const QDate &date, const QVariant &time,
                                 const QString &text, const QVariant &category, double amount)
{
    // VALOR receives the same :T as TARIH, so both "Tarih" columns carry equal dates.
    m_module->Database.connection().execute(
        "INSERT INTO KREDI_KART_HARCAMA (ID, TARIH, SAAT, VALOR, ACIKLAMA, NEVI, HARCAMA) "
        "VALUES (:ID, :T, :S, :T, :A, :N, :H)",
        {{"ID", id}, {"T", date}, {"S", time}, {"A", text}, {"N", category}, {"H", amount}});
}

// Opens the dataset before attaching the grid, then waits until the window is exposed so the
// grid's model reflects a shown view.
void TestGridExport::showGrid()
{
    m_spendings->open();
    m_grid = std::make_unique<BandedGrid>();
    m_grid->setDataSource(*m_source, spendingColumns());
    m_grid->resize(600, 300);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

// SIRA runs 0, 1, 2, ... and TUTAR is SIRA / 100, so row SIRA 65534 has TUTAR 655.34. The cross
// join yields at most 90,000 rows. The returned model refers to m_numberSource, which cleanup
// releases only after the test has dropped the model.
std::unique_ptr<GridModel> TestGridExport::numberedRows(int count)
{
    m_numbers = std::make_unique<Dataset>(m_module->Database, "Tbl_Test_Sayilar");
    // 300 x 300 rows from two recursive sets (a recursion stops at depth 1024).
    m_numbers->setSelectSql({"with recursive N as (select 0 as I from RDB$DATABASE union all "
                             "select I + 1 from N where I < 299) "
                             "select first (:SAYI) A.I * 300 + B.I as SIRA, "
                             "cast((A.I * 300 + B.I) / 100.00 as numeric(18, 2)) as TUTAR "
                             "from N A cross join N B order by 1"});
    // The row limit must be bound before open, since the select uses it in first (:SAYI).
    m_numbers->setParameter("SAYI", count);
    m_numbers->open();
    m_numberSource = std::make_unique<DataSource>(*m_numbers);
    return std::make_unique<GridModel>(
        *m_numberSource,
        std::vector<GridColumn>{{.caption = "Sıra", .field = "SIRA", .footer = Footer::Count},
                                {.caption = "Tutar", .field = "TUTAR", .pattern = ",0.00"}});
}

void TestGridExport::workbookCellsKeepTypeFormatAndBandOrder()
{
    showGrid();
    const QString path = m_folder->file("liste.xls");
    // The file's extension picks the format. csvShowsTheGridsTexts passes an upper-case ".CSV" and
    // still gets CSV.
    QCOMPARE(GridExport::write(*m_grid->model(), path), GridExport::Outcome::Written);

    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    QCOMPARE(reader.sheetCount(), 1u);
    QCOMPARE(reader.sheetName(0), QString("Sayfa 1"));
    reader.select(0);
    // freexl counts rows, so 6 here means one header, one row per spending and one footer.
    QCOMPARE(reader.rowCount(), 6u); // header, four rows, footer
    const auto looks = xlsCellLooks(path);
    for (int c = 0; c < bandOrder.size(); ++c) {
        QCOMPARE(reader.text(0, c), bandOrder[c]);
        QVERIFY(looks.at({0, 0, c}).bold);
    }
    // A tenth column would exist only if the hidden Gizli column had been written.
    QVERIFY(reader.text(0, 9).isEmpty()); // the hidden column is not there

    // Row 2 (İzmir): every kind of cell.
    QCOMPARE(reader.cell(2, 0).type, FREEXL_CELL_DATE);
    // freexl reports date cells as ISO text, whatever the display format stored with the cell.
    QCOMPARE(reader.text(2, 0), QString("2023-03-10"));
    QCOMPARE(looks.at({0, 2, 0}).format, QString("dd.mm.yyyy"));
    QVERIFY(reader.isNumber(2, 1));
    QCOMPARE(reader.number(2, 1), 2.0);
    // No has no pattern, so its numbers carry the workbook's General format.
    QCOMPARE(looks.at({0, 2, 1}).format, QString("General"));
    QVERIFY(reader.isText(2, 2));
    QCOMPARE(reader.text(2, 2), QString("İzmir; otel \"Deniz\""));
    // NULL values become empty cells rather than empty strings.
    QCOMPARE(reader.cell(2, 3).type, FREEXL_CELL_NULL); // no time
    QCOMPARE(reader.cell(2, 4).type, FREEXL_CELL_NULL); // no category
    QCOMPARE(reader.number(2, 7), 1234.56);
    QCOMPARE(looks.at({0, 2, 7}).format, QString("#,##0.00"));
    QVERIFY(!looks.at({0, 2, 7}).bold);
    // The running balance is a number, under the grid's default amount pattern.
    QCOMPARE(reader.number(2, 8), 1334.56);
    QCOMPARE(looks.at({0, 2, 8}).format, QString("#,##0.00"));
    // Row 1 (Market): a time and a timestamp.
    QCOMPARE(reader.cell(1, 3).type, FREEXL_CELL_TIME);
    QCOMPARE(reader.text(1, 3), QString("09:05:00"));
    // The grid pattern HH:nn is stored in the workbook's own notation as hh:mm.
    QCOMPARE(looks.at({0, 1, 3}).format, QString("hh:mm"));
    // EKLEME_TARIH is a timestamp, so it is written as a date-time cell, not a date.
    QCOMPARE(reader.cell(1, 5).type, FREEXL_CELL_DATETIME);
    QCOMPARE(reader.text(1, 5), QString("2023-03-05 18:30:00"));
    QCOMPARE(reader.number(4, 7), -20.25);

    // The footer: the count under its caption format, the sum, both bold; nothing elsewhere.
    QVERIFY(reader.isNumber(5, 0));
    QCOMPARE(reader.number(5, 0), 4.0);
    // The literal part of the footer pattern "Kayıt : ,0" becomes a quoted prefix before #,##0, so
    // the cell keeps the number 4.
    QCOMPARE(looks.at({0, 5, 0}).format, QString("\"Kayıt : \"#,##0"));
    QVERIFY(looks.at({0, 5, 0}).bold);
    // 100 + 1234.56 + 20.5 - 20.25 = 1334.81.
    QCOMPARE(reader.number(5, 7), 1334.81);
    QVERIFY(looks.at({0, 5, 7}).bold);
    // Columns without a footer, including Bakiye at column 8, leave the footer row empty.
    for (const int c : {1, 2, 3, 4, 5, 6, 8})
        QCOMPARE(reader.cell(5, c).type, FREEXL_CELL_NULL);
}

void TestGridExport::onlyTheViewsRowsInItsOrder()
{
    showGrid();
    // The filter "gıda" matches the stored "GIDA", so it compares with Turkish case folding.
    m_grid->setFilterText(m_grid->columnOf("Nevi"), "gıda");
    // columnOf accepts a field name here and a caption above. Ascending amounts put Kitap (-20.25)
    // before Market (100).
    m_grid->sortByColumn(m_grid->columnOf("HARCAMA"), Qt::AscendingOrder);
    QCOMPARE(m_grid->rowCount(), 2);
    const QString path = m_folder->file("suzulmus.xls");
    QCOMPARE(GridExport::write(*m_grid->model(), path), GridExport::Outcome::Written);

    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    // Header, the two filtered rows and the footer.
    QCOMPARE(reader.rowCount(), 4u);
    QCOMPARE(reader.text(1, 2), QString("Kitap"));
    QCOMPARE(reader.text(2, 2), QString("Market ışık"));
    // The balance runs down the view as sorted: -20,25 then 79,75.
    QCOMPARE(reader.number(1, 8), -20.25);
    // The balance follows the sorted view: -20.25 + 100 = 79.75.
    QCOMPARE(reader.number(2, 8), 79.75);
    // The footer counts and sums only the view's two rows.
    QCOMPARE(reader.number(3, 0), 2.0);
    QCOMPARE(reader.number(3, 7), 79.75);
}

void TestGridExport::emptyViewWritesHeaderAndFooter()
{
    showGrid();
    m_grid->setFilterText(m_grid->columnOf("Açıklama"), "yok böyle bir şey");
    QCOMPARE(m_grid->rowCount(), 0);
    const QString path = m_folder->file("bos.xls");
    QCOMPARE(GridExport::write(*m_grid->model(), path), GridExport::Outcome::Written);

    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    // With no rows, the footer follows the header directly and counts and sums to 0.
    QCOMPARE(reader.rowCount(), 2u);
    QCOMPARE(reader.text(0, 0), QString("Tarih"));
    QCOMPARE(reader.number(1, 0), 0.0);
    QCOMPARE(reader.number(1, 7), 0.0);
}

// sheetRows includes each sheet's header. With 4, a sheet holds a header and three rows, and the
// fourth row and the footer go to sheet two. With 5, the four rows fill sheet one, so the footer
// alone opens sheet two. With 2, each row gets its own sheet and the footer a fifth.
void TestGridExport::longViewGoesOnToFurtherSheets_data()
{
    QTest::addColumn<int>("sheetRows");
    QTest::addColumn<QStringList>("sheets"); // per sheet: its rows' first cells, "|"-joined
    // Four rows and a footer ("4"), header on every sheet.
    QTest::newRow("rows split, footer after the last")
        << 4 << QStringList{"Tarih|05.03.2023|10.03.2023|01.03.2023", "Tarih|15.04.2023|4"};
    QTest::newRow("rows fill a sheet, footer on the next")
        << 5 << QStringList{"Tarih|05.03.2023|10.03.2023|01.03.2023|15.04.2023", "Tarih|4"};
    QTest::newRow("one row a sheet")
        << 2
        << QStringList{"Tarih|05.03.2023", "Tarih|10.03.2023", "Tarih|01.03.2023",
                       "Tarih|15.04.2023", "Tarih|4"};
}

void TestGridExport::longViewGoesOnToFurtherSheets()
{
    QFETCH(int, sheetRows);
    QFETCH(QStringList, sheets);
    showGrid();
    const QString path = m_folder->file("uzun.xls");
    GridExport::Options options;
    options.sheetRows = sheetRows;
    QCOMPARE(GridExport::write(*m_grid->model(), path, options), GridExport::Outcome::Written);

    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    QCOMPARE(int(reader.sheetCount()), sheets.size());
    for (int s = 0; s < sheets.size(); ++s) {
        // Sheets are named "Sayfa 1", "Sayfa 2" and so on, numbered from 1.
        QCOMPARE(reader.sheetName(s), QString("Sayfa %1").arg(s + 1));
        reader.select(s);
        QStringList firstCells;
        for (unsigned row = 0; row < reader.rowCount(); ++row) {
            const FreeXL_CellValue cell = reader.cell(row, 0);
            // Dates are brought from freexl's ISO text to the grid's dd.MM.yyyy, and the footer
            // count 4.0 prints as "4".
            firstCells
                << (cell.type == FREEXL_CELL_DATE
                        ? QDate::fromString(reader.text(row, 0), Qt::ISODate).toString("dd.MM.yyyy")
                    : reader.isNumber(row, 0) ? QString::number(reader.number(row, 0))
                                              : reader.text(row, 0));
        }
        QCOMPARE(firstCells.join('|'), sheets[s]);
        // Column 8 is the last caption, so finding Bakiye shows the full header was repeated.
        QCOMPARE(reader.text(0, 8), QString("Bakiye")); // the whole header again
    }
}

void TestGridExport::fullSizeSheetHoldsItsRowsAndNoMore()
{
    // 70,000 rows at the real worksheet size: 65,535 under the first header, the rest and the
    // footer on the second sheet, none lost between them.
    const std::unique_ptr<GridModel> model = numberedRows(70000);
    QCOMPARE(model->rowCount(), 70000);
    const QString path = m_folder->file("tam.xls");
    QCOMPARE(GridExport::write(*model, path), GridExport::Outcome::Written);

    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    QCOMPARE(reader.sheetCount(), 2u);
    reader.select(0);
    // 65,536 rows is the workbook sheet limit: the header plus SIRA 0 to 65534.
    QCOMPARE(reader.rowCount(), 65536u);
    QCOMPARE(reader.number(1, 0), 0.0);
    QCOMPARE(reader.number(65535, 0), 65534.0);
    // 65534 / 100 = 655.34.
    QCOMPARE(reader.number(65535, 1), 655.34);
    reader.select(1);
    // 70,000 - 65,535 = 4,465 rows remain, plus a header and a footer, giving 4,467.
    QCOMPARE(reader.rowCount(), 70000u - 65535u + 2u);
    QCOMPARE(reader.text(0, 1), QString("Tutar"));
    QCOMPARE(reader.number(1, 0), 65535.0);
    // Row r of sheet two holds SIRA 65534 + r, so row 4465 holds 69999.
    QCOMPARE(reader.number(4465, 0), 69999.0);
    QCOMPARE(reader.number(4466, 0), 70000.0); // the footer's count
}

void TestGridExport::csvShowsTheGridsTexts()
{
    showGrid();
    // Ascending dates give Taksi, Market, İzmir and Kitap, and the Bakiye column accumulates in
    // that order: 20.50, 120.50, 1355.06, 1334.81.
    m_grid->sortByColumn(m_grid->columnOf("TARIH"), Qt::AscendingOrder);
    const QString path = m_folder->file("liste.CSV");
    QCOMPARE(GridExport::write(*m_grid->model(), path), GridExport::Outcome::Written);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with a UTF-8 byte order mark, which is skipped before decoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    // Every line, the footer included, ends in CRLF, so splitting leaves one empty string after
    // the footer.
    QCOMPARE(lines.size(), 7); // header, four rows, footer, and nothing after the last break
    QCOMPARE(lines[0], bandOrder.join(';'));
    // Cells hold the grid's display texts, with Turkish separators: a decimal comma and a dot for
    // thousands, as in 1.234,56.
    QCOMPARE(lines[1], "01.03.2023;3;Taksi;18:30;ULAŞIM;;01.03.2023;20,50;20,50");
    // A text containing ";" or a quote is quoted, with inner quotes doubled. NULL cells are empty
    // between separators.
    QCOMPARE(lines[3], "10.03.2023;2;\"İzmir; otel \"\"Deniz\"\"\";;;;10.03.2023;1.234,56;"
                       "1.355,06");
    QCOMPARE(lines[2], "05.03.2023;1;Market ışık;09:05;GIDA;05.03.2023 18:30:00;05.03.2023;"
                       "100,00;120,50");
    // The count footer is written through its pattern as text. Bakiye has no footer, hence the
    // trailing empty field.
    QCOMPARE(lines[5], "Kayıt : 4;;;;;;;1.334,81;");
    QCOMPARE(lines[6], QString());
}

void TestGridExport::cancelledExportLeavesNoFile_data()
{
    QTest::addColumn<QString>("fileName");
    // Each case also sets whether an older file at the path must survive the cancelled write.
    QTest::addColumn<qint64>("cancelAt"); // rows done when the answer is "stop"
    QTest::addColumn<bool>("existing");
    QTest::newRow("workbook, at once") << "iptal.xls" << qint64(0) << false;
    QTest::newRow("workbook, half-way over an older file") << "iptal.xls" << qint64(8192) << true;
    // 20,000 is the model's full row count, so this cancels after every row has been written.
    QTest::newRow("workbook, after the last row") << "iptal.xls" << qint64(20000) << false;
    QTest::newRow("csv, half-way") << "iptal.csv" << qint64(8192) << false;
    QTest::newRow("csv, after the last row over an older file")
        << "iptal.csv" << qint64(20000) << true;
}

void TestGridExport::cancelledExportLeavesNoFile()
{
    QFETCH(QString, fileName);
    QFETCH(qint64, cancelAt);
    QFETCH(bool, existing);
    const std::unique_ptr<GridModel> model = numberedRows(20000);
    const QString path = m_folder->file(fileName);
    if (existing) {
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("eski dosya");
    }
    GridExport::Options options;
    QList<qint64> reports;
    // Returning false stops the export. A total other than the model's 20,000 rows stops it at the
    // first report.
    options.progress = [&](qint64 done, qint64 total) {
        reports << done;
        return total == 20000 && done < cancelAt;
    };
    QCOMPARE(GridExport::write(*model, path, options), GridExport::Outcome::Cancelled);
    // Progress must be reported at exactly the row count where the answer turned to stop,
    // including 0 before any row.
    QCOMPARE(reports.last(), cancelAt);
    QVERIFY(std::is_sorted(reports.begin(), reports.end()));
    if (existing)
        QCOMPARE(readAll(path), QString("eski dosya"));
    else
        QVERIFY(!QFile::exists(path));
    // No other file beginning with "iptal" may remain beside the target. Only the older file
    // survives, when there was one.
    QCOMPARE(QDir(m_folder->path()).entryList({"iptal*"}, QDir::Files).size(), existing ? 1 : 0);
}

void TestGridExport::unwritableFileIsATurkishError()
{
    showGrid();
    // The subfolder "yok" does not exist, so neither format can create its file.
    for (const QString name : {"yok/liste.xls", "yok/liste.csv"}) {
        const QString path = m_folder->file(name);
        try {
            GridExport::write(*m_grid->model(), path);
            QFAIL("no error");
        } catch (const ProgramError &error) {
            // The display text names the path, and the detail is not empty.
            QCOMPARE(error.displayText(), QString("Dosya yazılamadı: %1").arg(path));
            QVERIFY(!error.detail().isEmpty());
        }
        QVERIFY(!QFile::exists(path));
    }
}

void TestGridExport::crossTableGetsTheStoredValues()
{
    showGrid();
    Reports::CrossTable table;
    // Columns with the captions listed in the third argument are left out, along with their
    // values.
    GridExport::fillCrossTable(*m_grid->model(), table, {"Saat", "Nevi"});
    // Declaration order; the hidden column, the two skipped ones and their values absent; the
    // two columns captioned "Tarih" share one key, the later one's value staying.
    QCOMPARE(table.columnKeys(),
             QStringList({"Açıklama", "Tarih", "Tutar", "Bakiye", "No", "Eklendi"}));
    // Row keys are the view's row positions as text, counted from 0.
    QCOMPARE(table.rowKeys(), QStringList({"0", "1", "2", "3"}));
    QCOMPARE(table.cell("1", "Açıklama"), QString("İzmir; otel \"Deniz\""));
    // Values are stored values written as text with a decimal comma and no pattern: 1234,56, not
    // 1.234,56, and 100, not 100,00.
    QCOMPARE(table.cell("1", "Tutar"), QString("1234,56"));
    QCOMPARE(table.cell("1", "Bakiye"), QString("1334,56"));
    QCOMPARE(table.cell("1", "Tarih"), QString("10.03.2023"));
    QCOMPARE(table.cell("0", "Tutar"), QString("100"));
    QCOMPARE(table.cell("0", "Eklendi"), QString("05.03.2023 18:30:00"));
    QCOMPARE(table.cell("3", "Tutar"), QString("-20,25"));
    QCOMPARE(table.cell("3", "No"), QString("4"));
    // A NULL becomes an empty string.
    QCOMPARE(table.cell("1", "Eklendi"), QString());
}

void TestGridExport::crossTableFollowsTheView()
{
    showGrid();
    m_grid->setFilterText(m_grid->columnOf("Nevi"), "GIDA");
    // Only Market and Kitap match, and descending dates put Kitap (15.04) at row key 0.
    m_grid->sortByColumn(m_grid->columnOf("TARIH"), Qt::DescendingOrder);
    Reports::CrossTable table;
    GridExport::fillCrossTable(*m_grid->model(), table);
    QCOMPARE(table.rowKeys(), QStringList({"0", "1"}));
    QCOMPARE(table.cell("0", "Açıklama"), QString("Kitap"));
    QCOMPARE(table.cell("1", "Açıklama"), QString("Market ışık"));
    // The stored time is given in full, not through the column's HH:nn pattern.
    QCOMPARE(table.cell("1", "Saat"), QString("09:05:00"));

    m_grid->setFilterText(m_grid->columnOf("Nevi"), "hiçbiri");
    Reports::CrossTable empty;
    GridExport::fillCrossTable(*m_grid->model(), empty);
    // With no rows in the view, the table also gets no column keys.
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.columnKeys().isEmpty());
}

void TestGridExport::crossTablePrintsThroughATemplate()
{
    showGrid();
    // A cross table that lists no columns of its own prints every column the grid sends.
    Reports::Report report;
    // The cross view declares no columns of its own, so it prints whatever columns the filler
    // supplies.
    report.setTemplate(Reports::ReportTemplate::fromData(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"P\" "
        "PaperWidth=\"297\" PaperHeight=\"210\"><TfrxMasterData Name=\"B\" Top=\"0\" "
        "Width=\"1000\" Height=\"40\" RowCount=\"1\"><TfrxCrossView Name=\"C\" Width=\"1000\" "
        "Height=\"40\" ShowRowHeader=\"False\"/></TfrxMasterData></TfrxReportPage></TfrxReport>"));
    report.setCrossTableFiller([&](const QString &, Reports::CrossTable &table) {
        // Clearing first leaves the table holding only this view's values.
        table.clear();
        GridExport::fillCrossTable(*m_grid->model(), table, {"Saat"});
    });
    const Reports::PreparedReport prepared = report.prepare();
    QStringList texts;
    // Collects the text of every printed text item across all pages.
    for (const Reports::PreparedPage &page : prepared.pages)
        for (const Reports::PreparedItem &item : page.items)
            if (item.kind == Reports::PreparedItem::Text)
                texts << item.text;
    for (const QString expected :
         {"Açıklama", "Tutar", "Market ışık", "1234,56", "-20,25", "10.03.2023", "Kitap"})
        QVERIFY2(texts.contains(expected), qPrintable(expected));
    // The skipped Saat column is missing from the print, both its caption and its values.
    QVERIFY(!texts.contains("Saat"));
    QVERIFY(!texts.contains("09:05:00"));
}

// Creates the application object the shown grid needs and runs every slot.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
