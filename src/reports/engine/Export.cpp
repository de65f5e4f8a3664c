/*
 * Writes the pages of a prepared report to files in eleven formats, or sends them to a printer.
 * exportReport dispatches on the format to the PDF and image writers here or to those of
 * ExportWriters. Each writer reports every page through step, where a progress callback returning
 * false throws StopExport; exportReport turns that into an empty result. PDF, image and print
 * output all paint pages with PagePainter in 96-dpi units, scaled to the device's resolution.
 * Write failures become ReportError with the file name and the system's message.
 */
#include "Export.h"

#include "ExportWriters.h"
#include "PagePainter.h"
#include "PreparedReport.h"
#include "Template.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>

namespace Reports {

namespace ExportWriters {

void step(const ExportProgress &progress, int page, int count)
{
    // Without a progress callback the export never stops early.
    if (progress && !progress(page, count))
        throw StopExport();
}

ExportFile::ExportFile(const QString &fileName)
    : m_file(fileName)
{
    // A failed open, short write or failed commit throws ReportError, so callers check no status
    // values.
    if (!m_file.open(QIODevice::WriteOnly))
        fail();
}

void ExportFile::write(const QByteArray &data)
{
    if (m_file.write(data) != data.size())
        fail();
}

void ExportFile::commit()
{
    if (!m_file.commit())
        fail();
}

void ExportFile::fail()
{
    throw ReportError(
        QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(m_file.fileName(), m_file.errorString()));
}

} // namespace ExportWriters

using namespace ExportWriters;

namespace {

// Resolution of the image exports; the TIFF header records it as well.
constexpr double imageDpi = 150;

void writeFile(const QString &fileName, const QByteArray &data)
{
    ExportFile file(fileName);
    file.write(data);
    file.commit();
}

// Each page is painted into the file as it is read; the writer keeps only what it needs for
// the file's end (offsets, the fonts' glyphs), so the file streams whatever the page count.
void exportPdf(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A ReportError
    // or StopExport thrown part-way through therefore leaves any existing file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        // At 300 dpi the scale below is 300 / 96 = 3.125 device dots per page unit.
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Pelvora"));
        writer.setTitle(pages.documentTitle());
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const int count = pages.pageCount();
        const auto pageSize = [](const PreparedPage &page) {
            // ExactMatch keeps each page's own millimetre size rather than snapping to a standard
            // paper size.
            return QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        };
        // The first page's size must be set before painter.begin opens the first PDF page; later
        // pages set their size before newPage.
        PreparedPage page = count > 0 ? pages.page(0) : PreparedPage();
        if (count > 0)
            writer.setPageSize(pageSize(page));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("PDF yazılamadı: %1").arg(fileName));
        const double scale = writer.resolution() / 96.0;
        for (int p = 0; p < count; ++p) {
            step(progress, p, count);
            if (p > 0) {
                page = pages.page(p);
                writer.setPageSize(pageSize(page));
                writer.newPage();
            }
            painter.save();
            painter.scale(scale, scale);
            PagePainter::paint(painter, page);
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
    // Example: at 150 dpi the factor is 1.5625, so a page of 800 × 1100 pixels becomes a 1250 ×
    // 1719 image. The dots-per-metre value is 150 / 0.0254 ≈ 5906.
    const double scale = imageDpi / 96.0;
    const QSizeF size = page.sizePixels() * scale;
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(imageDpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(imageDpi / 0.0254)));
    // A new RGB32 image is uninitialised, so the white fill provides the page background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PagePainter::paint(painter, page);
    return image;
}

// Baseline TIFF: one uncompressed RGB strip.
QByteArray tiffData(const QImage &source)
{
    // RGB888 scan lines are padded to four bytes. Each row is therefore copied as exactly width ×
    // 3 bytes, which gives tightly packed pixels.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const quint32 width = quint32(image.width());
    const quint32 height = quint32(image.height());
    QByteArray pixels;
    pixels.reserve(qsizetype(width * height * 3));
    for (quint32 y = 0; y < height; ++y)
        pixels.append(reinterpret_cast<const char *>(image.constScanLine(int(y))),
                      qsizetype(width * 3));

    // Layout: an 8-byte header, then the 11-entry directory at offset 8 (2 + 132 + 4 = 138 bytes).
    // The three bits-per-sample shorts follow at 146, the two resolution rationals at 152 and 160,
    // and the pixels at 168.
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
        // A single short sits in the first two bytes of the four-byte value field, padded with
        // zero. Longs and offsets to data outside the entry fill all four bytes.
        if (type == 3 && count == 1) {
            u16(quint16(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    // "II" marks little-endian byte order, which matches qToLittleEndian in the helpers.
    out.append("II*\0", 4);
    u32(ifdOffset);
    u16(entryCount);
    // Entries go in ascending tag order. Rows per strip equals the height, so the whole image is
    // one strip starting at dataOffset.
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
    // A zero next-directory offset ends the single directory. The bytes after it must follow in
    // the order of the offsets computed above.
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    // Each rational is a numerator and a denominator: 150/1 for both axes.
    u32(quint32(imageDpi));
    u32(1);
    u32(quint32(imageDpi));
    u32(1);
    out += pixels;
    return out;
}

QStringList exportImages(const PageSource &pages, const QString &fileName, ExportFormat format,
                         const ExportProgress &progress)
{
    const QFileInfo info(fileName);
    // Example: "out/rapor.v2.png" with three pages writes out/rapor.v2.png, out/rapor.v2_2.png and
    // out/rapor.v2_3.png.
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix();
    QStringList files;
    const int count = pages.pageCount();
    for (int p = 0; p < count; ++p) {
        step(progress, p, count);
        const QString target =
            p == 0 ? fileName : QStringLiteral("%1_%2.%3").arg(base).arg(p + 1).arg(suffix);
        const QImage image = pageImage(pages.page(p));
        QByteArray data;
        if (format == ExportFormat::Tiff) {
            data = tiffData(image);
        } else {
            // The other formats are encoded in memory, so writeFile handles every format's file
            // and its errors the same way.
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
        // Each page file is committed before the next page's progress step. Pages already written
        // stay on disk when a later step stops the export, even though the result is then empty.
        writeFile(target, data);
        files << target;
    }
    return files;
}

} // namespace

std::optional<ExportFormat> exportFormatForFile(const QString &fileName)
{
    // The suffix is compared case-insensitively: "Rapor.PDF" gives Pdf, and an unknown or missing
    // suffix gives nullopt.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return ExportFormat::Pdf;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportFormat::Html;
    if (suffix == QLatin1String("xls"))
        return ExportFormat::Xls;
    if (suffix == QLatin1String("xml"))
        return ExportFormat::ExcelXml;
    if (suffix == QLatin1String("rtf"))
        return ExportFormat::Rtf;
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
    return {ExportFormat::Pdf,  ExportFormat::Xls, ExportFormat::ExcelXml, ExportFormat::Rtf,
            ExportFormat::Html, ExportFormat::Csv, ExportFormat::Text,     ExportFormat::Png,
            ExportFormat::Jpeg, ExportFormat::Bmp, ExportFormat::Tiff};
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
    case ExportFormat::ExcelXml:
        return QStringLiteral("Excel XML Tablosu (*.xml)");
    case ExportFormat::Rtf:
        return QStringLiteral("RTF Belgesi (*.rtf)");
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
    // Reached only for a value outside the enumeration, which gets an empty filter.
    return {};
}

QStringList exportReport(const PageSource &pages, const QString &fileName, ExportFormat format,
                         const ExportProgress &progress)
{
    // Only StopExport is caught; a ReportError from any writer reaches the caller.
    try {
        switch (format) {
        case ExportFormat::Pdf:
            exportPdf(pages, fileName, progress);
            break;
        case ExportFormat::Html:
            exportHtml(pages, fileName, progress);
            break;
        case ExportFormat::Xls:
            exportXls(pages, fileName, progress);
            break;
        case ExportFormat::ExcelXml:
            exportSpreadsheetXml(pages, fileName, progress);
            break;
        case ExportFormat::Rtf:
            exportRtf(pages, fileName, progress);
            break;
        case ExportFormat::Csv:
            exportCsv(pages, fileName, progress);
            break;
        case ExportFormat::Text:
            exportText(pages, fileName, progress);
            break;
        case ExportFormat::Png:
        case ExportFormat::Jpeg:
        case ExportFormat::Bmp:
        case ExportFormat::Tiff:
            // Image formats return every page file they wrote; the other formats write only
            // fileName.
            return exportImages(pages, fileName, format, progress);
        }
    } catch (const StopExport &) {
        return {};
    }
    return {fileName};
}

void printReport(QPrinter &printer, const PageSource &pages, int firstPage, int lastPage)
{
    // Pages are 1-based and inclusive, and the range is clamped to the report. So 0 to 99 on a
    // five-page report prints pages 1 to 5, while an empty report or an inverted range prints
    // nothing.
    firstPage = std::max(1, firstPage);
    lastPage = std::min(pages.pageCount(), lastPage);
    if (firstPage > lastPage)
        return;
    const auto pageSize = [](const PreparedPage &page) {
        // FuzzyMatch lets the printer use a standard paper size close to the page's size.
        return QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    };
    // Full-page mode with zero margins puts the painter's origin at the corner of the paper,
    // matching the page's coordinates.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    PreparedPage page = pages.page(firstPage - 1);
    printer.setPageSize(pageSize(page));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Yazıcı açılamadı: %1").arg(printer.printerName()));
    // Example: a 600-dpi printer gives 600 / 96 = 6.25 device dots per page unit.
    const double scale = printer.resolution() / 96.0;
    for (int p = firstPage; p <= lastPage; ++p) {
        if (p > firstPage) {
            page = pages.page(p - 1);
            printer.setPageSize(pageSize(page));
            printer.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        PagePainter::paint(painter, page);
        painter.restore();
    }
    painter.end();
}

} // namespace Reports
