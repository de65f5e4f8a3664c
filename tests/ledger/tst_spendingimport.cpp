/*
 * Tests the ledger's spending import against a company database created fresh for each test,
 * reading statement files that fixtures write or that ship with the tests. init creates the
 * company with card 2, a supplementary card of card 1, and selects card 2 in the data module. It
 * then builds the Ledger over that module and opens a second connection, m_checker, which the
 * tests use only to read. import hands the work to SpendingImport::run on that ledger. committed
 * refreshes the checker's transaction before each read, so it sees what the module's connection
 * has committed. cleanup releases everything in the reverse order of creation.
 */
#include "SpreadsheetFixtures.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "ledger/Ledger.h"
#include "ledger/SpendingImport.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QTest>
#include <memory>

using Settings = SpendingImport::Settings;

// The import on a real company database and real files: which rows become spendings and what
// they carry, each column's conversion of the cell texts, and the failures that stop the import
// with the row, the column and the cell named and nothing of the import stored.
class TestSpendingImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void conversion_data();
    void conversion();
    void dateAndAmountColumnsOfAStatement();
    void endRowBelowStartRowStoresNothing();
    void everyFieldFromAnXlsx();
    void csvFiles_data();
    void csvFiles();
    void workbooksOfAnotherWriter_data();
    void workbooksOfAnotherWriter();
    void refusals_data();
    void refusals();
    void cancelKeepsNothing();

private:
    QString statementXls();
    qsizetype import(const QString &path, const Settings &settings,
                     const SpendingImport::Progress &progress = {});
    QVariant committed(const QString &sql);

    // Made fresh for each test; it holds the company database and every statement file a test
    // writes.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TFrm_DataModule> m_module;
    std::unique_ptr<Ledger> m_ledger;
    // A connection separate from the module's, so a test can tell committed rows from rows that
    // are only pending on the module's connection.
    std::unique_ptr<fb::Connection> m_checker;
};

void TestSpendingImport::init()
{
    m_folder = std::make_unique<TestFolder>();
    const fb::ConnectionParameters parameters =
        TestDatabases::createCompany(m_folder->file("FIRMA.FDB"));
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(parameters);
    m_module->Database.open();
    // Main card 1 with its supplementary card 2; card 2 is selected.
    m_module->Database.connection().execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, "
                                            "KART_ACIKLAMA, AKTIF) VALUES (1, NULL, 'ANA', 1)");
    m_module->Database.connection().execute(
        "INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, AKTIF) VALUES (2, 1, 'EK', 1)");
    // Commits the two cards and keeps the transaction open, so the tables opened next and the
    // checker opened later both see them.
    m_module->Database.commitRetaining();
    m_module->Tbl_Kredi_Karti.open();
    m_module->Tbl_Kart_Harcama.open();
    // The imports store this selected card; dateAndAmountColumnsOfAStatement expects KART_ID 2 and
    // ASIL_KART_ID 1 on every row.
    QVERIFY(m_module->Tbl_Kredi_Karti.locate("ID", 2));
    m_ledger = std::make_unique<Ledger>(*m_module, "AYŞE");
    m_checker = std::make_unique<fb::Connection>();
    m_checker->open(parameters);
}

void TestSpendingImport::cleanup()
{
    // The ledger was built over the module, so it is released first. The folder holds the database
    // file and goes last.
    m_checker.reset();
    m_ledger.reset();
    m_module.reset();
    m_folder.reset();
}

QVariant TestSpendingImport::committed(const QString &sql)
{
    // Ends the checker's earlier snapshot, so the select sees rows committed on the module's
    // connection since the last read.
    m_checker->commitRetaining();
    return m_checker->selectValue(sql);
}

qsizetype TestSpendingImport::import(const QString &path, const Settings &settings,
                                     const SpendingImport::Progress &progress)
{
    // Returns the number of spendings stored. For example, startRow 2 and endRow 10 give 9.
    return SpendingImport::run(*m_ledger, path, settings, progress);
}

QString TestSpendingImport::statementXls()
{
    // Writes the statement again on each call, so no test sees a file left by another.
    const QString path = m_folder->file("ekstre.xls");
    if (!Fixtures::writeStatementXls(path))
        qFatal("the statement could not be written");
    return path;
}

