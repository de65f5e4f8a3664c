/*
 * Runs Report::prepare end to end and checks the pages it produces. Each test builds a template,
 * either from a fixture file or from band XML wrapped by templateWith, then binds item models or a
 * cross-table filler under the names the template uses, prepares, and inspects the PreparedPage
 * items by text, kind, rectangle and alignment. pageTexts and textListing flatten pages into
 * strings for comparison, and geometry checks measure items against pageBottom. Every test binds
 * its data sets before calling prepare. Data-driven slots get their rows from the matching _data
 * slot, which QtTest runs first.
 */
#include "ReportTestData.h"
#include "reports/engine/Formatting.h"
#include "reports/engine/Report.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTest>

using namespace Reports;

// Preparing templates into pages: bands, pagination, groups, master and detail, aggregates,
// cross tables.
class TestPreparation : public QObject
{
    Q_OBJECT

private slots:
    void longListPaginates();
    // QtTest calls this before bandsAndAggregates and runs that slot once per row added here,
    // reading the columns with QFETCH.
    void bandsAndAggregates_data();
    void bandsAndAggregates();
    void headersReprintOnNewPages();
    void goldenGroupedReport();
    void missingTemplateIsEmpty();
    void stretchedMemoPushesNextBand();
    void drawingsReachThePage();
    void startNewPageAndKeepTogether();
    void crossViewPaginates_data();
    void crossViewPaginates();
    void crossViewRepeatedCellKeepsLast();
    void crossViewColumnsChosenByTheTemplate();
    void preparedReportSavesAndLoads();
};

namespace {

// Builds a three-column model with count rows. Row i holds a start date plus i days, the text
// "Satır i+1" and the amount 10 + 1.25·i, so for example row 0 is 10 and row 199 is 258.75.
std::unique_ptr<QStandardItemModel> spendings(int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantList{QDate(2024, 1, 1).addDays(i), QString("Satır %1").arg(i + 1),
                             i * 1.25 + 10};
    return makeModel({"TARIH", "ACIKLAMA", "TUTAR"}, rows);
}

// Lowest y in pixels an item may reach. Every template here has BottomMargin 10, so 10 mm is taken
// off the paper height before converting to pixels; for 297 mm paper that is 287 mm.
double pageBottom(const PreparedPage &page)
{
    return (page.heightMm - 10) * PageSpec::pixelsPerMillimetre;
}

// A template with one page and the given bands (XML of the bands).
ReportTemplate templateWith(const QString &bands, const QString &pageAttributes = {})
{
    // Builds an A4 page with 10 mm margins. The multi-argument arg fills %1 and %2 in one pass, so
    // a '%' sequence inside the band XML is never substituted again.
    return ReportTemplate::fromData(
        QString("<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"210\" "
                "PaperHeight=\"297\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
                "BottomMargin=\"10\" %1>%2</TfrxReportPage></TfrxReport>")
            .arg(pageAttributes, bands)
            .toUtf8());
}

} // namespace

