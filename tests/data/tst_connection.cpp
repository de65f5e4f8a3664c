/*
 * Exercises the fb access layer against a database file made afresh for each test function. init
 * creates the file in a new TestFolder and runs a script that sets up a Turkish collation, a
 * generator, table T with one column per value kind, an exception and a BEFORE DELETE trigger;
 * cleanup destroys the connection before the folder. Tests write through Connection::execute with
 * named parameters or through a prepared Statement, read back with selectValue, and move the
 * connection's single transaction with commitRetaining and rollbackRetaining. Extra Connection
 * objects opened on the saved parameters show what another attachment sees. Error tests either
 * build fb::Error directly or provoke real failures, and check its text, codes and display
 * sentence; address parsing and the created file's mode need no table.
 */
#include "data/fb/Connection.h"
#include "data/fb/DatabaseAddress.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <ibase.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using fb::Connection;
using fb::Statement;

// The access layer on a real embedded database: values both ways, errors, the one
// transaction of a connection and its retaining commit and rollback.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void valueRoundTrip_data();
    void valueRoundTrip();
    void textLongerThanColumnFailsWithDatabaseText();
    void errorCarriesDatabaseText();
    void triggerExceptionShowsItsMessageLine();
    void parametersByNameRepeatAndIgnoreCase();
    void unnamedMarkerIsRefusedClearly();
    void numericReadsAsTheNearestDouble();
    void statementIsPreparedOnceAndRunMany();
    void rollbackRetainingDiscardsUncommittedWork();
    void commitRetainingKeepsAnOpenCursorReadable();
    void generatorValueIsNotReusedAfterRollback();
    void closingCommitsPendingWork();
    void aConnectionDestroyedByAFailureRollsBack();
    void engineCodesBecomeTurkishSentences_data();
    void engineCodesBecomeTurkishSentences();
    void openingFailuresAreExplained_data();
    void openingFailuresAreExplained();
    void newDatabaseFollowsTheUmask();
    void addressesTellLocalFromServer_data();
    void addressesTellLocalFromServer();
    void turkishCollationOrderAndCaseSensitiveEquality();

private:
    // Per-test folder holding values.fdb; cleanup resets it only after the connection.
    std::unique_ptr<TestFolder> m_folder;
    // Kept so tests can open further connections on the same file, or reopen this one.
    fb::ConnectionParameters m_parameters;
    // Made by init together with the database; cleanup resets it first.
    std::unique_ptr<Connection> m_connection;
};

void TestConnection::initTestCase()
{
    // Runs once, before the first test function and ahead of any connection.
    TestDatabases::initialise();
}

void TestConnection::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_parameters = TestDatabases::parameters(m_folder->file("values.fdb"));
    m_connection = std::make_unique<Connection>();
    // create makes the file and leaves the connection attached, so the script runs on it straight
    // away.
    m_connection->create(m_parameters);
    // The SET TERM pair lets the trigger body keep its semicolons, then restores the semicolon as
    // terminator. The trigger fires only for ID 99, so other tests delete freely. Only column AD
    // uses TR_UTF8.
    m_connection->executeScript(R"(
        CREATE COLLATION TR_UTF8 FOR UTF8 FROM UNICODE 'LOCALE=tr_TR';
        CREATE GENERATOR GEN_T_ID;
        CREATE TABLE T (
            ID INTEGER NOT NULL PRIMARY KEY,
            SI SMALLINT, I INTEGER, BI BIGINT, D DOUBLE PRECISION, N NUMERIC(18,2),
            V VARCHAR(10), C CHAR(5), AD VARCHAR(50) COLLATE TR_UTF8,
            DT DATE, TM TIME, TS TIMESTAMP,
            B BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY, BO BOOLEAN);
        CREATE EXCEPTION E_RED 'Bu kayıt silinemez';
        SET TERM ^ ;
        CREATE TRIGGER T_BD FOR T BEFORE DELETE AS BEGIN
            IF (OLD.ID = 99) THEN EXCEPTION E_RED;
        END^
        SET TERM ; ^
    )");
}

