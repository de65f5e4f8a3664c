// Measures the spending import against a bare baseline of the same work.
//
// .xls: a workbook of --satir rows (10,000 by default) with all eight columns is imported for a
// card of a new company; the baseline reads the same cells with freexl and writes the same
// spendings with one prepared insert in one transaction, into a company of its own. Prints both
// times and their ratio.
// .xlsx: a workbook of --xlsx-satir rows (100,000 by default) with all eight columns, imported
// in the same way; the baseline reads the worksheet's XML with QXmlStreamReader and writes the
// same spendings with the prepared insert. Prints both times, the ratio and the process's peak
// memory. Asserts nothing.
//
//   pelvora-bench-import [--satir N] [--xlsx-satir N]
#include "BenchCompany.h"
#include "data/ConnectionSettings.h"
#include "data/Schema.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "ledger/Ledger.h"
#include "ledger/SpendingImport.h"
#include "reports/xls/Workbook.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>
#include <freexl.h>
#include <quazip.h>
#include <quazipfile.h>

namespace {

// The prepared insert the baselines run for each row: ID comes from the generator, and KART_ID and
// ASIL_KART_ID are fixed at card 1, the card newCompany adds.
const QString insertSql = QStringLiteral(
    "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, SAAT, VALOR, HARCAMA, "
    "ACIKLAMA, IS_YERI_NO, TERMINAL_NO, ONAY_NO) VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), 1, "
    "1, :TARIH, :SAAT, :VALOR, :HARCAMA, :ACIKLAMA, :IS_YERI_NO, :TERMINAL_NO, :ONAY_NO)");

// One spending as both workbook writers produce it and both baseline readers rebuild it.
struct Row
{
    QDate date;
    QTime time;
    double amount;
    QString description;
    QString merchant;
    QString terminal;
    QString approval;
};

// Derives every field from i alone, so writers and readers agree without storing rows. For i = 1:
// date 2024-01-02, time 08:00:37, amount 7919 / 100 - 50 = 29.19, description "MAĞAZA 1", merchant
// 1000000001, terminal 20000001, approval 100001. Amounts stay within -50.00 to 949.99 and times
// within 08:00 to 17:59:59.
Row rowOf(int i)
{
    return {QDate(2024, 1, 1).addDays(i % 365),
            QTime(8, 0).addSecs((i * 37) % 36000),
            double((i * 7919) % 100000) / 100.0 - 50.0,
            QStringLiteral("MAĞAZA %1").arg(i % 997),
            QString::number(1000000000 + i),
            QString::number(20000000 + i),
            QString::number(100000 + i % 900000)};
}

// Creates an empty company database at path and adds card 1, so the imported spendings and the
// bare inserts have a card to refer to; returns the same path so it can be passed straight to the
// import or the baseline.
QString newCompany(const QString &path)
{
    fb::Connection db;
    Schema::createDatabase(db, ConnectionSettings::defaults().parametersFor(path),
                           Schema::Kind::Company);
    db.execute(
        QStringLiteral("INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, AKTIF) VALUES (1, 'K', 1)"));
    db.close();
    return path;
}

// Lays out the eight columns the import settings name, date, time, value date (the same date),
// amount, description, merchant, terminal and approval, one row per i from sheet row 0; no header
// row is written.
void writeXls(const QString &path, int rows)
{
    Xls::Workbook book;
    Xls::Workbook::Sheet &sheet = book.addSheet(QStringLiteral("Ekstre"));
    const Xls::Workbook::Style time = book.style(Xls::Workbook::Time);
    for (int i = 0; i < rows; ++i) {
        const Row row = rowOf(i);
        sheet.setDate(i, 0, row.date);
        sheet.setTime(i, 1, row.time, time);
        sheet.setDate(i, 2, row.date);
        sheet.setNumber(i, 3, row.amount);
        sheet.setText(i, 4, row.description);
        sheet.setText(i, 5, row.merchant);
        sheet.setText(i, 6, row.terminal);
        sheet.setText(i, 7, row.approval);
    }
    book.save(path);
}

// An .xlsx workbook with inline strings and two cell formats: 1 a date, 2 a time.
void writeXlsx(const QString &path, int rows)
{
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                       "main\"><sheetData>";
    for (int i = 0; i < rows; ++i) {
        const Row row = rowOf(i);
        // Dates become days from 1899-12-30 and times fractions of a day: 2024-01-01 gives 45292
        // and 08:00 gives 0.333333333333333 at 15 significant digits.
        const qint64 day = QDate(1899, 12, 30).daysTo(row.date);
        const double time = row.time.msecsSinceStartOfDay() / 86400000.0;
        const auto text = [](const QString &value) {
            return "t=\"inlineStr\"><is><t>" + value.toUtf8() + "</t></is></c>";
        };
        // Each row holds eight cells in column order without cell references; the text lambda ends
        // its cell, so the four text cells only open with "<c ".
        sheet += "<row r=\"" + QByteArray::number(i + 1) + "\"><c s=\"1\"><v>" +
                 QByteArray::number(day) + "</v></c><c s=\"2\"><v>" +
                 QByteArray::number(time, 'g', 15) + "</v></c><c s=\"1\"><v>" +
                 QByteArray::number(day) + "</v></c><c><v>" +
                 QByteArray::number(row.amount, 'g', 15) + "</v></c><c " + text(row.description) +
                 "<c " + text(row.merchant) + "<c " + text(row.terminal) + "<c " +
                 text(row.approval) + "</row>";
    }
    sheet += "</sheetData></worksheet>";
    QuaZip zip(path);
    zip.open(QuaZip::mdCreate);
    // The zip holds the workbook, a style table whose second and third entries are the formats the
    // cells' s="1" and s="2" point to, and the sheet.
    const std::vector<std::pair<QString, QByteArray>> parts{
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
         "<sheet name=\"E\" sheetId=\"1\"/></sheets></workbook>"},
        {QStringLiteral("xl/styles.xml"),
         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"21\"/></cellXfs>"
         "</styleSheet>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
    for (const auto &[name, data] : parts) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(data);
        file.close();
    }
    zip.close();
}

// The bare insert of the rows in one transaction.
void insertRows(fb::Connection &db, const QList<Row> &rows)
{
    fb::Statement insert(db, insertSql);
    for (const Row &row : rows) {
        insert.setParameter(QStringLiteral("TARIH"), row.date);
        insert.setParameter(QStringLiteral("SAAT"), row.time);
        insert.setParameter(QStringLiteral("VALOR"), row.date);
        insert.setParameter(QStringLiteral("HARCAMA"), row.amount);
        insert.setParameter(QStringLiteral("ACIKLAMA"), row.description);
        insert.setParameter(QStringLiteral("IS_YERI_NO"), row.merchant);
        insert.setParameter(QStringLiteral("TERMINAL_NO"), row.terminal);
        insert.setParameter(QStringLiteral("ONAY_NO"), row.approval);
        insert.execute();
    }
    // Commits once after the last insert, so all rows go in within a single transaction.
    db.commitRetaining();
}

// Reads the first worksheet; date and time cells are taken as freexl's text and parsed with the
// yyyy-MM-dd and HH:mm:ss patterns, and the amount is read as an integer or a double by its cell
// type. Column 2 is not read, since insertRows writes the date as VALOR too.
QList<Row> freexlRows(const QString &path)
{
    QList<Row> rows;
    const void *handle = nullptr;
    freexl_open(QFile::encodeName(path).constData(), &handle);
    freexl_select_active_worksheet(handle, 0);
    unsigned count = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &count, &columns);
    const auto text = [&](unsigned r, unsigned short c) {
        FreeXL_CellValue value;
        freexl_get_cell_value(handle, r, c, &value);
        return QString::fromUtf8(value.value.text_value);
    };
    for (unsigned r = 0; r < count; ++r) {
        Row row;
        row.date = QDate::fromString(text(r, 0), QStringLiteral("yyyy-MM-dd"));
        row.time = QTime::fromString(text(r, 1), QStringLiteral("HH:mm:ss"));
        FreeXL_CellValue amount;
        freexl_get_cell_value(handle, r, 3, &amount);
        row.amount =
            amount.type == FREEXL_CELL_INT ? amount.value.int_value : amount.value.double_value;
        row.description = text(r, 4);
        row.merchant = text(r, 5);
        row.terminal = text(r, 6);
        row.approval = text(r, 7);
        rows.append(row);
    }
    freexl_close(handle);
    return rows;
}

