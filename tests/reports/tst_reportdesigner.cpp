/*
 * Tests the report designer offscreen by driving its canvas, inspector editors, data-tree drops
 * and named commands as a user would. Saved files are read back with ReportTemplate and prepared
 * by the engine. Templates come from the "Rapor" folder beside the test binary and are copied into
 * a temporary directory first, so saves change only the copies. listing() prepares a template with
 * the shipped sample data and returns its text listing, so two listings compare what a run prints
 * before and after a save. The last test drives the template picker and checks the path it hands
 * to its opener.
 */
#include "ReportTestData.h"
#include "ShippedTemplateData.h"
#include "reports/designer/DataTree.h"
#include "reports/designer/DesignCanvas.h"
#include "reports/designer/PropertyInspector.h"
#include "reports/designer/ReportDesigner.h"
#include "reports/designer/TFRMTANIMLIRAPOR.h"
#include "reports/engine/Report.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace Reports;
using namespace Reports::Designer;

// The designer driven as a user drives it, offscreen: the canvas with the mouse and the keys,
// the inspector's editors, drops from the data tree, the commands; and what it saves, read back
// with the engine's reader and prepared by the engine.
class TestReportDesigner : public QObject
{
    Q_OBJECT

private slots:
    void editUndoRedoSaveReload();
    void keepsUnknownContent();
    void shippedTemplateSavesUnchanged_data();
    void shippedTemplateSavesUnchanged();
    void savedChangeShowsInNextRun();
    void expressionCheck_data();
    void expressionCheck();
    void designWindow();
};

