#pragma once

#include <QString>

// Text comparison without regard to case that knows the Turkish dotted and dotless i:
// "I" pairs with "ı" and "İ" with "i", so "ışık" finds "IŞIK" and "izmir" finds "İZMİR".
namespace TurkishText {

QString folded(const QString &text);
bool contains(const QString &text, const QString &foldedNeedle);

} // namespace TurkishText
