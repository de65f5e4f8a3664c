/*
 * Runs the pelvora-cli program as a child process, mostly through CliRun::run, which hands back
 * the exit code and the text the program wrote to standard output and standard error. The tests
 * then open the resulting databases directly to check what the commands stored. Each test makes
 * its own TestFolder, and usually a data folder in it through init, so tests share nothing but the
 * database runtime set up in initTestCase. Tests that signal or kill the program, or run several
 * copies at once, start a QProcess themselves from the test binary's directory.
 * PELVORA_TEST_KILL_AT makes the program exit as a crash at a named point. The last test runs only
 * against a server named in environment variables and is skipped otherwise.
 */
#include "data/CompanyQueries.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/PasswordHash.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "support/CliRun.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <memory>
#include <vector>

// pelvora-cli as a user runs it: a new data folder, demonstration and benchmark data.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void initMakesAFolderTheProgramCanOpen();
    void initWithoutPasswordOrTerminalPrintsAGeneratedOne();
    void initRefusesAnExistingDataFolder();
    void demoWritesOneMovementPerEntryOfEveryKind();
    void benchmarkDataHasTheAskedNumberOfMovements();
    void terminationSignalStopsALongCommand();
    void badInputGetsATurkishMessage_data();
    void badInputGetsATurkishMessage();
    void helpAndUsage_data();
    void helpAndUsage();
    void initRefusesALoginThatCannotBeTyped_data();
    void initRefusesALoginThatCannotBeTyped();
    void concurrentDemosWriteOnce();
    void killedDemoLeavesWholePlans();
    void killedInitLeavesNothingInTheWay_data();
    void killedInitLeavesNothingInTheWay();
    void passwordsFromAFileOrTheEnvironment_data();
    void passwordsFromAFileOrTheEnvironment();
    void serverFolderWorksWithItsAddress();

private:
    using Run = CliRun;
    // The environment defaults to the test's own; password tests pass one with extra variables.
    static Run
    cli(const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // Whole plans and a counter past every plan number, in the first company of the folder.
    static void verifyPlans(const QString &folder);
    // Company, title, user and password all hold Turkish letters or blanks. QVERIFY2 returns only
    // from init, so a caller that must stop on failure checks QTest::currentTestFailed, as
    // initMakesAFolderTheProgramCanOpen does.
    static void init(const QString &folder);
    // Reads the first column of the first row as a 64-bit number; a NULL result reads as 0.
    static qint64 count(fb::Connection &db, const QString &sql);
};

TestCli::Run TestCli::cli(const QStringList &arguments, const QProcessEnvironment &environment)
{
    return CliRun::run(arguments, environment);
}

