/*
 * Builds report templates in memory or in a temporary folder, prepares them with Report, and
 * checks the prepared pages item by item. The checks cover positions, fonts, colours, drawing
 * order and page counts. The helpers give every test the same A4 page with 10 mm margins, so
 * expected positions are the margin in pixels plus the template's own offsets. Data-driven slots
 * pair a _data function that adds rows with a test that fetches them. The warning about left-out
 * features is read from Report after prepare or load, and also from the template command and the
 * preview.
 */
#include "ReportTestData.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"
#include "reports/engine/TemplateCommand.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTextStream>

using namespace Reports;

// What templates written for other programs use beyond our own: objects on the page outside
// bands, HTML tags in texts, gradients, columns, derived templates, and the warning that names
// what the engine leaves out.
class TestTemplateFeatures : public QObject
{
    Q_OBJECT

private slots:
    void pageObjectsPrintOnEveryPage();
    void htmlTags_data();
    void htmlTags();
    void htmlLinesWrapAndAlign();
    void ignoredFeaturesAreNamed_data();
    void ignoredFeaturesAreNamed();
    void commandAndPreviewWarn();
    void derivedTemplates_data();
    void derivedTemplates();
    void columns_data();
    void columns();
    void gradients_data();
    void gradients();
};

namespace {

// Wraps the children in a root and one 210 × 297 mm page with 10 mm margins on every side. %1
// takes root attributes, %2 page attributes and %3 the page's children. All three are spliced in
// raw, so callers must entity-encode quotes and angle brackets inside attribute values.
const QString header = QStringLiteral("<?xml version=\"1.0\"?><TfrxReport %1><TfrxReportPage "
                                      "Name=\"P\" PaperWidth=\"210\" PaperHeight=\"297\" "
                                      "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
                                      "BottomMargin=\"10\" %2>%3</TfrxReportPage></TfrxReport>");

// Fills header in root, page, children order and parses the UTF-8 bytes; empty attribute strings
// leave only a stray space in the tag.
ReportTemplate templateWith(const QString &children, const QString &pageAttributes = {},
                            const QString &rootAttributes = {})
{
    return ReportTemplate::fromData(header.arg(rootAttributes, pageAttributes, children).toUtf8());
}

// A one-column model whose column AD holds "Satır 1" to "Satır count". The tests bind it under the
// name Fr_Rapor, which listBand's band and memo refer to.
std::unique_ptr<QStandardItemModel> rows(int count)
{
    QList<QVariantList> values;
    for (int i = 0; i < count; ++i)
        values << QVariantList{QString("Satır %1").arg(i + 1)};
    return makeModel({"AD"}, values);
}

// Returns the first Text item whose text matches exactly, or nullptr. The pointer aims into
// page.items, so it is valid only while that page lives unchanged.
const PreparedItem *findText(const PreparedPage &page, const QString &text)
{
    for (const PreparedItem &item : page.items)
        if (item.kind == PreparedItem::Text && item.text == text)
            return &item;
    return nullptr;
}

// A data band of `count` rows of 20 px, "Satır n" at the band's left.
QString listBand(const QString &attributes = {})
{
    // The memo's field expression writes its inner quotes as &#34; because the whole string sits
    // inside a double-quoted XML attribute. %1 lets columns() add Columns attributes to the band.
    return QStringLiteral("<TfrxMasterData Name=\"Veri\" Top=\"40\" Width=\"718\" Height=\"20\" "
                          "DataSetName=\"Fr_Rapor\" %1><TfrxMemoView Name=\"Ad\" Width=\"100\" "
                          "Height=\"20\" Text=\"[Fr_Rapor.&#34;AD&#34;]\"/></TfrxMasterData>")
        .arg(attributes);
}

} // namespace