void TestConnection::cleanup()
{
    // The connection goes first, so nothing is attached to the file when its folder goes.
    m_connection.reset();
    m_folder.reset();
}

void TestConnection::cleanupTestCase()
{
    // Shut down once, after every test's cleanup has destroyed its connection.
    fb::Runtime::shutdown();
}

void TestConnection::valueRoundTrip_data()
{
    // Each row writes value into one column of row ID 1 and expects expected back; where the two
    // differ, the row shows a conversion.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    const QString turkish = QStringLiteral("ÇĞİÖŞÜçğış");
    // -32768 is the lowest SMALLINT value.
    QTest::newRow("smallint") << "SI" << QVariant(-32768) << QVariant(-32768);
    QTest::newRow("integer") << "I" << QVariant(2147483647) << QVariant(2147483647);
    // 1 << 40 is 1099511627776, which needs BIGINT.
    QTest::newRow("bigint beyond 32 bits")
        << "BI" << QVariant(qint64(1) << 40) << QVariant(qint64(1) << 40);
    QTest::newRow("double") << "D" << QVariant(-1234.5678) << QVariant(-1234.5678);
    QTest::newRow("numeric reads back as double")
        << "N" << QVariant(1234567.89) << QVariant(1234567.89);
    // NUMERIC(18,2) takes the integer 42 and reads it back as the double 42.0.
    QTest::newRow("numeric from integer") << "N" << QVariant(42) << QVariant(42.0);
    // Scale 2 rounds 10.456 to 10.46 on the way in.
    QTest::newRow("numeric rounds to its scale") << "N" << QVariant(10.456) << QVariant(10.46);
    // The string has ten characters, exactly the VARCHAR(10) length.
    QTest::newRow("Turkish text filling the varchar")
        << "V" << QVariant(turkish) << QVariant(turkish);
    QTest::newRow("empty text is not null")
        << "V" << QVariant(QString("")) << QVariant(QString(""));
    // Four characters in CHAR(5) come back with one trailing space.
    QTest::newRow("char comes back padded to its length")
        << "C" << QVariant(QString("Işık")) << QVariant(QString("Işık "));
    QTest::newRow("text converted by the engine to integer")
        << "I" << QVariant(QString("42")) << QVariant(42);
    QTest::newRow("integer converted to text") << "V" << QVariant(7) << QVariant(QString("7"));
    QTest::newRow("date") << "DT" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("time with milliseconds")
        << "TM" << QVariant(QTime(9, 5, 7, 250)) << QVariant(QTime(9, 5, 7, 250));
    const QDateTime stamp(QDate(2023, 3, 14), QTime(23, 59, 58));
    QTest::newRow("timestamp") << "TS" << QVariant(stamp) << QVariant(stamp);
    // 23 characters repeated 5000 times gives 115000 characters.
    const QString longText = QString("Öğrenci İşleri şubesi; ").repeated(5000);
    QTest::newRow("text blob of many segments") << "B" << QVariant(longText) << QVariant(longText);
    // The length is passed explicitly so the array keeps its leading zero byte.
    const QByteArray bytes("\x00\x01\xff\xfe", 4);
    QTest::newRow("binary blob") << "BB" << QVariant(bytes) << QVariant(bytes);
    QTest::newRow("boolean") << "BO" << QVariant(true) << QVariant(true);
    // Value and expected are both invalid QVariants: a bound null must read back as null in each
    // of these seven kinds.
    for (const char *column : {"I", "N", "V", "C", "DT", "TS", "B"})
        QTest::addRow("null %s", column) << column << QVariant() << QVariant();
}

void TestConnection::valueRoundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    // Only the column name goes into the text; the value always travels as the :VALUE parameter.
    m_connection->execute(QString("INSERT INTO T (ID, %1) VALUES (1, :VALUE)").arg(column),
                          {{"VALUE", value}});
    m_connection->commitRetaining();
    const QVariant read =
        m_connection->selectValue(QString("SELECT %1 FROM T WHERE ID = 1").arg(column));
    // Null-ness is compared first. NUMERIC values return as doubles, so expected doubles such as
    // 1234567.89 get a tolerance of 1e-9; every other kind must compare equal.
    QCOMPARE(read.isNull(), expected.isNull());
    if (expected.typeId() == QMetaType::Double)
        QVERIFY2(qAbs(read.toDouble() - expected.toDouble()) < 1e-9, qPrintable(read.toString()));
    else
        QCOMPARE(read, expected);
}