// The worksheet's values read bare: numbers as serial days, texts as they are.
QList<Row> xmlRows(const QString &path)
{
    QList<Row> rows;
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    zip.setCurrentFile(QStringLiteral("xl/worksheets/sheet1.xml"));
    QuaZipFile file(&zip);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    QStringList values;
    // Each <v> or <t> text is collected in document order, and the end of a row turns the eight
    // values into a Row by position before clearing them; a missing position reads as an empty
    // string and so as 0.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement() &&
            (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
            values << xml.readElementText();
        else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            Row row;
            // 45292 days after 1899-12-30 give back 2024-01-01; the time fraction is scaled by the
            // 86,400,000 ms of a day.
            row.date = QDate(1899, 12, 30).addDays(values.value(0).toLongLong());
            row.time = QTime(0, 0).addMSecs(int(values.value(1).toDouble() * 86400000.0));
            row.amount = values.value(3).toDouble();
            row.description = values.value(4);
            row.merchant = values.value(5);
            row.terminal = values.value(6);
            row.approval = values.value(7);
            rows.append(row);
            values.clear();
        }
    }
    return rows;
}

// Reading the file and converting its cells, without storing.
double readAndConvert(const QString &file, int rows)
{
    // Uses the same settings as importFile, but times only reading and converting, and returns -1
    // when the converted row count differs from rows.
    SpendingImport::Settings settings;
    settings.columns = {1, 2, 3, 4, 5, 6, 7, 8};
    settings.startRow = 1;
    settings.endRow = rows;
    QElapsedTimer timer;
    timer.start();
    const QList<QVariantMap> values = SpendingImport::rows(Spreadsheet::read(file), settings);
    return values.size() == rows ? milliseconds(timer) : -1;
}

