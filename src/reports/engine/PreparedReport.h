#pragma once

#include "Layout.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <vector>

namespace Reports {

// One drawing of a prepared page, device-independent: coordinates are pixels at 96 dpi from
// the page's top left corner.
struct PreparedItem
{
    enum Kind
    {
        Text,
        Line,
        Rectangle,
        RoundRectangle,
        Ellipse,
        Polygon,
        Picture,
        Bars
    };

    Kind kind = Text;
    QRectF rect;    // the object's box (text, shapes, pictures, bars)
    QString text;   // lines already broken at the object's width, joined with "\n"
    QVariant value; // a text's typed value when it shows one number or date (for XLS)
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    double gapX = 0; // text inset from the box, px
    double gapY = 0;
    double rotation = 0; // degrees, counter-clockwise
    QColor fill;         // invalid: none
    FrameSpec frame;     // edges of a text box; for lines and shapes the pen
    QPolygonF points;    // line end points, polygon corners
    double curve = 0;    // corner radius of a rounded rectangle, px
    QImage image;
    bool keepAspectRatio = true;
    bool center = false;
    QList<QRectF> bars; // bar code bars, page coordinates
};

struct PreparedPage
{
    double widthMm = 210;
    double heightMm = 297;
    std::vector<PreparedItem> items;

    QSizeF sizePixels() const;
};

// The pages of a prepared report, as shown, printed and exported. Saved in our own binary
// format (".fp3"): see docs/report-templates.md.
class PreparedReport
{
public:
    std::vector<PreparedPage> pages;
    QString title;

    bool isEmpty() const { return pages.empty(); }
    // Throws ReportError on a file that cannot be written or read.
    void save(const QString &fileName) const;
    static PreparedReport load(const QString &fileName);
};

} // namespace Reports
