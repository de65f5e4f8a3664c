#pragma once

#include "PreparedReport.h"
#include "Template.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;

namespace Reports {

// A cross table filled by the program value by value. Row and column keys keep the order in
// which they first arrive. A cell keeps every value that arrives for it, in order: it shows the
// last one, unless the template's columns choose the n-th (columns sharing a caption).
class CrossTable
{
public:
    void addValue(const QVariant &rowKey, const QVariant &columnKey, const QString &cellText);
    void clear();

    QStringList rowKeys() const { return m_rows; }
    QStringList columnKeys() const { return m_columns; }
    // The cell's last value; empty when none arrived.
    QString cell(const QString &rowKey, const QString &columnKey) const;
    // The cell's n-th value (1 for the first; 0 for the last); empty when it has fewer.
    QString cell(const QString &rowKey, const QString &columnKey, int occurrence) const;
    bool isEmpty() const { return m_rows.isEmpty(); }

private:
    QStringList m_rows;
    QStringList m_columns;
    QHash<QString, QStringList> m_cells; // row + U+0001 + column
};

using VariableResolver = std::function<std::optional<QVariant>(const QString &name)>;

// The report engine: holds one template, reads data only through item models registered
// under data set names, and prepares the template into pages.
//
// A model's horizontal header (DisplayRole) names its columns; values are read with EditRole,
// then DisplayRole. Names of data sets, fields and variables are matched without regard to case.
class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Loading first empties the engine. A missing file is not an error: the report stays
    // empty and prepares into no pages. A broken file throws ReportError.
    void load(const QString &fileName);
    void setTemplate(const ReportTemplate &reportTemplate, const QString &fileName = {});
    void clear();
    const ReportTemplate &reportTemplate() const;
    ReportTemplate &reportTemplate();
    QString fileName() const;
    bool isEmpty() const;

    // Not owned; the model must outlive the preparation. rowChanged, when given, is called
    // each time the engine moves to a row of this data set, so that the program can move its
    // own current row (and the detail data sets that follow it). startRow, when given, names
    // the row a field read outside a data band reads at the start of preparation (the
    // program's current row); otherwise it is the first.
    void setDataSet(const QString &name, QAbstractItemModel *model,
                    std::function<void(int row)> rowChanged = {},
                    std::function<int()> startRow = {});
    void removeDataSet(const QString &name);
    // Values the program sets directly; they come before the resolver.
    void setVariable(const QString &name, const QVariant &value);
    void setVariableResolver(VariableResolver resolver);

    CrossTable &crossTable(const QString &objectName);
    // Called before a cross view object prints; fills its table.
    void
    setCrossTableFiller(std::function<void(const QString &objectName, CrossTable &table)> filler);

    // The moment [Date] and [Time] show; the system clock when not set.
    void setClock(const QDateTime &now);

    // Prepares the whole report at once. Throws ReportError (unknown field, variable, data
    // set, broken expression).
    PreparedReport prepare();

    // What the engine leaves out of the template, one Turkish entry per kind, each naming
    // what it found: a script, event handlers, objects it does not know, dialog pages, and
    // (after prepare) the HTML tags it met and left out. Empty when nothing was left out.
    QStringList ignoredFeatures() const;
    // The same as one line for the user (standard error, a status line):
    // "Uyarı: şablonun şu kısımları yok sayıldı: …". Empty when nothing was left out.
    QString ignoredWarning() const;

    // The most pages one preparation may make (Reports::Limits::pageCount unless set); more is
    // refused with an error.
    void setPageLimit(int pages);

private:
    friend class Preparation;
    class Private;
    std::unique_ptr<Private> d;
};

// A preparation that runs in steps, so that a window shows the first pages at once while the
// rest are prepared on the event loop. Pages are kept compactly in a PageStore as each one is
// finished. The result equals Report::prepare()'s.
//
// A report that prints its page total ("Sayfa [Page#] / [TotalPages#]") needs the total
// before its first page is final. When the total prints only in texts that do not change the
// layout (no stretching, no conditions on it), the pages show a placeholder ("…") for it
// until the last page is prepared, and then only those texts are filled in. Otherwise the
// report is prepared a second time with the total, each page replacing its first form.
//
// One preparation of a report at a time; the report and its models must outlive it.
class Preparation
{
public:
    // Compiles the template and starts. Throws ReportError.
    explicit Preparation(Report &report);
    ~Preparation();
    Preparation(const Preparation &) = delete;
    Preparation &operator=(const Preparation &) = delete;

    // Prepares for about `budgetMilliseconds` (at least one row); returns whether there is
    // more to do. Throws ReportError, after which the preparation is finished.
    bool advance(int budgetMilliseconds);
    // Prepares everything that is left.
    void finish();
    bool isFinished() const;
    // Whether the number of pages is final: after the first pass.
    bool isPageCountKnown() const;

    const PageStore &pages() const;
    // The outline so far.
    const std::vector<OutlineEntry> &outline() const;
    // The lowest page replaced or changed since the last call (a page's total filled in, a
    // page of the second pass), or -1; pages only appended are not counted.
    int takeChangedFrom();
    // Hands over the pages (when finished).
    PageStore takePages();

private:
    Report::Private *d;
    PageStore m_pages;
};

} // namespace Reports
