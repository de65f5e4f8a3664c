#pragma once

// Inside the preview: its state and controls, shared by ReportPreview.cpp (the window, its
// tools and the preparation) and ReportPreviewActions.cpp (what the tools do).

#include "Export.h"
#include "OutlineModel.h"
#include "PageSearch.h"
#include "Report.h"
#include "ReportPreview.h"
#include "ui/Messages.h"

#include <QDateTime>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QToolBar;
class QTreeView;

namespace Reports {

class PreviewFindBar;
class PreviewPageView;

class ReportPreview::Private
{
public:
    ReportPreview *q = nullptr;
    Report *report = nullptr;
    std::unique_ptr<Preparation> preparation; // while and after preparing
    PageStore opened;                         // pages given or opened from a file
    const PageStore *store = &opened;
    std::exception_ptr failure;
    QTimer stepTimer;

    int page = 0;
    double zoom = 1;
    bool zoomChosen = false; // by the user, or fitted to the window when it first showed
    std::shared_ptr<const PreparedPage> shown;
    int shownIndex = -1;

    QString findText;
    Qt::CaseSensitivity findCase = Qt::CaseInsensitive;
    SearchHit match;

    ExportFormat quickFormat = ExportFormat::Pdf;
    QString lastFolder;
    QDateTime editedFileTime;

    QToolBar *toolbar = nullptr;
    QScrollArea *scroll = nullptr;
    PreviewPageView *view = nullptr;
    QLabel *pageLabel = nullptr;
    QSpinBox *pageBox = nullptr;
    QLabel *statusLabel = nullptr;
    PreviewFindBar *findBar = nullptr;
    QSplitter *splitter = nullptr;
    QTreeView *outlineView = nullptr;
    OutlineModel *outline = nullptr;
    QAction *outlineAction = nullptr;
    QAction *pageSetupAction = nullptr;
    QAction *editAction = nullptr;
    QAction *quickExportAction = nullptr;
    bool quickExportOffered = true;
    QAction *fullScreenAction = nullptr;
    bool outlineShownOnce = false;

    void build();
    QAction *addAction(QWidget *owner, const QString &text, const QKeySequence &shortcut,
                       const QString &tip, const std::function<void()> &slot);

    // The preparation
    void startPreparation();
    void prepareStep();
    void afterStep();
    void prepareAgain();

    // Showing
    void refresh();
    void showPage(bool keepScroll = false);
    void updateOutline();
    void updateStatus();
    void updateEditAction();
    // The opening zoom, once the window and its first page are there.
    void fitOpeningZoom();
    void scrollTo(double top);

    // Actions
    template<typename Action> bool guarded(Action action)
    {
        try {
            action();
            return true;
        } catch (const ReportError &error) {
            Messages::warning(q, error.message());
            return false;
        }
    }
    void print();
    void open();
    void save();
    void exportAs(ExportFormat format, bool quick);
    void pageSetup();
    void edit();
    void openFind();
    void closeFind();
    bool search(bool forward);
    void copyPage();
    void copyPageText();
};

} // namespace Reports
