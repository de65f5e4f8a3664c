/*
 * Tests the report preview window offscreen. Each slot loads a fixture template, binds in-memory
 * item models to its data sets and opens a ReportPreview on the result. Some tests build the
 * preview from an already prepared report, so every page exists at once. Others pass the Report
 * itself, which prepares in steps through the event loop, so those tests call finishPreparation()
 * or wait on isPreparing() before reading pages. The helpers find toolbar actions by their visible
 * text, build numbered rows, find template bands and objects by Name, and flatten the outline
 * model into indented lines for comparison.
 */
#include "ReportTestData.h"
#include "reports/engine/Export.h"
#include "reports/engine/OutlineModel.h"
#include "reports/engine/PageSetupDialog.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"
#include "support/TestFolder.h"
#include "ui/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using namespace Reports;

// Registers PageSetup with the meta-type system so that pageSetupPreparesAgain_data can declare it
// as a QTest data column and QFETCH can read it back.
Q_DECLARE_METATYPE(Reports::PageSetup)

// The preview window, offscreen: navigation, zoom, find, outline, page setup, export, the edit
// signal and the preparation that shows page 1 before the rest is prepared.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void navigatesZoomsAndFinds();
    void findsNextAndPrevious_data();
    void findsNextAndPrevious();
    void findsTurkishLetters_data();
    void findsTurkishLetters();
    void opensAtFullSizeOrThePageWidth_data();
    void opensAtFullSizeOrThePageWidth();
    void closeStaysVisibleInANarrowWindow();
    void outline_data();
    void outline();
    void pageSetupPreparesAgain_data();
    void pageSetupPreparesAgain();
    void exportsAndEdits();
    void showsFirstPageBeforeTheRest_data();
    void showsFirstPageBeforeTheRest();
    void emptyReport();
};

namespace {

// Looks only in the toolbar that findChild returns first and matches the exact, translated text.
// It returns nullptr when no action matches, and callers trigger the result without checking it.
QAction *action(QWidget &window, const QString &text)
{
    for (QAction *candidate : window.findChild<QToolBar *>()->actions())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// Rows are numbered from 1, dates repeat every 300 days from 2024-01-01, and the amount cycles
// through 1 to 7. For example, index 8 gives "Satır 9", 2024-01-09 and 2.0, because 8 % 7 is 1.
std::unique_ptr<QStandardItemModel> listModel(int rows)
{
    QList<QVariantList> values;
    for (int i = 0; i < rows; ++i)
        values << QVariantList{QDate(2024, 1, 1).addDays(i % 300), QString("Satır %1").arg(i + 1),
                               1.0 + i % 7};
    return makeModel({"TARIH", "ACIKLAMA", "TUTAR"}, values);
}

// Searches only two levels under each page: the bands and their direct children. It returns the
// first match in page order, or nullptr, and callers dereference the result directly.
TemplateNode *objectNamed(ReportTemplate &reportTemplate, const QString &name)
{
    for (TemplateNode &page : reportTemplate.root().children)
        for (TemplateNode &band : page.children) {
            if (band.value("Name") == name)
                return &band;
            for (TemplateNode &object : band.children)
                if (object.value("Name") == name)
                    return &object;
        }
    return nullptr;
}

// The outline as lines: two blanks per level, the text and "@page" (1-based).
QStringList outlineLines(const QAbstractItemModel &model, const QModelIndex &parent = {},
                         int level = 0)
{
    QStringList lines;
    // Depth-first, so each entry's children follow straight after it. For example, a card at level
    // 1 whose page index is 0 becomes "  Altın Kart@1".
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        lines << QString(2 * level, ' ') + index.data().toString() + "@" +
                     QString::number(index.data(OutlineModel::PageRole).toInt() + 1);
        lines += outlineLines(model, index, level + 1);
    }
    return lines;
}

} // namespace

