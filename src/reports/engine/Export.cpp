#include "Export.h"

#include "FontTable.h"
#include "PagePainter.h"
#include "PreparedReport.h"
#include "Template.h"
#include "reports/xls/Workbook.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <limits>
#include <map>

namespace Reports {

namespace {

constexpr double imageDpi = 150;

class StopExport
{};

void writeFile(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw ReportError(
            QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(fileName, file.errorString()));
}

void step(const ExportProgress &progress, int page, int count)
{
    if (progress && !progress(page, count))
        throw StopExport();
}

void exportPdf(const PreparedReport &report, const QString &fileName,
               const ExportProgress &progress)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Pelvora"));
        writer.setTitle(report.title);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const int count = int(report.pages.size());
        const auto pageSize = [](const PreparedPage &page) {
            return QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        };
        if (count > 0)
            writer.setPageSize(pageSize(report.pages.front()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("PDF yazılamadı: %1").arg(fileName));
        const double scale = writer.resolution() / 96.0;
        for (int p = 0; p < count; ++p) {
            step(progress, p, count);
            if (p > 0) {
                writer.setPageSize(pageSize(report.pages[size_t(p)]));
                writer.newPage();
            }
            painter.save();
            painter.scale(scale, scale);
            PagePainter::paint(painter, report.pages[size_t(p)]);
            painter.restore();
        }
        painter.end();
    }
    if (!file.commit())
        throw ReportError(
            QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(fileName, file.errorString()));
}

QImage pageImage(const PreparedPage &page)
{
    const double scale = imageDpi / 96.0;
    const QSizeF size = page.sizePixels() * scale;
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(imageDpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(imageDpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PagePainter::paint(painter, page);
    return image;
}

// Baseline TIFF: one uncompressed RGB strip.
QByteArray tiffData(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const quint32 width = quint32(image.width());
    const quint32 height = quint32(image.height());
    QByteArray pixels;
    pixels.reserve(qsizetype(width * height * 3));
    for (quint32 y = 0; y < height; ++y)
        pixels.append(reinterpret_cast<const char *>(image.constScanLine(int(y))),
                      qsizetype(width * 3));

    const int entryCount = 11;
    const quint32 ifdOffset = 8;
    const quint32 ifdSize = 2 + entryCount * 12 + 4;
    const quint32 bitsOffset = ifdOffset + ifdSize;
    const quint32 resolutionOffset = bitsOffset + 6;
    const quint32 dataOffset = resolutionOffset + 16;

    QByteArray out;
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(quint16(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    out.append("II*\0", 4);
    u32(ifdOffset);
    u16(entryCount);
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 3, bitsOffset);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, dataOffset);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, height);
    entry(279, 4, 1, quint32(pixels.size()));
    entry(282, 5, 1, resolutionOffset);
    entry(283, 5, 1, resolutionOffset + 8);
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    u32(quint32(imageDpi));
    u32(1);
    u32(quint32(imageDpi));
    u32(1);
    out += pixels;
    return out;
}

QStringList exportImages(const PreparedReport &report, const QString &fileName, ExportFormat format,
                         const ExportProgress &progress)
{
    const QFileInfo info(fileName);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix();
    QStringList files;
    const int count = int(report.pages.size());
    for (int p = 0; p < count; ++p) {
        step(progress, p, count);
        const QString target =
            p == 0 ? fileName : QStringLiteral("%1_%2.%3").arg(base).arg(p + 1).arg(suffix);
        const QImage image = pageImage(report.pages[size_t(p)]);
        QByteArray data;
        if (format == ExportFormat::Tiff) {
            data = tiffData(image);
        } else {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            const char *kind = format == ExportFormat::Png    ? "PNG"
                               : format == ExportFormat::Jpeg ? "JPG"
                                                              : "BMP";
            QImageWriter writer(&buffer, kind);
            if (format == ExportFormat::Jpeg)
                writer.setQuality(95);
            if (!writer.write(image))
                throw ReportError(
                    QStringLiteral("Resim yazılamadı: %1 (%2)").arg(target, writer.errorString()));
        }
        writeFile(target, data);
        files << target;
    }
    return files;
}

// Text items of a page as rows (by their top, in whole pixels) of cells (by their left).
struct TextCell
{
    double left = 0;
    double width = 0;
    QString text;
    QVariant value;
};
using TextRows = std::map<long, std::vector<TextCell>>;

TextRows textRows(const PreparedPage &page, bool splitLines)
{
    TextRows rows;
    for (const PreparedItem &item : page.items) {
        if (item.kind != PreparedItem::Text || item.text.trimmed().isEmpty())
            continue;
        const QStringList lines =
            splitLines ? item.text.split(QLatin1Char('\n')) : QStringList{item.text};
        const double lineHeight =
            lines.isEmpty() ? 0 : (item.rect.height() - 2 * item.gapY) / double(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const long top = std::lround(item.rect.top() + double(i) * std::max(lineHeight, 1.0));
            rows[top].push_back({item.rect.left(), item.rect.width(), lines.at(i),
                                 lines.size() == 1 ? item.value : QVariant()});
        }
    }
    for (auto &[top, cells] : rows)
        std::stable_sort(cells.begin(), cells.end(),
                         [](const TextCell &a, const TextCell &b) { return a.left < b.left; });
    return rows;
}

QString csvField(const QString &text)
{
    QString value = text;
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'))) {
        value.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

void exportCsv(const PreparedReport &report, const QString &fileName,
               const ExportProgress &progress)
{
    QString out;
    const int count = int(report.pages.size());
    for (int p = 0; p < count; ++p) {
        step(progress, p, count);
        for (const auto &[top, cells] : textRows(report.pages[size_t(p)], false)) {
            QStringList fields;
            for (const TextCell &cell : cells)
                fields << csvField(cell.text.trimmed());
            out += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
        }
    }
    // The ANSI code page of Turkish Windows, as the program's other CSV files.
    writeFile(fileName, encodeWindows1254(out));
}

void exportText(const PreparedReport &report, const QString &fileName,
                const ExportProgress &progress)
{
    constexpr double characterWidth = 7.0; // px of one column of text
    QString out;
    const int count = int(report.pages.size());
    for (int p = 0; p < count; ++p) {
        step(progress, p, count);
        if (p > 0)
            out += QLatin1Char('\f');
        for (const auto &[top, cells] : textRows(report.pages[size_t(p)], true)) {
            QString line;
            for (const TextCell &cell : cells) {
                const QString text = cell.text.trimmed();
                const int column = int(std::lround(cell.left / characterWidth));
                if (line.size() < column)
                    line += QString(column - line.size(), QLatin1Char(' '));
                else if (!line.isEmpty())
                    line += QLatin1Char(' ');
                line += text;
            }
            // No empty lines; the left margin every line shares is removed below.
            if (!line.trimmed().isEmpty())
                out += line + QLatin1Char('\n');
        }
    }
    // Columns empty on every line (the page margin) go.
    QStringList lines = out.split(QLatin1Char('\n'));
    qsizetype common = std::numeric_limits<qsizetype>::max();
    for (const QString &line : lines) {
        const QString content = line.startsWith(QLatin1Char('\f')) ? line.mid(1) : line;
        if (content.trimmed().isEmpty())
            continue;
        qsizetype blanks = 0;
        while (blanks < content.size() && content.at(blanks) == QLatin1Char(' '))
            ++blanks;
        common = std::min(common, blanks);
    }
    if (common == std::numeric_limits<qsizetype>::max())
        common = 0;
    for (QString &line : lines) {
        const bool feed = line.startsWith(QLatin1Char('\f'));
        QString content = feed ? line.mid(1) : line;
        content = content.mid(std::min(common, content.size()));
        line = feed ? QLatin1Char('\f') + content : content;
    }
    writeFile(fileName, lines.join(QLatin1Char('\n')).toUtf8());
}

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString cssColor(const QColor &color)
{
    return color.isValid() ? color.name() : QStringLiteral("transparent");
}

QString number(double value)
{
    return formatTemplateNumber(std::round(value * 100) / 100);
}

// The family the pages were laid out with, then the template's own name for a reader without
// it. Only letters, digits, blanks and hyphens of the template's name go into the style.
QString cssFontFamilies(const QString &templateFamily)
{
    QString own;
    for (const QChar c : templateFamily.trimmed())
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-'))
            own += c;
    const QString resolved = FontTable::resolve(templateFamily);
    QString families = QLatin1Char('\'') + resolved + QLatin1Char('\'');
    if (!own.isEmpty() && own.compare(resolved, Qt::CaseInsensitive) != 0)
        families += QLatin1String(",'") + own + QLatin1Char('\'');
    return families;
}

void exportHtml(const PreparedReport &report, const QString &fileName,
                const ExportProgress &progress)
{
    QString out =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta "
            "charset=\"utf-8\">\n<title>%1</title>\n"
            "<style>\nbody { background: #808080; margin: 0; padding: 8px; }\n"
            ".page { position: relative; background: white; margin: 0 0 8px 0; overflow: hidden; "
            "}\n"
            ".page div { position: absolute; box-sizing: border-box; white-space: pre; "
            "line-height: normal; }\n"
            ".page svg { position: absolute; left: 0; top: 0; }\n</style>\n</head>\n<body>\n")
            .arg(report.title.toHtmlEscaped());
    const int count = int(report.pages.size());
    for (int p = 0; p < count; ++p) {
        step(progress, p, count);
        const PreparedPage &page = report.pages[size_t(p)];
        const QSizeF size = page.sizePixels();
        out += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
                   .arg(number(size.width()), number(size.height()));
        QString svg;
        for (const PreparedItem &item : page.items) {
            const QRectF &r = item.rect;
            const QString stroke = QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"")
                                       .arg(cssColor(item.frame.color), number(item.frame.width));
            const QString fill =
                QStringLiteral("fill=\"%1\"")
                    .arg(item.fill.isValid() ? item.fill.name() : QStringLiteral("none"));
            switch (item.kind) {
            case PreparedItem::Text: {
                QString style =
                    QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;padding:%5px %6px;"
                                   "font-family:%7;font-size:%8px;color:%9;")
                        .arg(number(r.left()), number(r.top()), number(r.width()),
                             number(r.height()), number(item.gapY), number(item.gapX),
                             cssFontFamilies(item.font.family))
                        .arg(item.font.pixelHeight)
                        .arg(item.font.color.name());
                if (item.font.style & 1)
                    style += QLatin1String("font-weight:bold;");
                if (item.font.style & 2)
                    style += QLatin1String("font-style:italic;");
                if (item.font.style & 4)
                    style += QLatin1String("text-decoration:underline;");
                if (item.fill.isValid())
                    style += QStringLiteral("background:%1;").arg(item.fill.name());
                if (item.alignment & Qt::AlignRight)
                    style += QLatin1String("text-align:right;");
                else if (item.alignment & Qt::AlignHCenter)
                    style += QLatin1String("text-align:center;");
                const auto border = [&](int edge, const char *side) {
                    if (item.frame.edges & edge)
                        style +=
                            QStringLiteral("border-%1:%2px %3 %4;")
                                .arg(QLatin1String(side), number(item.frame.width),
                                     item.frame.isDouble                 ? QStringLiteral("double")
                                     : item.frame.style == Qt::SolidLine ? QStringLiteral("solid")
                                                                         : QStringLiteral("dashed"),
                                     item.frame.color.name());
                };
                border(FrameSpec::LeftEdge, "left");
                border(FrameSpec::RightEdge, "right");
                border(FrameSpec::TopEdge, "top");
                border(FrameSpec::BottomEdge, "bottom");
                out += QStringLiteral("<div style=\"%1\">%2</div>\n")
                           .arg(style, htmlEscape(item.text));
                break;
            }
            case PreparedItem::Line:
                if (item.points.size() >= 2)
                    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" %5/>\n")
                               .arg(number(item.points[0].x()), number(item.points[0].y()),
                                    number(item.points[1].x()), number(item.points[1].y()), stroke);
                break;
            case PreparedItem::Rectangle:
            case PreparedItem::RoundRectangle:
                svg += QStringLiteral(
                           "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" %6 %7/>\n")
                           .arg(number(r.left()), number(r.top()), number(r.width()),
                                number(r.height()), number(item.curve / 2), stroke, fill);
                break;
            case PreparedItem::Ellipse:
                svg += QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" %5 %6/>\n")
                           .arg(number(r.center().x()), number(r.center().y()),
                                number(r.width() / 2), number(r.height() / 2), stroke, fill);
                break;
            case PreparedItem::Polygon: {
                QStringList points;
                for (const QPointF &point : item.points)
                    points << number(point.x()) + QLatin1Char(',') + number(point.y());
                svg += QStringLiteral("<polygon points=\"%1\" %2 %3/>\n")
                           .arg(points.join(QLatin1Char(' ')), stroke, fill);
                break;
            }
            case PreparedItem::Bars:
                for (const QRectF &bar : item.bars)
                    svg +=
                        QStringLiteral(
                            "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"black\"/>\n")
                            .arg(number(bar.left()), number(bar.top()), number(bar.width()),
                                 number(bar.height()));
                break;
            case PreparedItem::Picture: {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                item.image.save(&buffer, "PNG");
                out += QStringLiteral(
                           "<div style=\"left:%1px;top:%2px;width:%3px;height:%4px\"><img "
                           "style=\"max-width:100%;"
                           "max-height:100%\" src=\"data:image/png;base64,%5\" alt=\"\"></div>\n")
                           .arg(number(r.left()), number(r.top()), number(r.width()),
                                number(r.height()), QString::fromLatin1(png.toBase64()));
                break;
            }
            }
        }
        if (!svg.isEmpty())
            out += QStringLiteral("<svg width=\"%1\" height=\"%2\">\n%3</svg>\n")
                       .arg(number(size.width()), number(size.height()), svg);
        out += QLatin1String("</div>\n");
    }
    out += QLatin1String("</body>\n</html>\n");
    writeFile(fileName, out.toUtf8());
}

