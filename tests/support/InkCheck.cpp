#include "InkCheck.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace InkCheck {

namespace {

// Rows missing and columns missing of `drawn` against `expected`, as a sentence; `rowsOfPlay`
// rows short pass unless the ink reaches the edge of its area.
QString compare(const Ink &drawn, const Ink &expected, int rowsOfPlay)
{
    if (expected.pixels == 0)
        return QStringLiteral("the text has no ink of its own");
    if (drawn.pixels == 0)
        return QStringLiteral("nothing of the text is drawn");
    QStringList faults;
    const int rowsShort = expected.box.height() - drawn.box.height();
    const bool atEdge = drawn.box.top() == 0 || drawn.box.bottom() == drawn.area.height() - 1;
    if (rowsShort > rowsOfPlay || (rowsShort > 0 && atEdge))
        faults << QStringLiteral("%1 of %2 ink rows are missing (accents or descenders cut off)")
                      .arg(rowsShort)
                      .arg(expected.box.height());
    // One column of play: a text may start on another fraction of a pixel.
    if (drawn.box.width() < expected.box.width() - 1)
        faults << QStringLiteral("the ink is %1 px narrower than the text's own %2 px (its end "
                                 "cut off or elided)")
                      .arg(expected.box.width() - drawn.box.width())
                      .arg(expected.box.width());
    return faults.join(QStringLiteral("; "));
}

} // namespace

Ink difference(const QImage &with, const QImage &without)
{
    Ink ink;
    ink.area = with.size();
    if (with.size() != without.size())
        return ink;
    const QImage a = with.convertToFormat(QImage::Format_ARGB32);
    const QImage b = without.convertToFormat(QImage::Format_ARGB32);
    // How far each pixel moved, in the channel that moved most.
    const size_t width = size_t(a.width());
    std::vector<int> change(width * size_t(a.height()), 0);
    int strongest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int moved = std::max({std::abs(qRed(lineA[x]) - qRed(lineB[x])),
                                        std::abs(qGreen(lineA[x]) - qGreen(lineB[x])),
                                        std::abs(qBlue(lineA[x]) - qBlue(lineB[x]))});
            change[size_t(y) * width + size_t(x)] = moved;
            strongest = std::max(strongest, moved);
        }
    }
    // The faintest edge pixels come and go with the text's colour and background; a cut-off
    // mark is gone whole.
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int moved = change[size_t(y) * width + size_t(x)];
            if (moved == 0 || moved * 5 < strongest)
                continue;
            ++ink.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (ink.pixels > 0)
        ink.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

Ink drawn(QWidget *widget, const Show &show, const QString &text, const QRect &area)
{
    const QRect grabbed = area.isNull() ? QRect(QPoint(0, 0), QSize(-1, -1)) : area;
    show(text);
    const QImage with = widget->grab(grabbed).toImage();
    show(QString());
    const QImage without = widget->grab(grabbed).toImage();
    return difference(with, without);
}

Ink ofText(const QString &text, const QFont &font)
{
    // A label with a margin of a whole line on every side, rendered as widgets are, so that
    // the reference and the widget share the resolution and the rasteriser.
    QLabel label;
    label.setFont(font);
    label.setMargin(QFontMetrics(font).height());
    label.setText(text);
    label.resize(label.sizeHint());
    return drawn(
        &label, [&label](const QString &shown) { label.setText(shown); }, text);
}

QString missing(QWidget *widget, const QFont &font, const QString &text, const Show &show,
                const QRect &area)
{
    return compare(drawn(widget, show, text, area), ofText(text, font), 1);
}

QString missingComparedWithRoom(QWidget *widget, const QString &text, const Show &show,
                                const std::function<void()> &giveRoom,
                                const std::function<void()> &takeRoom)
{
    const Ink tight = drawn(widget, show, text);
    giveRoom();
    const Ink roomy = drawn(widget, show, text);
    takeRoom();
    return compare(tight, roomy, 0);
}

} // namespace InkCheck
