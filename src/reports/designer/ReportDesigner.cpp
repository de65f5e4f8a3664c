/*
 * Hosts the report template editor window: a design canvas framed by two millimetre rulers, with a
 * data tree docked on the left and a property inspector docked on the right, all working on one
 * DesignDocument. buildCommands creates every menu and toolbar command as a QAction with an object
 * name, so command() can look it up later. refreshData collects the data sets from the current
 * template, template folder and module, then feeds them to the tree and to the inspector's data
 * set boxes. Opening, saving and previewing work through the document. exec runs the window in a
 * local event loop until closeEvent emits closed, and the static helpers openTemplate and
 * editReport wrap that loop.
 */
#include "ReportDesigner.h"

#include "DataTree.h"
#include "DesignCanvas.h"
#include "ExpressionEditor.h"
#include "PropertyInspector.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>
#include <QUndoStack>
#include <memory>
#include <vector>

namespace Reports::Designer {

namespace {

// A ruler along the canvas: millimetres from the paper's edge, a number every centimetre.
class Ruler : public QWidget
{
public:
    // The fixed thicknesses matter to the drawing: the vertical ruler's 24 px width is the same 24
    // that paintEvent adds to shift the horizontal ruler past it.
    Ruler(DesignCanvas *canvas, Qt::Orientation orientation, QWidget *parent)
        : QWidget(parent)
        , m_canvas(canvas)
        , m_orientation(orientation)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(20);
        else
            setFixedWidth(24);
        // Each viewMoved from the canvas triggers a repaint, so the ticks stay lined up with the
        // visible paper.
        connect(canvas, &DesignCanvas::viewMoved, this, qOverload<>(&QWidget::update));
        setToolTip(QStringLiteral("Cetvel: kâğıdın kenarından milimetre"));
    }

protected:
    // Finds where the paper's edge falls along this ruler in pixels (start) and how many pixels
    // one millimetre covers (step). It then walks whole millimetres from the first one at or
    // before pixel 0 to the far end of the ruler, drawing a tick for each and a label for each
    // centimetre.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF4, 0xF5, 0xF7));
        painter.setPen(QColor(0x70, 0x74, 0x7A));
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        const bool horizontal = m_orientation == Qt::Horizontal;
        // The view sits one ruler's thickness right of and below this ruler's origin.
        const QPointF origin = m_canvas->pageOriginInViewport();
        // The horizontal ruler spans both grid columns, so its x = 0 lies 24 px left of the
        // canvas, above the vertical ruler's column; adding 24 converts canvas x into ruler x.
        const double start = horizontal ? origin.x() + 24 : origin.y();
        const double step = m_canvas->zoom() * pixelsPerMillimetre; // screen px per mm
        const int length = horizontal ? width() : height();
        const int thickness = horizontal ? height() : width();
        // Example: start = 30 px and step = 3 px/mm give first = floor(-10) = -10, which lands at
        // 30 - 30 = 0 px. When the division is not exact, the first tick lands slightly below 0
        // and is skipped below.
        const int first = int(std::floor(-start / step));
        for (int mm = first; start + mm * step <= length; ++mm) {
            const double at = start + mm * step;
            // Ticks left of or above the ruler's start are not drawn, but the loop still counts
            // through them so mm keeps its true distance from the paper's edge.
            if (at < 0)
                continue;
            // With a 20 px thick ruler, centimetre ticks are 18 px long, half-centimetre ticks 10
            // px and millimetre ticks 5 px. For negative mm, % gives a negative remainder or 0, so
            // -10 still counts as a centimetre.
            int tick = mm % 10 == 0 ? thickness - 2 : (mm % 5 == 0 ? thickness / 2 : thickness / 4);
            // Below 2 screen pixels per millimetre the single-millimetre ticks would run together,
            // so only every fifth one is kept.
            if (step < 2 && mm % 5 != 0)
                continue;
            if (horizontal)
                painter.drawLine(QPointF(at, thickness), QPointF(at, thickness - tick));
            else
                painter.drawLine(QPointF(thickness, at), QPointF(thickness - tick, at));
            // Labels show whole centimetres (mm 30 gives "3") and only from the paper's edge
            // onward; ticks before the edge get no number.
            if (mm % 10 == 0 && mm >= 0) {
                const QString label = QString::number(mm / 10);
                if (horizontal)
                    painter.drawText(QPointF(at + 2, 9), label);
                else
                    painter.drawText(QPointF(1, at + 10), label);
            }
        }
    }

private:
    DesignCanvas *m_canvas;
    Qt::Orientation m_orientation;
};

} // namespace

