#pragma once

#include "data/ProgramError.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>

// The first worksheet of a spreadsheet file, read whole: an Excel 97-2003 workbook (.xls,
// through freexl, in a child process: see readXls), an Excel workbook (.xlsx, its XML parts read
// from the zip file) or a CSV file as Turkish spreadsheet programs write it (";" or "," between
// fields, Windows-1254 or UTF-8 with or without a byte order mark, quoted fields that may hold line
// breaks).
//
// Rows and columns count from 1 (column A). A cell arrives as a number, a date, a time, a date
// with a time, a text, a truth value or empty; workbook dates are read in the workbook's own
// date system (1900 or 1904). Every CSV field is a text.
class Spreadsheet
{
public:
    struct Cell
    {
        enum Kind
        {
            Empty,
            Number,
            Date,
            Time,
            DateTime,
            Text,
            Boolean
        };
        Kind kind = Empty;
        double number = 0; // Number; Boolean as 1 or 0
        QDate date;        // Date, DateTime
        QTime time;        // Time, DateTime
        QString text;      // Text
    };

    // Thrown when a file cannot be read or is not a spreadsheet; the text names the file and
    // says why, in Turkish.
    class Error : public ProgramError
    {
    public:
        using ProgramError::ProgramError;
    };

    // The largest row and column numbers a worksheet can have.
    static constexpr int maximumRows = 1048576;
    static constexpr int maximumColumns = 16384;

    // Reads the first worksheet of the file. The kind is taken from the file's first bytes
    // (an .xls compound file, an .xlsx zip file); any other file whose name ends in .csv or
    // .txt is read as CSV. Throws Spreadsheet::Error.
    static Spreadsheet read(const QString &fileName);
    // Reads an .xls workbook in the child program pelvora-xls, beside the running program:
    // freexl can read outside its buffers on a damaged workbook, and a crash or a hang there
    // must end in a refusal, not in the program's end. The child is stopped after
    // xlsReaderSeconds.
    static Spreadsheet readXls(const QString &fileName);
    // The same read in this process; what the child program runs.
    static Spreadsheet readXlsInProcess(const QString &fileName);
    static Spreadsheet readXlsx(const QString &fileName);
    static Spreadsheet readCsv(const QString &fileName);
    // CSV from bytes already read.
    static Spreadsheet parseCsv(const QByteArray &bytes);

    // The last row that holds a cell or is listed by the file; 0 for an empty worksheet.
    int rowCount() const { return m_rows; }
    // The cell at (row, column); an empty cell outside what the file holds.
    Cell cell(int row, int column) const;

    // The cell as the import hands it to a spending's column: numbers with "," before the
    // decimals and no thousands separators, dates dd.mm.yyyy, times HH:mm:ss, a date with a
    // time both, separated by a space; texts as they are; an empty cell as an empty text.
    static QString text(const Cell &cell);
    // "A" for 1, "Z" for 26, "AA" for 27.
    static QString columnLetters(int column);

    // The child program's answer: the worksheet, or the refusal text of a Spreadsheet::Error.
    // fromAnswer throws the refusal, or Spreadsheet::Error when the bytes are no answer.
    QByteArray toAnswer() const;
    static QByteArray refusalAnswer(const QString &text);
    static Spreadsheet fromAnswer(const QByteArray &answer, const QString &fileName);

    // The child program and its time limit; tests point them elsewhere. An empty program
    // means pelvora-xls in the running program's folder.
    static void setXlsReader(const QString &program, int seconds = xlsReaderSeconds);
    static constexpr int xlsReaderSeconds = 120;

    // Used by the readers.
    void setCell(int row, int column, Cell cell);
    void setRowCount(int rows) { m_rows = std::max(m_rows, rows); }

private:
    static quint64 key(int row, int column) { return quint64(row) << 16 | quint64(column); }

    QHash<quint64, Cell> m_cells;
    int m_rows = 0;
};
