#pragma once

class QFont;

// Heights that text needs, taken from the ink of the font's own letters. The dot of İ, the
// marks of Ö Ü Ğ and the cedillas of Ç Ş can reach beyond the ascent and descent a font
// declares, so a line as high as QFontMetrics::height() (a label at its size hint, a cell of a
// fixed number of pixels) cuts them off.
namespace TextMetrics {

// The height one line of text needs in `font` when it is centred vertically, as labels, cells
// and headers centre it: the font's line height and, on each side, the most that the accents of
// its capitals or its descenders reach beyond it. A window that stacks labels or gives a label a
// fixed height uses at least this:
//
//     label->setMinimumHeight(TextMetrics::lineHeight(label->font()));
int lineHeight(const QFont &font);

// The height an editor needs in `font` to show its text whole: the tallest of a line edit (also
// with a button in it, as the date editor has), a spin box, a drop-down list and a check box,
// each at its own size hint. Grid rows that open editors in their cells are at least this high.
int editorHeight(const QFont &font);

} // namespace TextMetrics
