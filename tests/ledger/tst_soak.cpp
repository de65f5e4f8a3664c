#include "SoakClient.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/Schema.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QUuid>
#include <map>
#include <memory>
#include <vector>

// Several users on one company and writes cut short by a killed process: whatever is committed
// is whole. The users and the killed writers are child processes (ledger_client).
class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void cleanupTestCase() { fb::Runtime::shutdown(); }
    void fourUsersThroughTheLedger();
    void killedWriteLeavesWholeData_data();
    void killedWriteLeavesWholeData();
    void killedCompanyAddLeavesRowAndDatabaseTogether_data();
    void killedCompanyAddLeavesRowAndDatabaseTogether();

private:
    static QString client() { return QCoreApplication::applicationDirPath() + "/ledger_client"; }
};

// 4 users × 100 random operations on the private server; afterwards every spending and
// payment has exactly one movement of the same amount, plan numbers are unique and their lines
// whole, every conflict reached its user as the Turkish sentence, and every row a user knows to
// be committed is there as committed.
void TestSoak::fourUsersThroughTheLedger()
{
    const QString host = qEnvironmentVariable("PELVORA_TEST_FB_HOST");
    const QString folder = qEnvironmentVariable("PELVORA_TEST_FB_DATA");
    if (host.isEmpty() || folder.isEmpty())
        QSKIP("No Firebird test server (PELVORA_TEST_FB_HOST, PELVORA_TEST_FB_DATA).");
    const fb::ConnectionParameters parameters{
        QString("%1:%2/soak-%3.fdb").arg(host, folder, QUuid::createUuid().toString(QUuid::Id128)),
        qEnvironmentVariable("PELVORA_TEST_FB_USER", "SYSDBA"),
        qEnvironmentVariable("PELVORA_TEST_FB_PASSWORD")};
    fb::Connection db;
    Schema::createDatabase(db, parameters, Schema::Kind::Company);
    SoakClient::prepareCompany(db);

    std::vector<std::unique_ptr<QProcess>> users;
    for (int user = 1; user <= 4; ++user) {
        users.push_back(std::make_unique<QProcess>());
        users.back()->start(client(),
                            {"soak", parameters.database, parameters.user, parameters.password,
                             QString::number(user), "100", QString::number(user * 7919)});
    }
    std::map<qint64, double> spendings, payments;
    std::map<qint64, int> plans;
    qint64 conflicts = 0;
    for (auto &user : users) {
        QVERIFY(user->waitForFinished(300000));
        const QString output = QString::fromUtf8(user->readAllStandardOutput());
        QVERIFY2(user->exitStatus() == QProcess::NormalExit && user->exitCode() == 0,
                 qPrintable(output + user->readAllStandardError()));
        for (const QString &line : output.split('\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(' ');
            if (words.at(0) == "S")
                spendings[words.at(1).toLongLong()] = words.at(2).toDouble();
            else if (words.at(0) == "P")
                payments[words.at(1).toLongLong()] = words.at(2).toDouble();
            else if (words.at(0) == "T")
                QVERIFY2(plans.emplace(words.at(1).toLongLong(), words.at(2).toInt()).second,
                         qPrintable("plan number taken twice: " + line));
            else if (words.at(0) == "R")
                conflicts += words.at(2).toLongLong();
        }
    }
    qInfo("%lld conflicts met and explained", conflicts);

    db.commitRetaining();
    const auto value = [&db](const QString &sql) { return db.selectValue(sql).toLongLong(); };
    // The movement mirror: one movement per spending and per payment, with its amount.
    QCOMPARE(
        value("SELECT COUNT(*) FROM KREDI_KART_HARCAMA h WHERE (SELECT COUNT(*) FROM "
              "KREDI_KART_HAREKET m WHERE m.HARCAMA_ID = h.ID AND m.HARCAMA = h.HARCAMA) <> 1"),
        0);
    QCOMPARE(value("SELECT COUNT(*) FROM KREDI_KART_ODEME o WHERE (SELECT COUNT(*) FROM "
                   "KREDI_KART_HAREKET m WHERE m.ODEME_ID = o.ID AND m.ODEME = o.ODEME) <> 1"),
             0);
    QCOMPARE(value("SELECT COUNT(*) FROM KREDI_KART_HAREKET"),
             value("SELECT COUNT(*) FROM KREDI_KART_HARCAMA") +
                 value("SELECT COUNT(*) FROM KREDI_KART_ODEME"));
    // Plans: whole, on one card each, and the counter past every number.
    QCOMPARE(value("SELECT COUNT(*) FROM (SELECT TAKSIT_ID FROM KREDI_KART_HARCAMA WHERE "
                   "TAKSIT_ID > 0 GROUP BY TAKSIT_ID)"),
             qint64(plans.size()));
    for (const auto &[plan, lines] : plans)
        QCOMPARE(db.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID = :T "
                                "HAVING COUNT(DISTINCT KART_ID) = 1",
                                {{"T", plan}})
                     .toInt(),
                 lines);
    QVERIFY(value("SELECT TAKSIT_NO FROM TAKSIT_ID") >
            value("SELECT COALESCE(MAX(TAKSIT_ID), 0) FROM KREDI_KART_HARCAMA"));
    // Nothing committed is lost; nothing a user deleted or never committed is there.
    QCOMPARE(value("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID IS NULL OR "
                   "TAKSIT_ID = 0"),
             qint64(spendings.size()));
    QCOMPARE(value("SELECT COUNT(*) FROM KREDI_KART_ODEME"), qint64(payments.size()));
    for (const auto &[id, amount] : spendings)
        QCOMPARE(
            db.selectValue("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = :ID", {{"ID", id}})
                .toDouble(),
            amount);
    for (const auto &[id, amount] : payments)
        QCOMPARE(db.selectValue("SELECT ODEME FROM KREDI_KART_ODEME WHERE ID = :ID", {{"ID", id}})
                     .toDouble(),
                 amount);
    db.drop();
}