void TestPreview::navigatesZoomsAndFinds()
{
    // 150 rows are enough to fill at least three pages, which the navigation steps below need.
    auto model = listModel(150);
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    // Prepared up front, so pageCount() is already final when the window opens.
    ReportPreview preview(&report, report.prepare());
    preview.show();
    const int count = preview.pageCount();
    QVERIFY(count >= 3);
    QCOMPARE(preview.windowTitle(), QString("Önizleme - Harcama Listesi"));
    QCOMPARE(preview.statusText(), QString("Sayfa 1 / %1").arg(count));
    action(preview, "Sonraki")->trigger();
    QCOMPARE(preview.currentPage(), 1);
    action(preview, "Son")->trigger();
    QCOMPARE(preview.currentPage(), count - 1);
    action(preview, "Sonraki")->trigger(); // stays on the last page
    QCOMPARE(preview.currentPage(), count - 1);
    action(preview, "İlk")->trigger();
    QCOMPARE(preview.currentPage(), 0);
    // The first QLabel in the window shows the same page text as statusText().
    QCOMPARE(preview.findChildren<QLabel *>().first()->text(), QString("Sayfa 1 / %1").arg(count));

    const double opening = preview.zoom();
    action(preview, "Yakınlaştır")->trigger();
    // One zoom-in step multiplies the zoom by exactly 1.25, so a plain comparison works.
    QCOMPARE(preview.zoom(), opening * 1.25);
    preview.fitPage();
    const double fullPage = preview.zoom();
    preview.fitWidth();
    // For this page in this window, fitting the width gives a larger zoom than fitting the whole
    // page.
    QVERIFY(preview.zoom() > fullPage);

    // The search starts on page 0 and moves to the last page, where the final row is printed.
    QVERIFY(preview.find("Satır 150"));
    QCOMPARE(preview.currentPage(), count - 1);
    QVERIFY(preview.find("satır 1")); // case-insensitive, wraps to the first page
    QCOMPARE(preview.currentPage(), 0);
    // A search that fails leaves the current page where it was.
    QVERIFY(!preview.find("bulunmayan metin"));
    QCOMPARE(preview.currentPage(), 0);
}

void TestPreview::findsNextAndPrevious_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("steps"); // "n" next, "p" previous
    QTest::addColumn<QStringList>("found"); // the text of each match reached

    // "Satır 7", "Satır 70".."Satır 79" in page order: 11 matches.
    QTest::newRow("next goes on through the pages")
        << "Satır 7" << false << QStringList{"n", "n", "n"}
        << QStringList{"Satır 7", "Satır 70", "Satır 71"};
    // After the first match, "Satır 7", previous wraps back to the eleventh match, "Satır 79".
    QTest::newRow("previous from the first wraps to the last")
        << "Satır 7" << false << QStringList{"n", "p"} << QStringList{"Satır 7", "Satır 79"};
    // "Satır 79" occurs only once among 80 rows, so next wraps around to the same item.
    QTest::newRow("next after the last wraps to the first")
        << "Satır 79" << false << QStringList{"n", "n"} << QStringList{"Satır 79", "Satır 79"};
    // An empty string in "found" marks a step that returned false.
    QTest::newRow("case-sensitive finds nothing in lower case")
        << "satır 7" << true << QStringList{"n"} << QStringList{""};
}

void TestPreview::findsNextAndPrevious()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, found);
    // 80 rows give exactly the 11 matches described in the data rows.
    auto model = listModel(80);
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    ReportPreview preview(&report, report.prepare());
    QVERIFY(!preview.find(QString())); // opens the find bar; an empty text finds nothing
    // findChild takes the first QCheckBox in the window to be the case option.
    preview.findChild<QCheckBox *>()->setChecked(caseSensitive);
    QStringList reached;
    for (const QString &step : steps) {
        // The first "n" starts a search with find(text). Each later "n" continues with findNext()
        // from the current match.
        const bool hit = step == "n" ? (reached.isEmpty() ? preview.find(text) : preview.findNext())
                                     : preview.findPrevious();
        const SearchHit match = preview.currentMatch();
        QCOMPARE(hit, match.isValid());
        // Reads the text of the matched item through its page and item index, so the check names
        // the exact match and not only the page.
        reached << (hit ? preview.pages().page(match.page).items[size_t(match.item)].text
                        : QString(""));
        if (hit)
            QCOMPARE(preview.currentPage(), match.page);
    }
    QCOMPARE(reached, found);
}