void TestConnection::textLongerThanColumnFailsWithDatabaseText()
{
    try {
        // Eleven 'ğ' are eleven characters and 22 UTF-8 bytes. The ten-character insert below is
        // 20 bytes and succeeds, so the limit counts characters, not bytes.
        m_connection->execute("INSERT INTO T (ID, V) VALUES (1, :V)",
                              {{"V", QString("ğ").repeated(11)}});
        QFAIL("an 11-character text went into VARCHAR(10)");
    } catch (const fb::Error &error) {
        QVERIFY2(error.text().contains("string right truncation"), qPrintable(error.text()));
        // The engine's SQL code is negative for an error.
        QVERIFY(error.sqlCode() < 0);
    }
    // The same text of exactly ten Turkish characters fits.
    m_connection->execute("INSERT INTO T (ID, V) VALUES (2, :V)",
                          {{"V", QString("ğ").repeated(10)}});
}

void TestConnection::errorCarriesDatabaseText()
{
    try {
        // The constructor prepares the statement, so the unknown table fails here, before any
        // execute.
        Statement statement(*m_connection, "SELECT * FROM KREDI_YOK");
        QFAIL("a missing table was accepted");
    } catch (const fb::Error &error) {
        QVERIFY2(error.text().contains("Table unknown"), qPrintable(error.text()));
        QVERIFY2(error.text().contains("KREDI_YOK"), qPrintable(error.text()));
        // With no sentence for this failure, displayText falls back to the full engine text.
        QCOMPARE(error.sqlCode(), -204);
        QCOMPARE(error.displayText(), error.text());
    }
}

void TestConnection::triggerExceptionShowsItsMessageLine()
{
    // Row 99 is the one the trigger refuses to delete.
    m_connection->execute("INSERT INTO T (ID) VALUES (99)");
    try {
        m_connection->execute("DELETE FROM T WHERE ID = 99");
        QFAIL("the trigger's exception did not arrive");
    } catch (const fb::Error &error) {
        // A user exception arrives as isc_except; displayText shows only E_RED's message, while
        // text still names the exception.
        QCOMPARE(error.gdsCode(), long(isc_except));
        QVERIFY2(error.text().contains("E_RED"), qPrintable(error.text()));
        QCOMPARE(error.displayText(), QString("Bu kayıt silinemez"));
    }
}

void TestConnection::parametersByNameRepeatAndIgnoreCase()
{
    m_connection->execute("INSERT INTO T (ID, I, BI) VALUES (:id, :Sayi, :SAYI * 2)",
                          {{"ID", 5}, {"sayi", 21}});
    QCOMPARE(m_connection->selectValue("SELECT BI FROM T WHERE ID = :ID", {{"id", 5}}),
             QVariant(qint64(42)));

    Statement statement(*m_connection, "SELECT I FROM T WHERE ID = :ID AND I = :id");
    // Markers that differ only in case are listed once, in upper case.
    QCOMPARE(statement.parameterNames(), QStringList{"ID"});
    // An unknown parameter name throws rather than being ignored.
    QVERIFY_THROWS_EXCEPTION(fb::Error, statement.setParameter("KIMLIK", 1));
}

void TestConnection::unnamedMarkerIsRefusedClearly()
{
    // A positional '?' mixed with a named marker throws when the statement is prepared.
    QVERIFY_THROWS_EXCEPTION(
        fb::Error, Statement(*m_connection, "SELECT 1 FROM RDB$DATABASE WHERE 1 = ? OR 2 = :B"));
}

