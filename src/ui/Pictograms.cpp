/*
 * Draws each icon in code into a transparent square pixmap. drawn sets up an antialiased painter,
 * runs the given drawing steps and wraps the pixmap in a QIcon. tile draws 64 pixels square; user
 * and company draw 32.
 */
#include "Pictograms.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

QIcon drawn(int size, const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

} // namespace

QIcon Pictograms::tile(const QColor &colour, const QString &sign)
{
    // Captures by reference because drawn runs the lambda before it returns.
    return drawn(64, [&](QPainter &painter) {
        // Vertical gradient: 125% lighter at the top, 115% darker at the bottom.
        QLinearGradient fill(0, 0, 0, 64);
        fill.setColorAt(0, colour.lighter(125));
        fill.setColorAt(1, colour.darker(115));
        painter.setPen(QPen(colour.darker(140), 2));
        painter.setBrush(fill);
        // A 3-pixel inset keeps the 2-pixel outline inside the 64-pixel pixmap.
        painter.drawRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
        QFont font = QApplication::font();
        font.setBold(true);
        // Two or more UTF-16 units get 22 pixels so they fit the 58-pixel face; one gets 34.
        font.setPixelSize(sign.size() > 1 ? 22 : 34);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(3, 3, 58, 58), Qt::AlignCenter, sign);
    });
}

QIcon Pictograms::user()
{
    return drawn(32, [](QPainter &painter) {
        const QColor colour(0x2f, 0x6d, 0xb5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The head: a 12-pixel circle centred on x = 16.
        painter.drawEllipse(QRectF(10, 3, 12, 12));
        QPainterPath shoulders;
        shoulders.moveTo(4, 30);
        // Two curves mirrored about x = 16 rise from the bottom edge at y = 30 to the neck at y =
        // 17.
        shoulders.cubicTo(4, 19, 10, 17, 16, 17);
        shoulders.cubicTo(22, 17, 28, 19, 28, 30);
        shoulders.closeSubpath();
        painter.drawPath(shoulders);
    });
}

QIcon Pictograms::company()
{
    return drawn(32, [](QPainter &painter) {
        const QColor wall(0x5a, 0x67, 0x78);
        painter.setPen(QPen(wall.darker(130), 1));
        painter.setBrush(wall);
        // Half-pixel coordinates put the 1-pixel outline on whole pixels.
        painter.drawRect(QRectF(6.5, 4.5, 19, 25));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xf4, 0xd0, 0x6f));
        // A 4 by 3 grid of 3-pixel windows at x = 9, 14.5 and 20, and y = 7, 12, 17 and 22.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                painter.drawRect(QRectF(9 + column * 5.5, 7 + row * 5, 3, 3));
        painter.setBrush(Qt::white);
        // The door, centred on x = 16 and resting on the wall's bottom edge.
        painter.drawRect(QRectF(14, 25, 4, 4.5));
    });
}
