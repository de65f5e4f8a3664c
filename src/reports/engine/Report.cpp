#include "Report.h"

#include "Barcode.h"
#include "Expression.h"
#include "Formatting.h"
#include "Layout.h"
#include "Limits.h"
#include "RichText.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

namespace Reports {

// ---------------------------------------------------------------------------------------------
// CrossTable

namespace {
QString cellKey(const QString &row, const QString &column)
{
    return row + QChar(1) + column;
}
} // namespace

void CrossTable::addValue(const QVariant &rowKey, const QVariant &columnKey,
                          const QString &cellText)
{
    const QString row = Formatting::plainText(rowKey);
    const QString column = Formatting::plainText(columnKey);
    if (!m_rows.contains(row))
        m_rows.append(row);
    if (!m_columns.contains(column))
        m_columns.append(column);
    m_cells.insert(cellKey(row, column), cellText);
}

void CrossTable::clear()
{
    m_rows.clear();
    m_columns.clear();
    m_cells.clear();
}

QString CrossTable::cell(const QString &rowKey, const QString &columnKey) const
{
    return m_cells.value(cellKey(rowKey, columnKey));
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
    const qsizetype available = text.size() - start;
    double estimate = 0;
    qsizetype fit = 0;
    while (fit < available) {
        const QChar c = text.at(start + fit);
        auto found = advances.constFind(c);
        if (found == advances.constEnd())
            found = advances.insert(c, metrics.horizontalAdvance(c));
        if (estimate + *found > width)
            break;
        estimate += *found;
        ++fit;
    }
    fit = std::max<qsizetype>(fit, 1);
    const auto fits = [&](qsizetype length) {
        return metrics.horizontalAdvance(text.mid(start, length).toString()) <= width;
    };
    while (fit > 1 && !fits(fit))
        --fit;
    while (fit < available && fits(fit + 1))
        ++fit;
    return fit;
}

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
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line = word;
            // A word wider than the box is broken between characters.
            if (metrics.horizontalAdvance(line) > width) {
                qsizetype start = 0;
                while (line.size() - start > 1) {
                    const qsizetype fit = fittingPrefix(line, start, width, metrics, advances);
                    if (start + fit == line.size())
                        break;
                    lines << line.mid(start, fit);
                    start += fit;
                }
                line = line.mid(start);
            }
        }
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
    return lines <= 0 ? 0 : metrics.height() + double(lines - 1) * metrics.lineSpacing();
}

// One data band with the bands the layout gives it.
struct DataNode
{
    const BandSpec *band = nullptr;
    const BandSpec *header = nullptr;
    const BandSpec *footer = nullptr;
    std::vector<const BandSpec *> groupHeaders; // outermost first
    std::vector<const BandSpec *> groupFooters; // same positions; may be null
    std::vector<DataNode *> details;
};

struct PageStructure
{
    const PageSpec *page = nullptr;
    const BandSpec *title = nullptr;
    const BandSpec *summary = nullptr;
    const BandSpec *pageHeader = nullptr;
    const BandSpec *pageFooter = nullptr;
    const BandSpec *columnHeader = nullptr;
    const BandSpec *columnFooter = nullptr;
    std::vector<std::unique_ptr<DataNode>> nodes;
    std::vector<DataNode *> roots;
    std::map<const BandSpec *, DataNode *> nodeOfFooter; // footer or group footer -> its data node
};

struct DataSetLink
{
    QAbstractItemModel *model = nullptr;
    std::function<void(int)> rowChanged;
    std::function<int()> startRow;
    int currentRow = 0;
    QHash<QString, int> columns; // upper-case name -> column
};

struct AggregateState
{
    const AggregateCall *call = nullptr;
    const BandSpec *source = nullptr; // the data band whose rows it counts
    const BandSpec *scope = nullptr;  // the band that shows it
    double sum = 0;
    qint64 count = 0;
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

// What a band prints at one place: its items relative to the band's top, and its height.
struct BandOutput
{
    std::vector<PreparedItem> items;
    double height = 0;
    std::vector<const ObjectSpec *> crossViews;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Report::Private: the preparation

class Report::Private : public EvaluationContext
{
public:
    ReportTemplate reportTemplate;
    QString fileName;
    QHash<QString, DataSetLink> dataSets; // upper-case name
    QHash<QString, QVariant> variables;   // upper-case name
    VariableResolver resolver;
    QHash<QString, CrossTable> crossTables; // object name
    std::function<void(const QString &, CrossTable &)> crossFiller;
    QDateTime clock;