void TestConnection::numericReadsAsTheNearestDouble()
{
    // Every cent from 0,00 to 9,99 reads back as the double a user would type.
    m_connection->execute("INSERT INTO T (ID, N) VALUES (1, 0)");
    // RETURNING makes the update yield one row, read with next() after each execute, so one
    // statement both writes and reads each value.
    Statement update(*m_connection, "UPDATE T SET N = :N WHERE ID = 1 RETURNING N");
    // 1000 steps from 0.00 to 9.99; for example, cents 7 writes 0.07 and must read 0.07 back.
    for (int cents = 0; cents < 1000; ++cents) {
        update.setParameter("N", cents / 100.0);
        update.execute();
        QVERIFY(update.next());
        QCOMPARE(update.value(0).toDouble(), cents / 100.0);
    }
    // An invalid date is no date.
    m_connection->execute("UPDATE T SET DT = :D WHERE ID = 1", {{"D", QDate()}});
    QVERIFY(m_connection->selectValue("SELECT DT FROM T WHERE ID = 1").isNull());
}

void TestConnection::statementIsPreparedOnceAndRunMany()
{
    Statement insert(*m_connection, "INSERT INTO T (ID, AD) VALUES (:ID, :AD)");
    // The one prepared statement runs fifty times, with new parameters for each run.
    for (int id = 1; id <= 50; ++id) {
        insert.setParameter("ID", id);
        // Alternating null and text changes the message shape between runs.
        insert.setParameter("AD", id % 2 ? QVariant() : QVariant(QString("Kart %1").arg(id)));
        insert.execute();
        // affectedRows reports the rows touched by that run alone.
        QCOMPARE(insert.affectedRows(), 1);
    }
    Statement select(*m_connection, "SELECT ID, AD FROM T WHERE ID <= :N ORDER BY ID");
    select.setParameter("N", 4);
    select.execute();
    QStringList names;
    // Odd IDs got a null AD, so rows 1 and 3 read as '-'; value("ad") shows that column lookup by
    // name ignores case.
    while (select.next())
        names << (select.isNull(1) ? QString("-") : select.value("ad").toString());
    QCOMPARE(names, (QStringList{"-", "Kart 2", "-", "Kart 4"}));
    // The column keeps its name in upper case and its declared length of 50, counted in
    // characters.
    QCOMPARE(select.column(1).name, QString("AD"));
    QCOMPARE(select.column(1).characterLength(), 50);
}

void TestConnection::rollbackRetainingDiscardsUncommittedWork()
{
    // Row 1 is committed; the insert of row 2 and the update of row 1 follow in the retained
    // transaction.
    m_connection->execute("INSERT INTO T (ID) VALUES (1)");
    m_connection->commitRetaining();
    m_connection->execute("INSERT INTO T (ID) VALUES (2)");
    m_connection->execute("UPDATE T SET I = 5 WHERE ID = 1");
    m_connection->rollbackRetaining();
    QCOMPARE(m_connection->selectValue("SELECT COUNT(*) FROM T").toInt(), 1);
    QVERIFY(m_connection->selectValue("SELECT I FROM T WHERE ID = 1").isNull());
}

void TestConnection::commitRetainingKeepsAnOpenCursorReadable()
{
    for (int id = 1; id <= 3; ++id)
        m_connection->execute("INSERT INTO T (ID) VALUES (:ID)", {{"ID", id}});
    Statement select(*m_connection, "SELECT ID FROM T ORDER BY ID");
    select.execute();
    // The cursor has read row 1 when the transaction is committed under it.
    QVERIFY(select.next());
    m_connection->execute("UPDATE T SET I = 1 WHERE ID = 1");
    m_connection->commitRetaining();
    // After the retaining commit, the same cursor goes on to row 2.
    QVERIFY(select.next());
    QCOMPARE(select.value(0), QVariant(2));

    // Another connection sees what was committed.
    Connection other;
    // A separate attachment reads the committed update.
    other.open(m_parameters);
    QCOMPARE(other.selectValue("SELECT I FROM T WHERE ID = 1"), QVariant(1));
}

