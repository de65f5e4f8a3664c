/*
 * Builds one prepared report of 120 rows before any test slot runs, then exports it to each format
 * and reads the result back: pdftotext and pdfinfo for PDF, FreeXL for XLS, QXmlStreamReader for
 * Excel XML, a small RTF text extractor here, and QImage or the file signature for images. The
 * shared m_report is filled once in initTestCase and only read by the later slots, so they all
 * depend on it running first. Each slot writes into its own TestFolder. exportReport returns the
 * paths it wrote, which several slots compare against.
 */
#include "ReportTestData.h"
#include "reports/engine/Export.h"
#include "reports/engine/Report.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>
#include <freexl.h>

using namespace Reports;

// Exports of a prepared report, each read back by an independent reader where one exists.
class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot and fills m_report, which all of them read.
    void initTestCase();
    void pdfHoldsTheTexts();
    void printsAPageRange();
    void xlsHoldsTextsNumbersAndDates();
    void csvAndText();
    void html();
    void rtfHoldsTheTexts();
    void excelXmlHoldsCellsAndNumbers();
    void imagesOnePerPage_data();
    void imagesOnePerPage();
    void formatsByExtension();
    void stoppedExportWritesNothing();

private:
    PreparedReport m_report;
};

void TestReportExport::initTestCase()
{
    // Dates start at 2024-01-01 and step one day, and amounts are i * 1.25 + 10, so the second row
    // (i = 1) is dated 2024-01-02 with amount 11.25; the later checks look for exactly these
    // values.
    QList<QVariantList> rows;
    for (int i = 0; i < 120; ++i)
        rows << QVariantList{QDate(2024, 1, 1).addDays(i), QString("Satır %1 ğüşıöçİ").arg(i + 1),
                             i * 1.25 + 10};
    auto model = makeModel({"TARIH", "ACIKLAMA", "TUTAR"}, rows);
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    // A fixed clock keeps any time-dependent text in the prepared pages the same on every run.
    report.setClock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    m_report = report.prepare();
    // At least three pages are needed: printsAPageRange prints pages 2 and 3, and imagesOnePerPage
    // reads the second page's file.
    QVERIFY(m_report.pages.size() >= 3);
}

void TestReportExport::pdfHoldsTheTexts()
{
    // Skips rather than fails on machines without pdftotext.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext yok");
    TestFolder folder;
    const QString path = folder.file("rapor.pdf");
    QFile stale(path); // an existing file is overwritten without asking
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("eski");
    stale.close();
    // PDF output is a single file at the given path.
    QCOMPARE(exportReport(m_report, path, ExportFormat::Pdf), QStringList{path});
    QProcess process;
    process.start(pdftotext, {"-layout", path, "-"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY(text.contains("Harcama Listesi"));
    QVERIFY(text.contains("Satır 1 ğüşıöçİ"));
    QVERIFY(text.contains("Satır 120 ğüşıöçİ"));
    // The fifth row's date (i = 4, 2024-01-05) in the dd.MM.yyyy form the report prints.
    QVERIFY(text.contains("05.01.2024"));
    QVERIFY(text.contains(QString("Sayfa 1 / %1").arg(m_report.pages.size())));
    QVERIFY(text.contains("Genel Toplam"));
    // pdftotext ends every page with a form feed, so their count equals the page count.
    QCOMPARE(text.count('\f'), int(m_report.pages.size()));
    // A4 in points.
    QProcess info;
    // pdfinfo is optional: if it is not found or fails, the page-size check is skipped without
    // failing.
    info.start(QStandardPaths::findExecutable("pdfinfo"), {path});
    if (info.waitForFinished(30000) && info.exitCode() == 0)
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains("595 x 842 pts (A4)"));
}

void TestReportExport::printsAPageRange()
{
    // The printer path, with Qt's PDF printer standing in for a real one.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext yok");
    TestFolder folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.file("yazici.pdf"));
    // The range is inclusive: pages 2 through 3 give two form feeds, and page 1's footer must be
    // absent.
    printReport(printer, m_report, 2, 3);
    QProcess process;
    process.start(pdftotext, {folder.file("yazici.pdf"), "-"});
    QVERIFY(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(text.count('\f'), 2);
    const int total = int(m_report.pages.size());
    QVERIFY(!text.contains(QString("Sayfa 1 / %1").arg(total)));
    QVERIFY(text.contains(QString("Sayfa 2 / %1").arg(total)));
    QVERIFY(text.contains(QString("Sayfa 3 / %1").arg(total)));
}

void TestReportExport::xlsHoldsTextsNumbersAndDates()
{
    TestFolder folder;
    const QString path = folder.file("rapor.xls");
    // The returned file list is not checked here; FreeXL reading the file is the check.
    exportReport(m_report, path, ExportFormat::Xls);
    const void *handle = nullptr;
    // FreeXL takes a local 8-bit path, hence QFile::encodeName.
    QCOMPARE(freexl_open(QFile::encodeName(path).constData(), &handle), FREEXL_OK);
    QCOMPARE(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    const char *name = nullptr;
    QCOMPARE(freexl_get_worksheet_name(handle, 0, &name), FREEXL_OK);
    QCOMPARE(QString::fromUtf8(name), QString("Harcama Listesi"));
    unsigned rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &rows, &columns);
    bool sawText = false;
    bool sawAmount = false;
    bool sawDate = false;
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            // Cells FreeXL cannot read are skipped instead of failing the test.
            if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
                continue;
            if (value.type == FREEXL_CELL_SST_TEXT &&
                QString::fromUtf8(value.value.text_value) == "Satır 2 ğüşıöçİ")
                sawText = true;
            // 11.25 is exactly representable as a double, so an exact comparison is sound.
            if (value.type == FREEXL_CELL_DOUBLE && value.value.double_value == 11.25)
                sawAmount = true;
            // FreeXL reports date cells as text in YYYY-MM-DD form.
            if (value.type == FREEXL_CELL_DATE &&
                QString::fromUtf8(value.value.text_value) == "2024-01-02")
                sawDate = true;
        }
    }
    freexl_close(handle);
    QVERIFY(sawText);
    QVERIFY(sawAmount);
    QVERIFY(sawDate);
}

