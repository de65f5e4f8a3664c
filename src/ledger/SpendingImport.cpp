/*
 * Converts chosen cells of a worksheet into spending values and hands them to the ledger. run()
 * refuses a bad start row, reads the file through Spreadsheet::read, and rows() checks the
 * settings and converts every selected cell with convert(), which dispatches on the column: dates,
 * a time, an amount or bounded text. Only when every cell of every row converts does
 * Ledger::importSpendings get the list, and the progress callback is asked before the first row
 * and after each stored row. Each refusal message of rows() ends with noneStored, since nothing
 * has reached the database when it is thrown.
 */
#include "SpendingImport.h"

#include "Ledger.h"
#include "data/Columns.h"
#include "data/Formats.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// The amount column holds 18 digits, 2 of them after the comma.
constexpr double amountLimit = 1e16;

// Appended to each refusal of rows(), which comes before the ledger is called.
const QString noneStored = QStringLiteral("Aktarım yapılmadı; hiçbir harcama kaydedilmedi.");

// Seconds are tried first: "14:35:10" fits H:mm:ss, "14:35" fails it and fits H:mm, and "14" fits
// neither and gives nothing.
std::optional<QTime> parseTime(const QString &text)
{
    for (const QString &format : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

// "05.03.2024", optionally followed by a time, as a date and the time when there is one.
bool parseDateTime(const QString &text, QDate &date, std::optional<QTime> &time)
{
    // Only the first space splits date from time, and any text after it must be a time, so
    // "05.03.2024 abc" fails as a whole instead of giving the date alone; with no space `time` is
    // left untouched.
    const qsizetype space = text.indexOf(u' ');
    const std::optional<QDate> day = Formats::parseDate(space < 0 ? text : text.left(space));
    if (!day)
        return false;
    date = *day;
    if (space >= 0) {
        time = parseTime(text.mid(space + 1).trimmed());
        if (!time)
            return false;
    }
    return true;
}

// Every column other than the date, time and amount columns is text: ACIKLAMA takes 500
// characters, IS_YERI_NO, TERMINAL_NO and ONAY_NO take 25.
int textLimit(const QString &column)
{
    return column == Column::Aciklama ? 500 : 25;
}

} // namespace

SpendingImport::Cancelled::Cancelled()
    : ProgramError(QStringLiteral("Aktarım iptal edildi; hiçbir harcama kaydedilmedi."))
{}

const std::array<SpendingImport::Field, SpendingImport::fieldCount> &SpendingImport::fields()
{
    // Its order is the order of Settings::columns, so index i of one names the field of index i of
    // the other.
    static const std::array<Field, fieldCount> list{{
        {Column::Tarih, QStringLiteral("İşlem Tarihi")},
        {Column::Saat, QStringLiteral("İşlem Saati")},
        {Column::Valor, QStringLiteral("Valor")},
        {Column::Harcama, QStringLiteral("İşlem Tutarı")},
        {Column::Aciklama, QStringLiteral("Açıklama")},
        {Column::IsYeriNo, QStringLiteral("İş Yeri No")},
        {Column::TerminalNo, QStringLiteral("Terminal No")},
        {Column::OnayNo, QStringLiteral("Onay No")},
    }};
    return list;
}

std::optional<QString> SpendingImport::startRowRefusal(int startRow)
{
    if (startRow > 0)
        return std::nullopt;
    return QStringLiteral("Aktarım Yapılacak Kayıt Sayısını Seçiniz !");
}

std::optional<QVariant> SpendingImport::convert(const QString &column, const QString &text,
                                                QString *reason)
{
    const auto refuse = [&](const QString &why) -> std::optional<QVariant> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QString trimmed = text.trimmed();
    // A date cell may carry a time, as Spreadsheet::text writes date-time cells; the time must
    // still parse, but only the date is kept.
    if (column == Column::Tarih || column == Column::Valor) {
        if (trimmed.isEmpty())
            return QVariant();
        QDate date;
        std::optional<QTime> time;
        if (!parseDateTime(trimmed, date, time))
            return refuse(QStringLiteral("Tarih gün.ay.yıl olarak yazılmalı (05.03.2024)."));
        return QVariant(date);
    }
    if (column == Column::Saat) {
        if (trimmed.isEmpty())
            return QVariant();
        // A bare time is tried first; otherwise a date followed by a time counts and its time is
        // kept, while a date alone is refused because `time` stays empty.
        std::optional<QTime> time = parseTime(trimmed);
        QDate date;
        if (!time && !(parseDateTime(trimmed, date, time) && time))
            return refuse(QStringLiteral("Saat saat:dakika ya da saat:dakika:saniye olarak "
                                         "yazılmalı (14:35)."));
        return QVariant(*time);
    }
    if (column == Column::Harcama) {
        if (trimmed.isEmpty())
            return QVariant();
        // Digits with an optional comma part or a comma-led fraction, an optional sign and
        // exponent; no dot and no thousands separator, so "1234,50" becomes 1234.5 while
        // "1.234,50" and "12 345" are refused. Spreadsheet::text writes numbers in this form, 1e16
        // as "1e+16".
        static const QRegularExpression pattern(
            QStringLiteral("^[-+]?(\\d+(,\\d*)?|,\\d+)([eE][-+]?\\d+)?$"));
        bool ok = pattern.match(trimmed).hasMatch();
        const double amount = ok ? QString(trimmed).replace(u',', u'.').toDouble(&ok) : 0;
        if (!ok)
            return refuse(QStringLiteral("Tutar binlik ayırıcı olmadan, kuruştan önce virgülle "
                                         "yazılmalı (1234,50)."));
        // A magnitude of 1e16 or more, or an infinity from a huge exponent, cannot fit the column:
        // "123456789012345,5" passes and "1e+16" is refused.
        if (!std::isfinite(amount) || std::abs(amount) >= amountLimit)
            return refuse(QStringLiteral("Tutar en fazla 16 basamak olabilir (kuruştan önce)."));
        return QVariant(amount);
    }
    // Text columns use the cell as read, not trimmed: only a truly empty text is null, and the
    // length limit counts surrounding spaces too.
    if (text.isEmpty())
        return QVariant();
    if (text.size() > textLimit(column))
        return refuse(QStringLiteral("Bu alan en fazla %1 karakter alır, hücrede %2 karakter var.")
                          .arg(textLimit(column))
                          .arg(text.size()));
    return QVariant(text);
}

QList<QVariantMap> SpendingImport::rows(const Spreadsheet &sheet, const Settings &settings)
{
    QList<QVariantMap> result;
    // An end row before the start row yields no rows without checking anything else, so run() then
    // returns 0.
    if (settings.endRow < settings.startRow)
        return result;
    if (const std::optional<QString> refusal = startRowRefusal(settings.startRow))
        throw Error(*refusal);
    for (int i = 0; i < fieldCount; ++i) {
        const int column = settings.columns[size_t(i)];
        // Each column number must be -1 or within 1 to maximumColumns; 0 or -2 is refused here,
        // before any cell is read.
        if (column == -1 || (column >= 1 && column <= Spreadsheet::maximumColumns))
            continue;
        throw Error(QStringLiteral("%1 için kolon numarası %2 olamaz: kolonlar 1'den (A) %3'e "
                                   "kadar sayılır; aktarılmayacak alan -1 olarak "
                                   "bırakılır.\n%4")
                        .arg(fields()[size_t(i)].name)
                        .arg(column)
                        .arg(Spreadsheet::maximumColumns)
                        .arg(noneStored));
    }
    // Checked once for the whole range, so a short worksheet is refused before any cell is
    // converted.
    if (settings.endRow > sheet.rowCount())
        throw Error(QStringLiteral("Çalışma sayfası %1 satır; bitiş satırı %2 olamaz.\n%3")
                        .arg(sheet.rowCount())
                        .arg(settings.endRow)
                        .arg(noneStored));

    result.reserve(settings.endRow - settings.startRow + 1);
    for (int row = settings.startRow; row <= settings.endRow; ++row) {
        QVariantMap values;
        for (int i = 0; i < fieldCount; ++i) {
            const int column = settings.columns[size_t(i)];
            if (column == -1)
                continue;
            const Field &field = fields()[size_t(i)];
            // The cell becomes text first, so a numeric or date cell passes the same conversion as
            // a typed one.
            const QString text = Spreadsheet::text(sheet.cell(row, column));
            QString reason;
            const std::optional<QVariant> value = convert(field.column, text, &reason);
            if (!value)
                throw Error(QStringLiteral("%1. satır, %2 kolonu (%3. kolon), %4: \"%5\" "
                                           "okunamadı. %6\n%7")
                                .arg(row)
                                .arg(Spreadsheet::columnLetters(column))
                                .arg(column)
                                .arg(field.name, text, reason, noneStored));
            // Null values are left out, so a row's map holds only columns that have a value; an
            // all-empty row gives an empty map but still counts as a row.
            if (!value->isNull())
                values.insert(field.column, *value);
        }
        result.append(values);
    }
    return result;
}

qsizetype SpendingImport::run(Ledger &ledger, const QString &fileName, const Settings &settings,
                              const Progress &progress)
{
    // Checked again here so a bad start row is refused before the file is opened.
    if (const std::optional<QString> refusal = startRowRefusal(settings.startRow))
        throw Error(*refusal);
    const QList<QVariantMap> values = rows(Spreadsheet::read(fileName), settings);
    const qsizetype total = values.size();
    // Asked once before storing begins, so the caller can stop with the total known and nothing
    // stored.
    if (progress && !progress(0, total))
        throw Cancelled();
    // Cancelled thrown inside the callback leaves through importSpendings, which then keeps none
    // of the import.
    ledger.importSpendings(values, [&](qsizetype stored) {
        if (progress && !progress(stored, total))
            throw Cancelled();
    });
    // The number of converted rows, counting every row of the range, empty ones included.
    return total;
}
