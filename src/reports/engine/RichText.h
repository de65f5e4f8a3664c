#pragma once

#include "Layout.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace Reports {

// A text with the simple tags of AllowHTMLTags: <b>, <i>, <u>, <s>, <sub>, <sup>,
// <font color size face>, <br>, and the entities &amp; &lt; &gt; &quot; &nbsp; &#n;. Other
// tags are left out of the text and named, so that the report can say so.
struct RichText
{
    struct Run
    {
        QString text; // may hold "\n"
        FontSpec font;
        double rise = 0; // px the run sits below (+) or above (-) the line's baseline
    };
    std::vector<Run> runs;
    QStringList unknownTags; // "<table>", each once, in the order met

    static RichText parse(const QString &text, const FontSpec &base);
    // The text without its tags.
    QString plainText() const;
};

// Runs broken into lines within a width: each piece of a line in the text's own coordinates
// (0, 0 at the top left of the text, before gaps and alignment in the box are applied).
struct RichLayout
{
    struct Piece
    {
        QString text;
        FontSpec font;
        QRectF rect;
    };
    std::vector<Piece> pieces;
    double width = 0; // of the widest line
    double height = 0;

    // Lines are aligned within `width` by the horizontal part of `alignment`; a width of 0 or
    // less, or no word wrap, keeps each line whole.
    static RichLayout build(const RichText &text, double width, bool wordWrap,
                            Qt::Alignment alignment);
};

} // namespace Reports