void TestCli::init(const QString &folder)
{
    const Run run = cli({"init", folder, "--firma", "ÖRNEK", "--unvan", "Örnek Şirket Ltd. Şti.",
                         "--kullanici", "YÖNETİCİ", "--sifre", "gizli şifre"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
}

qint64 TestCli::count(fb::Connection &db, const QString &sql)
{
    return db.selectValue(sql).toLongLong();
}

void TestCli::initMakesAFolderTheProgramCanOpen()
{
    TestFolder folder;
    const QString path = folder.file("veri");
    init(path);
    if (QTest::currentTestFailed())
        return;

    const DataFolder data(path);
    QVERIFY(QFileInfo::exists(data.registryDatabase()));
    QVERIFY(QFileInfo::exists(data.templateDatabase()));
    const QList<DataFolder::Company> companies = data.companies(ConnectionSettings::defaults());
    QCOMPARE(companies.size(), 1);
    QCOMPARE(companies.first().code, QString("ÖRNEK"));
    QCOMPARE(companies.first().title, QString("Örnek Şirket Ltd. Şti."));
    // Four digits and three pairs joined by underscores, e.g. 2024_10_11_12.
    QVERIFY2(QRegularExpression("^\\d{4}_\\d{2}_\\d{2}_\\d{2}$")
                 .match(companies.first().stem)
                 .hasMatch(),
             qPrintable(companies.first().stem));
    const QString companyFile = data.companyDatabase(companies.first().stem);
    // The same size as the template shows the company database started as a copy of it.
    QCOMPARE(QFileInfo(companyFile).size(), QFileInfo(data.templateDatabase()).size());

    fb::Connection registry;
    registry.open(TestDatabases::parameters(data.registryDatabase()));
    fb::Statement user(registry, "SELECT * FROM KULLANICI");
    user.execute();
    QVERIFY(user.next());
    QCOMPARE(user.value("KULLANICI_ADI").toString(), QString("YÖNETİCİ"));
    const QString stored = user.value("SIFRE").toString();
    QVERIFY2(PasswordHash::isHash(stored), "the password is stored as typed");
    QVERIFY(PasswordHash::verify(stored, "gizli şifre"));
    QVERIFY(!PasswordHash::verify(stored, "Gizli şifre"));
    // The first user gets every right as the exact text "True".
    for (const char *right :
         {"EKLE", "SIL", "DEGISTIR", "INCELE", "YONETICI", "YAZDIR", "GONDERIM"})
        QCOMPARE(user.value(right).toString(), QString("True"));
    QVERIFY(!user.next());

    fb::Connection company;
    company.open(TestDatabases::parameters(companyFile));
    QCOMPARE(count(company, "SELECT COUNT(*) FROM KREDI_KARTI"), 0);
    // TAKSIT_ID holds the plan counter in a single row, and on a new company it reads 1.
    QCOMPARE(count(company, "SELECT TAKSIT_NO FROM TAKSIT_ID"), 1);
}

void TestCli::initWithoutPasswordOrTerminalPrintsAGeneratedOne()
{
    TestFolder folder;
    const Run run = cli({"init", folder.file("veri"), "--firma", "A", "--kullanici", "ADMIN"});
    QCOMPARE(run.exitCode, 0);
    const QRegularExpressionMatch match =
        QRegularExpression("Üretilen şifre \\(bir kez gösterilir\\): (\\S+)").match(run.out);
    QVERIFY2(match.hasMatch(), qPrintable(run.out));

    fb::Connection registry;
    registry.open(TestDatabases::parameters(DataFolder(folder.file("veri")).registryDatabase()));
    QVERIFY(PasswordHash::verify(registry.selectValue("SELECT SIFRE FROM KULLANICI").toString(),
                                 match.captured(1)));
}

void TestCli::initRefusesAnExistingDataFolder()
{
    TestFolder folder;
    const QString path = folder.file("veri");
    init(path);
    const DataFolder data(path);
    // The registry's modification time and the folder's file list, so a refused second init is
    // shown to have written nothing.
    const QDateTime written = QFileInfo(data.registryDatabase()).lastModified();
    const QStringList before = QDir(path).entryList(QDir::Files);

    const Run again = cli({"init", path, "--firma", "B", "--kullanici", "X", "--sifre", "y"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("üzerine yazılmaz"), qPrintable(again.err));
    QCOMPARE(QFileInfo(data.registryDatabase()).lastModified(), written);
    QCOMPARE(QDir(path).entryList(QDir::Files), before);
}

void TestCli::demoWritesOneMovementPerEntryOfEveryKind()
{
    TestFolder folder;
    const QString path = folder.file("veri");
    init(path);
    const Run run = cli({"demo", path, "--firma", "ÖRNEK", "--tohum", "7"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    const DataFolder data(path);
    fb::Connection db;
    db.open(TestDatabases::parameters(
        data.companyDatabase(data.companies(ConnectionSettings::defaults()).first().stem)));

    // Exactly one movement per spending and per payment.
    const qint64 spendings = count(db, "SELECT COUNT(*) FROM KREDI_KART_HARCAMA");
    const qint64 payments = count(db, "SELECT COUNT(*) FROM KREDI_KART_ODEME");
    // Lower bounds, so the counts need not match exactly from run to run.
    QVERIFY(spendings > 100 && payments > 10);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM KREDI_KART_HAREKET"), spendings + payments);
    // A correlated count finds each spending whose movement count is not exactly 1; the next query
    // does the same for payments.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM KREDI_KART_HARCAMA H WHERE (SELECT COUNT(*) FROM "
                       "KREDI_KART_HAREKET M WHERE M.HARCAMA_ID = H.ID) <> 1"),
             0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM KREDI_KART_ODEME O WHERE (SELECT COUNT(*) FROM "
                       "KREDI_KART_HAREKET M WHERE M.ODEME_ID = O.ID) <> 1"),
             0);

    // Every movement type and payment kind, instalment plans reaching the coming months.
    for (const QString type :
         {"ALIŞVERİŞ", "TAKSİTLİ ALIŞVERİŞ", "ALIŞVERİŞ İPTAL", "TAKSİTLİ ALIŞVERİŞ İPTAL",
          "NAKİT AVANS", "GECİKME FAİZİ", "LİMİT AŞIM CEZASI", "DİĞER HARCAMA"})
        QVERIFY2(db.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE HAREKET_TIPI = :T",
                                {{"T", type}})
                         .toInt() > 0,
                 qPrintable(type));
    for (const QString kind :
         {"NAKİT ÖDEME", "HESAPTAN ÖDEME", "EFT", "ATM", "KARTTAN ÖDEME", "DİĞER ÖDEME"})
        QVERIFY2(db.selectValue("SELECT COUNT(*) FROM KREDI_KART_ODEME WHERE HAREKET_TIPI = :T",
                                {{"T", kind}})
                         .toInt() > 0,
                 qPrintable(kind));
    // TAKSIT_ID above 0 marks an instalment line; a VALOR after today shows plans reaching into
    // the coming months.
    QVERIFY(count(db, "SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID > 0 AND VALOR > "
                      "CURRENT_DATE") > 0);
    QVERIFY(count(db, "SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE HAREKET_TIPI IS NULL") > 0);
    // The counter must stay above every plan number already used, so the next plan cannot reuse
    // one.
    QVERIFY(count(db, "SELECT MAX(TAKSIT_NO) FROM TAKSIT_ID") >
            count(db, "SELECT MAX(TAKSIT_ID) FROM KREDI_KART_HARCAMA"));
    // Cards: supplementary ones, a passive one, cut-off days at the end of the month.
    QVERIFY(count(db, "SELECT COUNT(*) FROM KREDI_KARTI WHERE EK_KART_ID IS NOT NULL") > 0);
    QVERIFY(count(db, "SELECT COUNT(*) FROM KREDI_KARTI WHERE AKTIF <> 1") > 0);
    QCOMPARE(count(db, "SELECT COUNT(DISTINCT HESAP_KESIM_TARIHI) FROM KREDI_KARTI "
                       "WHERE HESAP_KESIM_TARIHI >= 29"),
             3);
    QVERIFY(count(db, "SELECT COUNT(*) FROM NEVI") > 5);
    QVERIFY(count(db, "SELECT COUNT(*) FROM PERSONEL") > 3);
    QVERIFY(count(db, "SELECT COUNT(*) FROM BANKA") > 3);

    // The card totals the program runs give the rows of the statement grouped by the card's
    // columns, figure for figure.
    const auto rows = [&db](const QString &sql) {
        fb::Statement statement(db, "select * from (" + sql + ") order by kart_id");
        statement.execute();
        QStringList result;
        while (statement.next()) {
            QStringList row;
            for (int i = 0; i < statement.columnCount(); ++i)
                row << statement.value(i).toString();
            result << row.join('|');
        }
        return result;
    };
    const QStringList totals = rows(CompanyQueries::cardTotals());
    QVERIFY(totals.size() >= 7);
    // Two queries written differently must give the same card totals, figure for figure.
    QCOMPARE(totals, rows(CompanyQueries::cardTotalsAsWritten()));

    // A second run refuses to add to a company that has cards.
    const Run again = cli({"demo", path});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("zaten kart var"), qPrintable(again.err));
}

void TestCli::benchmarkDataHasTheAskedNumberOfMovements()
{
    TestFolder folder;
    const QString path = folder.file("veri");
    init(path);
    // Explicit counts: exactly 12 cards and exactly 3000 movements.
    const Run run = cli({"demo", path, "--kart", "12", "--hareket", "3000"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const DataFolder data(path);
    fb::Connection db;
    db.open(TestDatabases::parameters(
        data.companyDatabase(data.companies(ConnectionSettings::defaults()).first().stem)));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM KREDI_KART_HAREKET"), 3000);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM KREDI_KARTI"), 12);

    // kartlar prints the card totals table, whose heading and card names are checked in the
    // output.
    const Run totals = cli({"kartlar", path});
    QCOMPARE(totals.exitCode, 0);
    QVERIFY2(totals.out.contains("Kredi Kartı Açıklama") && totals.out.contains("KART 0001"),
             qPrintable(totals.out));
}

void TestCli::terminationSignalStopsALongCommand()
{
    TestFolder folder;
    const QString path = folder.file("veri");
    init(path);
    QProcess process;
    // Started directly, since the test has to signal the process while it runs.
    process.start(QCoreApplication::applicationDirPath() + "/pelvora-cli",
                  {"demo", path, "--hareket", "5000000"});
    QVERIFY(process.waitForStarted());
    // Wait until it is writing, past the first attachment that takes the signals over.
    QByteArray output;
    // Reads output until "hareket" appears, or until 60 seconds pass without any output.
    while (!output.contains("hareket") && process.waitForReadyRead(60000))
        output += process.readAllStandardOutput();
    QVERIFY2(output.contains("hareket"), output.constData());
    // On Unix QProcess::terminate sends SIGTERM; the program must stop its write and exit with 130
    // and "İptal edildi.".
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 130);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("İptal edildi."));
}

