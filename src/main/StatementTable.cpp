/*
 * Builds the rows of the statement table in one of two ways. PerCard runs four aggregate queries
 * per card through the module's general-purpose datasets. SetBased reads two grouped result sets
 * once and sums them per card in whole cents. Both ways start from the card list that build()
 * opens in Tbl_Kart_Rapor. Each row gets its dates from StatementCalendar through cardRow and
 * fillDates, its amounts from the queries, and its statement amount and open limit from finishRow.
 * fieldValue, fields and load then turn the rows into Tbl_Uyari's columns in Field order.
 */
#include "StatementTable.h"

#include "calendar/StatementCalendar.h"
#include "data/CardDays.h"
#include "data/Columns.h"
#include "data/Dataset.h"
#include "data/TFrm_DataModule.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Mode = StatementTable::Mode;

// The statements of the per-card queries, as the general-purpose datasets keep them.
QStringList cardListSql(Mode mode)
{
    // MainOnly leaves out cards with EK_KART_ID set; its statements below match movements by
    // asil_kart_id instead of kart_id.
    if (mode == Mode::MainAndSupplementary)
        return {QStringLiteral("select * from kredi_karti where aktif=1")};
    return {QStringLiteral("select * from kredi_karti  "),
            QStringLiteral("WHERE aktif=1 and EK_KART_ID IS NULL")};
}

// This is the first line shared by the before-period and overall balance statements. COALESCE
// makes the balance 0 rather than null when no movement matches.
const QString balanceLine = QStringLiteral(
    "SELECT (COALESCE(SUM(HARCAMA),0) - COALESCE(SUM(ODEME),0)) BAKIYE FROM KREDI_KART_HAREKET");

QStringList balanceBeforeSql(Mode mode)
{
    // A null TARIH_DEGER, meaning the card has no previous cut-off, matches no row, so the balance
    // comes back as 0.
    return {balanceLine,
            mode == Mode::MainAndSupplementary
                ? QStringLiteral(" WHERE kart_id=:ID_NO AND TARIH <:TARIH_DEGER")
                : QStringLiteral(" WHERE asil_kart_id=:ID_NO AND TARIH <:TARIH_DEGER")};
}

QStringList periodSql(Mode mode)
{
    // Both ends of the period are inclusive: a movement dated on the previous cut-off or on the
    // cut-off itself counts in the period.
    return {QStringLiteral(
                "SELECT COALESCE(SUM(HARCAMA),0) AS HARCAMA , COALESCE(SUM(ODEME),0) AS ODEME"),
            mode == Mode::MainAndSupplementary
                ? QStringLiteral("FROM KREDI_KART_HAREKET  WHERE (KART_ID=:ID_NO) AND (TARIH "
                                 ">=:TARIH1 and TARIH <=:TARIH2)")
                : QStringLiteral("FROM KREDI_KART_HAREKET  WHERE (asil_KART_ID=:ID_NO) AND (TARIH "
                                 ">=:TARIH1 and TARIH <=:TARIH2)")};
}

QStringList overallSql(Mode mode)
{
    // There is no date filter here: every movement whose kart_id (asil_kart_id in MainOnly) is the
    // card's id counts.
    return {balanceLine, mode == Mode::MainAndSupplementary
                             ? QStringLiteral(" WHERE kart_id=:ID_NO")
                             : QStringLiteral(" WHERE asil_kart_id=:ID_NO")};
}

QStringList instalmentSql()
{
    // Instalments are matched by kart_id in both modes. Only those with a value date strictly
    // after the period's start count, and a null start matches none.
    return {QStringLiteral("SELECT COALESCE(SUM(HARCAMA),0) TAKSIT FROM kredi_kart_harcama"),
            QStringLiteral(" WHERE kart_id=:ID_NO and TAKSIT_ID >0 AND VALOR >:TARIH_DEGER")};
}

