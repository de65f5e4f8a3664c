/*
 * Reads an Excel 97-2003 workbook with freexl, either in this process or through a child program
 * that runs that read and answers on its standard output. The child turns its worksheet into a
 * byte answer with toAnswer, or turns its refusal text into one with refusalAnswer. readXls
 * collects those bytes and rebuilds the worksheet with fromAnswer, which throws when the answer is
 * a refusal. Both sides write the answer with QDataStream version Qt_6_0, so the field order and
 * encoding in toAnswer and fromAnswer must change together. The child program's path and time
 * limit are file-wide state that setXlsReader sets and readXls reads.
 */
#include "Spreadsheet.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <freexl.h>
#include <memory>

namespace {

// The refusal used whenever the workbook itself cannot be read, including an answer from the child
// that cannot be decoded.
QString notReadable(const QString &fileName)
{
    return QStringLiteral("\"%1\" okunamadı: dosya bozuk ya da bir Excel 97-2003 çalışma kitabı "
                          "(.xls) değil.")
        .arg(QDir::toNativeSeparators(fileName));
}

// The deleter for the freexl handle held by a std::unique_ptr; unique_ptr calls it only for a
// non-null handle.
struct Closer
{
    void operator()(const void *handle) const { freexl_close(handle); }
};

// The child program's answer starts with these bytes and a kind: a worksheet or a refusal.
const QByteArray answerMark = QByteArrayLiteral("PELVORA-XLS-1");
enum AnswerKind : quint8
{
    WorksheetAnswer = 0,
    RefusalAnswer = 1
};

// An empty program means the default path next to the running program (see readerProgram); the
// limit is in seconds.
QString xlsReaderProgram;
int xlsReaderLimit = Spreadsheet::xlsReaderSeconds;

QString readerProgram()
{
    if (!xlsReaderProgram.isEmpty())
        return xlsReaderProgram;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pelvora-xls");
}

} // namespace

void Spreadsheet::setXlsReader(const QString &program, int seconds)
{
    xlsReaderProgram = program;
    xlsReaderLimit = seconds;
}

// The worksheet answer is the mark, the kind byte, the row count as qint32, the cell count as
// qint64, and then each stored cell as its key, kind, number, date, time and text, in that order.
QByteArray Spreadsheet::toAnswer() const
{
    QByteArray answer;
    QDataStream out(&answer, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(answerMark.constData(), int(answerMark.size()));
    out << quint8(WorksheetAnswer) << qint32(m_rows) << qint64(m_cells.size());
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const Cell &cell = it.value();
        out << it.key() << quint8(cell.kind) << cell.number << cell.date << cell.time << cell.text;
    }
    return answer;
}

// The refusal answer is the mark, the kind byte and the refusal text, with nothing after it.
QByteArray Spreadsheet::refusalAnswer(const QString &text)
{
    QByteArray answer;
    QDataStream out(&answer, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(answerMark.constData(), int(answerMark.size()));
    out << quint8(RefusalAnswer) << text;
    return answer;
}

Spreadsheet Spreadsheet::fromAnswer(const QByteArray &answer, const QString &fileName)
{
    QDataStream in(answer);
    in.setVersion(QDataStream::Qt_6_0);
    // The mark is read as raw bytes before anything else, so output that is not an answer is
    // refused before any field is decoded.
    QByteArray mark(answerMark.size(), Qt::Uninitialized);
    quint8 kind = 0;
    if (in.readRawData(mark.data(), int(mark.size())) != mark.size() || mark != answerMark)
        throw Error(notReadable(fileName));
    in >> kind;
    if (kind == RefusalAnswer) {
        QString text;
        in >> text;
        // An empty or truncated refusal text falls back to the general refusal for the file.
        throw Error(in.status() == QDataStream::Ok && !text.isEmpty() ? text
                                                                      : notReadable(fileName));
    }
    qint32 rows = 0;
    qint64 cells = 0;
    in >> rows >> cells;
    // Each cell takes more than one byte of the answer, so a count larger than the answer's size
    // cannot be real; this bound also limits how much reserve below allocates.
    if (kind != WorksheetAnswer || in.status() != QDataStream::Ok || rows < 0 ||
        rows > maximumRows || cells < 0 || cells > qint64(answer.size()))
        throw Error(notReadable(fileName));
    Spreadsheet sheet;
    sheet.setRowCount(rows);
    sheet.m_cells.reserve(cells);
    for (qint64 i = 0; i < cells; ++i) {
        quint64 key = 0;
        quint8 cellKind = 0;
        Cell cell;
        in >> key >> cellKind >> cell.number >> cell.date >> cell.time >> cell.text;
        if (in.status() != QDataStream::Ok || cellKind > Cell::Boolean)
            throw Error(notReadable(fileName));
        cell.kind = Cell::Kind(cellKind);
        // The key holds the row above bit 16 and the column in the low 16 bits; for example, row 3
        // and column 2 give 3 << 16 | 2 = 196610, which splits back into 3 and 2.
        sheet.setCell(int(key >> 16), int(key & 0xFFFF), std::move(cell));
    }
    return sheet;
}

// The child gets the file name as its only argument, never through a shell, and answers on its
// standard output. Whatever else ends it (a crash, the time limit, a cut answer) is a refusal
// of the file.
Spreadsheet Spreadsheet::readXls(const QString &fileName)
{
    const QString program = readerProgram();
    if (!QFileInfo(program).isExecutable())
        throw Error(QStringLiteral("Excel 97-2003 çalışma kitaplarını okuyan yardımcı program "
                                   "bulunamadı: \"%1\". Programı yeniden kurun.")
                        .arg(QDir::toNativeSeparators(program)));
    QProcess child;
    // The child's error output is discarded, so only standard output forms the answer.
    child.setStandardErrorFile(QProcess::nullDevice());
    // The absolute path is passed so the result does not depend on the working directory the child
    // starts in.
    child.start(program, {QFileInfo(fileName).absoluteFilePath()}, QIODevice::ReadOnly);
    if (!child.waitForStarted())
        throw Error(QStringLiteral("Excel 97-2003 okuyucusu \"%1\" başlatılamadı: %2")
                        .arg(QDir::toNativeSeparators(program), child.errorString()));
    child.closeWriteChannel();
    QByteArray answer;
    // One deadline covers the whole read, no matter how many times the loop below waits.
    const QDeadlineTimer deadline{std::chrono::seconds(xlsReaderLimit)};
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Each wait lasts at most one second, and the output is read on every turn, so the answer
        // keeps being collected while the child is still writing.
        child.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        answer += child.readAllStandardOutput();
    }
    // The child is still running, so the deadline expired: it is killed and waited for before the
    // refusal is thrown.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        throw Error(QStringLiteral("\"%1\" okunamadı: %2 saniyede okunup bitmedi; dosya bozuk "
                                   "olabilir.")
                        .arg(QDir::toNativeSeparators(fileName))
                        .arg(xlsReaderLimit));
    }
    // Collects whatever output arrived between the last read and the child's exit.
    answer += child.readAllStandardOutput();
    // A crash or a nonzero exit is a refusal even when some output arrived, because a cut answer
    // must not be decoded as a worksheet.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw Error(notReadable(fileName));
    return fromAnswer(answer, fileName);
}

