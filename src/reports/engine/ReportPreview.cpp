/*
 * A preview dialog that prepares a report in steps and shows one finished page at a time, with
 * tool bar actions for printing, saving, export, zoom, paging, find and the outline. The
 * constructor builds the widgets, then startPreparation runs the preparation for a short while
 * before the window opens. An idle timer keeps calling prepareStep, and afterStep redraws the
 * shown page when the preparation replaces it. `store` points either at the live preparation's
 * pages or at `opened`, a loaded prepared report. A ReportError during a step is kept in
 * `failure`, the dialog is rejected, and run() rethrows it once the dialog is gone.
 */
#include "Export.h"
#include "OutlineModel.h"
#include "PageSetupDialog.h"
#include "PreviewFindBar.h"
#include "PreviewPageView.h"
#include "Report.h"
#include "ReportPreview_p.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

namespace Reports {

namespace {

// How long one step of the preparation may hold the event loop, how long the window may wait
// for its first page before it opens anyway, and how long for the whole of a small report.
constexpr int stepMilliseconds = 40;
constexpr int firstPageMilliseconds = 400;
// See startPreparation: it stops at 400 ms with or without a page, and once a page exists it stops
// as soon as 100 ms have passed.
constexpr int smallReportMilliseconds = 100;

// Builds a tooltip with the shortcut in the platform's notation in parentheses, such as "Raporu
// yazdırır (Ctrl+P)". An empty shortcut leaves the text unchanged.
QString withShortcut(const QString &text, const QKeySequence &shortcut)
{
    return shortcut.isEmpty()
               ? text
               : QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText));
}

} // namespace

// Creates an action owned by `owner` and adds it there. The slot is connected with the dialog as
// context, so it stops firing once the dialog is destroyed. WindowShortcut lets the key work
// anywhere in the preview window. The tooltip falls back to the action's text when no tip is
// given. The action is returned so callers can set an icon text or make it checkable.
QAction *ReportPreview::Private::addAction(QWidget *owner, const QString &text,
                                           const QKeySequence &shortcut, const QString &tip,
                                           const std::function<void()> &slot)
{
    auto *action = new QAction(text, owner);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    action->setToolTip(withShortcut(tip.isEmpty() ? text : tip, shortcut));
    QObject::connect(action, &QAction::triggered, q, slot);
    owner->addAction(action);
    return action;
}