void TestPreview::findsTurkishLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("found"); // empty: no match
    QTest::newRow("şifa finds ŞİFA") << "şifa" << false << "ŞİFA ECZANESİ";
    QTest::newRow("istanbul finds İSTANBUL") << "istanbul" << false << "İSTANBUL ŞUBESİ";
    QTest::newRow("ışık finds IŞIK") << "ışık" << false << "IŞIK MARKET";
    // Expects the dotted "i" not to match the dotless capital "I" in "IŞIK", while row "plain
    // letters" expects a plain "s" to match "Ş".
    QTest::newRow("dotted i does not find dotless I") << "isik" << false << "";
    QTest::newRow("plain letters find Turkish ones") << "subesi" << false << "İSTANBUL ŞUBESİ";
    QTest::newRow("case-sensitive stays exact") << "şifa" << true << "";
}

void TestPreview::findsTurkishLetters()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, found);
    const auto model =
        makeModel({"TARIH", "ACIKLAMA", "TUTAR"}, {{QDate(2024, 1, 1), "IŞIK MARKET", 1.0},
                                                   {QDate(2024, 1, 2), "ŞİFA ECZANESİ", 2.0},
                                                   {QDate(2024, 1, 3), "İSTANBUL ŞUBESİ", 3.0}});
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    ReportPreview preview(&report, report.prepare());
    QVERIFY(!preview.find(QString()));
    preview.findChild<QCheckBox *>()->setChecked(caseSensitive);
    QCOMPARE(preview.find(text), !found.isEmpty());
    const SearchHit match = preview.currentMatch();
    QCOMPARE(match.isValid() ? preview.pages().page(match.page).items[size_t(match.item)].text
                             : QString(),
             found);
}

void TestPreview::opensAtFullSizeOrThePageWidth_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("fitted"); // false: 100 %
    QTest::newRow("landscape page in a 1000 px window: its whole width")
        << true << QSize(1000, 700) << true;
    QTest::newRow("landscape page in a 1240 px window: 100 %") << true << QSize(1240, 740) << false;
    QTest::newRow("portrait page in a 1240 px window: 100 %") << false << QSize(1240, 740) << false;
    QTest::newRow("portrait page in a narrow window: its whole width")
        << false << QSize(700, 600) << true;
}

void TestPreview::opensAtFullSizeOrThePageWidth()
{
    QFETCH(bool, landscape);
    QFETCH(QSize, window);
    QFETCH(bool, fitted);
    auto model = listModel(10);
    Report report;
    report.load(fixturePath("liste.fr3"));
    if (landscape)
        applyPageSetup(report.reportTemplate(), PageSetup{.width = 297, .height = 210});
    report.setDataSet("Fr_Rapor", model.get());
    ReportPreview preview(&report, report.prepare());
    preview.resize(window);
    preview.show();
    // The opening zoom is read after the window is exposed at its final size.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *scroll = preview.findChild<QScrollArea *>();
    QVERIFY(scroll);
    const double pageWidth = preview.pages().page(0).sizePixels().width();
    if (fitted) {
        QVERIFY(preview.zoom() < 1);
        QVERIFY(pageWidth * preview.zoom() <= scroll->viewport()->width());
        // A fitted page must fit inside the viewport and leave at most 40 px of it unused.
        QVERIFY(pageWidth * preview.zoom() >= scroll->viewport()->width() - 40);
    } else {
        QCOMPARE(preview.zoom(), 1.0);
    }
    // The user's zoom is not undone later.
    preview.setZoom(2);
    // Hiding and showing again must not reapply the opening fit over the zoom the user set.
    preview.hide();
    preview.show();
    QCOMPARE(preview.zoom(), 2.0);
}

void TestPreview::closeStaysVisibleInANarrowWindow()
{
    auto model = listModel(10);
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    ReportPreview preview(&report, report.prepare());
    preview.resize(640, 500);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Close sits on its own toolbar named "kapatCubugu", holding exactly one action.
    auto *closeBar = preview.findChild<QToolBar *>("kapatCubugu");
    QVERIFY(closeBar);
    QCOMPARE(closeBar->actions().size(), 1);
    QAction *close = closeBar->actions().constFirst();
    QCOMPARE(close->text(), QString("Kapat"));
    QWidget *button = closeBar->widgetForAction(close);
    QVERIFY(button && button->isVisible());
    // Maps the button's right edge into window coordinates; at 640 px wide it must not pass the
    // window's right side.
    QVERIFY(button->mapTo(&preview, QPoint(button->width(), 0)).x() <= preview.width());
    close->trigger();
    QVERIFY(!preview.isVisible());
}