void TestTemplateFeatures::pageObjectsPrintOnEveryPage()
{
    // A form printed behind the bands: a frame and a text at their place on the page, with
    // the page number worked out for each page.
    Report report;
    // The form memo and the shape sit directly on the page after the band, so they belong to no
    // band.
    report.setTemplate(templateWith(
        listBand() +
        "<TfrxMemoView Name=\"Form\" Left=\"300\" Top=\"500\" Width=\"200\" Height=\"20\" "
        "Text=\"Form [Page#]\"/><TfrxShapeView Name=\"Kutu\" Left=\"10\" Top=\"20\" "
        "Width=\"50\" Height=\"30\"/>"));
    // 100 rows of 20 px need 2000 px, but the printable height holds 52 rows, so the list must
    // spill onto at least a second page.
    auto model = rows(100);
    report.setDataSet("Fr_Rapor", model.get());
    const PreparedReport prepared = report.prepare();
    QVERIFY(prepared.pages.size() >= 2);
    // 10 mm at 96/25.4 px per mm is about 37.8 px; prepared coordinates include the margin,
    // template coordinates do not.
    const double margin = 10 * PageSpec::pixelsPerMillimetre;
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        const PreparedPage &page = prepared.pages[p];
        // [Page#] is evaluated per page, so page p (counted from 0) must carry "Form p+1"; finding
        // it on every page proves the page object repeats.
        const PreparedItem *form = findText(page, QString("Form %1").arg(p + 1));
        QVERIFY2(form, qPrintable(QString("page %1").arg(p + 1)));
        QCOMPARE(form->rect.topLeft(), QPointF(margin + 300, margin + 500));
        // Behind the bands: drawn first, in their order.
        QCOMPARE(&page.items[0], form);
        // The shape comes after the memo in the template, so it is second, as a Rectangle item at
        // its template place offset by the margin.
        QCOMPARE(page.items[1].kind, PreparedItem::Rectangle);
        QCOMPARE(page.items[1].rect, QRectF(margin + 10, margin + 20, 50, 30));
    }
}

void TestTemplateFeatures::htmlTags_data()
{
    // Each expected piece joins a run's text, its style bits, its colour name and its pixel
    // height. The style bits are 1 bold, 2 italic, 4 underline and 8 strike-out, summed when
    // nested. ignored is a fragment the warning must contain, empty when no warning may appear.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QStringList>("pieces"); // "text|style|colour|pixel height"
    QTest::addColumn<QString>("ignored");
    QTest::newRow("plain text of an HTML memo")
        << "Düz metin" << true << QStringList{"Düz metin|0|#000000|13"} << "";
    QTest::newRow("tags without AllowHTMLTags print as they stand")
        << "<b>a</b>" << false << QStringList{"<b>a</b>|0|#000000|13"} << "";
    QTest::newRow("bold, italic, underline, strike-out")
        << "<b>k</b> <i>e</i> <u>a</u> <s>ü</s>" << true
        << QStringList{"k|1|#000000|13", " |0|#000000|13", "e|2|#000000|13", " |0|#000000|13",
                       "a|4|#000000|13", " |0|#000000|13", "ü|8|#000000|13"}
        << "";
    // Nested b and i give 1 + 2 = 3 for y, and z returns to 1 once </i> closes.
    QTest::newRow("nested tags add up and close in order")
        << "<b>x<i>y</i>z</b>" << true
        << QStringList{"x|1|#000000|13", "y|3|#000000|13", "z|1|#000000|13"} << "";
    // From the memo's 13 px, size="5" gives 24 px and size=+1 gives 18 px; the unquoted colour
    // blue becomes #0000ff.
    QTest::newRow("font colour, size and face")
        << "<font color=\"#ff0000\" size=\"5\" face=\"Courier New\">K</font>"
           "<font color=blue size=+1>M</font>"
        << true << QStringList{"K|0|#ff0000|24", "M|0|#0000ff|18"} << "";
    // Subscript and superscript digits drop from 13 px to 9 px; the text between them stays one
    // run, "O m".
    QTest::newRow("sub and sup are smaller")
        << "H<sub>2</sub>O m<sup>2</sup>" << true
        << QStringList{"H|0|#000000|13", "2|0|#000000|9", "O m|0|#000000|13", "2|0|#000000|9"}
        << "";
    // <br> splits the text into two pieces on separate lines, and &amp;, &lt; and &gt; come out as
    // the characters themselves.
    QTest::newRow("br breaks the line, entities are decoded")
        << "a &amp; b<br>&lt;c&gt;" << true << QStringList{"a & b|0|#000000|13", "<c>|0|#000000|13"}
        << "";
    // The table tags vanish but their text stays, joined with the following space. The warning
    // names each unknown tag once, in the order met.
    QTest::newRow("unknown tags are left out and named")
        << "<table><tr><td>hücre</td></tr></table> <b>k</b>" << true
        << QStringList{"hücre |0|#000000|13", "k|1|#000000|13"}
        << "HTML etiketleri (<table>, <tr>, <td>)";
    // A < that starts no tag and a bare & pass through unchanged.
    QTest::newRow("a lone < is text")
        << "1 < 2 & 3" << true << QStringList{"1 < 2 & 3|0|#000000|13"} << "";
}

