/*
 * Creates a company database per test in a fresh folder, inserts cards and spendings with SQL, and
 * checks what CategoryChart draws from Tbl_Kart_Dagilim and InstalmentChart from Tbl_Rapor. The
 * charts are built on the datasets before these are read, so what they draw follows the datasets
 * as they are opened, moved, refreshed or closed. readDistribution moves the card list to a card
 * and reads its distribution, and readYear reopens the report dataset on the yearly instalment
 * procedure. The choice to hide a chart goes through Settings into the startup file and is checked
 * through ChartSettings, through newly built charts and as the file's bytes.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "main/CardListQueries.h"
#include "main/OpeningWarnings.h"
#include "main/charts/CategoryChart.h"
#include "main/charts/ChartSettings.h"
#include "main/charts/InstalmentChart.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/Messages.h"
#include "ui/charts/BarChart.h"
#include "ui/charts/PieChart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <memory>

using Spendings = QList<QPair<QString, double>>;
// What a row of a test does with the module's datasets.
using Step = std::function<void(TFrm_DataModule &)>;
// Lets a Step lambda be stored in a QTest data column.
Q_DECLARE_METATYPE(Step)

// The category donut and the yearly instalment bars over a real company database: what they
// draw from the main window's datasets as those are read, moved, closed and reused, and the
// user's choice to hide them, kept in Acilis.ini.
class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    // Shuts the database runtime down once, after every cleanup has released its database.
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void donutShowsTheCardsCategories_data();
    void donutShowsTheCardsCategories();
    void donutFollowsTheCardAndTheClose();
    void longLegendScrollsInALowPanel();
    void barsStackTheYearsInstalmentsPerCard();
    void barsAreEmptyForOtherRowsOfTheSameDataset_data();
    void barsAreEmptyForOtherRowsOfTheSameDataset();
    void hidingIsRememberedInAcilisIni();

private:
    void execute(const QString &sql, const QVariantMap &parameters = {});
    void addSpendings(int card, const Spendings &spendings, int instalmentPlan = 0,
                      const QDate &valueDate = QDate(2023, 3, 10));
    // The distribution over all the card's spendings, as "Tümünü Listele" reads it.
    void readDistribution(int card);
    void readYear(int year);
    Settings settings() const { return m_program->context.settings(); }
    static QStringList labels(const PieChart *pie);

    // Created in init and dropped in cleanup, so every test starts with its own folder, settings
    // and database.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    // Points into m_program, so it is valid only between init and cleanup.
    TFrm_DataModule *m_dm = nullptr;
    // Spending IDs restart at 1 for each test, whose database is new.
    int m_nextSpending = 1;
};

void TestCharts::init()
{
    m_folder = std::make_unique<TestFolder>();
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    // Settings are rooted in the Ayarlar folder, which has to exist first.
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    m_dm = &m_program->company;
    m_dm->Database.setParameters(TestDatabases::createCompany(m_folder->file("C1.FDB")));
    m_dm->Database.open();
    m_nextSpending = 1;
    // The yearly view lists active cards in the order of their descriptions.
    const QList<QVariantList> cards{{1, "ANA KART", 1}, {2, "BANKA KARTI", 1}, {3, "CEP", 0}};
    for (const QVariantList &card : cards)
        execute("INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_NO, HESAP_KESIM_TARIHI, "
                "SON_ODEME_TARIHI, KART_LIMITI, AKTIF) VALUES (:ID, :ACIKLAMA, '4000 1234', 5, "
                "15, 10000, :AKTIF)",
                {{"ID", card[0]}, {"ACIKLAMA", card[1]}, {"AKTIF", card[2]}});
    // Commits the cards while keeping the transaction, so datasets opened later read them.
    m_dm->Database.commitRetaining();
}

void TestCharts::cleanup()
{
    // m_dm points into the context, and the context holding the open database goes before the
    // folder it lives in.
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestCharts::execute(const QString &sql, const QVariantMap &parameters)
{
    // Runs on the data module's own connection, the database its datasets read.
    m_dm->Database.connection().execute(sql, parameters);
}

void TestCharts::addSpendings(int card, const Spendings &spendings, int instalmentPlan,
                              const QDate &valueDate)
{
    // Each spending gets the next ID; card and main card are the same, and transaction and value
    // dates share valueDate.
    for (const auto &[category, amount] : spendings)
        execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
                "HAREKET_TIPI, HARCAMA, NEVI, TAKSIT_ID) VALUES (:ID, :KART, :KART, :VALOR, "
                ":VALOR, 'ALIŞVERİŞ', :TUTAR, :NEVI, :TAKSIT)",
                {{"ID", m_nextSpending++},
                 {"KART", card},
                 {"VALOR", valueDate},
                 {"TUTAR", amount},
                 {"NEVI", category.isEmpty() ? QVariant() : QVariant(category)},
                 {"TAKSIT", instalmentPlan}});
    m_dm->Database.commitRetaining();
}

void TestCharts::readDistribution(int card)
{
    Dataset &cards = m_dm->Tbl_Kredi_Karti;
    // Opens the card list only when it is closed, so later calls move within the open list.
    if (!cards.isOpen())
        cards.open();
    QVERIFY(cards.locate("ID", card));
    // Called after locate, so it reads the distribution of the card just located.
    CardListQueries::distribution(*m_dm, std::nullopt);
}

void TestCharts::readYear(int year)
{
    Dataset &report = m_dm->Tbl_Rapor;
    // Closing first lets the new SQL and year take effect at the open, which the chart then sees
    // as a new list.
    report.close();
    report.setSelectSql({"select * from SP_TAKSIT_AYLIK(:p1)"});
    report.setParameter("p1", year);
    report.open();
}

QStringList TestCharts::labels(const PieChart *pie)
{
    QStringList result;
    // Each slice's tooltip, "label: amount (%share)", is collected so rows compare whole strings.
    for (int i = 0; i < pie->items().size(); ++i)
        result.append(pie->toolTipText(i));
    return result;
}

void TestCharts::donutShowsTheCardsCategories_data()
{
    QTest::addColumn<Spendings>("spendings");
    QTest::addColumn<QStringList>("slices");

    // 1.234,50 + 250,50 + 100 = 1.585: shares 77,89 %, 15,80 % and 6,31 %.
    QTest::newRow("largest first, amounts and shares in Turkish")
        << Spendings{{"GIDA", 60}, {"AKARYAKIT", 250.5}, {"GİYİM", 1234.5}, {"GIDA", 40}}
        << QStringList{"GİYİM: 1.234,50 (%77,9)", "AKARYAKIT: 250,50 (%15,8)",
                       "GIDA: 100,00 (%6,3)"};
    // A category whose cancellations outweigh its spendings, and one that nets to nothing,
    // take no slice and no part of the shares.
    QTest::newRow("cancelled and zero categories left out")
        << Spendings{{"GIDA", 300},     {"ELEKTRONİK", 500}, {"ELEKTRONİK", -800},
                     {"KIRTASİYE", 20}, {"KIRTASİYE", -20},  {"AKARYAKIT", 100}}
        << QStringList{"GIDA: 300,00 (%75,0)", "AKARYAKIT: 100,00 (%25,0)"};
    // The 500 without a category counts in no share, so GIDA alone is 100 %.
    QTest::newRow("spendings without a category left out")
        << Spendings{{"", 500}, {"GIDA", 50}} << QStringList{"GIDA: 50,00 (%100,0)"};
    // Eight categories fit without merging; of 360 in all, 80 is 22,2 %.
    QTest::newRow("eight categories, eight slices")
        << Spendings{{"A", 80}, {"B", 70}, {"C", 60}, {"D", 50},
                     {"E", 40}, {"F", 30}, {"G", 20}, {"H", 10}}
        << QStringList{"A: 80,00 (%22,2)", "B: 70,00 (%19,4)", "C: 60,00 (%16,7)",
                       "D: 50,00 (%13,9)", "E: 40,00 (%11,1)", "F: 30,00 (%8,3)",
                       "G: 20,00 (%5,6)",  "H: 10,00 (%2,8)"};
    // Ten categories: the seven largest, then the last three together (60 of 550).
    QTest::newRow("past the seventh together as Diğer")
        << Spendings{{"J", 10}, {"I", 20}, {"H", 30}, {"G", 40}, {"F", 50},
                     {"E", 60}, {"D", 70}, {"C", 80}, {"B", 90}, {"A", 100}}
        << QStringList{"A: 100,00 (%18,2)", "B: 90,00 (%16,4)",    "C: 80,00 (%14,5)",
                       "D: 70,00 (%12,7)",  "E: 60,00 (%10,9)",    "F: 50,00 (%9,1)",
                       "G: 40,00 (%7,3)",   "Diğer: 60,00 (%10,9)"};
    // With no positive total nothing is drawn, and the chart reports itself empty.
    QTest::newRow("only cancellations: nothing to draw")
        << Spendings{{"GIDA", -40}, {"AKARYAKIT", 0}} << QStringList{};
}

void TestCharts::donutShowsTheCardsCategories()
{
    QFETCH(Spendings, spendings);
    QFETCH(QStringList, slices);
    addSpendings(1, spendings);
    // Built before the read, so it draws when readDistribution opens the dataset.
    CategoryChart chart(m_dm->Tbl_Kart_Dagilim, settings());
    readDistribution(1);

    QCOMPARE(labels(chart.pie()), slices);
    QCOMPARE(chart.isEmpty(), slices.isEmpty());
    // The empty label's text is the same whether or not any rows are drawn.
    QCOMPARE(chart.Lbl_Bos->text(), QString("Harcama yok"));
    // The legend names the categories alone, every one of them.
    QCOMPARE(chart.pie()->legend().count(), slices.size());
    for (int i = 0; i < slices.size(); ++i)
        QCOMPARE(chart.pie()->items()[i].label, slices[i].section(':', 0, 0));
}

void TestCharts::donutFollowsTheCardAndTheClose()
{
    addSpendings(1, {{"GIDA", 100}});
    addSpendings(2, {{"AKARYAKIT", 200}, {"GIDA", 50}});
    CategoryChart chart(m_dm->Tbl_Kart_Dagilim, settings());
    // Nothing is drawn before the distribution dataset is first read.
    QVERIFY(chart.isEmpty());

    readDistribution(1);
    QCOMPARE(labels(chart.pie()), QStringList{"GIDA: 100,00 (%100,0)"});
    // The distribution is a detail of the card list: moving the card reads it again.
    QVERIFY(m_dm->Tbl_Kredi_Karti.locate("ID", 2));
    QCOMPARE(labels(chart.pie()),
             (QStringList{"AKARYAKIT: 200,00 (%80,0)", "GIDA: 50,00 (%20,0)"}));

    // Closing the dataset empties both the chart's state and the pie's items.
    m_dm->Tbl_Kart_Dagilim.close();
    QVERIFY(chart.isEmpty());
    QVERIFY(chart.pie()->items().isEmpty());

    // Hidden, it keeps its last picture until it is shown again, then draws the rows of then.
    chart.setChartShown(false);
    readDistribution(1);
    // Reading while hidden does not redraw, so the chart stays empty from the close.
    QVERIFY(chart.isEmpty());
    chart.setChartShown(true);
    QCOMPARE(labels(chart.pie()), QStringList{"GIDA: 100,00 (%100,0)"});
    QVERIFY(!chart.isEmpty());
}

void TestCharts::longLegendScrollsInALowPanel()
{
    addSpendings(1, {{"OFİS MALZEMESİ VE KIRTASİYE GİDERLERİ", 80},
                     {"AKARYAKIT İSTASYONU HARCAMALARI", 70},
                     {"KONAKLAMA VE SEYAHAT", 60},
                     {"ELEKTRONİK", 50},
                     {"GIDA", 40},
                     {"SAĞLIK", 30},
                     {"EĞİTİM", 20}});
    CategoryChart chart(m_dm->Tbl_Kart_Dagilim, settings());
    // 180 × 160 is too low for seven long legend names.
    chart.resize(180, 160);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    readDistribution(1);

    // Lower than its seven long names need: the chart keeps its height and scrolls.
    const PieChart *pie = chart.pie();
    QCOMPARE(pie->legend().count(), 7);
    // QTRY_VERIFY waits, because the scroll bar appears only once the layout has settled.
    QTRY_VERIFY(chart.View_Grafik->verticalScrollBar()->isVisible());
    QVERIFY(pie->height() >= pie->heightForWidth(pie->width()));
    QVERIFY(pie->height() > chart.View_Grafik->viewport()->height());
    // Every legend entry lies inside the pie, so none is clipped.
    for (int i = 0; i < 7; ++i)
        QVERIFY(QRectF(pie->rect()).contains(pie->legend().entryRect(i)));
}

void TestCharts::barsStackTheYearsInstalmentsPerCard()
{
    // March: 1.234,50 + 265,50 = 1.500, the highest stack. Spendings that are not instalments,
    // instalments of another year and inactive cards stay out.
    addSpendings(1, {{"GIDA", 1234.5}}, 1, QDate(2023, 3, 10));
    // April's 1000 lands at month index 3 of card 1.
    addSpendings(1, {{"GIDA", 1000}}, 1, QDate(2023, 4, 10));
    // Plan 0 on 10 May is not an instalment and stays out, leaving May at 0.
    addSpendings(1, {{"GIDA", 999}}, 0, QDate(2023, 5, 10));
    // A 2024 instalment stays out of 2023 and appears when 2024 is read.
    addSpendings(1, {{"GIDA", 999}}, 1, QDate(2024, 1, 10));
    addSpendings(2, {{"GIDA", 265.5}}, 2, QDate(2023, 3, 1));
    // Card 3 is inactive, so its instalment is left out even though it falls in March 2023.
    addSpendings(3, {{"GIDA", 999}}, 3, QDate(2023, 3, 1));
    InstalmentChart chart(m_dm->Tbl_Rapor, settings());
    readYear(2023);

    QVERIFY(!chart.isEmpty());
    const BarChart *bars = chart.bars();
    // Always twelve months, empty ones included.
    QCOMPARE(bars->categories(), (QStringList{"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem",
                                              "Ağu", "Eyl", "Eki", "Kas", "Ara"}));
    // One series per active card, in the order of their descriptions.
    QCOMPARE(bars->series().size(), 2);
    QCOMPARE(bars->series()[0].label, QString("ANA KART"));
    QCOMPARE(bars->series()[1].label, QString("BANKA KARTI"));
    const QList<double> first{0, 0, 1234.5, 1000, 0, 0, 0, 0, 0, 0, 0, 0};
    const QList<double> second{0, 0, 265.5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int month = 0; month < 12; ++month) {
        QCOMPARE(bars->series()[0].amounts[month].value, first[month]);
        QCOMPARE(bars->series()[1].amounts[month].value, second[month]);
    }
    // The highest stack is 1.500, so the axis runs from 0 to 1.500 in steps of 500.
    QCOMPARE(bars->axisLabels(), (QStringList{"0", "500", "1.000", "1.500"}));

    // The mouse over March's lower bar names the card, the month and the amount.
    chart.resize(640, 420);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(bars->totalText(2), QString("1.500"));
    // Series 0, month index 2: ANA KART's March bar, the lower one in the stack.
    const QPointF march = bars->barRect(0, 2).center();
    QMouseEvent move(QEvent::MouseMove, march, chart.bars()->mapToGlobal(march), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart.bars(), &move);
    QCOMPARE(QToolTip::text(), QString("ANA KART\nMart: 1.234,50"));

    // Another year's list replaces the bars.
    readYear(2024);
    // Both active cards keep a series, BANKA KARTI's all zeros; the highest stack is 999, so the
    // steps shrink to 200 and the axis ends at 1.000.
    QCOMPARE(bars->series().size(), 2);
    QCOMPARE(bars->series()[0].amounts[0].value, 999.0);
    QCOMPARE(bars->axisLabels(), (QStringList{"0", "200", "400", "600", "800", "1.000"}));
}

void TestCharts::barsAreEmptyForOtherRowsOfTheSameDataset_data()
{
    QTest::addColumn<Step>("use");

    // Moves Tbl_Rapor off the yearly list, as the row name says of the opening warnings.
    QTest::newRow("the opening warnings read their cards through it")
        << Step([](TFrm_DataModule &dm) { OpeningWarnings::build(dm, QDate(2023, 3, 20)); });
    QTest::newRow("card descriptions without months") << Step([](TFrm_DataModule &dm) {
        dm.Tbl_Rapor.close();
        // Rows with card names but no month columns must not be drawn as bars.
        dm.Tbl_Rapor.setSelectSql({"select kart_aciklama, kart_limiti from kredi_karti"});
        dm.Tbl_Rapor.open();
    });
    QTest::newRow("a year without instalments") << Step([](TFrm_DataModule &dm) {
        // fullRefresh keeps the procedure but asks for 2020, where no instalment exists, so no
        // series remain.
        dm.Tbl_Rapor.setParameter("p1", 2020);
        dm.Tbl_Rapor.fullRefresh();
    });
    QTest::newRow("closed") << Step([](TFrm_DataModule &dm) { dm.Tbl_Rapor.close(); });
}

void TestCharts::barsAreEmptyForOtherRowsOfTheSameDataset()
{
    QFETCH(Step, use);
    addSpendings(1, {{"GIDA", 100}}, 1, QDate(2023, 3, 10));
    InstalmentChart chart(m_dm->Tbl_Rapor, settings());
    readYear(2023);
    // Both active cards have a series before the step.
    QCOMPARE(chart.bars()->series().size(), 2);

    use(*m_dm);
    QVERIFY(chart.isEmpty());
    QVERIFY(chart.bars()->series().isEmpty());
    QCOMPARE(chart.Lbl_Bos->text(), QString("Taksit yok"));

    // Reading the year again draws the bars again, so the emptied chart still follows the dataset.
    readYear(2023);
    QVERIFY(!chart.isEmpty());
}

void TestCharts::hidingIsRememberedInAcilisIni()
{
    const QString file = settings().startupFile();
    {
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A section written beforehand, which saving the chart choices has to keep.
        ini.write("[VADE_LISTE]\nDURUM=True\n");
    }
    // With no chart section in the file, the donut counts as shown.
    QVERIFY(ChartSettings::isVisible(settings(), ChartSettings::Chart::Category));

    auto donut = std::make_unique<CategoryChart>(m_dm->Tbl_Kart_Dagilim, settings());
    QVERIFY(donut->isChartShown());
    QCOMPARE(donut->Btn_Grafik->toolTip(), QString("Grafiği Gizle"));
    // The click hides the chart, flips the tooltip and stores the choice.
    donut->Btn_Grafik->click();
    QVERIFY(!donut->isChartShown());
    QCOMPARE(donut->Btn_Grafik->toolTip(), QString("Grafiği Göster"));
    QVERIFY(!ChartSettings::isVisible(settings(), ChartSettings::Chart::Category));
    QVERIFY(ChartSettings::isVisible(settings(), ChartSettings::Chart::Instalment));
    // The other chart's choice and the earlier section are left untouched.
    QCOMPARE(settings().readStartupWarnings(), std::optional<bool>(true));

    // Built again, as at the next start, it opens hidden; the context menu hides the bars.
    donut = std::make_unique<CategoryChart>(m_dm->Tbl_Kart_Dagilim, settings());
    QVERIFY(!donut->isChartShown());
    // isVisibleTo is used because the chart itself is never shown on screen.
    QVERIFY(!donut->View_Grafik->isVisibleTo(donut.get()));
    InstalmentChart bars(m_dm->Tbl_Rapor, settings());
    QVERIFY(bars.isChartShown());
    QVERIFY(bars.bars()->actions().contains(bars.Act_Gizle));
    // The hide action sits on the bars with ActionsContextMenu, so a right click offers it.
    QCOMPARE(bars.bars()->contextMenuPolicy(), Qt::ActionsContextMenu);
    bars.Act_Gizle->trigger();
    // A chart built after the trigger reads the stored choice and opens hidden.
    QVERIFY(!InstalmentChart(m_dm->Tbl_Rapor, settings()).isChartShown());

    donut->Btn_Grafik->click();
    QVERIFY(ChartSettings::isVisible(settings(), ChartSettings::Chart::Category));
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The whole file: the earlier section kept, a blank line, then both chart keys.
    QCOMPARE(ini.readAll(), QByteArray("[VADE_LISTE]\nDURUM=True\n\n"
                                       "[GRAFIK]\nKATEGORI=True\nTAKSIT=False\n"));

    // A settings folder that cannot be written: the chart hides all the same and says why.
    MessageRecorder messages;
    // The YOK folder is never created, so the choice cannot be saved.
    CategoryChart elsewhere(m_dm->Tbl_Kart_Dagilim, Settings(m_folder->file("YOK")));
    elsewhere.Btn_Grafik->click();
    QVERIFY(!elsewhere.isChartShown());
    // Exactly one message tells why the choice was not saved.
    QCOMPARE(messages.shown().size(), size_t(1));
}

// Shows and exposes widgets, so a full QApplication is needed.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
