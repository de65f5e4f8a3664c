/*
 * Writes small .xls, .xlsx and CSV files into a test folder, reads each back through
 * Spreadsheet::read and compares cells as their kind and their Turkish-formatted text. The .xls
 * files come from the program's own Xls::Workbook writer, the .xlsx files from Fixtures::Xlsx
 * parts put together by Fixtures::writeXlsx, and the CSV files from raw bytes. The workbook writer
 * counts rows and columns from zero, while the read Spreadsheet counts them from one. Every
 * refusal must arrive as a Spreadsheet::Error whose displayText() is matched by substring. For the
 * failure rows, setXlsReader swaps the .xls reader's child program for a shell script, and a scope
 * guard puts the default back afterwards.
 */
#include "SpreadsheetFixtures.h"
#include "ledger/Spreadsheet.h"
#include "reports/xls/Workbook.h"
#include "support/TestFolder.h"

#include <QScopeGuard>
#include <QTest>

using Cell = Spreadsheet::Cell;

// Lets Cell::Kind be held in a QVariant, as QTest data and comparisons need.
Q_DECLARE_METATYPE(Cell::Kind)

// The three readers on small files: what each cell arrives as (numbers, dates and times in the
// workbook's date system, texts with Turkish letters), which worksheet is read, the CSV forms
// Turkish spreadsheet programs write, and damaged files refused with a message.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void cellText_data();
    void cellText();
    void columnLetters();
    void xlsCells();
    void xlsxCells_data();
    void xlsxCells();
    void xlsxFirstWorksheetAndRowCount();
    void csv_data();
    void csv();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void xlsReaderFailuresAreRefusals_data();
    void xlsReaderFailuresAreRefusals();

private:
    static QString describe(const Cell &cell);
    // One folder for the whole test object, so rows that reuse a name such as ekstre.xls overwrite
    // the file the row before wrote.
    TestFolder m_folder;
};

// A cell as "kind:text" for comparisons.
QString TestSpreadsheet::describe(const Cell &cell)
{
    // Indexed directly by cell.kind, so the order of these names has to follow the enumerators of
    // Cell::Kind.
    static const char *kinds[] = {"empty", "number", "date", "time", "datetime", "text", "bool"};
    return QString("%1:%2").arg(kinds[cell.kind], Spreadsheet::text(cell));
}

void TestSpreadsheet::cellText_data()
{
    QTest::addColumn<Cell>("cell");
    QTest::addColumn<QString>("text");
    // Fills Cell in its member order (kind, number, date, time, text); each row sets only the
    // fields its kind uses and leaves the others default.
    const auto cell = [](Cell::Kind kind, double number, QDate date, QTime time, QString text) {
        return Cell{kind, number, date, time, text};
    };
    QTest::newRow("decimals with a comma") << cell(Cell::Number, 1234.5, {}, {}, {}) << "1234,5";
    QTest::newRow("negative whole number") << cell(Cell::Number, -12, {}, {}, {}) << "-12";
    // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, so this row checks that the shortest
    // form, 0,3, is printed and not the full digits.
    QTest::newRow("binary fraction kept short")
        << cell(Cell::Number, 0.1 + 0.2, {}, {}, {}) << "0,3";
    QTest::newRow("date") << cell(Cell::Date, 0, QDate(2024, 3, 5), {}, {}) << "05.03.2024";
    QTest::newRow("time") << cell(Cell::Time, 0, {}, QTime(9, 5), {}) << "09:05:00";
    QTest::newRow("date and time")
        << cell(Cell::DateTime, 0, QDate(2024, 3, 5), QTime(14, 30, 1), {})
        << "05.03.2024 14:30:01";
    // Text cells come back untouched, surrounding spaces and Turkish thousands dots included.
    QTest::newRow("text as it is") << cell(Cell::Text, 0, {}, {}, " 1.234,50 ") << " 1.234,50 ";
    // A default Cell is the empty kind and its text is the empty string.
    QTest::newRow("empty") << Cell{} << "";
}