// Liste.fr3 with 200 rows must spread over several pages, with the per-page bands, totals and row
// numbers consistent across all of them.
void TestPreparation::longListPaginates()
{
    auto model = spendings(200);
    // The fixed clock makes the date text printed by the template predictable, so the "Rapor
    // tarihi" check does not depend on when the test runs.
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    report.setClock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    const PreparedReport prepared = report.prepare();

    const int pageCount = int(prepared.pages.size());
    // A range rather than an exact count, so small changes in row height do not break the test;
    // the page count is printed on failure.
    QVERIFY2(pageCount >= 4 && pageCount <= 6, qPrintable(QString::number(pageCount)));
    QSet<QString> rowsSeen;
    double pageSums = 0;
    for (int p = 0; p < pageCount; ++p) {
        const PreparedPage &page = prepared.pages[size_t(p)];
        const QStringList texts = pageTexts(page);
        // The column header is on every page, once.
        QCOMPARE(texts.count("Açıklama"), 1);
        QCOMPARE(texts.count("Tutar"), 1);
        // The footer text must carry both this page's number and the final page count, so the
        // total is known while the earlier pages are laid out.
        QVERIFY(texts.contains(QString("Sayfa %1 / %2").arg(p + 1).arg(pageCount)));
        // The report title prints on the first page only.
        QCOMPARE(texts.contains("Harcama Listesi"), p == 0);
        QVERIFY(texts.contains("Rapor tarihi: 01.06.2024"));
        for (const QString &text : texts) {
            // Each data row text may appear only once in the whole report: a row repeated at a
            // page break would fail here.
            if (text.startsWith("Satır ")) {
                QVERIFY2(!rowsSeen.contains(text), qPrintable(text));
                rowsSeen.insert(text);
            }
            // "Sayfa toplamı: " is 15 characters, so mid(15) keeps only the formatted number,
            // which Formatting::toNumber parses back.
            if (text.startsWith("Sayfa toplamı: "))
                pageSums += Formatting::toNumber(text.mid(15));
        }
        for (const PreparedItem &item : page.items)
            QVERIFY2(item.rect.bottom() <= pageBottom(page) + 0.01, qPrintable(item.text));
    }
    // Together with the duplicate check above, this proves every one of the 200 rows printed
    // exactly once.
    QCOMPARE(rowsSeen.size(), 200);
    // 10 + 1.25 i over 200 rows: 2000 + 1.25 * 19900.
    const QStringList last = pageTexts(prepared.pages.back());
    QVERIFY(last.contains("Genel Toplam"));
    // The grand total, formatted with a dot for thousands and a comma for decimals.
    QVERIFY(last.contains("26.875,00"));
    // The page totals added together must equal the grand total, so no row is counted on two pages
    // or missed at a break.
    QCOMPARE(pageSums, 26875.0);
    QVERIFY(last.contains("200")); // [Line#] of the last row
    // The 65th row's date, in dd.MM.yyyy form, must fall on one of the first two pages, which
    // bounds how many rows fit per page.
    QVERIFY(pageTexts(prepared.pages[1]).contains("05.03.2024") ||
            pageTexts(prepared.pages[0]).contains("05.03.2024"));
    // The column header sits right below the page header from the second page on.
    const auto topOf = [](const PreparedPage &page, const QString &text) {
        // Returns the top of the first item with that text, or -1 when the page has none.
        for (const PreparedItem &item : page.items)
            if (item.text == text)
                return item.rect.top();
        return -1.0;
    };
    // On pages two and three nothing but the page header sits above the column header, so its
    // position is the same on both.
    QCOMPARE(topOf(prepared.pages[1], "Tutar"), topOf(prepared.pages[2], "Tutar"));
    QVERIFY(topOf(prepared.pages[0], "Tutar") >
            topOf(prepared.pages[1], "Tutar")); // the title is above it on page 1
}

