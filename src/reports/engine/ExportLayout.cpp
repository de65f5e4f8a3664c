// The exports that place every drawing of a page where it printed: HTML and RTF. Each reads
// one page at a time and writes it at once.
#include "ExportWriters.h"
#include "FontTable.h"
#include "Template.h"

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <map>

namespace Reports::ExportWriters {

namespace {

QString htmlEscape(const QString &text)
{
    // Escape first, then insert the tags; the other order would escape the inserted <br> itself.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString cssColor(const QColor &color)
{
    // An invalid colour gives "transparent", so a stroke without a frame colour draws nothing
    // visible.
    return color.isValid() ? color.name() : QStringLiteral("transparent");
}

QString number(double value)
{
    // Rounds to two decimals before formatting, e.g. 12.3456 becomes 12.35, which keeps
    // coordinates in the output short.
    return formatTemplateNumber(std::round(value * 100) / 100);
}

// The family the pages were laid out with, then the template's own name for a reader without
// it. Only letters, digits, blanks and hyphens of the template's name go into the style.
QString cssFontFamilies(const QString &templateFamily)
{
    // The template's name with every other character dropped, so it cannot end the quoted CSS
    // string or the style attribute.
    QString own;
    for (const QChar c : templateFamily.trimmed())
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-'))
            own += c;
    const QString resolved = FontTable::resolve(templateFamily);
    QString families = QLatin1Char('\'') + resolved + QLatin1Char('\'');
    // The template's own name is added only when it differs from the resolved family, ignoring
    // case. When the two match, one family is listed.
    if (!own.isEmpty() && own.compare(resolved, Qt::CaseInsensitive) != 0)
        families += QLatin1String(",'") + own + QLatin1Char('\'');
    return families;
}

} // namespace

// Each page becomes a white div of its own pixel size. Texts and pictures are absolutely placed
// divs inside it, and lines and shapes go into one SVG per page. The SVG follows the divs in the
// page, so, with no z-index set, it is painted over them. The HTML for a page is built and written
// before the next page is read.
void exportHtml(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    ExportFile file(fileName);
    // The style makes .page the positioned parent, so each item's left and top count from its
    // page's corner. white-space: pre keeps runs of blanks and box-sizing keeps borders inside an
    // item's width.
    const QString head =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta "
            "charset=\"utf-8\">\n<title>%1</title>\n"
            "<style>\nbody { background: #808080; margin: 0; padding: 8px; }\n"
            ".page { position: relative; background: white; margin: 0 0 8px 0; overflow: hidden; "
            "}\n"
            ".page div { position: absolute; box-sizing: border-box; white-space: pre; "
            "line-height: normal; }\n"
            ".page svg { position: absolute; left: 0; top: 0; }\n</style>\n</head>\n<body>\n")
            .arg(pages.documentTitle().toHtmlEscaped());
    file.write(head.toUtf8());
    const int count = pages.pageCount();
    for (int p = 0; p < count; ++p) {
        // Progress is reported before each page is read, with page numbers from 0 to count-1.
        step(progress, p, count);
        // Only this one page is held; it is dropped at the end of the iteration.
        const PreparedPage page = pages.page(p);
        const QSizeF size = page.sizePixels();
        QString out;
        out += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
                   .arg(number(size.width()), number(size.height()));
        QString svg;
        for (const PreparedItem &item : page.items) {
            const QRectF &r = item.rect;
            // Stroke and fill are prepared for every item, but only the SVG cases use them.
            const QString stroke = QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"")
                                       .arg(cssColor(item.frame.color), number(item.frame.width));
            const QString fill =
                QStringLiteral("fill=\"%1\"")
                    .arg(item.fill.isValid() ? item.fill.name() : QStringLiteral("none"));
            switch (item.kind) {
            case PreparedItem::Text: {
                // The multi-argument arg fills %1 to %7; the two chained arg calls after it fill
                // %8 and %9. Padding is gapY vertically and gapX horizontally, which matches the
                // insets the RTF frames use.
                QString style =
                    QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;padding:%5px %6px;"
                                   "font-family:%7;font-size:%8px;color:%9;")
                        .arg(number(r.left()), number(r.top()), number(r.width()),
                             number(r.height()), number(item.gapY), number(item.gapX),
                             cssFontFamilies(item.font.family))
                        .arg(item.font.pixelHeight)
                        .arg(item.font.color.name());
                // Bit 1 of font.style is bold, 2 is italic and 4 is underline; the RTF export also
                // reads bit 8.
                if (item.font.style & 1)
                    style += QLatin1String("font-weight:bold;");
                if (item.font.style & 2)
                    style += QLatin1String("font-style:italic;");
                if (item.font.style & 4)
                    style += QLatin1String("text-decoration:underline;");
                if (item.fill.isValid())
                    style += QStringLiteral("background:%1;").arg(item.fill.name());
                // Right wins over centre when both bits are set; with neither set, the CSS
                // default, left, applies.
                if (item.alignment & Qt::AlignRight)
                    style += QLatin1String("text-align:right;");
                else if (item.alignment & Qt::AlignHCenter)
                    style += QLatin1String("text-align:center;");
                // One CSS border per frame edge bit. A double frame is "double", a solid pen is
                // "solid" and any other pen style is "dashed".
                const auto border = [&](int edge, const char *side) {
                    if (item.frame.edges & edge)
                        style +=
                            QStringLiteral("border-%1:%2px %3 %4;")
                                .arg(QLatin1String(side), number(item.frame.width),
                                     item.frame.isDouble                 ? QStringLiteral("double")
                                     : item.frame.style == Qt::SolidLine ? QStringLiteral("solid")
                                                                         : QStringLiteral("dashed"),
                                     item.frame.color.name());
                };
                border(FrameSpec::LeftEdge, "left");
                border(FrameSpec::RightEdge, "right");
                border(FrameSpec::TopEdge, "top");
                border(FrameSpec::BottomEdge, "bottom");
                out += QStringLiteral("<div style=\"%1\">%2</div>\n")
                           .arg(style, htmlEscape(item.text));
                break;
            }
            case PreparedItem::Line:
                // Only the first two points are drawn; a line with fewer than two points is left
                // out.
                if (item.points.size() >= 2)
                    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" %5/>\n")
                               .arg(number(item.points[0].x()), number(item.points[0].y()),
                                    number(item.points[1].x()), number(item.points[1].y()), stroke);
                break;
            case PreparedItem::Rectangle:
            case PreparedItem::RoundRectangle:
                // A plain rectangle and a rounded one share this element. rx is half the curve, so
                // a curve of 10 gives rx 5, and a curve of 0 gives square corners.
                svg += QStringLiteral(
                           "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" %6 %7/>\n")
                           .arg(number(r.left()), number(r.top()), number(r.width()),
                                number(r.height()), number(item.curve / 2), stroke, fill);
                break;
            case PreparedItem::Ellipse:
                // The ellipse fills its rect. For example, rect (10,10) 40×20 gives cx 30, cy 20,
                // rx 20, ry 10.
                svg += QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" %5 %6/>\n")
                           .arg(number(r.center().x()), number(r.center().y()),
                                number(r.width() / 2), number(r.height() / 2), stroke, fill);
                break;
            case PreparedItem::Polygon: {
                QStringList points;
                for (const QPointF &point : item.points)
                    points << number(point.x()) + QLatin1Char(',') + number(point.y());
                svg += QStringLiteral("<polygon points=\"%1\" %2 %3/>\n")
                           .arg(points.join(QLatin1Char(' ')), stroke, fill);
                break;
            }
            case PreparedItem::Bars:
                // Bar code bars are always solid black and have no stroke, whatever the item's
                // colours.
                for (const QRectF &bar : item.bars)
                    svg +=
                        QStringLiteral(
                            "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"black\"/>\n")
                            .arg(number(bar.left()), number(bar.top()), number(bar.width()),
                                 number(bar.height()));
                break;
            case PreparedItem::Picture: {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                // The picture is embedded as base64 PNG. max-width and max-height shrink a larger
                // image into its box with its aspect kept, but never enlarge a smaller one.
                item.image.save(&buffer, "PNG");
                out += QStringLiteral(
                           "<div style=\"left:%1px;top:%2px;width:%3px;height:%4px\"><img "
                           "style=\"max-width:100%;"
                           "max-height:100%\" src=\"data:image/png;base64,%5\" alt=\"\"></div>\n")
                           .arg(number(r.left()), number(r.top()), number(r.width()),
                                number(r.height()), QString::fromLatin1(png.toBase64()));
                break;
            }
            }
        }
        // A page without lines or shapes gets no SVG element at all.
        if (!svg.isEmpty())
            out += QStringLiteral("<svg width=\"%1\" height=\"%2\">\n%3</svg>\n")
                       .arg(number(size.width()), number(size.height()), svg);
        out += QLatin1String("</div>\n");
        file.write(out.toUtf8());
    }
    file.write(QByteArrayLiteral("</body>\n</html>\n"));
    // Nothing is committed until every page and the closing tags are written.
    file.commit();
}