void TestTemplateFeatures::htmlTags()
{
    QFETCH(QString, text);
    QFETCH(bool, html);
    QFETCH(QStringList, pieces);
    QFETCH(QString, ignored);
    // The memo text goes into an XML attribute, so it is escaped first. The XML parser undoes this
    // one level, which leaves entities such as &amp; in the data for the HTML step to decode.
    QString escaped = text.toHtmlEscaped();
    Report report;
    report.setTemplate(templateWith(
        QString("<TfrxReportTitle Name=\"B\" Width=\"718\" Height=\"60\"><TfrxMemoView Name=\"M\" "
                "Left=\"0\" Top=\"0\" Width=\"700\" Height=\"60\" Font.Name=\"Arial\" "
                "Font.Height=\"-13\" AllowHTMLTags=\"%1\" Text=\"%2\"/></TfrxReportTitle>")
            .arg(html ? "True" : "False", escaped)));
    const PreparedReport prepared = report.prepare();
    QStringList found;
    double lastTop = -1;
    // Empty text items are skipped, so only visible runs are compared, in the order they were
    // prepared.
    for (const PreparedItem &item : prepared.pages[0].items) {
        if (item.kind != PreparedItem::Text || item.text.isEmpty())
            continue;
        found << QString("%1|%2|%3|%4")
                     .arg(item.text)
                     .arg(item.font.style)
                     .arg(item.font.color.name())
                     .arg(item.font.pixelHeight);
        lastTop = std::max(lastTop, item.rect.top());
    }
    QCOMPARE(found, pieces);
    // contains with an empty fragment always holds, so the next line is the one that demands an
    // empty warning when none is expected and a non-empty one otherwise.
    QCOMPARE(report.ignoredWarning().contains(ignored), true);
    QCOMPARE(report.ignoredWarning().isEmpty(), ignored.isEmpty());
}

void TestTemplateFeatures::htmlLinesWrapAndAlign()
{
    // Words of several runs wrap within the box; each line is right-aligned; a subscript sits
    // lower than its neighbours; the band stretches to the lines.
    Report report;
    // The memo is 80 px wide with a 2 px GapX and right alignment, too narrow for the words on one
    // line. smActualHeight and Stretched let the memo and its band grow with the wrapped lines.
    report.setTemplate(templateWith(
        "<TfrxReportTitle Name=\"B\" Width=\"718\" Height=\"20\" Stretched=\"True\">"
        "<TfrxMemoView Name=\"M\" Width=\"80\" Height=\"20\" HAlign=\"haRight\" GapX=\"2\" "
        "StretchMode=\"smActualHeight\" AllowHTMLTags=\"True\" Text=\"bir &#60;b&#62;iki "
        "üç&#60;/b&#62; dört beş altı yedi H&#60;sub&#62;2&#60;/sub&#62;O\"/></TfrxReportTitle>"
        "<TfrxReportSummary Name=\"S\" Top=\"100\" Width=\"718\" Height=\"20\">"
        "<TfrxMemoView Name=\"Son\" Width=\"100\" Height=\"20\" Text=\"son\"/>"
        "</TfrxReportSummary>"));
    const PreparedReport prepared = report.prepare();
    const PreparedPage &page = prepared.pages[0];
    const double margin = 10 * PageSpec::pixelsPerMillimetre;
    // Text may reach at most the box's right edge less GapX: margin + 80 − 2, about 115.8 px.
    const double rightEdge = margin + 80 - 2;
    QList<double> lineTops;
    double subscriptTop = 0;
    double letterTop = 0;
    double lastRight = 0;
    for (const PreparedItem &item : page.items) {
        if (item.kind != PreparedItem::Text || item.text.isEmpty() || item.text == "son")
            continue;
        QVERIFY2(item.rect.right() <= rightEdge + 0.01, qPrintable(item.text));
        // Distinct tops count the lines. The subscript digit is left out because it sits lower
        // than its line and would count as an extra one.
        if (!lineTops.contains(item.rect.top()) && item.text != "2")
            lineTops << item.rect.top();
        if (item.text == "2")
            subscriptTop = item.rect.top();
        if (item.text == "O")
            letterTop = item.rect.top();
        // Items come line by line, so the last one read ends the last line, which right alignment
        // must push against rightEdge.
        lastRight = item.rect.right();
    }
    QVERIFY2(lineTops.size() >= 3, qPrintable(QString::number(lineTops.size())));
    QVERIFY(subscriptTop > letterTop);
    QVERIFY(std::abs(lastRight - rightEdge) < 0.01);
    // The summary follows the stretched title.
    const PreparedItem *last = findText(page, "son");
    QVERIFY(last);
    // The summary at Top 100 would overlap the grown title if the band did not stretch, so it must
    // start below the last line.
    QVERIFY(last->rect.top() > lineTops.last());
}

