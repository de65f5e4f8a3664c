#pragma once

// What the engine accepts from a template, in one place, so that no template can make a
// preparation crash, run without end or take all memory. Correct templates stay far below
// every limit; docs/report-templates.md lists them for template authors.
namespace Reports::Limits {

// Nesting of one expression: brackets, operators (a chain of n operators counts n), function
// calls; also the nesting of expressions evaluated inside one another through variables.
inline constexpr int expressionDepth = 256;
// Characters of an object's text, as written in the template and as prepared.
inline constexpr int textLength = 100'000;
// Pages one preparation may produce: ten times the list of every movement of a company with a
// million movements (about 19,000 pages).
inline constexpr int pageCount = 200'000;
// Rows a data band without a data set prints (RowCount).
inline constexpr int bandRowCount = 100'000;
// Paper width and height, and each margin, in millimetres.
inline constexpr double paperSize = 2'000;
// Positions and sizes of bands and objects, in pixels (about 26 m).
inline constexpr double coordinate = 100'000;
// Font heights, in pixels.
inline constexpr int fontHeight = 1'000;
// Width and decimals of a number display format ("%12.2n", "0.00").
inline constexpr int formatWidth = 1'000;
inline constexpr int formatDecimals = 20;
// Days a date may be moved by a number (about 27,000 years).
inline constexpr double dateShiftDays = 10'000'000;
// Columns of a page or a data band.
inline constexpr int columnCount = 1'000;
// Pixels a side of the picture a gradient is drawn into; the painter scales it to the box.
inline constexpr int gradientSide = 256;

} // namespace Reports::Limits
