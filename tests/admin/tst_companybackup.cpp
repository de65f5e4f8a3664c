/*
 * Builds one data folder holding a company filled with demonstration data and backs that company
 * up once in initTestCase. The tests then restore that backup as new companies, feed it bad files
 * and codes, and break a backup on purpose. m_backup is shared by every test, so initTestCase must
 * run first. Restores add companies to the same folder, so later tests see the companies earlier
 * ones made; the refused-restore test therefore compares counts before and after rather than fixed
 * numbers. figures turns a whole database into sorted text lines, so two databases compare with a
 * single QCOMPARE.
 */
#include "data/CompanyBackup.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/DemoData.h"
#include "data/fb/Connection.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Services.h"
#include "data/fb/Statement.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

// A company's backup and its restore as a new company, on a real data folder filled with the
// demonstration data.
class TestCompanyBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theDefaultFileNameHoldsCodeDateAndTime();
    void aRestoredCompanyHasTheSameRowsSumsAndCounters();
    void aRefusedRestoreLeavesNothingBehind_data();
    void aRefusedRestoreLeavesNothingBehind();
    void aFailedBackupKeepsTheFileThatWasThere();

private:
    // The data folder is a subfolder of the temporary folder. Backup files written beside it
    // (DEMO.fbk, kesik.fbk and the others) are therefore not part of the data folder's file
    // listing, which aRefusedRestoreLeavesNothingBehind compares before and after.
    QString dataPath() const { return m_folder->file(QStringLiteral("Veri")); }
    // Built anew on each call, so every read sees the folder's current list of companies rather
    // than a stored one.
    DataFolder folder() const { return DataFolder(dataPath()); }
    CompanyBackup backups() const { return {folder(), ConnectionSettings::defaults()}; }
    // Per table its row count and the sum of every numeric column, and every generator's value.
    static QStringList figures(const QString &database);

    // Owns the temporary folder; cleanupTestCase resets it before the runtime is shut down.
    std::unique_ptr<TestFolder> m_folder;
    // Path of the one backup made in initTestCase, read by every restore test.
    QString m_backup;
};

void TestCompanyBackup::initTestCase()
{
    TestDatabases::initialise();
    m_folder = std::make_unique<TestFolder>();
    DataFolder::create(dataPath(),
                       {.code = QStringLiteral("DEMO"),
                        .title = QStringLiteral("Demo Ticaret"),
                        .userName = QStringLiteral("ADMIN"),
                        .password = QStringLiteral("gizli-1")},
                       ConnectionSettings::defaults());
    // create made exactly one company, so the list holds only DEMO here; first() needs a non-empty
    // list.
    const DataFolder::Company demo = folder().companies(ConnectionSettings::defaults()).first();
    fb::Connection company;
    company.open(ConnectionSettings::defaults().parametersFor(folder().companyDatabase(demo.stem)));
    DemoData::Options options;
    // A fixed date in the options, so each run fills the company from the same day.
    options.today = QDate(2024, 5, 15);
    DemoData::fill(company, options);
    company.close();

    m_backup = m_folder->file(QStringLiteral("DEMO.fbk"));
    backups().backup(demo, m_backup);
    // The backup must hold bytes: the truncated-file row later keeps two thirds of it, which would
    // say nothing about an empty file.
    QVERIFY(QFileInfo(m_backup).size() > 0);
}

void TestCompanyBackup::cleanupTestCase()
{
    // The folder goes first, then the runtime; every connection in these tests is a local object
    // that is already destroyed by then.
    m_folder.reset();
    fb::Runtime::shutdown();
}

