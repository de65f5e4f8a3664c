/*
 * Turns a report template and the program's data into prepared pages. Report holds the template,
 * data sets, variables and cross tables. Report::Private compiles the template's expressions,
 * sorts each template page's bands into a structure with data bands nested as master, detail and
 * subdetail, and prepares pages in small steps so that a Preparation can run in time slices and
 * hand each finished page to a PageStore. Data bands are walked with an explicit stack of
 * WalkFrame, one row per step, rather than by recursion. When a report prints the page total, the
 * total is either patched into the stored pages after pass 1 or printed by a second pass in which
 * it is known.
 */
#include "Report.h"

#include "Barcode.h"
#include "Expression.h"
#include "Formatting.h"
#include "Layout.h"
#include "Limits.h"
#include "RichText.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace Reports {

// ---------------------------------------------------------------------------------------------
// CrossTable

namespace {
// Joins row and column with QChar(1), so row "ab" with column "c" and row "a" with column "bc" get
// different keys.
QString cellKey(const QString &row, const QString &column)
{
    return row + QChar(1) + column;
}
} // namespace

// Rows and columns keep the order in which their keys first arrive. Every value sent for a cell is
// kept in arrival order, so cell() can pick one occurrence.
void CrossTable::addValue(const QVariant &rowKey, const QVariant &columnKey,
                          const QString &cellText)
{
    const QString row = Formatting::plainText(rowKey);
    const QString column = Formatting::plainText(columnKey);
    if (!m_rows.contains(row))
        m_rows.append(row);
    if (!m_columns.contains(column))
        m_columns.append(column);
    m_cells[cellKey(row, column)].append(cellText);
}

void CrossTable::clear()
{
    m_rows.clear();
    m_columns.clear();
    m_cells.clear();
}

QString CrossTable::cell(const QString &rowKey, const QString &columnKey) const
{
    return cell(rowKey, columnKey, 0);
}

// An occurrence of 0 or below gives the last value, n the n-th, and one past the count gives an
// empty text. For values [a, b, c]: 0 gives c, 2 gives b, 4 gives nothing.
QString CrossTable::cell(const QString &rowKey, const QString &columnKey, int occurrence) const
{
    const auto found = m_cells.constFind(cellKey(rowKey, columnKey));
    if (found == m_cells.constEnd() || found->isEmpty())
        return {};
    if (occurrence <= 0)
        return found->constLast();
    return occurrence <= found->size() ? found->at(occurrence - 1) : QString();
}

// ---------------------------------------------------------------------------------------------
// Text measuring

namespace {

// Where a word wider than the box breaks: the most characters from `start` that fit `width`,
// at least one. The same answer as measuring every longer prefix in turn, found in time
// linear in the line: the characters' own advances give a first guess, and the exact
// measurement of the guessed prefix corrects it by a step or two.
qsizetype fittingPrefix(QStringView text, qsizetype start, double width,
                        const QFontMetricsF &metrics, QHash<QChar, double> &advances)
{
    // wrapLines only asks while more than one character is left, so at least two characters are
    // available here.
    const qsizetype available = text.size() - start;
    double estimate = 0;
    qsizetype fit = 0;
    while (fit < available) {
        const QChar c = text.at(start + fit);
        // Advances are cached per character for the whole wrapLines call, since the same letters
        // keep coming back.
        auto found = advances.constFind(c);
        if (found == advances.constEnd())
            found = advances.insert(c, metrics.horizontalAdvance(c));
        // A sum of single-character advances ignores kerning, so it is only a guess, which the
        // exact measurements below correct.
        if (estimate + *found > width)
            break;
        estimate += *found;
        ++fit;
    }
    // Keeps at least one character, even one wider than width on its own, so the caller always
    // moves forward.
    fit = std::max<qsizetype>(fit, 1);
    const auto fits = [&](qsizetype length) {
        return metrics.horizontalAdvance(text.mid(start, length).toString()) <= width;
    };
    // Shrinks while the exact prefix is too wide, then grows while one more character still fits;
    // each test measures the whole prefix again.
    while (fit > 1 && !fits(fit))
        --fit;
    while (fit < available && fits(fit + 1))
        ++fit;
    return fit;
}

// Turns CRLF and lone CR into LF first, so the result has one entry per line however the text
// ended its lines. Without word wrap, or with no positive width, the paragraphs come back as they
// are; autoWidth uses this to find the widest line.
QStringList wrapLines(const QString &text, const QFont &font, double width, bool wordWrap)
{
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normal.split(QLatin1Char('\n'));
    if (!wordWrap || width <= 0)
        return paragraphs;
    const QFontMetricsF metrics(font);
    QHash<QChar, double> advances;
    QStringList lines;
    for (const QString &paragraph : paragraphs) {
        // A paragraph that fits whole is kept as it is, without splitting it into words.
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QString line;
        // Splitting at single spaces keeps empty words for runs of spaces, so "a  b" is joined
        // back with both of its spaces.
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            // The line built so far is emitted before the word that did not fit starts a new one.
            if (!line.isEmpty())
                lines << line;
            line = word;
            // A word wider than the box is broken between characters.
            if (metrics.horizontalAdvance(line) > width) {
                qsizetype start = 0;
                // Breaks off fitting prefixes until the rest fits. The last piece stays as the
                // current line so that later words can join it: for "abcdefgh" with three
                // characters to a line, "abc" and "def" are emitted and "gh" stays.
                while (line.size() - start > 1) {
                    const qsizetype fit = fittingPrefix(line, start, width, metrics, advances);
                    // The remaining characters fit, so they stay as the current line.
                    if (start + fit == line.size())
                        break;
                    lines << line.mid(start, fit);
                    start += fit;
                }
                line = line.mid(start);
            }
        }
        // Every paragraph adds at least one line, so an empty paragraph gives an empty line.
        lines << line;
    }
    return lines;
}

double lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

// Height of `lines` lines as the painter draws them: leading only between lines.
double textHeight(const QFont &font, qsizetype lines)
{
    const QFontMetricsF metrics(font);
    // For 3 lines with a height of 15 and a line spacing of 17: 15 + 2 × 17 = 49.
    return lines <= 0 ? 0 : metrics.height() + double(lines - 1) * metrics.lineSpacing();
}

// One data band with the bands the layout gives it.
struct DataNode
{
    // Built by buildStructure: the header and group headers are the ones met before the band, and
    // the footers the ones met after it.
    const BandSpec *band = nullptr;
    const BandSpec *header = nullptr;
    const BandSpec *footer = nullptr;
    std::vector<const BandSpec *> groupHeaders; // outermost first
    std::vector<const BandSpec *> groupFooters; // same positions; may be null
    // Data bands one level deeper that follow this band; they are walked for each of its printed
    // rows.
    std::vector<DataNode *> details;
};

// The bands of one template page sorted by role. When several bands share a page-level role, the
// last one wins. The data bands form a tree whose roots have no data band one level above before
// them.
struct PageStructure
{
    const PageSpec *page = nullptr;
    const BandSpec *title = nullptr;
    const BandSpec *summary = nullptr;
    const BandSpec *pageHeader = nullptr;
    const BandSpec *pageFooter = nullptr;
    const BandSpec *columnHeader = nullptr;
    const BandSpec *columnFooter = nullptr;
    // Owns the nodes; roots, details and nodeOfFooter point into them.
    std::vector<std::unique_ptr<DataNode>> nodes;
    std::vector<DataNode *> roots;
    std::map<const BandSpec *, DataNode *> nodeOfFooter; // footer or group footer -> its data node
};

// One data set the program gives: its model, the current row that field() reads, and callbacks for
// row changes and for the starting row.
struct DataSetLink
{
    QAbstractItemModel *model = nullptr;
    // Called by moveTo on every change of row, so the program can follow the report's current row.
    std::function<void(int)> rowChanged;
    std::function<int()> startRow;
    int currentRow = 0;
    // Filled by link() on first use from the model's horizontal headers, and emptied by each
    // begin, so changed headers are seen.
    QHash<QString, int> columns; // upper-case name -> column
};

// Running state of one aggregate call in a memo's text: which data band's rows feed it, and which
// band's printing resets it.
struct AggregateState
{
    const AggregateCall *call = nullptr;
    const BandSpec *source = nullptr; // the data band whose rows it counts
    const BandSpec *scope = nullptr;  // the band that shows it
    double sum = 0;
    // Rises for every counted row, even one whose value is null, so Avg divides by rows, not by
    // values.
    qint64 count = 0;
    // Invalid until the first non-null value arrives; aggregate() answers 0 until then.
    QVariant minimum;
    QVariant maximum;

    void reset()
    {
        sum = 0;
        count = 0;
        minimum = QVariant();
        maximum = QVariant();
    }
};

// A text whose page total is filled in when the last page is known.
struct PageTotalText
{
    const ObjectSpec *object = nullptr;
    int page = 0;     // 0-based page, and its number as the text showed it
    size_t item = 0;  // index in the band output, then on the page
    bool pure = true; // it read nothing but page numbers, the date and the time
};

// What a band prints at one place: its items relative to the band's top, and its height.
struct BandOutput
{
    // Coordinates are relative to the band; place() moves them onto the page.
    std::vector<PreparedItem> items;
    double height = 0;
    // Cross tables are printed after the band is placed, since they may run over several pages.
    std::vector<const ObjectSpec *> crossViews;
    // Item indices refer to items until place() turns them into indices on the page.
    std::vector<PageTotalText> pageTotals;
};

// Where the walk of one data band's rows stands: the preparation goes on row by row, and a
// row's detail bands are walked under it before the next row.
struct WalkFrame
{
    DataNode *node = nullptr;
    // Row count of the band's data, read once when the frame is entered.
    int count = 0;
    int next = 0; // the next row to look at
    // The value each group's condition had when the group opened, by group position.
    std::vector<QString> groupValues;
    std::vector<bool> groupOpen;
    std::vector<size_t> groupOutline; // outline depth before each group opened
    bool started = false;
    // The row printed last, so footers can print with it current; -1 until a row prints.
    int lastPrinted = -1;
    // True while the printed row's detail bands are being walked; walkStep then enters the next
    // detail band before moving on to the next row.
    bool inDetails = false;
    size_t detail = 0;     // the next detail band of the printed row
    size_t rowOutline = 0; // outline depth before the printed row
};

