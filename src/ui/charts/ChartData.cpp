/*
 * Turns an amount into the text charts show and hands out the charts' colours: `shown` returns the
 * caller's exact text when there is one and formats `value` otherwise, and `colour` maps any index
 * onto the ten-colour table.
 */
#include "ChartData.h"

#include "ui/DisplayFormat.h"

#include <iterator>

QString ChartAmount::shown() const
{
    if (!text.isEmpty())
        return text;
    static const DisplayFormat amountFormat(QStringLiteral(",0.00"));
    return amountFormat.format(value);
}

namespace ChartPalette {

QColor colour(int index)
{
    static const QColor colours[] = {QColor(0x4E, 0x79, 0xA7), QColor(0xF2, 0x8E, 0x2B),
                                     QColor(0xE1, 0x57, 0x59), QColor(0x76, 0xB7, 0xB2),
                                     QColor(0x59, 0xA1, 0x4F), QColor(0xED, 0xC9, 0x48),
                                     QColor(0xB0, 0x7A, 0xA1), QColor(0xFF, 0x9D, 0xA7),
                                     QColor(0x9C, 0x75, 0x5F), QColor(0x86, 0xBC, 0xB6)};
    const int count = int(std::size(colours));
    // Negative indexes wrap too: -1 % 10 is -1, and adding ten gives 9, the last colour.
    return colours[((index % count) + count) % count];
}

QColor rest()
{
    return QColor(0xBA, 0xB0, 0xAC);
}

} // namespace ChartPalette