// Lists the user tables' columns from the system tables and keeps, per table, those whose field
// type is numeric. It runs one SELECT COUNT(*), SUM(...) per table and writes "TABLE count sum
// sum...", then adds "GENERATOR value" for each user generator. The system queries order by name
// and QMap iterates by key, so two databases with the same schema give lines in the same order.
// Example: table T with numeric columns A and B, three rows and sums 10 and 20 gives "T 3 10 20".
QStringList TestCompanyBackup::figures(const QString &database)
{
    fb::Connection connection;
    connection.open(ConnectionSettings::defaults().parametersFor(database));
    // Numeric columns of the tables (no views): SMALLINT, INTEGER, BIGINT, FLOAT, DOUBLE.
    fb::Statement columns(
        connection,
        QStringLiteral("SELECT TRIM(r.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), "
                       "f.RDB$FIELD_TYPE FROM RDB$RELATIONS r "
                       "JOIN RDB$RELATION_FIELDS rf ON rf.RDB$RELATION_NAME = "
                       "r.RDB$RELATION_NAME "
                       "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                       "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL "
                       "ORDER BY 1, 2"));
    columns.execute();
    QMap<QString, QStringList> numeric;
    while (columns.next()) {
        const QString table = columns.value(0).toString();
        // Inserts the table with an empty list, so a table without numeric columns still gets its
        // COUNT(*) line.
        numeric[table];
        if (QList<int>{7, 8, 10, 16, 27}.contains(columns.value(2).toInt()))
            numeric[table] << columns.value(1).toString();
    }
    QStringList result;
    for (auto it = numeric.cbegin(); it != numeric.cend(); ++it) {
        QStringList sums{QStringLiteral("COUNT(*)")};
        for (const QString &column : it.value())
            sums << QStringLiteral("SUM(\"%1\")").arg(column);
        fb::Statement select(
            connection,
            QStringLiteral("SELECT %1 FROM \"%2\"").arg(sums.join(QLatin1Char(',')), it.key()));
        select.execute();
        // An aggregate query without GROUP BY returns exactly one row, so the result of next() is
        // not checked.
        select.next();
        QStringList values;
        for (int i = 0; i < sums.size(); ++i)
            values << select.value(i).toString();
        result << it.key() + QLatin1Char(' ') + values.join(QLatin1Char(' '));
    }
    fb::Statement generators(connection,
                             QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    generators.execute();
    while (generators.next()) {
        const QString name = generators.value(0).toString();
        result << name + QLatin1Char(' ') +
                      connection
                          .selectValue(QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE")
                                           .arg(name))
                          .toString();
    }
    return result;
}

void TestCompanyBackup::theDefaultFileNameHoldsCodeDateAndTime()
{
    // Seconds are dropped: 08:05:59 becomes "0805", and the date keeps its dashes.
    QCOMPARE(CompanyBackup::defaultFileName(QStringLiteral("DEMO"),
                                            QDateTime(QDate(2024, 3, 9), QTime(8, 5, 59))),
             QStringLiteral("DEMO_2024-03-09_0805.fbk"));
}

void TestCompanyBackup::aRestoredCompanyHasTheSameRowsSumsAndCounters()
{
    const QDateTime moment(QDate(2024, 5, 15), QTime(10, 11, 12));
    const DataFolder::Company restored = backups().restore(m_backup, QStringLiteral("KOPYA"),
                                                           QStringLiteral("Kopya Ticaret"), moment);
    // The stem comes from the moment: year 2024, then hour 10, minute 11 and second 12 of
    // 10:11:12.
    QCOMPARE(restored.stem, QStringLiteral("2024_10_11_12"));

    const QList<DataFolder::Company> companies = folder().companies(ConnectionSettings::defaults());
    // In declaration order this runs right after the default-name test, so only DEMO and the new
    // KOPYA exist.
    QCOMPARE(companies.size(), 2);
    QCOMPARE(companies.last().code, QStringLiteral("KOPYA"));
    QCOMPARE(companies.last().title, QStringLiteral("Kopya Ticaret"));
    QCOMPARE(companies.last().stem, restored.stem);

    const QStringList original = figures(folder().companyDatabase(companies.first().stem));
    // The trailing blank keeps longer table names with the same start out of the filter. A count
    // other than 0 shows the comparison below is not between two empty databases.
    QVERIFY(original.filter(QStringLiteral("KREDI_KART_HAREKET ")).size() == 1);
    QVERIFY(!original.filter(QStringLiteral("KREDI_KART_HAREKET "))
                 .first()
                 .startsWith(QStringLiteral("KREDI_KART_HAREKET 0 ")));
    QCOMPARE(figures(folder().companyDatabase(restored.stem)), original);

    // The same moment again: the stem is taken, so the next restore gets a name of its own.
    const DataFolder::Company second =
        backups().restore(m_backup, QStringLiteral("KOPYA2"), QString(), moment);
    // The same moment would give the same stem again, so the restore appends "_2". An empty title
    // is accepted.
    QCOMPARE(second.stem, QStringLiteral("2024_10_11_12_2"));
}

void TestCompanyBackup::aRefusedRestoreLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("truncated") << QStringLiteral("kesik.fbk") << QStringLiteral("YENI")
                               << QStringLiteral("Yedek geri yüklenemedi");
    QTest::newRow("not a backup") << QStringLiteral("bozuk.fbk") << QStringLiteral("YENI")
                                  << QStringLiteral("Yedek geri yüklenemedi");
    QTest::newRow("another database's backup")
        << QStringLiteral("kayit.fbk") << QStringLiteral("YENI")
        << QStringLiteral("bir firma veri tabanının yedeği değil");
    QTest::newRow("taken code") << QStringLiteral("DEMO.fbk") << QStringLiteral("DEMO")
                                << QStringLiteral("'DEMO' kodlu bir firma zaten var");
    QTest::newRow("empty code") << QStringLiteral("DEMO.fbk") << QStringLiteral("  ")
                                << QStringLiteral("Firma Kodu boş bırakılamaz");
    QTest::newRow("missing file") << QStringLiteral("yok.fbk") << QStringLiteral("YENI")
                                  << QStringLiteral("Yedek dosyası açılamadı");
}

