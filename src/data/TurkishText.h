#pragma once

#include <QString>

// Text comparison without regard to case that knows the Turkish letters: "I" pairs with "ı"
// and "İ" with "i", so "ışık" finds "IŞIK" and "izmir" finds "İZMİR", while "i" and "ı" stay
// two letters. A search typed without the Turkish letters still finds them: a typed c, g, o, s
// or u also matches ç, ğ, ö, ş or ü, so "isbank" finds "İŞBANK"; a typed ş matches ş only.
namespace TurkishText {

QString folded(const QString &text);
// Whether `text` contains the needle, given folded, under the matching above.
bool contains(const QString &text, const QString &foldedNeedle);

} // namespace TurkishText