void TestSpreadsheet::cellText()
{
    QFETCH(Cell, cell);
    QFETCH(QString, text);
    QCOMPARE(Spreadsheet::text(cell), text);
}

void TestSpreadsheet::columnLetters()
{
    QCOMPARE(Spreadsheet::columnLetters(1), "A");
    QCOMPARE(Spreadsheet::columnLetters(26), "Z");
    QCOMPARE(Spreadsheet::columnLetters(27), "AA");
    // 702 = 26 + 26 × 26 is the last two-letter column, and 16384 is the last column of an .xlsx
    // sheet.
    QCOMPARE(Spreadsheet::columnLetters(702), "ZZ");
    QCOMPARE(Spreadsheet::columnLetters(16384), "XFD");
}

void TestSpreadsheet::xlsCells()
{
    // Writer rows and columns are zero-based, so writer (0, 0) is reader cell (1, 1) and writer
    // (1, 5) is reader cell (2, 6).
    Xls::Workbook book;
    Xls::Workbook::Sheet &sheet = book.addSheet("Ekstre");
    sheet.setText(0, 0, "İŞLEM TARİHİ");
    sheet.setDate(1, 0, QDate(2024, 3, 5));
    sheet.setNumber(1, 1, 1234.5, Xls::Workbook::Amount);
    sheet.setNumber(1, 2, -75);
    sheet.setTime(1, 3, QTime(14, 35, 10), book.style(Xls::Workbook::Time));
    sheet.setDateTime(1, 4, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
                      book.style(Xls::Workbook::DateTime));
    sheet.setText(1, 5, "1.234,50");
    // Writer row 3 leaves writer row 2 unused, so reader row 3 reads empty and rowCount is 4.
    sheet.setText(3, 0, "ŞĞÜÇÖIı son");
    // Had this second sheet been read, its writer row 9 would make rowCount 10, so the 4 checked
    // below shows only the first sheet is read.
    book.addSheet("Diğer").setText(9, 0, "okunmaz");
    const QString path = m_folder.file("ekstre.xls");
    QVERIFY(book.save(path));

    const Spreadsheet read = Spreadsheet::read(path);
    QCOMPARE(read.rowCount(), 4);
    QCOMPARE(describe(read.cell(1, 1)), "text:İŞLEM TARİHİ");
    QCOMPARE(describe(read.cell(2, 1)), "date:05.03.2024");
    QCOMPARE(describe(read.cell(2, 2)), "number:1234,5");
    QCOMPARE(describe(read.cell(2, 3)), "number:-75");
    QCOMPARE(describe(read.cell(2, 4)), "time:14:35:10");
    QCOMPARE(describe(read.cell(2, 5)), "datetime:29.02.2024 23:59:59");
    QCOMPARE(describe(read.cell(2, 6)), "text:1.234,50");
    QCOMPARE(describe(read.cell(3, 1)), "empty:");
    QCOMPARE(describe(read.cell(4, 1)), "text:ŞĞÜÇÖIı son");
    // A column far past the written ones reads as an empty cell instead of failing.
    QCOMPARE(describe(read.cell(2, 200)), "empty:");
}