void TestCompanyBackup::aRefusedRestoreLeavesNothingBehind()
{
    QFETCH(QString, file);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // Each data row reads the whole backup again and rewrites the bad files, so the rows do not
    // depend on each other.
    QFile whole(m_backup);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray backup = whole.readAll();
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile out(m_folder->file(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    // Keeps the first two thirds, e.g. 200000 of 300000 bytes, so the file starts like a real
    // backup but ends early.
    write(QStringLiteral("kesik.fbk"), backup.left(backup.size() * 2 / 3));
    // 4096 bytes of 'x': a file of the right suffix whose content is no backup at all.
    write(QStringLiteral("bozuk.fbk"), QByteArray(4096, 'x'));
    QFile registryBackup(m_folder->file(QStringLiteral("kayit.fbk")));
    QVERIFY(registryBackup.open(QIODevice::WriteOnly));
    // A genuine backup, but of the registry database, for the row that expects "not a company
    // database's backup".
    fb::Services::backup(ConnectionSettings::defaults().parametersFor(folder().registryDatabase()),
                         registryBackup, {});
    registryBackup.close();

    // Snapshot of the data folder's files and the company count, so anything a refused restore
    // leaves behind shows up afterwards.
    const QStringList files = QDir(dataPath()).entryList(QDir::Files, QDir::Name);
    const auto companies = folder().companies(ConnectionSettings::defaults()).size();
    try {
        backups().restore(m_folder->file(file), code, QStringLiteral("Yeni"),
                          QDateTime(QDate(2024, 6, 1), QTime(9, 0, 0)));
        // Reached only if restore returns instead of throwing.
        QFAIL("the restore was not refused");
    } catch (const ProgramError &error) {
        // The expected text need only be part of the message; the full message is printed when it
        // is not.
        QVERIFY2(error.displayText().contains(message), qPrintable(error.displayText()));
    }
    QCOMPARE(QDir(dataPath()).entryList(QDir::Files, QDir::Name), files);
    QCOMPARE(folder().companies(ConnectionSettings::defaults()).size(), companies);
}

void TestCompanyBackup::aFailedBackupKeepsTheFileThatWasThere()
{
    const QString file = m_folder->file(QStringLiteral("eski.fbk"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski yedek");
    old.close();
    // A company whose stem has no database file, so the backup is expected to throw ProgramError
    // after eski.fbk has been written with known content.
    const DataFolder::Company missing{0, QStringLiteral("YOK"), QString(),
                                      QStringLiteral("2000_00_00_00")};
    QVERIFY_THROWS_EXCEPTION(ProgramError, backups().backup(missing, file));
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The earlier content is intact, so a failed backup does not leave a truncated or replaced
    // file.
    QCOMPARE(old.readAll(), QByteArray("eski yedek"));
}

QTEST_GUILESS_MAIN(TestCompanyBackup)
#include "tst_companybackup.moc"
