/*
 * Drives the report menu's reports end to end on a company with known sums, both through the main
 * window and through the command-line tool, and checks each report's printed texts against one
 * shared table of expectations. initTestCase builds the same fixture twice: once in a data folder
 * made by the tool's init command, and once in the registry and company files that openWindow logs
 * into. Window tests act on modal windows through onNextModal, which polls from the event loop
 * while a menu action's window is open, and collectNextPreview gathers the prepared texts of a
 * report preview. Command-line tests run the tool and read the PDF it writes through pdftotext.
 */
#include "calendar/StatementCalendar.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "main/PrintMenu.h"
#include "main/TFRMANAFORM.h"
#include "main/tabs/InstalmentReportTab.h"
#include "main/tabs/PaymentListTab.h"
#include "main/tabs/PeriodFilter.h"
#include "main/tabs/SpendingListTab.h"
#include "reports/TFrm_Rapor_Filtre.h"
#include "reports/designer/DataTree.h"
#include "reports/designer/DesignCanvas.h"
#include "reports/designer/DesignDocument.h"
#include "reports/designer/PropertyInspector.h"
#include "reports/designer/ReportDesigner.h"
#include "reports/designer/TFRMTANIMLIRAPOR.h"
#include "reports/engine/PreparedReport.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"
#include "support/CliRun.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/VerticalGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <memory>

// The seven reports of the report menu on a company with known sums, through the menu and its
// filter window and through "pelvora-cli rapor": what each report holds and leaves out, the
// filter window's dates and flag, the rights, and the yearly instalment tab that shares the
// reports' dataset.
//
// Card 1 "ANA KART" is a main card with supplementary card 2; main card 3 is passive and its
// supplementary card 4 is active. The period is 16.02.2023-15.03.2023. Before it card 1 spent
// 1.000,00 and paid 400,00 (carried balance 600,00); in it card 1 spent 250,50 + 11,11 (on the
// first day) and paid 100,00 + 5,00 (on the last), card 2 spent 75,25 and paid 50,00.
class TestReportMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void cliWritesEachReport_data();
    void cliWritesEachReport();
    void cliRefusesWrongCommandLines_data();
    void cliRefusesWrongCommandLines();

    void menuHoldsTheReportsInOrder();
    void menuRunsEachReport_data();
    void menuRunsEachReport();
    void filterWindowDatesAndFlag_data();
    void filterWindowDatesAndFlag();
    void cancelRunsNothing();
    void failingQueryKeepsTheFilterWindowOpen();
    void withoutTheRightNothingRuns();
    void reportLeavesTheYearlyTabEmptyUntilItListsAgain();
    void newReportFromTheDesignerPrintsTheCompanysCards();

private:
    using Run = CliRun;
    // Returns the tool's exit code together with its standard output and error, as CliRun::run
    // gives them.
    static Run cli(const QStringList &arguments);
    static void insertFixture(fb::Connection &connection);
    static QString pdfText(const QString &path);
    void openWindow(const QString &user = QStringLiteral("ADMIN"));
    // Runs `check` on the next modal window, from the event loop.
    void onNextModal(std::function<void(QWidget *)> check);
    // The texts of the next preview, which is closed.
    void collectNextPreview(QStringList &texts);
    // Finds a print-menu action by its caption, or nullptr when no action has that caption.
    QAction *menuItem(const QString &caption) const;

    std::unique_ptr<TestFolder> m_folder;
    // The data folder that the tool's init command creates in initTestCase and that every rapor
    // run reads.
    QString m_data;
    // The registry and company files the window logs into, both filled in initTestCase.
    QString m_registryFile;
    QString m_companyFile;
    std::unique_ptr<TestContext> m_program;
    // A QPointer, so it reads null once the window has been destroyed.
    QPointer<TFRMANAFORM> m_window;
    // Owns the polling timers of onNextModal until cleanup, so a watcher outlives the call that
    // started it.
    std::vector<std::unique_ptr<QTimer>> m_watchers;
};

