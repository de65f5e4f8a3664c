#pragma once

#include "PreparedReport.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Reports {

class Report;
enum class ExportFormat;

// The preview window: pages with zoom, navigation, search, page setup, printing, opening and
// saving prepared reports, exports and (when a designer is registered) editing the template.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    // `report` (not owned, may be null) is prepared again after a page setup or an edit.
    ReportPreview(Report *report, PreparedReport prepared, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Prepares the report and shows it modally; returns when the preview closes. Errors of the
    // preparation are thrown (ReportError) before any window opens.
    static void run(Report &report, QWidget *parent = nullptr,
                    std::function<bool(Report &)> designer = {});

    // Called by "Düzenle"; returns true when the template changed and should be prepared again.
    void setDesigner(std::function<bool(Report &)> designer);

    const PreparedReport &prepared() const;
    int currentPage() const; // 0-based
    int pageCount() const;
    void goToPage(int page);
    double zoom() const; // 1 = 100 %
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    // Searches forward from the page after the current one (wrapping); false when not found.
    bool find(const QString &text);
    QString statusText() const;
    // Writes an export with a progress window; false (after a message) on an error.
    bool exportTo(const QString &fileName, ExportFormat format);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Reports
