#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

class QImage;
class QWidget;

// Whether a widget draws a text whole: no dot of İ, no mark of Ö Ü Ğ, no cedilla of Ç Ş and
// no descender cut off, and no end of the text elided.
//
// The ink a widget puts down for a text is what differs between two renderings of the same
// area, one showing the text and one showing nothing, so frames, grid lines, check boxes and
// backgrounds cancel out. A pixel counts as ink when the text covers at least a fifth of it
// (judged against the most covered pixel), whatever the text's colour. The ink is compared
// either with the text drawn on its own with room all round, in the same font (`missing`), or
// with the same widget given more room (`missingComparedWithRoom`). Works with whatever font
// the machine gives the application.
//
//     const QString missing = InkCheck::missing(label, label->font(), u"Son Ödeme Günü"_s,
//                                               [&](const QString &text) { label->setText(text);
//                                               });
//     QVERIFY2(missing.isEmpty(), qPrintable(missing));
namespace InkCheck {

// The ink pixels of a text in an image.
struct Ink
{
    QRect box; // bounding box of every ink pixel; null when there is none
    int pixels = 0;
    QSize area; // the size of the image searched
};

// Makes the widget show a text (an empty text for the rendering without it).
using Show = std::function<void(const QString &text)>;

// The pixels that differ between two images of the same size.
Ink difference(const QImage &with, const QImage &without);
// The ink `widget` puts down in `area` (its whole rectangle when null) for `text`: grabbed
// once after show(text) and once after show(""). Leaves the widget showing nothing.
Ink drawn(QWidget *widget, const Show &show, const QString &text, const QRect &area = {});
// The ink of `text` in `font`, drawn on its own with room all round, the way widgets draw.
Ink ofText(const QString &text, const QFont &font);

// Empty when `widget` draws `text` whole, otherwise a sentence saying what is missing. `area`
// is the rectangle the widget keeps the text in (a cell, a header section, a label; the whole
// widget when null). Two renderings of a text may start on different fractions of a pixel, so
// against the text on its own one row may differ; a row short counts only where the ink
// reaches the top or bottom of `area`, as cut-off ink does.
QString missing(QWidget *widget, const QFont &font, const QString &text, const Show &show,
                const QRect &area = {});
// The same against the widget's own rendering once `giveRoom` has made it higher (an editor
// three times as high); `takeRoom` undoes it. Both renderings take the same path, so every
// row counts: for editors, which keep their text inside their frame.
QString missingComparedWithRoom(QWidget *widget, const QString &text, const Show &show,
                                const std::function<void()> &giveRoom,
                                const std::function<void()> &takeRoom);

} // namespace InkCheck
