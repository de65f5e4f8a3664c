#include "ReportPreview.h"

#include "Export.h"
#include "PagePainter.h"
#include "Report.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace Reports {

namespace {

// Paints one page at the preview's zoom, on a grey desk.
class PageView : public QWidget
{
public:
    const PreparedPage *page = nullptr;
    double zoom = 1;
    QString found;

    QSize sizeHint() const override
    {
        if (!page)
            return {200, 200};
        const QSizeF size = page->sizePixels() * zoom;
        return QSize(int(std::ceil(size.width())) + 20, int(std::ceil(size.height())) + 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!page)
            return;
        const QSizeF size = page->sizePixels() * zoom;
        const QRectF sheet(std::max(10.0, (width() - size.width()) / 2), 10, size.width(),
                           size.height());
        painter.fillRect(sheet.translated(3, 3), QColor(0x50, 0x50, 0x50));
        painter.fillRect(sheet, Qt::white);
        painter.translate(sheet.topLeft());
        painter.scale(zoom, zoom);
        PagePainter::paint(painter, *page, found);
    }
};

struct PageSetup
{
    double width = 210;
    double height = 297;
    double left = 10;
    double right = 10;
    double top = 10;
    double bottom = 10;
};

// Asks for paper size and margins; nothing when cancelled.
std::optional<PageSetup> askPageSetup(QWidget *parent, const PageSetup &current)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Sayfa Yapısı"));
    auto *form = new QFormLayout(&dialog);
    auto *paper = new QComboBox(&dialog);
    struct Paper
    {
        const char *name;
        double width;
        double height;
    };
    const Paper papers[] = {
        {"A4", 210, 297}, {"A5", 148, 210}, {"A3", 297, 420}, {"Letter", 215.9, 279.4}};
    for (const Paper &entry : papers)
        paper->addItem(QString::fromLatin1(entry.name));
    paper->addItem(QStringLiteral("Özel"));
    const auto spin = [&](double value, double maximum) {
        auto *box = new QDoubleSpinBox(&dialog);
        box->setRange(0, maximum);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" mm"));
        box->setValue(value);
        return box;
    };
    auto *width = spin(current.width, 2000);
    auto *height = spin(current.height, 2000);
    auto *orientation = new QComboBox(&dialog);
    orientation->addItems({QStringLiteral("Dikey"), QStringLiteral("Yatay")});
    orientation->setCurrentIndex(current.width > current.height ? 1 : 0);
    auto *left = spin(current.left, 200);
    auto *right = spin(current.right, 200);
    auto *top = spin(current.top, 200);
    auto *bottom = spin(current.bottom, 200);
    paper->setCurrentIndex(int(std::size(papers)));
    for (int i = 0; i < int(std::size(papers)); ++i) {
        const double shortSide = std::min(current.width, current.height);
        const double longSide = std::max(current.width, current.height);
        if (std::abs(papers[i].width - shortSide) < 0.5 &&
            std::abs(papers[i].height - longSide) < 0.5)
            paper->setCurrentIndex(i);
    }
    const auto apply = [=, &papers]() {
        const int index = paper->currentIndex();
        if (index >= int(std::size(papers)))
            return;
        const bool landscape = orientation->currentIndex() == 1;
        width->setValue(landscape ? papers[index].height : papers[index].width);
        height->setValue(landscape ? papers[index].width : papers[index].height);
    };
    QObject::connect(paper, &QComboBox::currentIndexChanged, &dialog, apply);
    QObject::connect(orientation, &QComboBox::currentIndexChanged, &dialog, [=]() {
        if (paper->currentIndex() >= int(std::size(papers))) {
            const double w = width->value();
            width->setValue(height->value());
            height->setValue(w);
        } else {
            apply();
        }
    });
    form->addRow(QStringLiteral("Kâğıt:"), paper);
    form->addRow(QStringLiteral("Yön:"), orientation);
    form->addRow(QStringLiteral("Genişlik:"), width);
    form->addRow(QStringLiteral("Yükseklik:"), height);
    form->addRow(QStringLiteral("Sol kenar:"), left);
    form->addRow(QStringLiteral("Sağ kenar:"), right);
    form->addRow(QStringLiteral("Üst kenar:"), top);
    form->addRow(QStringLiteral("Alt kenar:"), bottom);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return PageSetup{width->value(), height->value(), left->value(),
                     right->value(), top->value(),    bottom->value()};
}

} // namespace