void TestTemplateFeatures::ignoredFeaturesAreNamed_data()
{
    QTest::addColumn<QString>("rootAttributes");
    QTest::addColumn<QString>("children");
    QTest::addColumn<QString>("warning");
    // %1 takes extra memo attributes, such as an event handler.
    const QString memo = "<TfrxMemoView Name=\"M\" Width=\"100\" Height=\"20\" Text=\"x\" %1/>";
    const QString title = "<TfrxReportTitle Name=\"B\" Width=\"718\" Height=\"20\">%1"
                          "</TfrxReportTitle>";
    QTest::newRow("a correct template warns of nothing") << "" << title.arg(memo.arg("")) << "";
    // The designer's default script counts as no script and must not warn: begin, two CR LF pairs
    // written as entities, and end.
    QTest::newRow("the designer's empty script is nothing")
        << "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\"" << title.arg(memo.arg("")) << "";
    QTest::newRow("a script") << "ScriptText.Text=\"procedure X; begin end; begin end.\""
                              << title.arg(memo.arg(""))
                              << "Uyarı: şablonun şu kısımları yok sayıldı: betik (ScriptText).";
    // Handlers on the report root and on a memo are named together, each by owner and event,
    // within one category.
    QTest::newRow("event handlers")
        << "OnStartReport=\"Basla\"" << title.arg(memo.arg("OnBeforePrint=\"MOnBeforePrint\""))
        << "olay işleyicileri (TfrxReport.OnStartReport, M.OnBeforePrint)";
    // The chart sits inside a band, while the overlay and table sit on the page beside the title;
    // all three are named with class and name.
    QTest::newRow("objects and bands we do not know")
        << ""
        << title.arg(memo.arg("") + "<TfrxChartView Name=\"Grafik\"/>") +
               "<TfrxOverlay Name=\"Kaplama\"/><TfrxTableObject Name=\"Tablo\"/>"
        << "tanınmayan nesneler (TfrxChartView (Grafik), TfrxOverlay (Kaplama), "
           "TfrxTableObject (Tablo))";
}

void TestTemplateFeatures::ignoredFeaturesAreNamed()
{
    QFETCH(QString, rootAttributes);
    QFETCH(QString, children);
    QFETCH(QString, warning);
    Report report;
    report.setTemplate(templateWith(children, {}, rootAttributes));
    report.prepare();
    // With no warning expected, the text must equal an empty QString and the feature list must be
    // empty. Otherwise there must be exactly one entry, since each row triggers a single category.
    if (warning.isEmpty()) {
        QCOMPARE(report.ignoredWarning(), QString());
        QVERIFY(report.ignoredFeatures().isEmpty());
    } else {
        QVERIFY2(report.ignoredWarning().contains(warning), qPrintable(report.ignoredWarning()));
        QCOMPARE(report.ignoredFeatures().size(), 1);
    }
}

