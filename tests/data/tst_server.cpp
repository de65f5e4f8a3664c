/*
 * Runs two connections against one newly created company database on a Firebird server to check
 * how concurrent users see each other's work. initTestCase skips unless the host and data folder
 * variables are set, checks that a wrong password is refused, then creates the database under a
 * random name and seeds card 1, so both tests have a row to sum against and a row to update. Each
 * test opens its own pair of connections from the shared m_parameters; commitRetaining and
 * rollbackRetaining end work while the connections stay usable. cleanupTestCase shuts fb::Runtime
 * down once every test has run.
 */
#include "data/Schema.h"
#include "data/fb/Connection.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "support/TestDatabases.h"

#include <QTest>
#include <QUuid>
#include <ibase.h>

using fb::Connection;

// Several users on one company through a Firebird server (host:path): each connection has its
// own read-committed transaction, so committed work shows on the next read and a conflicting
// update fails at once. Needs the private server that test.sh starts.
class TestServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { fb::Runtime::shutdown(); }
    void committedChangesShowOnTheNextRead();
    void conflictingUpdateFailsAtOnce();

private:
    // Set once in initTestCase, after the database exists; every connection in both tests opens
    // with it, so the tests share one database and its seeded card.
    fb::ConnectionParameters m_parameters;
};

void TestServer::initTestCase()
{
    TestDatabases::initialise();
    // Host and folder are joined below as host:folder/name, the server form of a database path.
    const QString host = qEnvironmentVariable("PELVORA_TEST_FB_HOST");
    const QString folder = qEnvironmentVariable("PELVORA_TEST_FB_DATA");
    if (host.isEmpty() || folder.isEmpty())
        QSKIP("No Firebird test server: PELVORA_TEST_FB_HOST and PELVORA_TEST_FB_DATA are not set "
              "(scripts/fbserver.sh start DIR writes them to DIR/server.env).");
    const QString user = qEnvironmentVariable("PELVORA_TEST_FB_USER", "SYSDBA");
    const QString password = qEnvironmentVariable("PELVORA_TEST_FB_PASSWORD");

    // A wrong password is refused by the server, unlike the embedded engine.
    Connection intruder;
    // A random 128-bit id in the file name gives each run its own database on the server, for
    // example host:folder/sirket- followed by 32 hex digits and .fdb.
    const QString database = QString("%1:%2/sirket-%3.fdb")
                                 .arg(host, folder, QUuid::createUuid().toString(QUuid::Id128));
    // Appending x makes the password differ from the real one even when that is empty, so create
    // must throw fb::Error before any file is made.
    QVERIFY_THROWS_EXCEPTION(fb::Error, intruder.create({database, user, password + "x"}));

    m_parameters = {database, user, password};
    Connection creator;
    Schema::createDatabase(creator, m_parameters, Schema::Kind::Company);
    creator.execute("INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_LIMITI, AKTIF) "
                    "VALUES (1, 'ORTAK KART', 1000, 1)");
    // Commits the seed row so the tests' separate connections can read card 1.
    creator.commitRetaining();
}

void TestServer::committedChangesShowOnTheNextRead()
{
    Connection first, second;
    first.open(m_parameters);
    second.open(m_parameters);

    // The spend goes into KREDI_KART_HARCAMA but the debt is read from KREDI_KART_HAREKET, so the
    // expected sums rely on the schema carrying spends and payments into that table: 250 after
    // this insert, then 250 - 100 = 150 after the payment.
    first.execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, VALOR, HARCAMA) "
                  "VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), 1, 1, CURRENT_DATE, 250)");
    const QString debt = "SELECT COALESCE(SUM(HARCAMA - ODEME), 0) FROM KREDI_KART_HAREKET "
                         "WHERE KART_ID = 1";
    QCOMPARE(second.selectValue(debt).toDouble(), 0.0); // not yet committed
    // Once committed, the second connection's read-committed transaction sees the row on its very
    // next select, with no new transaction.
    first.commitRetaining();
    QCOMPARE(second.selectValue(debt).toDouble(), 250.0);

    second.execute("INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, ODEME) "
                   "VALUES (GEN_ID(GEN_KREDI_KART_ODEME_ID, 1), 1, 1, CURRENT_DATE, 100)");
    second.commitRetaining();
    QCOMPARE(first.selectValue(debt).toDouble(), 150.0);
}

void TestServer::conflictingUpdateFailsAtOnce()
{
    Connection first, second;
    first.open(m_parameters);
    second.open(m_parameters);

    // Left uncommitted, so the first connection keeps its hold on row 1 while the second tries to
    // change it.
    first.execute("UPDATE KREDI_KARTI SET KART_LIMITI = 2000 WHERE ID = 1");
    try {
        // Must throw at once rather than wait for the first to finish; the engine may report it as
        // a lock conflict, an update conflict or a deadlock, so all three codes are accepted
        // below.
        second.execute("UPDATE KREDI_KARTI SET KART_LIMITI = 3000 WHERE ID = 1");
        QFAIL("the second update did not meet the first one's lock");
    } catch (const fb::Error &error) {
        QVERIFY2(error.gdsCode() == isc_lock_conflict || error.gdsCode() == isc_update_conflict ||
                     error.gdsCode() == isc_deadlock,
                 qPrintable(error.text()));
        QVERIFY2(error.text().contains("update conflicts with concurrent update") ||
                     error.text().contains("deadlock"),
                 qPrintable(error.text()));
        // The user reads a Turkish sentence; the engine's words are its detail.
        QVERIFY2(error.displayText().startsWith("Kayıt şu anda başka bir kullanıcı"),
                 qPrintable(error.displayText()));
        // The detail carries the engine's own text unchanged, while displayText carries the
        // sentence shown to the user.
        QCOMPARE(error.detail(), error.text());
    }
    // Undoes what the failed statement left in the second's transaction before the first commits
    // and the retry runs.
    second.rollbackRetaining();
    first.commitRetaining();

    // Once the first is committed, the second's next attempt goes through.
    second.execute("UPDATE KREDI_KARTI SET KART_LIMITI = 3000 WHERE ID = 1");
    second.commitRetaining();
    // The first connection reads 3000, the value the second committed after it, not its own 2000.
    QCOMPARE(first.selectValue("SELECT KART_LIMITI FROM KREDI_KARTI WHERE ID = 1").toDouble(),
             3000.0);
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
