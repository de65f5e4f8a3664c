/*
 * Runs the command-line tool through CliRun against one demonstration company and compares what it
 * prints with the statement table and opening warnings computed in-process on the same company
 * database. initTestCase must run first. It creates the data folder, fills it with demonstration
 * data, fixes the day every command is asked about, and finds the company's database file, which
 * expectedTable and expectedWarnings open directly. Each data-driven test issues one command per
 * output format, and the json, csv and text outputs are checked in separate branches that return
 * early. badArguments checks that rejected input yields a given exit code and message and leaves
 * stdout empty.
 */
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/Formats.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "main/OpeningWarnings.h"
#include "main/StatementTable.h"
#include "support/CliRun.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// "pelvora-cli ekstre" and "pelvora-cli uyari" on a demonstration company, in every output
// format, checked against the statement table and the warnings list computed on the same
// database.
class TestCliStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void statementTableInEveryFormat_data();
    void statementTableInEveryFormat();
    void warningsInEveryFormat_data();
    void warningsInEveryFormat();
    void badArguments_data();
    void badArguments();

private:
    using Run = CliRun;
    // Thin wrapper so every test builds its command the same way; the result carries exit code,
    // stdout and stderr.
    static Run cli(const QStringList &arguments);
    QList<StatementTable::Row> expectedTable(StatementTable::Mode mode);
    QList<OpeningWarnings::Row> expectedWarnings();

    // Released in cleanupTestCase before fb::Runtime::shutdown, after every test has used the
    // folder.
    std::unique_ptr<TestFolder> m_folder;
    // Data folder path, passed as the argument right after the command name in every run.
    QString m_data;
    // The company database file, opened directly by expectedTable and expectedWarnings to compute
    // the expected values.
    QString m_companyFile;
    QDate m_date; // the last day of this month, inside the demonstration data's year
    // m_date in the program's date format, passed as --tarih so the tool and the in-process
    // computation use the same day.
    QString m_dateText;
};

TestCliStatements::Run TestCliStatements::cli(const QStringList &arguments)
{
    return CliRun::run(arguments);
}

