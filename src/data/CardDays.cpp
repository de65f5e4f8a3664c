/*
 * Reads a row's cut-off and due days by column name; NULL, an absent column or a row out of range
 * gives nothing.
 */
#include "CardDays.h"

#include "Columns.h"
#include "Dataset.h"

namespace {

std::optional<int> storedDay(const Dataset &cards, int row, const QString &column)
{
    const int field = cards.fieldIndex(column);
    if (row < 0 || row >= cards.recordCount() || field < 0)
        return std::nullopt;
    const QVariant value = cards.value(row, field);
    // Zero or negative days pass through here; StatementCalendar treats them as unusable.
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

} // namespace

CardDays CardDays::of(const Dataset &cards, int row)
{
    return {storedDay(cards, row, Column::HesapKesimTarihi),
            storedDay(cards, row, Column::SonOdemeTarihi)};
}