void TestConnection::generatorValueIsNotReusedAfterRollback()
{
    // Each call draws the next value, so the value used by the rolled-back insert stays spent:
    // second is first + 1.
    const qint64 first = m_connection->generatorValue("GEN_T_ID");
    m_connection->execute("INSERT INTO T (ID) VALUES (:ID)", {{"ID", first}});
    m_connection->rollbackRetaining();
    const qint64 second = m_connection->generatorValue("GEN_T_ID");
    QCOMPARE(second, first + 1);
    // A name carrying further SQL is refused with fb::Error instead of being run.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m_connection->generatorValue("GEN_T_ID; DROP TABLE T"));
    // The prepared read of the generator does not outlive the attachment it was prepared on.
    m_connection->close();
    m_connection->open(m_parameters);
    // After reopening, the generator goes on: second + 1, then a step of 10 gives second + 11.
    QCOMPARE(m_connection->generatorValue("GEN_T_ID"), second + 1);
    QCOMPARE(m_connection->generatorValue("GEN_T_ID", 10), second + 11);
}

void TestConnection::closingCommitsPendingWork()
{
    m_connection->execute("INSERT INTO T (ID, V) VALUES (7, 'kapanış')");
    // The insert leaves the transaction open and uncommitted.
    QVERIFY(m_connection->inTransaction());
    // close commits that work, and a fresh connection then reads it.
    m_connection->close();
    QVERIFY(!m_connection->isOpen());

    Connection reopened;
    reopened.open(m_parameters);
    QCOMPARE(reopened.selectValue("SELECT V FROM T WHERE ID = 7"), QVariant(QString("kapanış")));
}

// A connection the stack unwinds past keeps nothing of the failed work; a normal end commits.
void TestConnection::aConnectionDestroyedByAFailureRollsBack()
{
    // The fixture's connection is closed, so only the connections made here are attached.
    m_connection->close();
    try {
        Connection writer;
        writer.open(m_parameters);
        writer.execute("INSERT INTO T (ID, V) VALUES (8, 'yarım')");
        // The duplicate ID 8 breaks the primary key. writer is destroyed while the exception
        // unwinds, and its first insert must go with it.
        writer.execute("INSERT INTO T (ID, V) VALUES (8, 'çakışan anahtar')");
        QFAIL("the second insert did not fail");
    } catch (const fb::Error &) {
    }
    {
        // This block is left normally, so writer's destructor commits row 9.
        Connection writer;
        writer.open(m_parameters);
        writer.execute("INSERT INTO T (ID, V) VALUES (9, 'tam')");
    }
    Connection reader;
    reader.open(m_parameters);
    // Neither ID 8 row survived, but row 9 did.
    QCOMPARE(reader.selectValue("SELECT COUNT(*) FROM T WHERE ID = 8").toInt(), 0);
    QCOMPARE(reader.selectValue("SELECT V FROM T WHERE ID = 9"), QVariant(QString("tam")));
}

