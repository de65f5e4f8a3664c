#pragma once

#include <QVariant>

// What a check box stores: 1 and 0 (a stored 0 shows greyed, nothing shows clear), or the texts
// "True" and "False" (ticked for exactly "True"; anything else, empty and null are clear).
enum class CheckStorage
{
    Integer,
    Text
};

// The one reading of a stored check value, shared by the check box editor and the grids that
// paint and toggle check boxes in their cells.
namespace CheckValue {

Qt::CheckState state(CheckStorage storage, const QVariant &value);
// What a click stores over `stored`: a ticked box clears ("False", or 0 shown greyed), any other
// ticks ("True" or 1).
QVariant toggled(CheckStorage storage, const QVariant &stored);
QVariant ofState(CheckStorage storage, Qt::CheckState state);

} // namespace CheckValue
