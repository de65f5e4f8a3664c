#include "TurkishText.h"

namespace TurkishText {

namespace {

// Whether a typed (folded) letter finds a letter of the (folded) text: itself, or for a letter
// of the plain alphabet also the Turkish letter written like it.
bool matches(QChar typed, QChar text)
{
    if (typed == text)
        return true;
    switch (typed.unicode()) {
    case u'c':
        return text == QChar(0x00E7); // ç
    case u'g':
        return text == QChar(0x011F); // ğ
    case u'o':
        return text == QChar(0x00F6); // ö
    case u's':
        return text == QChar(0x015F); // ş
    case u'u':
        return text == QChar(0x00FC); // ü
    default:
        return false;
    }
}

} // namespace

QString folded(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c == QLatin1Char('I'))
            c = QChar(0x0131);       // ı
        else if (c == QChar(0x0130)) // İ
            c = QLatin1Char('i');
        else
            c = c.toLower();
    }
    return result;
}

bool contains(const QString &text, const QString &foldedNeedle)
{
    const QString haystack = folded(text);
    const qsizetype last = haystack.size() - foldedNeedle.size();
    for (qsizetype start = 0; start <= last; ++start) {
        qsizetype at = 0;
        while (at < foldedNeedle.size() && matches(foldedNeedle[at], haystack[start + at]))
            ++at;
        if (at == foldedNeedle.size())
            return true;
    }
    return false;
}

} // namespace TurkishText