namespace {

// The reports' period, shared by the fixture, the window's tabs and the tool's --baslangic and
// --bitis options.
const QDate periodStart(2023, 2, 16);
const QDate periodEnd(2023, 3, 15);

QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

// Each expected text is in `texts`, each absent one is not, and the ordered ones come in
// their order.
void checkTexts(const QString &texts, const QStringList &expected, const QStringList &absent,
                const QStringList &ordered)
{
    for (const QString &text : expected)
        QVERIFY2(texts.contains(text),
                 qPrintable(QStringLiteral("missing %1 in:\n%2").arg(text, texts)));
    for (const QString &text : absent)
        QVERIFY2(!texts.contains(text), qPrintable(QStringLiteral("unexpected %1").arg(text)));
    // Starts before any index, so a first ordered text at 0 passes while an absent one, for which
    // indexOf gives -1, fails.
    qsizetype last = -1;
    for (const QString &text : ordered) {
        // indexOf finds the first occurrence, so a text printed more than once is placed by its
        // first appearance.
        const qsizetype at = texts.indexOf(text);
        QVERIFY2(at > last, qPrintable(QStringLiteral("%1 out of order in:\n%2").arg(text, texts)));
        last = at;
    }
}

// What the reports print for the period 16.02.2023-15.03.2023 and card 1, through the menu and
// through the CLI alike (the monthly list, which counts from today, aside).
struct Expectation
{
    QString command; // pelvora-cli rapor --rapor
    QString item;    // the menu item
    // Describes the case; joined to the command or the menu item, it names each data row.
    QString row;
    QStringList expected;
    // absent lists the texts the report must not print; ordered lists the texts that must appear
    // in this order, each by its first occurrence.
    QStringList absent;
    QStringList ordered;
};

// One entry per report that the menu and the tool print alike; each data function adds the monthly
// instalment list itself, since the menu counts it from the fixed today and the tool from the real
// date.
QList<Expectation> expectations()
{
    // Statement sums for card 1: carried 1.000,00 − 400,00 = 600,00; spent 250,50 + 11,11 =
    // 261,61; closing 600,00 + 261,61 − 100,00 − 5,00 = 756,61. The general total adds card 2:
    // 261,61 + 75,25 = 336,86 spent and 100,00 + 5,00 + 50,00 = 155,00 paid.
    return {
        {"harcama",
         "Harcama Listesi",
         "the card's spendings by value date, both ends included",
         {"ANA KART", "MARKET", "250,50", "SINIR VALÖR"},
         {"ESKİ ALIŞVERİŞ", "GEÇ VALÖR", "EK KART YAKIT", "TAKSİT NİSAN"},
         {}},
        {"odeme",
         "Ödeme Listesi",
         "the card's payments, both ends included",
         {"ANA KART", "HAVALE", "100,00", "SINIR ÖDEME"},
         {"ESKİ ÖDEME", "EK KART ÖDEME"},
         {}},
        {"kart-ekstre",
         "Kart Hesap Ekstresi",
         "carried balance, the card alone, spendings by value date",
         {"600,00", "MARKET", "SINIR VALÖR", "HAVALE", "SINIR ÖDEME", "261,61", "756,61",
          "16.02.2023", "15.03.2023"},
         {"EK KART YAKIT", "EK KART ÖDEME", "ESKİ ALIŞVERİŞ", "GEÇ VALÖR"},
         {}},
        {"taksit-genel",
         "Taksit Genel Rapor",
         "instalments from the period's start, by description, a purchase's by date",
         {"TAKSİT KASIM", "TAKSİT NİSAN", "TAKSİT OCAK"},
         {"MARKET", "TAKSİT ESKİ"},
         {"TAKSİT KASIM", "TAKSİT NİSAN", "TAKSİT OCAK", "TV 1.taksit", "TV 2.taksit",
          "TV 3.taksit", "TV 4.taksit"}},
        {"genel-hareket",
         "Genel Hareket Raporu",
         "supplementary cards under their main card, no passive main card",
         {"MARKET", "SINIR VALÖR", "EK KART YAKIT", "HAVALE", "SINIR ÖDEME", "EK KART ÖDEME"},
         {"PASİF", "ESKİ ALIŞVERİŞ", "GEÇ VALÖR"},
         {}},
        {"genel-toplam",
         "Genel Toplam Raporu",
         "one row per active main card with its supplementary cards",
         {"ANA KART", "336,86", "155,00", "600,00"},
         {"PASİF"},
         {}},
    };
}

} // namespace