namespace {

// Twips (1/1440 inch) of 96-dpi pixels, and English Metric Units for drawing objects.
int twips(double pixels)
{
    // A 96-dpi pixel is 1440/96 = 15 twips, so 10 px gives 150.
    return int(std::lround(pixels * 15));
}

qint64 emu(double pixels)
{
    // A pixel at 96 dpi is 914400/96 = 9525 EMU.
    return std::llround(pixels * 9525);
}

// Text in RTF: control characters escaped, everything beyond ASCII as \uN.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        // Newlines become \line. Other characters below 32, tabs included, are dropped.
        if (c == QLatin1Char('\n'))
            out += "\\line ";
        else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += '\\' + QByteArray(1, char(code));
        else if (code >= 32 && code < 128)
            out += char(code);
        else if (code >= 128)
            out += "\\u" + QByteArray::number(qint16(code)) + '?';
    }
    return out;
}

// The font and colour tables an RTF file declares before its text.
struct RtfTables
{
    // Resolved family to font number. Numbers follow first appearance, not the map's alphabetical
    // order.
    std::map<QString, int> fonts;
    // The leading empty entry of \colortbl is index 0, so collected colours start at 1.
    std::map<QRgb, int> colors; // index 0 is "automatic"

    // at() throws for a family not collected. collect adds every text item's family in the first
    // pass, so this holds only while both passes read the same pages.
    int font(const QString &family) const { return fonts.at(FontTable::resolve(family)); }
    // The lookup uses rgb(), which drops alpha, so colours differing only in alpha share one
    // entry. Invalid or unknown colours give 0, the automatic colour.
    int color(const QColor &color) const
    {
        const auto found = colors.find(color.rgb());
        return color.isValid() && found != colors.end() ? found->second : 0;
    }

