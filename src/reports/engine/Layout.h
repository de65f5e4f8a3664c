#pragma once

#include "Template.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace Reports {

// Font of a text object. Sizes are pixels at 96 dpi.
struct FontSpec
{
    QString family = QStringLiteral("Arial"); // as the template names it
    int pixelHeight = 13;
    int style = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    QColor color = Qt::black;

    // The font that lays out and paints the text: the family through FontTable.
    QFont toFont() const;
};

// Frame lines of an object: which edges, how wide (px), colour and dash.
struct FrameSpec
{
    enum Edge
    {
        LeftEdge = 1,
        RightEdge = 2,
        TopEdge = 4,
        BottomEdge = 8
    };
    int edges = 0;
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    bool isDouble = false;
};

struct DisplayFormat
{
    enum Kind
    {
        Text,
        Numeric,
        DateTime,
        Boolean
    };
    Kind kind = Text;
    QString format;
};

// A fill that runs from one colour to another. Horizontal runs from the left edge (start) to
// the right (end), Vertical from top to bottom; the centre styles and Elliptic and Rectangle
// run from the edges (start) to the middle (end).
struct GradientSpec
{
    enum Style
    {
        Horizontal,
        Vertical,
        Elliptic,
        Rectangle,
        VerticalCentre,
        HorizontalCentre
    };
    QColor start;
    QColor end;
    Style style = Horizontal;

    bool isValid() const { return start.isValid() && end.isValid(); }
    // The fill drawn into an image of `size` pixels.
    QImage render(QSize size) const;
};

// A column a cross table prints, chosen by the template (a `Column` child of the
// TfrxCrossView): the values of one column key, optionally only its n-th value in each row, so
// that columns sharing a caption print apart; its header, width, display format and alignment.
struct CrossColumnSpec
{
    QString key;
    int occurrence = 0; // 1 for the first value of the key in a row…; 0: the last one
    QString title;      // the header; the key when empty. Line breaks start a new line.
    double width = 0;   // px; 0: measured from the widest text
    DisplayFormat displayFormat;
    Qt::Alignment alignment; // horizontal; none: numbers right, other texts left
};

// One object of a band, read from its element. Positions are pixels at 96 dpi relative to
// the band.
struct ObjectSpec
{
    enum Kind
    {
        Memo,
        Line,
        Shape,
        Picture,
        BarCode,
        CrossView,
        Gradient,
        Other
    };
    enum Shapes
    {
        Rectangle,
        RoundRectangle,
        Ellipse,
        Triangle,
        Diagonal1,
        Diagonal2
    };
    enum StretchMode
    {
        DontStretch,
        ActualHeight,
        MaxHeight
    };

    Kind kind = Other;
    QString name;
    QRectF rect;
    bool visible = true;
    QString text;
    FontSpec font;
    FrameSpec frame;
    QColor fill;            // invalid: none
    GradientSpec gradient;  // a gradient fill, or the colours of a gradient object
    bool allowHtml = false; // AllowHTMLTags: <b>, <i>, <font>… in the text
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool justify = false;
    bool wordWrap = true;
    bool autoWidth = false;
    StretchMode stretchMode = DontStretch;
    double gapX = 2;
    double gapY = 1;
    QString dataSet;
    QString dataField;
    DisplayFormat displayFormat;
    bool hideZeros = false;
    bool suppressRepeated = false;
    double rotation = 0;
    QString highlightCondition;
    QColor highlightFontColor;
    QColor highlightFill;
    // Line and shape
    bool diagonal = false;
    Shapes shape = Rectangle;
    double curve = 0;
    // Picture
    QImage picture;
    bool center = false;
    bool keepAspectRatio = true;
    bool stretchPicture = true;
    // Bar code
    QString barType;
    QString expression;
    bool showText = true;
    double zoom = 1;
    bool calcCheckSum = true;
    // Cross view
    bool showColumnHeader = true;
    bool showRowHeader = true;
    bool showCorner = true;
    bool showTitle = false;
    bool showColumnTotal = false;
    bool showRowTotal = false;
    QString cornerText;
    double cellWidth = 0; // px, 0: measured from the text
    double cellHeight = 0;
    // The columns the template lists, in their order; empty: every column key as it arrives.
    std::vector<CrossColumnSpec> crossColumns;
};

struct BandSpec
{
    enum Kind
    {
        ReportTitle,
        ReportSummary,
        PageHeader,
        PageFooter,
        ColumnHeader,
        ColumnFooter,
        Header,
        Footer,
        MasterData,
        DetailData,
        SubdetailData,
        GroupHeader,
        GroupFooter,
        Child,
        Unknown
    };

    Kind kind = Unknown;
    QString name;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;
    bool stretched = false;
    bool startNewPage = false;
    QString child;
    QString dataSet;
    int rowCount = 0;
    QString filter;
    bool printIfDetailEmpty = false;
    bool keepTogether = false;
    QString condition;
    QString outlineText; // an expression: the band's line in the preview's outline
    bool reprintOnNewPage = false;
    bool printOnFirstPage = true;
    QColor fill;
    FrameSpec frame;
    std::vector<ObjectSpec> objects;
    // Columns of a data band: rows run down the first column, then the next.
    int columns = 1;
    double columnWidth = 0; // px
    double columnGap = 0;   // px

    bool isData() const
    {
        return kind == MasterData || kind == DetailData || kind == SubdetailData;
    }
};

struct PageSpec
{
    QString name;
    double paperWidth = 210; // mm
    double paperHeight = 297;
    int paperSize = 9;
    double leftMargin = 10; // mm
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    bool landscape = false;
    std::vector<BandSpec> bands; // sorted by Top
    // Objects placed on the page outside any band, relative to the top left margin corner;
    // printed on every page. Held as a band of unknown kind.
    BandSpec pageObjects;
    // Columns of the page: the bands between the page header and the page footer run down
    // the first column, then the next.
    int columns = 1;
    double columnWidth = 0; // mm
    double columnGap = 0;   // mm

    static constexpr double pixelsPerMillimetre = 96.0 / 25.4;
};

// The pages of a template with their bands and objects, as the preparation reads them.
std::vector<PageSpec> readLayout(const ReportTemplate &reportTemplate);

// What the engine leaves out of a template, one entry per kind, each naming what it found:
// a script, event handlers, objects and bands it does not know, dialog pages.
QStringList ignoredTemplateFeatures(const ReportTemplate &reportTemplate);

// 0x00BBGGRR as templates store colours; invalid for "no colour".
QColor templateColor(const QString &text, const QColor &fallback = QColor());
// A picture's Picture.PropData: hex of a length-prefixed class name and the image bytes.
QImage decodePictureData(const QString &hex);
QString encodePictureData(const QImage &image);

} // namespace Reports