void TestSpendingImport::conversion_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value"); // invalid: refused
    QTest::newRow("date") << "TARIH"
                          << "05.03.2024" << QVariant(QDate(2024, 3, 5));
    QTest::newRow("date with a time") << "VALOR"
                                      << "05.03.2024 14:30:00" << QVariant(QDate(2024, 3, 5));
    QTest::newRow("date in another form") << "TARIH"
                                          << "2024-03-05" << QVariant();
    QTest::newRow("impossible date") << "TARIH"
                                     << "30.02.2024" << QVariant();
    QTest::newRow("time") << "SAAT"
                          << "14:35" << QVariant(QTime(14, 35));
    // Only the time part of a date-and-time cell is kept for SAAT.
    QTest::newRow("time of a date and time") << "SAAT"
                                             << "30.12.1899 09:05:07" << QVariant(QTime(9, 5, 7));
    // A fraction of a day written as a number is refused as a time.
    QTest::newRow("number as time") << "SAAT"
                                    << "0,5" << QVariant();
    QTest::newRow("amount") << "HARCAMA"
                            << "1234,5" << QVariant(1234.5);
    QTest::newRow("negative amount") << "HARCAMA"
                                     << "-12" << QVariant(-12.0);
    // Only a comma as the decimal mark is accepted. Thousands separators and a decimal point are
    // both refused.
    QTest::newRow("amount with thousands separators") << "HARCAMA"
                                                      << "1.234,50" << QVariant();
    QTest::newRow("amount with a decimal point") << "HARCAMA"
                                                 << "1234.50" << QVariant();
    QTest::newRow("amount beyond the column") << "HARCAMA"
                                              << "1e16" << QVariant();
    QTest::newRow("text") << "ACIKLAMA"
                          << " Şok  " << QVariant(" Şok  ");
    // 501 characters is refused for ACIKLAMA, and 26 digits for IS_YERI_NO.
    QTest::newRow("description too long") << "ACIKLAMA" << QString(501, 'x') << QVariant();
    QTest::newRow("merchant number too long") << "IS_YERI_NO" << QString(26, '1') << QVariant();
}

void TestSpendingImport::conversion()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QString reason;
    // A refusal gives no value and fills reason. An accepted text gives the converted value.
    const std::optional<QVariant> converted = SpendingImport::convert(column, text, &reason);
    QCOMPARE(converted.has_value(), value.isValid());
    if (converted)
        QCOMPARE(*converted, value);
    else
        QVERIFY(!reason.isEmpty());
    // An empty cell, for any column, converts to an invalid QVariant, stored as NULL, and is not
    // refused.
    QCOMPARE(SpendingImport::convert(column, "", &reason), std::optional<QVariant>(QVariant()));
}

void TestSpendingImport::dateAndAmountColumnsOfAStatement()
{
    Settings settings;
    // Indexes of columns are fields (0 TARIH, 3 HARCAMA, 4 ACIKLAMA, as the other tests use them);
    // the values are 1-based sheet columns.
    settings.columns[0] = 1; // TARIH
    settings.columns[3] = 4; // HARCAMA
    settings.startRow = 2;
    settings.endRow = 10;
    // Rows 2 through 10 inclusive make 9 spendings.
    QCOMPARE(import(statementXls(), settings), qsizetype(9));
    // Unmapped fields stay NULL. EKLEYEN and EKLEME_TARIH are NULL too, even though the ledger was
    // given a user name.
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE KART_ID = 2 AND "
                       "ASIL_KART_ID = 1 AND VALOR IS NULL AND SAAT IS NULL AND ACIKLAMA IS NULL "
                       "AND HAREKET_TIPI IS NULL AND NEVI IS NULL AND PERSONEL_ID IS NULL AND "
                       "TAKSIT_ID IS NULL AND KALAN_BORC_TAKSIT IS NULL AND EKLEYEN IS NULL AND "
                       "EKLEME_TARIH IS NULL")
                 .toInt(),
             9);
    QCOMPARE(
        committed("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE TARIH = '2024-03-01'").toDouble(),
        1234.5);
    QCOMPARE(
        committed("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE TARIH = '2024-03-02'").toDouble(),
        -250.0);
    // The all-empty row is a spending with its key and card columns only.
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TARIH IS NULL AND "
                       "HARCAMA IS NULL")
                 .toInt(),
             1);
    // The module's own table shows the new rows without the test reopening it.
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 9); // the list was reloaded
}