void exportXls(const PreparedReport &report, const QString &fileName,
               const ExportProgress &progress)
{
    // All pages go on one sheet, one after the other; every distinct left edge of a text is a
    // column and every distinct top a row.
    std::vector<std::pair<long, TextRows>> pages;
    std::map<long, double> columnWidths; // left (px) -> widest text there
    const int count = int(report.pages.size());
    long offset = 0;
    for (int p = 0; p < count; ++p) {
        step(progress, p, count);
        TextRows rows = textRows(report.pages[size_t(p)], false);
        for (const auto &[top, cells] : rows)
            for (const TextCell &cell : cells) {
                double &width = columnWidths[std::lround(cell.left)];
                width = std::max(width, cell.width);
            }
        pages.emplace_back(offset, std::move(rows));
        offset += std::lround(report.pages[size_t(p)].sizePixels().height());
    }
    std::map<long, int> columnOf;
    for (const auto &[left, width] : columnWidths)
        columnOf.emplace(left, int(columnOf.size()));

    Xls::Workbook workbook;
    Xls::Workbook::Sheet &sheet =
        workbook.addSheet(report.title.isEmpty() ? QStringLiteral("Rapor") : report.title);
    for (const auto &[left, column] : columnOf)
        sheet.setColumnWidth(column, std::max(4.0, columnWidths[left] / 7.0));
    int row = 0;
    for (const auto &[pageOffset, rows] : pages) {
        for (const auto &[top, cells] : rows) {
            for (const TextCell &cell : cells) {
                const int column = columnOf.at(std::lround(cell.left));
                const QString text = cell.text.trimmed();
                if (cell.value.typeId() == QMetaType::QDate ||
                    cell.value.typeId() == QMetaType::QDateTime) {
                    sheet.setDate(row, column,
                                  cell.value.typeId() == QMetaType::QDate
                                      ? cell.value.toDate()
                                      : cell.value.toDateTime().date());
                } else if (cell.value.isValid() && !text.isEmpty()) {
                    const bool amount = text.contains(QLatin1Char(','));
                    sheet.setNumber(row, column, cell.value.toDouble(),
                                    amount ? Xls::Workbook::Amount : Xls::Workbook::General);
                } else {
                    sheet.setText(row, column, text);
                }
            }
            ++row;
        }
    }
    QString error;
    if (!workbook.save(fileName, &error))
        throw ReportError(error);
}

} // namespace

