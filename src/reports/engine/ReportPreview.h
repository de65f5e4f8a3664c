#pragma once

#include "PageSearch.h"
#include "PreparedReport.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Reports {

class Report;
struct PageSetup;
enum class ExportFormat;

// The preview window ("Önizleme"): pages with zoom and navigation, find, the outline, page
// setup, printing, opening and saving prepared reports, exports and quick export, tools, and
// "Düzenle" for a designer.
//
// Given a report, it never waits for the whole of it: the first page shows at once and the
// rest arrive as they are prepared on the event loop, kept compactly; the page count and the
// pages' "Sayfa N / M" totals are filled in when known. An error of the preparation after the
// window opened is shown, closes the window, and run() throws it again.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    // Prepares `report` (not owned) while showing it. Throws ReportError when the first step
    // of the preparation fails, before any window opens.
    explicit ReportPreview(Report &report, QWidget *parent = nullptr);
    // Shows pages already prepared; `report` (not owned, may be null) is prepared again after
    // a page setup or an edit.
    ReportPreview(Report *report, PreparedReport prepared, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Opens the designer on a template file over the preview; true when it was saved.
    using Designer = std::function<bool(const QString &templatePath, QWidget *parent)>;
    // Whether the preview offers "Hızlı Dışa Aktar" (the statement table's print does not).
    enum class QuickExport
    {
        Offered,
        NotOffered
    };
    // Shows the report while it is prepared, modally; returns when the preview closes. Errors
    // of the preparation are thrown (ReportError). With a designer, "Düzenle" opens it.
    static void run(Report &report, QWidget *parent = nullptr, const Designer &designer = {},
                    QuickExport quickExport = QuickExport::Offered);
    void setQuickExport(QuickExport quickExport);

    // The pages shown (so far, while preparing).
    const PageSource &pages() const;
    // Every page decoded: for tests and small reports.
    PreparedReport prepared() const;
    bool isPreparing() const;
    // Prepares what is left at once.
    void finishPreparation();

    int currentPage() const; // 0-based
    int pageCount() const;
    void goToPage(int page);
    double zoom() const; // 1 = 100 %
    // The window opens at 100 %, or smaller where the page would be wider than the window, so
    // that a landscape page shows its whole width.
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    // Finds the next match from the current one (from the current page at first), wrapping;
    // false when there is none. The matches are marked, the current one framed.
    bool find(const QString &text);
    bool findNext();
    bool findPrevious();
    SearchHit currentMatch() const;
    // "Sayfa 3 / 12"; while the count is not known yet "Sayfa 3 / 12…".
    QString statusText() const;
    // Writes an export with a progress window; false (after a message) on an error.
    bool exportTo(const QString &fileName, ExportFormat format);
    // Writes the paper and margins into the template and prepares it again.
    void applyPageSetup(const PageSetup &setup);
    // The template file "Düzenle" names; empty when the report has none.
    QString templatePath() const;
    // Loads the template again from its file and prepares it again.
    void reloadTemplate();

signals:
    // "Düzenle": the designer should open the template of the report shown. The button shows
    // only while something is connected; when the file changed on return, the preview loads
    // it and prepares it again.
    void editRequested(const QString &templatePath);

protected:
    void showEvent(QShowEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Reports
