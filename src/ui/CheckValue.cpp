/*
 * Converts between stored check values and check states in both storage forms, so the editor and
 * the grids read and write one value alike.
 */
#include "CheckValue.h"

namespace CheckValue {

Qt::CheckState state(CheckStorage storage, const QVariant &value)
{
    if (value.isNull())
        return Qt::Unchecked;
    if (storage == CheckStorage::Text)
        return value.toString() == QLatin1String("True") ? Qt::Checked : Qt::Unchecked;
    // Any integer other than 1, 0 included, reads as partly checked.
    return value.toInt() == 1 ? Qt::Checked : Qt::PartiallyChecked;
}

QVariant ofState(CheckStorage storage, Qt::CheckState state)
{
    const bool ticked = state == Qt::Checked;
    if (storage == CheckStorage::Text)
        return ticked ? QStringLiteral("True") : QStringLiteral("False");
    return ticked ? 1 : 0;
}

QVariant toggled(CheckStorage storage, const QVariant &stored)
{
    return ofState(storage, state(storage, stored) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace CheckValue
