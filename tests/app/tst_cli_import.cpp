/*
 * Runs the command-line program's aktar command end to end through CliRun, then checks its exit
 * code, its messages and the rows it leaves in the company database. initTestCase builds the data
 * folder with init, writes cards 1 and 2 straight into the company database, and writes the
 * statement fixture. The test slots share that state. refusedImportStoresNothing runs after
 * importsTheStatement has already stored rows, so it compares against a count taken first rather
 * than against zero. Exit code 1 marks a refused import and 2 a refused command line.
 */
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "ledger/SpreadsheetFixtures.h"
#include "support/CliRun.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// "pelvora-cli aktar" on a new data folder: a bank statement imported for a supplementary card,
// a refused import that stores nothing, and wrong command lines refused with exit code 2.
class TestCliImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void importsTheStatement();
    void refusedImportStoresNothing();
    void badArguments_data();
    void badArguments();

private:
    using Run = CliRun;
    static Run cli(const QStringList &arguments);
    QVariant value(const QString &sql) const;
    QStringList importArguments() const;

    std::unique_ptr<TestFolder> m_folder;
    QString m_data;
    QString m_companyFile;
    QString m_statement;
};

// Each call goes through CliRun; the exitCode, out and err of the result are all the checks read.
TestCliImport::Run TestCliImport::cli(const QStringList &arguments)
{
    return CliRun::run(arguments);
}

QVariant TestCliImport::value(const QString &sql) const
{
    // Opened and closed around each question: the command's own engine needs the file alone.
    fb::Connection connection;
    connection.open(TestDatabases::parameters(m_companyFile));
    const QVariant result = connection.selectValue(sql);
    connection.close();
    return result;
}

void TestCliImport::initTestCase()
{
    TestDatabases::initialise();
    m_folder = std::make_unique<TestFolder>();
    m_data = m_folder->file("veri");
    // Only the folder path is known here, so the company database file is found afterwards through
    // DataFolder, taking the one company this init made.
    const Run run = cli({"init", m_data, "--firma", "ÖRNEK", "--unvan", "Örnek Ltd.", "--kullanici",
                         "A", "--sifre", "b"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const DataFolder folder(m_data);
    m_companyFile =
        folder.companyDatabase(folder.companies(ConnectionSettings::defaults()).first().stem);
    fb::Connection connection;
    connection.open(TestDatabases::parameters(m_companyFile));
    // Card 1 has no EK_KART_ID and card 2 points at card 1, so an import onto card 2 must record 1
    // as ASIL_KART_ID.
    connection.execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, AKTIF) "
                       "VALUES (1, NULL, 'ANA', 1)");
    connection.execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, AKTIF) "
                       "VALUES (2, 1, 'EK', 1)");
    // Committed before the connection closes, so the commands started later see both cards.
    connection.commitRetaining();
    connection.close();
    m_statement = m_folder->file("ekstre.xls");
    QVERIFY(Fixtures::writeStatementXls(m_statement));
}

QStringList TestCliImport::importArguments() const
{
    // Shared by both import tests: card 2, dates from column 1, amounts from column 4, starting at
    // row 2. Each test appends its own --bitis, so the end row decides what is read.
    return {"aktar",     m_data,    "--firma", "ÖRNEK",   "--kart", "2",           "--dosya",
            m_statement, "--tarih", "1",       "--tutar", "4",      "--baslangic", "2"};
}

void TestCliImport::importsTheStatement()
{
    // Rows 2 to 10 inclusive are 9 rows, the count both the message and the query expect.
    const Run run = cli(importArguments() << "--bitis"
                                          << "10");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, "9 harcama aktarıldı.\n");
    // VALOR and ACIKLAMA stay NULL because no column was given for them.
    QCOMPARE(value("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE KART_ID = 2 AND "
                   "ASIL_KART_ID = 1 AND VALOR IS NULL AND ACIKLAMA IS NULL")
                 .toInt(),
             9);
    QCOMPARE(value("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE TARIH = '2024-03-02'").toDouble(),
             -250.0);
}

void TestCliImport::refusedImportStoresNothing()
{
    // Counted first, since importsTheStatement has already stored its rows.
    const int before = value("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt();
    // Ending at 11 takes in row 11, whose amount cell the command refuses. The nine good rows
    // before it must not be stored either, so the count must not move.
    const Run run = cli(importArguments() << "--bitis"
                                          << "11");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("11. satır, D kolonu (4. kolon), İşlem Tutarı: \"1.234,50\""),
             qPrintable(run.err));
    QCOMPARE(value("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), before);
}

void TestCliImport::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no end row") << QStringList{"--kart", "2"} << "--bitis verilmelidir.";
    QTest::newRow("column not a number")
        << QStringList{"--kart", "2", "--bitis", "3", "--saat", "B"} << "--saat bir tam sayı";
    QTest::newRow("no such card") << QStringList{"--kart", "9", "--bitis", "3"}
                                  << "9 numaralı etkin bir kart yok.";
}

void TestCliImport::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The base leaves out --firma and --bitis, and each row adds its own options, so each row
    // lacks or spoils one thing. Card 9 is neither of the two cards made in initTestCase, and it
    // too is refused with exit code 2.
    const Run run =
        cli(QStringList{"aktar", m_data, "--dosya", m_statement, "--baslangic", "2"} << arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cli_import.moc"