class ReportPreview::Private
{
public:
    ReportPreview *q = nullptr;
    Report *report = nullptr;
    PreparedReport prepared;
    std::function<bool(Report &)> designer;
    int page = 0;
    double zoom = 1;
    QScrollArea *scroll = nullptr;
    PageView *view = nullptr;
    QLabel *pageLabel = nullptr;
    QSpinBox *pageBox = nullptr;
    QLineEdit *findBox = nullptr;
    QAction *editAction = nullptr;
    QString lastFolder;

    void refresh()
    {
        const int count = int(prepared.pages.size());
        page = count == 0 ? 0 : std::clamp(page, 0, count - 1);
        view->page = count == 0 ? nullptr : &prepared.pages[size_t(page)];
        view->zoom = zoom;
        view->resize(view->sizeHint());
        view->update();
        pageLabel->setText(q->statusText());
        const QSignalBlocker blocker(pageBox);
        pageBox->setRange(count == 0 ? 0 : 1, std::max(1, count));
        pageBox->setValue(page + 1);
    }

    // Errors of a user action are shown and leave the window as it was.
    template<typename Action> void guarded(Action action)
    {
        try {
            action();
        } catch (const ReportError &error) {
            Messages::warning(q, error.message());
        }
    }

    void prepareAgain()
    {
        if (!report)
            return;
        guarded([&]() {
            prepared = report->prepare();
            refresh();
        });
    }

    void pageSetup()
    {
        if (!report || report->isEmpty())
            return;
        TemplateNode *pageNode = nullptr;
        for (TemplateNode &node : report->reportTemplate().root().children)
            if (node.tag == QLatin1String("TfrxReportPage")) {
                pageNode = &node;
                break;
            }
        if (!pageNode)
            return;
        PageSetup current{pageNode->number(QStringLiteral("PaperWidth"), 210),
                          pageNode->number(QStringLiteral("PaperHeight"), 297),
                          pageNode->number(QStringLiteral("LeftMargin"), 10),
                          pageNode->number(QStringLiteral("RightMargin"), 10),
                          pageNode->number(QStringLiteral("TopMargin"), 10),
                          pageNode->number(QStringLiteral("BottomMargin"), 10)};
        const std::optional<PageSetup> chosen = askPageSetup(q, current);
        if (!chosen)
            return;
        // Every report page of the template takes the new paper and margins.
        for (TemplateNode &node : report->reportTemplate().root().children) {
            if (node.tag != QLatin1String("TfrxReportPage"))
                continue;
            node.set(QStringLiteral("PaperWidth"), formatTemplateNumber(chosen->width));
            node.set(QStringLiteral("PaperHeight"), formatTemplateNumber(chosen->height));
            node.set(QStringLiteral("PaperSize"), QStringLiteral("256"));
            node.set(QStringLiteral("Orientation"), chosen->width > chosen->height
                                                        ? QStringLiteral("poLandscape")
                                                        : QStringLiteral("poPortrait"));
            node.set(QStringLiteral("LeftMargin"), formatTemplateNumber(chosen->left));
            node.set(QStringLiteral("RightMargin"), formatTemplateNumber(chosen->right));
            node.set(QStringLiteral("TopMargin"), formatTemplateNumber(chosen->top));
            node.set(QStringLiteral("BottomMargin"), formatTemplateNumber(chosen->bottom));
        }
        prepareAgain();
    }

    void print()
    {
        if (prepared.pages.empty())
            return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setDocName(prepared.title);
        printer.setFromTo(1, int(prepared.pages.size()));
        QPrintDialog dialog(&printer, q);
        dialog.setWindowTitle(QStringLiteral("Yazdır"));
        dialog.setMinMax(1, int(prepared.pages.size()));
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
        if (dialog.exec() != QDialog::Accepted)
            return;
        int first = 1;
        int last = int(prepared.pages.size());
        if (printer.printRange() == QPrinter::PageRange) {
            first = std::max(1, printer.fromPage());
            last = std::min(last, printer.toPage());
        } else if (printer.printRange() == QPrinter::CurrentPage) {
            first = last = page + 1;
        }
        guarded([&]() { printReport(printer, prepared, first, last); });
    }

