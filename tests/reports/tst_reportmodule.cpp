/*
 * Tests the module that gives a company data module's tables to the report engine under the names
 * templates use, and that answers the report variables. Each test builds its own company database
 * in a temporary folder, fills it with SQL, opens the tables and then links or registers them. The
 * first test prepares templates against the linked data sets and checks the printed texts in page
 * order. The variable test checks that names get an answer only after the filter is switched on.
 * The last test covers an absent template file.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "reports/engine/PreparedReport.h"
#include "reports/engine/Report.h"
#include "reports/engine/Template.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QTest>

// The report module hands the company module's data sources to the engine under the names
// templates read; moving through a master's rows moves the dataset, so its details follow.
class TestReportModule : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test, so the runtime is ready before a test creates its company
    // database.
    void initTestCase() { TestDatabases::initialise(); }
    // Runs once after every test, when each test's local data module has already been destroyed.
    void cleanupTestCase() { fb::Runtime::shutdown(); }
    void cardsWithTheirSpendings();
    void variablesOnlyWhileTheFilterIsActive_data();
    void variablesOnlyWhileTheFilterIsActive();
    void missingTemplateGivesAnEmptyReport();
};

void TestReportModule::cardsWithTheirSpendings()
{
    // Declared before dm so that it is destroyed after it, and the database file stays on disk
    // while the module still has it open.
    TestFolder folder;
    TFrm_DataModule dm;
    dm.Database.setParameters(TestDatabases::createCompany(folder.file("FIRMA.FDB")));
    dm.Database.open();
    fb::Connection &db = dm.Database.connection();
    db.execute("INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, AKTIF) VALUES (1, 'A KARTI', 1)");
    db.execute("INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, AKTIF) VALUES (2, 'B KARTI', 1)");
    // Gives card 1 one spending and card 2 two spendings. K is bound to both KART_ID and
    // ASIL_KART_ID, and the row ID comes from the generator.
    for (const auto &[card, text] : {std::pair{1, "MARKET A"}, {2, "OTEL B"}, {2, "YAKIT B"}})
        db.execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, ACIKLAMA, HARCAMA) "
                   "VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), :K, :K, :A, 1)",
                   {{"K", card}, {"A", QString::fromUtf8(text)}});
    // Commits the inserts but keeps the transaction open; the tables opened next read the rows
    // through this connection.
    dm.Database.commitRetaining();
    dm.Tbl_Kredi_Karti.open();
    dm.Tbl_Kart_Harcama.open();

    TFrm_DataModule_Rapor reports;
    // The names must match the DataSetName attributes of the template below, or its bands find no
    // data.
    reports.link("Fr_Kart", &dm.Ds_Kredi_Karti);
    reports.link("Fr_Rapor_Alt", &dm.Ds_Kart_Harcama);
    // A name the module has no slot for is rejected with fb::Error rather than being stored.
    QVERIFY_THROWS_EXCEPTION(fb::Error, reports.link("Fr_Yok", &dm.Ds_Nevi));

    Reports::Report report;
    report.setTemplate(Reports::ReportTemplate::fromData(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
  <TfrxReportPage Name="P" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="Kart" Top="10" Height="20" Width="700" DataSetName="Fr_Kart">
      <TfrxMemoView Name="K" Width="300" Height="20" Text="[Fr_Kart.&#34;KART_ACIKLAMA&#34;]"/>
    </TfrxMasterData>
    <TfrxDetailData Name="Harcama" Top="40" Height="20" Width="700" DataSetName="Fr_Rapor_Alt">
      <TfrxMemoView Name="H" Left="20" Width="300" Height="20" Text="[Fr_Rapor_Alt.&#34;ACIKLAMA&#34;]"/>
    </TfrxDetailData>
    <TfrxMasterData Name="Firma" Top="70" Height="20" Width="700" DataSetName="Fr_Firma">
      <TfrxMemoView Name="F" Width="300" Height="20" Text="firma satırı"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)"));
    // Hands the linked data sets to the report; the test calls it again after each setTemplate.
    reports.registerWith(report);
    const Reports::PreparedReport prepared = report.prepare();
    QStringList texts;
    for (const Reports::PreparedPage &page : prepared.pages)
        for (const Reports::PreparedItem &item : page.items)
            if (item.kind == Reports::PreparedItem::Text && !item.text.isEmpty())
                texts << item.text;
    // Each card comes before its own spendings, which shows the detail band following the master's
    // current row. The Firma band reads Fr_Firma, which is never linked: it adds no text and does
    // not stop the preparation.
    QCOMPARE(texts, (QStringList{"A KARTI", "MARKET A", "B KARTI", "OTEL B", "YAKIT B"}));

    // A field read outside any data band reads the selected card, not the first one.
    QVERIFY(dm.Tbl_Kredi_Karti.locate("ID", 2));
    // The title band reads Fr_Kart outside any data band, and the only data band walks the
    // spendings.
    report.setTemplate(Reports::ReportTemplate::fromData(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
  <TfrxReportPage Name="P" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="Baslik" Top="0" Height="20" Width="700">
      <TfrxMemoView Name="K" Width="300" Height="20" Text="[Fr_Kart.&#34;KART_ACIKLAMA&#34;]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="Harcama" Top="40" Height="20" Width="700" DataSetName="Fr_Rapor_Alt">
      <TfrxMemoView Name="H" Left="20" Width="300" Height="20" Text="[Fr_Rapor_Alt.&#34;ACIKLAMA&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)"));
    reports.registerWith(report);
    texts.clear();
    for (const Reports::PreparedPage &page : report.prepare().pages)
        for (const Reports::PreparedItem &item : page.items)
            if (item.kind == Reports::PreparedItem::Text && !item.text.isEmpty())
                texts << item.text;
    // Only card 2's spendings print, because the spendings table follows the card table's current
    // row and locate left that row on ID 2.
    QCOMPARE(texts, (QStringList{"B KARTI", "OTEL B", "YAKIT B"}));
}

// The names are written in mixed case, so the lookup must ignore case. Today is 20.12.2024. Day 15
// is already past, so the cut-off is 15.01.2025 of the next month. Day 25 is still ahead, so the
// due date is 25.12.2024. Both come back as dd.MM.yyyy strings, while the filter bounds come back
// as QDate.
void TestReportModule::variablesOnlyWhileTheFilterIsActive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    // On 20 December 2024, the selected card has cut-off day 15 and due day 25.
    QTest::newRow("cut-off already passed this month") << "hesap_kesim" << QVariant("15.01.2025");
    QTest::newRow("due day still ahead") << "SON_ODEME" << QVariant("25.12.2024");
    QTest::newRow("start of the filter") << "Baslangic_Tarihi" << QVariant(QDate(2024, 12, 1));
    QTest::newRow("end of the filter") << "bitis_tarihi" << QVariant(QDate(2024, 12, 31));
    // An invalid expected QVariant marks a name the module must not answer at all.
    QTest::newRow("any other name is not ours") << "Sirket" << QVariant();
}

void TestReportModule::variablesOnlyWhileTheFilterIsActive()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    TestFolder folder;
    TFrm_DataModule dm;
    dm.Database.setParameters(TestDatabases::createCompany(folder.file("FIRMA.FDB")));
    dm.Database.open();
    dm.Database.connection().execute(
        "INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, AKTIF, "
        "HESAP_KESIM_TARIHI, SON_ODEME_TARIHI) VALUES (1, 'A', 1, 15, 25)");
    dm.Tbl_Kredi_Karti.open();

    TFrm_DataModule_Rapor reports;
    reports.setCardList(&dm.Tbl_Kredi_Karti);
    reports.setFilterDates(QDate(2024, 12, 1), QDate(2024, 12, 31));
    const QDate today(2024, 12, 20);
    // Before the filter is switched on, even a known name gives no value.
    QVERIFY(!reports.variable(name, today));
    reports.setFilterActive(true);
    const std::optional<QVariant> value = reports.variable(name, today);
    // A valid expected value means some value must come back; an invalid one means nullopt.
    QCOMPARE(value.has_value(), expected.isValid());
    if (value)
        QCOMPARE(*value, expected);
}

// Preparing a template that is not there yields a report with no pages instead of an exception.
void TestReportModule::missingTemplateGivesAnEmptyReport()
{
    TFrm_DataModule_Rapor reports;
    const Reports::PreparedReport prepared = reports.prepare("Olmayan_Rapor.fr3");
    QCOMPARE(prepared.pages.size(), size_t(0));
    // Template names resolve to files inside a Rapor folder.
    QVERIFY(TFrm_DataModule_Rapor::templatePath("Harcama.fr3").endsWith("/Rapor/Harcama.fr3"));
}

QTEST_MAIN(TestReportModule)
#include "tst_reportmodule.moc"