// Each row gives band XML and the exact texts expected from all pages in order. The bands run over
// the four-row model built in bandsAndAggregates. &#34;, &#60; and &#62; are XML entities for a
// double quote, '<' and '>'.
void TestPreparation::bandsAndAggregates_data()
{
    // Rows of V: (GRUP, N, T): A 1 01.02, A 2 05.01, B 3 03.03, B 4 02.02; one page each text.
    QTest::addColumn<QString>("bands");
    QTest::addColumn<QStringList>("texts");
    // %1 takes extra attributes for the master band and %2 the text of its only memo.
    const QString data =
        "<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"20\" Width=\"700\" DataSetName=\"V\" %1>"
        "<TfrxMemoView Name=\"DM\" Width=\"300\" Height=\"20\" Text=\"%2\"/></TfrxMasterData>";
    // Wraps one memo in a band of the given kind. The band is named kind followed by top, so
    // memo("TfrxChild", 150, …) yields a band named TfrxChild150, which the child-band row refers
    // to.
    const auto memo = [](const QString &kind, int top, const QString &text,
                         const QString &extra = {}) {
        return QString("<%1 Name=\"%1%2\" Top=\"%2\" Height=\"20\" Width=\"700\" %4><TfrxMemoView "
                       "Name=\"M%2\" Width=\"300\" "
                       "Height=\"20\" Text=\"%3\"/></%1>")
            .arg(kind)
            .arg(top)
            .arg(text, extra);
    };
    // Starts a new group whenever GRUP changes, and prints its value.
    const QString group = "<TfrxGroupHeader Name=\"G\" Top=\"50\" Height=\"20\" Width=\"700\" "
                          "Condition=\"V.&#34;GRUP&#34;\">"
                          "<TfrxMemoView Name=\"GM\" Width=\"300\" Height=\"20\" "
                          "Text=\"[V.&#34;GRUP&#34;]\"/></TfrxGroupHeader>";
    // Flag 2 keeps the sum running across rows: 1, 1+2=3, 3+3=6, 6+4=10.
    QTest::newRow("running total in the data band")
        << data.arg("", "[V.&#34;N&#34;]: [SUM(&#60;V.&#34;N&#34;&#62;, D, 2)]")
        << QStringList{"1: 1", "2: 3", "3: 6", "4: 10"};
    // Only N = 2 and N = 4 pass the filter, so Line# counts 1 and 2, and the footer counts 2 rows
    // summing to 6.
    QTest::newRow("filter skips rows and their counts")
        << data.arg("Filter=\"&#60;V.&#34;N&#34;&#62; mod 2 = 0\"", "[Line#]. [V.&#34;N&#34;]") +
               memo("TfrxFooter", 200, "[COUNT(D)] / [SUM(&#60;V.&#34;N&#34;&#62;)]")
        << QStringList{"1. 2", "2. 4", "2 / 6"};
    // Without the flag the sum restarts for each group: A gives 1+2=3, B gives 3+4=7.
    QTest::newRow("group footer totals reset per group")
        << group + data.arg("", "[V.&#34;N&#34;]") +
               memo("TfrxGroupFooter", 200, "Toplam [SUM(&#60;V.&#34;N&#34;&#62;, D)]")
        << QStringList{"A", "1", "2", "Toplam 3", "B", "3", "4", "Toplam 7"};
    // With flag 2 the second group footer carries on from the first: 3+3+4=10.
    QTest::newRow("running total across groups")
        << group + data.arg("", "[V.&#34;N&#34;]") +
               memo("TfrxGroupFooter", 200, "Toplam [SUM(&#60;V.&#34;N&#34;&#62;, D, 2)]")
        << QStringList{"A", "1", "2", "Toplam 3", "B", "3", "4", "Toplam 10"};
    // The dates are compared as dates: compared as dd.MM.yyyy strings they would order
    // differently. AVG of 1..4 is 2.5, printed with a decimal comma.
    QTest::newRow("min, max and average; dates compare as dates")
        << data.arg("", "") +
               memo("TfrxReportSummary", 300,
                    "[MIN(&#60;V.&#34;T&#34;&#62;, D)] [MAX(&#60;V.&#34;T&#34;&#62;, D)] "
                    "[MIN(&#60;V.&#34;N&#34;&#62;, D)] [AVG(&#60;V.&#34;N&#34;&#62;, D)]")
        << QStringList{"05.01.2024 03.03.2024 1 2,5"};
    QTest::newRow("child band follows its band")
        << data.arg("Child=\"TfrxChild150\"", "[V.&#34;N&#34;]") +
               memo("TfrxChild", 150, "alt [V.&#34;N&#34;]")
        << QStringList{"1", "alt 1", "2", "alt 2", "3", "alt 3", "4", "alt 4"};
    // Flag 1 counts the four rows of the invisible band; the plain COUNT sees none.
    QTest::newRow("invisible band prints nothing but its footer counts with flag 1")
        << data.arg("Visible=\"False\"", "[V.&#34;N&#34;]") +
               memo("TfrxFooter", 200, "[COUNT(D, 1)] [COUNT(D)]")
        << QStringList{"4 0"};
    // The report fits on one page, so the page header never prints. RowCount without a data set
    // repeats the band twice.
    QTest::newRow("page header skips the first page on request")
        << memo("TfrxPageHeader", 10, "Üst", "PrintOnFirstPage=\"False\"") +
               memo("TfrxReportTitle", 0, "Başlık") +
               "<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"20\" Width=\"700\" RowCount=\"2\">"
               "<TfrxMemoView Name=\"DM\" Width=\"300\" Height=\"20\" "
               "Text=\"satır\"/></TfrxMasterData>"
        << QStringList{"Başlık", "satır", "satır"};
    QTest::newRow("a header prints once before the rows")
        << memo("TfrxHeader", 80, "Başlık satırı") + data.arg("", "[V.&#34;N&#34;]") +
               memo("TfrxFooter", 200, "Son")
        << QStringList{"Başlık satırı", "1", "2", "3", "4", "Son"};
    // Column A hides a GRUP value equal to the row above, so only the first A and the first B
    // print. Column B prints N mod 2, and its zeros on rows 2 and 4 are hidden.
    QTest::newRow("hide zeros and suppress repeated")
        << "<TfrxMasterData Name=\"D\" Top=\"100\" Height=\"20\" Width=\"700\" DataSetName=\"V\">"
           "<TfrxMemoView Name=\"A\" Width=\"100\" Height=\"20\" SuppressRepeated=\"True\" "
           "Text=\"[V.&#34;GRUP&#34;]\"/>"
           "<TfrxMemoView Name=\"B\" Left=\"100\" Width=\"100\" Height=\"20\" HideZeros=\"True\" "
           "Text=\"[&#60;V.&#34;N&#34;&#62; mod 2]\"/>"
           "</TfrxMasterData>"
        << QStringList{"A", "1", "B", "1"};
}

void TestPreparation::bandsAndAggregates()
{
    QFETCH(QString, bands);
    QFETCH(QStringList, texts);
    // The four rows the _data comments describe. T holds dates so that MIN and MAX have to compare
    // dates.
    auto model = makeModel({"GRUP", "N", "T"}, {{"A", 1, QDate(2024, 2, 1)},
                                                {"A", 2, QDate(2024, 1, 5)},
                                                {"B", 3, QDate(2024, 3, 3)},
                                                {"B", 4, QDate(2024, 2, 2)}});
    Report report;
    report.setTemplate(templateWith(bands));
    report.setDataSet("V", model.get());
    const PreparedReport prepared = report.prepare();
    // All pages are joined, so a row's expected texts do not depend on where page breaks fall.
    QStringList got;
    for (const PreparedPage &page : prepared.pages)
        got << pageTexts(page);
    QCOMPARE(got, texts);
}