void TestPreview::outline_data()
{
    QTest::addColumn<QString>("groupOutline");  // OutlineText of the bank group, or none
    QTest::addColumn<QString>("masterOutline"); // OutlineText of the card band, or none
    QTest::addColumn<QStringList>("expected");

    // With no OutlineText, the group header texts become the entries. Every entry is on page 1.
    QTest::newRow("no outline text: the group headers")
        << ""
        << "" << QStringList{"Banka: Ak Bank@1", "Banka: Yapı Bankası@1"};
    // The group expression joins "Banka " with the bank field. Each card band then nests under its
    // bank.
    QTest::newRow("cards under their banks")
        << "'Banka ' + <Fr_Kart.\"BANKA\">"
        << "<Fr_Kart.\"KART\">"
        << QStringList{"Banka Ak Bank@1", "  Altın Kart@1", "  Gümüş Kart@1",
                       "Banka Yapı Bankası@1", "  Şirket Kartı@1"};
    QTest::newRow("cards alone") << ""
                                 << "<Fr_Kart.\"KART\">"
                                 << QStringList{"Altın Kart@1", "Gümüş Kart@1", "Şirket Kartı@1"};
}

void TestPreview::outline()
{
    QFETCH(QString, groupOutline);
    QFETCH(QString, masterOutline);
    QFETCH(QStringList, expected);
    // Three cards in two banks. KART_ID is an int here but a string in the detail model.
    auto cards = makeModel({"KART_ID", "KART", "BANKA", "LIMIT"},
                           {{1, "Altın Kart", "Ak Bank", 15000.0},
                            {2, "Gümüş Kart", "Ak Bank", 7500.5},
                            {3, "Şirket Kartı", "Yapı Bankası", 100000.0}});
    auto all = makeModel({"KART_ID", "TARIH", "ACIKLAMA", "TUTAR"},
                         {{"1", QDate(2024, 1, 3), "Market", 120.5},
                          {"2", QDate(2024, 1, 4), "Akaryakıt", 10.0},
                          {"3", QDate(2024, 1, 5), "Uçak bileti", 3250.75}});
    // The detail proxy filters column 0 (KART_ID). The callback given at the Fr_Kart data set
    // resets the filter for each card row, so each card shows only its own lines.
    QSortFilterProxyModel detail;
    detail.setSourceModel(all.get());
    detail.setFilterKeyColumn(0);
    Report report;
    report.load(fixturePath("gruplu.fr3"));
    report.setDataSet("Fr_Kart", cards.get(), [&](int row) {
        // Converting the card's id to a string lets the fixed-string filter match the "1".."3"
        // values in the detail model.
        detail.setFilterFixedString(cards->index(row, 0).data().toString());
    });
    report.setDataSet("Fr_Rapor_Alt", &detail);
    report.setVariable("Baslangic_Tarihi", "01.01.2024");
    if (!groupOutline.isEmpty())
        objectNamed(report.reportTemplate(), "BankaGrubu")->set("OutlineText", groupOutline);
    if (!masterOutline.isEmpty())
        objectNamed(report.reportTemplate(), "KartBandi")->set("OutlineText", masterOutline);

    // Built from the Report, so preparation runs in steps; finishPreparation() completes it before
    // the outline is read.
    ReportPreview preview(report);
    preview.finishPreparation();
    auto *tree = preview.findChild<QTreeView *>();
    QVERIFY(tree->isVisibleTo(&preview)); // the panel opens by itself
    QCOMPARE(outlineLines(*tree->model()), expected);

    // A saved prepared report keeps its outline.
    TestFolder folder;
    // dynamic_cast on a reference throws std::bad_cast if pages() is not a PageStore; save() is
    // reached through that type.
    const auto &store = dynamic_cast<const PageStore &>(preview.pages());
    store.save(folder.file("rapor.fp3"));
    const PageStore loaded = PageStore::load(folder.file("rapor.fp3"));
    QCOMPARE(loaded.pageCount(), store.pageCount());
    QCOMPARE(loaded.outline.size(), store.outline.size());
    QCOMPARE(loaded.outline.back().text, store.outline.back().text);
    // PreparedReport::load must read the same saved file and find as many outline entries.
    QCOMPARE(PreparedReport::load(folder.file("rapor.fp3")).outline.size(), store.outline.size());

    // Choosing a line opens its page.
    preview.goToPage(preview.pageCount() - 1);
    const QModelIndex first = tree->model()->index(0, 0);
    // Emits activated as a user's choice would; the view jumps from the last page to the entry's
    // page.
    emit tree->activated(first);
    QCOMPARE(preview.currentPage(), first.data(OutlineModel::PageRole).toInt());
}