QVariant dateOrNull(const QDate &date)
{
    // An invalid date becomes a null value, so statements and fields receive null rather than an
    // invalid QDate.
    return date.isValid() ? QVariant(date) : QVariant();
}

// Replaces the statement, sets the parameters and opens the dataset.
void setStatement(Dataset &dataset, const QStringList &lines, const QVariantMap &parameters,
                  bool open)
{
    dataset.setSelectSql(lines);
    // Parameter keys are the placeholder names without the colon, for example ID_NO for :ID_NO.
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        dataset.setParameter(it.key(), it.value());
    // With open false, the dataset only receives the new statement and its parameters and is not
    // reopened. queryCard relies on this to leave a dataset holding the last card's statement.
    if (open) {
        dataset.prepare();
        dataset.open();
    }
}

// Sums are added as whole cents and turned back into the double nearest to the decimal value,
// as the database layer reads a NUMERIC(18,2), so that they equal the sums the database
// computes.
qint64 toCents(double amount)
{
    // Rounding, not truncation, is used. In a double, 19.99 * 100 is 1998.9999999999998, and
    // llround gives 1999. Adding 10 and 20 cents then gives exactly 0.3 back, where 0.1 + 0.2 in
    // doubles would not.
    return qint64(std::llround(amount * 100.0));
}

double fromCents(qint64 cents)
{
    // Division by 100 gives the double nearest to the decimal value: 1999 becomes 19.99.
    return double(cents) / 100.0;
}

// One row of a grouped read: the amounts of a single key on a single date.
struct DaySums
{
    qint64 day = 0; // Julian day; meaningless without hasDate
    bool hasDate = false;
    qint64 first = 0;  // cents: spendings, or the instalments of the day
    qint64 second = 0; // cents: payments
};

using SumsByCard = QHash<qint64, std::vector<DaySums>>;

// Reads a grouped statement "key, date, amount[, amount]" into per-card day sums.
SumsByCard readDaySums(Dataset &dataset)
{
    SumsByCard sums;
    const int columns = dataset.fieldCount();
    for (int row = 0; row < dataset.recordCount(); ++row) {
        const QVariant key = dataset.value(row, 0);
        // A null key matches no card id, just as the per-card `=:ID_NO` would not, so the row is
        // skipped.
        if (key.isNull())
            continue;
        const QVariant date = dataset.value(row, 1);
        DaySums day;
        // A null date is kept rather than dropped: the row still counts in the overall balance,
        // but never in a period.
        day.hasDate = !date.isNull();
        if (day.hasDate)
            day.day = date.toDate().toJulianDay();
        day.first = toCents(dataset.value(row, 2).toDouble());
        // The instalment read has only three columns, so there `second` stays 0.
        if (columns > 3)
            day.second = toCents(dataset.value(row, 3).toDouble());
        // A card's days keep the order the database returned them in; the sums do not depend on
        // that order.
        sums[key.toLongLong()].push_back(day);
    }
    return sums;
}

// Fills a row's dates and day counts from the calendar; returns whether the counts belong in
// the row (mode MainAndSupplementary only).
void fillDates(StatementTable::Row &row, Mode mode, std::optional<int> cutOffDay,
               std::optional<int> dueDay, const QDate &today)
{
    using Calendar = StatementCalendar;
    // Without an open statement (no usable days), the cut-off, the previous cut-off and the
    // cut-off text stay unset.
    if (const auto statement = Calendar::openStatement(cutOffDay, dueDay, today)) {
        row.cutOff = statement->cutOff;
        row.previousCutOff = statement->previousCutOff;
        // The text is filled in both modes, but only MainAndSupplementary also stores the number
        // that goes out as HESAP_KESIM_DEGER.
        if (statement->daysLeft) {
            row.cutOffDaysText =
                Calendar::daysLeftText(Calendar::DateKind::CutOff, statement->daysLeft);
            if (mode == Mode::MainAndSupplementary)
                row.cutOffDaysLeft = statement->daysLeft;
        }
    }
    // The due date comes from the due day alone, independent of whether an open statement was
    // found.
    if (const auto due = Calendar::nextOccurrence(dueDay, today)) {
        row.dueDate = due->date;
        row.dueDaysText = Calendar::daysLeftText(Calendar::DateKind::Due, due->daysLeft);
        if (mode == Mode::MainAndSupplementary)
            row.dueDaysLeft = due->daysLeft;
    }
}