void TestSpreadsheet::xlsxCells_data()
{
    QTest::addColumn<QString>("cellXml");
    QTest::addColumn<bool>("system1904");
    QTest::addColumn<QString>("expected");
    // Shared strings 0 to 2; styles: 0 General, 1 date (14), 2 time (21), 3 custom date and
    // time, 4 custom text-ish format with a quoted "d", 5 elapsed hours.
    QTest::newRow("shared string") << "<c r=\"B2\" t=\"s\"><v>1</v></c>" << false << "text:İŞ YERİ";
    // The phonetic run's X has to be dropped and the two runs joined, the second keeping its
    // preserved leading space.
    QTest::newRow("rich text shared string without its phonetic run")
        << "<c r=\"B2\" t=\"s\"><v>2</v></c>" << false << "text:MİGROS AVM";
    QTest::newRow("inline string")
        << "<c r=\"B2\" t=\"inlineStr\"><is><t>Çay</t></is></c>" << false << "text:Çay";
    QTest::newRow("formula text") << "<c r=\"B2\" t=\"str\"><f>A1</f><v>ab</v></c>" << false
                                  << "text:ab";
    QTest::newRow("number") << "<c r=\"B2\"><v>-1234.5</v></c>" << false << "number:-1234,5";
    // Serial 45356 under General stays a number; under style 1, the next row, the same serial is a
    // date.
    QTest::newRow("number in General style")
        << "<c r=\"B2\" s=\"0\"><v>45356</v></c>" << false << "number:45356";
    QTest::newRow("date, 1900 system")
        << "<c r=\"B2\" s=\"1\"><v>45356</v></c>" << false << "date:05.03.2024";
    // 45356 − 43894 = 1462 days, the distance between the 1900 and 1904 date systems, so both rows
    // land on the same day.
    QTest::newRow("date, 1904 system")
        << "<c r=\"B2\" s=\"1\"><v>43894</v></c>" << true << "date:05.03.2024";
    // Serial 59 comes before the 29 February 1900 the 1900 system counts as serial 60, so no
    // one-day correction may be applied to it.
    QTest::newRow("early 1900 date")
        << "<c r=\"B2\" s=\"1\"><v>59</v></c>" << false << "date:28.02.1900";
    // 0.6080787037 × 86400 ≈ 52537.99999 seconds; only rounding to 52538 gives 14:35:38, where
    // truncating would give 14:35:37.
    QTest::newRow("time") << "<c r=\"B2\" s=\"2\"><v>0.6080787037</v></c>" << false
                          << "time:14:35:38";
    QTest::newRow("custom date and time")
        << "<c r=\"B2\" s=\"3\"><v>45356.75</v></c>" << false << "datetime:05.03.2024 18:00:00";
    // The format 0.0" gd" holds a d only inside quotes, where it is literal text, so the value
    // stays a number.
    QTest::newRow("quoted letters are no date")
        << "<c r=\"B2\" s=\"4\"><v>12.5</v></c>" << false << "number:12,5";
    // The elapsed-hours format [h]:mm still makes a time, and half a day is 12:00:00.
    QTest::newRow("elapsed hours")
        << "<c r=\"B2\" s=\"5\"><v>0.5</v></c>" << false << "time:12:00:00";
    QTest::newRow("truth value") << "<c r=\"B2\" t=\"b\"><v>1</v></c>" << false << "bool:True";
    // The second cell has no r attribute and is placed right after A2, at B2, which row 2 column 2
    // reads.
    QTest::newRow("cell without a reference follows the one before")
        << "<c r=\"A2\"><v>1</v></c><c><v>2</v></c>" << false << "number:2";
}

void TestSpreadsheet::xlsxCells()
{
    QFETCH(QString, cellXml);
    QFETCH(bool, system1904);
    QFETCH(QString, expected);
    Fixtures::Xlsx book;
    // Row 1 always holds shared string 0, so every row also checks that index 0 resolves.
    book.sheetXml =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\">" + cellXml + "</row>";
    book.strings = {"<t>TARİH</t>", "<t>İŞ YERİ</t>",
                    "<r><t>MİGROS</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> AVM</t></r>"
                    "<rPh sb=\"0\" eb=\"1\"><t>X</t></rPh>"};
    // Custom formats 164 to 166 are what style entries 3 to 5 below point at; the first escapes
    // its space with a backslash.
    book.numberFormats = "<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ hh:mm\"/>"
                         "<numFmt numFmtId=\"165\" formatCode=\"0.0&quot; gd&quot;\"/>"
                         "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/>";
    // The position in this list is a cell's s attribute and the value its numFmtId.
    book.cellFormats = {"0", "14", "21", "164", "165", "166"};
    book.system1904 = system1904;
    const QString path = m_folder.file("ekstre.xlsx");
    QVERIFY(Fixtures::writeXlsx(path, book));
    const Spreadsheet read = Spreadsheet::read(path);
    QCOMPARE(describe(read.cell(1, 1)), "text:TARİH");
    QCOMPARE(describe(read.cell(2, 2)), expected);
}