// The one table of engine codes: each failure the user can act on has its sentence, naming
// what failed and what to check; the engine's own text stays as the detail.
void TestConnection::engineCodesBecomeTurkishSentences_data()
{
    // codes holds the engine's status codes in order; osError is the operating system's error
    // number; sentence is text the display must contain, or empty for none; lost is the expected
    // connectionLost().
    QTest::addColumn<QList<qlonglong>>("codes");
    QTest::addColumn<int>("osError");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<bool>("lost");
    QTest::newRow("lost server") << QList<qlonglong>{isc_net_read_err} << 0
                                 << "Veri tabanı sunucusuyla bağlantı koptu" << true;
    QTest::newRow("lost while writing") << QList<qlonglong>{isc_net_write_err} << 0
                                        << "Veri tabanı sunucusuyla bağlantı koptu" << true;
    // The lost-connection code counts even when it is not the first code.
    QTest::newRow("lost under another code")
        << QList<qlonglong>{isc_io_error, isc_net_read_err} << 0
        << "Veri tabanı sunucusuyla bağlantı koptu" << true;
    QTest::newRow("no server") << QList<qlonglong>{isc_network_error, isc_net_connect_err} << 111
                               << "Veri tabanı sunucusuna bağlanılamadı" << false;
    QTest::newRow("wrong user") << QList<qlonglong>{isc_login} << 0
                                << "Veri tabanı bağlantı kullanıcısı ya da şifresi" << false;
    QTest::newRow("no rights") << QList<qlonglong>{isc_no_priv} << 0 << "bu işleme yetkisi yok"
                               << false;
    QTest::newRow("read-only folder") << QList<qlonglong>{isc_io_error, isc_io_create_err} << 13
                                      << "salt okunur ya da izin yok" << false;
    QTest::newRow("read-only database")
        << QList<qlonglong>{isc_read_only_database} << 0 << "salt okunur ya da izin yok" << false;
    QTest::newRow("missing file") << QList<qlonglong>{isc_io_error, isc_io_open_err} << 2
                                  << "Veri tabanı dosyası bulunamadı" << false;
    QTest::newRow("disk") << QList<qlonglong>{isc_io_error, isc_io_write_err} << 28
                          << "diskte yer kaldığını" << false;
    QTest::newRow("not a database")
        << QList<qlonglong>{isc_bad_db_format} << 0 << "Dosya bir veri tabanı değil" << false;
    QTest::newRow("conflict") << QList<qlonglong>{isc_update_conflict} << 0
                              << "Kayıt şu anda başka bir kullanıcı" << false;
    // A code without a sentence: displayText is the engine text unchanged.
    QTest::newRow("nothing to say") << QList<qlonglong>{isc_dsql_error} << 0 << QString() << false;
}

void TestConnection::engineCodesBecomeTurkishSentences()
{
    QFETCH(QList<qlonglong>, codes);
    QFETCH(int, osError);
    QFETCH(QString, sentence);
    QFETCH(bool, lost);
    // Built directly, without a database, from the engine text, SQL code -902, the codes and the
    // OS error.
    const fb::Error error("engine text", -902, std::vector<long>(codes.begin(), codes.end()),
                          osError);
    if (sentence.isEmpty()) {
        QCOMPARE(error.displayText(), QString("engine text"));
        return;
    }
    QVERIFY2(error.displayText().contains(sentence), qPrintable(error.displayText()));
    // Each sentence must contain one of two advice words, so it tells the user what to check or
    // retry.
    QVERIFY2(error.displayText().contains("denetleyin") || error.displayText().contains("deneyin"),
             qPrintable(error.displayText()));
    // The engine's own text moves into detail.
    QCOMPARE(error.detail(), QString("engine text"));
    QCOMPARE(error.connectionLost(), lost);
}

// The same sentences from the engine itself: the codes of real failures reach the table.
void TestConnection::openingFailuresAreExplained_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("missing") << "missing"
                             << "Veri tabanı dosyası bulunamadı";
    QTest::newRow("not a database") << "garbage"
                                    << "Dosya bir veri tabanı değil";
    QTest::newRow("read-only folder") << "readonly"
                                      << "salt okunur ya da izin yok";
}