std::optional<ExportFormat> exportFormatForFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return ExportFormat::Pdf;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportFormat::Html;
    if (suffix == QLatin1String("xls"))
        return ExportFormat::Xls;
    if (suffix == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (suffix == QLatin1String("txt"))
        return ExportFormat::Text;
    if (suffix == QLatin1String("png"))
        return ExportFormat::Png;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return ExportFormat::Jpeg;
    if (suffix == QLatin1String("bmp"))
        return ExportFormat::Bmp;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return ExportFormat::Tiff;
    return std::nullopt;
}

QList<ExportFormat> exportFormats()
{
    return {ExportFormat::Pdf,  ExportFormat::Xls,  ExportFormat::Html,
            ExportFormat::Csv,  ExportFormat::Text, ExportFormat::Png,
            ExportFormat::Jpeg, ExportFormat::Bmp,  ExportFormat::Tiff};
}

QString exportFilter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf:
        return QStringLiteral("PDF belgesi (*.pdf)");
    case ExportFormat::Html:
        return QStringLiteral("HTML sayfası (*.html)");
    case ExportFormat::Xls:
        return QStringLiteral("Microsoft Excel Belgesi (*.xls)");
    case ExportFormat::Csv:
        return QStringLiteral("CSV dosyası (*.csv)");
    case ExportFormat::Text:
        return QStringLiteral("Düz metin (*.txt)");
    case ExportFormat::Png:
        return QStringLiteral("PNG resmi (*.png)");
    case ExportFormat::Jpeg:
        return QStringLiteral("JPEG resmi (*.jpg)");
    case ExportFormat::Bmp:
        return QStringLiteral("BMP resmi (*.bmp)");
    case ExportFormat::Tiff:
        return QStringLiteral("TIFF resmi (*.tif)");
    }
    return {};
}