void TestPreparation::headersReprintOnNewPages()
{
    // 45 px rows: a group of 60 rows runs over three pages; its header and the list header come
    // back at the top of each new page, and the group header says which group continues.
    QList<QVariantList> rows;
    // 40 rows of group A and 20 of group B.
    for (int i = 0; i < 60; ++i)
        rows << QVariantList{i < 40 ? "A" : "B", i + 1};
    auto model = makeModel({"GRUP", "N"}, rows);
    Report report;
    report.setTemplate(templateWith(
        "<TfrxHeader Name=\"H\" Top=\"10\" Height=\"20\" Width=\"700\" ReprintOnNewPage=\"True\">"
        "<TfrxMemoView Name=\"HM\" Width=\"300\" Height=\"20\" Text=\"Liste "
        "başlığı\"/></TfrxHeader>"
        "<TfrxGroupHeader Name=\"G\" Top=\"40\" Height=\"20\" Width=\"700\" "
        "ReprintOnNewPage=\"True\" Condition=\"V.&#34;GRUP&#34;\">"
        "<TfrxMemoView Name=\"GM\" Width=\"300\" Height=\"20\" Text=\"Grup "
        "[V.&#34;GRUP&#34;]\"/></TfrxGroupHeader>"
        "<TfrxMasterData Name=\"D\" Top=\"70\" Height=\"45\" Width=\"700\" DataSetName=\"V\">"
        "<TfrxMemoView Name=\"DM\" Width=\"300\" Height=\"20\" "
        "Text=\"[V.&#34;N&#34;]\"/></TfrxMasterData>"
        "<TfrxFooter Name=\"F\" Top=\"200\" Height=\"20\" Width=\"700\">"
        "<TfrxMemoView Name=\"FM\" Width=\"300\" Height=\"20\" Text=\"Bitti\"/></TfrxFooter>"));
    report.setDataSet("V", model.get());
    const PreparedReport prepared = report.prepare();
    // 60 rows of 45 px plus the headers need three pages.
    QCOMPARE(prepared.pages.size(), size_t(3));
    for (const PreparedPage &page : prepared.pages) {
        const QStringList texts = pageTexts(page);
        // The repeated list header must come first on each page, before the repeated group header,
        // and only once per page.
        QCOMPARE(texts.at(0), QString("Liste başlığı"));
        QVERIFY(texts.at(1).startsWith("Grup "));
        QCOMPARE(texts.count("Liste başlığı"), 1);
    }
    // The last page's group header names the group that is still running, B.
    QCOMPARE(pageTexts(prepared.pages[2]).at(1), QString("Grup B"));
    QCOMPARE(pageTexts(prepared.pages[2]).last(), QString("Bitti"));
}

// Compares the listing of gruplu.fr3 with a golden text file. Each card is a master row; its
// detail rows come from a proxy refiltered for that card.
void TestPreparation::goldenGroupedReport()
{
    // Three cards in two banks; the detail model follows the card as the program's data sets do.
    auto cards = makeModel({"KART_ID", "KART", "BANKA", "LIMIT"},
                           {{1, "Altın Kart", "Ak Bank", 15000.0},
                            {2, "Gümüş Kart", "Ak Bank", 7500.5},
                            {3, "Şirket Kartı", "Yapı Bankası", 100000.0}});
    auto all = makeModel({"KART_ID", "TARIH", "ACIKLAMA", "TUTAR"},
                         {{"1", QDate(2024, 1, 3), "Market", 120.5},
                          {"1", QDate(2024, 1, 9),
                           "Çok uzun bir açıklama: kırtasiye, temizlik malzemesi ve "
                           "mutfak gereçleri için yapılan toplu alışveriş",
                           1450.0},
                          {"1", QDate(2024, 1, 15), "İade", -80.0},
                          {"2", QDate(2024, 1, 4), "Akaryakıt", 0.0},
                          {"3", QDate(2024, 1, 5), "Uçak bileti", 3250.75},
                          {"3", QDate(2024, 1, 6), "Otel", 4100.0}});
    // Filters the detail rows on the first column, KART_ID. A fixed-string filter keeps any row
    // whose key contains the string, and the ids 1, 2 and 3 here do not contain one another.
    QSortFilterProxyModel detail;
    detail.setSourceModel(all.get());
    detail.setFilterKeyColumn(0);
    Report report;
    report.load(fixturePath("gruplu.fr3"));
    // The callback runs with a card's row index. It refilters the detail proxy on that card's id,
    // so the detail band sees only that card's spendings.
    report.setDataSet("Fr_Kart", cards.get(), [&](int row) {
        detail.setFilterFixedString(cards->index(row, 0).data().toString());
    });
    report.setDataSet("Fr_Rapor_Alt", &detail);
    // Resolves BASLANGIC_TARIHI in any letter case and returns nullopt for every other name.
    report.setVariableResolver([](const QString &name) -> std::optional<QVariant> {
        if (name.compare("BASLANGIC_TARIHI", Qt::CaseInsensitive) == 0)
            return QVariant("01.01.2024");
        return std::nullopt;
    });
    const PreparedReport prepared = report.prepare();
    const QString listing = textListing(prepared);

    const QString expectedPath = fixturePath("gruplu.expected.txt");
    compareWithGolden(listing, expectedPath);
    // Stops here when the golden comparison failed, so the checks below do not add more failures.
    if (QTest::currentTestFailed())
        return;

    // Beyond the texts: the negative amount is highlighted red, the EAN-13 has bars.
    bool red = false;
    bool bars = false;
    for (const PreparedPage &page : prepared.pages)
        for (const PreparedItem &item : page.items) {
            // The amount -80,00 must carry a pure red font colour, set by the template's
            // highlight.
            red = red || (item.text == "-80,00" && item.font.color == QColor(255, 0, 0));
            // A Bars item must carry 30 bar entries.
            bars = bars || (item.kind == PreparedItem::Bars && item.bars.size() == 30);
        }
    QVERIFY(red);
    QVERIFY(bars);
}