StatementTable::Row cardRow(Dataset &cards, int index, Mode mode, const QDate &today)
{
    const auto field = [&](const QString &name) {
        return cards.value(index, cards.fieldIndex(name));
    };
    StatementTable::Row row;
    row.description = field(Column::KartAciklama).toString();
    row.cardNumber = field(Column::KartNo).toString();
    row.holder = field(Column::KartSahibi).toString();
    const QVariant limit = field(Column::KartLimiti);
    // A null limit leaves the optional empty; finishRow then counts it as 0.
    if (!limit.isNull())
        row.limit = limit.toDouble();
    row.cardId = field(Column::Id).toLongLong();
    const CardDays days = CardDays::of(cards, index);
    fillDates(row, mode, days.cutOff, days.due, today);
    return row;
}

void finishRow(StatementTable::Row &row)
{
    // Example: a previous balance of 500, spendings of 200 and payments of 150 give a statement
    // amount of 550.
    row.statementAmount = row.previousBalance + row.spendings - row.payments;
    // Example: a limit of 10000 with an overall balance of 1200 gives an open limit of 8800. A
    // card without a limit gives -1200.
    row.openLimit = row.limit.value_or(0) - row.overallBalance;
}

double firstValue(Dataset &dataset, const char *field)
{
    // An aggregate query returns one row, read at the current row; a dataset with no rows reads as
    // 0.
    return dataset.isEmpty() ? 0 : dataset.value(QLatin1String(field)).toDouble();
}

// The queries for one card, on the datasets that keep them.
void queryCard(TFrm_DataModule &module, Mode mode, StatementTable::Row &row, bool openAll)
{
    const QVariant id = row.cardId;
    // These are null when the card has no period. The balance before, the period sums and the
    // instalments then come back as 0, matching the hasPeriod check of the set-based loop.
    const QVariant from = dateOrNull(row.previousCutOff);
    const QVariant to = dateOrNull(row.cutOff);
    // Tbl_Rapor and Tbl_Rapor_Ozet are opened only with openAll, while Tbl_Rapor_Ust and
    // Tbl_Rapor_Alt are always opened. buildSetBased's final call depends on this to leave just
    // those two open.
    setStatement(module.Tbl_Rapor, balanceBeforeSql(mode),
                 {{QStringLiteral("ID_NO"), id}, {QStringLiteral("TARIH_DEGER"), from}}, openAll);
    setStatement(module.Tbl_Rapor_Ozet, periodSql(mode),
                 {{QStringLiteral("ID_NO"), id},
                  {QStringLiteral("TARIH1"), from},
                  {QStringLiteral("TARIH2"), to}},
                 openAll);
    setStatement(module.Tbl_Rapor_Ust, overallSql(mode), {{QStringLiteral("ID_NO"), id}}, true);
    setStatement(module.Tbl_Rapor_Alt, instalmentSql(),
                 {{QStringLiteral("ID_NO"), id}, {QStringLiteral("TARIH_DEGER"), from}}, true);
}