    void open()
    {
        const QString fileName = QFileDialog::getOpenFileName(
            q, QStringLiteral("Hazır Rapor Aç"), lastFolder, QStringLiteral("Hazır rapor (*.fp3)"));
        if (fileName.isEmpty())
            return;
        lastFolder = QFileInfo(fileName).path();
        guarded([&]() {
            prepared = PreparedReport::load(fileName);
            page = 0;
            refresh();
        });
    }

    void save()
    {
        QString fileName = QFileDialog::getSaveFileName(
            q, QStringLiteral("Hazır Raporu Kaydet"), lastFolder,
            QStringLiteral("Hazır rapor (*.fp3)"), nullptr, QFileDialog::DontConfirmOverwrite);
        if (fileName.isEmpty())
            return;
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".fp3");
        lastFolder = QFileInfo(fileName).path();
        guarded([&]() { prepared.save(fileName); });
    }

    void exportAs(ExportFormat format)
    {
        const QString filter = exportFilter(format);
        QString fileName =
            QFileDialog::getSaveFileName(q, QStringLiteral("Dışa Aktar"), lastFolder, filter,
                                         nullptr, QFileDialog::DontConfirmOverwrite);
        if (fileName.isEmpty())
            return;
        if (!exportFormatForFile(fileName)) {
            const qsizetype star = filter.indexOf(QLatin1String("*."));
            fileName += filter.mid(star + 1, filter.indexOf(QLatin1Char(')'), star) - star - 1);
        }
        lastFolder = QFileInfo(fileName).path();
        q->exportTo(fileName, format);
    }
};