void TestSoak::killedWriteLeavesWholeData_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("point");
    QTest::newRow("plan, first line") << "plan" << 1;
    QTest::newRow("plan, third of four lines") << "plan" << 3;
    QTest::newRow("import, after two of five rows") << "import" << 2;
}

// A writer killed (SIGKILL) in the middle of a plan or an import leaves nothing of it, the
// counter where it was, and the company usable by the next writer.
void TestSoak::killedWriteLeavesWholeData()
{
    QFETCH(QString, mode);
    QFETCH(int, point);
    TestFolder folder;
    const fb::ConnectionParameters parameters =
        TestDatabases::createCompany(folder.file("FIRMA.FDB"));
    {
        fb::Connection db;
        db.open(parameters);
        SoakClient::prepareCompany(db);
    }
    QProcess writer;
    writer.start(client(), {mode, parameters.database, QString::number(point)});
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    fb::Connection db;
    db.open(parameters);
    QCOMPARE(db.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
    QCOMPARE(db.selectValue("SELECT COUNT(*) FROM KREDI_KART_HAREKET").toInt(), 0);
    QCOMPARE(db.selectValue("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 1);
    db.close();

    // The next writer is not held up by the dead one.
    QProcess next;
    next.start(client(), {mode, parameters.database, "0"});
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(next.exitStatus(), QProcess::NormalExit);
    QCOMPARE(next.exitCode(), 0);
    db.open(parameters);
    QCOMPARE(db.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(),
             mode == "plan" ? 4 : 5);
}

void TestSoak::killedCompanyAddLeavesRowAndDatabaseTogether_data()
{
    QTest::addColumn<QString>("point");
    QTest::newRow("database made, row not stored") << "prepared";
    QTest::newRow("row stored, database not named") << "stored";
}

// A company add killed at any step leaves no row without its database and no company database
// without its row; the next add clears what the dead one left.
void TestSoak::killedCompanyAddLeavesRowAndDatabaseTogether()
{
    QFETCH(QString, point);
    TestFolder folder;
    const QString path = folder.file("veri");
    QVERIFY(QDir().mkpath(path + "/Bos_Data"));
    {
        fb::Connection made;
        Schema::createDatabase(made, TestDatabases::parameters(path + "/FIRMA.FDB"),
                               Schema::Kind::Registry);
    }
    {
        fb::Connection made;
        Schema::createDatabase(made, TestDatabases::parameters(path + "/Bos_Data/DATA.FDB"),
                               Schema::Kind::Company);
    }
    const DataFolder data(path);
    const auto verifyWhole = [&] {
        QStringList stems;
        for (const DataFolder::Company &company : data.companies(ConnectionSettings::defaults())) {
            QVERIFY2(QFileInfo::exists(data.companyDatabase(company.stem)),
                     qPrintable(company.stem));
            stems << company.stem + ".FDB";
        }
        QStringList databases = QDir(path).entryList({"*.FDB"}, QDir::Files);
        databases.removeAll("FIRMA.FDB");
        QCOMPARE(databases.size(), stems.size());
        for (const QString &file : databases)
            QVERIFY2(stems.contains(file), qPrintable(file));
    };
    QProcess adder;
    adder.start(client(), {"company", path, point});
    QVERIFY(adder.waitForFinished(60000));
    QCOMPARE(adder.exitStatus(), QProcess::CrashExit);
    verifyWhole();

    QProcess next;
    next.start(client(), {"company", path, "none"});
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(next.exitCode(), 0);
    verifyWhole();
    QCOMPARE(data.companies(ConnectionSettings::defaults()).size(), point == "stored" ? 2 : 1);
    QCOMPARE(QDir(path).entryList({"*.yeni-*"}, QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