QStringList exportReport(const PreparedReport &report, const QString &fileName, ExportFormat format,
                         const ExportProgress &progress)
{
    try {
        switch (format) {
        case ExportFormat::Pdf:
            exportPdf(report, fileName, progress);
            break;
        case ExportFormat::Html:
            exportHtml(report, fileName, progress);
            break;
        case ExportFormat::Xls:
            exportXls(report, fileName, progress);
            break;
        case ExportFormat::Csv:
            exportCsv(report, fileName, progress);
            break;
        case ExportFormat::Text:
            exportText(report, fileName, progress);
            break;
        case ExportFormat::Png:
        case ExportFormat::Jpeg:
        case ExportFormat::Bmp:
        case ExportFormat::Tiff:
            return exportImages(report, fileName, format, progress);
        }
    } catch (const StopExport &) {
        return {};
    }
    return {fileName};
}

void printReport(QPrinter &printer, const PreparedReport &report, int firstPage, int lastPage)
{
    firstPage = std::max(1, firstPage);
    lastPage = std::min(int(report.pages.size()), lastPage);
    if (firstPage > lastPage)
        return;
    const auto pageSize = [](const PreparedPage &page) {
        return QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    };
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageSize(pageSize(report.pages[size_t(firstPage - 1)]));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Yazıcı açılamadı: %1").arg(printer.printerName()));
    const double scale = printer.resolution() / 96.0;
    for (int p = firstPage; p <= lastPage; ++p) {
        if (p > firstPage) {
            printer.setPageSize(pageSize(report.pages[size_t(p - 1)]));
            printer.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        PagePainter::paint(painter, report.pages[size_t(p - 1)]);
        painter.restore();
    }
    painter.end();
}

} // namespace Reports