void TestCli::badInputGetsATurkishMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command") << QStringList{"sil", "x"} << "Bilinmeyen komut: sil";
    QTest::newRow("init without a company code")
        << QStringList{"init", "{folder}", "--kullanici", "A", "--sifre", "b"}
        << "--firma boş bırakılamaz";
    QTest::newRow("demo with a count that is not a number")
        << QStringList{"demo", "{folder}", "--hareket", "çok"}
        << "--hareket için geçersiz sayı: çok";
    QTest::newRow("demo on a folder without a registry")
        << QStringList{"demo", "{folder}"} << "Veri klasöründe FIRMA.FDB bulunamadı";
}

void TestCli::badInputGetsATurkishMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TestFolder folder;
    // "{folder}" becomes the path of a folder that does not exist.
    arguments.replaceInStrings("{folder}", folder.file("yok"));
    const Run run = cli(arguments);
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestCli::helpAndUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("onStdout"); // where the text goes
    QTest::addColumn<QString>("text");
    // A usage error, as for any command line that names nothing to do.
    QTest::newRow("no arguments") << QStringList{} << 2 << false << "Kullanım: pelvora-cli KOMUT";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << true << "Kullanım: pelvora-cli KOMUT";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << true << "Kullanım: pelvora-cli KOMUT";
    // Each command's own help names an option only that command has; no folder is needed.
    QTest::newRow("init --help") << QStringList{"init", "--help"} << 0 << true << "--sifre";
    QTest::newRow("demo -h") << QStringList{"demo", "-h"} << 0 << true << "--hareket";
    QTest::newRow("kartlar --help")
        << QStringList{"kartlar", "x", "--help"} << 0 << true << "--firma";
    QTest::newRow("ekstre -h") << QStringList{"ekstre", "-h"} << 0 << true << "--sadece-asil";
    QTest::newRow("uyari --help") << QStringList{"uyari", "--help"} << 0 << true << "--bicim";
    QTest::newRow("sablon --help") << QStringList{"sablon", "--help"} << 0 << true << "--cikti";
    QTest::newRow("sablon -h after the template")
        << QStringList{"sablon", "rapor.fr3", "-h"} << 0 << true << "--degisken";
    // A file named like the option is the output file, not a request for help.
    QTest::newRow("sablon with --cikti -h") << QStringList{"sablon", "rapor.fr3", "--cikti", "-h"}
                                            << 2 << false << "Çıktı biçimi tanınmadı: -h";
}