namespace {

QString shippedFolder()
{
    // The shipped templates sit in "Rapor" next to the test executable.
    return QCoreApplication::applicationDirPath() + "/Rapor";
}

QString copyShipped(const QString &file, const QTemporaryDir &dir)
{
    const QString target = dir.filePath(file);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(shippedFolder() + "/" + file, target))
        return {};
    // Makes the copy writable by its owner, so later saves can write to it even if the shipped
    // file is read-only.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString listing(const QString &templateFile, const QString &reportName)
{
    Report report;
    // Holds the models that feed() creates, so they stay alive while prepare() reads them.
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    report.load(templateFile);
    ShippedTemplateData::feed(reportName, report, models);
    return textListing(report.prepare());
}

void sendDrop(QWidget *target, QPoint at, QMimeData *mime)
{
    // Sends enter, move and drop in that order, as a real drag does; a widget that rejects the
    // enter or move would not receive the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

void TestReportDesigner::editUndoRedoSaveReload()
{
    // A template in the folder gives the data tree the fields of Fr_Rapor.
    QTemporaryDir dir;
    QVERIFY(!copyShipped("Harcama.fr3", dir).isEmpty());
    ReportDesigner designer(nullptr, dir.path());
    // Opening the "*.fr3" pattern gives a blank document with no file name; the other templates in
    // the folder supply the data tree's fields.
    designer.openFile(dir.filePath("*.fr3"));
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    DesignDocument *document = designer.document();
    DesignCanvas *canvas = designer.canvas();
    QVERIFY(document->fileName().isEmpty());

    // Adds a report title band and makes it the canvas's current band.
    designer.command("bant_TfrxReportTitle")->trigger();
    const NodePath band = canvas->currentBand();
    QVERIFY(!band.isEmpty());

    // Insert a text with the tool and a click on the band.
    designer.command("metinEkle")->trigger();
    // Clicks 20 by 5 scene units inside the band's origin with the text tool active.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {},
                      canvas->mapFromScene(canvas->bandOrigin(band) + QPointF(20, 5)));
    QCOMPARE(canvas->selectedObjects().size(), 1);
    const NodePath text = canvas->selectedObjects().first();
    QCOMPARE(document->node(text)->tag, QString("TfrxMemoView"));
    const double left = document->node(text)->number("Left");

    // Four steps of the 2.5 mm grid to the right: 10 mm, one undo step.
    canvas->setFocus();
    // Each arrow press moves one 2.5 mm grid step, so four presses add 10 mm. Left is stored in
    // pixels, hence the product with pixelsPerMillimetre.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(canvas, Qt::Key_Right);
    QVERIFY(std::abs(document->node(text)->number("Left") - (left + 10 * pixelsPerMillimetre)) <
            1e-6);
    // Ctrl moves by one pixel.
    QTest::keyClick(canvas, Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(std::abs(document->node(text)->number("Left") - (left + 10 * pixelsPerMillimetre - 1)) <
            1e-6);
    // Moves back one pixel, so Left again sits exactly 10 mm from where it started.
    QTest::keyClick(canvas, Qt::Key_Right, Qt::ControlModifier);

    // The font size from the inspector.
    auto *size = designer.inspector()->findChild<QDoubleSpinBox *>("prop_Font.Height");
    QVERIFY(size);
    size->setValue(16);
    // The font size is stored negated: 16 in the spin box becomes "-16".
    QCOMPARE(document->node(text)->value("Font.Height"), QString("-16"));

    // A field dragged from the data tree onto the band.
    QTreeWidgetItem *field = designer.dataTree()->findItem("Fr_Rapor", "KART_ADI");
    QVERIFY(field);
    // Builds the same MIME data the tree produces when a drag starts.
    std::unique_ptr<QMimeData> mime(designer.dataTree()->mimeData({field}));
    QVERIFY(mime);
    // Dropped 300 units to the right, so it becomes a second object and does not land on the text.
    sendDrop(canvas->viewport(), canvas->mapFromScene(canvas->bandOrigin(band) + QPointF(300, 5)),
             mime.get());
    const QList<NodePath> objects = document->objects(band);
    QCOMPARE(objects.size(), 2);
    const TemplateNode *bound = document->node(objects.last());
    QCOMPARE(bound->value("Text"), QString("[Fr_Rapor.\"KART_ADI\"]"));
    QCOMPARE(bound->value("DataSetName"), QString("Fr_Rapor"));
    QCOMPARE(bound->value("DataField"), QString("KART_ADI"));

    // Undo the drop and the font, redo the font.
    designer.command("geriAl")->trigger();
    designer.command("geriAl")->trigger();
    QCOMPARE(document->objects(band).size(), 1);
    QVERIFY(!document->node(text)->has("Font.Height"));
    designer.command("yinele")->trigger();
    QCOMPARE(document->node(text)->value("Font.Height"), QString("-16"));
    // Redo reapplies only the font; the drop stays undone.
    QCOMPARE(document->objects(band).size(), 1);

    const QString saved = dir.filePath("Yeni.fr3");
    document->save(saved);
    QVERIFY(!document->isModified());
    const ReportTemplate reread = ReportTemplate::fromFile(saved);
    // Both sides are serialised the same way, so this checks that the file holds exactly the
    // document in memory.
    QCOMPARE(QString::fromUtf8(reread.toData()),
             QString::fromUtf8(document->reportTemplate().toData()));
    // The empty report's defaults came along.
    const TemplateNode *page = reread.root().child("TfrxReportPage");
    // Page defaults of the blank report: A4 width, 10 mm margin, Arial at height -13.
    QCOMPARE(page->value("PaperWidth"), QString("210"));
    QCOMPARE(page->value("LeftMargin"), QString("10"));
    QCOMPARE(page->value("Font.Name"), QString("Arial"));
    QCOMPARE(page->value("Font.Height"), QString("-13"));
}

void TestReportDesigner::keepsUnknownContent()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Bilinmeyen.fr3");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Contains elements and attributes the designer does not model (Ekler, Garip, Etiket,
    // TfrxGelecekView); all of them must survive a save.
    out.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0" ScriptText.Text="begin end.">
  <Datasets/>
  <Variables/>
  <Ekler Tur="deneme"><Derin Deger="1"/></Ekler>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxReportTitle Name="Baslik" Top="20" Width="718.1107" Height="40" Garip="evet">
      <TfrxMemoView Name="M1" Left="10" Top="5" Width="100" Height="18" Text="Merhaba" Etiket="42"/>
      <TfrxGelecekView Name="G1" Ozellik="9"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)");
    out.close();

    ReportDesigner designer(nullptr, dir.path());
    designer.openFile(file);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    const NodePath memo = designer.canvas()->findObject("M1");
    QVERIFY(!memo.isEmpty());
    designer.canvas()->selectObjects({memo});
    designer.canvas()->setFocus();
    // Ctrl+Down moves the memo by one pixel, so Top goes from 5 to 6, as checked at the end.
    QTest::keyClick(designer.canvas(), Qt::Key_Down, Qt::ControlModifier);
    // save() writes back to the file that was opened.
    QVERIFY(designer.save());