void TestConnection::openingFailuresAreExplained()
{
    QFETCH(QString, kind);
    QFETCH(QString, sentence);
    // A process running as root can write into a read-only folder, so the failure would not occur.
    if (kind == "readonly" && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    const QString folder = m_folder->file("klasor");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/dosya.fdb";
    if (kind == "garbage") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 65536 bytes of 'x' make a file that exists but is no database.
        file.write(QByteArray(65536, 'x'));
    }
    if (kind == "readonly")
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    try {
        Connection connection;
        // The read-only case has to create, since making a file is what the folder forbids; the
        // other cases open a path that is absent or holds garbage.
        if (kind == "readonly")
            connection.create(TestDatabases::parameters(path));
        else
            connection.open(TestDatabases::parameters(path));
        QFAIL("the database opened");
    } catch (const fb::Error &error) {
        QVERIFY2(error.displayText().contains(sentence),
                 qPrintable(error.displayText() + "\n" + error.text()));
        // The detail carries the engine text, which names the file.
        QVERIFY(error.detail().contains("dosya.fdb"));
    }
    // Write permission comes back so the folder can be removed along with the rest of the
    // TestFolder.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestConnection::newDatabaseFollowsTheUmask()
{
    // umask 0027 clears group write and every bit for others: a file requested with 0666 ends up
    // 0640. The old mask is restored right after create, before any check can leave the function.
    const mode_t saved = ::umask(0027);
    Connection connection;
    const QString path = m_folder->file("maske.fdb");
    connection.create(TestDatabases::parameters(path));
    ::umask(saved);
    struct stat info
    {};
    // stat must succeed on the new file.
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the permission bits are compared.
    QCOMPARE(info.st_mode & 0777, mode_t(0640));
}

void TestConnection::addressesTellLocalFromServer_data()
{
    // Expected parts of each address; host and port are empty for a local one.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("absolute") << "/srv/veri"
                              << ""
                              << ""
                              << "/srv/veri";
    QTest::newRow("relative") << "veri/DATA"
                              << ""
                              << ""
                              << "veri/DATA";
    // A colon after a path starting with './' is expected not to make a host.
    QTest::newRow("colon in a local name") << "./a:b"
                                           << ""
                                           << ""
                                           << "./a:b";
    // A one-letter name before the colon is expected to be a Windows drive, not a host.
    QTest::newRow("windows drive") << "C:/Veri"
                                   << ""
                                   << ""
                                   << "C:/Veri";
    QTest::newRow("host") << "sunucu:/srv/veri"
                          << "sunucu"
                          << ""
                          << "/srv/veri";
    QTest::newRow("host and port") << "127.0.0.1/3050:/srv/veri"
                                   << "127.0.0.1"
                                   << "3050"
                                   << "/srv/veri";
    // The part after '/' may be a service name as well as a number.
    QTest::newRow("host and service") << "sunucu/gds_db:C:/Veri"
                                      << "sunucu"
                                      << "gds_db"
                                      << "C:/Veri";
    // An IPv6 host is bracketed, so its own colons do not end the host.
    QTest::newRow("ipv6") << "[::1]/3050:/srv/veri"
                          << "[::1]"
                          << "3050"
                          << "/srv/veri";
}

void TestConnection::addressesTellLocalFromServer()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, path);
    const fb::DatabaseAddress parsed = fb::DatabaseAddress::parse(address);
    QCOMPARE(parsed.host, host);
    QCOMPARE(parsed.port, port);
    QCOMPARE(parsed.path, path);
    // An address is local exactly when it has no host.
    QCOMPARE(parsed.isLocal(), host.isEmpty());
    // serverPrefix plus path rebuilds the address exactly, so the prefix holds the host, the port
    // and both separators.
    QCOMPARE(parsed.serverPrefix() + parsed.path, address);
}

void TestConnection::turkishCollationOrderAndCaseSensitiveEquality()
{
    const QStringList names{"Çiçek", "Cam", "Işık", "İnci", "Zeytin", "Dağ", "Ilgaz", "Şule", "Su"};
    int id = 0;
    for (const QString &name : names)
        m_connection->execute("INSERT INTO T (ID, AD) VALUES (:ID, :AD)",
                              {{"ID", ++id}, {"AD", name}});
    Statement select(*m_connection, "SELECT AD FROM T ORDER BY AD");
    select.execute();
    QStringList sorted;
    while (select.next())
        sorted << select.value(0).toString();
    // Under tr_TR each Turkish letter follows its Latin base: Cam before Çiçek, Ilgaz and Işık
    // before İnci, Su before Şule.
    QCOMPARE(sorted,
             (QStringList{"Cam", "Çiçek", "Dağ", "Ilgaz", "Işık", "İnci", "Su", "Şule", "Zeytin"}));
    // 'cam' matches no row although 'Cam' was stored: the collation was created without a
    // case-insensitive attribute, so equality keeps case.
    QCOMPARE(
        m_connection->selectValue("SELECT COUNT(*) FROM T WHERE AD = :AD", {{"AD", "cam"}}).toInt(),
        0);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