void TestCliStatements::initTestCase()
{
    TestDatabases::initialise();
    const QDate today = QDate::currentDate();
    // Uses the current month's last day, e.g. a run on 2024-02-10 gives 2024-02-29;
    // warningsInEveryFormat relies on the month's last day.
    m_date = QDate(today.year(), today.month(), today.daysInMonth());
    m_dateText = Formats::date(m_date);
    m_folder = std::make_unique<TestFolder>();
    m_data = m_folder->file("veri");
    // Each setup command must exit 0 before the next; a failure stops the whole test case, since
    // every test reads this data.
    Run run = cli({"init", m_data, "--firma", "ÖRNEK", "--unvan", "Örnek Ltd.", "--kullanici", "A",
                   "--sifre", "b"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = cli({"demo", m_data, "--firma", "ÖRNEK", "--tohum", "11"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const DataFolder folder(m_data);
    // Takes the first company the folder lists with default connection settings and keeps the full
    // path of its database file.
    m_companyFile =
        folder.companyDatabase(folder.companies(ConnectionSettings::defaults()).first().stem);
}

void TestCliStatements::cleanupTestCase()
{
    m_folder.reset();
    fb::Runtime::shutdown();
}

QList<StatementTable::Row> TestCliStatements::expectedTable(StatementTable::Mode mode)
{
    // Opens a separate data module on the company file, so the expected table does not depend on
    // the tool's own connection.
    TFrm_DataModule module;
    module.Database.setParameters(TestDatabases::parameters(m_companyFile));
    module.Database.open();
    QList<StatementTable::Row> table;
    // Built with the PerCard method and sorted by cut-off, because the tests compare rows by
    // position with the tool's output.
    StatementTable::build(module, mode, m_date, table, StatementTable::Method::PerCard);
    StatementTable::sortByCutOff(table);
    module.Database.close();
    return table;
}

QList<OpeningWarnings::Row> TestCliStatements::expectedWarnings()
{
    TFrm_DataModule module;
    module.Database.setParameters(TestDatabases::parameters(m_companyFile));
    module.Database.open();
    // Returned unfiltered; the test splits the rows into the due and cut-off lists for m_date
    // itself.
    const QList<OpeningWarnings::Row> rows = OpeningWarnings::build(module, m_date);
    module.Database.close();
    return rows;
}

void TestCliStatements::statementTableInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("mainOnly");
    // Six rows in all: each of the three formats with both card modes.
    for (const QString format : {"metin", "csv", "json"}) {
        QTest::addRow("%s, main and supplementary cards", qPrintable(format)) << format << false;
        QTest::addRow("%s, main cards only", qPrintable(format)) << format << true;
    }
}

void TestCliStatements::statementTableInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(bool, mainOnly);
    QStringList arguments{"ekstre",  m_data,     "--firma", "ÖRNEK",
                          "--tarih", m_dateText, "--bicim", format};
    if (mainOnly)
        arguments << "--sadece-asil";
    const Run run = cli(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<StatementTable::Row> expected = expectedTable(
        mainOnly ? StatementTable::Mode::MainOnly : StatementTable::Mode::MainAndSupplementary);
    // More than two rows are required so that an empty or near-empty output cannot pass the row
    // comparisons.
    QVERIFY(expected.size() > 2);

    if (format == "json") {
        // The JSON output is an array with one object per row, in the same order as the expected
        // table.
        const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject object = rows.at(i).toObject();
            // Each object must have exactly FieldCount keys, so an extra or a missing field fails
            // here.
            QCOMPARE(QStringList(object.keys()).size(), int(StatementTable::FieldCount));
            for (int field = 0; field < StatementTable::FieldCount; ++field) {
                const QString name = StatementTable::fieldName(field);
                const QVariant value = StatementTable::fieldValue(expected[i], field);
                const QJsonValue written = object.value(name);
                // Nulls and empty strings must be written as JSON null, dates as yyyy-MM-dd, other
                // strings verbatim, and numbers within 0.005, e.g. a written 100.004 against
                // 100.00 passes.
                if (value.isNull() ||
                    (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                    QVERIFY2(written.isNull(), qPrintable(name));
                else if (value.typeId() == QMetaType::QDate)
                    QCOMPARE(written.toString(), value.toDate().toString("yyyy-MM-dd"));
                else if (value.typeId() == QMetaType::QString)
                    QCOMPARE(written.toString(), value.toString());
                else
                    QVERIFY2(written.isDouble() &&
                                 qAbs(written.toDouble() - value.toDouble()) < 0.005,
                             qPrintable(name));
            }
        }
        return;
    }

    // Eighteen columns in output order; "Hesap Kesim" and "Son Ödeme" each appear twice, so they
    // are matched by position, not by name.
    const QStringList captions{"Kredi Kartı Açıklama",
                               "Kart No",
                               "Önceki Hesap Kesim",
                               "Hesap Kesim",
                               "Son Ödeme",
                               "Kart Sahibi",
                               "Kart Limiti",
                               "Önceki Bakiye",
                               "Harcama",
                               "Ödeme",
                               "Hesap Kesim",
                               "Hesap Kesim Kalan Gün",
                               "Son Ödeme",
                               "Son Ödeme Kalan Gün",
                               "Taksit",
                               "Genel Bakiye",
                               "Kart Ekstre",
                               "Açık Limit"};
    // Every card's row carries its dates and amounts in the program's formats.
    const auto expectedCells = [](const StatementTable::Row &row) {
        return QStringList{row.description,
                           Formats::date(row.previousCutOff),
                           Formats::date(row.cutOff),
                           Formats::date(row.dueDate),
                           Formats::money(row.spendings),
                           Formats::money(row.payments),
                           row.dueDaysText,
                           Formats::money(row.overallBalance),
                           Formats::money(row.statementAmount),
                           Formats::money(row.openLimit)};
    };
    // Empty lines are dropped, so blank separators in the text output do not shift the line
    // positions used below.
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    if (format == "csv") {
        // CSV has one header line of the captions joined with ';', then one line per card.
        QCOMPARE(lines.first(), captions.join(';'));
        QCOMPARE(lines.size(), expected.size() + 1);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QStringList cells = lines.at(i + 1).split(';');
            QCOMPARE(cells.size(), captions.size());
            // Columns 0, 2, 3, 4, 8, 9, 13, 15, 16 and 17 must match the ten cells from
            // expectedCells, in that order.
            QCOMPARE((QStringList{cells[0], cells[2], cells[3], cells[4], cells[8], cells[9],
                                  cells[13], cells[15], cells[16], cells[17]}),
                     expectedCells(expected[i]));
            // Column 10 is empty exactly when only main cards are listed or the row has no cut-off
            // days left; column 12 is empty only in main-only mode.
            QCOMPARE(cells[10].isEmpty(), mainOnly || !expected[i].cutOffDaysLeft);
            QCOMPARE(cells[12].isEmpty(), mainOnly);
        }
        return;
    }

    QVERIFY2(lines.at(0) == "Firma: ÖRNEK - Örnek Ltd.", qPrintable(lines.at(0)));
    QVERIFY(lines.at(1).contains(mainOnly ? "Sadece Asıl Kart" : "Asıl ve Ek Kart"));
    QVERIFY(lines.at(1).contains(m_dateText));
    const QString header = lines.at(2);
    qsizetype at = 0;
    // Each search starts where the previous caption ended, so the captions must appear in this
    // order, repeated ones included.
    for (const QString &caption : captions) { // every caption, in order
        at = header.indexOf(caption, at);
        QVERIFY2(at >= 0, qPrintable(caption));
        at += caption.size();
    }
    // Four leading lines, one per card and a footer, e.g. 5 cards make 10 lines.
    QCOMPARE(lines.size(), 4 + expected.size() + 1);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString line = lines.at(4 + i);
        for (const QString &cell : expectedCells(expected[i]))
            QVERIFY2(line.contains(cell), qPrintable(line + " lacks " + cell));
    }
    double spendings = 0;
    for (const StatementTable::Row &row : expected)
        spendings += row.spendings;
    // The footer starts with the record count and shows the sum of every row's spendings in money
    // format.
    QVERIFY(lines.last().startsWith(QString("Kayıt : %1").arg(expected.size())));
    QVERIFY(lines.last().contains(Formats::money(spendings)));
}

void TestCliStatements::warningsInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    // One row per output format; each run asks for the same day.
    for (const QString format : {"metin", "csv", "json"})
        QTest::newRow(qPrintable(format)) << format;
}

void TestCliStatements::warningsInEveryFormat()
{
    QFETCH(QString, format);
    // Both lists come from the same rows, filtered for m_date, so their sizes set how many entries
    // each section of the output must have.
    const QList<OpeningWarnings::Row> rows = expectedWarnings();
    const QList<OpeningWarnings::Row> due =
        OpeningWarnings::filtered(rows, OpeningWarnings::Tab::Due, m_date);
    const QList<OpeningWarnings::Row> cutOff =
        OpeningWarnings::filtered(rows, OpeningWarnings::Tab::CutOff, m_date);
    // The demonstration company has a card with cut-off day 31: on a month's last day it is listed.
    QVERIFY(!cutOff.isEmpty());
    const Run run =
        cli({"uyari", m_data, "--firma", "ÖRNEK", "--tarih", m_dateText, "--bicim", format});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString dueTitle = "Son Ödeme Günü Gelen Kartlar";
    const QString cutOffTitle = "Hesap Kesim Günü Gelen Kartlar";

    if (format == "json") {
        // JSON output is an object keyed by the two section titles, each holding an array of
        // cards.
        const QJsonObject sections = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(sections.value(dueTitle).toArray().size(), due.size());
        const QJsonArray listed = sections.value(cutOffTitle).toArray();
        QCOMPARE(listed.size(), cutOff.size());
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const QJsonObject object = listed.at(i).toObject();
            // Cut-off entries are compared in order; every listed card must have its cut-off on
            // the requested day, written as yyyy-MM-dd.
            QCOMPARE(object.value("KART_ID").toInteger(), cutOff[i].cardId);
            QCOMPARE(object.value("HESAP_KESIM").toString(), m_date.toString("yyyy-MM-dd"));
            QCOMPARE(object.value("KART_ACIKLAMA").toString(), cutOff[i].description);
        }
        return;
    }
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    if (format == "csv") {
        QCOMPARE(lines.first(),
                 QString("Liste;Açıklama;Kart No;Kart Adı;Kart Sahibi;Banka Adı;Kart Türü"));
        // One header line, then the due rows and the cut-off rows, each line starting with its
        // section title; the last line is the last cut-off card, so that section comes last.
        QCOMPARE(lines.size(), 1 + due.size() + cutOff.size());
        QCOMPARE(lines.filter(QRegularExpression("^" + cutOffTitle + ";")).size(), cutOff.size());
        QVERIFY(lines.last().startsWith(cutOffTitle + ";" + cutOff.last().description + ";" +
                                        cutOff.last().cardNumber));
        return;
    }
    // Each text section heading carries its count in parentheses; the due heading must come after
    // the first line and before the cut-off heading.
    const qsizetype dueAt = lines.indexOf(QString("%1 (%2)").arg(dueTitle).arg(due.size()));
    const qsizetype cutOffAt =
        lines.indexOf(QString("%1 (%2)").arg(cutOffTitle).arg(cutOff.size()));
    QVERIFY2(dueAt > 0 && cutOffAt > dueAt, qPrintable(run.out));
    for (const OpeningWarnings::Row &row : cutOff)
        QVERIFY(run.out.mid(run.out.indexOf(cutOffTitle)).contains(row.cardNumber));
}