void buildPerCard(TFrm_DataModule &module, Mode mode, const QDate &today,
                  QList<StatementTable::Row> &table)
{
    Dataset &cards = module.Tbl_Kart_Rapor;
    for (int index = 0; index < cards.recordCount(); ++index) {
        StatementTable::Row row = cardRow(cards, index, mode, today);
        // Each card prepares and opens all four statements anew, so the work grows by four queries
        // per card.
        queryCard(module, mode, row, true);
        // The values are read right after queryCard, before the next card replaces the statements.
        row.previousBalance = firstValue(module.Tbl_Rapor, "BAKIYE");
        row.spendings = firstValue(module.Tbl_Rapor_Ozet, "HARCAMA");
        row.payments = firstValue(module.Tbl_Rapor_Ozet, "ODEME");
        row.instalments = firstValue(module.Tbl_Rapor_Alt, "TAKSIT");
        row.overallBalance = firstValue(module.Tbl_Rapor_Ust, "BAKIYE");
        finishRow(row);
        table.append(row);
    }
}

void buildSetBased(TFrm_DataModule &module, Mode mode, const QDate &today,
                   QList<StatementTable::Row> &table)
{
    Dataset &cards = module.Tbl_Kart_Rapor;
    // With no cards, the table stays empty and the datasets are left as they are. This also keeps
    // the final queryCard from taking table.last() of an empty list.
    if (cards.isEmpty())
        return;

    // Movements per card (or per main card) and date, read in one pass of the movement table;
    // the movements of a day are summed by the database, the days of a period here.
    const QString key = mode == Mode::MainAndSupplementary ? Column::KartId : Column::AsilKartId;
    // There is no WHERE clause: every movement of every card is read once, grouped by card (or
    // main card) and date. The loop below therefore needs no further query.
    setStatement(
        module.Tbl_Rapor_Ozet,
        {QStringLiteral("SELECT %1 AS ID_NO, TARIH, COALESCE(SUM(HARCAMA),0) AS HARCAMA,").arg(key),
         QStringLiteral("COALESCE(SUM(ODEME),0) AS ODEME FROM KREDI_KART_HAREKET"),
         QStringLiteral("GROUP BY %1, TARIH").arg(key)},
        {}, true);
    const SumsByCard movements = readDaySums(module.Tbl_Rapor_Ozet);
    // Closed right away: the sums now live in `movements`, and the dataset is free for the final
    // queryCard.
    module.Tbl_Rapor_Ozet.close();
    // Instalments per card and value date; always by the card itself.
    setStatement(
        module.Tbl_Rapor_Alt,
        {QStringLiteral("SELECT KART_ID AS ID_NO, VALOR, COALESCE(SUM(HARCAMA),0) AS TAKSIT"),
         QStringLiteral("FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID > 0"),
         QStringLiteral("GROUP BY KART_ID, VALOR")},
        {}, true);
    const SumsByCard instalments = readDaySums(module.Tbl_Rapor_Alt);
    module.Tbl_Rapor_Alt.close();

    // Each card looks up only its own day sums in the two hashes; a card with no entries gets an
    // empty list and all amounts 0.
    for (int index = 0; index < cards.recordCount(); ++index) {
        StatementTable::Row row = cardRow(cards, index, mode, today);
        const bool hasPeriod = row.previousCutOff.isValid();
        const qint64 from = row.previousCutOff.toJulianDay();
        const qint64 to = row.cutOff.toJulianDay();
        qint64 before = 0, spent = 0, paid = 0, overall = 0, due = 0;
        // Take a period from the 15th of one month to the 14th of the next. A day on the 10th with
        // 100 spent adds 100 to `before` and to `overall`. A day on the 20th with 50 spent and 30
        // paid adds 50 and 30 to the period and 20 to `overall`. A day after the 14th adds only to
        // `overall`.
        for (const DaySums &day : movements.value(row.cardId)) {
            overall += day.first - day.second;
            // Without a previous cut-off, or for an undated day, only the overall balance grows,
            // just as null comparisons match nothing in the per-card statements.
            if (!hasPeriod || !day.hasDate)
                continue;
            // The comparison is strictly before the start, so the start day itself falls in the
            // period, exactly as TARIH <:TARIH_DEGER and >=:TARIH1 split it.
            if (day.day < from)
                before += day.first - day.second;
            if (day.day >= from && day.day <= to) {
                spent += day.first;
                paid += day.second;
            }
        }
        for (const DaySums &day : instalments.value(row.cardId))
            if (hasPeriod && day.hasDate && day.day > from)
                due += day.first;
        // Cents turn back into doubles only once, after all the days have been added.
        row.previousBalance = fromCents(before);
        row.spendings = fromCents(spent);
        row.payments = fromCents(paid);
        row.overallBalance = fromCents(overall);
        row.instalments = fromCents(due);
        finishRow(row);
        table.append(row);
    }

    // Leave the general-purpose datasets as the per-card queries leave them: with the last
    // card's statements, the overall balance and the instalments open.
    queryCard(module, mode, table.last(), false);
}

} // namespace