void TestReportExport::csvAndText()
{
    TestFolder folder;
    exportReport(m_report, folder.file("rapor.csv"), ExportFormat::Csv);
    QFile csv(folder.file("rapor.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The CSV is written in Windows-1254, so it is decoded with that code page, not UTF-8.
    const QString csvText = decodeWindows1254(csv.readAll());
    // A data row: number, date, text and amount in the program's formats, ";" between them.
    QVERIFY2(csvText.contains("2;02.01.2024;Satır 2 ğüşıöçİ;11,25\r\n"),
             qPrintable(csvText.left(400)));
    QVERIFY(csvText.contains("No;Tarih;Açıklama;Tutar\r\n"));

    exportReport(m_report, folder.file("rapor.txt"), ExportFormat::Text);
    QFile txt(folder.file("rapor.txt"));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(txt.readAll());
    const QStringList lines = text.split('\n');
    // No empty lines: every line but the closing one holds text.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(!QString(lines[i]).remove('\f').trimmed().isEmpty(),
                 qPrintable(QString::number(i)));
    // Form feeds separate pages rather than end them, so there is one fewer than the page count.
    QCOMPARE(text.count('\f'), int(m_report.pages.size()) - 1);
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const QString &line) { return line.contains("Satır 2 "); });
    QVERIFY(row != lines.end());
    QVERIFY(row->startsWith("2 ")); // the margin every line shares is gone
    QVERIFY(row->contains("02.01.2024"));
    QVERIFY(row->trimmed().endsWith("11,25"));
}

void TestReportExport::html()
{
    TestFolder folder;
    exportReport(m_report, folder.file("rapor.html"), ExportFormat::Html);
    QFile file(folder.file("rapor.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.contains("<meta charset=\"utf-8\">"));
    QVERIFY(html.contains(">Satır 7 ğüşıöçİ</div>"));
    // The family the pages were laid out with first, the template's own name after it.
    QVERIFY(html.contains("font-family:'Liberation Sans','Arial';"));
    // Each page becomes one element with class "page".
    QCOMPARE(html.count("class=\"page\""), int(m_report.pages.size()));
    QVERIFY(html.contains("<line ")); // the column header's rule
}