void TestSpendingImport::endRowBelowStartRowStoresNothing()
{
    Settings settings;
    settings.columns[3] = 4;
    settings.startRow = 5;
    settings.endRow = 4;
    // An end row below the start row is not an error: nothing is read and 0 is returned.
    QCOMPARE(import(statementXls(), settings), qsizetype(0));
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
}

void TestSpendingImport::everyFieldFromAnXlsx()
{
    Fixtures::Xlsx book;
    book.system1904 = true;
    // The merchant number is a text cell, so its leading zeros reach IS_YERI_NO.
    book.strings = {"<t>MİGROS</t>", "<t>0012345</t>"};
    // A cell's s attribute picks an entry of cellFormats: A1 and C1 take the second, B1 the third,
    // and D1, with no style, is a plain number.
    book.cellFormats = {"0", "14", "21"};
    // 05.03.2024 in the 1904 system, 14:35:00, amount, description, merchant, terminal, code.
    book.sheetXml = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43894</v></c>"
                    "<c r=\"B1\" s=\"2\"><v>0.6076388889</v></c>"
                    "<c r=\"C1\" s=\"1\"><v>43904</v></c><c r=\"D1\"><v>99.9</v></c>"
                    "<c r=\"E1\" t=\"s\"><v>0</v></c><c r=\"F1\" t=\"s\"><v>1</v></c>"
                    "<c r=\"G1\"><v>77</v></c><c r=\"H1\" t=\"inlineStr\"><is><t>ONAY1</t></is>"
                    "</c></row>";
    const QString path = m_folder->file("ekstre.xlsx");
    QVERIFY(Fixtures::writeXlsx(path, book));
    Settings settings;
    // Maps the eight fields to columns A to H in order: TARIH, SAAT, VALOR, HARCAMA, ACIKLAMA,
    // IS_YERI_NO, TERMINAL_NO, ONAY_NO.
    settings.columns = {1, 2, 3, 4, 5, 6, 7, 8};
    QCOMPARE(import(path, settings), qsizetype(1));
    QCOMPARE(committed("SELECT TARIH || ' ' || SAAT || ' ' || VALOR || ' ' || HARCAMA || ' ' || "
                       "ACIKLAMA || ' ' || IS_YERI_NO || ' ' || TERMINAL_NO || ' ' || ONAY_NO "
                       "FROM KREDI_KART_HARCAMA")
                 .toString(),
             "2024-03-05 14:35:00.0000 2024-03-15 99.90 MİGROS 0012345 77 ONAY1");
}

void TestSpendingImport::csvFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Both rows hold the same row in a different encoding and separator. The quoted description
    // contains a semicolon and must stay one cell. Both must give the string compared in csvFiles.
    QTest::newRow("Windows-1254 with semicolons")
        << QByteArray("05.03.2024;\"\xDE"
                      "EK\xDDRC\xDD; MERKEZ\";-1234,5\r\n");
    QTest::newRow("UTF-8 with commas")
        << QByteArray("05.03.2024,\"\xC5\x9E"
                      "EK\xC4\xB0RC\xC4\xB0; MERKEZ\",\"-1234,5\"\n");
}

void TestSpendingImport::csvFiles()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_folder->file("ekstre.csv");
    QVERIFY(Fixtures::writeBytes(path, bytes));
    Settings settings;
    settings.columns[0] = 1;
    settings.columns[4] = 2;
    settings.columns[3] = 3;
    QCOMPARE(import(path, settings), qsizetype(1));
    QCOMPARE(committed("SELECT TARIH || ' ' || ACIKLAMA || ' ' || HARCAMA FROM KREDI_KART_HARCAMA")
                 .toString(),
             "2024-03-05 ŞEKİRCİ; MERKEZ -1234.50");
}

void TestSpendingImport::workbooksOfAnotherWriter_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Excel 97-2003") << "gnumeric.xls";
    QTest::newRow("Excel") << "gnumeric.xlsx";
}