void StatementTable::build(TFrm_DataModule &module, Mode mode, const QDate &today,
                           QList<Row> &table, Method method)
{
    Dataset &cards = module.Tbl_Kart_Rapor;
    // An error while opening the card list leaves `table` as it was, because clearing comes after.
    setStatement(cards, cardListSql(mode), {}, true);
    table.clear();
    // Only these three are closed; Tbl_Rapor_Ust and Tbl_Rapor_Alt stay open with the last card's
    // statements.
    const auto closeAll = [&module] {
        module.Tbl_Kart_Rapor.close();
        module.Tbl_Rapor.close();
        module.Tbl_Rapor_Ozet.close();
    };
    try {
        if (method == Method::PerCard)
            buildPerCard(module, mode, today, table);
        else
            buildSetBased(module, mode, today, table);
    } catch (...) {
        // On an error the datasets are closed, the rows appended so far stay in `table`, and the
        // error goes on to the caller.
        closeAll();
        throw;
    }
    closeAll();
}

void StatementTable::sortByCutOff(QList<Row> &table)
{
    // Invalid dates sort before valid ones. Two invalid dates compare as equal, so stable_sort
    // keeps their build order.
    std::stable_sort(table.begin(), table.end(), [](const Row &a, const Row &b) {
        if (a.cutOff.isValid() != b.cutOff.isValid())
            return !a.cutOff.isValid();
        return a.cutOff < b.cutOff;
    });
}

QString StatementTable::fieldName(int field)
{
    // The names follow the Field enum one to one; a new field needs its name at the same position
    // here.
    static const QStringList names = {QStringLiteral("KART_ACIKLAMA"),
                                      QStringLiteral("KART_NO"),
                                      QStringLiteral("KART_SAHIBI"),
                                      QStringLiteral("KART_LIMITI"),
                                      QStringLiteral("HARCAMA"),
                                      QStringLiteral("ODEME"),
                                      QStringLiteral("BAKIYE"),
                                      QStringLiteral("ACIKLIMIT"),
                                      QStringLiteral("SON_ODEME"),
                                      QStringLiteral("SON_ODEME_GUN"),
                                      QStringLiteral("HESAP_KESIM"),
                                      QStringLiteral("HESAP_KESIM_GUN"),
                                      QStringLiteral("ONCEKI_BAKIYE"),
                                      QStringLiteral("KART_ID"),
                                      QStringLiteral("GENEL_BAKIYE"),
                                      QStringLiteral("TAKSIT"),
                                      QStringLiteral("ONCEKI_HESAP_KESIM"),
                                      QStringLiteral("HESAP_KESIM_DEGER"),
                                      QStringLiteral("SON_ODEME_DEGER")};
    // An index outside 0 to FieldCount - 1 gives an empty string.
    return names.value(field);
}

QStringList StatementTable::fieldNames()
{
    QStringList names;
    for (int field = 0; field < FieldCount; ++field)
        names << fieldName(field);
    return names;
}