ReportPreview::ReportPreview(Report *report, PreparedReport prepared, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->report = report;
    d->prepared = std::move(prepared);
    setWindowTitle(d->prepared.title.isEmpty()
                       ? QStringLiteral("Önizleme")
                       : QStringLiteral("Önizleme - %1").arg(d->prepared.title));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 760);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolbar);

    const auto add = [&](const QString &text, const QKeySequence &shortcut, auto slot) {
        QAction *action = toolbar->addAction(text);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("Yazdır"), QKeySequence::Print, [this]() { d->print(); });
    add(QStringLiteral("Aç"), QKeySequence::Open, [this]() { d->open(); });
    add(QStringLiteral("Kaydet"), QKeySequence::Save, [this]() { d->save(); });
    auto *exportButton = new QToolButton(toolbar);
    exportButton->setText(QStringLiteral("Dışa Aktar"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(exportButton);
    for (const ExportFormat format : exportFormats())
        connect(exportMenu->addAction(exportFilter(format)), &QAction::triggered, this,
                [this, format]() { d->exportAs(format); });
    exportButton->setMenu(exportMenu);
    toolbar->addWidget(exportButton);
    toolbar->addSeparator();
    add(QStringLiteral("Yakınlaştır"), QKeySequence::ZoomIn, [this]() { setZoom(zoom() * 1.25); });
    add(QStringLiteral("Uzaklaştır"), QKeySequence::ZoomOut, [this]() { setZoom(zoom() / 1.25); });
    add(QStringLiteral("Sayfa Genişliği"), {}, [this]() { fitWidth(); });
    add(QStringLiteral("Tam Sayfa"), {}, [this]() { fitPage(); });
    toolbar->addSeparator();
    add(QStringLiteral("İlk"), Qt::CTRL | Qt::Key_Home, [this]() { goToPage(0); });
    add(QStringLiteral("Önceki"), Qt::Key_PageUp, [this]() { goToPage(currentPage() - 1); });
    d->pageBox = new QSpinBox(toolbar);
    d->pageBox->setToolTip(QStringLiteral("Sayfaya git"));
    connect(d->pageBox, &QSpinBox::valueChanged, this, [this](int value) { goToPage(value - 1); });
    toolbar->addWidget(d->pageBox);
    add(QStringLiteral("Sonraki"), Qt::Key_PageDown, [this]() { goToPage(currentPage() + 1); });
    add(QStringLiteral("Son"), Qt::CTRL | Qt::Key_End, [this]() { goToPage(pageCount() - 1); });
    d->pageLabel = new QLabel(toolbar);
    d->pageLabel->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(d->pageLabel);
    toolbar->addSeparator();
    d->findBox = new QLineEdit(toolbar);
    d->findBox->setPlaceholderText(QStringLiteral("Aranacak metin"));
    d->findBox->setMaximumWidth(180);
    toolbar->addWidget(d->findBox);
    const auto findNext = [this]() {
        if (!d->findBox->text().isEmpty() && !find(d->findBox->text()))
            Messages::information(this,
                                  QStringLiteral("\"%1\" bulunamadı.").arg(d->findBox->text()));
    };
    connect(d->findBox, &QLineEdit::returnPressed, this, findNext);
    add(QStringLiteral("Bul"), QKeySequence::Find, findNext);
    toolbar->addSeparator();
    add(QStringLiteral("Sayfa Yapısı"), {}, [this]() {
        d->pageSetup();
    })->setEnabled(report != nullptr);
    d->editAction = add(QStringLiteral("Düzenle"), {}, [this]() {
        if (d->designer && d->report && d->designer(*d->report))
            d->prepareAgain();
    });
    d->editAction->setEnabled(false);
    add(QStringLiteral("Kapat"), {}, [this]() { accept(); });

    d->scroll = new QScrollArea(this);
    d->scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d->scroll->setBackgroundRole(QPalette::Dark);
    d->view = new PageView;
    d->scroll->setWidget(d->view);
    layout->addWidget(d->scroll, 1);
    d->refresh();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::run(Report &report, QWidget *parent, std::function<bool(Report &)> designer)
{
    ReportPreview preview(&report, report.prepare(), parent);
    preview.setDesigner(std::move(designer));
    preview.exec();
}

void ReportPreview::setDesigner(std::function<bool(Report &)> designer)
{
    d->designer = std::move(designer);
    d->editAction->setEnabled(d->designer && d->report);
}

const PreparedReport &ReportPreview::prepared() const
{
    return d->prepared;
}

int ReportPreview::currentPage() const
{
    return d->page;
}

int ReportPreview::pageCount() const
{
    return int(d->prepared.pages.size());
}

void ReportPreview::goToPage(int page)
{
    d->page = page;
    d->refresh();
    d->scroll->verticalScrollBar()->setValue(0);
}

double ReportPreview::zoom() const
{
    return d->zoom;
}

void ReportPreview::setZoom(double zoom)
{
    d->zoom = std::clamp(zoom, 0.1, 8.0);
    d->refresh();
}

void ReportPreview::fitWidth()
{
    if (d->prepared.pages.empty())
        return;
    const double available = d->scroll->viewport()->width() - 24.0;
    setZoom(available / d->prepared.pages[size_t(d->page)].sizePixels().width());
}

void ReportPreview::fitPage()
{
    if (d->prepared.pages.empty())
        return;
    const QSizeF size = d->prepared.pages[size_t(d->page)].sizePixels();
    const QSize viewport = d->scroll->viewport()->size();
    setZoom(std::min((viewport.width() - 24.0) / size.width(),
                     (viewport.height() - 24.0) / size.height()));
}

bool ReportPreview::find(const QString &text)
{
    d->view->found = text;
    const int count = pageCount();
    for (int step = 1; step <= count; ++step) {
        const int candidate = (d->page + step) % count;
        for (const PreparedItem &item : d->prepared.pages[size_t(candidate)].items) {
            if (item.kind == PreparedItem::Text && item.text.contains(text, Qt::CaseInsensitive)) {
                goToPage(candidate);
                return true;
            }
        }
    }
    d->view->update();
    return false;
}

QString ReportPreview::statusText() const
{
    return QStringLiteral("Sayfa %1 / %2").arg(pageCount() == 0 ? 0 : d->page + 1).arg(pageCount());
}

bool ReportPreview::exportTo(const QString &fileName, ExportFormat format)
{
    QProgressDialog progress(QStringLiteral("Dışa aktarılıyor..."), QStringLiteral("Vazgeç"), 0,
                             pageCount(), this);
    progress.setWindowTitle(QStringLiteral("Dışa Aktar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        exportReport(d->prepared, fileName, format, [&](int page, int count) {
            progress.setMaximum(count);
            progress.setValue(page);
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
        progress.setValue(pageCount());
        return true;
    } catch (const ReportError &error) {
        progress.cancel();
        Messages::warning(this, error.message());
        return false;
    }
}

} // namespace Reports