    const ReportTemplate reread = ReportTemplate::fromFile(file);
    const TemplateNode &root = reread.root();
    QCOMPARE(root.value("ScriptText.Text"), QString("begin end."));
    QVERIFY(root.child("Ekler"));
    QCOMPARE(root.child("Ekler")->value("Tur"), QString("deneme"));
    QCOMPARE(root.child("Ekler")->child("Derin")->value("Deger"), QString("1"));
    const TemplateNode *title = root.child("TfrxReportPage")->child("TfrxReportTitle");
    QCOMPARE(title->value("Garip"), QString("evet"));
    QCOMPARE(title->child("TfrxGelecekView")->value("Ozellik"), QString("9"));
    const TemplateNode *moved = title->child("TfrxMemoView");
    QCOMPARE(moved->value("Etiket"), QString("42"));
    QCOMPARE(moved->value("Top"), QString("6"));
}

void TestReportDesigner::shippedTemplateSavesUnchanged_data()
{
    QTest::addColumn<QString>("file");
    // One row per shipped .fr3 file; an empty folder yields no rows.
    for (const QString &file : QDir(shippedFolder()).entryList({"*.fr3"}, QDir::Files))
        QTest::newRow(qPrintable(file)) << file;
}

void TestReportDesigner::shippedTemplateSavesUnchanged()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString copy = copyShipped(file, dir);
    QVERIFY(!copy.isEmpty());
    const ReportTemplate original = ReportTemplate::fromFile(copy);
    // The print listing before the designer opens the file, compared again after the save.
    const QString before = listing(copy, file);

    ReportDesigner designer(nullptr, dir.path());
    designer.openFile(copy);
    // Opening a file alone must not mark the document as modified.
    QVERIFY(!designer.document()->isModified());
    QVERIFY(designer.save());

    // Both sides are parsed and serialised again, so the comparison is between template contents.
    QCOMPARE(QString::fromUtf8(ReportTemplate::fromFile(copy).toData()),
             QString::fromUtf8(original.toData()));
    QCOMPARE(listing(copy, file), before);
}

void TestReportDesigner::savedChangeShowsInNextRun()
{
    QTemporaryDir dir;
    const QString copy = copyShipped("Harcama.fr3", dir);
    QVERIFY(!copy.isEmpty());
    QVERIFY(listing(copy, "Harcama.fr3").contains("HARCAMA LİSTESİ"));

    ReportDesigner designer(nullptr, dir.path());
    designer.openFile(copy);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    // Yazi1 is the object that prints the title "HARCAMA LİSTESİ".
    designer.canvas()->selectObjects({designer.canvas()->findObject("Yazi1")});
    auto *text = designer.inspector()->findChild<QLineEdit *>("prop_Text");
    QVERIFY(text);
    QCOMPARE(text->text(), QString("HARCAMA LİSTESİ"));
    text->setFocus();
    // Selecting all first makes the typed text replace the title instead of being added to it.
    text->selectAll();
    QTest::keyClicks(text, "HARCAMA DÖKÜMÜ");
    QVERIFY(designer.save());

    const QString after = listing(copy, "Harcama.fr3");
    QVERIFY(after.contains("HARCAMA DÖKÜMÜ"));
    // The next run prints only the new title.
    QVERIFY(!after.contains("HARCAMA LİSTESİ"));
    // Typing was one undo step.
    QCOMPARE(designer.document()->undoStack()->count(), 1);
}

void TestReportDesigner::expressionCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position"); // -1: valid

    QTest::newRow("plain text") << "Toplam:" << -1;
    QTest::newRow("field and aggregate")
        << "Toplam [SUM(<Fr_Rapor.\"HARCAMA\">, Satirlar)] ([COUNT(Satirlar)] işlem)" << -1;
    QTest::newRow("field in angle brackets") << "[<Fr_Rapor.\"KART_ADI\">]" << -1;
    // Positions count from the start of the whole text: in "Tutar: [1 + ]" the closing bracket is
    // at index 12.
    QTest::newRow("operator without a right side: at the closing bracket") << "Tutar: [1 + ]" << 12;
    // In "[Date] [Copy('abc', 1]" the second expression's closing bracket, where ")" is missing,
    // is at index 21.
    QTest::newRow("error in the second expression") << "[Date] [Copy('abc', 1]" << 21;
    // "Ad [" puts the opening bracket at index 3.
    QTest::newRow("bracket never closed: at the bracket") << "Ad [Fr_Rapor.\"X\"" << 3;
}

