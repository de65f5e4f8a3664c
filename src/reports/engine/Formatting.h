#pragma once

#include "Layout.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Reports {

// Display formats of templates in the program's fixed Turkish notation: "." between thousands,
// "," before decimals, dates dd.mm.yyyy, whatever the system locale.
namespace Formatting {

// A value as text with no display format: numbers with "," decimals and no grouping ("1234,5"),
// dates "05.03.2023", date-times "05.03.2023 09:05:07", booleans "True"/"False".
QString plainText(const QVariant &value);
// Pascal-style Format() for one number: "%2.2n" (grouped), "%2.2f", "%2.2m" (as %n; no currency
// sign), "%g", "%d", "%e", "%s"; text around the directive stays.
QString formatPascalNumber(const QString &format, const QVariant &value);
// FormatFloat masks: "#,##0.00", "0.00", "#,##0", "0.##", sections "pos;neg;zero", literals.
QString formatFloat(const QString &mask, double value);
// FormatDateTime: dd d mm m mmm mmmm yy yyyy hh h nn n ss s ddd dddd, 'literal', "/" and ":".
QString formatDateTime(const QString &format, const QDateTime &value);
// The text an object shows for a value under its display format.
QString formatValue(const QVariant &value, const DisplayFormat &format);
// Numbers of the value as double; dates and text that reads as a number give ok=false.
double toNumber(const QVariant &value, bool *ok = nullptr);
bool isNumber(const QVariant &value);
bool isDate(const QVariant &value);
QDateTime toDateTime(const QVariant &value);

} // namespace Formatting
} // namespace Reports