namespace {

// The plain text of an RTF file: groups of destinations (tables, pictures, drawing objects)
// dropped, control words removed, \uN and \'hh decoded, \line and \par as line breaks.
QString rtfPlainText(const QByteArray &rtf)
{
    // skipping is a stack with one entry per open group, plus a base entry for text outside any
    // group.
    QString out;
    std::vector<bool> skipping{false};
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            // Twelve bytes are enough to hold the longest keyword tested, "\colortbl".
            const QByteArray ahead = rtf.mid(i + 1, 12);
            // A group is skipped if its parent is, or if it opens with one of the listed
            // destinations.
            skipping.push_back(skipping.back() || ahead.startsWith("\\*") ||
                               ahead.startsWith("\\fonttbl") || ahead.startsWith("\\colortbl") ||
                               ahead.startsWith("\\pict") || ahead.startsWith("\\shp") ||
                               ahead.startsWith("\\info"));
        } else if (c == '}') {
            skipping.pop_back();
        } else if (c == '\\') {
            qsizetype end = i + 1;
            if (end < rtf.size() && !std::isalpha(uchar(rtf[end]))) {
                if (!skipping.back() && rtf[end] != '\'')
                    out += QChar(rtf[end]);
                i = end;
                continue;
            }
            // A control word is a run of letters, optionally followed by a signed number
            // parameter.
            while (end < rtf.size() && std::isalpha(uchar(rtf[end])))
                ++end;
            const QByteArray word = rtf.mid(i + 1, end - i - 1);
            qsizetype numberEnd = end;
            if (numberEnd < rtf.size() && rtf[numberEnd] == '-')
                ++numberEnd;
            while (numberEnd < rtf.size() && std::isdigit(uchar(rtf[numberEnd])))
                ++numberEnd;
            const int number = rtf.mid(end, numberEnd - end).toInt();
            i = numberEnd;
            // One space after a control word is its delimiter and is consumed; otherwise i steps
            // back so the loop's ++i lands on the next character.
            if (i < rtf.size() && rtf[i] == ' ')
                ; // the delimiter
            else
                --i;
            if (skipping.back())
                continue;
            if (word == "u") {
                out += QChar(ushort(qint16(number)));
                if (i + 1 < rtf.size() && rtf[i + 1] == '?')
                    ++i;
            } else if (word == "line" || word == "par") {
                out += '\n';
            }
        } else if (!skipping.back() && c != '\r' && c != '\n') {
            out += QChar(c);
        }
    }
    return out;
}

} // namespace