void TestSpreadsheet::xlsxFirstWorksheetAndRowCount()
{
    // The first worksheet of the workbook is found through its relation, not by its part name;
    // without relations the usual part name is read.
    for (const bool withRelations : {true, false}) {
        Fixtures::Xlsx book;
        // Row 12 has no cells yet still sets rowCount to 12, and C3 is read as row 3 column 3.
        book.sheetXml = "<row r=\"3\"><c r=\"C3\"><v>7</v></c></row><row r=\"12\"/>";
        book.withRelations = withRelations;
        const QString path = m_folder.file("sayfa.xlsx");
        QVERIFY(Fixtures::writeXlsx(path, book));
        const Spreadsheet read = Spreadsheet::read(path);
        QCOMPARE(read.rowCount(), 12);
        QCOMPARE(describe(read.cell(3, 3)), "number:7");
        QCOMPARE(describe(read.cell(1, 1)), "empty:");
    }
}

void TestSpreadsheet::csv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("row2");
    // Three rows: the header, a record whose quoted last field holds a semicolon, doubled quotes
    // and a CRLF, and the row of empty fields; row2 lists the expected decoded texts.
    QTest::newRow("Windows-1254 with semicolons")
        << QByteArray("TAR\xDDH;TUTAR;A\xC7IKLAMA\r\n05.03.2024;1234,50;\"\xDE"
                      "EK\xDDRC\xDD; \"\"\xC7\xDD\xC7"
                      "EK\"\"\r\nA\xDE\"\r\n;;\r\n")
        << 3 << QStringList{"05.03.2024", "1234,50", "ŞEKİRCİ; \"ÇİÇEK\"\r\nAŞ"};
    // The byte order mark must not stick to the first header; commas become the separator, and the
    // quoted 1234,50 keeps its comma inside one field.
    QTest::newRow("UTF-8 with byte order mark and commas")
        << QByteArray("\xEF\xBB\xBFTarih,Tutar,A\xC3\xA7\xC4\xB1klama\n"
                      "05.03.2024,\"1234,50\",I\xC4\x9E"
                      "DIR\n")
        << 2 << QStringList{"05.03.2024", "1234,50", "IĞDIR"};
    // The last line has no line break and still counts; its row has two fields, so column 3 reads
    // as empty text.
    QTest::newRow("UTF-8 without byte order mark, no line break at the end")
        << QByteArray("a;b\n\xC3\x9C"
                      "CRET;-5")
        << 2 << QStringList{"ÜCRET", "-5", ""};
    // The empty middle line is row 2 with every column empty, while the final line break after c;d
    // adds no fourth row.
    QTest::newRow("empty line in the middle counts as a row")
        << QByteArray("a;b\n\nc;d\n") << 3 << QStringList{"", "", ""};
}

void TestSpreadsheet::csv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QStringList, row2);
    const QString path = m_folder.file("ekstre.csv");
    QVERIFY(Fixtures::writeBytes(path, bytes));
    const Spreadsheet read = Spreadsheet::read(path);
    QCOMPARE(read.rowCount(), rows);
    // Compares only as many columns as row2 lists, converting to the reader's one-based columns.
    for (int column = 0; column < row2.size(); ++column)
        QCOMPARE(Spreadsheet::text(read.cell(2, column + 1)), row2[column]);
}