void TestCli::helpAndUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, onStdout);
    QFETCH(QString, text);
    const Run run = cli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((onStdout ? run.out : run.err).contains(text), qPrintable(run.out + run.err));
    // An error writes nothing at all to standard output.
    if (!onStdout)
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
}

void TestCli::initRefusesALoginThatCannotBeTyped_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    const QStringList valid{"--firma", "A", "--kullanici", "ADMIN", "--sifre", "gizli"};
    // Copies the valid options and replaces the value after the named option: with("--sifre", "")
    // gives {"--firma", "A", "--kullanici", "ADMIN", "--sifre", ""}.
    const auto with = [&valid](const QString &option, const QString &value) {
        QStringList options = valid;
        options[options.indexOf(option) + 1] = value;
        return options;
    };
    // The login does nothing with an empty field.
    QTest::newRow("empty password") << with("--sifre", "") << "--sifre boş bırakılamaz";
    QTest::newRow("password of blanks") << with("--sifre", "   ") << "--sifre boş bırakılamaz";
    QTest::newRow("empty user name") << with("--kullanici", "") << "--kullanici boş bırakılamaz";
    // The login compares exactly what is typed into a one-line field.
    QTest::newRow("user name ending in a blank")
        << with("--kullanici", "ADMIN ") << "--kullanici başında ya da sonunda boşluk olamaz";
    QTest::newRow("company code starting with a blank")
        << with("--firma", " A") << "--firma başında ya da sonunda boşluk olamaz";
    QTest::newRow("password with a tab")
        << with("--sifre", "giz\tli") << "--sifre satır sonu ya da sekme gibi denetim";
    QTest::newRow("user name with a line break")
        << with("--kullanici", "AD\nMIN") << "--kullanici satır sonu ya da sekme gibi denetim";
    // ALI followed by the combining dot above (U+0307) looks like İ but is two code points, so a
    // typed İ would never match it.
    QTest::newRow("user name with a decomposed İ")
        << with("--kullanici", "ALI\u0307") << "--kullanici ayrışık yazılmış harf içeriyor";
    // Longer than the registry's column: refused before anything is made.
    QTest::newRow("user name of 101 characters")
        << with("--kullanici", QString(101, 'A')) << "--kullanici en çok 100 karakter olabilir";
}