void TestReportExport::rtfHoldsTheTexts()
{
    TestFolder folder;
    const QString path = folder.file("rapor.rtf");
    // RTF output is a single file at the given path.
    QCOMPARE(exportReport(m_report, path, ExportFormat::Rtf), QStringList{path});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi"));
    QVERIFY(rtf.trimmed().endsWith('}'));
    QCOMPARE(rtf.count('{'), rtf.count('}')); // every group closed
    // One section per page, each text a frame placed on its page.
    QCOMPARE(int(rtf.count("\\sectd")), int(m_report.pages.size()));
    // Frames are positioned relative to the page both vertically and horizontally, with an
    // explicit x offset.
    QVERIFY(rtf.contains("\\pvpg\\phpg\\posx"));
    const QString text = rtfPlainText(rtf);
    // Both placeholders take the same argument, giving for example "Sayfa 3 / 3" for a three-page
    // report.
    const QString lastPage = QString("Sayfa %1 / %1").arg(m_report.pages.size());
    for (const QString &expected : {QString("Harcama Listesi"), QString("Satır 7 ğüşıöçİ"),
                                    QString("02.01.2024"), QString("11,25"), lastPage})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

void TestReportExport::excelXmlHoldsCellsAndNumbers()
{
    TestFolder folder;
    const QString path = folder.file("rapor.xml");
    exportReport(m_report, path, ExportFormat::ExcelXml);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every start element must be in this namespace; this is checked for each one below.
    const QString ss = "urn:schemas-microsoft-com:office:spreadsheet";
    QXmlStreamReader xml(&file);
    int worksheets = 0;
    QStringList row;
    QList<QStringList> rows;
    QString type;
    QMap<QString, QString> formats; // style -> number format
    QString style;
    QList<QPair<QString, QString>> typedCells; // type, style
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            QCOMPARE(xml.namespaceUri().toString(), ss);
            if (xml.name() == u"Worksheet")
                ++worksheets;
            else if (xml.name() == u"Style")
                style = xml.attributes().value(ss, "ID").toString();
            else if (xml.name() == u"NumberFormat")
                formats[style] = xml.attributes().value(ss, "Format").toString();
            else if (xml.name() == u"Row")
                row.clear();
            else if (xml.name() == u"Cell")
                style = xml.attributes().value(ss, "StyleID").toString();
            else if (xml.name() == u"Data") {
                type = xml.attributes().value(ss, "Type").toString();
                typedCells << qMakePair(type, style);
                // readElementText consumes the Data element up to its end tag.
                row << type + ":" + xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == u"Row") {
            rows << row;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(worksheets, 1); // never split into several sheets
    // A data row: its line number and amount are numbers, its date a date, its text a string.
    QVERIFY(rows.contains(QStringList{"Number:2", "DateTime:2024-01-02T00:00:00.000",
                                      "String:Satır 2 ğüşıöçİ", "Number:11.25"}));
    QVERIFY(
        rows.contains(QStringList{"String:No", "String:Tarih", "String:Açıklama", "String:Tutar"}));
    // Amounts keep two decimals, dates a date format.
    bool amount = false;
    bool date = false;
    for (const auto &[cellType, cellStyle] : typedCells) {
        // formats.value yields an empty string for a style that has no NumberFormat, so such cells
        // never count.
        amount = amount || (cellType == "Number" && formats.value(cellStyle) == "#,##0.00");
        date = date || (cellType == "DateTime" && formats.value(cellStyle).contains("yyyy"));
    }
    QVERIFY(amount);
    QVERIFY(date);
}

void TestReportExport::imagesOnePerPage_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("magic");
    // Standard file signatures; the TIFF one is little-endian "II*" followed by a NUL byte, which
    // needs the explicit length 4.
    QTest::newRow("PNG") << "png" << QByteArray("\x89PNG");
    QTest::newRow("JPEG") << "jpg" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("BMP") << "bmp" << QByteArray("BM");
    QTest::newRow("TIFF") << "tif" << QByteArray("II*\0", 4);
}

void TestReportExport::imagesOnePerPage()
{
    QFETCH(QString, extension);
    QFETCH(QByteArray, magic);
    TestFolder folder;
    const QString path = folder.file("sayfa." + extension);
    // Every extension in the table maps to a format, so the optional is dereferenced without a
    // check.
    const QStringList files = exportReport(m_report, path, *exportFormatForFile(path));
    QCOMPARE(files.size(), int(m_report.pages.size()));
    // The first page keeps the given path; later pages get "_N" before the extension, for example
    // sayfa_2.png.
    QCOMPARE(files[0], path);
    QCOMPARE(files[1], folder.file("sayfa_2." + extension));
    for (const QString &name : files) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(magic.size()) == magic);
    }
    // TIFF files are checked only by their signature.
    if (extension != "tif") {
        const QImage image(path);
        // 210 mm / 25.4 * 150 dpi = 1240.16, which rounds to 1240 pixels.
        QCOMPARE(image.width(), qRound(210 / 25.4 * 150)); // A4 at 150 dpi
        // Not blank: the title is black on white.
        bool dark = false;
        // Samples every second pixel in both directions and stops at the first one darker than
        // gray 100.
        for (int y = 0; y < image.height() && !dark; y += 2)
            for (int x = 0; x < image.width() && !dark; x += 2)
                dark = qGray(image.pixel(x, y)) < 100;
        QVERIFY(dark);
    }
}

void TestReportExport::formatsByExtension()
{
    // Extensions match regardless of case, the alternate spellings htm, jpeg and tiff are
    // accepted, and an unknown extension gives an empty optional.
    QCOMPARE(exportFormatForFile("a.PDF"), std::optional(ExportFormat::Pdf));
    QCOMPARE(exportFormatForFile("a.htm"), std::optional(ExportFormat::Html));
    QCOMPARE(exportFormatForFile("a.jpeg"), std::optional(ExportFormat::Jpeg));
    QCOMPARE(exportFormatForFile("a.tiff"), std::optional(ExportFormat::Tiff));
    QCOMPARE(exportFormatForFile("a.RTF"), std::optional(ExportFormat::Rtf));
    QCOMPARE(exportFormatForFile("a.xml"), std::optional(ExportFormat::ExcelXml));
    QCOMPARE(exportFormatForFile("a.docx"), std::optional<ExportFormat>());
}

void TestReportExport::stoppedExportWritesNothing()
{
    TestFolder folder;
    const QString path = folder.file("iptal.pdf");
    // The callback returns false from page 1 on; the export then returns no files and leaves no
    // file at the path.
    const QStringList files =
        exportReport(m_report, path, ExportFormat::Pdf, [](int page, int) { return page < 1; });
    QVERIFY(files.isEmpty());
    QVERIFY(!QFile::exists(path));
}

// Creates the application object and runs every private slot in order, initTestCase first.
QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