    PreparedReport prepare();
    // HTML tags the last preparation met and left out, each once; rotated texts whose tags
    // were not applied.
    QStringList ignoredTags;
    QStringList ignoredRotatedHtml;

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
    QHash<QString, std::shared_ptr<Expression>>
        m_templateVariables; // upper-case name; null: no value
    QHash<QString, const BandSpec *> m_bandsByName;
    std::map<const ObjectSpec *, QString> m_lastTexts; // SuppressRepeated
    PreparedReport m_result;
    const PageStructure *m_structure = nullptr;
    int m_totalPages = 0;
    double m_y = 0;          // px from the page's top edge
    double m_contentTop = 0; // below the page header and column header
    double m_limit = 0;      // lowest y a band may reach
    bool m_pageHasBody = false;
    bool m_firstPage = true;
    bool m_measuring = false;
    double m_measured = 0;
    std::vector<const BandSpec *> m_reprint;
    std::vector<std::pair<const BandSpec *, int>> m_lines; // data band, 1-based line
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
    void runPass();
    void startPage();
    void endPage();
    void newPage();
    void advance();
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

    void printDataNode(DataNode *node);
    int rowCount(const BandSpec &band);
    void moveTo(const BandSpec &band, int row);
    bool rowPasses(const BandSpec &band);
    bool detailsHaveRows(const DataNode *node);
    double measureRow(DataNode *node, int row);
    void printRow(DataNode *node, int row);