    // emplace keeps the first index of a key already present, and the size is read before the
    // insertion. So the first new colour gets 1, the next new one gets 2, and a repeat keeps its
    // old index. Fonts come only from texts; colours come from every item.
    void collect(const PreparedPage &page)
    {
        const auto addColor = [&](const QColor &color) {
            if (color.isValid())
                colors.emplace(color.rgb(), int(colors.size()) + 1);
        };
        for (const PreparedItem &item : page.items) {
            if (item.kind == PreparedItem::Text)
                fonts.emplace(FontTable::resolve(item.font.family), int(fonts.size()));
            addColor(item.font.color);
            addColor(item.fill);
            addColor(item.frame.color);
        }
    }

    // Fonts are listed in name order, each with its own \f number. Colours are put back into index
    // order so that their position in \colortbl equals their index.
    QByteArray header() const
    {
        QByteArray out = "{\\fonttbl";
        for (const auto &[family, index] : fonts)
            out += "{\\f" + QByteArray::number(index) + "\\fnil\\fcharset162 " + rtfText(family) +
                   ";}";
        out += "}\n{\\colortbl;";
        std::vector<QRgb> ordered(colors.size());
        for (const auto &[rgb, index] : colors)
            ordered[size_t(index - 1)] = rgb;
        for (const QRgb rgb : ordered)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                   QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) +
                   ';';
        return out + "}\n";
    }
};

