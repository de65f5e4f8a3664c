/*
 * Carries out the preview's tools on the shared Private state: printing, opening and saving
 * prepared reports, exports, page setup, the designer round trip, find, and copying a page as an
 * image or as text. Pages are read through `store`; open() points it at a loaded `opened` and
 * drops the preparation. Actions that need every page call finishPreparation() first and do
 * nothing once `failure` is set. Calls that can throw ReportError go through guarded(), which
 * shows the error as a warning instead of letting it escape.
 */
#include "PagePainter.h"
#include "PageSetupDialog.h"
#include "PreviewFindBar.h"
#include "PreviewPageView.h"
#include "ReportPreview_p.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>

namespace Reports {

void ReportPreview::Private::print()
{
    // The dialog offers the report's every page.
    q->finishPreparation();
    // The count is read after finishPreparation(), so the dialog's range covers every page; an
    // empty report or a failed preparation prints nothing.
    const int count = store->pageCount();
    if (count == 0 || failure)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // With a full page, painting starts at the paper's corner rather than at the printable area.
    printer.setFullPage(true);
    printer.setDocName(store->documentTitle());
    // Both the preset range and the dialog's limits are 1 to the page count.
    printer.setFromTo(1, count);
    QPrintDialog dialog(&printer, q);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    dialog.setMinMax(1, count);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 1;
    int last = store->pageCount();
    // The printer's pages are 1-based; a typed range is clamped to the report, so 3 to 40 on a
    // 12-page report prints 3 to 12.
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(1, printer.fromPage());
        last = std::min(last, printer.toPage());
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // `page` is 0-based: with the fourth page shown (page 3), only sheet 4 is printed.
        first = last = page + 1;
    }
    guarded([&] { printReport(printer, *store, first, last); });
}

void ReportPreview::Private::open()
{
    const QString fileName = QFileDialog::getOpenFileName(
        q, QStringLiteral("Hazır Rapor Aç"), lastFolder, QStringLiteral("Hazır rapor (*.fp3)"));
    if (fileName.isEmpty())
        return;
    lastFolder = QFileInfo(fileName).path();
    // The file is loaded before any state changes, so a load that throws leaves the current pages
    // and their preparation as they were.
    guarded([&] {
        PageStore loaded = PageStore::load(fileName);
        // The old preparation is stopped and dropped before `store` is repointed, so none of its
        // steps runs on the loaded pages.
        stepTimer.stop();
        preparation.reset();
        opened = std::move(loaded);
        store = &opened;
        page = 0;
        // The match and the outline belong to the old pages.
        match = {};
        outline->update({});
        refresh();
    });
}

void ReportPreview::Private::save()
{
    QString fileName = QFileDialog::getSaveFileName(
        q, QStringLiteral("Hazır Raporu Kaydet"), lastFolder, QStringLiteral("Hazır rapor (*.fp3)"),
        nullptr, QFileDialog::DontConfirmOverwrite);
    if (fileName.isEmpty())
        return;
    // A name typed without an extension gets ".fp3", so "ay sonu" becomes "ay sonu.fp3".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".fp3");
    lastFolder = QFileInfo(fileName).path();
    // Saving writes every page, so the rest is prepared first; after a failed preparation nothing
    // is saved.
    q->finishPreparation();
    if (!failure)
        guarded([&] { store->save(fileName); });
}

