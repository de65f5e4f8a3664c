#include "ReportTestData.h"
#include "reports/engine/Export.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"
#include "support/TestFolder.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolBar>

using namespace Reports;

// The preview window, offscreen: navigation, zoom, search, export and the designer hook.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void navigatesZoomsAndFinds();
    void exportsAndEdits();
    void emptyReport();
};

namespace {

QAction *action(QWidget &window, const QString &text)
{
    for (QAction *candidate : window.findChild<QToolBar *>()->actions())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

} // namespace

void TestPreview::navigatesZoomsAndFinds()
{
    QList<QVariantList> rows;
    for (int i = 0; i < 150; ++i)
        rows << QVariantList{QDate(2024, 1, 1), QString("Satır %1").arg(i + 1), 1.0};
    auto model = makeModel({"TARIH", "ACIKLAMA", "TUTAR"}, rows);
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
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
    QCOMPARE(preview.findChildren<QLabel *>().first()->text(), QString("Sayfa 1 / %1").arg(count));

    action(preview, "Yakınlaştır")->trigger();
    QCOMPARE(preview.zoom(), 1.25);
    preview.fitPage();
    const double fullPage = preview.zoom();
    preview.fitWidth();
    QVERIFY(preview.zoom() > fullPage);

    QVERIFY(preview.find("Satır 150"));
    QCOMPARE(preview.currentPage(), count - 1);
    QVERIFY(preview.find("satır 1")); // case-insensitive, wraps to the first page
    QCOMPARE(preview.currentPage(), 0);
    QVERIFY(!preview.find("bulunmayan metin"));
    QCOMPARE(preview.currentPage(), 0);
}

void TestPreview::exportsAndEdits()
{
    auto model = makeModel({"TARIH", "ACIKLAMA", "TUTAR"}, {{QDate(2024, 1, 1), "Tek satır", 5.0}});
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    ReportPreview preview(&report, report.prepare());
    QVERIFY(!action(preview, "Düzenle")->isEnabled());

    TestFolder folder;
    QVERIFY(preview.exportTo(folder.file("a.csv"), ExportFormat::Csv));
    QVERIFY(QFile::exists(folder.file("a.csv")));

    // The designer changes the title; the preview prepares the report again.
    int calls = 0;
    preview.setDesigner([&](Report &edited) {
        ++calls;
        for (TemplateNode &page : edited.reportTemplate().root().children)
            for (TemplateNode &band : page.children)
                for (TemplateNode &object : band.children)
                    if (object.value("Name") == "MemoBaslik")
                        object.set("Text", "Yeni Başlık");
        return true;
    });
    QVERIFY(action(preview, "Düzenle")->isEnabled());
    action(preview, "Düzenle")->trigger();
    QCOMPARE(calls, 1);
    QVERIFY(pageTexts(preview.prepared().pages[0]).contains("Yeni Başlık"));
}

void TestPreview::emptyReport()
{
    Report report;
    report.load("/yok/Kart_Uyari.fr3");
    ReportPreview preview(&report, report.prepare());
    QCOMPARE(preview.statusText(), QString("Sayfa 0 / 0"));
    QVERIFY(!preview.find("x"));
    preview.fitWidth();
    action(preview, "Sonraki")->trigger();
    QCOMPARE(preview.currentPage(), 0);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