// A text, a fill or a picture as a frame placed on the page.
QByteArray rtfFrame(const PreparedItem &item, const RtfTables &tables)
{
    const QRectF &r = item.rect;
    // The frame is placed absolutely against the page (\pvpg, \phpg). A negative \absh makes the
    // height exact. Width and height are at least 1 twip, so empty boxes still form a valid frame.
    QByteArray out = "{\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.left())) +
                     "\\posy" + QByteArray::number(twips(r.top())) + "\\absw" +
                     QByteArray::number(std::max(1, twips(r.width()))) + "\\absh-" +
                     QByteArray::number(std::max(1, twips(r.height()))) + "\\nowrap\\dxfrtext0";
    // A fill only shades the frame when it has some opacity.
    if (item.fill.isValid() && item.fill.alpha() > 0)
        out += "\\shading0\\cbpat" + QByteArray::number(tables.color(item.fill));
    // The border width is held between 1 and 75 twips; e.g. a 10 px frame (150 twips) is written
    // as 75.
    const auto border = [&](int edge, const char *side) {
        if (item.frame.edges & edge)
            out += QByteArray("\\brdr") + side +
                   (item.frame.isDouble                 ? "\\brdrdb"
                    : item.frame.style == Qt::SolidLine ? "\\brdrs"
                                                        : "\\brdrdash") +
                   "\\brdrw" + QByteArray::number(std::clamp(twips(item.frame.width), 1, 75)) +
                   "\\brdrcf" + QByteArray::number(tables.color(item.frame.color));
    };
    // Only texts get borders, alignment and font; a picture frame carries just its position and
    // shading.
    if (item.kind == PreparedItem::Text) {
        border(FrameSpec::TopEdge, "t");
        border(FrameSpec::LeftEdge, "l");
        border(FrameSpec::BottomEdge, "b");
        border(FrameSpec::RightEdge, "r");
        out += item.alignment & Qt::AlignRight     ? "\\qr"
               : item.alignment & Qt::AlignHCenter ? "\\qc"
                                                   : "\\ql";
        // gapX indents both sides and gapY is the space before, the same insets as the HTML
        // padding.
        out += "\\li" + QByteArray::number(twips(item.gapX)) + "\\ri" +
               QByteArray::number(twips(item.gapX)) + "\\sb" +
               QByteArray::number(twips(item.gapY)) + "\\sa0";
        out += "\\f" + QByteArray::number(tables.font(item.font.family)) + "\\fs" +
               QByteArray::number(std::max(2, int(std::lround(item.font.pixelHeight * 1.5))));
        if (item.font.style & 1)
            out += "\\b";
        if (item.font.style & 2)
            out += "\\i";
        if (item.font.style & 4)
            out += "\\ul";
        if (item.font.style & 8)
            out += "\\strike";
        out +=
            "\\cf" + QByteArray::number(tables.color(item.font.color)) + ' ' + rtfText(item.text);
    } else {
        // A picture as PNG, scaled to its box.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        item.image.save(&buffer, "PNG");
        // \picw and \pich are the image's own pixels, while the goal sizes are the box in twips,
        // so the reader scales the image to the box. The PNG bytes follow as hex.
        out += " {\\pict\\pngblip\\picw" + QByteArray::number(item.image.width()) + "\\pich" +
               QByteArray::number(item.image.height()) + "\\picwgoal" +
               QByteArray::number(twips(r.width())) + "\\pichgoal" +
               QByteArray::number(twips(r.height())) + '\n' + png.toHex() + '}';
    }
    // \par closes the frame's paragraph, and the brace restores the state saved by \pard\plain's
    // group.
    return out + "\\par}\n";
}

// A line, a shape or bar code bars as drawing objects placed on the page.
QByteArray rtfShape(const QRectF &box, int type, const PreparedItem &item, const QColor &fill,
                    bool flipped = false)
{
    const auto property = [](const char *name, const QByteArray &value) {
        // Each drawing property is a name and value pair in its own group.
        return "{\\sp{\\sn " + QByteArray(name) + "}{\\sv " + value + "}}";
    };
    const auto bgr = [](const QColor &color) {
        // RTF shape colours pack red in the low byte, e.g. QColor(255,128,0) gives 255 | 128<<8 =
        // 33023.
        return QByteArray::number(color.red() | color.green() << 8 | color.blue() << 16);
    };
    // The shape's box in twips is measured from the page edges (\shpbxpage, \shpbypage),
    // independent of the paragraph it is anchored in.
    QByteArray out = "{\\shp{\\*\\shpinst\\shpleft" + QByteArray::number(twips(box.left())) +
                     "\\shptop" + QByteArray::number(twips(box.top())) + "\\shpright" +
                     QByteArray::number(twips(box.right())) + "\\shpbottom" +
                     QByteArray::number(twips(box.bottom())) +
                     "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0"
                     "\\shpfblwtxt0\\shpz0";
    out += property("shapeType", QByteArray::number(type));
    // A line's box is normalised, so by default it runs from top-left to bottom-right. fFlipV
    // gives the other diagonal.
    if (flipped)
        out += property("fFlipV", "1");
    // The outline is drawn when the item has any frame edge, or always for type 20, which rtfPage
    // uses for lines. The width is at least 0.5 px, i.e. llround(4762.5) = 4763 EMU.
    if (item.frame.edges || type == 20) {
        out += property("lineColor", bgr(item.frame.color));
        out += property("lineWidth", QByteArray::number(emu(std::max(0.5, item.frame.width))));
    } else {
        out += property("fLine", "0");
    }
    // The fill is set only for a colour with some opacity; otherwise the shape is marked unfilled.
    if (fill.isValid() && fill.alpha() > 0) {
        out += property("fillColor", bgr(fill));
        out += property("fFilled", "1");
    } else {
        out += property("fFilled", "0");
    }
    return out + "}}";
}