void TestCli::initRefusesALoginThatCannotBeTyped()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    TestFolder folder;
    const QString path = folder.file("veri");
    const Run run = cli(QStringList{"init", path} + options);
    // Refused options give exit code 2, and the folder is never created.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!QFileInfo::exists(path), "init made the folder before refusing");
}

void TestCli::verifyPlans(const QString &folder)
{
    const DataFolder data(folder);
    fb::Connection db;
    db.open(TestDatabases::parameters(
        data.companyDatabase(data.companies(ConnectionSettings::defaults()).first().stem)));
    // Each plan is on one card, its lines numbered 1..n without a gap.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM (SELECT TAKSIT_ID FROM KREDI_KART_HARCAMA "
                       "WHERE TAKSIT_ID > 0 GROUP BY TAKSIT_ID HAVING COUNT(DISTINCT KART_ID) > 1 "
                       "OR COUNT(*) NOT IN (2, 3, 4, 6, 9, 12))"),
             0);
    // The counter table must still hold a single row.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM TAKSIT_ID"), 1);
    // COALESCE makes an empty company compare against 0 instead of NULL.
    QVERIFY(count(db, "SELECT TAKSIT_NO FROM TAKSIT_ID") >
            count(db, "SELECT COALESCE(MAX(TAKSIT_ID), 0) FROM KREDI_KART_HARCAMA"));
}