void TestReportDesigner::expressionCheck()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    const ExpressionCheck check = checkExpression(text);
    // ok is true exactly when a row gives a negative position; position is -1 when ok.
    QCOMPARE(check.ok, position < 0);
    QCOMPARE(check.position, position);
    if (!check.ok)
        QVERIFY(!check.message.isEmpty());
}

void TestReportDesigner::designWindow()
{
    QTemporaryDir dir;
    QVERIFY(!copyShipped("Harcama.fr3", dir).isEmpty());
    QVERIFY(!copyShipped("Odeme.fr3", dir).isEmpty());
    // Kart_Uyari.fr3 is moved into the sub-folder "Eski", leaving two templates at the top level
    // and one below.
    QVERIFY(QDir(dir.path()).mkdir("Eski"));
    QVERIFY(!copyShipped("Kart_Uyari.fr3", dir).isEmpty());
    QVERIFY(QFile::rename(dir.filePath("Kart_Uyari.fr3"), dir.filePath("Eski/Kart_Uyari.fr3")));

    TFRMTANIMLIRAPOR window(dir.path(), nullptr, nullptr);
    QStringList opened;
    // The opener records each path instead of starting a designer.
    window.setDesignerOpener([&](const QString &path) { opened << path; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QString("Çıktı Tasarla"));
    auto *files = window.findChild<QListWidget *>("dosyalar");
    QCOMPARE(files->count(), 2);
    QCOMPARE(files->item(0)->text(), QString("Harcama.fr3"));
    QVERIFY(!files->item(0)->icon().isNull());
    QCOMPARE(window.findChild<QLabel *>("klasorEtiketi")->text(),
             QDir::toNativeSeparators(QDir(dir.path()).absolutePath()));

    // Before any file is clicked: the pattern, which opens an empty report.
    auto *design = window.findChild<QPushButton *>("ciktiTasarla");
    QTest::mouseClick(design, Qt::LeftButton);
    // With no file chosen, the button hands over the folder joined with "*.fr3".
    QCOMPARE(opened.last(), QDir(dir.path()).absolutePath() + "/*.fr3");
    ReportDesigner designer(nullptr, dir.path());
    // Opening that pattern gives an unnamed blank template, equal to ReportTemplate::blank().
    designer.openFile(opened.last());
    QVERIFY(designer.document()->fileName().isEmpty());
    QCOMPARE(designer.document()->reportTemplate().toData(), ReportTemplate::blank().toData());

    // Clicks the second list item, Odeme.fr3, which makes it the chosen file.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(files->item(1)).center());
    QTest::mouseClick(design, Qt::LeftButton);
    QCOMPARE(opened.last(), QDir(dir.path()).absolutePath() + "/Odeme.fr3");

    // Into a sub-folder: the file list and the label follow; the clicked template stays
    // chosen, loaded from the folder shown, and is marked again back in its own folder.
    auto *folders = window.findChild<QListWidget *>("klasorler");
    const auto found = folders->findItems("Eski", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // Emits itemActivated as a double-click would, switching the file list and label to "Eski".
    emit folders->itemActivated(found.first());
    QCOMPARE(files->count(), 1);
    QCOMPARE(files->item(0)->text(), QString("Kart_Uyari.fr3"));
    QVERIFY(window.findChild<QLabel *>("klasorEtiketi")->text().endsWith("Eski"));
    QCOMPARE(window.chosenFile(), QString("Odeme.fr3"));
    // Odeme.fr3 stays chosen but is not listed in "Eski", so no item is current.
    QVERIFY(!files->currentItem());
    QTest::mouseClick(design, Qt::LeftButton);
    // The path joins the folder shown with the chosen name, even though that file is not in it.
    QCOMPARE(opened.last(), QDir(dir.path()).absolutePath() + "/Eski/Odeme.fr3");
    // ".." returns to the parent folder, where Odeme.fr3 becomes the current item again.
    emit folders->itemActivated(folders->findItems("..", Qt::MatchExactly).constFirst());
    QCOMPARE(window.chosenFile(), QString("Odeme.fr3"));
    QVERIFY(files->currentItem());
    QCOMPARE(files->currentItem()->text(), QString("Odeme.fr3"));
    QTest::mouseClick(design, Qt::LeftButton);
    QCOMPARE(opened.last(), QDir(dir.path()).absolutePath() + "/Odeme.fr3");
}

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