void TestReportMenu::initTestCase()
{
    TestDatabases::initialise();
    m_folder = std::make_unique<TestFolder>();

    // The CLI's data folder.
    m_data = m_folder->file("veri");
    // init creates the data folder with company ÖRNEK and one user, and it must succeed before the
    // company database below can be opened.
    const Run run = cli({"init", m_data, "--firma", "ÖRNEK", "--unvan", "Örnek Ltd.", "--kullanici",
                         "A", "--sifre", "b"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const DataFolder folder(m_data);
    fb::Connection connection;
    // The company database is found through the first company that the data folder lists under the
    // default connection settings.
    connection.open(TestDatabases::parameters(
        folder.companyDatabase(folder.companies(ConnectionSettings::defaults()).first().stem)));
    insertFixture(connection);
    connection.close();

    // The window's databases.
    m_registryFile = m_folder->file("FIRMA.FDB");
    m_companyFile = m_folder->file("C1.FDB");
    fb::Connection registry;
    registry.open(TestDatabases::createRegistry(m_registryFile));
    // ADMIN is the user of every window test; YETKISIZ is the user of withoutTheRightNothingRuns.
    registry.execute("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI, YAZDIR) VALUES "
                     "(1, 'ADMIN', 'x', 'True', 'True')");
    registry.execute("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI, YAZDIR) VALUES "
                     "(2, 'YETKISIZ', 'x', 'False', 'true')");
    registry.commitRetaining();
    registry.close();
    fb::Connection company;
    company.open(TestDatabases::createCompany(m_companyFile));
    // The window's company gets the same fixture as the tool's, so one table of expectations fits
    // both.
    insertFixture(company);
    company.close();
}

void TestReportMenu::cleanupTestCase()
{
    // The folder holding the database files is dropped before fb::Runtime::shutdown.
    m_folder.reset();
    fb::Runtime::shutdown();
}

void TestReportMenu::cleanup()
{
    // Timers go first so that no watcher fires into a window being deleted; the window, built on
    // the program's context, goes before that context.
    m_watchers.clear();
    delete m_window;
    m_program.reset();
}

void TestReportMenu::insertFixture(fb::Connection &connection)
{
    // Card 1 is a main card with supplementary card 2, and passive main card 3 has active
    // supplementary card 4; all four share cut-off day 15 and due day 25.
    const QList<QVariantList> cards{{1, QVariant(), "ANA KART", 1},
                                    {2, 1, "EK KART", 1},
                                    {3, QVariant(), "PASİF KART", 0},
                                    {4, 3, "PASİFİN EKİ", 1}};
    for (const QVariantList &card : cards)
        connection.execute(
            "INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_ADI, KART_NO, "
            "KART_SAHIBI, HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, KART_LIMITI, AKTIF) VALUES (:ID, "
            ":EK, :A, :A, '4000 1234', 'AYŞE', 15, 25, 10000, :AKTIF)",
            {{"ID", card[0]}, {"EK", card[1]}, {"A", card[2]}, {"AKTIF", card[3]}});
    // The last three are instalments due from this month on, two months on and last month of
    // the real date: the CLI's monthly list counts from today.
    const QDate thisMonth = firstOfMonth(QDate::currentDate());
    // Spendings: card, main card, transaction date, value date, amount, text, plan, plan text.
    // "SINIR VALÖR" is valued on the period's first day after a transaction before it, "GEÇ
    // VALÖR" valued after the period for a transaction in it: the statement and the lists take
    // value dates. "TAKSİT ESKİ" is an instalment before every report's start.
    const QVariant none;
    const QList<QVariantList> spendings{
        {1, 1, QDate(2023, 1, 10), QDate(2023, 1, 10), 1000.0, "ESKİ ALIŞVERİŞ", none, none},
        {1, 1, QDate(2023, 1, 15), QDate(2023, 1, 15), 0.0, "TAKSİT ESKİ", 7, "0/3"},
        {1, 1, QDate(2023, 2, 10), periodStart, 11.11, "SINIR VALÖR", none, none},
        {1, 1, QDate(2023, 2, 20), QDate(2023, 2, 20), 250.5, "MARKET", none, none},
        {1, 1, periodEnd, QDate(2023, 3, 20), 22.22, "GEÇ VALÖR", none, none},
        {2, 1, QDate(2023, 3, 1), QDate(2023, 3, 1), 75.25, "EK KART YAKIT", none, none},
        {4, 3, QDate(2023, 3, 5), QDate(2023, 3, 5), 999.99, "PASİF EKİ HARCAMA", none, none},
        {3, 3, QDate(2023, 3, 6), QDate(2023, 3, 6), 33.33, "PASİF HARCAMA", none, none},
        {1, 1, QDate(2023, 4, 15), QDate(2023, 4, 15), 300.0, "TAKSİT NİSAN", 7, "1/3"},
        {1, 1, QDate(2023, 11, 15), QDate(2023, 11, 15), 300.0, "TAKSİT KASIM", 7, "2/3"},
        {1, 1, QDate(2024, 1, 15), QDate(2024, 1, 15), 300.0, "TAKSİT OCAK", 7, "3/3"},
        {1, 1, thisMonth, thisMonth, 10.0, "AYLIK BU AY", 8, "1/2"},
        {1, 1, thisMonth.addMonths(2), thisMonth.addMonths(2), 20.0, "AYLIK İKİ AY SONRA", 8,
         "2/2"},
        {1, 1, thisMonth.addMonths(-1), thisMonth.addMonths(-1), 30.0, "AYLIK GEÇEN AY", 9, "1/1"},
        // One purchase's instalments stored out of their order.
        {1, 1, QDate(2023, 6, 15), QDate(2023, 6, 15), 40.0, "TAKSİTLİ TV", 10, "TV 3.taksit"},
        {1, 1, QDate(2023, 4, 15), QDate(2023, 4, 15), 40.0, "TAKSİTLİ TV", 10, "TV 1.taksit"},
        {1, 1, QDate(2023, 7, 15), QDate(2023, 7, 15), 40.0, "TAKSİTLİ TV", 10, "TV 4.taksit"},
        {1, 1, QDate(2023, 5, 15), QDate(2023, 5, 15), 40.0, "TAKSİTLİ TV", 10, "TV 2.taksit"}};
    // TAKSIT_ID groups one plan's instalments, and KALAN_BORC_TAKSIT holds the instalment texts
    // the expectations look for, such as "TV 1.taksit".
    for (const QVariantList &spending : spendings)
        connection.execute(
            "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
            "HAREKET_TIPI, HARCAMA, ACIKLAMA, TAKSIT_ID, KALAN_BORC_TAKSIT) VALUES "
            "(GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), :KART, :ASIL, :TARIH, :VALOR, 'ALIŞVERİŞ', "
            ":TUTAR, :ACIKLAMA, :TAKSIT, :KALAN)",
            {{"KART", spending[0]},
             {"ASIL", spending[1]},
             {"TARIH", spending[2]},
             {"VALOR", spending[3]},
             {"TUTAR", spending[4]},
             {"ACIKLAMA", spending[5]},
             {"TAKSIT", spending[6]},
             {"KALAN", spending[7]}});
    // Every payment is stored with main card 1 in ASIL_KART_ID, card 2's too: 400,00 before the
    // period, then 100,00 and 5,00 on card 1 and 50,00 on card 2 within it.
    const QList<QVariantList> payments{{1, QDate(2023, 1, 20), 400.0, "ESKİ ÖDEME"},
                                       {1, QDate(2023, 3, 1), 100.0, "HAVALE"},
                                       {1, periodEnd, 5.0, "SINIR ÖDEME"},
                                       {2, QDate(2023, 3, 2), 50.0, "EK KART ÖDEME"}};
    for (const QVariantList &payment : payments)
        connection.execute(
            "INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, HAREKET_TIPI, "
            "ODEME, ACIKLAMA) VALUES (GEN_ID(GEN_KREDI_KART_ODEME_ID, 1), :KART, 1, :TARIH, "
            "'NAKİT ÖDEME', :TUTAR, :ACIKLAMA)",
            {{"KART", payment[0]},
             {"TARIH", payment[1]},
             {"TUTAR", payment[2]},
             {"ACIKLAMA", payment[3]}});
    // Commits the fixture before the connection is closed and the tool or the window opens the
    // file.
    connection.commitRetaining();
}

TestReportMenu::Run TestReportMenu::cli(const QStringList &arguments)
{
    return CliRun::run(arguments);
}

QString TestReportMenu::pdfText(const QString &path)
{
    QProcess process;
    // The argument "-" makes pdftotext write the text to standard output, which is read back whole
    // once the process finishes or 60 seconds pass.
    process.start(QStandardPaths::findExecutable("pdftotext"), {path, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestReportMenu::cliWritesEachReport_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("ordered");
    // The tool gets the same period the window's reports use, written as dd.MM.yyyy.
    const QStringList period{"--baslangic", "16.02.2023", "--bitis", "15.03.2023"};
    for (const Expectation &report : expectations()) {
        QStringList options{"--rapor", report.command};
        // The card reports take --kart 1; the general reports cover every active main card and
        // take no card.
        if (!report.command.startsWith("genel"))
            options << "--kart"
                    << "1";
        // taksit-genel takes only a start date (cliRefusesWrongCommandLines checks that it refuses
        // --bitis), so it gets only the first two options.
        options << (report.command == "taksit-genel" ? period.mid(0, 2) : period);
        QTest::newRow(qPrintable(report.command + ": " + report.row))
            << options << report.expected << report.absent << report.ordered;
    }

    // The monthly list counts from today's month; by date also across a new year.
    const QDate thisMonth = firstOfMonth(QDate::currentDate());
    const QStringList byMonth{"AYLIK BU AY", "AYLIK İKİ AY SONRA"};
    QTest::newRow("taksit-aylik: from this month on, by date")
        << QStringList{"--rapor", "taksit-aylik", "--kart", "1"} << byMonth
        << QStringList{"AYLIK GEÇEN AY", "TAKSİT NİSAN", "TAKSİT ESKİ"} << byMonth;
    // Without dates, the period a card change gives the lists: cut-off day 15.
    const std::optional<StatementCalendar::Period> listPeriod =
        StatementCalendar::listPeriod(15, QDate::currentDate());
    QVERIFY(listPeriod);
    QStringList inPeriod{listPeriod->from.toString("dd.MM.yyyy"),
                         listPeriod->to.toString("dd.MM.yyyy")};
    QStringList outOfPeriod{"MARKET"};
    // Each real-date instalment is expected when its value date lies inside that period and absent
    // otherwise; MARKET, dated 2023, is expected absent.
    for (const auto &[valor, text] : {std::pair{thisMonth, "AYLIK BU AY"},
                                      {thisMonth.addMonths(2), "AYLIK İKİ AY SONRA"},
                                      {thisMonth.addMonths(-1), "AYLIK GEÇEN AY"}})
        (valor >= listPeriod->from && valor <= listPeriod->to ? inPeriod : outOfPeriod) << text;
    QTest::newRow("kart-ekstre: the card's list period without dates")
        << QStringList{"--rapor", "kart-ekstre", "--kart", "1"} << inPeriod << outOfPeriod
        << QStringList{};
}

void TestReportMenu::cliWritesEachReport()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, ordered);
    // Without pdftotext the PDF cannot be read, so the case is skipped rather than failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext yok");
    // One PDF per report, named after the --rapor value.
    const QString output = m_folder->file(options.at(1) + ".pdf");
    const Run run =
        cli(QStringList{"rapor", m_data, "--firma", "ÖRNEK", "--cikti", output} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The tool names the file it wrote on standard output.
    QVERIFY2(run.out.contains(output), qPrintable(run.out));
    checkTexts(pdfText(output), expected, absent, ordered);
}

void TestReportMenu::cliRefusesWrongCommandLines_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Each refusal exits with code 2 and names the problem on standard error.
    QTest::newRow("unknown report")
        << QStringList{"--rapor", "yok", "--kart", "1"} << 2 << "Bilinmeyen rapor: yok";
    QTest::newRow("card report without a card")
        << QStringList{"--rapor", "kart-ekstre"} << 2 << "--kart verilmelidir.";
    QTest::newRow("general report without a period")
        << QStringList{"--rapor", "genel-toplam"} << 2
        << "Genel raporlar için --baslangic ve --bitis verilmelidir.";
    // 31.02.2023 is no calendar date, so the tool refuses it and states the format it expects.
    QTest::newRow("a date that is none")
        << QStringList{"--rapor",    "genel-toplam", "--baslangic",
                       "31.02.2023", "--bitis",      "01.03.2023"}
        << 2 << "Geçersiz tarih: 31.02.2023 (GG.AA.YYYY olarak yazınız)";
    QTest::newRow("monthly list with a date")
        << QStringList{"--rapor", "taksit-aylik", "--kart", "1", "--baslangic", "01.03.2023"} << 2
        << "taksit-aylik raporu bu ayın ilk gününden başlar";
    QTest::newRow("instalment report with an end date")
        << QStringList{"--rapor", "taksit-genel", "--kart", "1", "--bitis", "01.03.2023"} << 2
        << "taksit-genel raporu yalnız --baslangic alır.";
    QTest::newRow("a card that does not exist")
        << QStringList{"--rapor", "harcama", "--kart", "99"} << 2
        << "ÖRNEK firmasında 99 numaralı etkin bir kart yok.";
}

void TestReportMenu::cliRefusesWrongCommandLines()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString output = m_folder->file("hatali.pdf");
    const Run run =
        cli(QStringList{"rapor", m_data, "--firma", "ÖRNEK", "--cikti", output} + options);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refused command line writes no PDF.
    QVERIFY(!QFile::exists(output));
}

void TestReportMenu::openWindow(const QString &user)
{
    // Creates the settings folder under the test folder for this window's Settings.
    QDir(m_folder->path()).mkpath("Ayarlar");
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    // A fixed today of 20.03.2023, so the menu's monthly list starts on 01.03.2023 whatever the
    // real date is.
    m_program->context.setToday(QDate(2023, 3, 20));
    m_program->registry.IBDatabase.setParameters(TestDatabases::parameters(m_registryFile));
    m_program->registry.IBDatabase.open();
    QVERIFY(m_program->logIn(user));
    m_program->company.Database.setParameters(TestDatabases::parameters(m_companyFile));
    m_program->company.Database.open();
    m_window = new TFRMANAFORM(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Makes card 1 the current card; the card reports' expectations are card 1's texts.
    QVERIFY(m_program->company.Tbl_Kredi_Karti.locate("ID", 1));
    // The spending list on the period of the reports.
    PeriodFilter *period = m_window->Tab_Harcama->Grp_Tarih;
    // The card statement's filter window takes its dates from this period, as
    // filterWindowDatesAndFlag checks.
    period->setPeriod(StatementCalendar::Period{periodStart, periodEnd});
    period->Btn_Sorgula->click();
    // The payment list is queried on the same period, so both lists match the reports.
    m_window->Tab_Odeme->Grp_Tarih->setPeriod(StatementCalendar::Period{periodStart, periodEnd});
    m_window->Tab_Odeme->Grp_Tarih->Btn_Sorgula->click();
}

void TestReportMenu::onNextModal(std::function<void(QWidget *)> check)
{
    // Polls every 20 ms instead of waiting, because trigger does not return while the modal window
    // is open and only the event loop reaches that window.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QTimer *watcher = timer.get();
    connect(watcher, &QTimer::timeout, this, [this, watcher, check] {
        QWidget *modal = QApplication::activeModalWidget();
        // Only a window opened since the watcher started: not the one it was started from.
        if (!modal || modal->property("seen").toBool())
            return;
        modal->setProperty("seen", true);
        // Stops after the first new window, so each call handles exactly one window.
        watcher->stop();
        // Runs inside the modal window's event loop; check must close the window, or click a
        // button that does, so that trigger can return.
        check(modal);
    });
    // Marks the window that is modal now, such as the filter window while its preview is awaited,
    // so the watcher skips it.
    if (QWidget *current = QApplication::activeModalWidget())
        current->setProperty("seen", true);
    timer->start();
    m_watchers.push_back(std::move(timer));
}

void TestReportMenu::collectNextPreview(QStringList &texts)
{
    onNextModal([&texts](QWidget *modal) {
        // Closes the preview on every exit, also when the QVERIFY below returns early, so the
        // menu's trigger can return.
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *preview = qobject_cast<Reports::ReportPreview *>(modal);
        QVERIFY(preview);
        // Preparation is finished first so that prepared() holds the report's pages before their
        // texts are read.
        preview->finishPreparation();
        for (const Reports::PreparedPage &page : preview->prepared().pages)
            for (const Reports::PreparedItem &item : page.items)
                if (item.kind == Reports::PreparedItem::Text)
                    texts << item.text;
    });
}

QAction *TestReportMenu::menuItem(const QString &caption) const
{
    for (QAction *action : m_window->pm_yazdir->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

void TestReportMenu::menuHoldsTheReportsInOrder()
{
    openWindow();
    QStringList items;
    // Separators are written as "—" so the comparison also checks where each one stands.
    for (QAction *action : m_window->pm_yazdir->actions())
        items << (action->isSeparator() ? QString("—") : action->text());
    QCOMPARE(items,
             (QStringList{"Harcama Listesi", "Ödeme Listesi", "—", "Kart Hesap Ekstresi", "—",
                          "Taksit Genel Rapor", "Aylık Ödenecek Taksit Listesi", "—",
                          "Genel Hareket Raporu", "Genel Toplam Raporu", "—", "Çıktı Tasarla"}));
    // For ADMIN every item is enabled, the designer included.
    for (QAction *action : m_window->pm_yazdir->actions())
        QVERIFY(action->isEnabled());
}

void TestReportMenu::menuRunsEachReport_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("ordered");
    for (const Expectation &report : expectations())
        QTest::newRow(qPrintable(report.item + ": " + report.row))
            << report.item << report.expected << report.absent << report.ordered;
    // On 20.03.2023 the monthly list starts on 01.03.2023.
    QTest::newRow("Aylık Ödenecek Taksit Listesi: by date, each month with its year")
        << "Aylık Ödenecek Taksit Listesi"
        << QStringList{"TAKSİT OCAK", "TAKSİT NİSAN", "TAKSİT KASIM"}
        << QStringList{"MARKET", "TAKSİT ESKİ"}
        << QStringList{"Nisan 2023",   "TAKSİT NİSAN", "TV 1.taksit", "Mayıs 2023",
                       "TV 2.taksit",  "TV 3.taksit",  "TV 4.taksit", "Kasım 2023",
                       "TAKSİT KASIM", "Ocak 2024",    "TAKSİT OCAK"};
}

void TestReportMenu::menuRunsEachReport()
{
    QFETCH(QString, item);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, ordered);
    openWindow();
    MessageRecorder messages;
    QStringList texts;
    // The card statement and the two general reports open a filter window first; the other reports
    // go straight to their preview.
    const bool filtered = item == "Kart Hesap Ekstresi" || item.startsWith("Genel");
    if (filtered) {
        onNextModal([this, &texts](QWidget *modal) {
            const auto close = qScopeGuard([modal] { modal->close(); });
            auto *filter = qobject_cast<TFrm_Rapor_Filtre *>(modal);
            QVERIFY(filter);
            // The dates typed as a user types them; Enter leads from one row to the next and
            // on to "&Raporla".
            for (const QDate &date : {periodStart, periodEnd}) {
                // QTRY_VERIFY waits until a date editor has the focus, since it may not have it
                // yet when the callback runs.
                QTRY_VERIFY(qobject_cast<DateEdit *>(QApplication::focusWidget()));
                auto *editor = static_cast<DateEdit *>(QApplication::focusWidget());
                editor->selectAll();
                QTest::keyClicks(editor, date.toString("dd.MM.yyyy"));
                QTest::keyClick(editor, Qt::Key_Return);
            }
            QTRY_COMPARE(QApplication::focusWidget(), filter->Btn_Raporla);
            // The 50 ms wait shows that the focus stays on the button and is not taken back by an
            // editor opened later.
            QTest::qWait(50);
            QCOMPARE(QApplication::focusWidget(), filter->Btn_Raporla);
            // Armed before the click while the filter window is modal and so marked seen; the
            // preview that the click opens is the next new modal window.
            collectNextPreview(texts);
            filter->Btn_Raporla->click();
        });
    } else {
        collectNextPreview(texts);
    }
    // trigger returns only after the windows it opened are closed, so the checks below see the
    // finished run.
    menuItem(item)->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    QVERIFY(!texts.isEmpty());
    checkTexts(texts.join('\n'), expected, absent, ordered);
    // The report's own queries are closed with its preview; the filter flag is down.
    TFrm_DataModule &company = m_program->company;
    for (const Dataset *query : {&company.Tbl_Rapor, &company.Tbl_Rapor_Ust, &company.Tbl_Rapor_Alt,
                                 &company.Tbl_Rapor_Ozet})
        QVERIFY2(!query->isOpen(), qPrintable(query->name()));
    QVERIFY(!m_program->reports.isFilterActive());
}

void TestReportMenu::filterWindowDatesAndFlag_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("end");
    QTest::newRow("card statement: the spending list's period")
        << "Kart Hesap Ekstresi" << QVariant(periodStart) << QVariant(periodEnd);
    // The general reports' filter windows open with no dates filled in.
    QTest::newRow("general movements: empty") << "Genel Hareket Raporu" << QVariant() << QVariant();
    QTest::newRow("general totals: empty") << "Genel Toplam Raporu" << QVariant() << QVariant();
}

void TestReportMenu::filterWindowDatesAndFlag()
{
    QFETCH(QString, item);
    QFETCH(QVariant, start);
    QFETCH(QVariant, end);
    openWindow();
    bool checked = false;
    onNextModal([&](QWidget *modal) {
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *filter = qobject_cast<TFrm_Rapor_Filtre *>(modal);
        QVERIFY(filter);
        QCOMPARE(filter->windowTitle(), QString("Rapor"));
        QCOMPARE(filter->startDate(), start);
        QCOMPARE(filter->endDate(), end);
        // The filter flag is up only while the window is open; the test checks it is down again
        // once trigger returns.
        QVERIFY(m_program->reports.isFilterActive());
        // The editor is open on "Başlangıç Tarihi"; Enter moves to "Bitiş Tarihi", Down then
        // to "&Raporla".
        QCOMPARE(filter->Grd_Filtre->focusedRow(), 0);
        QTRY_VERIFY(qobject_cast<DateEdit *>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(filter->Grd_Filtre->focusedRow(), 1);
        QTRY_VERIFY(qobject_cast<DateEdit *>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), filter->Btn_Raporla);
        // And stays there: no editor opening later takes it back.
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), filter->Btn_Raporla);
        checked = true;
    });
    menuItem(item)->trigger();
    QVERIFY(checked);
    QVERIFY(!m_program->reports.isFilterActive());
}

