// The exports that lay a report's texts out as a table: CSV, plain text, the Excel 97-2003
// workbook and the Excel 2003 XML spreadsheet. Each reads one page at a time.
#include "ExportWriters.h"
#include "Template.h"
#include "reports/xls/Workbook.h"

#include <QXmlStreamWriter>
#include <cmath>
#include <limits>
#include <set>

namespace Reports::ExportWriters {

// Builds a page's texts as rows keyed by rounded top in pixels; texts with the same rounded top
// share a row. With splitLines, each line of a multi-line text gets its own row. Each cell points
// at its item inside the page, so the page must stay alive while cell.item is used.
TextRows textRows(const PreparedPage &page, bool splitLines)
{
    TextRows rows;
    for (const PreparedItem &item : page.items) {
        if (item.kind != PreparedItem::Text || item.text.trimmed().isEmpty())
            continue;
        const QStringList lines =
            splitLines ? item.text.split(QLatin1Char('\n')) : QStringList{item.text};
        // The line height is the box less its top and bottom gaps, spread over the lines. For
        // example top 100, height 40, gapY 2 and two lines give 18, so the tops are 100 and 118.
        // The floor of 1 px keeps the lines of a very small box on separate rows.
        const double lineHeight =
            lines.isEmpty() ? 0 : (item.rect.height() - 2 * item.gapY) / double(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const long top = std::lround(item.rect.top() + double(i) * std::max(lineHeight, 1.0));
            // Only a text kept whole carries its typed value; split lines are plain text.
            rows[top].push_back({item.rect.left(), item.rect.width(), lines.at(i),
                                 lines.size() == 1 ? item.value : QVariant(), &item});
        }
    }
    for (auto &[top, cells] : rows)
        std::stable_sort(cells.begin(), cells.end(),
                         [](const TextCell &a, const TextCell &b) { return a.left < b.left; });
    return rows;
}

namespace {

QString csvField(const QString &text)
{
    QString value = text;
    // A newline would end the CSV record, so it becomes a blank.
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Only ';' and '"' force quoting, with inner quotes doubled; e.g. a"b is written as "a""b".
    // Commas are left bare, as ';' is the separator.
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'))) {
        value.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

// The lines of a page in the plain-text export: texts on a grid of 7-pixel columns, no empty
// lines.
QStringList textLines(const PreparedPage &page)
{
    constexpr double characterWidth = 7.0; // px of one column of text
    QStringList lines;
    for (const auto &[top, cells] : textRows(page, true)) {
        QString line;
        for (const TextCell &cell : cells) {
            const QString text = cell.text.trimmed();
            // Each text starts at column round(left/7), padded with blanks. When the line already
            // reaches that column, one blank separates the texts. For example "Ad" at left 0 then
            // "X" at left 14 (column 2) gives "Ad X".
            const int column = int(std::lround(cell.left / characterWidth));
            if (line.size() < column)
                line += QString(column - line.size(), QLatin1Char(' '));
            else if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += text;
        }
        // Lines that are only blanks are dropped, which is why no empty lines appear.
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

qsizetype leadingBlanks(const QString &line)
{
    qsizetype blanks = 0;
    while (blanks < line.size() && line.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return blanks;
}

// Every distinct left edge of a text is a column: the columns of all pages, with the widest
// text at each, and the export's row count.
struct Columns
{
    // Widest text width seen at each rounded left edge, over all pages.
    std::map<long, double> widths; // left (px) -> widest text there
    // The column of each left edge, numbered from 0 in left-to-right order.
    std::map<long, int> index;     // left (px) -> column
    // Total of distinct row tops, summed page by page.
    qint64 rows = 0;
};

template<typename PerCell>
Columns collectColumns(const PageSource &pages, const ExportProgress &progress, PerCell perCell)
{
    Columns columns;
    const int count = pages.pageCount();
    for (int p = 0; p < count; ++p) {
        step(progress, p, 2 * count);
        const PreparedPage page = pages.page(p);
        const TextRows rows = textRows(page, false);
        columns.rows += qint64(rows.size());
        for (const auto &[top, cells] : rows) {
            for (const TextCell &cell : cells) {
                // operator[] adds an unseen left edge with width 0, so the max gives the first
                // width.
                double &width = columns.widths[std::lround(cell.left)];
                width = std::max(width, cell.width);
                perCell(cell);
            }
        }
    }
    for (const auto &[left, width] : columns.widths)
        columns.index.emplace(left, int(columns.index.size()));
    return columns;
}

bool isDateValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

QDate dateOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
}

// A shown amount ("1.234,50") keeps its two decimals in a spreadsheet.
bool isAmount(const QString &text)
{
    return text.contains(QLatin1Char(','));
}

} // namespace

void exportCsv(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    ExportFile file(fileName);
    const int count = pages.pageCount();
    for (int p = 0; p < count; ++p) {
        step(progress, p, count);
        QString out;
        for (const auto &[top, cells] : textRows(pages.page(p), false)) {
            QStringList fields;
            for (const TextCell &cell : cells)
                fields << csvField(cell.text.trimmed());
            out += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
        }
        // The ANSI code page of Turkish Windows, as the program's other CSV files.
        file.write(encodeWindows1254(out));
    }
    file.commit();
}

void exportText(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    // Columns empty on every line (the page margin) go: a first reading finds how many.
    const int count = pages.pageCount();
    // The fewest leading blanks of any line on any page; the maximum stays only when there are no
    // lines, which is then taken as 0.
    qsizetype common = std::numeric_limits<qsizetype>::max();
    for (int p = 0; p < count; ++p) {
        step(progress, p, 2 * count);
        for (const QString &line : textLines(pages.page(p)))
            common = std::min(common, leadingBlanks(line));
    }
    if (common == std::numeric_limits<qsizetype>::max())
        common = 0;
    ExportFile file(fileName);
    for (int p = 0; p < count; ++p) {
        step(progress, count + p, 2 * count);
        QString out;
        // A form feed separates pages.
        if (p > 0)
            out += QLatin1Char('\f');
        for (const QString &line : textLines(pages.page(p)))
            out += line.mid(std::min(common, line.size())) + QLatin1Char('\n');
        file.write(out.toUtf8());
    }
    file.commit();
}

void exportXls(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    // All pages go on one sheet, one after the other; every distinct left edge of a text is a
    // column and every distinct top a row.
    const Columns columns = collectColumns(pages, progress, [](const TextCell &) {});
    Xls::Workbook workbook;
    const QString title = pages.documentTitle();
    Xls::Workbook::Sheet &sheet =
        workbook.addSheet(title.isEmpty() ? QStringLiteral("Rapor") : title);
    for (const auto &[left, column] : columns.index)
        sheet.setColumnWidth(column, std::max(4.0, columns.widths.at(left) / 7.0));
    int row = 0;
    const int count = pages.pageCount();
    for (int p = 0; p < count; ++p) {
        step(progress, count + p, 2 * count);
        for (const auto &[top, cells] : textRows(pages.page(p), false)) {
            for (const TextCell &cell : cells) {
                // at() finds every left edge, because the first pass saw the same cells; it throws
                // if the pages differ between reads.
                const int column = columns.index.at(std::lround(cell.left));
                const QString text = cell.text.trimmed();
                // The cell type is chosen this way: a date value gives a date; any other value
                // with visible text gives a number; everything else gives text.
                if (isDateValue(cell.value))
                    sheet.setDate(row, column, dateOf(cell.value));
                else if (cell.value.isValid() && !text.isEmpty())
                    sheet.setNumber(row, column, cell.value.toDouble(),
                                    isAmount(text) ? Xls::Workbook::Amount
                                                   : Xls::Workbook::General);
                else
                    sheet.setText(row, column, text);
            }
            ++row;
        }
    }
    QString error;
    // The workbook's own error text is what the ReportError carries.
    if (!workbook.save(fileName, &error))
        throw ReportError(error);
}

namespace {

// The look of a spreadsheet cell: weight, slant, colours and number format.
struct CellStyle
{
    enum Kind
    {
        Text,
        Number,
        Amount,
        Date
    };
    // Default: text kind, plain, opaque black text and no fill.
    Kind kind = Text;
    bool bold = false;
    bool italic = false;
    QRgb color = 0xff000000;
    // The fill stores rgba, and it is stored only when it has some opacity, so 0 means no fill.
    QRgb fill = 0; // 0: none

    // Ordering by this tuple lets equal looks share one entry in the set and the map.
    auto key() const { return std::tuple(int(kind), bold, italic, color, fill); }
    bool operator<(const CellStyle &other) const { return key() < other.key(); }
};

CellStyle styleOf(const TextCell &cell)
{
    CellStyle style;
    const QString text = cell.text.trimmed();
    if (isDateValue(cell.value))
        style.kind = CellStyle::Date;
    else if (cell.value.isValid() && !text.isEmpty())
        style.kind = isAmount(text) ? CellStyle::Amount : CellStyle::Number;
    // cell.item points into the page that textRows read. Both callers keep that page in a local
    // for as long as the cells are used.
    if (cell.item) {
        style.bold = cell.item->font.style & 1;
        style.italic = cell.item->font.style & 2;
        style.color = cell.item->font.color.rgba();
        if (cell.item->fill.isValid() && cell.item->fill.alpha() > 0)
            style.fill = cell.item->fill.rgba();
    }
    return style;
}

QString styleId(int index)
{
    // Style index 0 becomes "s21", index 1 "s22", and so on.
    return QStringLiteral("s%1").arg(index + 21);
}

} // namespace

// SpreadsheetML, the XML spreadsheet of Excel 2002 and 2003: one sheet (never split), the
// texts' backgrounds and weights kept, numbers and dates typed.
void exportSpreadsheetXml(const PageSource &pages, const QString &fileName,
                          const ExportProgress &progress)
{
    std::set<CellStyle> styleSet;
    const Columns columns = collectColumns(
        pages, progress, [&](const TextCell &cell) { styleSet.insert(styleOf(cell)); });
    std::map<CellStyle, int> styles;
    // Styles are numbered in set order, which is the CellStyle ordering.
    for (const CellStyle &style : styleSet)
        styles.emplace(style, int(styles.size()));

    ExportFile file(fileName);
    // The XML goes straight into the export file's device, so nothing is kept apart from it.
    QXmlStreamWriter xml(&file.device());
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"),
                                   QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    xml.writeStartElement(QStringLiteral("Workbook"));
    xml.writeDefaultNamespace(ss);
    xml.writeNamespace(ss, QStringLiteral("ss"));
    xml.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:office"),
                       QStringLiteral("o"));
    xml.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:excel"),
                       QStringLiteral("x"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/TR/REC-html40"), QStringLiteral("html"));

    xml.writeStartElement(QStringLiteral("Styles"));
    // The Default style gives every cell Arial. Each collected style below repeats the font and
    // adds its own look.
    xml.writeStartElement(QStringLiteral("Style"));
    xml.writeAttribute(ss, QStringLiteral("ID"), QStringLiteral("Default"));
    xml.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Normal"));
    xml.writeEmptyElement(QStringLiteral("Font"));
    xml.writeAttribute(ss, QStringLiteral("FontName"), QStringLiteral("Arial"));
    xml.writeEndElement();
    for (const auto &[style, index] : styles) {
        xml.writeStartElement(QStringLiteral("Style"));
        xml.writeAttribute(ss, QStringLiteral("ID"), styleId(index));
        xml.writeEmptyElement(QStringLiteral("Font"));
        xml.writeAttribute(ss, QStringLiteral("FontName"), QStringLiteral("Arial"));
        if (style.bold)
            xml.writeAttribute(ss, QStringLiteral("Bold"), QStringLiteral("1"));
        if (style.italic)
            xml.writeAttribute(ss, QStringLiteral("Italic"), QStringLiteral("1"));
        // Black is the default, so only a non-black RGB is written; alpha is ignored.
        if ((style.color & 0xffffff) != 0)
            xml.writeAttribute(ss, QStringLiteral("Color"), QColor(style.color).name());
        if (style.fill) {
            xml.writeEmptyElement(QStringLiteral("Interior"));
            xml.writeAttribute(ss, QStringLiteral("Color"), QColor(style.fill).name());
            xml.writeAttribute(ss, QStringLiteral("Pattern"), QStringLiteral("Solid"));
        }
        if (style.kind != CellStyle::Text) {
            xml.writeEmptyElement(QStringLiteral("NumberFormat"));
            // Only number, amount and date cells get a format; text cells keep the default.
            xml.writeAttribute(ss, QStringLiteral("Format"),
                               style.kind == CellStyle::Amount ? QStringLiteral("#,##0.00")
                               : style.kind == CellStyle::Date ? QStringLiteral("dd/mm/yyyy")
                                                               : QStringLiteral("General"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // Styles

    const QString title = pages.documentTitle();
    // Excel refuses a sheet name with : \ / ? * [ ] or longer than 31 characters.
    QString sheetName = title.isEmpty() ? QStringLiteral("Rapor") : title;
    // Each forbidden character becomes a blank, and the name is then cut to 31 characters.
    for (const QChar c : QStringLiteral(":\\/?*[]"))
        sheetName.replace(c, QLatin1Char(' '));
    xml.writeStartElement(QStringLiteral("Worksheet"));
    xml.writeAttribute(ss, QStringLiteral("Name"), sheetName.left(31));
    xml.writeStartElement(QStringLiteral("Table"));
    // Both expanded counts are at least 1, also for a report without texts.
    xml.writeAttribute(ss, QStringLiteral("ExpandedColumnCount"),
                       QString::number(std::max<size_t>(1, columns.index.size())));
    xml.writeAttribute(ss, QStringLiteral("ExpandedRowCount"),
                       QString::number(std::max<qint64>(1, columns.rows)));
    for (const auto &[left, column] : columns.index) {
        xml.writeEmptyElement(QStringLiteral("Column"));
        xml.writeAttribute(ss, QStringLiteral("Index"), QString::number(column + 1));
        // Points: the widest text's pixels at 96 dpi.
        xml.writeAttribute(ss, QStringLiteral("Width"),
                           formatTemplateNumber(std::round(columns.widths.at(left) * 0.75)));
    }
    const int count = pages.pageCount();
    for (int p = 0; p < count; ++p) {
        step(progress, count + p, 2 * count);
        const PreparedPage page = pages.page(p);
        for (const auto &[top, cells] : textRows(page, false)) {
            xml.writeStartElement(QStringLiteral("Row"));
            // Spreadsheet indexes are 1-based. An Index is written only when a cell skips columns,
            // otherwise the cell takes the next column.
            int next = 0; // the column the next cell takes without an index
            for (const TextCell &cell : cells) {
                const int column = columns.index.at(std::lround(cell.left));
                if (column < next)
                    continue; // two texts at one left edge: the first stays
                xml.writeStartElement(QStringLiteral("Cell"));
                if (column != next)
                    xml.writeAttribute(ss, QStringLiteral("Index"), QString::number(column + 1));
                const CellStyle style = styleOf(cell);
                // at() finds the style, because the first pass inserted styleOf for the same
                // cells.
                xml.writeAttribute(ss, QStringLiteral("StyleID"), styleId(styles.at(style)));
                xml.writeStartElement(QStringLiteral("Data"));
                const QString text = cell.text.trimmed();
                if (style.kind == CellStyle::Date) {
                    xml.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("DateTime"));
                    // A date keeps no time of day.
                    xml.writeCharacters(dateOf(cell.value).toString(Qt::ISODate) +
                                        QStringLiteral("T00:00:00.000"));
                } else if (style.kind != CellStyle::Text) {
                    xml.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("Number"));
                    // 15 significant digits keep a double's value without a long tail of noise
                    // digits.
                    xml.writeCharacters(QString::number(cell.value.toDouble(), 'g', 15));
                } else {
                    xml.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("String"));
                    xml.writeCharacters(text);
                }
                xml.writeEndElement(); // Data
                xml.writeEndElement(); // Cell
                next = column + 1;
            }
            xml.writeEndElement(); // Row
        }
    }
    xml.writeEndElement(); // Table
    xml.writeEndElement(); // Worksheet
    xml.writeEndElement(); // Workbook
    xml.writeEndDocument();
    // The writer's error is checked only after the whole document, and throwing here skips the
    // commit.
    if (xml.hasError())
        throw ReportError(QStringLiteral("Dosya yazılamadı: %1").arg(fileName));
    file.commit();
}

} // namespace Reports::ExportWriters
