/*
 * Runs the liste command of the command-line program on a company filled by the demo command, then
 * reads each written file back to check its header, its row count and its sum row. The expected
 * captions come from ListDefinitions, flattened by captionsOf in band order, and hasFooter tells
 * whether the file ends in a sum row. initTestCase picks a card and a period inside that card's
 * value dates. The data-driven slot swaps these into its argument placeholders. Refusals are
 * checked by exit code, by message, and by no output file being left.
 */
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/Formats.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "main/ListDefinitions.h"
#include "reports/XlsReader.h"
#include "support/CliRun.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// "pelvora-cli liste" on a demonstration company: every list of the main window written with
// its grid's columns, the rows and footer sums checked against the database, CSV by extension,
// and wrong arguments refused in Turkish without a file.
class TestCliList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyListIsWrittenWithItsColumns_data();
    void everyListIsWrittenWithItsColumns();
    void movementsFooterMatchesTheDatabase();
    void badArguments_data();
    void badArguments();
    void unwritableOutputIsAnError();

private:
    using Run = CliRun;
    static Run cli(const QStringList &arguments);
    QVariant value(const QString &sql, const QVariantMap &parameters = {}) const;

    std::unique_ptr<TestFolder> m_folder;
    QString m_data;
    QString m_companyFile;
    QString m_card; // an active card with spendings and payments
    QString m_from; // a period of that card's spendings
    QString m_to;
};

namespace {

// The captions a file shows for a list: visible columns, left, middle and right band.
QStringList captionsOf(const ListDefinition &list)
{
    QStringList captions;
    // Bands form the outer loop, so columns sort by band first and by list order second. For
    // example, visible columns A (Middle), B (Left) and C (Right) give B, A, C.
    for (const GridColumn::Band band :
         {GridColumn::Band::Left, GridColumn::Band::Middle, GridColumn::Band::Right})
        for (const GridColumn &column : list.columns)
            if (column.visible && column.band == band)
                captions << column.caption;
    return captions;
}

// True when any visible column carries a footer. Such a list ends its file with one sum row, which
// the row counts below subtract.
bool hasFooter(const ListDefinition &list)
{
    for (const GridColumn &column : list.columns)
        if (column.visible && column.footer != GridColumn::Footer::None)
            return true;
    return false;
}

} // namespace

TestCliList::Run TestCliList::cli(const QStringList &arguments)
{
    // Each call goes through CliRun; the exitCode, out and err of the result are all the checks
    // read.
    return CliRun::run(arguments);
}

QVariant TestCliList::value(const QString &sql, const QVariantMap &parameters) const
{
    // Opened and closed around each question: the command's own engine needs the file alone.
    fb::Connection connection;
    connection.open(TestDatabases::parameters(m_companyFile));
    const QVariant result = connection.selectValue(sql, parameters);
    connection.close();
    return result;
}