// Four runs at once on one empty company: one fills it, the others are refused at once with
// a Turkish sentence, and the counter stays ahead of every plan.
void TestCli::concurrentDemosWriteOnce()
{
    TestFolder folder;
    const QString path = folder.file("veri");
    init(path);
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        // Four copies start at once on the same empty company, each with a different --tohum
        // value.
        runs.back()->start(QCoreApplication::applicationDirPath() + "/pelvora-cli",
                           {"demo", path, "--tohum", QString::number(i + 1)});
    }
    int filled = 0;
    for (auto &run : runs) {
        // Waits for each process in turn, up to two minutes each.
        QVERIFY(run->waitForFinished(120000));
        const QString err = QString::fromUtf8(run->readAllStandardError());
        if (run->exitCode() == 0) {
            ++filled;
            continue;
        }
        QCOMPARE(run->exitCode(), 1);
        // A refused run either lost the race to the one that is writing or started after it had
        // finished.
        QVERIFY2(err.contains("başka bir yerden yazılıyor") || err.contains("zaten kart var"),
                 qPrintable(err));
    }
    QCOMPARE(filled, 1);
    verifyPlans(path);
    const DataFolder data(path);
    fb::Connection db;
    db.open(TestDatabases::parameters(
        data.companyDatabase(data.companies(ConnectionSettings::defaults()).first().stem)));
    // Nine cards and five banks: the amounts of one filling, so no second run added any.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM KREDI_KARTI"), 9);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM BANKA"), 5);
}

// Killed right after its first committed chunk, a large run leaves whole plans and a counter
// past them; a second run is refused, as the company is no longer empty, and changes nothing.
void TestCli::killedDemoLeavesWholePlans()
{
    TestFolder folder;
    const QString path = folder.file("veri");
    init(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program crashes after its first committed chunk of demo data.
    environment.insert("PELVORA_TEST_KILL_AT", "demo-chunk");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + "/pelvora-cli",
                  {"demo", path, "--hareket", "30000", "--kart", "8"});
    QVERIFY(process.waitForFinished(120000));
    // CrashExit shows the program was killed at that point rather than having finished.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    verifyPlans(path);

    const Run again = cli({"demo", path});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("zaten kart var"), qPrintable(again.err));
    verifyPlans(path);
}

void TestCli::killedInitLeavesNothingInTheWay_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("existingFolder");
    // Kill points after the template is made, after its copy, and after filling, before the move
    // into place.
    QTest::newRow("after the template") << "init-template" << false;
    QTest::newRow("after the copy") << "init-copy" << false;
    QTest::newRow("filled, not moved") << "init-filled" << false;
    QTest::newRow("into a folder with other files") << "init-filled" << true;
}