void TestPreview::pageSetupPreparesAgain_data()
{
    QTest::addColumn<PageSetup>("setup");
    QTest::addColumn<QSizeF>("pageMm");
    // Width and height in millimetres come first, followed by the four margins.
    QTest::newRow("A4 landscape") << PageSetup{297, 210, 10, 10, 10, 10} << QSizeF(297, 210);
    QTest::newRow("A5 portrait, wide margins")
        << PageSetup{148, 210, 25, 25, 20, 20} << QSizeF(148, 210);
}

void TestPreview::pageSetupPreparesAgain()
{
    QFETCH(PageSetup, setup);
    QFETCH(QSizeF, pageMm);
    auto model = listModel(200);
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    ReportPreview preview(report);
    preview.finishPreparation();
    const int portraitPages = preview.pageCount();
    // Changing the page setup starts preparation again, so finishPreparation() is called a second
    // time before reading page 0.
    preview.applyPageSetup(setup);
    preview.finishPreparation();
    const PreparedPage page = preview.pages().page(0);
    QCOMPARE(QSizeF(page.widthMm, page.heightMm), pageMm);
    // A shorter page holds fewer rows.
    QVERIFY(preview.pageCount() > portraitPages);
    QCOMPARE(preview.statusText(), QString("Sayfa 1 / %1").arg(preview.pageCount()));
    // The setup is also written into the report's template, not only into the prepared pages.
    QCOMPARE(pageSetupOf(report.reportTemplate())->isLandscape(), setup.isLandscape());
}

void TestPreview::exportsAndEdits()
{
    TestFolder folder;
    // Works on a copy because the edit handler below rewrites the template file.
    const QString templateFile = folder.file("liste.fr3");
    QVERIFY(QFile::copy(fixturePath("liste.fr3"), templateFile));
    auto model = makeModel({"TARIH", "ACIKLAMA", "TUTAR"}, {{QDate(2024, 1, 1), "Tek satır", 5.0}});
    Report report;
    report.load(templateFile);
    report.setDataSet("Fr_Rapor", model.get());
    ReportPreview preview(report);
    preview.finishPreparation();
    // "Düzenle" shows only while a designer listens.
    QVERIFY(!action(preview, "Düzenle")->isVisible());

    // exportTo returns true and the CSV file must exist on disk afterwards.
    QVERIFY(preview.exportTo(folder.file("a.csv"), ExportFormat::Csv));
    QVERIFY(QFile::exists(folder.file("a.csv")));

    // The designer saves a new title; the preview loads the file and prepares it again.
    QStringList asked;
    // The handler runs inside trigger(). It changes the title text and saves over the file the
    // preview asked to have edited.
    connect(&preview, &ReportPreview::editRequested, this, [&](const QString &path) {
        asked << path;
        ReportTemplate edited = ReportTemplate::fromFile(path);
        objectNamed(edited, "MemoBaslik")->set("Text", "Yeni Başlık");
        QTest::qWait(1100); // a modification time the preview can tell from the old one
        edited.save(path);
    });
    QVERIFY(action(preview, "Düzenle")->isVisible());
    action(preview, "Düzenle")->trigger();
    QCOMPARE(asked, QStringList{templateFile});
    // The preview reloads the saved file and prepares it again; this waits for that before reading
    // page 0.
    preview.finishPreparation();
    QVERIFY(pageTexts(preview.pages().page(0)).contains("Yeni Başlık"));

    // A designer that cannot read the template: its reason is shown, the preview stays.
    preview.disconnect(this);
    connect(&preview, &ReportPreview::editRequested, this,
            [](const QString &) { throw ReportError("Şablon okunamadı."); });
    // MessageRecorder collects the texts of messages shown while it exists.
    MessageRecorder messages;
    action(preview, "Düzenle")->trigger();
    QCOMPARE(messages.texts(), QStringList{"Şablon okunamadı."});
    // After the failure, page 0 still carries the title from the earlier edit.
    QVERIFY(pageTexts(preview.pages().page(0)).contains("Yeni Başlık"));
}

