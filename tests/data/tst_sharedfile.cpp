/*
 * Checks that the embedded engine lets separate processes write one company database at once while
 * this process stays attached. The test creates the company file, opens a watcher connection and
 * commits its first read, then starts two fb_writer processes from the test binary's folder, each
 * given the database path, a count of 200 and a label. Each writer must exit with code 0 and print
 * tamam; the watcher then counts 200 rows per label in KREDI_KART_HARCAMA and 400 in
 * KREDI_KART_HAREKET.
 */
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// Several copies of the program on one machine open the same company file at once with the
// embedded engine.
class TestSharedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void cleanupTestCase() { fb::Runtime::shutdown(); }
    void twoProcessesWriteOneCompanyAtOnce();
};

void TestSharedFile::twoProcessesWriteOneCompanyAtOnce()
{
    TestFolder folder;
    const fb::ConnectionParameters parameters =
        TestDatabases::createCompany(folder.file("ORTAK.FDB"));

    // This process stays attached too while the writers run.
    fb::Connection watcher;
    watcher.open(parameters);
    QCOMPARE(watcher.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
    // Commits the count so the watcher reads the writers' rows afresh once they finish.
    watcher.commitRetaining();

    const QString writer = QCoreApplication::applicationDirPath() + "/fb_writer";
    QProcess first, second;
    // Both writers start before either is waited on, so their writes overlap in time.
    first.start(writer, {parameters.database, "200", "birinci"});
    second.start(writer, {parameters.database, "200", "ikinci"});
    for (QProcess *process : {&first, &second}) {
        // Each writer gets up to 120000 ms, two minutes, to finish.
        QVERIFY(process->waitForFinished(120000));
        const QString output = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
        QVERIFY2(process->exitCode() == 0, qPrintable(output));
        QCOMPARE(output, QString("tamam"));
    }

    QCOMPARE(watcher
                 .selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA "
                              "WHERE ACIKLAMA = 'birinci'")
                 .toInt(),
             200);
    QCOMPARE(watcher
                 .selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA "
                              "WHERE ACIKLAMA = 'ikinci'")
                 .toInt(),
             200);
    // 400 is the 200 rows from each writer as seen through KREDI_KART_HAREKET.
    QCOMPARE(watcher.selectValue("SELECT COUNT(*) FROM KREDI_KART_HAREKET").toInt(), 400);
}

QTEST_GUILESS_MAIN(TestSharedFile)
#include "tst_sharedfile.moc"