void ReportPreview::Private::build()
{
    q->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // As large as the screen allows, up to a comfortable size.
    QSize size(1400, 1000);
    // Sizes for the parent's screen when there is a parent, because that is the screen the dialog
    // opens on. For example, an available size of 1366×728 bounds 1400×1000 to 1326×668.
    if (const QScreen *screen = (q->parentWidget() ? q->parentWidget()->screen() : q->screen()))
        size = size.boundedTo(screen->availableSize() - QSize(40, 60));
    // The 800×500 floor holds even on a smaller screen, so the window may then exceed it.
    q->resize(size.expandedTo(QSize(800, 500)));
    auto *layout = new QVBoxLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // "Kapat" has a bar of its own at the right end, so a narrow window never hides it behind
    // the tool bar's overflow.
    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    toolbar = new QToolBar(q);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bars->addWidget(toolbar, 1);
    auto *closeBar = new QToolBar(q);
    closeBar->setObjectName(QStringLiteral("kapatCubugu"));
    closeBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bars->addWidget(closeBar);
    layout->addLayout(bars);

    // Shorthand for actions that go on the main tool bar.
    const auto add = [&](const QString &text, const QKeySequence &shortcut, const QString &tip,
                         const std::function<void()> &slot) {
        return addAction(toolbar, text, shortcut, tip, slot);
    };
    add(QStringLiteral("Yazdır"), QKeySequence::Print, QStringLiteral("Raporu yazdırır"),
        [this] { print(); });
    add(QStringLiteral("Aç"), QKeySequence::Open, QStringLiteral("Kaydedilmiş hazır raporu açar"),
        [this] { open(); });
    add(QStringLiteral("Kaydet"), QKeySequence::Save,
        QStringLiteral("Hazır raporu .fp3 dosyasına kaydeder"), [this] { save(); });
    auto *exportButton = new QToolButton(toolbar);
    exportButton->setText(QStringLiteral("Dışa Aktar"));
    exportButton->setToolTip(QStringLiteral("Raporu başka bir biçimde dosyaya yazar"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(exportButton);
    // One menu entry per export format, labelled by its file filter.
    for (const ExportFormat format : exportFormats())
        QObject::connect(exportMenu->addAction(exportFilter(format)), &QAction::triggered, q,
                         [this, format] { exportAs(format, false); });
    exportButton->setMenu(exportMenu);
    toolbar->addWidget(exportButton);
    // quickFormat is read when the action fires, so a change to it takes effect without rebuilding
    // the action.
    quickExportAction = add(QStringLiteral("Hızlı Dışa Aktar"), Qt::CTRL | Qt::Key_E, {},
                            [this] { exportAs(quickFormat, true); });
    toolbar->addSeparator();

    // Zoom and page buttons show a sign; their names are in the tooltips.
    add(QStringLiteral("Yakınlaştır"), QKeySequence::ZoomIn, {}, [this] {
        // setZoom clamps to 0.1–8.0, so zooming in from 8.0 asks for 10.0 and stays at 8.0.
        q->setZoom(zoom * 1.25);
    })->setIconText(QStringLiteral("+"));
    add(QStringLiteral("Uzaklaştır"), QKeySequence::ZoomOut, {}, [this] {
        q->setZoom(zoom / 1.25);
    })->setIconText(QString(QChar(0x2212)));
    add(QStringLiteral("Sayfa Genişliği"), Qt::CTRL | Qt::Key_2,
        QStringLiteral("Sayfayı pencere genişliğine sığdırır"), [this] { q->fitWidth(); })
        ->setIconText(QStringLiteral("Genişlik"));
    add(QStringLiteral("Tam Sayfa"), Qt::CTRL | Qt::Key_0,
        QStringLiteral("Sayfanın tamamını gösterir"), [this] { q->fitPage(); });
    toolbar->addSeparator();

    add(QStringLiteral("İlk"), Qt::CTRL | Qt::Key_Home, QStringLiteral("İlk sayfa"), [this] {
        q->goToPage(0);
    })->setIconText(QStringLiteral("«"));
    add(QStringLiteral("Önceki"), Qt::Key_PageUp, QStringLiteral("Önceki sayfa"), [this] {
        // From the first page this asks for page -1, which goToPage clamps back to 0.
        q->goToPage(page - 1);
    })->setIconText(QStringLiteral("‹"));
    pageBox = new QSpinBox(toolbar);
    pageBox->setToolTip(withShortcut(QStringLiteral("Sayfaya git"), Qt::CTRL | Qt::Key_G));
    // Without keyboard tracking, valueChanged fires only when editing ends. Typing "12" therefore
    // does not first jump to page 1.
    pageBox->setKeyboardTracking(false);
    QObject::connect(pageBox, &QSpinBox::valueChanged, q,
                     [this](int value) { q->goToPage(value - 1); });
    toolbar->addWidget(pageBox);
    add(QStringLiteral("Sonraki"), Qt::Key_PageDown, QStringLiteral("Sonraki sayfa"), [this] {
        q->goToPage(page + 1);
    })->setIconText(QStringLiteral("›"));
    add(QStringLiteral("Son"), Qt::CTRL | Qt::Key_End, QStringLiteral("Son sayfa"), [this] {
        q->goToPage(q->pageCount() - 1);
    })->setIconText(QStringLiteral("»"));
    pageLabel = new QLabel(toolbar);
    pageLabel->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(pageLabel);
    // Added to the dialog rather than the tool bar, so Ctrl+G has no button of its own and only
    // moves focus to the page box.
    addAction(q, QStringLiteral("Sayfaya Git"), Qt::CTRL | Qt::Key_G, {}, [this] {
        pageBox->setFocus();
        pageBox->selectAll();
    });
    toolbar->addSeparator();

    add(QStringLiteral("Bul"), QKeySequence::Find, QStringLiteral("Sayfalarda metin arar"),
        [this] { openFind(); });
    // The outline panel's visibility follows the action's checked state. updateOutline checks it
    // once, the first time an outline appears.
    outlineAction = add(QStringLiteral("Ana Hat"), Qt::Key_F4,
                        QStringLiteral("Raporun ana hattını gösterir ya da gizler"),
                        [this] { outlineView->setVisible(outlineAction->isChecked()); });
    outlineAction->setCheckable(true);
    pageSetupAction =
        add(QStringLiteral("Sayfa Yapısı"), Qt::CTRL | Qt::SHIFT | Qt::Key_P,
            QStringLiteral("Kâğıt, yön ve kenar boşlukları; rapor yeniden hazırlanır"),
            [this] { pageSetup(); });
    auto *toolsButton = new QToolButton(toolbar);
    toolsButton->setText(QStringLiteral("Araçlar"));
    toolsButton->setToolTip(QStringLiteral("Tam ekran, sayfayı ya da metnini kopyalama"));
    toolsButton->setPopupMode(QToolButton::InstantPopup);
    auto *toolsMenu = new QMenu(toolsButton);
    fullScreenAction = addAction(toolsMenu, QStringLiteral("Tam Ekran"), Qt::Key_F11, {}, [this] {
        if (fullScreenAction->isChecked())
            q->showFullScreen();
        else
            q->showNormal();
    });
    fullScreenAction->setCheckable(true);
    // Also added to the dialog so F11 works while the Tools menu is closed. The same holds for the
    // copy actions below.
    q->addAction(fullScreenAction);
    toolsMenu->addAction(fullScreenAction);
    // The same action as the tool bar's "Ana Hat", so both show one checked state.
    toolsMenu->addAction(outlineAction);
    toolsMenu->addSeparator();
    QAction *copyPageAction =
        addAction(toolsMenu, QStringLiteral("Sayfayı Resim Olarak Kopyala"),
                  Qt::CTRL | Qt::SHIFT | Qt::Key_C, {}, [this] { copyPage(); });
    q->addAction(copyPageAction);
    QAction *copyTextAction = addAction(toolsMenu, QStringLiteral("Sayfanın Metnini Kopyala"),
                                        QKeySequence::Copy, {}, [this] { copyPageText(); });
    q->addAction(copyTextAction);
    toolsButton->setMenu(toolsMenu);
    toolbar->addWidget(toolsButton);
    // Visibility and enabled state are set by updateEditAction, not here.
    editAction = add(QStringLiteral("Düzenle"), Qt::CTRL | Qt::Key_D,
                     QStringLiteral("Raporun şablonunu tasarımcıda açar"), [this] { edit(); });
    addAction(closeBar, QStringLiteral("Kapat"), Qt::CTRL | Qt::Key_W,
              QStringLiteral("Önizlemeyi kapatır"), [this] { q->accept(); });

    // Pages, with the outline beside them.
    splitter = new QSplitter(Qt::Horizontal, q);
    outline = new OutlineModel(q);
    outlineView = new QTreeView(splitter);
    outlineView->setModel(outline);
    outlineView->setHeaderHidden(true);
    outlineView->setUniformRowHeights(true);
    outlineView->setToolTip(QStringLiteral("Ana hat: bir satıra tıklayınca sayfası açılır"));
    outlineView->hide();
    // goToPage sets the scroll bar to the top, so scrollTo must come after it to land on the
    // entry.
    const auto openEntry = [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        q->goToPage(index.data(OutlineModel::PageRole).toInt());
        scrollTo(index.data(OutlineModel::TopRole).toDouble());
    };
    QObject::connect(outlineView, &QTreeView::activated, q, openEntry);
    QObject::connect(outlineView, &QTreeView::clicked, q, openEntry);
    scroll = new QScrollArea(splitter);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    // The view is created without a parent; setWidget gives it the scroll area.
    view = new PreviewPageView;
    scroll->setWidget(view);
    splitter->addWidget(outlineView);
    splitter->addWidget(scroll);
    // Extra width goes to the pages, not the outline.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 880});
    layout->addWidget(splitter, 1);

    // The find bar: opens with Ctrl+F, closes with Esc.
    findBar =
        new PreviewFindBar(addAction(q, QStringLiteral("Sonrakini Bul"), QKeySequence::FindNext, {},
                                     [this] { search(true); }),
                           addAction(q, QStringLiteral("Öncekini Bul"), QKeySequence::FindPrevious,
                                     {}, [this] { search(false); }),
                           q);
    QObject::connect(findBar, &PreviewFindBar::findRequested, q,
                     [this](bool forward) { search(forward); });
    // Changing case sensitivity drops the current hit, so the next search starts fresh.
    QObject::connect(findBar, &PreviewFindBar::caseChanged, q, [this] { match = {}; });
    QObject::connect(findBar, &PreviewFindBar::closed, q, [this] { closeFind(); });
    findBar->hide();
    layout->addWidget(findBar);

    statusLabel = new QLabel(q);
    statusLabel->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(statusLabel);

    // An interval of 0 fires whenever the event loop is free. Each timeout runs one step of about
    // 40 ms.
    stepTimer.setInterval(0);
    QObject::connect(&stepTimer, &QTimer::timeout, q, [this] { prepareStep(); });
}

// ---------------------------------------------------------------------------------------------
// The preparation

void ReportPreview::Private::startPreparation()
{
    // The timer is stopped and the old preparation destroyed before a new one is built, because
    // only one preparation of a report may exist at a time.
    stepTimer.stop();
    preparation.reset();
    preparation = std::make_unique<Preparation>(*report);
    // This pointer is valid only while `preparation` lives. reloadTemplate points it at `opened`
    // before dropping the preparation.
    store = &preparation->pages();
    outline->update({});
    // The first page before the window shows, and a small report whole; the rest of a long
    // one on the event loop.
    QElapsedTimer timer;
    timer.start();
    // The return of advance is not used; isFinished decides. For example, if the first page is
    // ready at 60 ms, the loop goes on and breaks at the first check past 100 ms. With no page, it
    // breaks at 400 ms. A ReportError from the constructor or from advance reaches the caller.
    while (!preparation->isFinished()) {
        preparation->advance(stepMilliseconds);
        if (timer.elapsed() >= firstPageMilliseconds ||
            (store->pageCount() > 0 && timer.elapsed() >= smallReportMilliseconds))
            break;
    }
    if (!preparation->isFinished())
        stepTimer.start();
}

void ReportPreview::Private::prepareStep()
{
    // Can be reached after the preparation ended or was dropped, as with a timeout already queued.
    if (!preparation || preparation->isFinished()) {
        stepTimer.stop();
        return;
    }
    try {
        preparation->advance(stepMilliseconds);
    } catch (const ReportError &error) {
        stepTimer.stop();
        // Kept for run(), which rethrows it after exec() returns. reject() closes the dialog.
        failure = std::current_exception();
        Messages::warning(q, error.message());
        q->reject();
        return;
    }
    afterStep();
}

// takeChangedFrom clears what it reports, so it is called after every step. The shown page is
// redrawn when nothing was shown yet or the changes reach it. For example, if the changes start at
// page 3 and page 5 is shown, it is redrawn; if they start at page 7, it is not. keepScroll keeps
// the reader's place while the page is replaced.
void ReportPreview::Private::afterStep()
{
    if (preparation && preparation->isFinished())
        stepTimer.stop();
    const int changed = preparation ? preparation->takeChangedFrom() : -1;
    if (shownIndex < 0 || (changed >= 0 && changed <= shownIndex))
        showPage(true);
    updateOutline();
    updateStatus();
}

void ReportPreview::Private::prepareAgain()
{
    if (!report)
        return;
    // shownIndex is reset after the new preparation starts. The old hit is dropped because it
    // points into the old pages. `page` is kept and clamped by showPage.
    guarded([&] {
        startPreparation();
        shownIndex = -1;
        match = {};
        refresh();
    });
}

// ---------------------------------------------------------------------------------------------
// Showing

void ReportPreview::Private::refresh()
{
    showPage();
    updateOutline();
    updateStatus();
}

// The page index is clamped to the pages so far, so with 4 pages a `page` of 9 shows page index 3.
// The page is copied into a shared pointer the view holds. The scroll position is read before the
// new zoom and page are set, since those can resize the view.
void ReportPreview::Private::showPage(bool keepScroll)
{
    const int count = store->pageCount();
    page = count == 0 ? 0 : std::clamp(page, 0, count - 1);
    if (count == 0) {
        shown.reset();
        shownIndex = -1;
    } else {
        shown = std::make_shared<const PreparedPage>(store->page(page));
        shownIndex = page;
    }
    const int scrollValue = scroll->verticalScrollBar()->value();
    view->setZoom(zoom);
    view->setPage(shown);
    // After setPage, because the opening fit needs a shown page.
    fitOpeningZoom();
    // Highlights show only while the find bar is open, and the current hit only on its own page.
    view->setSearch(!findBar->isHidden() ? findText : QString(), findCase,
                    match.page == page ? match.item : -1);
    if (keepScroll)
        scroll->verticalScrollBar()->setValue(scrollValue);
    updateStatus();
}

void ReportPreview::Private::updateOutline()
{
    // During preparation the outline grows with it; otherwise it comes from the store.
    const std::vector<OutlineEntry> &entries =
        preparation ? preparation->outline() : store->outline;
    outline->update(entries);
    // The panel opens by itself the first time the report has an outline.
    if (!outlineShownOnce && outline->entryCount() > 0) {
        outlineShownOnce = true;
        outlineAction->setChecked(true);
        outlineView->show();
        outlineView->expandToDepth(0);
    }
}

void ReportPreview::Private::updateStatus()
{
    const int count = store->pageCount();
    pageLabel->setText(q->statusText());
    {
        // Blocks valueChanged so that setting the range and value does not call goToPage. For
        // example, with 12 pages on page index 4, the range is 1–12 and the value 5; with no
        // pages, 0–1 and 0.
        const QSignalBlocker blocker(pageBox);
        pageBox->setRange(count == 0 ? 0 : 1, std::max(1, count));
        pageBox->setValue(count == 0 ? 0 : page + 1);
    }
    QString status;
    // The page total is known after the first pass. Until the preparation finishes, the second
    // message says that totals are still being written.
    if (failure)
        status = QStringLiteral("Rapor hazırlanamadı.");
    else if (preparation && !preparation->isFinished())
        status = preparation->isPageCountKnown()
                     ? QStringLiteral("%1 sayfa; sayfa toplamları yazılıyor…").arg(count)
                     : QStringLiteral("Rapor hazırlanıyor… %1 sayfa hazır").arg(count);
    else
        status = QStringLiteral("%1 sayfa").arg(count);
    // What the engine left out of the template is said, never approximated in silence.
    const QString ignored = report && !failure ? report->ignoredWarning() : QString();
    if (!ignored.isEmpty())
        status += QStringLiteral("  —  ") + ignored;
    statusLabel->setText(status);
    statusLabel->setToolTip(ignored);
    const bool hasPages = count > 0;
    // "Hızlı: PDF": the format's extension.
    const QString filter = exportFilter(quickFormat);
    // For a filter such as "PDF (*.pdf)", this takes the text between "*." and ")" and upper-cases
    // it, giving "Hızlı: PDF".
    const qsizetype star = filter.indexOf(QLatin1String("*."));
    quickExportAction->setIconText(
        QStringLiteral("Hızlı: %1")
            .arg(
                filter.mid(star + 2, filter.indexOf(QLatin1Char(')'), star) - star - 2).toUpper()));
    quickExportAction->setToolTip(withShortcut(
        QStringLiteral("Son kullanılan biçimle dışa aktarır: %1").arg(exportFilter(quickFormat)),
        quickExportAction->shortcut()));
    quickExportAction->setVisible(quickExportOffered);
    // Hidden unless quick export was offered, and enabled only when there are pages to export.
    quickExportAction->setEnabled(quickExportOffered && hasPages);
    pageSetupAction->setEnabled(report && !report->isEmpty());
}

void ReportPreview::Private::updateEditAction()
{
    // Editing is offered only when something listens for editRequested, and only for a report
    // loaded from a file.
    const bool connected =
        q->isSignalConnected(QMetaMethod::fromSignal(&ReportPreview::editRequested));
    editAction->setVisible(connected);
    editAction->setEnabled(connected && !q->templatePath().isEmpty());
}

// Runs once, and only when a page is shown and the window is visible, so the viewport width is
// real. It is called from showPage and showEvent, whichever meets both conditions first. The zoom
// never goes above 1.0. For example, a 824 px viewport and a 1000 px page give (824 − 24) / 1000 =
// 0.8. Any setZoom marks the zoom chosen, so a user's zoom is never overridden.
void ReportPreview::Private::fitOpeningZoom()
{
    if (zoomChosen || !shown || !q->isVisible())
        return;
    zoomChosen = true;
    const double available = scroll->viewport()->width() - 24.0;
    q->setZoom(std::min(1.0, available / shown->sizePixels().width()));
}

void ReportPreview::Private::scrollTo(double top)
{
    // Maps the page coordinate to view coordinates and leaves 10 px above it.
    const QPointF point = view->toWidget(QPointF(0, top));
    scroll->verticalScrollBar()->setValue(int(point.y()) - 10);
}

// ---------------------------------------------------------------------------------------------
// ReportPreview

ReportPreview::ReportPreview(Report &report, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    // q must be set before build, which uses it throughout. A ReportError from startPreparation
    // propagates out of the constructor. The title is read afterwards, from the prepared pages.
    d->q = this;
    d->report = &report;
    d->build();
    d->startPreparation();
    const QString title = d->store->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Önizleme")
                                   : QStringLiteral("Önizleme - %1").arg(title));
    d->refresh();
    // Nothing is connected yet, so the edit action starts hidden. connectNotify shows it once a
    // designer is connected.
    d->updateEditAction();
}

ReportPreview::ReportPreview(Report *report, PreparedReport prepared, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->report = report;
    // No preparation is started here; the dialog shows the given prepared pages. `report` may be
    // null, and then page setup and editing stay unavailable.
    d->opened = PageStore::fromReport(prepared);
    d->build();
    setWindowTitle(prepared.title.isEmpty() ? QStringLiteral("Önizleme")
                                            : QStringLiteral("Önizleme - %1").arg(prepared.title));
    d->refresh();
    d->updateEditAction();
}

ReportPreview::~ReportPreview()
{
    // Stops the timer so no further step runs while the dialog is torn down.
    d->stepTimer.stop();
}

void ReportPreview::run(Report &report, QWidget *parent, const Designer &designer,
                        QuickExport quickExport)
{
    std::exception_ptr failure;
    {
        // The dialog lives in its own scope so it is destroyed before the failure is rethrown. The
        // failure is copied out first. The designer callback captures by reference, which holds
        // because it can only run during exec().
        ReportPreview preview(report, parent);
        preview.setQuickExport(quickExport);
        if (designer)
            connect(&preview, &ReportPreview::editRequested, &preview,
                    [&preview, &designer](const QString &path) { designer(path, &preview); });
        preview.exec();
        failure = preview.d->failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}

const PageSource &ReportPreview::pages() const
{
    return *d->store;
}

PreparedReport ReportPreview::prepared() const
{
    // A copy of the pages the store holds at the time of the call.
    return d->store->toReport();
}

bool ReportPreview::isPreparing() const
{
    return d->preparation && !d->preparation->isFinished();
}

void ReportPreview::finishPreparation()
{
    if (!isPreparing())
        return;
    // Blocks until the rest is prepared, with a wait cursor. The cursor is restored on both the
    // error and the success path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        d->preparation->finish();
    } catch (const ReportError &error) {
        QApplication::restoreOverrideCursor();
        d->failure = std::current_exception();
        Messages::warning(this, error.message());
        reject();
        return;
    }
    QApplication::restoreOverrideCursor();
    d->afterStep();
}

int ReportPreview::currentPage() const
{
    return d->page;
}

int ReportPreview::pageCount() const
{
    return d->store->pageCount();
}

void ReportPreview::goToPage(int page)
{
    const int count = pageCount();
    const int target = count == 0 ? 0 : std::clamp(page, 0, count - 1);
    // Returns early only when that page is already displayed. If nothing is shown yet (shownIndex
    // -1), page 0 is still shown. A new page starts scrolled to the top.
    if (target == d->page && d->shownIndex == target)
        return;
    d->page = target;
    d->showPage();
    d->scroll->verticalScrollBar()->setValue(0);
}

double ReportPreview::zoom() const
{
    return d->zoom;
}

void ReportPreview::setQuickExport(QuickExport quickExport)
{
    d->quickExportOffered = quickExport == QuickExport::Offered;
    d->updateStatus();
}

void ReportPreview::setZoom(double zoom)
{
    // Marking the zoom chosen stops the opening fit from replacing it later.
    d->zoomChosen = true;
    d->zoom = std::clamp(zoom, 0.1, 8.0);
    d->view->setZoom(d->zoom);
}

void ReportPreview::fitWidth()
{
    // Leaves 24 px of margin. For example, a 1024 px viewport and an 800 px page give (1024 − 24)
    // / 800 = 1.25.
    if (!d->shown)
        return;
    const double available = d->scroll->viewport()->width() - 24.0;
    setZoom(available / d->shown->sizePixels().width());
}

void ReportPreview::fitPage()
{
    if (!d->shown)
        return;
    const QSizeF size = d->shown->sizePixels();
    const QSize viewport = d->scroll->viewport()->size();
    // Takes the smaller ratio so the whole page fits. For example, a 900×700 viewport and an
    // 800×1100 page give min(876 / 800, 676 / 1100) ≈ 0.61.
    setZoom(std::min((viewport.width() - 24.0) / size.width(),
                     (viewport.height() - 24.0) / size.height()));
}

bool ReportPreview::find(const QString &text)
{
    // Opens the find bar with the text and searches forward.
    d->findBar->show();
    d->findBar->setText(text);
    return d->search(true);
}

bool ReportPreview::findNext()
{
    // Returns false without searching while the find bar is closed.
    return !d->findBar->isHidden() && d->search(true);
}

bool ReportPreview::findPrevious()
{
    return !d->findBar->isHidden() && d->search(false);
}

SearchHit ReportPreview::currentMatch() const
{
    return d->match;
}

QString ReportPreview::statusText() const
{
    const int count = pageCount();
    // While the total is not yet known, an ellipsis follows it, as in "Sayfa 3 / 12…".
    const bool known = !d->preparation || d->preparation->isPageCountKnown();
    return QStringLiteral("Sayfa %1 / %2%3")
        .arg(count == 0 ? 0 : d->page + 1)
        .arg(count)
        .arg(known ? QString() : QString(QChar(0x2026)));
}

bool ReportPreview::exportTo(const QString &fileName, ExportFormat format)
{
    // Finishes the preparation first so every page is exported. If that failed, the dialog has
    // already been rejected and false is returned.
    finishPreparation();
    if (d->failure)
        return false;
    QProgressDialog progress(QStringLiteral("Dışa aktarılıyor..."), QStringLiteral("Vazgeç"), 0,
                             pageCount(), this);
    progress.setWindowTitle(QStringLiteral("Dışa Aktar"));
    progress.setWindowModality(Qt::WindowModal);
    // The progress window appears only when the export takes longer than 500 ms.
    progress.setMinimumDuration(500);
    const bool written = d->guarded([&] {
        // Processing events keeps the cancel button responsive. The callback returns false once
        // the user cancels.
        exportReport(*d->store, fileName, format, [&](int page, int count) {
            progress.setMaximum(count);
            progress.setValue(page);
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    });
    progress.reset();
    return written;
}

void ReportPreview::applyPageSetup(const PageSetup &setup)
{
    if (!d->report || d->report->isEmpty())
        return;
    // Changes the template's page setup and then prepares the report again. Nothing happens
    // without a non-empty template.
    Reports::applyPageSetup(d->report->reportTemplate(), setup);
    d->prepareAgain();
}

QString ReportPreview::templatePath() const
{
    return d->report ? d->report->fileName() : QString();
}

void ReportPreview::reloadTemplate()
{
    if (!d->report || templatePath().isEmpty())
        return;
    const QString path = templatePath();
    // The preparation is dropped before loading, because load empties the engine it reads. store
    // is moved to `opened` so it does not point into the destroyed preparation's pages. The report
    // is prepared again only when the load succeeds.
    if (d->guarded([&] {
            d->stepTimer.stop();
            d->preparation.reset();
            d->store = &d->opened;
            d->report->load(path);
        }))
        d->prepareAgain();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The viewport has its real size only once shown, so the opening fit may run here.
    d->fitOpeningZoom();
}

void ReportPreview::connectNotify(const QMetaMethod &signal)
{
    QDialog::connectNotify(signal);
    // A new editRequested connection can make the edit action visible.
    if (signal == QMetaMethod::fromSignal(&ReportPreview::editRequested))
        d->updateEditAction();
}

void ReportPreview::disconnectNotify(const QMetaMethod &signal)
{
    QDialog::disconnectNotify(signal);
    // An invalid signal means a disconnection from every signal. The check is queued so it runs
    // from the event loop after the disconnection is done.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&ReportPreview::editRequested))
        QMetaObject::invokeMethod(
            this, [this] { d->updateEditAction(); }, Qt::QueuedConnection);
}

} // namespace Reports