void TestPreview::showsFirstPageBeforeTheRest_data()
{
    QTest::addColumn<QString>("change"); // made to liste.fr3 before preparing
    QTest::addColumn<bool>("placeholder");
    // The page total prints only in the footer: it is filled in after the last page.
    QTest::newRow("total filled in") << "" << true;
    // A total text that hides zeros might change the layout: a second pass prints it.
    QTest::newRow("total by a second pass") << "HideZeros" << false;
    // No total at all: one pass.
    QTest::newRow("no total") << "NoTotal" << false;
}

void TestPreview::showsFirstPageBeforeTheRest()
{
    QFETCH(QString, change);
    QFETCH(bool, placeholder);
    // 5000 rows make preparation long enough to be seen while still in progress.
    auto model = listModel(5000);
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    // A fixed clock makes both preparations print the same date and time, so their listings can be
    // compared.
    report.setClock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    // MemoSayfa is the footer text that prints the page number and total.
    TemplateNode *total = objectNamed(report.reportTemplate(), "MemoSayfa");
    if (change == "HideZeros")
        total->set("HideZeros", "True");
    else if (change == "NoTotal")
        total->set("Text", "Sayfa [Page#]");

    ReportPreview preview(report);
    // The window opens with page 1 while the rest is still being prepared.
    QVERIFY(preview.isPreparing());
    QVERIFY(preview.pageCount() >= 1);
    QVERIFY(preview.statusText().startsWith("Sayfa 1 / "));
    // While preparing, the status ends with an ellipsis (U+2026) where the total will appear.
    QVERIFY2(preview.statusText().endsWith(QChar(0x2026)), qPrintable(preview.statusText()));
    if (placeholder)
        QVERIFY(pageTexts(preview.pages().page(0)).contains("Sayfa 1 / …"));
    // The event loop prepares the rest.
    QTRY_VERIFY_WITH_TIMEOUT(!preview.isPreparing(), 60000);

    // The same pages as a preparation at once, with the same "Sayfa N / M".
    const PreparedReport whole = report.prepare();
    const PreparedReport shown = preview.prepared();
    QCOMPARE(shown.pages.size(), whole.pages.size());
    QCOMPARE(textListing(shown), textListing(whole));
    const int count = preview.pageCount();
    QCOMPARE(preview.statusText(), QString("Sayfa 1 / %1").arg(count));
    if (change != "NoTotal")
        QVERIFY(pageTexts(shown.pages.back()).contains(QString("Sayfa %1 / %1").arg(count)));
    // The footer's typed value follows its text, as the XLS export reads it.
    for (size_t i = 0; i < shown.pages[0].items.size(); ++i)
        QCOMPARE(shown.pages[0].items[i].value, whole.pages[0].items[i].value);
}

void TestPreview::emptyReport()
{
    Report report;
    // The path does not exist, so the preview gets no pages and shows "Sayfa 0 / 0".
    report.load("/yok/Kart_Uyari.fr3");
    ReportPreview preview(report);
    QVERIFY(!preview.isPreparing());
    QCOMPARE(preview.statusText(), QString("Sayfa 0 / 0"));
    QVERIFY(!preview.find("x"));
    // Fitting, searching and navigating must each cope with zero pages; the current page stays 0.
    preview.fitWidth();
    action(preview, "Sonraki")->trigger();
    QCOMPARE(preview.currentPage(), 0);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