// Statements written by Gnumeric (tests/fixtures/import/make-fixtures.sh): date, time, text and
// number cells as another program stores them.
void TestSpendingImport::workbooksOfAnotherWriter()
{
    QFETCH(QString, file);
    Settings settings;
    // Column 1 feeds both TARIH and VALOR, so each valor equals its date. A -1 leaves a field
    // unmapped.
    settings.columns = {1, 2, 1, 4, 3, -1, -1, -1};
    settings.startRow = 2;
    settings.endRow = 6;
    QCOMPARE(import(QString(PELVORA_FIXTURES) + "/import/" + file, settings), qsizetype(5));
    // The expected list requires stored IDs to follow the sheet's row order.
    QCOMPARE(committed("SELECT LIST(TARIH || ' ' || SAAT || ' ' || VALOR || ' ' || ACIKLAMA || ' ' "
                       "|| HARCAMA, '|') FROM (SELECT * FROM KREDI_KART_HARCAMA ORDER BY ID)")
                 .toString(),
             "2026-12-06 09:14:00.0000 2026-12-06 MİGROS ÇANKAYA 1234.50|"
             "2026-12-07 12:40:00.0000 2026-12-07 ŞOK MARKET 87.25|"
             "2026-12-08 19:02:00.0000 2026-12-08 OPET, AKARYAKIT 1500.00|"
             "2026-12-10 11:11:00.0000 2026-12-10 İADE - TEKNOSA -249.90|"
             "2026-12-11 08:30:00.0000 2026-12-11 DOĞAN KIRTASİYE 64.00");
}

void TestSpendingImport::refusals_data()
{
    QTest::addColumn<int>("amountColumn");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<bool>("unreadableFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("text amount with thousands separators")
        << 4 << 11 << false
        << "11. satır, D kolonu (4. kolon), İşlem Tutarı: \"1.234,50\" okunamadı.";
    // A column number of 0 is refused before any row is read.
    QTest::newRow("column number 0") << 0 << 3 << false << "İşlem Tutarı için kolon numarası 0";
    QTest::newRow("worksheet shorter than the end row")
        << 4 << 12 << false << "Çalışma sayfası 11 satır; bitiş satırı 12 olamaz.";
    QTest::newRow("not a spreadsheet") << 4 << 3 << true << "ya da CSV dosyası değil";
}

void TestSpendingImport::refusals()
{
    QFETCH(int, amountColumn);
    QFETCH(int, endRow);
    QFETCH(bool, unreadableFile);
    QFETCH(QString, message);
    // A spending confirmed before the import stays.
    m_module->Database.connection().execute(
        "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, HARCAMA) VALUES (100, 2, 5)");
    m_module->Database.commitRetaining();
    QString path = statementXls();
    if (unreadableFile) {
        path = m_folder->file("ekstre.pdf");
        // Content that is neither a workbook nor a CSV file.
        QVERIFY(Fixtures::writeBytes(path, "%PDF-1.4"));
    }
    Settings settings;
    settings.columns[0] = 1;
    settings.columns[3] = amountColumn;
    settings.startRow = 2;
    settings.endRow = endRow;
    try {
        import(path, settings);
        // Reached only if no ProgramError was thrown.
        QFAIL("the import went through");
    } catch (const ProgramError &error) {
        QVERIFY2(error.displayText().contains(message), qPrintable(error.displayText()));
    }
    // Only the spending from before the import remains committed.
    QCOMPARE(committed("SELECT LIST(ID) FROM KREDI_KART_HARCAMA").toString(), "100");
    // The module's own connection also sees one row, so the import's rows were undone, not merely
    // left uncommitted.
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA")
                 .toInt(),
             1);
}

void TestSpendingImport::cancelKeepsNothing()
{
    Settings settings;
    settings.columns[3] = 4;
    settings.startRow = 2;
    settings.endRow = 10;
    QList<qsizetype> seen;
    // The progress callback returns false to stop. That happens at 5 of 9 rows and raises
    // Cancelled.
    QVERIFY_THROWS_EXCEPTION(SpendingImport::Cancelled,
                             import(statementXls(), settings, [&](qsizetype done, qsizetype total) {
                                 seen.append(done);
                                 return !(done == 5 && total == 9);
                             }));
    // The callback is first called with 0 and is not called again after it returns false.
    QCOMPARE(seen, (QList<qsizetype>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA")
                 .toInt(),
             0);
    // The module's table, reloaded or not, shows none of the cancelled rows.
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 0);
}

QTEST_GUILESS_MAIN(TestSpendingImport)
#include "tst_spendingimport.moc"