void TestTemplateFeatures::commandAndPreviewWarn()
{
    TestFolder folder;
    QFile file(folder.file("uyari.fr3"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The template goes to a real file because both the command and the preview load it by path;
    // the marquee tag is its one left-out feature.
    file.write(header
                   .arg("", "",
                        "<TfrxReportTitle Name=\"B\" Width=\"718\" Height=\"20\"><TfrxMemoView "
                        "Name=\"M\" Width=\"300\" Height=\"20\" AllowHTMLTags=\"True\" "
                        "Text=\"&#60;marquee&#62;kayan&#60;/marquee&#62;\"/></TfrxReportTitle>")
                   .toUtf8());
    file.close();
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    // The second argument is an option followed by the output path. Ignored features do not fail
    // the run, so the exit code stays 0.
    const int code =
        runTemplateCommand({file.fileName(), "--cikti", folder.file("uyari.txt")}, out, err);
    out.flush();
    err.flush();
    QCOMPARE(code, 0);
    const QString warning("Uyarı: şablonun şu kısımları yok sayıldı: HTML etiketleri (<marquee>).");
    // The warning goes to the error stream alone, once, ending with a newline.
    QCOMPARE(errText, warning + "\n");

    // The preview says it in its status line.
    Report report;
    report.load(file.fileName());
    ReportPreview preview(report);
    // The warning is searched in the text of every QLabel child once preparation has finished.
    preview.finishPreparation();
    QStringList labels;
    for (const QLabel *label : preview.findChildren<QLabel *>())
        labels << label->text();
    QVERIFY2(labels.join('\n').contains(warning), qPrintable(labels.join('\n')));
}

void TestTemplateFeatures::derivedTemplates_data()
{
    QTest::addColumn<QString>("parentRoot");
    QTest::addColumn<QString>("childFile");
    QTest::addColumn<QString>("childRoot");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("error");
    // The parent's title has two memos side by side, each 200 px wide. childPage overrides Firma
    // by name with only a new text and adds Yeni at Left 400.
    const QString parentPage =
        "<TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"B\" Width=\"718\" Height=\"20\">"
        "<TfrxMemoView Name=\"Firma\" Width=\"200\" Height=\"20\" Text=\"Ana firma\"/>"
        "<TfrxMemoView Name=\"Adres\" Left=\"200\" Width=\"200\" Height=\"20\" Text=\"Adres\"/>"
        "</TfrxReportTitle></TfrxReportPage>";
    const QString childPage =
        "<TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"B\">"
        "<TfrxMemoView Name=\"Firma\" Text=\"Şube\"/>"
        "<TfrxMemoView Name=\"Yeni\" Left=\"400\" Width=\"200\" Height=\"20\" Text=\"Ek\"/>"
        "</TfrxReportTitle></TfrxReportPage>";
    const QString parent = "<TfrxReport>" + parentPage + "</TfrxReport>";
    // "Şube" replaces "Ana firma", "Adres" is kept and "Ek" is added; the expected list follows
    // the parent's object order, with the added object last.
    QTest::newRow("inherited root overrides by name and adds")
        << parent << "cocuk.fr3"
        << "<inherited ParentReport=\"ana.fr3\">" + childPage + "</inherited>"
        << QStringList{"Şube", "Adres", "Ek"} << "";
    // The folder written in ParentReport does not exist here, yet loading must succeed with
    // ana.fr3 beside the child.
    QTest::newRow("ParentReport on the root, written with another folder")
        << parent << "cocuk.fr3"
        << "<TfrxReport ParentReport=\"C:\\Raporlar\\ana.fr3\">" + childPage + "</TfrxReport>"
        << QStringList{"Şube", "Adres", "Ek"} << "";
    // Here parentRoot becomes ara.fr3, which overrides Adres with "Ara" and derives from the plain
    // ana.fr3; the child derives from ara.fr3.
    QTest::newRow("two levels")
        << "<inherited ParentReport=\"ana.fr3\"><TfrxReportPage Name=\"P\"><TfrxReportTitle "
           "Name=\"B\"><TfrxMemoView Name=\"Adres\" Text=\"Ara\"/></TfrxReportTitle>"
           "</TfrxReportPage></inherited>"
        << "cocuk.fr3"
        << "<inherited ParentReport=\"ara.fr3\">" + childPage + "</inherited>"
        << QStringList{"Şube", "Ara", "Ek"} << "";
    // No yok.fr3 is written, so load must throw with a message naming it.
    QTest::newRow("a missing parent")
        << parent << "cocuk.fr3"
        << "<inherited ParentReport=\"yok.fr3\">" + childPage + "</inherited>" << QStringList{}
        << "bu şablonun türetildiği \"yok.fr3\" şablonu yanında bulunamadı";
    // parentRoot names cocuk.fr3, so it is written as ana.fr3 while ara.fr3 derives from ana.fr3.
    // The chain cocuk → ara → ana → cocuk returns to its start, and the message lists every step.
    QTest::newRow("a chain that loops")
        << "<inherited ParentReport=\"cocuk.fr3\">" + parentPage + "</inherited>"
        << "cocuk.fr3"
        << "<inherited ParentReport=\"ara.fr3\">" + childPage + "</inherited>" << QStringList{}
        << "şablonların türetme zinciri kendisine dönüyor (cocuk.fr3 → ara.fr3 → ana.fr3 → "
           "cocuk.fr3)";
    // A child naming itself gives the shortest loop, two entries long.
    QTest::newRow("a template derived from itself")
        << parent << "cocuk.fr3"
        << "<inherited ParentReport=\"cocuk.fr3\">" + childPage + "</inherited>" << QStringList{}
        << "türetme zinciri kendisine dönüyor (cocuk.fr3 → cocuk.fr3)";
}

void TestTemplateFeatures::derivedTemplates()
{
    QFETCH(QString, parentRoot);
    QFETCH(QString, childFile);
    QFETCH(QString, childRoot);
    QFETCH(QStringList, texts);
    QFETCH(QString, error);
    TestFolder folder;
    // write prepends the XML declaration and stores the text as UTF-8 under the given name in the
    // folder.
    const auto write = [&](const QString &name, const QString &xml) {
        QFile file(folder.file(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("<?xml version=\"1.0\"?>" + xml).toUtf8());
    };
    // ara.fr3 derives from ana.fr3 in the "two levels" and loop cases; otherwise it is ana.
    write("ana.fr3", parentRoot.contains("ParentReport=\"cocuk.fr3\"")
                         ? parentRoot
                         : "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"B\" "
                           "Width=\"718\" Height=\"20\"><TfrxMemoView Name=\"Firma\" "
                           "Width=\"200\" Height=\"20\" Text=\"Ana firma\"/><TfrxMemoView "
                           "Name=\"Adres\" Left=\"200\" Width=\"200\" Height=\"20\" "
                           "Text=\"Adres\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>");
    // ara.fr3 takes parentRoot only in the "two levels" row, the one inherited parent that does
    // not name cocuk.fr3. Elsewhere it derives from ana.fr3 with no changes of its own.
    write("ara.fr3", parentRoot.startsWith("<inherited") && !parentRoot.contains("cocuk.fr3")
                         ? parentRoot
                         : "<inherited ParentReport=\"ana.fr3\"></inherited>");
    write(childFile, childRoot);
    Report report;
    // A load that succeeds must belong to a row expecting no error. A thrown ReportError must be
    // expected and must contain the row's text, which ends the row.
    try {
        report.load(folder.file(childFile));
        QVERIFY2(error.isEmpty(), "loaded without an error");
    } catch (const ReportError &failure) {
        QVERIFY2(!error.isEmpty(), qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(error), qPrintable(failure.message()));
        return;
    }
    // After loading, the chain is merged into a plain template whose root is TfrxReport, even when
    // the child file's root is inherited.
    QCOMPARE(report.reportTemplate().root().tag, QString("TfrxReport"));
    const PreparedReport prepared = report.prepare();
    QCOMPARE(pageTexts(prepared.pages[0]), texts);
    // The overriding memo keeps its parent's place and size.
    const PreparedItem *firm = findText(prepared.pages[0], texts.first());
    // The overriding Firma gives no Width, so the 200 comes from the parent.
    QCOMPARE(firm->rect.width(), 200.0);
}

void TestTemplateFeatures::columns_data()
{
    QTest::addColumn<QString>("pageAttributes");
    QTest::addColumn<QString>("bandAttributes");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<double>>("columnLefts"); // px from the left margin
    QTest::addColumn<int>("rowsInFirstColumn");
    QTest::addColumn<int>("pages");
    // The printable height is 1046.9 px: the list starts at 10 mm + 0 and holds 52 rows of 20.
    QTest::newRow("two page columns of 95 mm with 0 gap")
        << "Columns=\"2\" ColumnWidth=\"95\""
        << "" << 80 << QList<double>{0, 95 * 96 / 25.4} << 52 << 1;
    // Without ColumnWidth, the 190 mm printable width plus one gap is split in three: 195 / 3 = 65
    // mm steps, about 245.7 px.
    QTest::newRow("three page columns share the width")
        << "Columns=\"3\" ColumnGap=\"5\""
        << "" << 120
        << QList<double>{0, (190 + 5) / 3.0 * 96 / 25.4, 2 * (190 + 5) / 3.0 * 96 / 25.4} << 52
        << 1;
    // 110 rows fill two columns of 52, which is 104 rows, and the last 6 go to a second page.
    QTest::newRow("a page with columns moves on after the last")
        << "Columns=\"2\" ColumnWidth=\"95\""
        << "" << 110 << QList<double>{0, 95 * 96 / 25.4} << 52 << 2;
    // Band columns are in pixels, giving lefts of 0, 220 and 440. 52 + 52 + 16 = 120 rows fit on
    // page one, but the first column already reaches the page's foot, so the footer goes to page
    // two.
    QTest::newRow("band columns of 200 px with a 20 px gap")
        << ""
        << "Columns=\"3\" ColumnWidth=\"200\" ColumnGap=\"20\"" << 120 << QList<double>{0, 220, 440}
        << 52 << 2; // the footer goes below the longest column
    // Columns="1" prints as a plain band: 52 rows on the first page, and the remaining 8 with the
    // footer on the second.
    QTest::newRow("one column prints as before")
        << ""
        << "Columns=\"1\"" << 60 << QList<double>{0} << 52 << 2;
}

void TestTemplateFeatures::columns()
{
    QFETCH(QString, pageAttributes);
    QFETCH(QString, bandAttributes);
    QFETCH(int, rowCount);
    QFETCH(QList<double>, columnLefts);
    QFETCH(int, rowsInFirstColumn);
    QFETCH(int, pages);
    Report report;
    // The band moves from Top 40 to 0, so the list starts at the top margin and 52 rows fit, as
    // the expected counts assume. The footer Bitti follows the data.
    report.setTemplate(templateWith(
        listBand(bandAttributes).replace("Top=\"40\"", "Top=\"0\"") +
            "<TfrxFooter Name=\"Alt\" Top=\"100\" Width=\"718\" Height=\"20\"><TfrxMemoView "
            "Name=\"Toplam\" Width=\"100\" Height=\"20\" Text=\"Bitti\"/></TfrxFooter>",
        pageAttributes));
    auto model = rows(rowCount);
    report.setDataSet("Fr_Rapor", model.get());
    const PreparedReport prepared = report.prepare();
    QCOMPARE(int(prepared.pages.size()), pages);
    const double margin = 10 * PageSpec::pixelsPerMillimetre;
    // Rows run down the first column, then the next.
    QList<double> lefts;
    int inFirst = 0;
    double lastTop = -1;
    double lastLeft = -1;
    // Only the first page is walked. A new left starts a new column, a repeated left must lie
    // lower than the previous row, and lefts may never go back, so rows run down one column before
    // moving right.
    for (const PreparedItem &item : prepared.pages[0].items) {
        if (!item.text.startsWith("Satır"))
            continue;
        const double left = item.rect.left() - margin;
        if (lefts.isEmpty() || std::abs(lefts.last() - left) > 0.01)
            lefts << left;
        else
            QVERIFY2(item.rect.top() > lastTop, qPrintable(item.text));
        // inFirst counts rows until the second column appears.
        if (lefts.size() == 1)
            ++inFirst;
        QVERIFY(left >= lastLeft - 0.01);
        lastTop = item.rect.top();
        lastLeft = left;
    }
    QCOMPARE(lefts.size(), columnLefts.size());
    for (qsizetype i = 0; i < lefts.size(); ++i)
        QVERIFY2(std::abs(lefts[i] - columnLefts[i]) < 0.01,
                 qPrintable(QString("%1: %2").arg(i).arg(lefts[i])));
    QCOMPARE(inFirst, rowsInFirstColumn);
    // Every row once, and the footer after them.
    QStringList all;
    // Across all pages each row must print once and the last text must be the footer, so the
    // footer is never placed before a row.
    for (const PreparedPage &page : prepared.pages)
        all << pageTexts(page);
    QCOMPARE(all.filter("Satır").size(), rowCount);
    QCOMPARE(all.last(), QString("Bitti"));
}

void TestTemplateFeatures::gradients_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("middle");
    QTest::addColumn<QColor>("right");
    QTest::addColumn<QColor>("top");
    // Colours are 0x00BBGGRR: 255 red, 16711680 blue, 16777215 white, 0 black.
    QTest::newRow("gradient object, horizontal")
        << "<TfrxGradientView Name=\"G\" Width=\"200\" Height=\"100\" BeginColor=\"255\" "
           "EndColor=\"16711680\" Style=\"gsHorizontal\"/>"
        << QColor(Qt::red) << QColor(128, 0, 127) << QColor(Qt::blue) << QColor(128, 0, 127);
    // Vertical runs from the top, so the top centre is red and the whole middle row is the halfway
    // mix.
    QTest::newRow("gradient object, vertical")
        << "<TfrxGradientView Name=\"G\" Width=\"200\" Height=\"100\" BeginColor=\"255\" "
           "EndColor=\"16711680\" Style=\"gsVertical\"/>"
        << QColor(128, 0, 127) << QColor(128, 0, 127) << QColor(128, 0, 127) << QColor(Qt::red);
    // gsHorizCenter mirrors the gradient about the centre: white at both side edges and black in
    // the middle column. The top centre is black too, since colour changes only across.
    QTest::newRow("gradient fill of a memo, edges to the middle")
        << "<TfrxMemoView Name=\"G\" Width=\"200\" Height=\"100\" FillType=\"ftGradient\" "
           "Fill.StartColor=\"16777215\" Fill.EndColor=\"0\" Fill.GradientStyle=\"gsHorizCenter\" "
           "Text=\"yazı\"/>"
        << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::white) << QColor(Qt::black);
    // Elliptic runs from white at the edges to black at the centre, so the top centre, lying on
    // the edge, is white.
    QTest::newRow("elliptic from the edge to the centre")
        << "<TfrxGradientView Name=\"G\" Width=\"200\" Height=\"100\" BeginColor=\"16777215\" "
           "EndColor=\"0\" Style=\"gsElliptic\"/>"
        << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::white) << QColor(Qt::white);
}