void TestPreparation::missingTemplateIsEmpty()
{
    Report report;
    // The folder does not exist: load must leave the report empty rather than throw, and prepare
    // then yields no pages.
    report.load("/yok/boyle/bir/klasor/Harcama.fr3");
    QVERIFY(report.isEmpty());
    QVERIFY(report.prepare().pages.empty());
}

void TestPreparation::stretchedMemoPushesNextBand()
{
    // With no data set, RowCount 2 prints the band twice. The long memo grows to fit its text; its
    // neighbour uses smMaxHeight.
    const ReportTemplate reportTemplate = templateWith(
        "<TfrxMasterData Name=\"D\" Top=\"50\" Height=\"20\" Width=\"700\" RowCount=\"2\" "
        "Stretched=\"True\">"
        "<TfrxMemoView Name=\"Uzun\" Left=\"0\" Top=\"0\" Width=\"120\" Height=\"20\" "
        "StretchMode=\"smActualHeight\" "
        "Text=\"bir iki üç dört beş altı yedi sekiz dokuz on on bir on iki on üç on dört\"/>"
        "<TfrxMemoView Name=\"Yan\" Left=\"200\" Top=\"0\" Width=\"100\" Height=\"20\" "
        "StretchMode=\"smMaxHeight\" Text=\"yan\"/>"
        "</TfrxMasterData>");
    Report report;
    report.setTemplate(reportTemplate);
    const PreparedReport prepared = report.prepare();
    const auto &items = prepared.pages.at(0).items;
    // Two rows with two memos each, in print order: long memo, neighbour, then the same for the
    // second row.
    QCOMPARE(items.size(), size_t(4));
    const PreparedItem &first = items[0];
    // The text was wrapped into at least three lines, so the memo is taller than two 20 px bands.
    QVERIFY2(first.text.count('\n') >= 2, qPrintable(first.text));
    QVERIFY(first.rect.height() > 40);
    // The neighbour grows with the band; the second row starts below the stretched first.
    QCOMPARE(items[1].rect.bottom(), first.rect.bottom());
    // The second row starts where the stretched first row ends, not 20 px below the first row's
    // top.
    QCOMPARE(items[2].rect.top(), first.rect.bottom());
}