    DataSetLink &link(const QString &name);
};

namespace {
QString key(const QString &name)
{
    return name.trimmed().toUpper();
}
} // namespace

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

QVariant Report::Private::field(const QString &dataSet, const QString &fieldName)
{
    DataSetLink &data = link(dataSet);
    const auto column = data.columns.constFind(key(fieldName));
    if (column == data.columns.constEnd())
        throw ReportError(
            QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok.").arg(dataSet, fieldName));
    if (data.currentRow < 0 || data.currentRow >= data.model->rowCount())
        return {};
    const QModelIndex index = data.model->index(data.currentRow, *column);
    QVariant value = data.model->data(index, Qt::EditRole);
    if (!value.isValid())
        value = data.model->data(index, Qt::DisplayRole);
    return value;
}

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
        return int(m_result.pages.size());
    if (upper == QLatin1String("TOTALPAGES") || upper == QLatin1String("TOTALPAGES#"))
        return m_totalPages;
    if (upper == QLatin1String("LINE") || upper == QLatin1String("LINE#"))
        return m_lines.empty() ? 0 : m_lines.back().second;
    const auto set = variables.constFind(upper);
    if (set != variables.constEnd())
        return *set;
    const auto declared = m_templateVariables.constFind(upper);
    if (declared != m_templateVariables.constEnd() && *declared)
        return evaluateVariable(name, upper, **declared);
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
                if (!next || next == current)
                    break;
                chain.push_back(next);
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

QVariant Report::Private::aggregate(const AggregateCall &call)
{
    const auto found = m_aggregates.find(&call);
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

    for (const auto &[name, value] : reportTemplate.variables())
        m_templateVariables.insert(key(name),
                                   value.trimmed().isEmpty()
                                       ? nullptr
                                       : std::make_shared<Expression>(Expression::parse(value)));

    for (const PageSpec &page : m_pages)
        for (const BandSpec &band : page.bands)
            m_bandsByName.insert(key(band.name), &band);
    checkChildChains();

    for (const PageStructure &structure : m_structures) {
        std::vector<const BandSpec *> bands;
        for (const BandSpec &band : structure.page->bands)
            bands.push_back(&band);
        bands.push_back(&structure.page->pageObjects);
        for (const BandSpec *each : bands) {
            const BandSpec &band = *each;
            if (!band.condition.trimmed().isEmpty())
                m_conditions.emplace(&band, Expression::parse(band.condition));
            if (!band.filter.trimmed().isEmpty())
                m_filters.emplace(&band, Expression::parse(band.filter));
            // The data band an aggregate of this band counts when it names none.
            const BandSpec *defaultSource = nullptr;
            if (const auto owner = structure.nodeOfFooter.find(&band);
                owner != structure.nodeOfFooter.end())
                defaultSource = owner->second->band;
            else if (band.isData())
                defaultSource = &band;
            else if (!structure.nodes.empty())
                defaultSource = structure.nodes.front()->band;

            for (const ObjectSpec &object : band.objects) {
                std::vector<std::shared_ptr<AggregateCall>> calls;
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

void Report::Private::buildStructure(const PageSpec &page)
{
    PageStructure structure;
    structure.page = &page;
    const BandSpec *pendingHeader = nullptr;
    std::vector<const BandSpec *> pendingGroups;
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
    m_structures.push_back(std::move(structure));
}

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

void Report::Private::startPage()
{
    if (m_result.pages.size() >= size_t(Limits::pageCount))
        throw ReportError(QStringLiteral("Rapor %1 sayfayı aşıyor; şablonun bantlarını ve "
                                         "verilerin satır sayısını denetleyin.")
                              .arg(Limits::pageCount));
    PreparedPage page;
    page.widthMm = m_structure->page->paperWidth;
    page.heightMm = m_structure->page->paperHeight;
    m_result.pages.push_back(std::move(page));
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

void Report::Private::endPage()
{
    const bool first = m_firstPage;
    printPageObjects();
    if (m_structure->columnFooter)
        printBand(m_structure->columnFooter, false);
    const BandSpec *footer = m_structure->pageFooter;
    if (footer && footer->visible && (!first || footer->printOnFirstPage)) {
        m_y = pageBottomPx() - footer->height;
        printBand(footer, false);
    }
    m_firstPage = false;
}

void Report::Private::newPage()
{
    endPage();
    startPage();
}

void Report::Private::advance()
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
    m_y = m_contentTop;
}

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
    std::vector<PreparedItem> &items = m_result.pages.back().items;
    items.insert(items.begin(), std::make_move_iterator(placed.begin()),
                 std::make_move_iterator(placed.end()));
    resetScope(&objects);
}

void Report::Private::resetScope(const BandSpec *band)
{
    for (auto &[call, state] : m_aggregates)
        if (state.scope == band && !(call->flags & AggregateCall::RunningTotal))
            state.reset();
}

void Report::Private::accumulate(const BandSpec *band)
{
    if (m_measuring)
        return;
    for (auto &[call, state] : m_aggregates) {
        if (state.source != band)
            continue;
        if (!band->visible && !(call->flags & AggregateCall::CountInvisible))
            continue;
        ++state.count;
        if (call->function == AggregateCall::Count)
            continue;
        const QVariant value = call->evaluateArgument(*this);
        if (!value.isValid() || value.isNull())
            continue;
        state.sum += Formatting::toNumber(value);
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
        if (!object.dataField.isEmpty()) {
            value = field(object.dataSet, object.dataField);
            text = Formatting::formatValue(value, object.displayFormat);
            single = true;
        } else {
            const TextTemplate &parsed = m_texts.at(&object);
            if (const Expression *expression = parsed.singleExpression()) {
                value = expression->evaluate(*this);
                text = Formatting::formatValue(value, object.displayFormat);
                single = true;
            } else {
                for (const TextTemplate::Part &part : parsed.parts())
                    text += part.expression
                                ? Formatting::formatValue(part.expression->evaluate(*this),
                                                          object.displayFormat)
                                : part.literal;
            }
        }
        if (text.size() > Limits::textLength)
            throw ReportError(QStringLiteral("hazırlanan metni %1 karakter; bir nesnenin metni en "
                                             "çok %2 karakter olabilir.")
                                  .arg(text.size())
                                  .arg(Limits::textLength));
        if (object.hideZeros && single && Formatting::isNumber(value) && value.toDouble() == 0)
            text.clear();
        if (object.suppressRepeated && !m_measuring) {
            const auto last = m_lastTexts.find(&object);
            const bool repeated = last != m_lastTexts.end() && last->second == text;
            m_lastTexts[&object] = text;
            if (repeated)
                text.clear();
        }
        if (single && (Formatting::isNumber(value) || Formatting::isDate(value)))
            item.value = value;
        item.font = object.font;
        if (const auto highlight = m_highlights.find(&object); highlight != m_highlights.end()) {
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
        if (object.allowHtml &&
            (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&')))) {
            const RichText rich = RichText::parse(text, item.font);
            for (const QString &tag : rich.unknownTags)
                if (!ignoredTags.contains(tag))
                    ignoredTags << tag;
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
            for (const QString &line : wrapLines(text, font, 0, false))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            item.rect.setWidth(widest + 2 * object.gapX);
        }
        const bool vertical = std::abs(std::fmod(object.rotation, 180.0)) > 45;
        const double wrapWidth =
            (vertical ? item.rect.height() : item.rect.width()) - 2 * object.gapX;
        const QStringList lines = wrapLines(text, font, wrapWidth, object.wordWrap);
        item.text = lines.join(QLatin1Char('\n'));
        item.alignment = object.alignment;
        item.gapX = object.gapX;
        item.gapY = object.gapY;
        if (band.stretched && object.stretchMode != ObjectSpec::DontStretch && !vertical) {
            const double needed = textHeight(font, lines.size()) + 2 * object.gapY;
            item.rect.setHeight(std::max(item.rect.height(), needed));
        }
        output.items.push_back(std::move(item));
        break;
    }
    case ObjectSpec::Line: {
        item.kind = PreparedItem::Line;
        const QRectF r = object.rect;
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
        if (!object.dataField.isEmpty()) {
            const QVariant value = field(object.dataSet, object.dataField);
            if (value.typeId() == QMetaType::QImage)
                item.image = value.value<QImage>();
            else
                item.image.loadFromData(value.toByteArray());
        }
        item.keepAspectRatio = object.keepAspectRatio;
        item.center = object.center;
        if (!item.image.isNull())
            output.items.push_back(std::move(item));
        break;
    }
    case ObjectSpec::BarCode: {
        QString data = object.text;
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
        const double barHeight = std::max(1.0, r.height() - captionHeight);
        const double module = r.width() / double(pattern.modules.size());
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
    const double width = item.rect.width() - 2 * object.gapX;
    const RichLayout layout = RichLayout::build(rich, width, object.wordWrap, object.alignment);
    if (band.stretched && object.stretchMode != ObjectSpec::DontStretch)
        item.rect.setHeight(std::max(item.rect.height(), layout.height + 2 * object.gapY));
    double top = item.rect.top() + object.gapY;
    if (object.alignment & Qt::AlignVCenter)
        top = item.rect.top() + (item.rect.height() - layout.height) / 2;
    else if (object.alignment & Qt::AlignBottom)
        top = item.rect.bottom() - object.gapY - layout.height;
    const QPointF origin(item.rect.left() + object.gapX, top);
    item.text.clear();
    item.value = QVariant();
    output.items.push_back(item);
    for (const RichLayout::Piece &piece : layout.pieces) {
        PreparedItem text;
        text.rect = piece.rect.translated(origin);
        text.text = piece.text;
        text.font = piece.font;
        text.alignment = Qt::AlignLeft | Qt::AlignTop;
        output.items.push_back(std::move(text));
    }
}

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
        if (object.gradient.isValid() && object.visible) {
            const QRectF box =
                output.items.size() > before ? output.items[before].rect : object.rect;
            QImage &image = m_gradients[&object];
            const QSize size(int(std::ceil(box.width())), int(std::ceil(box.height())));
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
        if (object.kind == ObjectSpec::Memo && object.stretchMode == ObjectSpec::MaxHeight &&
            output.items.size() > before)
            growing.push_back(output.items.size() > before + 1 && object.gradient.isValid()
                                  ? before + 1
                                  : before);
    }
    if (band.stretched) {
        double bottom = band.height;
        for (const PreparedItem &item : output.items)
            if (item.kind == PreparedItem::Text)
                bottom = std::max(bottom, item.rect.bottom());
        // smMaxHeight memos grow to the band's final height.
        for (const size_t index : growing)
            output.items[index].rect.setBottom(bottom);
        if (!output.items.empty() && (band.fill.isValid() || band.frame.edges))
            output.items.front().rect.setHeight(bottom);
        output.height = bottom;
    }
    return output;
}

void Report::Private::place(const BandOutput &output, const BandSpec &band, double y, double shiftX)
{
    std::vector<PreparedItem> &items = m_result.pages.back().items;
    const QPointF offset(leftPx() + band.left + m_columnX + shiftX, y);
    for (PreparedItem item : output.items) {
        item.rect.translate(offset);
        item.points.translate(offset);
        for (QRectF &bar : item.bars)
            bar.translate(offset);
        items.push_back(std::move(item));
    }
}

void Report::Private::printBand(const BandSpec *band, bool allowBreak)
{
    if (!band || !band->visible)
        return;
    if (allowBreak && !m_measuring && band->startNewPage && m_pageHasBody)
        newPage();
    BandOutput output = layoutBand(*band);
    if (m_measuring) {
        m_measured += output.height;
    } else {
        // Rows of a band with columns run down one column, then the next.
        const bool columned = band->isData() && band->columns > 1;
        if (columned &&
            (m_bandColumns.band != band || m_bandColumns.page != m_result.pages.size() ||
             m_bandColumns.pageColumn != m_pageColumn))
            m_bandColumns = {band, 0, m_y, m_y, m_result.pages.size(), m_pageColumn};
        if (allowBreak && m_y + output.height > m_limit && m_pageHasBody) {
            if (columned && m_bandColumns.index + 1 < band->columns) {
                ++m_bandColumns.index;
                m_y = m_bandColumns.top;
            } else {
                advance();
                if (columned)
                    m_bandColumns = {band, 0, m_y, m_y, m_result.pages.size(), m_pageColumn};
                // Page numbers and repeated texts are worked out again for the new page.
                output = layoutBand(*band);
            }
        }
        const double shiftX =
            columned ? m_bandColumns.index * (band->columnWidth + band->columnGap) : 0;
        const double top = m_y;
        place(output, *band, top, shiftX);
        m_y += output.height;
        if (columned)
            m_bandColumns.bottom = std::max(m_bandColumns.bottom, m_y);
        if (allowBreak)
            m_pageHasBody = true;
        for (const ObjectSpec *cross : output.crossViews)
            printCrossView(*cross, top + cross->rect.top());
    }
    if (!m_measuring)
        resetScope(band);
    if (!band->child.isEmpty()) {
        const BandSpec *child = m_bandsByName.value(key(band->child));
        if (child && child != band)
            printBand(child, allowBreak);
    }
}

void Report::Private::printCrossView(const ObjectSpec &object, double top)
{
    CrossTable &table = crossTables[object.name];
    if (crossFiller)
        crossFiller(object.name, table);
    if (table.isEmpty())
        return;
    const QFont font = object.font.toFont();
    FontSpec headerSpec = object.font;
    headerSpec.style |= 1;
    const QFont headerFont = headerSpec.toFont();
    const QFontMetricsF metrics(font);
    const QFontMetricsF headerMetrics(headerFont);
    const double gap = 3;
    const double rowHeight =
        object.cellHeight > 0 ? object.cellHeight : std::ceil(headerMetrics.height() + 2 * gap);

    const QStringList rows = table.rowKeys();
    const QStringList columns = table.columnKeys();
    // Column widths from the widest text, unless the template fixes one width for all cells.
    std::vector<double> widths;
    for (const QString &column : columns) {
        double width = headerMetrics.horizontalAdvance(column);
        for (const QString &row : rows)
            width = std::max(width, metrics.horizontalAdvance(table.cell(row, column)));
        widths.push_back(object.cellWidth > 0 ? object.cellWidth : std::ceil(width + 2 * gap));
    }
    double rowHeaderWidth = 0;
    if (object.showRowHeader) {
        rowHeaderWidth = headerMetrics.horizontalAdvance(object.cornerText);
        for (const QString &row : rows)
            rowHeaderWidth = std::max(rowHeaderWidth, headerMetrics.horizontalAdvance(row));
        rowHeaderWidth = std::ceil(rowHeaderWidth + 2 * gap);
    }
    const double left = leftPx() + object.rect.left();
    const double available =
        std::max(50.0, pageWidthPx() -
                           m_structure->page->rightMargin * PageSpec::pixelsPerMillimetre - left);

    FrameSpec frame = object.frame;
    if (frame.edges == 0)
        frame.edges = 15;
    const auto cellItem = [&](const QRectF &rect, const QString &text, bool header,
                              Qt::Alignment alignment) {
        PreparedItem item;
        item.rect = rect;
        item.text = text;
        item.font = header ? headerSpec : object.font;
        item.frame = frame;
        item.alignment = alignment | Qt::AlignVCenter;
        item.gapX = gap;
        item.fill = header ? QColor(0xF0, 0xF0, 0xF0) : object.fill;
        bool numeric = false;
        const double number = Formatting::toNumber(text, &numeric);
        if (!header && numeric && !text.isEmpty())
            item.value = number;
        m_result.pages.back().items.push_back(std::move(item));
    };

    // Columns split into slices that fit the page's width; each slice prints all rows.
    qsizetype first = 0;
    m_y = top;
    bool firstSlice = true;
    while (first < columns.size()) {
        qsizetype last = first;
        double width = rowHeaderWidth + widths[size_t(first)];
        while (last + 1 < columns.size() && width + widths[size_t(last + 1)] <= available) {
            ++last;
            width += widths[size_t(last)];
        }
        if (!firstSlice)
            newPage();
        firstSlice = false;
        const auto headerRow = [&]() {
            if (!object.showColumnHeader)
                return;
            double x = left;
            if (object.showRowHeader) {
                cellItem(QRectF(x, m_y, rowHeaderWidth, rowHeight),
                         object.showCorner ? object.cornerText : QString(), true, Qt::AlignLeft);
                x += rowHeaderWidth;
            }
            for (qsizetype c = first; c <= last; ++c) {
                cellItem(QRectF(x, m_y, widths[size_t(c)], rowHeight), columns.at(c), true,
                         Qt::AlignHCenter);
                x += widths[size_t(c)];
            }
            m_y += rowHeight;
        };
        if (m_y + 2 * rowHeight > m_limit && m_pageHasBody)
            newPage();
        headerRow();
        for (const QString &row : rows) {
            // A row taller than an empty page is placed anyway, not moved on forever.
            if (m_y + rowHeight > m_limit && m_pageHasBody) {
                newPage();
                headerRow();
            }
            double x = left;
            if (object.showRowHeader) {
                cellItem(QRectF(x, m_y, rowHeaderWidth, rowHeight), row, true, Qt::AlignLeft);
                x += rowHeaderWidth;
            }
            for (qsizetype c = first; c <= last; ++c) {
                const QString text = table.cell(row, columns.at(c));
                bool numeric = false;
                Formatting::toNumber(text, &numeric);
                cellItem(QRectF(x, m_y, widths[size_t(c)], rowHeight), text, false,
                         numeric && !text.isEmpty() ? Qt::AlignRight : Qt::AlignLeft);
                x += widths[size_t(c)];
            }
            m_y += rowHeight;
            m_pageHasBody = true;
        }
        first = last + 1;
    }
}

int Report::Private::rowCount(const BandSpec &band)
{
    if (band.dataSet.isEmpty())
        return band.rowCount;
    return link(band.dataSet).model->rowCount();
}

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
    return value.typeId() == QMetaType::Bool ? value.toBool() : Formatting::toNumber(value) != 0;
}

bool Report::Private::detailsHaveRows(const DataNode *node)
{
    for (const DataNode *detail : node->details)
        if (detail->band->visible && rowCount(*detail->band) > 0)
            return true;
    return node->details.empty();
}

void Report::Private::printRow(DataNode *node, int row)
{
    moveTo(*node->band, row);
    m_lines.back().second += 1;
    accumulate(node->band);
    printBand(node->band);
    for (DataNode *detail : node->details)
        printDataNode(detail);
}

double Report::Private::measureRow(DataNode *node, int row)
{
    const bool wasMeasuring = m_measuring;
    const double before = m_measured;
    const auto lines = m_lines;
    m_measuring = true;
    m_measured = 0;
    printRow(node, row);
    const double height = m_measured;
    m_measuring = wasMeasuring;
    m_measured = before;
    m_lines = lines;
    return height;
}

void Report::Private::printDataNode(DataNode *node)
{
    const BandSpec &band = *node->band;
    const int count = rowCount(band);
    const size_t groups = node->groupHeaders.size();
    std::vector<QString> groupValues(groups);
    std::vector<bool> groupOpen(groups, false);
    const auto groupValue = [&](size_t index) {
        const auto condition = m_conditions.find(node->groupHeaders[index]);
        return condition == m_conditions.end()
                   ? QString()
                   : Formatting::plainText(condition->second.evaluate(*this));
    };
    const auto closeGroups = [&](size_t from) {
        for (size_t i = groups; i-- > from;) {
            if (!groupOpen[i])
                continue;
            if (node->groupHeaders[i]->reprintOnNewPage)
                std::erase(m_reprint, node->groupHeaders[i]);
            printBand(node->groupFooters[i]);
            groupOpen[i] = false;
        }
    };

    bool started = false;
    int lastPrinted = -1;
    m_lines.push_back({&band, 0});
    for (int row = 0; row < count; ++row) {
        moveTo(band, row);
        if (!rowPasses(band))
            continue;
        if (!band.printIfDetailEmpty && !detailsHaveRows(node))
            continue;
        if (!started) {
            started = true;
            printBand(node->header);
            if (node->header && node->header->reprintOnNewPage && !m_measuring)
                m_reprint.push_back(node->header);
        }
        // Groups whose condition changed close from the innermost out, then open again.
        size_t changed = groups;
        for (size_t i = 0; i < groups; ++i) {
            const QString value = groupValue(i);
            if (!groupOpen[i] || value != groupValues[i]) {
                changed = i;
                break;
            }
        }
        if (changed < groups) {
            // Footers print with the group's last row current, as their texts expect.
            if (lastPrinted >= 0 && lastPrinted != row) {
                moveTo(band, lastPrinted);
                closeGroups(changed);
                moveTo(band, row);
            }
            for (size_t i = changed; i < groups; ++i) {
                groupValues[i] = groupValue(i);
                printBand(node->groupHeaders[i]);
                groupOpen[i] = true;
                if (node->groupHeaders[i]->reprintOnNewPage && !m_measuring)
                    m_reprint.push_back(node->groupHeaders[i]);
            }
        }
        if (band.keepTogether && !m_measuring && !node->details.empty()) {
            const double height = measureRow(node, row);
            if (m_y + height > m_limit && m_pageHasBody && height <= m_limit - m_contentTop)
                advance();
        }
        printRow(node, row);
        lastPrinted = row;
    }
    if (started) {
        // Below the longest column of a band with columns.
        if (m_bandColumns.band == &band) {
            if (m_bandColumns.page == m_result.pages.size() &&
                m_bandColumns.pageColumn == m_pageColumn)
                m_y = std::max(m_y, m_bandColumns.bottom);
            m_bandColumns = {};
        }
        if (lastPrinted != count - 1)
            moveTo(band, lastPrinted);
        closeGroups(0);
        if (node->header && node->header->reprintOnNewPage)
            std::erase(m_reprint, node->header);
        printBand(node->footer);
    }
    m_lines.pop_back();
}

void Report::Private::runPass()
{
    m_result = PreparedReport();
    m_result.title = reportTemplate.root().value(QStringLiteral("ReportOptions.Name"));
    m_reprint.clear();
    m_lines.clear();
    for (auto &[call, state] : m_aggregates)
        state.reset();
    // A field read outside a data band reads the program's current row, as the selected card
    // in a report's title; bands walk their rows from the first.
    for (DataSetLink &data : dataSets)
        data.currentRow = data.startRow ? std::max(0, data.startRow()) : 0;
    for (const PageStructure &structure : m_structures) {
        m_structure = &structure;
        m_firstPage = true;
        startPage();
        for (DataNode *root : structure.roots)
            printDataNode(root);
        printBand(structure.summary);
        endPage();
    }
}

PreparedReport Report::Private::prepare()
{
    m_pages.clear();
    m_structures.clear();
    m_gradients.clear();
    m_bandColumns = {};
    ignoredTags.clear();
    ignoredRotatedHtml.clear();
    if (reportTemplate.isEmpty())
        return {};
    m_now = clock.isValid() ? clock : QDateTime::currentDateTime();
    m_pages = readLayout(reportTemplate);
    for (const PageSpec &page : m_pages)
        buildStructure(page);
    for (DataSetLink &data : dataSets)
        data.columns.clear();
    compile();

    bool doublePass = reportTemplate.root().boolean(QStringLiteral("EngineOptions.DoublePass"));
    for (const auto &[object, text] : m_texts)
        if (text.usesName(QStringLiteral("TotalPages")))
            doublePass = true;
    m_totalPages = 0;
    runPass();
    if (doublePass) {
        m_totalPages = int(m_result.pages.size());
        runPass();
    }
    m_totalPages = int(m_result.pages.size());
    PreparedReport result = std::move(m_result);
    m_result = PreparedReport();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Report

Report::Report()
    : d(std::make_unique<Private>())
{}

Report::~Report() = default;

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

void Report::setVariable(const QString &name, const QVariant &value)
{
    d->variables.insert(key(name), value);
}

void Report::setVariableResolver(VariableResolver resolver)
{
    d->resolver = std::move(resolver);
}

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

void Report::setClock(const QDateTime &now)
{
    d->clock = now;
}

PreparedReport Report::prepare()
{
    return d->prepare();
}

} // namespace Reports