void TestReportMenu::cancelRunsNothing()
{
    openWindow();
    Dataset &report = m_program->company.Tbl_Rapor;
    // Kept to show that cancelling leaves the report's statement as it was.
    const QStringList statementBefore = report.selectSql();
    bool cancelled = false;
    onNextModal([&](QWidget *modal) {
        auto *filter = qobject_cast<TFrm_Rapor_Filtre *>(modal);
        QVERIFY(filter);
        // Cancel closes the window itself, so no scope guard is needed here.
        filter->Btn_Iptal->click();
        cancelled = true;
    });
    menuItem("Kart Hesap Ekstresi")->trigger();
    QVERIFY(cancelled);
    QVERIFY(!m_program->reports.isFilterActive());
    QCOMPARE(report.selectSql(), statementBefore);
}

void TestReportMenu::failingQueryKeepsTheFilterWindowOpen()
{
    openWindow();
    MessageRecorder messages;
    bool stayed = false;
    onNextModal([&](QWidget *modal) {
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *filter = qobject_cast<TFrm_Rapor_Filtre *>(modal);
        QVERIFY(filter);
        // The connection is gone under the window (the datasets do not know yet): the
        // statement cannot open.
        m_program->company.Database.connection().close();
        filter->Btn_Raporla->click();
        // Exactly one failure message, with the connection error in its text or its detail.
        QCOMPARE(messages.shown().size(), size_t(1));
        QCOMPARE(messages.last().kind, Messages::Kind::Failure);
        QVERIFY2((messages.last().text + messages.last().detail).contains("bağlantısı açık değil"),
                 qPrintable(messages.last().text));
        // The window stays open and the flag stays up after the failure; the scope guard closes
        // the window afterwards.
        QVERIFY(filter->isVisible());
        QVERIFY(m_program->reports.isFilterActive());
        stayed = true;
    });
    menuItem("Genel Toplam Raporu")->trigger();
    QVERIFY(stayed);
    QVERIFY(!m_program->reports.isFilterActive());
}