// What a page total shows until it is known.
QString pageTotalPlaceholder()
{
    // The same one-character text every time; fillPageTotal replaces the whole text later, not
    // only this character.
    return QString(QChar(0x2026));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Report::Private: the preparation

class Report::Private : public EvaluationContext
{
    // Holds what the program sets up (template, data sets, variables, cross tables, clock) and all
    // the state of one preparation. It is its own EvaluationContext, so expressions evaluated
    // during layout read its current rows, page number and aggregates.
    friend class Preparation;

public:
    ReportTemplate reportTemplate;
    QString fileName;
    QHash<QString, DataSetLink> dataSets; // upper-case name
    QHash<QString, QVariant> variables;   // upper-case name
    VariableResolver resolver;
    QHash<QString, CrossTable> crossTables; // object name
    std::function<void(const QString &, CrossTable &)> crossFiller;
    // When valid, the fixed moment that DATE, TIME and NOW report; otherwise begin takes the
    // current time.
    QDateTime clock;

    // HTML tags the last preparation met and left out, each once; rotated texts whose tags
    // were not applied.
    QStringList ignoredTags;
    QStringList ignoredRotatedHtml;
    // startPage throws once this many pages have been begun in a pass; Report::setPageLimit keeps
    // it between 1 and Limits::pageCount.
    int pageLimit = Limits::pageCount;

    // The preparation in steps (Preparation drives it).
    void begin(PageStore *store);
    bool advance(qint64 budgetNanoseconds);
    void abandon();
    // begin sets m_store and abandon clears it, so a null store means no run is in progress.
    bool isFinished() const { return m_store == nullptr; }
    // The total is known once pass 1 has ended, that is, during pass 2 or while totals are being
    // filled in.
    bool isPageCountKnown() const { return isFinished() || m_pass > 1 || m_filling; }
    const std::vector<OutlineEntry> &outline() const { return m_outline; }
    // Returns and resets the lowest page index replaced or patched since the last call, or -1 when
    // there is none, so a viewer can redraw from there.
    int takeChangedFrom() { return std::exchange(m_changedFrom, -1); }

    // EvaluationContext
    QVariant field(const QString &dataSet, const QString &fieldName) override;
    QVariant variable(const QString &name) override;
    QVariant aggregate(const AggregateCall &call) override;

private:
    // Per preparation
    std::vector<PageSpec> m_pages;
    std::vector<PageStructure> m_structures;
    std::map<const ObjectSpec *, TextTemplate> m_texts;
    std::map<const ObjectSpec *, Expression> m_highlights;
    std::map<const ObjectSpec *, Expression> m_barcodeData;
    std::map<const BandSpec *, Expression> m_conditions;
    std::map<const BandSpec *, Expression> m_filters;
    std::map<const AggregateCall *, AggregateState> m_aggregates;
    // A null pointer marks a variable declared with an empty value: it reads as an empty text
    // unless the resolver answers it.
    QHash<QString, std::shared_ptr<Expression>>
        m_templateVariables; // upper-case name; null: no value
    QHash<QString, const BandSpec *> m_bandsByName;
    // Cleared by startPage, so the first occurrence on each page always shows.
    std::map<const ObjectSpec *, QString> m_lastTexts; // SuppressRepeated
    std::map<const BandSpec *, Expression> m_outlineTexts;
    bool m_outlineFromGroups = false; // no band names an outline text: group headers do
    // The pages: the one being filled, and the finished ones in the store.
    PageStore *m_store = nullptr; // not owned; null when no preparation runs
    PreparedPage m_page;
    // Also the 1-based number of the current page that PAGE reads.
    int m_pageCount = 0; // pages begun in this pass
    // Lowest index of a stored page changed after it was first appended; -1 when there is none.
    int m_changedFrom = -1;
    // The run: pass 1, and pass 2 for the page total; where the pass stands.
    enum class Step
    {
        StartPage,
        Roots,
        Summary
    };
    // 0 before any run; 1, or 2 during the second pass for the page total.
    int m_pass = 0;
    bool m_doublePass = false;
    bool m_fillTotals = false; // pass 1 shows a placeholder for the page total, filled in after
    // Set after pass 1 while the page-total texts are patched into the store, one for each step of
    // advance.
    bool m_filling = false;
    // How many entries of m_pageTotals have been filled in so far.
    size_t m_filled = 0;
    std::set<const ObjectSpec *> m_totalObjects; // texts that print the page total
    std::vector<PageTotalText> m_pageTotals;
    size_t m_structureIndex = 0;
    size_t m_rootIndex = 0;
    Step m_step = Step::StartPage;
    // The stack of data band walks for the root being printed; it lives across steps, so a pass
    // can pause between rows.
    std::vector<WalkFrame> m_walk;
    std::vector<OutlineEntry> m_outline;
    // Outline indices of the open group headers and of rows with details; the last one is the
    // parent of the next entry.
    std::vector<int> m_outlineStack;
    int m_addedOutline = -1; // the entry the band printed last added, or -1
    const PageStructure *m_structure = nullptr;
    int m_totalPages = 0;
    double m_y = 0;          // px from the page's top edge
    double m_contentTop = 0; // below the page header and column header
    double m_limit = 0;      // lowest y a band may reach
    // Whether a band that may break has printed on this page. A band that does not fit moves on
    // only when this is true, so a band taller than an empty page is placed instead of moving on
    // forever.
    bool m_pageHasBody = false;
    bool m_firstPage = true;
    // While true, printBand lays bands out and adds their heights to m_measured instead of placing
    // them on the page.
    bool m_measuring = false;
    double m_measured = 0;
    // Open headers marked ReprintOnNewPage; startPage prints them again below the page and column
    // headers.
    std::vector<const BandSpec *> m_reprint;
    std::vector<std::pair<const BandSpec *, int>> m_lines; // data band, 1-based line
    // Set only while a highlight condition is evaluated, so that VALUE reads the memo's own value.
    const QVariant *m_highlightValue = nullptr;
    QDateTime m_now;
    std::map<const ObjectSpec *, QImage> m_gradients; // drawn once for each object and size
    // Page columns: the one the bands fill and its distance from the left margin.
    int m_pageColumn = 0;
    double m_columnX = 0;
    // The rows of a data band with columns: the column they fill, where its rows started on
    // this page and how far down its columns reach.
    struct BandColumns
    {
        const BandSpec *band = nullptr;
        int index = 0;
        double top = 0;
        double bottom = 0;
        // Page count when the columns started; another page, or another page column, starts them
        // afresh.
        size_t page = 0;
        int pageColumn = 0;
    } m_bandColumns;
    // Template variables whose values are being evaluated, outermost first: a name met again
    // is a cycle. Upper-case keys and the names as the expressions wrote them.
    std::vector<std::pair<QString, QString>> m_evaluating;

    QVariant evaluateVariable(const QString &name, const QString &upper,
                              const Expression &expression);
    void checkChildChains() const;

    void compile();
    void buildStructure(const PageSpec &page);
    void planPageTotals();
    void startPass(int pass);
    bool stepPass();
    void endOfPass();
    void fillPageTotal(const PageTotalText &text);
    QString memoText(const ObjectSpec &object, EvaluationContext &context, QVariant &value,
                     bool &single);
    void addOutline(const BandSpec &band, const BandOutput &output, double top);
    void startPage();
    void endPage();
    void newPage();
    void nextColumnOrPage();
    void printPageObjects();
    void layoutRichText(const ObjectSpec &object, PreparedItem item, const RichText &rich,
                        const BandSpec &band, BandOutput &output);
    double pageWidthPx() const
    {
        return m_structure->page->paperWidth * PageSpec::pixelsPerMillimetre;
    }
    double pageHeightPx() const
    {
        return m_structure->page->paperHeight * PageSpec::pixelsPerMillimetre;
    }
    double leftPx() const { return m_structure->page->leftMargin * PageSpec::pixelsPerMillimetre; }
    double pageBottomPx() const
    {
        return pageHeightPx() - m_structure->page->bottomMargin * PageSpec::pixelsPerMillimetre;
    }
    double footerReserve() const;

    BandOutput layoutBand(const BandSpec &band);
    void layoutObject(const BandSpec &band, const ObjectSpec &object, BandOutput &output);
    void printBand(const BandSpec *band, bool allowBreak = true);
    void place(const BandOutput &output, const BandSpec &band, double y, double shiftX = 0);
    void printCrossView(const ObjectSpec &object, double top);
    void resetScope(const BandSpec *band);
    void accumulate(const BandSpec *band);

    void enterNode(std::vector<WalkFrame> &walk, DataNode *node);
    void walkStep(std::vector<WalkFrame> &walk);
    void printDataNode(DataNode *node);
    int rowCount(const BandSpec &band);
    void moveTo(const BandSpec &band, int row);
    bool rowPasses(const BandSpec &band);
    bool detailsHaveRows(const DataNode *node);
    double measureRow(DataNode *node, int row);
    void printRowBand(DataNode *node, int row);

    DataSetLink &link(const QString &name);
};

namespace {
// Names match regardless of case and surrounding spaces: " Customers " and "customers" both give
// "CUSTOMERS".
QString key(const QString &name)
{
    return name.trimmed().toUpper();
}

bool isPageTotal(const QString &upper)
{
    return upper == QLatin1String("TOTALPAGES") || upper == QLatin1String("TOTALPAGES#");
}

bool isPageNumberOrClock(const QString &upper)
{
    return upper == QLatin1String("PAGE") || upper == QLatin1String("PAGE#") ||
           upper == QLatin1String("DATE") || upper == QLatin1String("TIME") ||
           upper == QLatin1String("NOW");
}

// Evaluates a page-total text in the first pass: the total as a placeholder, everything else
// as the preparation answers it; notes whether the text read anything but page numbers and
// the clock, which it could not read again when the total is filled in.
class PageTotalProbe : public EvaluationContext
{
public:
    // Every answer comes from the wrapped context except the total itself.
    explicit PageTotalProbe(EvaluationContext &inner)
        : m_inner(inner)
    {}
    bool pure = true;

    QVariant field(const QString &dataSet, const QString &fieldName) override
    {
        pure = false;
        return m_inner.field(dataSet, fieldName);
    }
    QVariant variable(const QString &name) override
    {
        const QString upper = key(name);
        // The placeholder keeps pass 1 from showing the total, which is still 0 then.
        if (isPageTotal(upper))
            return pageTotalPlaceholder();
        // PageTotalContext can answer page numbers and the clock again later; any other name makes
        // the text impure.
        if (!isPageNumberOrClock(upper))
            pure = false;
        return m_inner.variable(name);
    }
    QVariant aggregate(const AggregateCall &call) override
    {
        pure = false;
        return m_inner.aggregate(call);
    }

private:
    EvaluationContext &m_inner;
};

// Answers a page-total text when the total is filled in: its page number, the total and the
// moment the preparation began.
class PageTotalContext : public EvaluationContext
{
public:
    // page is 1-based, as the text showed it.
    PageTotalContext(int page, int total, const QDateTime &now)
        : m_page(page)
        , m_total(total)
        , m_now(now)
    {}

    QVariant field(const QString &dataSet, const QString &fieldName) override
    {
        // Only texts the probe found pure are filled in through this context, and those read no
        // field.
        throw ReportError(QStringLiteral("Sayfa toplamı: %1.%2 okunamaz.").arg(dataSet, fieldName));
    }
    QVariant variable(const QString &name) override
    {
        const QString upper = key(name);
        if (isPageTotal(upper))
            return m_total;
        if (upper == QLatin1String("PAGE") || upper == QLatin1String("PAGE#"))
            return m_page;
        if (upper == QLatin1String("DATE"))
            return m_now.date();
        if (upper == QLatin1String("TIME"))
            return m_now.time();
        if (upper == QLatin1String("NOW"))
            return m_now;
        throw ReportError(QStringLiteral("Sayfa toplamı: %1 okunamaz.").arg(name));
    }
    QVariant aggregate(const AggregateCall &) override
    {
        throw ReportError(QStringLiteral("Sayfa toplamı: toplam okunamaz."));
    }

private:
    int m_page;
    int m_total;
    QDateTime m_now;
};

// The lines of a memo's text as its box breaks them.
QStringList memoLines(const ObjectSpec &object, const QFont &font, const QRectF &box,
                      const QString &text)
{
    // A text turned more than 45° away from horizontal, modulo 180°, wraps at the box's height
    // instead of its width: 90° and 270° do, 30° and 180° do not.
    const bool vertical = std::abs(std::fmod(object.rotation, 180.0)) > 45;
    const double wrapWidth = (vertical ? box.height() : box.width()) - 2 * object.gapX;
    return wrapLines(text, font, wrapWidth, object.wordWrap);
}
} // namespace

// Looks a data set up by name; a name that is unknown, or that was given a null model, is an
// error. Column names are read from the model's headers on the first use after begin and
// upper-cased like every other name.
DataSetLink &Report::Private::link(const QString &name)
{
    const auto found = dataSets.find(key(name));
    if (found == dataSets.end() || !found->model)
        throw ReportError(
            QStringLiteral(
                "Bilinmeyen veri kümesi: \"%1\". Program bu adla bir veri kümesi vermiyor.")
                .arg(name));
    DataSetLink &result = *found;
    if (result.columns.isEmpty()) {
        for (int column = 0; column < result.model->columnCount(); ++column)
            result.columns.insert(
                key(result.model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()),
                column);
    }
    return result;
}

// Reads the named column of the data set's current row. EditRole is asked first so numbers and
// dates keep their type, and DisplayRole covers a model whose EditRole answer is invalid.
QVariant Report::Private::field(const QString &dataSet, const QString &fieldName)
{
    DataSetLink &data = link(dataSet);
    const auto column = data.columns.constFind(key(fieldName));
    if (column == data.columns.constEnd())
        throw ReportError(
            QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok.").arg(dataSet, fieldName));
    // A current row outside the model, as in an empty data set, gives an invalid value instead of
    // an error.
    if (data.currentRow < 0 || data.currentRow >= data.model->rowCount())
        return {};
    const QModelIndex index = data.model->index(data.currentRow, *column);
    QVariant value = data.model->data(index, Qt::EditRole);
    if (!value.isValid())
        value = data.model->data(index, Qt::DisplayRole);
    return value;
}

// Tries, in this order: VALUE during a highlight, the clock, page and line numbers, the total, the
// program's variables, the template's variables, the resolver, and an empty text for a template
// variable declared empty; any other name is an error. Built-in names therefore win over both
// kinds of variable, and the program's variables win over the template's.
QVariant Report::Private::variable(const QString &name)
{
    const QString upper = key(name);
    if (upper == QLatin1String("VALUE") && m_highlightValue)
        return *m_highlightValue;
    if (upper == QLatin1String("DATE"))
        return m_now.date();
    if (upper == QLatin1String("TIME"))
        return m_now.time();
    if (upper == QLatin1String("NOW"))
        return m_now;
    if (upper == QLatin1String("PAGE") || upper == QLatin1String("PAGE#"))
        return m_pageCount;
    // 0 throughout pass 1, because m_totalPages is set only when a pass ends.
    if (upper == QLatin1String("TOTALPAGES") || upper == QLatin1String("TOTALPAGES#"))
        return m_totalPages;
    // The 1-based line of the innermost data band being walked; 0 outside data bands.
    if (upper == QLatin1String("LINE") || upper == QLatin1String("LINE#"))
        return m_lines.empty() ? 0 : m_lines.back().second;
    const auto set = variables.constFind(upper);
    if (set != variables.constEnd())
        return *set;
    const auto declared = m_templateVariables.constFind(upper);
    if (declared != m_templateVariables.constEnd() && *declared)
        return evaluateVariable(name, upper, **declared);
    // The resolver is asked before a template variable declared empty falls back to an empty text.
    if (resolver) {
        if (const std::optional<QVariant> answer = resolver(name))
            return *answer;
    }
    if (declared != m_templateVariables.constEnd())
        return QString();
    throw ReportError(
        QStringLiteral(
            "Bilinmeyen değişken: \"%1\". Ne şablonda ne de programda bu adla bir değer var.")
            .arg(name));
}

// Keeps a stack of the variables being evaluated, so a variable that depends on itself, directly
// or through others, is reported with its chain (for example A → B → A) instead of recursing
// without end.
QVariant Report::Private::evaluateVariable(const QString &name, const QString &upper,
                                           const Expression &expression)
{
    const auto met = std::find_if(m_evaluating.begin(), m_evaluating.end(),
                                  [&](const auto &entry) { return entry.first == upper; });
    if (met != m_evaluating.end()) {
        QStringList chain;
        for (auto entry = met; entry != m_evaluating.end(); ++entry)
            chain << entry->second;
        chain << name;
        throw ReportError(QStringLiteral("\"%1\" değişkeninin değeri kendisine dayanıyor: %2.")
                              .arg(met->second, chain.join(QStringLiteral(" → "))));
    }
    m_evaluating.emplace_back(upper, name);
    // The guard pops the entry even when evaluation throws, so a caught error does not leave the
    // name marked as in progress.
    struct Pop
    {
        std::vector<std::pair<QString, QString>> &stack;
        ~Pop() { stack.pop_back(); }
    } pop{m_evaluating};
    return expression.evaluate(*this);
}

void Report::Private::checkChildChains() const
{
    // printBand follows Child names; a chain that comes back to a band would never end. A band
    // naming itself is skipped there.
    for (const PageSpec &page : m_pages) {
        for (const BandSpec &band : page.bands) {
            std::vector<const BandSpec *> chain{&band};
            const BandSpec *current = &band;
            while (!current->child.isEmpty()) {
                const BandSpec *next = m_bandsByName.value(key(current->child));
                // A name that no band has ends the chain, as it does in printBand.
                if (!next || next == current)
                    break;
                chain.push_back(next);
                // Searches every band but the one just added; finding it there means the chain
                // loops, as in A → B → C → B.
                if (std::find(chain.begin(), chain.end() - 1, next) != chain.end() - 1) {
                    QStringList names;
                    for (const BandSpec *member : chain)
                        names << member->name;
                    throw ReportError(
                        QStringLiteral("%1 bandı: alt bantları kendisine dönüyor (%2).")
                            .arg(band.name, names.join(QStringLiteral(" → "))));
                }
                current = next;
            }
        }
    }
}

// Only aggregates that compile found in memo texts are registered; any other call answers 0.
QVariant Report::Private::aggregate(const AggregateCall &call)
{
    const auto found = m_aggregates.find(&call);
    // With nothing counted yet, Avg answers 0.0 and Min and Max answer 0.
    if (found == m_aggregates.end())
        return 0;
    const AggregateState &state = found->second;
    switch (call.function) {
    case AggregateCall::Sum:
        return state.sum;
    case AggregateCall::Count:
        return int(state.count);
    case AggregateCall::Avg:
        return state.count ? state.sum / double(state.count) : 0.0;
    case AggregateCall::Min:
        return state.minimum.isValid() ? state.minimum : QVariant(0);
    case AggregateCall::Max:
        return state.maximum.isValid() ? state.maximum : QVariant(0);
    }
    return {};
}

// Parses every expression of the template once and keys the results by the addresses of the specs
// in m_pages, so those specs must stay in place while a preparation runs. A parse error in a
// memo's text is rethrown with the object's name; other parse errors pass through unchanged.
void Report::Private::compile()
{
    m_texts.clear();
    m_highlights.clear();
    m_barcodeData.clear();
    m_conditions.clear();
    m_filters.clear();
    m_aggregates.clear();
    m_bandsByName.clear();
    m_templateVariables.clear();
    m_outlineTexts.clear();
    // Group headers feed the outline until some band names an outline text of its own.
    m_outlineFromGroups = true;

    // An empty value declares the name without an expression; see variable().
    for (const auto &[name, value] : reportTemplate.variables())
        m_templateVariables.insert(key(name),
                                   value.trimmed().isEmpty()
                                       ? nullptr
                                       : std::make_shared<Expression>(Expression::parse(value)));

    for (const PageSpec &page : m_pages)
        for (const BandSpec &band : page.bands)
            m_bandsByName.insert(key(band.name), &band);
    // Runs before any band prints, so a looping Child chain is reported instead of sending
    // printBand into endless recursion.
    checkChildChains();

    for (const PageStructure &structure : m_structures) {
        std::vector<const BandSpec *> bands;
        for (const BandSpec &band : structure.page->bands)
            bands.push_back(&band);
        // The page's free objects are compiled like a band's, so their texts, highlights and
        // aggregates work as well.
        bands.push_back(&structure.page->pageObjects);
        for (const BandSpec *each : bands) {
            const BandSpec &band = *each;
            if (!band.condition.trimmed().isEmpty())
                m_conditions.emplace(&band, Expression::parse(band.condition));
            if (!band.filter.trimmed().isEmpty())
                m_filters.emplace(&band, Expression::parse(band.filter));
            if (!band.outlineText.trimmed().isEmpty()) {
                m_outlineFromGroups = false;
                try {
                    m_outlineTexts.emplace(&band, Expression::parse(band.outlineText));
                } catch (const ReportError &) {
                    // Not an expression: the text itself, as a quoted literal.
                    QString literal = band.outlineText;
                    // Doubling the quotes keeps them inside the literal: It's becomes 'It''s'.
                    literal.replace(QLatin1String("'"), QLatin1String("''"));
                    m_outlineTexts.emplace(
                        &band, Expression::parse(QLatin1Char('\'') + literal + QLatin1Char('\'')));
                }
            }
            // The data band an aggregate of this band counts when it names none.
            const BandSpec *defaultSource = nullptr;
            // A footer counts its own data band's rows, a data band its own, and any other band
            // those of the page's first data band; on a page without data bands the default is
            // none.
            if (const auto owner = structure.nodeOfFooter.find(&band);
                owner != structure.nodeOfFooter.end())
                defaultSource = owner->second->band;
            else if (band.isData())
                defaultSource = &band;
            else if (!structure.nodes.empty())
                defaultSource = structure.nodes.front()->band;

            for (const ObjectSpec &object : band.objects) {
                std::vector<std::shared_ptr<AggregateCall>> calls;
                // A memo bound to a data field has no text template; memoText reads the field
                // instead.
                if (object.kind == ObjectSpec::Memo && object.dataField.isEmpty()) {
                    try {
                        const TextTemplate &text =
                            m_texts.emplace(&object, TextTemplate::parse(object.text))
                                .first->second;
                        for (const TextTemplate::Part &part : text.parts())
                            if (part.expression)
                                for (auto &call : part.expression->aggregates())
                                    calls.push_back(call);
                    } catch (const ReportError &error) {
                        throw ReportError(
                            QStringLiteral("%1 nesnesi: %2").arg(object.name, error.message()));
                    }
                }
                if (!object.highlightCondition.trimmed().isEmpty())
                    m_highlights.emplace(&object, Expression::parse(object.highlightCondition));
                if (object.kind == ObjectSpec::BarCode && !object.expression.trimmed().isEmpty())
                    m_barcodeData.emplace(&object, Expression::parse(object.expression));
                for (const auto &call : calls) {
                    AggregateState state;
                    state.call = call.get();
                    state.scope = &band;
                    state.source = defaultSource;
                    // A named band overrides the default source; a name missing from the template
                    // is an error while compiling.
                    if (!call->band.isEmpty()) {
                        const BandSpec *named = m_bandsByName.value(key(call->band));
                        if (!named)
                            throw ReportError(
                                QStringLiteral("%1 nesnesi: toplamın bandı \"%2\" şablonda yok.")
                                    .arg(object.name, call->band));
                        state.source = named;
                    }
                    m_aggregates.emplace(call.get(), state);
                }
            }
        }
    }
}

// Reads a page's bands in order. A Header and GroupHeaders wait until the next data band claims
// them. A data band's kind sets its level (master 1, detail 2, subdetail 3), and the band becomes
// a child of the last band one level up. Master A, Detail B, Detail C, Master D gives roots A and
// D, with B and C under A.
void Report::Private::buildStructure(const PageSpec &page)
{
    PageStructure structure;
    structure.page = &page;
    const BandSpec *pendingHeader = nullptr;
    std::vector<const BandSpec *> pendingGroups;
    // Index 0 is unused. A new band clears the deeper levels, so a later detail band cannot attach
    // to an earlier master's subdetail.
    DataNode *lastAtLevel[4] = {nullptr, nullptr, nullptr, nullptr};
    for (const BandSpec &band : page.bands) {
        switch (band.kind) {
        case BandSpec::ReportTitle:
            structure.title = &band;
            break;
        case BandSpec::ReportSummary:
            structure.summary = &band;
            break;
        case BandSpec::PageHeader:
            structure.pageHeader = &band;
            break;
        case BandSpec::PageFooter:
            structure.pageFooter = &band;
            break;
        case BandSpec::ColumnHeader:
            structure.columnHeader = &band;
            break;
        case BandSpec::ColumnFooter:
            structure.columnFooter = &band;
            break;
        case BandSpec::Header:
            pendingHeader = &band;
            break;
        case BandSpec::GroupHeader:
            pendingGroups.push_back(&band);
            break;
        case BandSpec::MasterData:
        case BandSpec::DetailData:
        case BandSpec::SubdetailData: {
            auto node = std::make_unique<DataNode>();
            node->band = &band;
            node->header = pendingHeader;
            node->groupHeaders = pendingGroups;
            node->groupFooters.assign(pendingGroups.size(), nullptr);
            pendingHeader = nullptr;
            pendingGroups.clear();
            const int level = band.kind == BandSpec::MasterData   ? 1
                              : band.kind == BandSpec::DetailData ? 2
                                                                  : 3;
            // With no band one level up, as with a DetailData first on the page, the node becomes
            // a root.
            DataNode *parent = level > 1 ? lastAtLevel[level - 1] : nullptr;
            if (parent)
                parent->details.push_back(node.get());
            else
                structure.roots.push_back(node.get());
            lastAtLevel[level] = node.get();
            for (int deeper = level + 1; deeper < 4; ++deeper)
                lastAtLevel[deeper] = nullptr;
            structure.nodes.push_back(std::move(node));
            break;
        }
        case BandSpec::Footer:
            // Belongs to the nearest data band above that has no footer yet.
            for (auto it = structure.nodes.rbegin(); it != structure.nodes.rend(); ++it) {
                if (!(*it)->footer) {
                    (*it)->footer = &band;
                    structure.nodeOfFooter[&band] = it->get();
                    break;
                }
            }
            break;
        case BandSpec::GroupFooter:
            // Closes the innermost open group of the nearest data band above.
            for (auto it = structure.nodes.rbegin(); it != structure.nodes.rend(); ++it) {
                auto &footers = (*it)->groupFooters;
                // The last empty slot is the innermost group still without a footer. A footer that
                // finds no free slot on any node belongs to none, and the walk never prints it.
                auto slot = std::find(footers.rbegin(), footers.rend(), nullptr);
                if (slot != footers.rend()) {
                    *slot = &band;
                    structure.nodeOfFooter[&band] = it->get();
                    break;
                }
            }
            break;
        case BandSpec::Child:
        case BandSpec::Unknown:
            break;
        }
    }
    // The nodes are held by unique_ptr, so moving the structure leaves the pointers in roots,
    // details and nodeOfFooter valid.
    m_structures.push_back(std::move(structure));
}

// Space kept free above the bottom margin for the page footer, when this page prints it, and for
// the column footer, so m_limit stops the bands above them.
double Report::Private::footerReserve() const
{
    double reserve = 0;
    if (m_structure->pageFooter && m_structure->pageFooter->visible &&
        (!m_firstPage || m_structure->pageFooter->printOnFirstPage))
        reserve += m_structure->pageFooter->height;
    if (m_structure->columnFooter && m_structure->columnFooter->visible)
        reserve += m_structure->columnFooter->height;
    return reserve;
}

// The order matters: title (first page only), page header, column header, then the reprinted
// headers, and only after them is m_contentTop taken, so page columns start below all of them.
// These bands pass allowBreak as false, so they neither move on to a new page nor count as body.
void Report::Private::startPage()
{
    // Checked before the page is begun, so a runaway report stops with an error at the limit
    // instead of growing without end.
    if (m_pageCount >= pageLimit)
        throw ReportError(QStringLiteral("Rapor %1 sayfayı aşıyor; şablonun bantlarını ve "
                                         "verilerin satır sayısını denetleyin.")
                              .arg(pageLimit));
    m_page = PreparedPage();
    m_page.widthMm = m_structure->page->paperWidth;
    m_page.heightMm = m_structure->page->paperHeight;
    ++m_pageCount;
    m_lastTexts.clear();
    m_pageColumn = 0;
    m_columnX = 0;
    m_y = m_structure->page->topMargin * PageSpec::pixelsPerMillimetre;
    m_limit = pageBottomPx() - footerReserve();
    if (m_firstPage && m_structure->title)
        printBand(m_structure->title, false);
    if (m_structure->pageHeader && (!m_firstPage || m_structure->pageHeader->printOnFirstPage))
        printBand(m_structure->pageHeader, false);
    if (m_structure->columnHeader)
        printBand(m_structure->columnHeader, false);
    const std::vector<const BandSpec *> reprint = m_reprint;
    for (const BandSpec *band : reprint)
        printBand(band, false);
    m_contentTop = m_y;
    m_pageHasBody = false;
}

// Finishes the page in a fixed order: the page objects go behind everything, the column footer
// prints where the bands stopped, and the page footer is pinned to the bottom margin. The page
// then goes into the store, appended in pass 1 or replacing the page with the same index in pass
// 2, which also lowers m_changedFrom.
void Report::Private::endPage()
{
    const bool first = m_firstPage;
    printPageObjects();
    if (m_structure->columnFooter)
        printBand(m_structure->columnFooter, false);
    const BandSpec *footer = m_structure->pageFooter;
    if (footer && footer->visible && (!first || footer->printOnFirstPage)) {
        // The footer ignores m_y: it sits at the bottom margin however far the bands reached.
        m_y = pageBottomPx() - footer->height;
        printBand(footer, false);
    }
    m_firstPage = false;
    // The page is finished: into the store, in place of its first form in a second pass.
    const int index = m_pageCount - 1;
    if (index < m_store->pageCount()) {
        m_store->replace(index, m_page);
        if (m_changedFrom < 0 || index < m_changedFrom)
            m_changedFrom = index;
    } else {
        m_store->append(m_page);
    }
    m_page = PreparedPage();
}

void Report::Private::newPage()
{
    endPage();
    startPage();
}

// Moves on to the next page column, or to a new page after the last one. A column is the page's
// fixed ColumnWidth, or the printable width shared out after the gaps: 190 mm printable, 2 columns
// and a 10 mm gap give 90 mm columns, and column 1 starts 100 mm from the left margin, in pixels.
void Report::Private::nextColumnOrPage()
{
    const PageSpec &page = *m_structure->page;
    if (m_pageColumn + 1 >= page.columns) {
        newPage();
        return;
    }
    const double printable =
        (page.paperWidth - page.leftMargin - page.rightMargin) * PageSpec::pixelsPerMillimetre;
    const double gap = page.columnGap * PageSpec::pixelsPerMillimetre;
    const double width = page.columnWidth > 0
                             ? page.columnWidth * PageSpec::pixelsPerMillimetre
                             : (printable - gap * (page.columns - 1)) / page.columns;
    ++m_pageColumn;
    m_columnX = m_pageColumn * (width + gap);
    // The new column starts below the page's headers, not at the top margin.
    m_y = m_contentTop;
}

// Lays out the page's free objects once, when the page ends, so their texts see the finished page,
// and offsets them by the margins instead of by a band's position.
void Report::Private::printPageObjects()
{
    const BandSpec &objects = m_structure->page->pageObjects;
    if (objects.objects.empty())
        return;
    const BandOutput output = layoutBand(objects);
    // Behind the bands, as a form the bands fill in.
    const QPointF offset(leftPx(), m_structure->page->topMargin * PageSpec::pixelsPerMillimetre);
    std::vector<PreparedItem> placed;
    for (PreparedItem item : output.items) {
        item.rect.translate(offset);
        item.points.translate(offset);
        for (QRectF &bar : item.bars)
            bar.translate(offset);
        placed.push_back(std::move(item));
    }
    std::vector<PreparedItem> &items = m_page.items;
    // Put in front so they paint first, behind the bands' items; a total recorded at item 4
    // becomes item 7 when three objects go in front.
    items.insert(items.begin(), std::make_move_iterator(placed.begin()),
                 std::make_move_iterator(placed.end()));
    // The page's texts waiting for the page total moved down by as many items.
    for (PageTotalText &total : m_pageTotals)
        if (total.page == m_pageCount - 1)
            total.item += placed.size();
    // Aggregates shown among the page objects start again on the next page.
    resetScope(&objects);
}

// Clears the aggregates a band shows once it has printed, so a group footer's sum starts afresh
// for the next group; running totals keep accumulating.
void Report::Private::resetScope(const BandSpec *band)
{
    for (auto &[call, state] : m_aggregates)
        if (state.scope == band && !(call->flags & AggregateCall::RunningTotal))
            state.reset();
}

// Adds the band's current row to every aggregate that counts it. Nothing is added while measuring,
// because the measured row is printed again for real afterwards.
void Report::Private::accumulate(const BandSpec *band)
{
    if (m_measuring)
        return;
    for (auto &[call, state] : m_aggregates) {
        if (state.source != band)
            continue;
        // Rows of a hidden band count only for aggregates flagged to count invisible rows.
        if (!band->visible && !(call->flags & AggregateCall::CountInvisible))
            continue;
        ++state.count;
        if (call->function == AggregateCall::Count)
            continue;
        const QVariant value = call->evaluateArgument(*this);
        // A null or missing value has already raised count but adds nothing to the sum, minimum or
        // maximum.
        if (!value.isValid() || value.isNull())
            continue;
        state.sum += Formatting::toNumber(value);
        // Compares as date-times when either side is a date, otherwise as numbers.
        const auto less = [](const QVariant &a, const QVariant &b) {
            if (Formatting::isDate(a) || Formatting::isDate(b))
                return Formatting::toDateTime(a) < Formatting::toDateTime(b);
            return Formatting::toNumber(a) < Formatting::toNumber(b);
        };
        if (!state.minimum.isValid() || less(value, state.minimum))
            state.minimum = value;
        if (!state.maximum.isValid() || less(state.maximum, value))
            state.maximum = value;
    }
}

// Turns one object into prepared items in band coordinates, appended to output; an invisible
// object adds nothing.
void Report::Private::layoutObject(const BandSpec &band, const ObjectSpec &object,
                                   BandOutput &output)
{
    if (!object.visible)
        return;
    PreparedItem item;
    item.rect = object.rect;
    item.frame = object.frame;
    item.fill = object.fill;
    item.rotation = object.rotation;
    switch (object.kind) {
    case ObjectSpec::Memo: {
        QVariant value;
        QString text;
        bool single = false;
        // A text that prints the page total shows a placeholder until the total is known.
        const bool pageTotal = m_fillTotals && m_totalObjects.count(&object) > 0;
        PageTotalText total;
        if (pageTotal) {
            total.object = &object;
            // The probe shows the placeholder for the total and records whether the text reads
            // anything that cannot be answered again later.
            PageTotalProbe probe(*this);
            try {
                text = memoText(object, probe, value, single);
                total.pure = probe.pure;
            } catch (const ReportError &) {
                text = memoText(object, *this, value, single);
                total.pure = false;
            }
        } else {
            text = memoText(object, *this, value, single);
        }
        if (text.size() > Limits::textLength)
            throw ReportError(QStringLiteral("hazırlanan metni %1 karakter; bir nesnenin metni en "
                                             "çok %2 karakter olabilir.")
                                  .arg(text.size())
                                  .arg(Limits::textLength));
        // Applies only to a text that is one value: "0" alone is hidden, "Total: 0" is not.
        if (object.hideZeros && single && Formatting::isNumber(value) && value.toDouble() == 0)
            text.clear();
        // Not while measuring, so a measured row does not become the previous text and hide the
        // real one.
        if (object.suppressRepeated && !m_measuring) {
            const auto last = m_lastTexts.find(&object);
            const bool repeated = last != m_lastTexts.end() && last->second == text;
            m_lastTexts[&object] = text;
            if (repeated)
                text.clear();
        }
        // The typed value is kept only for a single number or date, so exports can write it as a
        // typed cell.
        if (single && (Formatting::isNumber(value) || Formatting::isDate(value)))
            item.value = value;
        item.font = object.font;
        if (const auto highlight = m_highlights.find(&object); highlight != m_highlights.end()) {
            // Points VALUE at this memo's value for the condition, and resets it straight after so
            // that other expressions do not see it.
            m_highlightValue = &value;
            const QVariant on = highlight->second.evaluate(*this);
            m_highlightValue = nullptr;
            if (on.toBool()) {
                if (object.highlightFontColor.isValid())
                    item.font.color = object.highlightFontColor;
                if (object.highlightFill.isValid())
                    item.fill = object.highlightFill;
            }
        }
        // Parsed as rich text only when it could contain a tag or an entity; other texts take the
        // plain path below.
        if (object.allowHtml &&
            (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&')))) {
            const RichText rich = RichText::parse(text, item.font);
            for (const QString &tag : rich.unknownTags)
                if (!ignoredTags.contains(tag))
                    ignoredTags << tag;
            // Only unrotated texts are laid out with their styles; layoutRichText then builds the
            // items itself.
            if (object.rotation == 0) {
                layoutRichText(object, std::move(item), rich, band, output);
                break;
            }
            // A rotated text prints its words without the tags' styles, and says so.
            if (!ignoredRotatedHtml.contains(object.name))
                ignoredRotatedHtml << object.name;
            text = rich.plainText();
        }
        const QFont font = item.font.toFont();
        const QFontMetricsF metrics(font);
        if (object.autoWidth) {
            double widest = 0;
            // Width 0 without wrapping gives one line per paragraph; the widest line plus both
            // gaps sets the box's width.
            for (const QString &line : wrapLines(text, font, 0, false))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            item.rect.setWidth(widest + 2 * object.gapX);
        }
        const bool vertical = std::abs(std::fmod(object.rotation, 180.0)) > 45;
        const QStringList lines = memoLines(object, font, item.rect, text);
        item.text = lines.join(QLatin1Char('\n'));
        item.alignment = object.alignment;
        item.gapX = object.gapX;
        item.gapY = object.gapY;
        // Grows the box to its wrapped lines in a stretched band; a vertical text keeps its
        // height, because its lines run along it.
        if (band.stretched && object.stretchMode != ObjectSpec::DontStretch && !vertical) {
            const double needed = textHeight(font, lines.size()) + 2 * object.gapY;
            item.rect.setHeight(std::max(item.rect.height(), needed));
        }
        output.items.push_back(std::move(item));
        // The index is within output; place() adds the number of items already on the page.
        if (pageTotal) {
            total.item = output.items.size() - 1;
            output.pageTotals.push_back(total);
        }
        break;
    }
    case ObjectSpec::Line: {
        item.kind = PreparedItem::Line;
        const QRectF r = object.rect;
        // A diagonal runs from corner to corner. Otherwise a box of zero height, or a box wider
        // than tall without left or right edges, gives a line along its top, and anything else a
        // line down its left side: a 100×2 box without side edges is horizontal, and the same box
        // with a left edge is vertical.
        if (object.diagonal)
            item.points << r.topLeft() << r.bottomRight();
        else if (r.height() == 0 ||
                 (r.width() > r.height() &&
                  !(object.frame.edges & (FrameSpec::LeftEdge | FrameSpec::RightEdge))))
            item.points << r.topLeft() << r.topRight();
        else
            item.points << r.topLeft() << r.bottomLeft();
        output.items.push_back(std::move(item));
        break;
    }
    case ObjectSpec::Shape: {
        const QRectF r = object.rect;
        switch (object.shape) {
        case ObjectSpec::Rectangle:
            item.kind = PreparedItem::Rectangle;
            break;
        case ObjectSpec::RoundRectangle:
            item.kind = PreparedItem::RoundRectangle;
            // A given curve is doubled; without one the radius is a quarter of the shorter side,
            // 40 for a 200×160 box.
            item.curve = object.curve > 0 ? object.curve * 2 : std::min(r.width(), r.height()) / 4;
            break;
        case ObjectSpec::Ellipse:
            item.kind = PreparedItem::Ellipse;
            break;
        case ObjectSpec::Triangle:
            item.kind = PreparedItem::Polygon;
            item.points << QPointF(r.center().x(), r.top()) << r.bottomRight() << r.bottomLeft();
            break;
        case ObjectSpec::Diagonal1:
            item.kind = PreparedItem::Line;
            item.points << r.bottomLeft() << r.topRight();
            break;
        case ObjectSpec::Diagonal2:
            item.kind = PreparedItem::Line;
            item.points << r.topLeft() << r.bottomRight();
            break;
        }
        // A shape's outline is drawn whatever its frame edges say.
        item.frame.edges = 15;
        output.items.push_back(std::move(item));
        break;
    }
    case ObjectSpec::Picture: {
        item.kind = PreparedItem::Picture;
        item.image = object.picture;
        // A bound field replaces the stored picture: an image value is used as it is, and any
        // other value is read as encoded image data.
        if (!object.dataField.isEmpty()) {
            const QVariant value = field(object.dataSet, object.dataField);
            if (value.typeId() == QMetaType::QImage)
                item.image = value.value<QImage>();
            else
                item.image.loadFromData(value.toByteArray());
        }
        item.keepAspectRatio = object.keepAspectRatio;
        item.center = object.center;
        // A picture that ends up without an image adds no item.
        if (!item.image.isNull())
            output.items.push_back(std::move(item));
        break;
    }
    case ObjectSpec::BarCode: {
        QString data = object.text;
        // When set, the expression's value replaces the object's fixed text as the data to encode.
        if (const auto expression = m_barcodeData.find(&object); expression != m_barcodeData.end())
            data = Formatting::plainText(expression->second.evaluate(*this));
        const BarcodePattern pattern = encodeBarcode(object.barType, data, object.calcCheckSum);
        const QFont font = object.font.toFont();
        const double captionHeight = object.showText ? lineHeight(font) : 0;
        if (pattern.modules.isEmpty()) {
            // A type we do not draw: its data as text.
            item.kind = PreparedItem::Text;
            item.text = data;
            item.font = object.font;
            item.alignment = Qt::AlignCenter;
            output.items.push_back(std::move(item));
            break;
        }
        item.kind = PreparedItem::Bars;
        const QRectF r = object.rect;
        // Bars leave room for the caption below them and are at least 1 px high.
        const double barHeight = std::max(1.0, r.height() - captionHeight);
        // Modules share the box's width evenly: a pattern of 95 modules in a 190 px box gives 2 px
        // per module.
        const double module = r.width() / double(pattern.modules.size());
        // Each run of consecutive '1' modules becomes one bar: "0110" gives one bar two modules
        // wide, starting at module 1.
        for (qsizetype i = 0; i < pattern.modules.size();) {
            if (pattern.modules.at(i) != QLatin1Char('1')) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < pattern.modules.size() && pattern.modules.at(end) == QLatin1Char('1'))
                ++end;
            item.bars << QRectF(r.left() + double(i) * module, r.top(), double(end - i) * module,
                                barHeight);
            i = end;
        }
        // The bars are filled in the font's colour.
        item.fill = object.font.color;
        output.items.push_back(item);
        if (object.showText) {
            PreparedItem caption;
            caption.kind = PreparedItem::Text;
            caption.rect = QRectF(r.left(), r.top() + barHeight, r.width(), captionHeight);
            caption.text = pattern.text;
            caption.font = object.font;
            caption.alignment = Qt::AlignHCenter | Qt::AlignTop;
            output.items.push_back(std::move(caption));
        }
        break;
    }
    case ObjectSpec::CrossView:
        // Not laid out here: printBand prints cross tables after the band has been placed.
        output.crossViews.push_back(&object);
        break;
    case ObjectSpec::Gradient:
        // The gradient itself is drawn beneath by layoutBand; this box carries the frame.
        output.items.push_back(std::move(item));
        break;
    case ObjectSpec::Other:
        break;
    }
}

void Report::Private::layoutRichText(const ObjectSpec &object, PreparedItem item,
                                     const RichText &rich, const BandSpec &band, BandOutput &output)
{
    // The box with its fill and frame, then one text item for each piece of a line in its
    // own font.
    if (object.autoWidth)
        item.rect.setWidth(RichLayout::build(rich, 0, false, object.alignment).width +
                           2 * object.gapX);
    // Auto width, above, takes the width of the unwrapped layout; the wrap width is then the box
    // less both gaps.
    const double width = item.rect.width() - 2 * object.gapX;
    const RichLayout layout = RichLayout::build(rich, width, object.wordWrap, object.alignment);
    if (band.stretched && object.stretchMode != ObjectSpec::DontStretch)
        item.rect.setHeight(std::max(item.rect.height(), layout.height + 2 * object.gapY));
    double top = item.rect.top() + object.gapY;
    // Vertical alignment moves the whole layout: centring ignores gapY, while bottom alignment
    // keeps it.
    if (object.alignment & Qt::AlignVCenter)
        top = item.rect.top() + (item.rect.height() - layout.height) / 2;
    else if (object.alignment & Qt::AlignBottom)
        top = item.rect.bottom() - object.gapY - layout.height;
    const QPointF origin(item.rect.left() + object.gapX, top);
    // The box item keeps its fill and frame but loses its text and value, so only the pieces print
    // words.
    item.text.clear();
    item.value = QVariant();
    output.items.push_back(item);
    for (const RichLayout::Piece &piece : layout.pieces) {
        PreparedItem text;
        // Pieces come relative to the layout's origin and are moved into the box.
        text.rect = piece.rect.translated(origin);
        text.text = piece.text;
        text.font = piece.font;
        text.alignment = Qt::AlignLeft | Qt::AlignTop;
        output.items.push_back(std::move(text));
    }
}

// Lays out a band's objects in band coordinates. The band's own fill or frame becomes a first item
// the band's width wide, and a stretched band grows to the bottom of its lowest text.
BandOutput Report::Private::layoutBand(const BandSpec &band)
{
    BandOutput output;
    output.height = band.height;
    if (band.fill.isValid() || band.frame.edges) {
        PreparedItem background;
        background.kind = PreparedItem::Text;
        background.rect = QRectF(0, 0, band.width, band.height);
        background.fill = band.fill;
        background.frame = band.frame;
        output.items.push_back(std::move(background));
    }
    std::vector<size_t> growing; // items of smMaxHeight memos
    for (const ObjectSpec &object : band.objects) {
        const size_t before = output.items.size();
        try {
            layoutObject(band, object, output);
        } catch (const ReportError &error) {
            throw ReportError(QStringLiteral("%1 nesnesi: %2").arg(object.name, error.message()));
        }
        // The gradient goes in just before the object's first item, so it paints beneath it, and
        // takes that item's box, or the object's own box when it made no item.
        if (object.gradient.isValid() && object.visible) {
            const QRectF box =
                output.items.size() > before ? output.items[before].rect : object.rect;
            QImage &image = m_gradients[&object];
            const QSize size(int(std::ceil(box.width())), int(std::ceil(box.height())));
            // The cached image is drawn again only when the needed size, kept between 1 and
            // Limits::gradientSide on each side, differs from it.
            if (image.size() != size.boundedTo(QSize(Limits::gradientSide, Limits::gradientSide))
                                    .expandedTo(QSize(1, 1)))
                image = object.gradient.render(size);
            PreparedItem gradient;
            gradient.kind = PreparedItem::Picture;
            gradient.rect = box;
            gradient.image = image;
            gradient.keepAspectRatio = false;
            output.items.insert(output.items.begin() + qsizetype(before), std::move(gradient));
        }
        // When a gradient was inserted, the memo's own item follows it, hence before + 1.
        if (object.kind == ObjectSpec::Memo && object.stretchMode == ObjectSpec::MaxHeight &&
            output.items.size() > before)
            growing.push_back(output.items.size() > before + 1 && object.gradient.isValid()
                                  ? before + 1
                                  : before);
    }
    if (band.stretched) {
        double bottom = band.height;
        // Only text items set the stretched height; shapes and pictures reaching lower do not.
        for (const PreparedItem &item : output.items)
            if (item.kind == PreparedItem::Text)
                bottom = std::max(bottom, item.rect.bottom());
        // smMaxHeight memos grow to the band's final height.
        for (const size_t index : growing)
            output.items[index].rect.setBottom(bottom);
        // The background item is the first one and stretches with the band.
        if (!output.items.empty() && (band.fill.isValid() || band.frame.edges))
            output.items.front().rect.setHeight(bottom);
        output.height = bottom;
    }
    return output;
}

void Report::Private::place(const BandOutput &output, const BandSpec &band, double y, double shiftX)
{
    std::vector<PreparedItem> &items = m_page.items;
    // A total at index 2 of the band output, placed on a page already holding 40 items, becomes
    // item 42 of page m_pageCount - 1.
    for (PageTotalText total : output.pageTotals) {
        total.page = m_pageCount - 1;
        total.item += items.size();
        m_pageTotals.push_back(total);
    }
    // Across by the left margin, the band's own left, the page column and the band column.
    const QPointF offset(leftPx() + band.left + m_columnX + shiftX, y);
    for (PreparedItem item : output.items) {
        item.rect.translate(offset);
        item.points.translate(offset);
        for (QRectF &bar : item.bars)
            bar.translate(offset);
        items.push_back(std::move(item));
    }
}

// Prints a band and then its Child chain. While measuring it only adds heights. Otherwise, when
// the band would pass m_limit on a page that already has body, it moves to the next band column,
// page column or page and lays the band out again there, then places it, adds its outline line and
// prints its cross tables.
void Report::Private::printBand(const BandSpec *band, bool allowBreak)
{
    if (!band || !band->visible)
        return;
    // StartNewPage acts only when the page already has body, so a band that comes first on a page
    // leaves no blank page before it.
    if (allowBreak && !m_measuring && band->startNewPage && m_pageHasBody)
        newPage();
    BandOutput output = layoutBand(*band);
    if (m_measuring) {
        m_measured += output.height;
    } else {
        // Rows of a band with columns run down one column, then the next.
        const bool columned = band->isData() && band->columns > 1;
        // The band's columns start again when another band used them, or when the page or page
        // column changed since they started.
        if (columned && (m_bandColumns.band != band || m_bandColumns.page != size_t(m_pageCount) ||
                         m_bandColumns.pageColumn != m_pageColumn))
            m_bandColumns = {band, 0, m_y, m_y, size_t(m_pageCount), m_pageColumn};
        // Requires m_pageHasBody, so a band taller than an empty page is placed anyway instead of
        // breaking forever.
        if (allowBreak && m_y + output.height > m_limit && m_pageHasBody) {
            // First the next band column, back at the top where this band's rows began; only after
            // the last one comes the next page column or page.
            if (columned && m_bandColumns.index + 1 < band->columns) {
                ++m_bandColumns.index;
                m_y = m_bandColumns.top;
            } else {
                nextColumnOrPage();
                if (columned)
                    m_bandColumns = {band, 0, m_y, m_y, size_t(m_pageCount), m_pageColumn};
                // Page numbers and repeated texts are worked out again for the new page.
                output = layoutBand(*band);
            }
        }
        const double shiftX =
            columned ? m_bandColumns.index * (band->columnWidth + band->columnGap) : 0;
        const double top = m_y;
        place(output, *band, top, shiftX);
        // Bands printed without breaks, such as headers and footers, add no outline line, except
        // the title.
        if (allowBreak || band == m_structure->title)
            addOutline(*band, output, top);
        m_y += output.height;
        if (columned)
            m_bandColumns.bottom = std::max(m_bandColumns.bottom, m_y);
        // Only bands that may break count as body, so headers alone never force a break before the
        // first body band.
        if (allowBreak)
            m_pageHasBody = true;
        for (const ObjectSpec *cross : output.crossViews)
            printCrossView(*cross, top + cross->rect.top());
    }
    // The aggregates this band shows start again after it prints; not while measuring, which would
    // lose the sums before the real print.
    if (!m_measuring)
        resetScope(band);
    if (!band->child.isEmpty()) {
        const BandSpec *child = m_bandsByName.value(key(band->child));
        // A band naming itself as its child is skipped; longer loops were rejected by
        // checkChildChains.
        if (child && child != band)
            printBand(child, allowBreak);
    }
}

namespace {

// A cross table's cell text under its column's display format: the program sends plain texts
// ("1234,5", "05.03.2023"); a text that does not read as the format's kind stays as it is.
QString crossCellText(const QString &text, const DisplayFormat &format)
{
    if (text.isEmpty())
        return text;
    switch (format.kind) {
    case DisplayFormat::Numeric: {
        bool numeric = false;
        const double number = Formatting::toNumber(text, &numeric);
        return numeric ? Formatting::formatValue(number, format) : text;
    }
    case DisplayFormat::DateTime: {
        const QDateTime dateTime = Formatting::toDateTime(text);
        return dateTime.isValid() ? Formatting::formatValue(dateTime, format) : text;
    }
    case DisplayFormat::Text:
    case DisplayFormat::Boolean:
        break;
    }
    return text;
}

} // namespace

// Prints a cross table straight onto the page from top, row by row, outside the band's own height;
// crossFiller may fill the table first. Columns too wide for the page are split into slices, each
// after the first on a new page with all rows again, and a row that does not fit goes to a new
// page with the header row repeated.
void Report::Private::printCrossView(const ObjectSpec &object, double top)
{
    CrossTable &table = crossTables[object.name];
    if (crossFiller)
        crossFiller(object.name, table);
    if (table.isEmpty())
        return;
    const QFont font = object.font.toFont();
    FontSpec headerSpec = object.font;
    // Header cells use the object's font with style bit 1 set.
    headerSpec.style |= 1;
    const QFont headerFont = headerSpec.toFont();
    const QFontMetricsF metrics(font);
    const QFontMetricsF headerMetrics(headerFont);
    const double gap = 3;
    // A row is at least the template's cell height, or else one header line plus padding: a header
    // font 15 px high gives ceil(15 + 6) = 21.
    const double lineRowHeight =
        object.cellHeight > 0 ? object.cellHeight : std::ceil(headerMetrics.height() + 2 * gap);

    // The columns printed: those the template lists, or every column key with its last value.
    std::vector<CrossColumnSpec> columns = object.crossColumns;
    if (columns.empty())
        for (const QString &key : table.columnKeys()) {
            CrossColumnSpec column;
            column.key = key;
            columns.push_back(std::move(column));
        }
    const QStringList rows = table.rowKeys();
    struct Cell
    {
        QString text;
        bool numeric = false;
        double number = 0;
    };
    std::vector<std::vector<Cell>> cells(size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (const CrossColumnSpec &column : columns) {
            const QString raw = table.cell(rows.at(r), column.key, column.occurrence);
            Cell cell;
            cell.text = crossCellText(raw, column.displayFormat);
            // numeric comes from the raw text, before display formatting, so alignment and the
            // typed value follow the program's value.
            cell.number = Formatting::toNumber(raw, &cell.numeric);
            // An empty cell never counts as numeric.
            cell.numeric = cell.numeric && !raw.isEmpty();
            cells[size_t(r)].push_back(std::move(cell));
        }

    // Widths: the column's own, the template's one width for all cells, or the widest text.
    std::vector<double> widths;
    for (size_t c = 0; c < columns.size(); ++c) {
        const CrossColumnSpec &column = columns[c];
        double width = column.width > 0 ? column.width : object.cellWidth;
        if (width <= 0) {
            const QString title = column.title.isEmpty() ? column.key : column.title;
            for (const QString &line : title.split(QLatin1Char('\n')))
                width = std::max(width, headerMetrics.horizontalAdvance(line));
            for (const std::vector<Cell> &row : cells)
                width = std::max(width, metrics.horizontalAdvance(row[c].text));
            width = std::ceil(width + 2 * gap);
        }
        widths.push_back(width);
    }
    // Texts wider than a fixed width wrap; a row is as high as its tallest cell.
    const auto heightOf = [&](const QFont &cellFont, qsizetype lines) {
        return std::max(lineRowHeight, std::ceil(textHeight(cellFont, lines) + 2 * gap));
    };
    std::vector<QString> titles;
    double headerHeight = lineRowHeight;
    for (size_t c = 0; c < columns.size(); ++c) {
        const QString title = columns[c].title.isEmpty() ? columns[c].key : columns[c].title;
        const QStringList lines = wrapLines(title, headerFont, widths[c] - 2 * gap, true);
        titles.push_back(lines.join(QLatin1Char('\n')));
        headerHeight = std::max(headerHeight, heightOf(headerFont, lines.size()));
    }
    std::vector<double> rowHeights;
    for (std::vector<Cell> &row : cells) {
        double height = lineRowHeight;
        for (size_t c = 0; c < columns.size(); ++c) {
            const QStringList lines = wrapLines(row[c].text, font, widths[c] - 2 * gap, true);
            row[c].text = lines.join(QLatin1Char('\n'));
            height = std::max(height, heightOf(font, lines.size()));
        }
        rowHeights.push_back(height);
    }
    double rowHeaderWidth = 0;
    if (object.showRowHeader) {
        rowHeaderWidth = headerMetrics.horizontalAdvance(object.cornerText);
        for (const QString &row : rows)
            rowHeaderWidth = std::max(rowHeaderWidth, headerMetrics.horizontalAdvance(row));
        rowHeaderWidth = std::ceil(rowHeaderWidth + 2 * gap);
    }
    const double left = leftPx() + object.rect.left();
    // At least 50 px, even when the table starts close to or beyond the right margin.
    const double available =
        std::max(50.0, pageWidthPx() -
                           m_structure->page->rightMargin * PageSpec::pixelsPerMillimetre - left);

    FrameSpec frame = object.frame;
    // A table without frame edges gets edges 15, as shapes do.
    if (frame.edges == 0)
        frame.edges = 15;
    const auto cellItem = [&](const QRectF &rect, const QString &text, bool header,
                              Qt::Alignment alignment, const Cell *value = nullptr) {
        PreparedItem item;
        item.rect = rect;
        item.text = text;
        item.font = header ? headerSpec : object.font;
        item.frame = frame;
        item.alignment = alignment | Qt::AlignVCenter;
        item.gapX = gap;
        item.fill = header ? QColor(0xF0, 0xF0, 0xF0) : object.fill;
        // A numeric cell carries its number as a typed value.
        if (value && value->numeric)
            item.value = value->number;
        m_page.items.push_back(std::move(item));
    };

    // Columns split into slices that fit the page's width; each slice prints all rows.
    size_t first = 0;
    m_y = top;
    bool firstSlice = true;
    while (first < columns.size()) {
        size_t last = first;
        double width = rowHeaderWidth + widths[first];
        // Adds columns while the running width, row header included, stays within available; the
        // first column is taken even if it alone is wider. With 500 px available, a 60 px row
        // header and columns of 200 px each, a slice takes two columns (460 px), since a third
        // would make 660.
        while (last + 1 < columns.size() && width + widths[last + 1] <= available) {
            ++last;
            width += widths[last];
        }
        // Every slice after the first starts on a new page.
        if (!firstSlice)
            newPage();
        firstSlice = false;
        const auto headerRow = [&]() {
            if (!object.showColumnHeader)
                return;
            double x = left;
            if (object.showRowHeader) {
                cellItem(QRectF(x, m_y, rowHeaderWidth, headerHeight),
                         object.showCorner ? object.cornerText : QString(), true, Qt::AlignLeft);
                x += rowHeaderWidth;
            }
            for (size_t c = first; c <= last; ++c) {
                cellItem(QRectF(x, m_y, widths[c], headerHeight), titles[c], true,
                         Qt::AlignHCenter);
                x += widths[c];
            }
            m_y += headerHeight;
        };
        const double firstRowHeight = rowHeights.empty() ? lineRowHeight : rowHeights.front();
        // Moves on before the header when the header and the first row would not fit, so a header
        // is never left alone at the bottom of a page.
        if (m_y + headerHeight + firstRowHeight > m_limit && m_pageHasBody)
            newPage();
        headerRow();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const double height = rowHeights[size_t(r)];
            // A row taller than an empty page is placed anyway, not moved on forever.
            if (m_y + height > m_limit && m_pageHasBody) {
                newPage();
                headerRow();
            }
            double x = left;
            if (object.showRowHeader) {
                cellItem(QRectF(x, m_y, rowHeaderWidth, height), rows.at(r), true, Qt::AlignLeft);
                x += rowHeaderWidth;
            }
            for (size_t c = first; c <= last; ++c) {
                const Cell &cell = cells[size_t(r)][c];
                const Qt::Alignment alignment =
                    columns[c].alignment ? columns[c].alignment
                                         : (cell.numeric ? Qt::AlignRight : Qt::AlignLeft);
                cellItem(QRectF(x, m_y, widths[c], height), cell.text, false, alignment, &cell);
                x += widths[c];
            }
            m_y += height;
            m_pageHasBody = true;
        }
        first = last + 1;
    }
}

// A band without a data set repeats its template's rowCount times.
int Report::Private::rowCount(const BandSpec &band)
{
    if (band.dataSet.isEmpty())
        return band.rowCount;
    return link(band.dataSet).model->rowCount();
}

// Sets the row that field() reads and tells the program through rowChanged; a band without a data
// set has no row to move.
void Report::Private::moveTo(const BandSpec &band, int row)
{
    if (band.dataSet.isEmpty())
        return;
    DataSetLink &data = link(band.dataSet);
    data.currentRow = row;
    if (data.rowChanged)
        data.rowChanged(row);
}

bool Report::Private::rowPasses(const BandSpec &band)
{
    const auto filter = m_filters.find(&band);
    if (filter == m_filters.end())
        return true;
    const QVariant value = filter->second.evaluate(*this);
    // A Boolean result is used as it is; any other result passes when it is a number other than 0.
    return value.typeId() == QMetaType::Bool ? value.toBool() : Formatting::toNumber(value) != 0;
}

// True when some visible detail band has rows, or when the node has no details at all; the counts
// cover whole data sets, before any filter.
bool Report::Private::detailsHaveRows(const DataNode *node)
{
    for (const DataNode *detail : node->details)
        if (detail->band->visible && rowCount(*detail->band) > 0)
            return true;
    return node->details.empty();
}

// The order matters: the row becomes current, its line number rises and the aggregates take it
// before the band prints, so the band's texts see their own row counted.
void Report::Private::printRowBand(DataNode *node, int row)
{
    moveTo(*node->band, row);
    m_lines.back().second += 1;
    accumulate(node->band);
    printBand(node->band);
}

// Prints the row and its details in measuring mode to get their combined height, then restores the
// measuring flag, the running height and the line numbers. The data sets' current rows stay where
// the measured walk left them; printRowBand moves back to the row.
double Report::Private::measureRow(DataNode *node, int row)
{
    const bool wasMeasuring = m_measuring;
    const double before = m_measured;
    const auto lines = m_lines;
    m_measuring = true;
    m_measured = 0;
    printRowBand(node, row);
    for (DataNode *detail : node->details)
        printDataNode(detail);
    const double height = m_measured;
    m_measuring = wasMeasuring;
    m_measured = before;
    m_lines = lines;
    return height;
}

// Walks one node to its end at once on its own stack, so measureRow can run without disturbing the
// step-wise walk in m_walk.
void Report::Private::printDataNode(DataNode *node)
{
    std::vector<WalkFrame> walk;
    enterNode(walk, node);
    while (!walk.empty())
        walkStep(walk);
}

// Pushes a frame for the band's walk and a line counter starting at 0; walkStep pops both when the
// band ends.
void Report::Private::enterNode(std::vector<WalkFrame> &walk, DataNode *node)
{
    WalkFrame frame;
    frame.node = node;
    frame.count = rowCount(*node->band);
    const size_t groups = node->groupHeaders.size();
    frame.groupValues.resize(groups);
    frame.groupOpen.assign(groups, false);
    frame.groupOutline.assign(groups, 0);
    walk.push_back(std::move(frame));
    m_lines.push_back({node->band, 0});
}

// One step of a data band's walk: the next detail band of the printed row, the next row, or
// the band's end (its open groups and its footer).
void Report::Private::walkStep(std::vector<WalkFrame> &walk)
{
    WalkFrame &frame = walk.back();
    DataNode *node = frame.node;
    const BandSpec &band = *node->band;
    if (frame.inDetails) {
        if (frame.detail < node->details.size()) {
            DataNode *detail = node->details[frame.detail++];
            enterNode(walk, detail); // `frame` is not used after this
            return;
        }
        frame.inDetails = false;
        // Leaving the row's details closes its outline level, so the next row's entry goes back
        // under the same parent.
        if (!m_measuring)
            m_outlineStack.resize(std::min(m_outlineStack.size(), frame.rowOutline));
    }

    const size_t groups = node->groupHeaders.size();
    // A group without a condition has an empty value, so once open it never changes.
    const auto groupValue = [&](size_t index) {
        const auto condition = m_conditions.find(node->groupHeaders[index]);
        return condition == m_conditions.end()
                   ? QString()
                   : Formatting::plainText(condition->second.evaluate(*this));
    };
    // Closes the open groups from the innermost down to from, printing their footers and dropping
    // their reprinted headers and their outline levels.
    const auto closeGroups = [&](size_t from) {
        for (size_t i = groups; i-- > from;) {
            if (!frame.groupOpen[i])
                continue;
            if (node->groupHeaders[i]->reprintOnNewPage)
                std::erase(m_reprint, node->groupHeaders[i]);
            printBand(node->groupFooters[i]);
            frame.groupOpen[i] = false;
            if (!m_measuring)
                m_outlineStack.resize(std::min(m_outlineStack.size(), frame.groupOutline[i]));
        }
    };

    for (; frame.next < frame.count; ++frame.next) {
        const int row = frame.next;
        moveTo(band, row);
        // Filtered rows and rows whose details have no rows are skipped before anything prints, so
        // headers and groups open only for a printed row.
        if (!rowPasses(band))
            continue;
        if (!band.printIfDetailEmpty && !detailsHaveRows(node))
            continue;
        // Advanced here because the return below skips the loop's own increment; the next step
        // resumes at the following row.
        ++frame.next;
        // The header prints once, before the first printed row, and not at all when no row prints.
        if (!frame.started) {
            frame.started = true;
            printBand(node->header);
            if (node->header && node->header->reprintOnNewPage && !m_measuring)
                m_reprint.push_back(node->header);
        }
        // Groups whose condition changed close from the innermost out, then open again.
        size_t changed = groups;
        // Finds the first group that is not open or whose value changed; it and every group inside
        // it close and open again. With groups Country and City, a new city in the same country
        // closes and reopens City only.
        for (size_t i = 0; i < groups; ++i) {
            const QString value = groupValue(i);
            if (!frame.groupOpen[i] || value != frame.groupValues[i]) {
                changed = i;
                break;
            }
        }
        if (changed < groups) {
            // Footers print with the group's last row current, as their texts expect.
            if (frame.lastPrinted >= 0 && frame.lastPrinted != row) {
                moveTo(band, frame.lastPrinted);
                closeGroups(changed);
                moveTo(band, row);
            }
            for (size_t i = changed; i < groups; ++i) {
                frame.groupValues[i] = groupValue(i);
                // Records the outline depth, so closing the group cuts its entries off again.
                frame.groupOutline[i] = m_outlineStack.size();
                m_addedOutline = -1;
                printBand(node->groupHeaders[i]);
                frame.groupOpen[i] = true;
                if (!m_measuring && m_addedOutline >= 0)
                    m_outlineStack.push_back(m_addedOutline);
                if (node->groupHeaders[i]->reprintOnNewPage && !m_measuring)
                    m_reprint.push_back(node->groupHeaders[i]);
            }
        }
        // KeepTogether measures the row with its details and moves on to the next column or page
        // when they would not fit, unless they would not fit an empty page either.
        if (band.keepTogether && !m_measuring && !node->details.empty()) {
            const double height = measureRow(node, row);
            if (m_y + height > m_limit && m_pageHasBody && height <= m_limit - m_contentTop)
                nextColumnOrPage();
        }
        frame.rowOutline = m_outlineStack.size();
        m_addedOutline = -1;
        printRowBand(node, row);
        if (!m_measuring && m_addedOutline >= 0 && !node->details.empty())
            m_outlineStack.push_back(m_addedOutline);
        frame.lastPrinted = row;
        // The next steps walk this row's details before the loop moves on to the next row.
        frame.inDetails = true;
        frame.detail = 0;
        return;
    }

    // A band that printed no row prints no groups and no footer.
    if (frame.started) {
        // Below the longest column of a band with columns.
        if (m_bandColumns.band == &band) {
            // Only when its columns began on the current page and page column.
            if (m_bandColumns.page == size_t(m_pageCount) &&
                m_bandColumns.pageColumn == m_pageColumn)
                m_y = std::max(m_y, m_bandColumns.bottom);
            m_bandColumns = {};
        }
        // The footer prints with the last printed row current: with rows 0 to 9 where row 9 is
        // filtered out, row 8.
        if (frame.lastPrinted != frame.count - 1)
            moveTo(band, frame.lastPrinted);
        closeGroups(0);
        if (node->header && node->header->reprintOnNewPage)
            std::erase(m_reprint, node->header);
        printBand(node->footer);
    }
    m_lines.pop_back();
    walk.pop_back();
}

// Gives a memo's text and, when the text is one value, that value with single set: a data field or
// a template that is one expression. Mixed parts are joined, each expression formatted with the
// display format. context decides how names are answered, so the same memo can be evaluated during
// a pass, by the probe, or when the total is filled in.
QString Report::Private::memoText(const ObjectSpec &object, EvaluationContext &context,
                                  QVariant &value, bool &single)
{
    if (!object.dataField.isEmpty()) {
        value = field(object.dataSet, object.dataField);
        single = true;
        return Formatting::formatValue(value, object.displayFormat);
    }
    const TextTemplate &parsed = m_texts.at(&object);
    if (const Expression *expression = parsed.singleExpression()) {
        value = expression->evaluate(context);
        single = true;
        return Formatting::formatValue(value, object.displayFormat);
    }
    QString text;
    for (const TextTemplate::Part &part : parsed.parts())
        text += part.expression ? Formatting::formatValue(part.expression->evaluate(context),
                                                          object.displayFormat)
                                : part.literal;
    return text;
}

// The page total can be filled in after the last page when only texts print it that change
// no layout: no stretching, automatic width, highlight, zero or repeat suppression, and no
// condition, filter, outline, bar code or template variable that names it.
void Report::Private::planPageTotals()
{
    m_totalObjects.clear();
    // A case-insensitive text search: any occurrence of the word in the expression counts.
    const auto namesTotal = [](const QString &text) {
        return text.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive);
    };
    bool named = false;
    bool fillable = true;
    // A template variable that mentions the total makes it unfillable, since variables can be read
    // anywhere.
    for (const auto &[name, value] : reportTemplate.variables())
        if (namesTotal(value))
            named = true, fillable = false;
    for (const PageSpec &page : m_pages) {
        // Objects outside the bands are laid out when their page ends, not filled in later.
        for (const ObjectSpec &object : page.pageObjects.objects) {
            const auto text = m_texts.find(&object);
            if (text != m_texts.end() && text->second.usesName(QStringLiteral("TotalPages")))
                named = true, fillable = false;
        }
        for (const BandSpec &band : page.bands) {
            if (namesTotal(band.condition) || namesTotal(band.filter) ||
                namesTotal(band.outlineText))
                named = true, fillable = false;
            for (const ObjectSpec &object : band.objects) {
                if (namesTotal(object.highlightCondition) ||
                    (object.kind == ObjectSpec::BarCode && namesTotal(object.expression)))
                    named = true, fillable = false;
                const auto text = m_texts.find(&object);
                if (text == m_texts.end() || !text->second.usesName(QStringLiteral("TotalPages")))
                    continue;
                named = true;
                // A text whose width, height or showing depends on what it says cannot be patched
                // afterwards without changing the layout.
                if (object.autoWidth || object.hideZeros || object.suppressRepeated ||
                    (band.stretched && object.stretchMode != ObjectSpec::DontStretch))
                    fillable = false;
                m_totalObjects.insert(&object);
            }
        }
    }
    bool textsNameTotal = false;
    for (const auto &[object, text] : m_texts)
        if (text.usesName(QStringLiteral("TotalPages")))
            textsNameTotal = true;
    // A template that asks for two passes but prints no total anywhere gets the same pages
    // from one.
    m_doublePass = (reportTemplate.root().boolean(QStringLiteral("EngineOptions.DoublePass")) ||
                    textsNameTotal) &&
                   named;
    // Fill-in is chosen only when two passes would otherwise be needed and every text printing the
    // total can be patched; a DoublePass template that prints no total anywhere runs one pass.
    m_fillTotals = m_doublePass && fillable && !m_totalObjects.empty();
}

// Evaluates one recorded text again with its page number and the final total, wraps it at the
// object's box as layout did, and patches that item of the stored page; the page lowers
// m_changedFrom when it comes first.
void Report::Private::fillPageTotal(const PageTotalText &text)
{
    const ObjectSpec &object = *text.object;
    PageTotalContext context(text.page + 1, m_totalPages, m_now);
    QVariant value;
    bool single = false;
    const QString shown = memoText(object, context, value, single);
    const QString lines =
        memoLines(object, object.font.toFont(), object.rect, shown).join(QLatin1Char('\n'));
    m_store->setItemText(
        text.page, int(text.item), lines,
        single && (Formatting::isNumber(value) || Formatting::isDate(value)) ? value : QVariant());
    if (m_changedFrom < 0 || text.page < m_changedFrom)
        m_changedFrom = text.page;
}

// A band printed at `top` adds its line to the outline: its OutlineText, or in a template
// that names none, a group header's printed texts.
void Report::Private::addOutline(const BandSpec &band, const BandOutput &output, double top)
{
    QString text;
    if (const auto expression = m_outlineTexts.find(&band); expression != m_outlineTexts.end()) {
        text = Formatting::plainText(expression->second.evaluate(*this));
    } else if (m_outlineFromGroups && band.kind == BandSpec::GroupHeader) {
        QStringList texts;
        for (const PreparedItem &item : output.items)
            if (item.kind == PreparedItem::Text && !item.text.trimmed().isEmpty())
                texts << item.text.simplified();
        text = texts.join(QLatin1Char(' '));
    } else {
        return;
    }
    OutlineEntry entry;
    entry.text = text.simplified();
    entry.page = m_pageCount - 1;
    entry.top = top;
    // The parent is the innermost open group or row entry; see walkStep.
    entry.parent = m_outlineStack.empty() ? -1 : m_outlineStack.back();
    m_outline.push_back(std::move(entry));
    // Tells walkStep whether the band it just printed added an entry.
    m_addedOutline = int(m_outline.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// The run: passes in steps

void Report::Private::begin(PageStore *store)
{
    // Starts a run into store and drops any run in progress: empties the store and the outline,
    // reads and compiles the template's pages, and plans the page totals. An empty template ends
    // the run at once, with an empty store.
    abandon();
    m_pages.clear();
    m_structures.clear();
    m_gradients.clear();
    m_bandColumns = {};
    ignoredTags.clear();
    ignoredRotatedHtml.clear();
    store->clear();
    store->title = reportTemplate.root().value(QStringLiteral("ReportOptions.Name"));
    m_outline.clear();
    m_changedFrom = -1;
    m_totalPages = 0;
    if (reportTemplate.isEmpty())
        return;
    // Taken once, so every page of both passes shows the same date and time.
    m_now = clock.isValid() ? clock : QDateTime::currentDateTime();
    m_pages = readLayout(reportTemplate);
    for (const PageSpec &page : m_pages)
        buildStructure(page);
    // The column maps are rebuilt by link() on first use, in case a model's headers changed.
    for (DataSetLink &data : dataSets)
        data.columns.clear();
    compile();
    planPageTotals();
    // Set last, so an error while reading or compiling leaves no run in progress.
    m_store = store;
    startPass(1);
}

// Ends the run without touching the store, which keeps the pages prepared so far.
void Report::Private::abandon()
{
    m_store = nullptr;
    m_walk.clear();
    m_filling = false;
}

// Resets the state of one pass and keeps the compiled template and m_totalPages, which pass 2
// needs.
void Report::Private::startPass(int pass)
{
    m_pass = pass;
    m_pageCount = 0;
    m_page = PreparedPage();
    m_reprint.clear();
    m_lines.clear();
    m_walk.clear();
    m_outline.clear();
    m_outlineStack.clear();
    m_pageTotals.clear();
    m_bandColumns = {};
    for (auto &[call, state] : m_aggregates)
        state.reset();
    // A field read outside a data band reads the program's current row, as the selected card
    // in a report's title; bands walk their rows from the first.
    for (DataSetLink &data : dataSets)
        data.currentRow = data.startRow ? std::max(0, data.startRow()) : 0;
    m_structureIndex = 0;
    m_step = Step::StartPage;
}

// One step of a pass: a page begun, one row of a data band, or a page's summary and end.
// False when the pass has ended.
bool Report::Private::stepPass()
{
    if (m_structureIndex >= m_structures.size())
        return false;
    const PageStructure &structure = m_structures[m_structureIndex];
    switch (m_step) {
    case Step::StartPage:
        m_structure = &structure;
        // Each template page starts fresh, so the title and the first-page rules apply to its
        // first page.
        m_firstPage = true;
        startPage();
        m_rootIndex = 0;
        m_step = Step::Roots;
        break;
    case Step::Roots:
        if (!m_walk.empty())
            walkStep(m_walk);
        else if (m_rootIndex < structure.roots.size())
            enterNode(m_walk, structure.roots[m_rootIndex++]);
        else
            m_step = Step::Summary;
        break;
    case Step::Summary:
        printBand(structure.summary);
        endPage();
        ++m_structureIndex;
        m_step = Step::StartPage;
        break;
    }
    return true;
}

// Records the page total, drops store pages left over from a longer earlier pass, and decides what
// follows: filling in totals, a second pass, or the end.
void Report::Private::endOfPass()
{
    m_totalPages = m_pageCount;
    // Pass 2 can end with fewer pages than pass 1; the surplus pages are removed.
    m_store->truncate(m_pageCount);
    m_store->outline = m_outline;
    if (m_pass == 1 && m_fillTotals) {
        const bool pure = std::all_of(m_pageTotals.begin(), m_pageTotals.end(),
                                      [](const PageTotalText &text) { return text.pure; });
        // Every recorded total text is pure, so later steps of advance can patch them one by one.
        if (pure) {
            m_filling = true;
            m_filled = 0;
            return;
        }
        // A total text read more than page numbers: the second pass prints it.
        m_fillTotals = false;
        startPass(2);
        return;
    }
    if (m_pass == 1 && m_doublePass) {
        startPass(2);
        return;
    }
    abandon();
}

// Runs steps until the run ends or the budget is spent; at least one step runs, even with a budget
// of 0. Any exception abandons the run before it is passed on.
bool Report::Private::advance(qint64 budgetNanoseconds)
{
    QElapsedTimer timer;
    timer.start();
    try {
        while (m_store) {
            if (m_filling) {
                if (m_filled < m_pageTotals.size()) {
                    fillPageTotal(m_pageTotals[m_filled++]);
                } else {
                    m_pageTotals.clear();
                    abandon();
                }
            } else if (!stepPass()) {
                endOfPass();
            }
            // Checked after each step, so one slow step can run past the budget.
            if (timer.nsecsElapsed() >= budgetNanoseconds)
                break;
        }
    } catch (...) {
        abandon();
        throw;
    }
    return m_store != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Report

Report::Report()
    : d(std::make_unique<Private>())
{}

Report::~Report() = default;

// A missing file leaves the report empty without an error.
void Report::load(const QString &fileName)
{
    clear();
    if (!QFile::exists(fileName))
        return;
    d->reportTemplate = ReportTemplate::fromFile(fileName);
    d->fileName = fileName;
}

void Report::setTemplate(const ReportTemplate &reportTemplate, const QString &fileName)
{
    d->reportTemplate = reportTemplate;
    d->fileName = fileName;
}

void Report::clear()
{
    d->reportTemplate = ReportTemplate();
    d->fileName.clear();
    d->crossTables.clear();
    d->ignoredTags.clear();
    d->ignoredRotatedHtml.clear();
}

const ReportTemplate &Report::reportTemplate() const
{
    return d->reportTemplate;
}

ReportTemplate &Report::reportTemplate()
{
    return d->reportTemplate;
}

QString Report::fileName() const
{
    return d->fileName;
}

bool Report::isEmpty() const
{
    return d->reportTemplate.isEmpty();
}

// Stored under the upper-cased name, replacing a data set given before under the same name in any
// case.
void Report::setDataSet(const QString &name, QAbstractItemModel *model,
                        std::function<void(int)> rowChanged, std::function<int()> startRow)
{
    DataSetLink data;
    data.model = model;
    data.rowChanged = std::move(rowChanged);
    data.startRow = std::move(startRow);
    d->dataSets.insert(key(name), data);
}

void Report::removeDataSet(const QString &name)
{
    d->dataSets.remove(key(name));
}

// Stored upper-cased like data sets, so variable() finds "total" and "TOTAL" alike.
void Report::setVariable(const QString &name, const QVariant &value)
{
    d->variables.insert(key(name), value);
}

void Report::setVariableResolver(VariableResolver resolver)
{
    d->resolver = std::move(resolver);
}

// Creates the table on first request; printCrossView reads the same table by the object's name.
CrossTable &Report::crossTable(const QString &objectName)
{
    return d->crossTables[objectName];
}

void Report::setCrossTableFiller(std::function<void(const QString &, CrossTable &)> filler)
{
    d->crossFiller = std::move(filler);
}

QStringList Report::ignoredFeatures() const
{
    QStringList result = ignoredTemplateFeatures(d->reportTemplate);
    if (!d->ignoredTags.isEmpty())
        result << QStringLiteral("HTML etiketleri (%1)")
                      .arg(d->ignoredTags.join(QStringLiteral(", ")));
    if (!d->ignoredRotatedHtml.isEmpty())
        result << QStringLiteral("döndürülmüş metinlerde HTML biçimi (%1)")
                      .arg(d->ignoredRotatedHtml.join(QStringLiteral(", ")));
    return result;
}

QString Report::ignoredWarning() const
{
    const QStringList features = ignoredFeatures();
    if (features.isEmpty())
        return {};
    return QStringLiteral("Uyarı: şablonun şu kısımları yok sayıldı: %1.")
        .arg(features.join(QStringLiteral("; ")));
}

void Report::setPageLimit(int pages)
{
    // 0 becomes 1, and any value above Limits::pageCount becomes that limit.
    d->pageLimit = std::clamp(pages, 1, Limits::pageCount);
}

void Report::setClock(const QDateTime &now)
{
    d->clock = now;
}

// Runs a whole preparation at once and decodes every page into a PreparedReport.
PreparedReport Report::prepare()
{
    Preparation preparation(*this);
    preparation.finish();
    return preparation.pages().toReport();
}

// ---------------------------------------------------------------------------------------------
// Preparation

Preparation::Preparation(Report &report)
    : d(report.d.get())
{
    // Starts the run into this object's own store; the run belongs to whichever Preparation's
    // store Private points at.
    d->begin(&m_pages);
}

// Abandons only while this preparation's run is current; when a later Preparation on the same
// report has taken over, its run is left alone.
Preparation::~Preparation()
{
    if (d->m_store == &m_pages)
        d->abandon();
}

bool Preparation::advance(int budgetMilliseconds)
{
    // False once this run has ended or another Preparation has taken over the report.
    if (d->m_store != &m_pages)
        return false;
    // Milliseconds become nanoseconds; a negative budget counts as 0, which still allows one step.
    return d->advance(qint64(std::max(0, budgetMilliseconds)) * 1000000);
}

void Preparation::finish()
{
    // Each call runs for up to about a second; looping until false runs the preparation to its
    // end.
    while (advance(1000)) {
    }
}

bool Preparation::isFinished() const
{
    return d->m_store != &m_pages;
}

bool Preparation::isPageCountKnown() const
{
    return isFinished() || d->isPageCountKnown();
}

const PageStore &Preparation::pages() const
{
    return m_pages;
}

const std::vector<OutlineEntry> &Preparation::outline() const
{
    // During pass 1 the outline grows in Private; from then on the store holds the outline of the
    // last finished pass.
    return !isFinished() && d->m_pass == 1 ? d->outline() : m_pages.outline;
}

int Preparation::takeChangedFrom()
{
    return d->takeChangedFrom();
}

// Abandons a run still going, so that the store is no longer written to after it has been moved
// out.
PageStore Preparation::takePages()
{
    if (!isFinished())
        d->abandon();
    return std::move(m_pages);
}

} // namespace Reports
