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

// One line of a prepared report's outline: a band with an OutlineText, or (in a template that
// names none) a group header, and where it printed.
struct OutlineEntry
{
    QString text;
    int page = 0;    // 0-based
    double top = 0;  // px from the page's top edge
    int parent = -1; // the entry it is under; -1: top level
};

// Read access to prepared pages, however they are kept: exports, printing and the preview
// take one page at a time from it.
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    virtual PreparedPage page(int index) const = 0;
    virtual QString documentTitle() const = 0;
};

// The pages of a prepared report, as shown, printed and exported. Saved in our own binary
// format (".fp3"): see docs/report-templates.md.
class PreparedReport : public PageSource
{
public:
    std::vector<PreparedPage> pages;
    QString title;
    std::vector<OutlineEntry> outline;

    bool isEmpty() const { return pages.empty(); }
    int pageCount() const override { return int(pages.size()); }
    PreparedPage page(int index) const override { return pages[size_t(index)]; }
    QString documentTitle() const override { return title; }
    // Throws ReportError on a file that cannot be written or read.
    void save(const QString &fileName) const;
    static PreparedReport load(const QString &fileName);
};

// Prepared pages kept compactly, for reports of thousands of pages: each page is encoded and
// compressed into a byte array (about a tenth of the decoded page or less) and decoded when it
// is shown, printed or exported.
class PageStore : public PageSource
{
public:
    QString title;
    std::vector<OutlineEntry> outline;

    int pageCount() const override { return int(m_pages.size()); }
    PreparedPage page(int index) const override;
    QString documentTitle() const override { return title; }

    void append(const PreparedPage &page);
    void replace(int index, const PreparedPage &page);
    void truncate(int count);
    void clear();
    // Replaces the text and typed value of one item of a stored page (a page total filled in
    // afterwards).
    void setItemText(int page, int item, const QString &text, const QVariant &value);
    // Bytes the encoded pages take.
    qint64 byteSize() const { return m_bytes; }

    // The ".fp3" file of PreparedReport, written and read a page at a time. Throw ReportError.
    void save(const QString &fileName) const;
    static PageStore load(const QString &fileName);

    static PageStore fromReport(const PreparedReport &report);
    PreparedReport toReport() const;

private:
    std::vector<QByteArray> m_pages;
    struct TextPatch
    {
        int item = 0;
        QString text;
        QVariant value;
    };
    std::vector<std::vector<TextPatch>> m_texts; // per page
    qint64 m_bytes = 0;
};

} // namespace Reports