void TestPreparation::drawingsReachThePage()
{
    // A solid 2×2 red image, so the colour of its first pixel proves the picture data survived
    // encoding and preparation.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const ReportTemplate reportTemplate = templateWith(
        QString("<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"100\" Width=\"700\">"
                "<TfrxPictureView Name=\"Resim\" Left=\"10\" Top=\"5\" Width=\"40\" Height=\"20\" "
                "Picture.PropData=\"%1\"/>"
                "<TfrxShapeView Name=\"Elips\" Left=\"60\" Top=\"5\" Width=\"30\" Height=\"30\" "
                "Shape=\"skEllipse\"/>"
                "<TfrxLineView Name=\"Dikey\" Left=\"100\" Top=\"0\" Width=\"0\" Height=\"50\" "
                "Frame.Typ=\"1\"/>"
                "<TfrxLineView Name=\"Capraz\" Left=\"110\" Top=\"0\" Width=\"20\" Height=\"10\" "
                "Diagonal=\"True\"/>"
                "<TfrxBarCodeView Name=\"Kod\" Left=\"200\" Top=\"0\" Width=\"100\" Height=\"40\" "
                "BarType=\"bcCode39\" "
                "Expression=\"'ABC'\"/></TfrxReportTitle>"
                "<TfrxColumnFooter Name=\"CF\" Top=\"300\" Height=\"20\" Width=\"700\">"
                "<TfrxMemoView Name=\"CFM\" Width=\"100\" Height=\"20\" Text=\"Sütun "
                "altı\"/></TfrxColumnFooter>")
            .arg(encodePictureData(image)));
    Report report;
    report.setTemplate(reportTemplate);
    const PreparedReport prepared = report.prepare();
    const auto &items = prepared.pages.at(0).items;
    // Item positions in the template are pixels from the band's corner. The band starts at the
    // page's 10 mm left and top margins, converted here to pixels.
    const double left = 10 * PageSpec::pixelsPerMillimetre;
    const double top = 10 * PageSpec::pixelsPerMillimetre;
    QCOMPARE(items.size(), size_t(6));
    QCOMPARE(items[0].kind, PreparedItem::Picture);
    QCOMPARE(items[0].image.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(items[0].rect, QRectF(left + 10, top + 5, 40, 20));
    QCOMPARE(items[1].kind, PreparedItem::Ellipse);
    // A zero-width line runs straight down its 50 px height.
    QCOMPARE(items[2].points, QPolygonF({QPointF(left + 100, top), QPointF(left + 100, top + 50)}));
    // A diagonal line runs from its top-left to its bottom-right corner: (110, 0) to (130, 10)
    // relative to the band.
    QCOMPARE(items[3].points, QPolygonF({QPointF(left + 110, top), QPointF(left + 130, top + 10)}));
    // A bar code type we do not draw shows its data.
    QCOMPARE(items[4].kind, PreparedItem::Text);
    QCOMPARE(items[4].text, QString("ABC"));
    // The column footer follows the last band of the page.
    QCOMPARE(items[5].text, QString("Sütun altı"));
    // The column footer is placed right under the 100 px title, not at its own Top of 300.
    QCOMPARE(items[5].rect.top(), top + 100);
}

void TestPreparation::startNewPageAndKeepTogether()
{
    // Groups start on a new page; a master row whose details do not fit moves to the next page.
    auto model = makeModel({"GRUP", "AD"}, {{"A", "a1"}, {"A", "a2"}, {"B", "b1"}});
    const ReportTemplate reportTemplate = templateWith(
        "<TfrxGroupHeader Name=\"G\" Top=\"10\" Height=\"20\" Width=\"700\" StartNewPage=\"True\" "
        "Condition=\"&#60;V.&#34;GRUP&#34;&#62;\">"
        "<TfrxMemoView Name=\"GB\" Width=\"100\" Height=\"20\" Text=\"Grup "
        "[V.&#34;GRUP&#34;]\"/></TfrxGroupHeader>"
        "<TfrxMasterData Name=\"D\" Top=\"40\" Height=\"20\" Width=\"700\" DataSetName=\"V\">"
        "<TfrxMemoView Name=\"A\" Width=\"100\" Height=\"20\" "
        "Text=\"[V.&#34;AD&#34;]\"/></TfrxMasterData>");
    Report report;
    report.setTemplate(reportTemplate);
    report.setDataSet("V", model.get());
    const PreparedReport prepared = report.prepare();
    QCOMPARE(prepared.pages.size(), size_t(2));
    QCOMPARE(pageTexts(prepared.pages[0]), QStringList({"Grup A", "a1", "a2"}));
    QCOMPARE(pageTexts(prepared.pages[1]), QStringList({"Grup B", "b1"}));

    auto masters = makeModel({"M"}, {{"1"}, {"2"}});
    auto details = makeModel({"X"}, {{"x"}, {"y"}, {"z"}});
    // Prepares the same master/detail template with KeepTogether off or on and returns the result.
    const auto keep = [&](bool keepTogether) {
        // 1000 px of filler leaves room for the first master's rows but not for all of the
        // second's.
        const ReportTemplate t = templateWith(
            QString("<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"%1\" Width=\"700\"/>"
                    "<TfrxMasterData Name=\"M\" Top=\"20\" Height=\"20\" Width=\"700\" "
                    "DataSetName=\"MS\" KeepTogether=\"%2\">"
                    "<TfrxMemoView Name=\"MM\" Width=\"100\" Height=\"20\" Text=\"Ana "
                    "[MS.&#34;M&#34;]\"/></TfrxMasterData>"
                    "<TfrxDetailData Name=\"DD\" Top=\"50\" Height=\"20\" Width=\"700\" "
                    "DataSetName=\"DS\">"
                    "<TfrxMemoView Name=\"DM\" Width=\"100\" Height=\"20\" "
                    "Text=\"[DS.&#34;X&#34;]\"/></TfrxDetailData>")
                .arg(1046.9 - 20 - 80 - 30)
                .arg(keepTogether ? "True" : "False"));
        Report r;
        r.setTemplate(t);
        r.setDataSet("MS", masters.get());
        r.setDataSet("DS", details.get());
        return r.prepare();
    };
    const PreparedReport apart = keep(false);
    const PreparedReport together = keep(true);
    // Without KeepTogether, master 2 starts on the first page and its details spill over.
    QCOMPARE(apart.pages.size(), size_t(2));
    QVERIFY(pageTexts(apart.pages[0]).contains("Ana 2"));
    // With KeepTogether, master 2 and all its details move to the next page.
    QCOMPARE(pageTexts(together.pages[1]).first(), QString("Ana 2"));
}