void TestCliList::initTestCase()
{
    TestDatabases::initialise();
    m_folder = std::make_unique<TestFolder>();
    m_data = m_folder->file("veri");
    Run run = cli({"init", m_data, "--firma", "ÖRNEK", "--unvan", "Örnek Ltd.", "--kullanici", "A",
                   "--sifre", "b"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The demo command fills the company made by init; the queries below pick their card and dates
    // from what it stored.
    run = cli({"demo", m_data, "--firma", "ÖRNEK", "--tohum", "7"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const DataFolder folder(m_data);
    m_companyFile =
        folder.companyDatabase(folder.companies(ConnectionSettings::defaults()).first().stem);
    // The lowest active card ID with at least one spending and one payment, so the card lists
    // below have rows to write.
    m_card = value("select first 1 k.ID from KREDI_KARTI k where k.AKTIF = 1 and exists "
                   "(select 1 from KREDI_KART_HARCAMA h where h.KART_ID = k.ID) and exists "
                   "(select 1 from KREDI_KART_ODEME o where o.KART_ID = k.ID) order by k.ID")
                 .toString();
    QVERIFY(!m_card.isEmpty());
    // The middle third of the card's value dates: some spendings inside, some outside.
    const QDate first =
        value("select min(VALOR) from KREDI_KART_HARCAMA where KART_ID = :K", {{"K", m_card}})
            .toDate();
    const QDate last =
        value("select max(VALOR) from KREDI_KART_HARCAMA where KART_ID = :K", {{"K", m_card}})
            .toDate();
    // Example: 1 Jan 2024 to 31 Mar 2024 is 90 days, so third is 30 and the period runs from 31
    // Jan to 1 Mar. Both ends are kept as strings because they go on the command line.
    const qint64 third = first.daysTo(last) / 3;
    m_from = Formats::date(first.addDays(third));
    m_to = Formats::date(last.addDays(-third));
}

void TestCliList::cleanupTestCase()
{
    m_folder.reset();
    fb::Runtime::shutdown();
}

void TestCliList::everyListIsWrittenWithItsColumns_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("countSql"); // the rows expected, empty when not counted here
    // CARD, FROM and TO are placeholders that the test slot replaces with the values initTestCase
    // chose.
    QTest::newRow("harcama of a card in a period")
        << "harcama" << QStringList{"--kart", "CARD", "--baslangic", "FROM", "--bitis", "TO"}
        << "harcama.xls"
        << "select count(*) from KREDI_KART_HARCAMA where KART_ID = :K and VALOR between :F "
           "and :T";
    // The upper-case .CSV must still produce a CSV file. The reading branch below treats it as CSV
    // because it does not end in lower-case .xls.
    QTest::newRow("harcama of a card, every row as CSV")
        << "harcama" << QStringList{"--kart", "CARD"} << "harcama.CSV"
        << "select count(*) from KREDI_KART_HARCAMA where KART_ID = :K";
    QTest::newRow("odeme of a card") << "odeme" << QStringList{"--kart", "CARD"} << "odeme.xls"
                                     << "select count(*) from KREDI_KART_ODEME where KART_ID = :K";
    QTest::newRow("kart-hareket") << "kart-hareket" << QStringList{"--kart", "CARD"}
                                  << "kart-hareket.xls"
                                  << "select count(*) from KREDI_KART_HAREKET where KART_ID = :K";
    QTest::newRow("kalan-taksit from a date")
        << "kalan-taksit" << QStringList{"--kart", "CARD", "--baslangic", "FROM"} << "kalan.xls"
        << "select count(*) from KREDI_KART_HARCAMA where KART_ID = :K and VALOR >= :F";
    // One row is expected for each active card.
    QTest::newRow("hesap-kesim") << "hesap-kesim" << QStringList{} << "hesap.xls"
                                 << "select count(*) from KREDI_KARTI where AKTIF = 1";
    // An empty count means only the header and the reported row count are checked for this list.
    QTest::newRow("kart-toplam") << "kart-toplam" << QStringList{} << "toplam.xls"
                                 << "";
    QTest::newRow("hareketler")
        << "hareketler" << QStringList{} << "hareketler.csv"
        << "select count(*) from KREDI_KART_HAREKET h join KREDI_KARTI k on k.ID = h.KART_ID "
           "where k.AKTIF = 1";
    QTest::newRow("harcamalar")
        << "harcamalar" << QStringList{} << "harcamalar.xls"
        << "select count(*) from KREDI_KART_HARCAMA h join KREDI_KARTI k on k.ID = h.KART_ID "
           "where k.AKTIF = 1";
    QTest::newRow("taksit of a year") << "taksit" << QStringList{"--yil", "2024"} << "taksit.xls"
                                      << "";
}

void TestCliList::everyListIsWrittenWithItsColumns()
{
    QFETCH(QString, list);
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QFETCH(QString, countSql);
    // Placeholders are filled here with the card and period found in initTestCase.
    options.replaceInStrings("CARD", m_card);
    options.replaceInStrings("FROM", m_from);
    options.replaceInStrings("TO", m_to);
    const QString path = m_folder->file(file);
    const Run run =
        cli(QStringList{"liste", m_data, "--firma", "ÖRNEK", "--liste", list, "--cikti", path} +
            options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // byName must know every list name used in these rows; a null definition fails the row.
    const ListDefinition *definition = ListDefinitions::byName(list);
    QVERIFY(definition);
    const QStringList captions = captionsOf(*definition);
    const int footer = hasFooter(*definition) ? 1 : 0;

    int rows = 0;
    if (file.endsWith(".xls")) {
        XlsReader reader(path);
        // The file must hold exactly one sheet, with the captions in band order across row 0.
        QCOMPARE(reader.status(), FREEXL_OK);
        QCOMPARE(reader.sheetCount(), 1u);
        reader.select(0);
        QStringList header;
        for (int c = 0; c < captions.size(); ++c)
            header << reader.text(0, c);
        QCOMPARE(header, captions);
        // The header row and any sum row are not data. For example, 12 sheet rows with a footer
        // give 10 rows.
        rows = int(reader.rowCount()) - 1 - footer;
    } else {
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The file must begin with the UTF-8 byte order mark. Those three bytes are cut off before
        // the text is split on CRLF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        QCOMPARE(lines.first(), captions.join(';'));
        // For example, "H\r\nR1\r\nR2\r\n" splits into H, R1, R2 and one empty piece, so 4 - 2
        // gives 2 rows.
        rows = int(lines.size()) - 2 - footer; // the header, and nothing after the last break
    }
    // The count the command reports must equal the data rows counted in the file.
    QVERIFY2(run.out.contains(QString("%1 satır yazıldı").arg(rows)), qPrintable(run.out));
    if (!countSql.isEmpty()) {
        // Every parameter any query might use. The dates are parsed back from the same strings
        // that were given on the command line.
        const QVariantMap all{{"K", m_card},
                              {"F", Formats::parseDate(m_from).value()},
                              {"T", Formats::parseDate(m_to).value()}};
        QVariantMap parameters;
        // Each query is given only the parameters it names with a colon.
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (countSql.contains(":" + it.key()))
                parameters.insert(it.key(), it.value());
        const int expected = value(countSql, parameters).toInt();
        // An expected count of zero would let an empty file pass, so the chosen card and period
        // must yield rows.
        QVERIFY(expected > 0);
        QCOMPARE(rows, expected);
    }
}

void TestCliList::movementsFooterMatchesTheDatabase()
{
    const QString path = m_folder->file("toplamlar.xls");
    // The sum row of this list must equal the database sums of HARCAMA and ODEME over the
    // movements of active cards.
    const Run run = cli({"liste", m_data, "--liste", "hareketler", "--cikti", path});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString activeMovements = " from KREDI_KART_HAREKET h join KREDI_KARTI k on "
                                    "k.ID = h.KART_ID where k.AKTIF = 1";
    const double spent = value("select sum(h.HARCAMA)" + activeMovements).toDouble();
    const double paid = value("select sum(h.ODEME)" + activeMovements).toDouble();
    const QStringList captions = captionsOf(*ListDefinitions::byName("hareketler"));
    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    // The last row of the sheet is the sum row.
    const unsigned footer = reader.rowCount() - 1;
    // Columns are located by their position among the captions, which follows the file's column
    // order because captionsOf uses the same band order. QCOMPARE compares the doubles fuzzily.
    QCOMPARE(reader.number(footer, captions.indexOf("Harcama")), spent);
    QCOMPARE(reader.number(footer, captions.indexOf("Ödeme")), paid);
}

void TestCliList::badArguments_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    const QString out = "--cikti";
    // Each row leaves out or spoils one thing and gives the part of the message that must appear.
    QTest::newRow("no list") << QStringList{out, "x.xls"} << "--liste ile liste verilmelidir";
    QTest::newRow("unknown list") << QStringList{"--liste", "yok", out, "x.xls"}
                                  << "Bilinmeyen liste: yok";
    QTest::newRow("no output") << QStringList{"--liste", "hareketler"} << "--cikti ile .xls";
    QTest::newRow("another extension")
        << QStringList{"--liste", "hareketler", out, "x.pdf"} << "--cikti ile .xls ya da .csv";
    QTest::newRow("card list without a card")
        << QStringList{"--liste", "harcama", out, "x.xls"} << "harcama listesi için --kart";
    QTest::newRow("card on a list of every card")
        << QStringList{"--liste", "hareketler", "--kart", "1", out, "x.xls"} << "--kart yalnızca";
    QTest::newRow("half a period")
        << QStringList{"--liste", "odeme", "--kart", "1", "--baslangic", "01.01.2024", out, "x.xls"}
        << "birlikte verilmelidir";
    // Both dates are present, but 31.02.2024 is not a real day, so the command refuses it.
    QTest::newRow("impossible date")
        << QStringList{"--liste",    "odeme",   "--kart",     "1", "--baslangic",
                       "31.02.2024", "--bitis", "01.03.2024", out, "x.xls"}
        << "Geçersiz tarih: 31.02.2024";
    QTest::newRow("period backwards")
        << QStringList{"--liste",    "odeme",   "--kart",     "1", "--baslangic",
                       "02.03.2024", "--bitis", "01.03.2024", out, "x.xls"}
        << "Başlangıç tarihi bitiş tarihinden sonra olamaz";
    QTest::newRow("year on another list")
        << QStringList{"--liste", "hareketler", "--yil", "2024", out, "x.xls"}
        << "--yil yalnızca taksit";
    // A card number that is not active is refused as an argument error, exit code 2, like the rows
    // above.
    QTest::newRow("card that does not exist")
        << QStringList{"--liste", "harcama", "--kart", "999999", out, "x.xls"}
        << "999999 numaralı etkin bir kart yok";
}

void TestCliList::badArguments()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    // The bare file names are pointed into the test folder, so the existence checks after the run
    // look at the very paths that were given.
    options.replaceInStrings("x.xls", m_folder->file("x.xls"));
    options.replaceInStrings("x.pdf", m_folder->file("x.pdf"));
    const Run run = cli(QStringList{"liste", m_data} + options);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refused command line must leave no output file behind.
    QVERIFY(!QFile::exists(m_folder->file("x.xls")));
    QVERIFY(!QFile::exists(m_folder->file("x.pdf")));
}

void TestCliList::unwritableOutputIsAnError()
{
    // The yok subfolder is never created, so the file cannot be written. That is a runtime failure
    // with exit code 1, unlike the argument errors with 2, and it must leave no file.
    const QString path = m_folder->file("yok/liste.xls");
    const Run run = cli({"liste", m_data, "--liste", "hareketler", "--cikti", path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QString("Dosya yazılamadı: %1").arg(path)), qPrintable(run.err));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestCliList)
#include "tst_cli_list.moc"