QVariant StatementTable::fieldValue(const Row &row, int field)
{
    // An empty optional becomes a null QVariant, so the column shows nothing rather than 0.
    const auto optionalInt = [](std::optional<int> value) {
        return value ? QVariant(*value) : QVariant();
    };
    switch (field) {
    case KART_ACIKLAMA:
        return row.description;
    case KART_NO:
        return row.cardNumber;
    case KART_SAHIBI:
        return row.holder;
    case KART_LIMITI:
        // A card with no stored limit gives null here, even though finishRow counted its limit as
        // 0.
        return row.limit ? QVariant(*row.limit) : QVariant();
    case HARCAMA:
        return row.spendings;
    case ODEME:
        return row.payments;
    case BAKIYE:
        return row.statementAmount;
    case ACIKLIMIT:
        return row.openLimit;
    case SON_ODEME:
        return dateOrNull(row.dueDate);
    case SON_ODEME_GUN:
        // SON_ODEME_GUN and HESAP_KESIM_GUN carry the texts; the plain counts go out as
        // SON_ODEME_DEGER and HESAP_KESIM_DEGER.
        return row.dueDaysText;
    case HESAP_KESIM:
        return dateOrNull(row.cutOff);
    case HESAP_KESIM_GUN:
        return row.cutOffDaysText;
    case ONCEKI_BAKIYE:
        return row.previousBalance;
    case KART_ID:
        return row.cardId;
    case GENEL_BAKIYE:
        return row.overallBalance;
    case TAKSIT:
        return row.instalments;
    case ONCEKI_HESAP_KESIM:
        return dateOrNull(row.previousCutOff);
    case HESAP_KESIM_DEGER:
        return optionalInt(row.cutOffDaysLeft);
    case SON_ODEME_DEGER:
        return optionalInt(row.dueDaysLeft);
    default:
        // Any other index gives a null QVariant.
        return {};
    }
}

bool StatementTable::isAmount(int field)
{
    // These are the same eight fields that fields() turns into floating columns through its
    // default branch.
    switch (field) {
    case KART_LIMITI:
    case HARCAMA:
    case ODEME:
    case BAKIYE:
    case ACIKLIMIT:
    case ONCEKI_BAKIYE:
    case GENEL_BAKIYE:
    case TAKSIT:
        return true;
    default:
        return false;
    }
}

std::vector<fb::Column> StatementTable::fields()
{
    // Text widths are in characters: 200 for the description, 175 for the holder, and 100 for the
    // card number and the two day texts.
    const auto text = [](int field, int characters) {
        return fb::Column::text(fieldName(field), characters);
    };
    std::vector<fb::Column> columns;
    for (int field = 0; field < FieldCount; ++field) {
        switch (field) {
        case KART_ACIKLAMA:
            columns.push_back(text(field, 200));
            break;
        case KART_NO:
        case SON_ODEME_GUN:
        case HESAP_KESIM_GUN:
            columns.push_back(text(field, 100));
            break;
        case KART_SAHIBI:
            columns.push_back(text(field, 175));
            break;
        case SON_ODEME:
        case HESAP_KESIM:
        case ONCEKI_HESAP_KESIM:
            columns.push_back(fb::Column::date(fieldName(field)));
            break;
        case KART_ID:
        case HESAP_KESIM_DEGER:
        case SON_ODEME_DEGER:
            columns.push_back(fb::Column::integer(fieldName(field)));
            break;
        // Every field not named above, which is exactly the eight isAmount fields, becomes a
        // double column.
        default:
            columns.push_back(fb::Column::floating(fieldName(field)));
        }
    }
    return columns;
}

void StatementTable::load(Dataset &table, const QList<Row> &rows)
{
    std::vector<QVariantList> values;
    // One value list per row, in the rows' order.
    values.reserve(size_t(rows.size()));
    for (const Row &row : rows) {
        QVariantList line;
        for (int field = 0; field < FieldCount; ++field)
            line << fieldValue(row, field);
        values.push_back(line);
    }
    // The columns and all the values are handed to the dataset together in one call.
    table.loadRows(fields(), values);
}