void TestReportMenu::withoutTheRightNothingRuns()
{
    openWindow("YETKISIZ");
    MessageRecorder messages;
    // Spending list, card statement, general total and monthly list: items with and without a
    // filter window.
    for (const QString item : {"Harcama Listesi", "Kart Hesap Ekstresi", "Genel Toplam Raporu",
                               "Aylık Ödenecek Taksit Listesi"})
        menuItem(item)->trigger();
    // QStringList(4, text) holds four copies of the same text: one refusal per item.
    QCOMPARE(messages.texts(), QStringList(4, "Yetkiniz Yok !"));
    QCOMPARE(messages.last().caption, QString("Uyarı"));
    // No filter window was opened, so the flag never went up.
    QVERIFY(!m_program->reports.isFilterActive());
}

void TestReportMenu::reportLeavesTheYearlyTabEmptyUntilItListsAgain()
{
    openWindow();
    auto *yearly =
        qobject_cast<InstalmentReportTab *>(m_window->mainTab(TFRMANAFORM::KartTaksitRaporu));
    // Shows the yearly instalment tab and lists 2023, a year in which the fixture has instalments.
    m_window->Pc_Ana->setCurrentIndex(TFRMANAFORM::KartTaksitRaporu);
    yearly->Edt_Yil->setValue(2023);
    yearly->listele();
    QVERIFY(yearly->exportGrid()->rowCount() > 0);
    QStringList texts;
    collectNextPreview(texts);
    menuItem("Taksit Genel Rapor")->trigger();
    QVERIFY(!texts.isEmpty());
    // Running the instalment report empties the tab's grid, since the two share a dataset; listing
    // again fills it.
    QCOMPARE(yearly->exportGrid()->rowCount(), 0);
    yearly->Btn_Listele->click();
    QVERIFY(yearly->exportGrid()->rowCount() > 0);
}