// The order of construction matters. The canvas must exist before the rulers connect to it, and
// the tree and inspector must exist before refreshData fills them. The document is created with
// this window as its parent.
ReportDesigner::ReportDesigner(TFrm_DataModule_Rapor *module, const QString &templateFolder,
                               QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_module(module)
    , m_templateFolder(templateFolder)
    , m_document(new DesignDocument(this))
{
    setObjectName(QStringLiteral("ReportDesigner"));
    m_canvas = new DesignCanvas(m_document, this);
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The grid is laid out with the horizontal ruler in row 0 across both columns, the vertical
    // ruler in row 1 column 0, and the canvas beside it in row 1 column 1.
    grid->addWidget(new Ruler(m_canvas, Qt::Horizontal, central), 0, 0, 1, 2);
    grid->addWidget(new Ruler(m_canvas, Qt::Vertical, central), 1, 0);
    grid->addWidget(m_canvas, 1, 1);
    setCentralWidget(central);

    m_dataTree = new DataTree(this);
    auto *dataDock = new QDockWidget(QStringLiteral("Veri"), this);
    dataDock->setObjectName(QStringLiteral("veriPaneli"));
    dataDock->setWidget(m_dataTree);
    dataDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::LeftDockWidgetArea, dataDock);

    m_inspector = new PropertyInspector(m_document, this);
    // The lambda reads m_data each time it is called, so the expression editor always sees the
    // data from the latest refreshData.
    m_inspector->setExpressionEditor(
        [this](const QString &text) { return ExpressionEditor::edit(text, m_data, this); });
    auto *inspectorDock = new QDockWidget(QStringLiteral("Özellikler"), this);
    inspectorDock->setObjectName(QStringLiteral("ozellikPaneli"));
    inspectorDock->setWidget(m_inspector);
    inspectorDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
    // Sets the starting widths: 210 px for the data dock and 300 px for the inspector dock.
    resizeDocks({dataDock, inspectorDock}, {210, 300}, Qt::Horizontal);

    auto *pointer = new QLabel(this);
    statusBar()->addPermanentWidget(pointer);
    // Shows the pointer position with one decimal and a decimal comma; for example, (12.34, 5) is
    // shown as "12,3 mm ; 5,0 mm".
    connect(m_canvas, &DesignCanvas::pointerMoved, pointer, [pointer](QPointF mm) {
        pointer->setText(
            QStringLiteral("%1 mm ; %2 mm")
                .arg(QString::number(mm.x(), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')),
                     QString::number(mm.y(), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))));
    });
    // Each selection change replaces the inspector's targets with whatever the canvas currently
    // reports as inspected.
    connect(m_canvas, &DesignCanvas::selectionChanged, this,
            [this] { m_inspector->setTargets(m_canvas->inspected()); });
    // The title is rebuilt each time the undo stack's clean state flips, so the " *" marker
    // appears and disappears with edits and saves.
    connect(m_document->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    connect(m_dataTree, &DataTree::activated, this, [this](const QString &) {});

    buildCommands();
    refreshData();
    updateTitle();
    resize(1280, 800);
}

ReportDesigner::~ReportDesigner() = default;

// Looks up an action by the object name given to it in buildCommands; findChild searches
// recursively, so the band actions inside nested menus are found too. Returns null for an unknown
// name.
QAction *ReportDesigner::command(const QString &name) const
{
    return findChild<QAction *>(name);
}

void ReportDesigner::buildCommands()
{
    // Shared factory for commands. Each action is owned by the window and named so command() can
    // find it. When there is a shortcut, it is shown in the tooltip in native form, e.g. "…
    // (Ctrl+S)". slot may be any callable the triggered signal accepts, including ones taking the
    // checked flag.
    const auto make = [this](const QString &name, const QString &text, const QString &toolTip,
                             const QKeySequence &shortcut, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setToolTip(shortcut.isEmpty()
                               ? toolTip
                               : QStringLiteral("%1 (%2)").arg(
                                     toolTip, shortcut.toString(QKeySequence::NativeText)));
        action->setStatusTip(toolTip);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Dosya"));
    QToolBar *main = addToolBar(QStringLiteral("Dosya ve düzen"));
    main->setObjectName(QStringLiteral("anaAraclar"));
    QAction *save = make(QStringLiteral("kaydet"), QStringLiteral("Kaydet"),
                         QStringLiteral("Şablonu dosyasına kaydet"), QKeySequence::Save,
                         [this] { this->save(); });
    QAction *saveAs = make(QStringLiteral("farkliKaydet"), QStringLiteral("Farklı Kaydet…"),
                           QStringLiteral("Şablonu başka bir adla kaydet"), QKeySequence(),
                           [this] { this->saveAs(); });
    QAction *preview = make(QStringLiteral("onizleme"), QStringLiteral("Önizleme"),
                            QStringLiteral("Raporu verisiyle hazırla ve önizlemede göster"),
                            QKeySequence(Qt::Key_F9), [this] { this->preview(); });
    QAction *close =
        make(QStringLiteral("kapat"), QStringLiteral("Kapat"), QStringLiteral("Tasarımcıyı kapat"),
             QKeySequence(), [this] { this->close(); });
    file->addActions({save, saveAs, preview});
    file->addSeparator();
    file->addAction(close);

    QUndoStack *undo = m_document->undoStack();
    QAction *undoAction = make(QStringLiteral("geriAl"), QStringLiteral("Geri Al"),
                               QStringLiteral("Son değişikliği geri al"), QKeySequence::Undo,
                               [undo] { undo->undo(); });
    QAction *redoAction = make(QStringLiteral("yinele"), QStringLiteral("Yinele"),
                               QStringLiteral("Geri alınan değişikliği yinele"),
                               QKeySequence(Qt::CTRL | Qt::Key_Y), [undo] { undo->redo(); });
    // The stack reports only changes in undo/redo availability, so both actions start disabled to
    // match an empty stack.
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    connect(undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    QAction *cut =
        make(QStringLiteral("kes"), QStringLiteral("Kes"), QStringLiteral("Seçili nesneleri kes"),
             QKeySequence::Cut, [this] { m_canvas->cutSelection(); });
    QAction *copy = make(QStringLiteral("kopyala"), QStringLiteral("Kopyala"),
                         QStringLiteral("Seçili nesneleri kopyala"), QKeySequence::Copy,
                         [this] { m_canvas->copySelection(); });
    QAction *paste = make(QStringLiteral("yapistir"), QStringLiteral("Yapıştır"),
                          QStringLiteral("Kopyalanan nesneleri seçili banda yapıştır"),
                          QKeySequence::Paste, [this] { m_canvas->paste(); });
    QAction *remove =
        make(QStringLiteral("sil"), QStringLiteral("Sil"), QStringLiteral("Seçili nesneleri sil"),
             QKeySequence(Qt::Key_Delete), [this] { m_canvas->deleteSelection(); });
    QAction *all = make(QStringLiteral("tumunuSec"), QStringLiteral("Tümünü Seç"),
                        QStringLiteral("Sayfadaki bütün nesneleri seç"), QKeySequence::SelectAll,
                        [this] { m_canvas->selectAll(); });
    // The canvas's own commands must not fire while the user types in the inspector.
    for (QAction *action : {cut, copy, paste, remove, all})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the edit actions to the canvas gives their widget-scoped shortcuts a widget to
    // follow; the menu and toolbar entries still trigger them by click.
    m_canvas->addActions({cut, copy, paste, remove, all});
    QMenu *edit = menuBar()->addMenu(QStringLiteral("D&üzen"));
    edit->addActions({undoAction, redoAction});
    edit->addSeparator();
    edit->addActions({cut, copy, paste, remove, all});
    main->addActions({save, preview});
    main->addSeparator();
    main->addActions({undoAction, redoAction, cut, copy, paste, remove});

    QMenu *insert = menuBar()->addMenu(QStringLiteral("&Ekle"));
    QToolBar *objects = addToolBar(QStringLiteral("Nesneler"));
    objects->setObjectName(QStringLiteral("nesneAraclari"));
    // Builds a checkable insert-tool action. Each action listens to toolChanged and checks itself
    // only while the canvas's tool equals its own kind, so the checked state follows the canvas
    // however the tool changes. Focus goes back to the canvas so the next click places the object.
    const auto tool = [&](const QString &name, const QString &text, const QString &toolTip,
                          DesignCanvas::Tool kind) {
        QAction *action = make(name, text, toolTip, QKeySequence(), [this, kind] {
            m_canvas->setTool(kind);
            m_canvas->setFocus();
        });
        action->setCheckable(true);
        connect(m_canvas, &DesignCanvas::toolChanged, action,
                [this, action, kind] { action->setChecked(m_canvas->tool() == kind); });
        insert->addAction(action);
        objects->addAction(action);
    };
    tool(QStringLiteral("metinEkle"), QStringLiteral("Metin"),
         QStringLiteral("Metin ekle: sonra bir bandı tıklayın"), DesignCanvas::Tool::Text);
    tool(QStringLiteral("cizgiEkle"), QStringLiteral("Çizgi"),
         QStringLiteral("Çizgi ekle: sonra bir bandı tıklayın"), DesignCanvas::Tool::Line);
    tool(QStringLiteral("sekilEkle"), QStringLiteral("Şekil"),
         QStringLiteral("Dikdörtgen ya da şekil ekle"), DesignCanvas::Tool::Shape);
    tool(QStringLiteral("resimEkle"), QStringLiteral("Resim"), QStringLiteral("Resim ekle"),
         DesignCanvas::Tool::Picture);
    tool(QStringLiteral("barkodEkle"), QStringLiteral("Barkod"), QStringLiteral("Barkod ekle"),
         DesignCanvas::Tool::BarCode);
    tool(QStringLiteral("caprazTabloEkle"), QStringLiteral("Çapraz Tablo"),
         QStringLiteral("Programın doldurduğu çapraz tabloyu ekle"),
         DesignCanvas::Tool::CrossTable);
    // Adds one entry per band tag, named "bant_" plus the tag so command() can reach it.
    QMenu *bands = insert->addMenu(QStringLiteral("Bant"));
    for (const QString &tag : bandTags()) {
        QAction *action =
            bands->addAction(bandCaption(tag), this, [this, tag] { m_canvas->insertBand(tag); });
        action->setObjectName(QStringLiteral("bant_") + tag);
        action->setToolTip(
            QStringLiteral("Sayfanın altına bir %1 bandı ekle").arg(bandCaption(tag)));
    }
    // This toolbar button only opens the band menu. It has no object name, so command() cannot
    // find it.
    auto *bandButton = new QAction(QStringLiteral("Bant Ekle"), this);
    bandButton->setToolTip(QStringLiteral("Sayfaya bant ekle"));
    bandButton->setMenu(bands);
    objects->addAction(bandButton);

    QMenu *arrange = menuBar()->addMenu(QStringLiteral("&Yerleşim"));
    QToolBar *arrangeBar = addToolBar(QStringLiteral("Yerleşim"));
    arrangeBar->setObjectName(QStringLiteral("yerlesimAraclari"));
    using A = DesignCanvas::Alignment;
    // Alignment commands run in both the arrange menu and its toolbar. The tooltip says that
    // alignment is relative to the first selected object.
    const auto alignment = [&](const QString &name, const QString &text, A kind) {
        QAction *action = make(name, text, text + QStringLiteral(" (ilk seçilen nesneye göre)"),
                               QKeySequence(), [this, kind] { m_canvas->align(kind); });
        arrange->addAction(action);
        arrangeBar->addAction(action);
    };
    alignment(QStringLiteral("solaHizala"), QStringLiteral("Sola Hizala"), A::Left);
    alignment(QStringLiteral("sagaHizala"), QStringLiteral("Sağa Hizala"), A::Right);
    alignment(QStringLiteral("usteHizala"), QStringLiteral("Üste Hizala"), A::Top);
    alignment(QStringLiteral("altaHizala"), QStringLiteral("Alta Hizala"), A::Bottom);
    alignment(QStringLiteral("yatayOrtala"), QStringLiteral("Yatay Ortala"), A::HorizontalCentre);
    alignment(QStringLiteral("dikeyOrtala"), QStringLiteral("Dikey Ortala"), A::VerticalCentre);
    arrange->addSeparator();
    arrangeBar->addSeparator();
    // Each row gives the name, the caption, and whether width and/or height are equalised to the
    // first selected object's.
    for (const auto &[name, text, width, height] :
         {std::tuple{QStringLiteral("ayniGenislik"), QStringLiteral("Aynı Genişlik"), true, false},
          std::tuple{QStringLiteral("ayniYukseklik"), QStringLiteral("Aynı Yükseklik"), false,
                     true},
          std::tuple{QStringLiteral("ayniBoyut"), QStringLiteral("Aynı Boyut"), true, true}}) {
        // Plain copies are needed for the capture because lambdas cannot capture structured
        // bindings before C++20.
        const bool w = width;
        const bool h = height;
        QAction *action = make(name, text, text + QStringLiteral(" (ilk seçilen nesneninki)"),
                               QKeySequence(), [this, w, h] { m_canvas->sameSize(w, h); });
        arrange->addAction(action);
        arrangeBar->addAction(action);
    }
    arrange->addSeparator();
    QAction *front = make(QStringLiteral("oneGetir"), QStringLiteral("Öne Getir"),
                          QStringLiteral("Seçili nesneleri öne getir"), QKeySequence(),
                          [this] { m_canvas->bringToFront(); });
    QAction *back = make(QStringLiteral("arkayaGonder"), QStringLiteral("Arkaya Gönder"),
                         QStringLiteral("Seçili nesneleri arkaya gönder"), QKeySequence(),
                         [this] { m_canvas->sendToBack(); });
    arrange->addActions({front, back});
    arrangeBar->addActions({front, back});
    arrange->addSeparator();
    // The lambda receives the action's checked state from triggered, so each toggle turns snapping
    // on or off to match.
    QAction *snap = make(QStringLiteral("izgarayaYasla"), QStringLiteral("Izgaraya Yasla"),
                         QStringLiteral("Taşırken ve boyutlandırırken 2,5 mm ızgaraya yasla"),
                         QKeySequence(), [this](bool on) { m_canvas->setSnapToGrid(on); });
    snap->setCheckable(true);
    snap->setChecked(true);
    arrange->addAction(snap);

    QToolBar *view = addToolBar(QStringLiteral("Görünüm"));
    view->setObjectName(QStringLiteral("gorunumAraclari"));
    m_zoom = new QComboBox(view);
    m_zoom->setObjectName(QStringLiteral("yakinlastirma"));
    m_zoom->setToolTip(QStringLiteral("Yakınlaştırma"));
    // Item data 0.0 stands for fitting the page width; the other items carry the factor, e.g.
    // "%150" carries 1.5.
    m_zoom->addItem(QStringLiteral("Sayfa genişliği"), 0.0);
    for (const int percent : {50, 75, 100, 150, 200, 300, 400})
        m_zoom->addItem(QStringLiteral("%%1").arg(percent), percent / 100.0);
    // Index 3 is 100% (after the page width item, 50% and 75%). activated fires only on user
    // choice, so this initial selection makes no canvas call.
    m_zoom->setCurrentIndex(3);
    connect(m_zoom, &QComboBox::activated, this, [this](int index) {
        const double zoom = m_zoom->itemData(index).toDouble();
        if (zoom > 0)
            m_canvas->setZoom(zoom);
        else
            m_canvas->fitWidth();
    });
    view->addWidget(m_zoom);
    view->addAction(snap);
}

void ReportDesigner::refreshData()
{
    // The data comes from the current template, the template folder and the module, so this runs
    // again whenever the template is replaced.
    m_data = DesignerData::collect(m_document->reportTemplate(), m_templateFolder, m_module);
    m_dataTree->setData(m_data);
    QStringList names;
    // Only the data set names go to the inspector, in the order m_data.dataSets iterates.
    for (const auto &[name, fields] : m_data.dataSets)
        names << name;
    m_inspector->setDataSetNames(names);
}

void ReportDesigner::openFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A missing path or a directory opens a blank template with no file name, so the first save
    // goes through the Save As dialog.
    if (!info.isFile()) {
        setTemplate(ReportTemplate::blank(), QString());
        return;
    }
    setTemplate(ReportTemplate::fromFile(fileName), info.absoluteFilePath());
}

void ReportDesigner::setTemplate(const ReportTemplate &reportTemplate, const QString &fileName)
{
    // The document is replaced first so the data is collected from the new template. The inspector
    // is then retargeted, because paths into the old template may not fit the new one.
    m_document->setTemplate(reportTemplate, fileName);
    refreshData();
    m_inspector->setTargets(m_canvas->inspected());
    updateTitle();
}

void ReportDesigner::updateTitle()
{
    // A document without a file name is titled as a new report; otherwise only the file's name is
    // shown, without its folder.
    const QString name = m_document->fileName().isEmpty()
                             ? QStringLiteral("Yeni rapor")
                             : QFileInfo(m_document->fileName()).fileName();
    setWindowTitle(QStringLiteral("Rapor Tasarımcısı – %1%2")
                       .arg(name, m_document->isModified() ? QStringLiteral(" *") : QString()));
}

// Returns whether the template was written. A document without a file name goes through saveAs. On
// failure the error is shown and m_saved is left as it was; m_saved records that at least one save
// succeeded while the window was open.
bool ReportDesigner::save()
{
    if (m_document->fileName().isEmpty())
        return saveAs();
    try {
        m_document->save(m_document->fileName());
    } catch (const ReportError &error) {
        QMessageBox::warning(this, QStringLiteral("Uyarı"), error.message());
        return false;
    }
    m_saved = true;
    updateTitle();
    return true;
}

bool ReportDesigner::saveAs()
{
    // The dialog starts in the template folder for a new document, otherwise at the current file.
    QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Farklı Kaydet"),
        m_document->fileName().isEmpty() ? m_templateFolder : m_document->fileName(),
        QStringLiteral("Rapor şablonları (*.fr3)"));
    if (fileName.isEmpty())
        return false;
    // Adds the .fr3 suffix only when none was typed, so a name like "a.txt" is kept as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".fr3");
    try {
        m_document->save(fileName);
    } catch (const ReportError &error) {
        QMessageBox::warning(this, QStringLiteral("Uyarı"), error.message());
        return false;
    }
    m_saved = true;
    updateTitle();
    return true;
}

void ReportDesigner::preview()
{
    // The preview runs on the in-memory template, so unsaved edits are included.
    Report report;
    report.setTemplate(m_document->reportTemplate(), m_document->fileName());
    // Without the module every data set the template names gets an empty model.
    std::vector<std::unique_ptr<QStandardItemModel>> empty;
    if (m_module) {
        m_module->registerWith(report);
        // Variables are resolved by the module, evaluated for the current date at each lookup.
        report.setVariableResolver(
            [this](const QString &name) { return m_module->variable(name, QDate::currentDate()); });
    } else {
        for (const auto &[name, fields] : m_data.dataSets) {
            // Each data set becomes a model with zero rows and one column per field, headed by the
            // field names.
            empty.push_back(std::make_unique<QStandardItemModel>(0, int(fields.size())));
            empty.back()->setHorizontalHeaderLabels(fields);
            report.setDataSet(name, empty.back().get());
        }
    }
    try {
        ReportPreview::run(report, this);
    } catch (const ReportError &error) {
        QMessageBox::warning(this, QStringLiteral("Uyarı"), error.message());
    }
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
    if (m_document->isModified()) {
        const auto answer =
            QMessageBox::question(this, QStringLiteral("Onay"),
                                  QStringLiteral("Şablondaki değişiklikler kaydedilsin mi?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Closing is refused on Cancel and also on Yes when the save fails or its Save As dialog
        // is dismissed; No discards the changes.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // closed is emitted only after the close is accepted, which is what ends the loop in exec.
    emit closed();
}

void ReportDesigner::exec()
{
    // show() does not block, so a local event loop keeps this call waiting until closed is
    // emitted; the application-modal flag blocks the other windows meanwhile.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &ReportDesigner::closed, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

bool ReportDesigner::openTemplate(const QString &fileName, TFrm_DataModule_Rapor *module,
                                  QWidget *parent)
{
    // The template folder is taken from the file's path. The designer lives on the stack for the
    // whole exec loop, and the return value tells whether anything was saved.
    ReportDesigner designer(module, QFileInfo(fileName).absolutePath(), parent);
    designer.openFile(fileName);
    designer.exec();
    return designer.wasSaved();
}

bool ReportDesigner::editReport(Report &report, TFrm_DataModule_Rapor *module, QWidget *parent)
{
    const QString fileName = report.fileName();
    // A report without a file name gets an empty template folder.
    ReportDesigner designer(
        module, fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath(), parent);
    designer.setTemplate(report.reportTemplate(), fileName);
    designer.exec();
    // If nothing was saved, the report is left untouched. Otherwise it takes the saved template
    // and its possibly new file name; edits made after the last save are still in the document and
    // are copied as well.
    if (!designer.wasSaved())
        return false;
    report.setTemplate(designer.document()->reportTemplate(), designer.document()->fileName());
    return true;
}

} // namespace Reports::Designer
