#include "TextMetrics.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace TextMetrics {

namespace {

int measuredLineHeight(const QFont &font)
{
    // Text layouts place lines at fractional heights and round their boxes up.
    const QFontMetricsF metrics(font);
    // The capitals with marks above or below them, and the letters that reach furthest down.
    const QString capitals = QStringLiteral("İÖÜĞÇŞÂ");
    const QString descenders = QStringLiteral("gjpyşç");
    const QRectF ink = metrics.tightBoundingRect(capitals)
                           .united(metrics.boundingRect(capitals))
                           .united(metrics.tightBoundingRect(descenders))
                           .united(metrics.boundingRect(descenders));
    // Above the baseline is y < 0: the ascent covers -ascent .. 0, the descent 0 .. descent.
    const qreal above = std::max<qreal>(0, -ink.top() - metrics.ascent());
    const qreal below = std::max<qreal>(0, ink.bottom() - metrics.descent());
    // Text is centred on its line, so the larger overshoot is needed on both sides.
    return int(std::ceil(metrics.height())) + 2 * int(std::ceil(std::max(above, below)));
}

} // namespace

int lineHeight(const QFont &font)
{
    // Measuring the ink takes microseconds, and headers and tree lines ask while they paint:
    // each font is measured once (widgets live in the one GUI thread).
    static QHash<QString, int> known;
    const QString key = font.key();
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    const int height = measuredLineHeight(font);
    known.insert(key, height);
    return height;
}

int editorHeight(const QFont &font)
{
    // Building the editors costs a little; grids ask once per font change.
    static QHash<QString, int> known;
    const QString key = font.key();
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    QLineEdit line;
    QLineEdit withButton;
    withButton.addAction(new QAction(&withButton), QLineEdit::TrailingPosition);
    QSpinBox spin;
    QComboBox list;
    QCheckBox check;
    int height = lineHeight(font);
    for (QWidget *editor :
         std::initializer_list<QWidget *>{&line, &withButton, &spin, &list, &check}) {
        editor->setFont(font);
        height = std::max(height, editor->sizeHint().height());
    }
    known.insert(key, height);
    return height;
}

} // namespace TextMetrics