QByteArray rtfPage(const PreparedPage &page, const RtfTables &tables)
{
    // Frames and shapes are gathered apart, because all of a page's shapes go before its frames.
    QByteArray frames;
    QByteArray shapes;
    for (const PreparedItem &item : page.items) {
        switch (item.kind) {
        case PreparedItem::Text:
            // A text with nothing to show, no fill and no frame is left out.
            if (!item.text.isEmpty() || item.fill.isValid() || item.frame.edges)
                frames += rtfFrame(item, tables);
            break;
        case PreparedItem::Picture:
            if (!item.image.isNull())
                frames += rtfFrame(item, tables);
            break;
        case PreparedItem::Line:
            if (item.points.size() >= 2) {
                const QPointF a = item.points.at(0);
                const QPointF b = item.points.at(1);
                // A negative dx·dy means the line rises to the right or falls to the left. For
                // example, (0,10)→(10,0) gives 10·(-10) < 0, so it is flipped.
                const bool flipped = (b.x() - a.x()) * (b.y() - a.y()) < 0;
                // An invalid QColor leaves lines unfilled.
                shapes += rtfShape(QRectF(a, b).normalized(), 20, item, QColor(), flipped);
            }
            break;
        case PreparedItem::Rectangle:
        case PreparedItem::Polygon:
            // A polygon is drawn as the same shape type as a rectangle, over its points' bounding
            // box; its own outline is not kept.
            shapes += rtfShape(item.kind == PreparedItem::Polygon ? item.points.boundingRect()
                                                                  : item.rect,
                               1, item, item.fill);
            break;
        case PreparedItem::RoundRectangle:
            shapes += rtfShape(item.rect, 2, item, item.fill);
            break;
        case PreparedItem::Ellipse:
            shapes += rtfShape(item.rect, 3, item, item.fill);
            break;
        case PreparedItem::Bars: {
            // The copy clears the frame edges, so bars get no outline; they are filled with the
            // item's fill, or black when it has none.
            PreparedItem bar = item;
            bar.frame.edges = 0;
            for (const QRectF &rect : item.bars)
                shapes += rtfShape(rect, 1, bar, item.fill.isValid() ? item.fill : Qt::black);
            break;
        }
        }
    }
    // Drawing objects are anchored in a paragraph of their own, too small to be seen.
    return "{\\pard\\plain\\fs2 " + shapes + "\\par}\n" + frames;
}

QByteArray rtfSection(const PreparedPage &page)
{
    const QSizeF size = page.sizePixels();
    // Each section gets its page's own paper size with zero margins, so frame positions measured
    // from the page match the report.
    QByteArray out = "\\sectd\\pgwsxn" + QByteArray::number(twips(size.width())) + "\\pghsxn" +
                     QByteArray::number(twips(size.height())) +
                     "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0";
    // Wider than tall is marked as landscape.
    if (size.width() > size.height())
        out += "\\lndscpsxn";
    return out + '\n';
}

} // namespace

// RTF: each page a section of its own paper size, each text a frame placed as on the page
// (the page header and footer too, as text), pictures as PNG, lines and shapes as drawing
// objects.
void exportRtf(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    // There are two passes over the pages: the first collects fonts and colours for the header,
    // the second writes. Progress runs 0..count-1 and then count..2·count-1, and every page is
    // read twice.
    const int count = pages.pageCount();
    RtfTables tables;
    for (int p = 0; p < count; ++p) {
        step(progress, p, 2 * count);
        tables.collect(pages.page(p));
    }
    // With no texts at all, one font is still declared, so \deff0 names a font in the table.
    if (tables.fonts.empty())
        tables.fonts.emplace(FontTable::resolve(QStringLiteral("Arial")), 0);
    ExportFile file(fileName);
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1\n" + tables.header();
    head += "{\\info{\\title " + rtfText(pages.documentTitle()) + "}}\n";
    // The document's paper is the first page's size; each section then sets its own.
    if (count > 0) {
        const QSizeF size = pages.page(0).sizePixels();
        head += "\\paperw" + QByteArray::number(twips(size.width())) + "\\paperh" +
                QByteArray::number(twips(size.height())) + "\\margl0\\margr0\\margt0\\margb0\n";
    }
    file.write(head);
    for (int p = 0; p < count; ++p) {
        step(progress, count + p, 2 * count);
        const PreparedPage page = pages.page(p);
        // \sect ends the previous page's section, so it comes before every page but the first.
        QByteArray out = p > 0 ? "\\sect" : "";
        out += rtfSection(page) + rtfPage(page, tables);
        file.write(out);
    }
    file.write("}\n");
    file.commit();
}

} // namespace Reports::ExportWriters
