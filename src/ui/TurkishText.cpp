#include "TurkishText.h"

namespace TurkishText {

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
    return folded(text).contains(foldedNeedle);
}

} // namespace TurkishText