void TestTemplateFeatures::gradients()
{
    QFETCH(QString, object);
    QFETCH(QColor, left);
    QFETCH(QColor, middle);
    QFETCH(QColor, right);
    QFETCH(QColor, top);
    Report report;
    report.setTemplate(templateWith("<TfrxReportTitle Name=\"B\" Width=\"718\" Height=\"100\">" +
                                    object + "</TfrxReportTitle>"));
    const PreparedReport prepared = report.prepare();
    // A gradient, as an object or as a memo fill, must not be reported as a left-out feature.
    QVERIFY(report.ignoredWarning().isEmpty());
    const PreparedPage &page = prepared.pages[0];
    QVERIFY(!page.items.empty());
    // The gradient is drawn first, beneath the object's own text and frame, filling its box.
    const PreparedItem &gradient = page.items.front();
    // The gradient becomes a Picture item stretched to the object's 200 × 100 box without keeping
    // its aspect ratio.
    QCOMPARE(gradient.kind, PreparedItem::Picture);
    QCOMPARE(gradient.rect.size(), QSizeF(200, 100));
    QVERIFY(!gradient.keepAspectRatio);
    const QImage &image = gradient.image;
    // Channels may differ by up to 3 to allow for rounding; halfway between 0 and 255 is 127 or
    // 128.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    const int w = image.width();
    const int h = image.height();
    // The samples are the middle of the left edge, the centre, the middle of the right edge and
    // the top centre, matching left, middle, right and top in that order.
    const QColor seen[4] = {image.pixelColor(0, h / 2), image.pixelColor(w / 2, h / 2),
                            image.pixelColor(w - 1, h / 2), image.pixelColor(w / 2, 0)};
    const QColor expected[4] = {left, middle, right, top};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(near(seen[i], expected[i]),
                 qPrintable(QString("%1: %2").arg(i).arg(seen[i].name())));
}

// QTEST_MAIN creates the application object that the preview's widgets need.
QTEST_MAIN(TestTemplateFeatures)
#include "tst_templatefeatures.moc"
