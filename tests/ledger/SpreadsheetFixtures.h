#pragma once

#include "reports/xls/Workbook.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <quazip.h>
#include <quazipfile.h>
#include <utility>
#include <vector>

// Small spreadsheet files written by the tests themselves: .xlsx packages assembled from their
// XML parts, and CSV files from their bytes. (.xls files come from the program's own workbook
// writer, which freexl reads independently.)
namespace Fixtures {

// The parts of an .xlsx package; an empty part is left out of the file.
struct Xlsx
{
    QString sheetXml;        // the <sheetData> rows of the first worksheet
    QStringList strings;     // shared strings, each an <si> body
    QString numberFormats;   // <numFmt> elements
    QStringList cellFormats; // numFmtId of each cell format, index = style number
    bool system1904 = false;
    bool withRelations = true;
};

inline bool writeZip(const QString &path, const std::vector<std::pair<QString, QByteArray>> &parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &[name, data] : parts) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) ||
            file.write(data) != data.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

inline bool writeXlsx(const QString &path, const Xlsx &book)
{
    const QString ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QString rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::pair<QString, QByteArray>> parts;
    parts.emplace_back("[Content_Types].xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    parts.emplace_back(
        "xl/workbook.xml",
        QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"%1\" xmlns:r=\"%2\">"
                "%3<sheets><sheet name=\"Ekstre\" sheetId=\"1\" r:id=\"rId7\"/>"
                "<sheet name=\"Diğer\" sheetId=\"2\" r:id=\"rId8\"/></sheets></workbook>")
            .arg(ns, rel, book.system1904 ? "<workbookPr date1904=\"1\"/>" : "")
            .toUtf8());
    if (book.withRelations)
        parts.emplace_back(
            "xl/_rels/workbook.xml.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId8\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId7\" Type=\"worksheet\" Target=\"/xl/worksheets/ekstre.xml\"/>"
            "</Relationships>");
    const QString sheet = QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                                  "xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>")
                              .arg(ns, book.sheetXml);
    // The second worksheet, which the import never reads.
    parts.emplace_back("xl/worksheets/sheet1.xml",
                       QString("<worksheet xmlns=\"%1\"><sheetData><row r=\"1\"><c r=\"A1\">"
                               "<v>99</v></c></row></sheetData></worksheet>")
                           .arg(ns)
                           .toUtf8());
    parts.emplace_back(book.withRelations ? "xl/worksheets/ekstre.xml" : "xl/worksheets/sheet1.xml",
                       sheet.toUtf8());
    if (!book.withRelations)
        parts.erase(parts.end() - 2);
    if (!book.strings.isEmpty()) {
        QString sst = QString("<sst xmlns=\"%1\" count=\"%2\">").arg(ns).arg(book.strings.size());
        for (const QString &s : book.strings)
            sst += "<si>" + s + "</si>";
        parts.emplace_back("xl/sharedStrings.xml", (sst + "</sst>").toUtf8());
    }
    if (!book.cellFormats.isEmpty()) {
        QString styles = QString("<styleSheet xmlns=\"%1\"><numFmts>%2</numFmts>"
                                 "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>")
                             .arg(ns, book.numberFormats);
        for (const QString &id : book.cellFormats)
            styles += QString("<xf numFmtId=\"%1\" applyNumberFormat=\"1\"/>").arg(id);
        parts.emplace_back("xl/styles.xml", (styles + "</cellXfs></styleSheet>").toUtf8());
    }
    return writeZip(path, parts);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A bank statement as an .xls workbook: a header row, nine spending rows (date in A, a
// description in B, amount in D; the fifth spending row all empty; -250 on the second), and a
// last row, 11, holding a text amount with thousands separators.
inline bool writeStatementXls(const QString &path)
{
    Xls::Workbook book;
    Xls::Workbook::Sheet &sheet = book.addSheet("Ekstre");
    sheet.setText(0, 0, "İşlem Tarihi");
    sheet.setText(0, 3, "Tutar");
    for (int i = 1; i <= 9; ++i) {
        if (i == 5)
            continue;
        sheet.setDate(i, 0, QDate(2024, 3, i));
        sheet.setText(i, 1, QString("MAĞAZA %1").arg(i));
        sheet.setNumber(i, 3, i == 1 ? 1234.5 : i == 2 ? -250.0 : i * 10.0, Xls::Workbook::Amount);
    }
    sheet.setText(10, 3, "1.234,50");
    return book.save(path);
}

} // namespace Fixtures