// Each row sets the size of the cross table and the fewest pages it must fill: 120 rows force
// vertical breaks, and 14 wide columns also force horizontal slices.
void TestPreparation::crossViewPaginates_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("minimumPages");
    QTest::newRow("fits one page") << 5 << 3 << 1;
    QTest::newRow("too long: rows continue with the header repeated") << 120 << 3 << 3;
    QTest::newRow("too wide and too long") << 80 << 14 << 4;
}

void TestPreparation::crossViewPaginates()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, minimumPages);
    const ReportTemplate reportTemplate = templateWith(
        "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"30\" Width=\"700\">"
        "<TfrxMemoView Name=\"B\" Width=\"300\" Height=\"20\" Text=\"Kart Uyarıları\"/>"
        "<TfrxCrossView Name=\"Cross1\" Left=\"0\" Top=\"25\" Width=\"200\" Height=\"100\" "
        "RowLevels=\"1\" ColumnLevels=\"1\" "
        "CellLevels=\"1\" ShowRowHeader=\"False\" Font.Name=\"Arial\" "
        "Font.Height=\"-11\"/></TfrxReportTitle>");
    Report report;
    report.setTemplate(reportTemplate);
    // The filler receives the cross view's name and fills rows × columns cells. Every cell gets a
    // unique text starting with 'h', while column headers start with 'S'.
    report.setCrossTableFiller([&](const QString &name, CrossTable &table) {
        QCOMPARE(name, QString("Cross1"));
        table.clear();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                table.addValue(r, QString("Sütun başlığı %1").arg(c + 1),
                               QString("h%1-%2 uzunca bir değer").arg(r).arg(c));
    });
    const PreparedReport prepared = report.prepare();
    QVERIFY2(int(prepared.pages.size()) >= minimumPages,
             qPrintable(QString::number(prepared.pages.size())));
    QMultiHash<QString, int> cellPages;
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        const QStringList texts = pageTexts(prepared.pages[p]);
        // Every page starts its grid with the column headers of its slice.
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [](const QString &t) { return t.startsWith("Sütun başlığı"); }));
        for (const QString &text : texts)
            if (text.startsWith('h'))
                cellPages.insert(text, int(p));
        for (const PreparedItem &item : prepared.pages[p].items) {
            // Nothing may pass the right margin: 210 mm of paper minus 10 mm.
            QVERIFY(item.rect.right() <= (210 - 10) * PageSpec::pixelsPerMillimetre + 0.01);
            QVERIFY(item.rect.bottom() <= pageBottom(prepared.pages[p]) + 0.01);
        }
    }
    // The entry count and the distinct-key count both equal rows × columns, so every cell printed
    // exactly once, with none lost or repeated at a page break.
    QCOMPARE(cellPages.size(), rows * columns); // every cell once
    QCOMPARE(QSet<QString>(cellPages.keyBegin(), cellPages.keyEnd()).size(), rows * columns);
}

void TestPreparation::crossViewRepeatedCellKeepsLast()
{
    // Two columns of the statement table share the caption "Hesap Kesim": the later value stays.
    CrossTable table;
    table.addValue(0, "Kart", "Altın");
    table.addValue(0, "Hesap Kesim", "15.01.2025");
    table.addValue(0, "Hesap Kesim", "16.01.2025");
    table.addValue(1, "Kart", "Gümüş");
    // Columns keep the order in which they first appear, and a repeated caption does not add a
    // column.
    QCOMPARE(table.columnKeys(), QStringList({"Kart", "Hesap Kesim"}));
    QCOMPARE(table.rowKeys(), QStringList({"0", "1"}));
    QCOMPARE(table.cell("0", "Hesap Kesim"), QString("16.01.2025"));
    // A cell that was never given a value reads as an empty string.
    QCOMPARE(table.cell("1", "Hesap Kesim"), QString());
    // Each value stays reachable by its place among the cell's values.
    QCOMPARE(table.cell("0", "Hesap Kesim", 1), QString("15.01.2025"));
    QCOMPARE(table.cell("0", "Hesap Kesim", 2), QString("16.01.2025"));
    QCOMPARE(table.cell("0", "Hesap Kesim", 3), QString());
}