void TestSpreadsheet::damagedFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    Xls::Workbook book;
    book.addSheet("Ekstre").setText(0, 0, "x");
    // toData gives the workbook's bytes without a file, so rows can cut them.
    const QByteArray xls = book.toData();
    QTest::newRow("cut .xls") << "kesik.xls" << xls.left(700) << "okunamadı";
    QTest::newRow("compound file header only")
        << "bos.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") << "okunamadı";
    // The bytes go unused for this name: damagedFilesAreRefused writes a real zip holding only
    // docProps/app.xml.
    QTest::newRow("zip without a workbook") << "bos.xlsx" << QByteArray() << "okunamadı";
    QTest::newRow("cut zip") << "kesik.xlsx" << QByteArray("PK\x03\x04\x14\0\0\0") << "okunamadı";
    // Text content behind an .xls name gets a message naming the accepted formats instead of a
    // read failure.
    QTest::newRow("text named .xls") << "metin.xls" << QByteArray("TARİH;TUTAR")
                                     << "Excel çalışma kitabı (.xls, .xlsx) ya da CSV";
    // An empty name makes the test use yok.xls, which no row writes.
    QTest::newRow("missing file") << "" << QByteArray() << "açılamadı";
    // A worksheet part whose compressed data breaks off: the XML reader once waited for more.
    QFile damaged(QString(PELVORA_FIXTURES) + "/import/damaged-entry.xlsx");
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QTest::newRow("damaged worksheet part") << "bozuk.xlsx" << damaged.readAll() << "okunamadı";
    // A workbook on which freexl reads outside its buffers, found by fuzzing.
    QFile overread(QString(PELVORA_FIXTURES) + "/import/freexl-overread.xls");
    QVERIFY(overread.open(QIODevice::ReadOnly));
    QTest::newRow("freexl over-read") << "asim.xls" << overread.readAll() << "okunamadı";
}

// Whatever ends the .xls reader's child program other than a whole answer is a refusal of the
// file, and the reading program goes on.
void TestSpreadsheet::xlsReaderFailuresAreRefusals_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("crash") << "kill -SEGV $$"
                           << "okunamadı: dosya bozuk";
    // The one-second limit set at setXlsReader ends the 30-second sleep; exec makes the sleep the
    // child itself.
    QTest::newRow("hang") << "exec sleep 30"
                          << "1 saniyede okunup bitmedi";
    QTest::newRow("no answer") << "exit 0"
                               << "okunamadı: dosya bozuk";
    // printf writes only the start of a reply and stops.
    QTest::newRow("cut answer") << "printf 'PELVORA-XLS-1\\000\\000\\000\\001'"
                                << "okunamadı: dosya bozuk";
    QTest::newRow("failure") << "exit 3"
                             << "okunamadı: dosya bozuk";
    // An empty script leaves no program file at all.
    QTest::newRow("missing program") << ""
                                     << "yardımcı program bulunamadı";
}

void TestSpreadsheet::xlsReaderFailuresAreRefusals()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    Xls::Workbook book;
    book.addSheet("Ekstre").setText(0, 0, "x");
    const QString path = m_folder.file("ekstre.xls");
    QVERIFY(Fixtures::writeBytes(path, book.toData()));
    const QString program = m_folder.file("okuyucu.sh");
    // Removes the script an earlier row left, so the missing-program row really finds none.
    QFile::remove(program);
    if (!script.isEmpty()) {
        QVERIFY(Fixtures::writeBytes(program, "#!/bin/sh\n" + script.toUtf8() + "\n"));
        // Owner read and execute permission let the shell run the script.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    }
    // The second argument is the time limit in seconds, which the hang row's message reports as 1.
    Spreadsheet::setXlsReader(program, 1);
    // Puts the default reader back even when a QVERIFY or QFAIL leaves early, so later tests read
    // .xls with the real reader.
    const auto restore = qScopeGuard([] { Spreadsheet::setXlsReader({}); });
    try {
        Spreadsheet::read(path);
        QFAIL("the file was read");
    } catch (const Spreadsheet::Error &error) {
        QVERIFY2(error.displayText().contains(message), qPrintable(error.displayText()));
    }
}

void TestSpreadsheet::damagedFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Rows with an empty name write nothing; the one named bos.xlsx writes a zip instead of its
    // bytes.
    QString path = m_folder.file(name.isEmpty() ? "yok.xls" : name);
    if (name == "bos.xlsx")
        QVERIFY(Fixtures::writeZip(path, {{"docProps/app.xml", "<x/>"}}));
    else if (!name.isEmpty())
        QVERIFY(Fixtures::writeBytes(path, bytes));
    try {
        Spreadsheet::read(path);
        QFAIL("the file was read");
    } catch (const Spreadsheet::Error &error) {
        QVERIFY2(error.displayText().contains(message), qPrintable(error.displayText()));
    }
}

// Needs no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