void TestReportMenu::newReportFromTheDesignerPrintsTheCompanysCards()
{
    openWindow();
    // "Çıktı Tasarla" opens the design window on the template folder.
    QString folder;
    onNextModal([&folder](QWidget *modal) {
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *window = qobject_cast<TFRMTANIMLIRAPOR *>(modal);
        QVERIFY(window);
        folder = window->folder();
    });
    menuItem("Çıktı Tasarla")->trigger();
    // Canonical paths, so separators and links do not affect the comparison.
    QCOMPARE(QDir(folder).canonicalPath(),
             QDir(QCoreApplication::applicationDirPath() + "/Rapor").canonicalPath());

    // An empty page made into a list of the cards: a data band on Fr_Rapor with the card's
    // description dragged onto it from the data tree, saved.
    using namespace Reports::Designer;
    TFrm_DataModule_Rapor &reports = m_program->reports;
    // Links the name Fr_Rapor to the company's card data source, which the designer's data tree
    // then offers.
    reports.link("Fr_Rapor", &m_program->company.Ds_Kredi_Karti);
    // A temporary folder that is removed, along with the saved template, when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath("Kartlar.fr3");
    {
        // The designer exists only inside this block, so it is gone before the saved file is
        // loaded below.
        ReportDesigner designer(&reports, dir.path());
        designer.openFile(dir.filePath("*.fr3"));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // Adds a master data band, which the canvas then holds as its current band.
        designer.command("bant_TfrxMasterData")->trigger();
        DesignCanvas *canvas = designer.canvas();
        const NodePath band = canvas->currentBand();
        QVERIFY(!band.isEmpty());
        auto *dataSet = designer.inspector()->findChild<QComboBox *>("prop_DataSetName");
        QVERIFY(dataSet);
        dataSet->setCurrentText("Fr_Rapor");
        QTreeWidgetItem *field = designer.dataTree()->findItem("Fr_Rapor", "KART_ACIKLAMA");
        QVERIFY(field);
        std::unique_ptr<QMimeData> mime(designer.dataTree()->mimeData({field}));
        // A point 20 to the right of and 2 below the band's origin in scene coordinates, mapped to
        // viewport coordinates, so the drop aims at the band.
        const QPoint at = canvas->mapFromScene(canvas->bandOrigin(band) + QPointF(20, 2));
        // Enter, move and drop are sent in that order, as a real drag delivers them to the
        // viewport.
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &drop);
        // The drop placed exactly one object on the band before the document is saved.
        QCOMPARE(designer.document()->objects(band).size(), 1);
        designer.document()->save(file);
    }

    // Run as the program runs a report: the active cards of the company, the passive one not.
    Reports::Report report;
    report.load(file);
    // Registers the report data so that Fr_Rapor resolves to the card data when the report is
    // prepared.
    reports.registerWith(report);
    QStringList texts;
    for (const Reports::PreparedPage &page : report.prepare().pages)
        for (const Reports::PreparedItem &item : page.items)
            texts << item.text;
    // Active cards print, "PASİFİN EKİ" under the passive main card included; the passive card
    // itself does not.
    checkTexts(texts.join('\n'), {"ANA KART", "EK KART", "PASİFİN EKİ"}, {"PASİF KART"}, {});
}

QTEST_MAIN(TestReportMenu)
#include "tst_reportmenu.moc"