void TestCliStatements::badArguments_data()
{
    // "{data}" is replaced by the data folder in badArguments; exit code 2 marks wrong usage, 1 a
    // company that is not found.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no company code")
        << QStringList{"ekstre", "{data}"} << 2 << "--firma ile firma kodu";
    QTest::newRow("impossible date")
        << QStringList{"ekstre", "{data}", "--firma", "ÖRNEK", "--tarih", "31.02.2024"} << 2
        << "Geçersiz tarih: 31.02.2024";
    QTest::newRow("unknown format")
        << QStringList{"uyari", "{data}", "--firma", "ÖRNEK", "--bicim", "xml"} << 2
        << "Geçersiz biçim: xml";
    QTest::newRow("mode option on the warnings")
        << QStringList{"uyari", "{data}", "--firma", "ÖRNEK", "--sadece-asil"} << 2
        << "Bilinmeyen seçenek: --sadece-asil";
    // The data folder argument is left out; "--firma" alone does not count as the folder.
    QTest::newRow("no folder") << QStringList{"uyari", "--firma", "ÖRNEK"} << 2
                               << "Veri klasörü belirtilmedi";
    QTest::newRow("unknown company") << QStringList{"ekstre", "{data}", "--firma", "YOK"} << 1
                                     << "'YOK' kodlu firma bulunamadı.";
}

void TestCliStatements::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    arguments.replaceInStrings("{data}", m_data);
    const Run run = cli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Usage errors also print the usage line for the command given, e.g. "Kullanım: pelvora-cli
    // ekstre".
    if (exitCode == 2)
        QVERIFY2(run.err.contains("Kullanım: pelvora-cli " + arguments.first()),
                 qPrintable(run.err));
    // No failing run may write anything to stdout.
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliStatements)
#include "tst_cli_statements.moc"