double importFile(const QString &company, const QString &file, int rows)
{
    TFrm_DataModule dm;
    dm.Database.setParameters(ConnectionSettings::defaults().parametersFor(company));
    dm.Database.open();
    // The lists the import works on are opened before the timer starts, so only
    // SpendingImport::run is measured.
    dm.Tbl_Kredi_Karti.open();
    dm.Tbl_Kart_Harcama.open();
    Ledger ledger(dm, QString());
    SpendingImport::Settings settings;
    settings.columns = {1, 2, 3, 4, 5, 6, 7, 8};
    settings.startRow = 1;
    settings.endRow = rows;
    QElapsedTimer timer;
    timer.start();
    SpendingImport::run(ledger, file, settings);
    return milliseconds(timer);
}

// Opening and closing the connection fall outside the timing, while read() runs inside it, so the
// baseline is reading the file plus the inserts.
double baseline(const QString &company, const std::function<QList<Row>()> &read)
{
    fb::Connection db;
    db.open(ConnectionSettings::defaults().parametersFor(company));
    QElapsedTimer timer;
    timer.start();
    insertRows(db, read());
    const double elapsed = milliseconds(timer);
    db.close();
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Harcama aktarımının ölçümü."));
    parser.addHelpOption();
    const QCommandLineOption xlsRows(QStringLiteral("satir"), QStringLiteral(".xls satırları."),
                                     QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption xlsxRows(QStringLiteral("xlsx-satir"),
                                      QStringLiteral(".xlsx satırları."), QStringLiteral("N"),
                                      QStringLiteral("100000"));
    parser.addOptions({xlsRows, xlsxRows});
    parser.process(application);

    fb::Runtime::configure();
    QTemporaryDir folder;
    {
        // Caps the count at 65,536, the most rows a sheet of the .xls format holds.
        const int rows = std::min(parser.value(xlsRows).toInt(), 65536);
        const QString xls = folder.filePath(QStringLiteral("ekstre.xls"));
        writeXls(xls, rows);
        // Each measurement gets a fresh company (A and B here, C and D below), so neither writes
        // among rows the other left.
        const double bare = baseline(newCompany(folder.filePath(QStringLiteral("A.FDB"))),
                                     [&] { return freexlRows(xls); });
        const double ours =
            importFile(newCompany(folder.filePath(QStringLiteral("B.FDB"))), xls, rows);
        // arg() fills placeholders by number, lowest first, not by their place in the text, so the
        // fifth value, readAndConvert, lands in %5 although %5 appears before %4.
        out << QStringLiteral(
                   ".xls, %1 satır: freexl + hazır insert %2 ms, aktarım %3 ms (okuma ve "
                   "dönüştürme %5 ms), oran %4\n")
                   .arg(rows)
                   .arg(bare, 0, 'f', 0)
                   .arg(ours, 0, 'f', 0)
                   .arg(ours / bare, 0, 'f', 2)
                   .arg(readAndConvert(xls, rows), 0, 'f', 0);
        out.flush();
    }
    {
        // Unlike --satir, this count is not capped.
        const int rows = parser.value(xlsxRows).toInt();
        const QString xlsx = folder.filePath(QStringLiteral("ekstre.xlsx"));
        writeXlsx(xlsx, rows);
        const double bare = baseline(newCompany(folder.filePath(QStringLiteral("C.FDB"))),
                                     [&] { return xmlRows(xlsx); });
        const double ours =
            importFile(newCompany(folder.filePath(QStringLiteral("D.FDB"))), xlsx, rows);
        // The peak memory is the whole process's so far, the .xls runs included.
        out << QStringLiteral(".xlsx, %1 satır: XML okuma + hazır insert %2 ms, aktarım %3 ms, "
                              "oran %4, en yüksek bellek %5 MB\n")
                   .arg(rows)
                   .arg(bare, 0, 'f', 0)
                   .arg(ours, 0, 'f', 0)
                   .arg(ours / bare, 0, 'f', 2)
                   .arg(peakMegabytes(), 0, 'f', 0);
    }
    fb::Runtime::shutdown();
    return 0;
}