void ReportPreview::Private::exportAs(ExportFormat format, bool quick)
{
    const QString filter = exportFilter(format);
    // The suffix is cut from the first "*." up to ")", dot included: a filter of the form "PDF
    // (*.pdf)" gives ".pdf".
    const qsizetype star = filter.indexOf(QLatin1String("*."));
    const QString suffix = filter.mid(star + 1, filter.indexOf(QLatin1Char(')'), star) - star - 1);
    // Quick export proposes the report's title in the last folder; only the name is asked.
    QString proposed = lastFolder;
    if (quick) {
        QString title = store->documentTitle().trimmed();
        // Characters that file names on common systems do not allow become spaces; an empty title
        // falls back to "Rapor", and a missing last folder falls back to the home folder.
        for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
            title.replace(c, QLatin1Char(' '));
        proposed = QDir(lastFolder.isEmpty() ? QDir::homePath() : lastFolder)
                       .filePath((title.isEmpty() ? QStringLiteral("Rapor") : title) + suffix);
    }
    QString fileName = QFileDialog::getSaveFileName(
        q, quick ? QStringLiteral("Hızlı Dışa Aktar") : QStringLiteral("Dışa Aktar"), proposed,
        filter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (fileName.isEmpty())
        return;
    // A name that exportFormatForFile does not recognise gets the filter's suffix.
    if (!exportFormatForFile(fileName))
        fileName += suffix;
    lastFolder = QFileInfo(fileName).path();
    // Only a successful export records its format in quickFormat; the status is updated either
    // way.
    if (q->exportTo(fileName, format))
        quickFormat = format;
    updateStatus();
}

void ReportPreview::Private::pageSetup()
{
    // With no report, an empty report, or a template that pageSetupOf gives no setup for, no
    // dialog opens.
    if (!report || report->isEmpty())
        return;
    const std::optional<PageSetup> current = pageSetupOf(report->reportTemplate());
    if (!current)
        return;
    // An empty result from the dialog leaves the template unchanged.
    if (const std::optional<PageSetup> chosen = askPageSetup(q, *current))
        q->applyPageSetup(*chosen);
}

void ReportPreview::Private::edit()
{
    const QString path = q->templatePath();
    if (path.isEmpty())
        return;
    // Only a change in the file's modification time across the designer call reloads the template.
    const QDateTime before = QFileInfo(path).lastModified();
    // A designer that cannot read the template says so here instead of ending the program.
    if (!guarded([&] { emit q->editRequested(path); }))
        return;
    // A designer that saved the template: show what it made.
    if (QFileInfo(path).lastModified() != before)
        q->reloadTemplate();
}

void ReportPreview::Private::openFind()
{
    findBar->open();
}

void ReportPreview::Private::closeFind()
{
    findBar->hide();
    // With the match cleared, the next search starts again from the page shown.
    match = {};
    view->setSearch({}, findCase, -1);
    scroll->setFocus();
}

bool ReportPreview::Private::search(bool forward)
{
    const QString text = findBar->text();
    const Qt::CaseSensitivity cs = findBar->caseSensitivity();
    // A new text is searched from the current match on, as the old one was.
    findText = text;
    findCase = cs;
    // An empty text clears the result line and the marks, and finds nothing.
    if (text.isEmpty()) {
        findBar->setResult({});
        view->setSearch({}, cs, -1);
        return false;
    }
    // Without a current match the search starts on the page shown.
    SearchHit from = match;
    // Item -1 lies before the page's first item and items.size() after its last, so the search in
    // either direction covers the whole page shown.
    if (!from.isValid())
        from = {page, forward ? -1 : int(shown ? shown->items.size() : 0)};
    // Thousands of pages take a while: a progress window after half a second, cancellable.
    QProgressDialog progress(QStringLiteral("Aranıyor..."), QStringLiteral("Vazgeç"), 0,
                             store->pageCount(), q);
    progress.setWindowTitle(QStringLiteral("Bul"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const SearchHit hit = PageSearch::find(*store, text, cs, from, forward, [&](int searched) {
        // Progress is updated and events are handled only on every 50th call; returning false ends
        // PageSearch::find once "Vazgeç" is pressed.
        if (searched % 50 == 0) {
            progress.setValue(std::min(searched, progress.maximum()));
            QApplication::processEvents();
        }
        return !progress.wasCanceled();
    });
    // The progress window is closed before the result is shown.
    progress.reset();
    match = hit;
    if (!hit.isValid()) {
        findBar->setResult(QStringLiteral("\"%1\" bulunamadı.").arg(text));
        view->setSearch(text, cs, -1);
        return false;
    }
    findBar->setResult(QStringLiteral("Sayfa %1").arg(hit.page + 1));
    // goToPage() runs first so that `shown` holds the match's page before its item's rect is read.
    if (hit.page != page)
        q->goToPage(hit.page);
    view->setSearch(text, cs, hit.item);
    // The match's centre is scrolled into view with 40 by 80 pixel margins; an index past the
    // page's items scrolls nothing.
    if (shown && size_t(hit.item) < shown->items.size()) {
        const QRectF rect = shown->items[size_t(hit.item)].rect;
        const QPointF point = view->toWidget(rect.center());
        scroll->ensureVisible(int(point.x()), int(point.y()), 40, 80);
    }
    return true;
}

void ReportPreview::Private::copyPage()
{
    if (!shown)
        return;
    // The page is drawn at 150/96 of its pixel size, so a page of 794 by 1123 pixels becomes a
    // 1241 by 1755 image.
    const double scale = 150.0 / 96.0;
    QImage image((shown->sizePixels() * scale).toSize(), QImage::Format_RGB32);
    // The image starts white, which gives the page its paper background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PagePainter::paint(painter, *shown);
    painter.end();
    QApplication::clipboard()->setImage(image);
    statusLabel->setText(QStringLiteral("Sayfa %1 resim olarak panoya kopyalandı.").arg(page + 1));
}

void ReportPreview::Private::copyPageText()
{
    if (!shown)
        return;
    QStringList texts;
    // Only text items with more than blanks are copied, one per line, in item order.
    for (const PreparedItem &item : shown->items)
        if (item.kind == PreparedItem::Text && !item.text.trimmed().isEmpty())
            texts << item.text;
    QApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
    statusLabel->setText(QStringLiteral("Sayfa %1 metni panoya kopyalandı.").arg(page + 1));
}

} // namespace Reports