// freexl gives dates and times as texts "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" and "HH:MM:SS",
// already counted in the workbook's own date system.
Spreadsheet Spreadsheet::readXlsInProcess(const QString &fileName)
{
    const void *raw = nullptr;
    const int status = freexl_open(QFile::encodeName(fileName).constData(), &raw);
    // The handle is owned before the status is checked, so it is closed on every path, including
    // the throws below.
    std::unique_ptr<const void, Closer> handle(raw);
    if (status != FREEXL_OK || !raw)
        throw Error(notReadable(fileName));
    unsigned sheets = 0;
    // Only the first worksheet (index 0) is read; a workbook with no sheets is refused.
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(raw, 0) != FREEXL_OK)
        throw Error(notReadable(fileName));
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK)
        throw Error(notReadable(fileName));

    Spreadsheet sheet;
    // freexl counts rows and columns from 0; rows beyond maximumRows are left out, both from the
    // row count and from the loop below.
    sheet.setRowCount(int(std::min<unsigned>(rows, maximumRows)));
    for (unsigned row = 0; row < rows && row < unsigned(maximumRows); ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            // Any cell that freexl cannot return refuses the whole workbook rather than leaving a
            // hole in it.
            if (freexl_get_cell_value(raw, row, column, &value) != FREEXL_OK)
                throw Error(notReadable(fileName));
            Cell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = Cell::Number;
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = Cell::Number;
                cell.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = Cell::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                cell.kind = Cell::Date;
                cell.date = QDate::fromString(QString::fromLatin1(value.value.text_value),
                                              QStringLiteral("yyyy-MM-dd"));
                break;
            case FREEXL_CELL_DATETIME: {
                const QString stamp = QString::fromLatin1(value.value.text_value);
                cell.kind = Cell::DateTime;
                cell.date = QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
                cell.time = QTime::fromString(stamp.mid(11), QStringLiteral("HH:mm:ss"));
                break;
            }
            case FREEXL_CELL_TIME:
                cell.kind = Cell::Time;
                cell.time = QTime::fromString(QString::fromLatin1(value.value.text_value),
                                              QStringLiteral("HH:mm:ss"));
                break;
            // Cells of any other type, such as empty ones, are not stored; cell() reports them as
            // empty.
            default:
                continue;
            }
            // A date or time text that does not match the expected pattern refuses the workbook
            // instead of storing an invalid value.
            if ((cell.kind == Cell::Date || cell.kind == Cell::DateTime) && !cell.date.isValid())
                throw Error(notReadable(fileName));
            if ((cell.kind == Cell::Time || cell.kind == Cell::DateTime) && !cell.time.isValid())
                throw Error(notReadable(fileName));
            // Shifts freexl's 0-based position to the 1-based rows and columns of Spreadsheet.
            sheet.setCell(int(row) + 1, int(column) + 1, std::move(cell));
        }
    }
    return sheet;
}