void TestPreparation::crossViewColumnsChosenByTheTemplate()
{
    // The template lists its columns: a repeated caption's first and second value apart, a
    // title over two lines, a money format, a fixed width that wraps, its own alignment.
    const ReportTemplate reportTemplate = templateWith(
        "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"30\" Width=\"700\">"
        "<TfrxCrossView Name=\"Cross1\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"100\" "
        "ShowRowHeader=\"False\" Font.Name=\"Arial\" Font.Height=\"-11\">"
        "<Column Key=\"Kart\" Width=\"60\"/>"
        "<Column Key=\"Kesim\" Occurrence=\"1\" Title=\"Hesap&#13;&#10;Kesim\"/>"
        "<Column Key=\"Kesim\" Occurrence=\"2\" Title=\"Gün\" HAlign=\"haCenter\"/>"
        "<Column Key=\"Limit\" DisplayFormat.Kind=\"fkNumeric\" "
        "DisplayFormat.FormatStr=\"#,##0.00\"/>"
        "<Column Key=\"Yok\"/>"
        "</TfrxCrossView></TfrxReportTitle>");
    Report report;
    report.setTemplate(reportTemplate);
    report.setCrossTableFiller([](const QString &, CrossTable &table) {
        table.clear();
        // Each row adds Kesim twice, so Occurrence 1 picks the date and Occurrence 2 the day
        // count. Card texts go through fromUtf8 because the tuple holds raw C strings.
        for (const auto &[row, card, cutOff, days, limit] :
             {std::tuple{0, "Altın Kart Şirket Giderleri", "15.03.2023", "10", "25000"},
              std::tuple{1, "Gümüş", "05.03.2023", "", "1500,5"}}) {
            table.addValue(row, "Kart", QString::fromUtf8(card));
            table.addValue(row, "Kesim", cutOff);
            table.addValue(row, "Limit", limit);
            table.addValue(row, "Kesim", days);
            table.addValue(row, "Sahibi", "yazılmaz");
        }
    });
    const PreparedReport prepared = report.prepare();
    QCOMPARE(prepared.pages.size(), size_t(1));
    QStringList cells;
    double kartWidth = 0;
    for (const PreparedItem &item : prepared.pages[0].items) {
        cells << item.text;
        if (item.text.startsWith("Altın")) {
            // Wider than its column: wrapped into lines within the fixed width.
            kartWidth = item.rect.width();
            QVERIFY(item.text.contains('\n'));
            // Line breaks are replaced with spaces so the full card text can be compared as one
            // string below.
            cells.last().replace('\n', ' ');
        }
        if (item.text == "10")
            QCOMPARE(item.alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // The numeric column prints right-aligned; the template gives it no alignment.
        if (item.text == "25.000,00")
            QCOMPARE(item.alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    // Headers first, then each row in column order. "1500,5" is read with a decimal comma and
    // printed as 1.500,50. The CR LF in the Kesim title prints as a single line break.
    QCOMPARE(cells, (QStringList{"Kart", "Hesap\nKesim", "Gün", "Limit", "Yok",
                                 "Altın Kart Şirket Giderleri", "15.03.2023", "10", "25.000,00", "",
                                 "Gümüş", "05.03.2023", "", "1.500,50", ""}));
    // The card cell keeps the template's width of 60 even though its text is longer.
    QCOMPARE(kartWidth, 60.0);
}

// A prepared report saved to file and loaded back must give the same title, texts and item count.
// A file holding other content must make load throw ReportError.
void TestPreparation::preparedReportSavesAndLoads()
{
    auto model = spendings(80);
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    const PreparedReport prepared = report.prepare();
    TestFolder folder;
    prepared.save(folder.file("rapor.fp3"));
    const PreparedReport loaded = PreparedReport::load(folder.file("rapor.fp3"));
    QCOMPARE(loaded.title, QString("Harcama Listesi"));
    QCOMPARE(textListing(loaded), textListing(prepared));
    // textListing compares texts only, so item counts are checked too.
    QCOMPARE(loaded.pages[0].items.size(), prepared.pages[0].items.size());
    QFile broken(folder.file("bozuk.fp3"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a report");
    broken.close();
    QVERIFY_THROWS_EXCEPTION(ReportError, PreparedReport::load(folder.file("bozuk.fp3")));
}

QTEST_MAIN(TestPreparation)
#include "tst_preparation.moc"