// A killed init leaves neither a half data folder nor anything that stops the next init.
void TestCli::killedInitLeavesNothingInTheWay()
{
    QFETCH(QString, point);
    QFETCH(bool, existingFolder);
    TestFolder folder;
    const QString path = folder.file("veri");
    if (existingFolder) {
        QVERIFY(QDir().mkpath(path));
        // An empty file in a folder that already exists; init must leave it in place.
        QFile note(path + "/not.txt");
        QVERIFY(note.open(QIODevice::WriteOnly));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELVORA_TEST_KILL_AT", point);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + "/pelvora-cli",
                  {"init", path, "--firma", "A", "--kullanici", "ADMIN", "--sifre", "s"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // Neither the registry nor the template is left in the data folder after the kill.
    QVERIFY(!QFileInfo::exists(DataFolder(path).registryDatabase()));
    QVERIFY(!QFileInfo::exists(DataFolder(path).templateDatabase()));

    init(path);
    QCOMPARE(DataFolder(path).companies(ConnectionSettings::defaults()).size(), 1);
    // The dead run's building folder is gone; only the data folder stands.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"veri"});
    // not.txt still exists exactly when it was made before the run.
    QCOMPARE(QFileInfo::exists(path + "/not.txt"), existingFolder);
}

void TestCli::passwordsFromAFileOrTheEnvironment_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("file") << "file";
    QTest::newRow("environment") << "environment";
}

// The administrator's password from a file or the environment, never on the command line.
void TestCli::passwordsFromAFileOrTheEnvironment()
{
    QFETCH(QString, source);
    TestFolder folder;
    const QString path = folder.file("veri");
    QStringList arguments{"init", path, "--firma", "A", "--kullanici", "ADMIN"};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (source == "file") {
        QFile file(folder.file("sifre.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file ends in a line break, yet the stored password checks as "gizli söz", so the
        // line end is not part of the password.
        file.write("gizli söz\n");
        file.close();
        // The same file also serves for the connection password.
        arguments << "--sifre-dosyasi" << file.fileName() << "--baglanti-sifre-dosyasi"
                  << file.fileName();
    } else {
        environment.insert("PELVORA_SIFRE", "gizli söz");
        environment.insert("PELVORA_BAGLANTI_SIFRE", "bağlantı");
    }
    const Run run = cli(arguments, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // A password that was given is not generated, so none is printed.
    QVERIFY(!run.out.contains("Üretilen şifre"));
    fb::Connection registry;
    registry.open(TestDatabases::parameters(DataFolder(path).registryDatabase()));
    QVERIFY(PasswordHash::verify(registry.selectValue("SELECT SIFRE FROM KULLANICI").toString(),
                                 "gizli söz"));

    // A connection password file that cannot be read stops kartlar with exit code 1.
    const Run missing = cli({"kartlar", path, "--baglanti-sifre-dosyasi", folder.file("yok")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains("Şifre dosyası okunamadı"), qPrintable(missing.err));
    const Run help = cli({"--help"});
    QVERIFY(help.out.contains("PELVORA_BAGLANTI_SIFRE") && help.out.contains("--sifre-dosyasi"));
}

// init, demo and kartlar on a folder of the private server, named as the program names it
// (host/port:path; the private server has its own port, so host:path is left to the address
// table of tst_connection).
void TestCli::serverFolderWorksWithItsAddress()
{
    const QString host = qEnvironmentVariable("PELVORA_TEST_FB_HOST");
    const QString data = qEnvironmentVariable("PELVORA_TEST_FB_DATA");
    if (host.isEmpty() || data.isEmpty())
        QSKIP("No Firebird test server (PELVORA_TEST_FB_HOST, PELVORA_TEST_FB_DATA).");
    // A folder of its own under the server's data path. Id128 writes the UUID as 32 hex digits
    // without braces or dashes, so concurrent runs do not collide.
    const QString remote = data + "/cli-" + QUuid::createUuid().toString(QUuid::Id128);
    QVERIFY(QDir().mkpath(remote + "/Bos_Data"));
    const QString address = host + ":" + remote;
    const QStringList connection{
        "--baglanti-kullanici", qEnvironmentVariable("PELVORA_TEST_FB_USER", "SYSDBA"),
        "--baglanti-sifre", qEnvironmentVariable("PELVORA_TEST_FB_PASSWORD")};
    const Run made =
        cli(QStringList{"init", address, "--firma", "S", "--kullanici", "ADMIN", "--sifre", "s"} +
            connection);
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    // The output names the data folder by the same address it was given.
    QVERIFY(made.out.contains(address));
    QVERIFY(QFileInfo::exists(remote + "/FIRMA.FDB"));
    const Run again =
        cli(QStringList{"init", address, "--firma", "S", "--kullanici", "ADMIN", "--sifre", "s"} +
            connection);
    // A second init on the same address is refused, exactly as for a local folder.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("üzerine yazılmaz"), qPrintable(again.err));
    const Run demo = cli(QStringList{"demo", address} + connection);
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    const Run totals = cli(QStringList{"kartlar", address} + connection);
    QVERIFY2(totals.exitCode == 0 && totals.out.contains("ŞİRKET ANA KART"),
             qPrintable(totals.err));
    QVERIFY(QDir(remote).removeRecursively());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
