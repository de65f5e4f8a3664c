/*
 * Turns a parsed report template tree into the page, band and object specifications the engine
 * lays out, and lists template features it leaves out. readLayout keeps the root's TfrxReportPage
 * children and turns each child with a band tag into a BandSpec. Each object under a band becomes
 * an ObjectSpec. An object placed straight on the page goes to pageObjects. Fonts pass down from
 * page to band to object, each level overriding only the attributes it writes. Numeric attributes
 * are range-checked and stop the reading with a ReportError naming the element;
 * ignoredTemplateFeatures walks the same tree to report scripts, event handlers, unknown objects
 * and dialog pages.
 */
#include "Layout.h"

#include "FontTable.h"
#include "Limits.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace Reports {

// Pixel size is at least 1, so a zero height still gives a usable font. Style is a bit set: 1
// bold, 2 italic, 4 underline, 8 strike-out; for example style 5 gives a bold, underlined font.
QFont FontSpec::toFont() const
{
    QFont font;
    font.setFamilies(FontTable::families(family));
    font.setPixelSize(std::max(1, pixelHeight));
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Reads a colour written as a decimal integer. Text that is not an integer, empty text included,
// gives the fallback. The clNone value gives an invalid QColor, which callers treat as "no
// colour". Negative values are system colours chosen by their low byte.
QColor templateColor(const QString &text, const QColor &fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return fallback;
    if (value == 536870911) // clNone
        return QColor();
    if (value < 0) {
        // System colours: the few that templates use, as a light Windows theme shows them.
        switch (value & 0xFF) {
        case 5:
            return Qt::white; // window
        case 8:
            return Qt::black; // window text
        case 15:
            return QColor(0xF0, 0xF0, 0xF0); // button face
        case 16:
            return QColor(0xA0, 0xA0, 0xA0); // button shadow
        case 18:
            return Qt::black; // button text
        case 13:
            return QColor(0x33, 0x99, 0xFF); // highlight
        case 14:
            return Qt::white; // highlight text
        default:
            return Qt::black;
        }
    }
    // Packed with red in the low byte: "32768" (0x008000) gives red 0, green 128, blue 0, and
    // "255" gives pure red. Bits above the third byte are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The blob is hex text. Its first byte is the length of a class name, and the image bytes follow
// that name. For example, a first byte of 10 means the image starts at byte 11. Empty or non-hex
// text, or data neither attempt can load, gives a null QImage.
QImage decodePictureData(const QString &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.isEmpty())
        return {};
    const int nameLength = static_cast<unsigned char>(bytes.at(0));
    const QByteArray image = bytes.mid(1 + nameLength);
    QImage result;
    // Some writers put the image's 4-byte size before the file itself (TBitmap, TJPEGImage).
    if (!result.loadFromData(image) && image.size() > 4)
        result.loadFromData(image.mid(4));
    return result;
}

// Mirrors decodePictureData: the PNG bytes follow a one-byte name length (10) and the name, so
// decoding skips exactly 11 bytes before loading. The hex is written in upper case.
QString encodePictureData(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray name = "TPNGObject";
    return QString::fromLatin1((char(name.size()) + name + png).toHex().toUpper());
}

namespace {

// How an error names the element it is about: "Memo1 nesnesi", "Page1 sayfası".
QString elementName(const TemplateNode &node)
{
    // Falls back to the tag when the element has no Name.
    const QString name = node.value(QStringLiteral("Name"), node.tag);
    if (node.tag == QLatin1String("TfrxReportPage"))
        return QStringLiteral("%1 sayfası").arg(name);
    // Any Tfrx tag not ending in "View" is named as a band, so TfrxMasterData gives "… bandı" and
    // TfrxMemoView gives "… nesnesi".
    if (node.tag.startsWith(QLatin1String("Tfrx")) && !node.tag.endsWith(QLatin1String("View")))
        return QStringLiteral("%1 bandı").arg(name);
    return QStringLiteral("%1 nesnesi").arg(name);
}

// A numeric attribute that must lie within [lowest, highest]; a value outside (a huge, an
// infinite or an undefined number) stops the reading with the element's name.
double rangedNumber(const TemplateNode &node, const QString &attribute, double fallback,
                    double lowest, double highest, const QString &unit)
{
    const double value = node.number(attribute, fallback);
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    // A missing attribute takes the fallback, which then passes the same check. The message quotes
    // at most 40 characters of the raw text.
    if (!(value >= lowest && value <= highest))
        throw ReportError(QStringLiteral("%1: %2=\"%3\" geçersiz; %4 ile %5 %6 arasında olmalı.")
                              .arg(elementName(node), attribute, node.value(attribute).left(40))
                              .arg(lowest)
                              .arg(highest)
                              .arg(unit));
    return value;
}

// Positions and sizes default to 0 and may be negative, but only down to -Limits::coordinate.
double coordinate(const TemplateNode &node, const QString &attribute)
{
    return rangedNumber(node, attribute, 0, -Limits::coordinate, Limits::coordinate,
                        QStringLiteral("piksel"));
}

// haBlock places text on the left; readObject keeps justification as its own flag. Empty or
// unknown text gives the fallback, and cross-view columns pass an empty alignment so that "not
// set" stays visible.
Qt::Alignment horizontalAlignment(const QString &hAlign, Qt::Alignment fallback)
{
    if (hAlign == QLatin1String("haLeft") || hAlign == QLatin1String("haBlock"))
        return Qt::AlignLeft;
    if (hAlign == QLatin1String("haCenter"))
        return Qt::AlignHCenter;
    if (hAlign == QLatin1String("haRight"))
        return Qt::AlignRight;
    return fallback;
}

// A missing or unknown Kind reads as Text; FormatStr is kept exactly as written.
DisplayFormat readDisplayFormat(const TemplateNode &node)
{
    const QString kind = node.value(QStringLiteral("DisplayFormat.Kind"));
    DisplayFormat format;
    format.kind = kind == QLatin1String("fkNumeric")    ? DisplayFormat::Numeric
                  : kind == QLatin1String("fkDateTime") ? DisplayFormat::DateTime
                  : kind == QLatin1String("fkBoolean")  ? DisplayFormat::Boolean
                                                        : DisplayFormat::Text;
    format.format = node.value(QStringLiteral("DisplayFormat.FormatStr"));
    return format;
}

// Starting from the parent means every Font.* attribute the node leaves out is inherited. For
// example, a band that writes only Font.Name keeps the page's height and colour. Font.Height is
// taken as an absolute value and rounded, so -13 and 13 both give 13 pixels.
FontSpec readFont(const TemplateNode &node, const FontSpec &parent)
{
    FontSpec font = parent;
    if (node.has(QStringLiteral("Font.Name")))
        font.family = node.value(QStringLiteral("Font.Name"));
    if (node.has(QStringLiteral("Font.Height")))
        font.pixelHeight = int(std::lround(
            std::abs(rangedNumber(node, QStringLiteral("Font.Height"), -13, -Limits::fontHeight,
                                  Limits::fontHeight, QStringLiteral("piksel")))));
    if (node.has(QStringLiteral("Font.Style")))
        font.style = node.integer(QStringLiteral("Font.Style"));
    if (node.has(QStringLiteral("Font.Color")))
        font.color = templateColor(node.value(QStringLiteral("Font.Color")), Qt::black);
    // An invalid colour, from clNone or from the parent, becomes black, so a returned font always
    // has a valid colour.
    if (!font.color.isValid())
        font.color = Qt::black;
    return font;
}

// Frame.Typ is kept as a raw edge bit set, and the width defaults to 1. A clNone frame colour
// becomes black. Frame styles other than the four dashed ones keep the FrameSpec default line
// style, and fsDouble sets only isDouble.
FrameSpec readFrame(const TemplateNode &node)
{
    FrameSpec frame;
    frame.edges = node.integer(QStringLiteral("Frame.Typ"));
    frame.width = node.number(QStringLiteral("Frame.Width"), 1);
    frame.color = templateColor(node.value(QStringLiteral("Frame.Color")), Qt::black);
    if (!frame.color.isValid())
        frame.color = Qt::black;
    const QString style = node.value(QStringLiteral("Frame.Style"));
    if (style == QLatin1String("fsDot"))
        frame.style = Qt::DotLine;
    else if (style == QLatin1String("fsDash"))
        frame.style = Qt::DashLine;
    else if (style == QLatin1String("fsDashDot"))
        frame.style = Qt::DashDotLine;
    else if (style == QLatin1String("fsDashDotDot"))
        frame.style = Qt::DashDotDotLine;
    frame.isDouble = style == QLatin1String("fsDouble");
    return frame;
}

// A clNone fill yields an invalid colour, meaning the element is not filled.
QColor readFill(const TemplateNode &node)
{
    // Version 6 files write Fill.BackColor, version 4 files Color.
    if (node.has(QStringLiteral("Fill.BackColor")))
        return templateColor(node.value(QStringLiteral("Fill.BackColor")));
    return templateColor(node.value(QStringLiteral("Color")));
}

// A missing or unknown style name gives Horizontal.
GradientSpec::Style gradientStyle(const QString &text)
{
    static const QHash<QString, GradientSpec::Style> styles = {
        {QStringLiteral("gsVertical"), GradientSpec::Vertical},
        {QStringLiteral("gsElliptic"), GradientSpec::Elliptic},
        {QStringLiteral("gsRectangle"), GradientSpec::Rectangle},
        {QStringLiteral("gsVertCenter"), GradientSpec::VerticalCentre},
        {QStringLiteral("gsHorizCenter"), GradientSpec::HorizontalCentre},
    };
    return styles.value(text, GradientSpec::Horizontal);
}

// A gradient object's colours (BeginColor, EndColor, Style), or a gradient fill of any object
// (FillType="ftGradient" with Fill.StartColor, Fill.EndColor, Fill.GradientStyle). A colour
// the template leaves out is white at the start and black at the end.
GradientSpec readGradient(const TemplateNode &node, bool gradientObject)
{
    // Only one source is read per object. An object that is neither a gradient object nor
    // ftGradient keeps a default GradientSpec.
    GradientSpec gradient;
    if (gradientObject) {
        gradient.start = templateColor(node.value(QStringLiteral("BeginColor")), Qt::white);
        gradient.end = templateColor(node.value(QStringLiteral("EndColor")), Qt::black);
        gradient.style = gradientStyle(node.value(QStringLiteral("Style")));
    } else if (node.value(QStringLiteral("FillType")) == QLatin1String("ftGradient")) {
        gradient.start = templateColor(node.value(QStringLiteral("Fill.StartColor")), Qt::white);
        gradient.end = templateColor(node.value(QStringLiteral("Fill.EndColor")), Qt::black);
        gradient.style = gradientStyle(node.value(QStringLiteral("Fill.GradientStyle")));
    }
    return gradient;
}

// Several tags share one kind: the memo variants and TfrxRichView all read as Memo, and both
// barcode tags read as BarCode. Other marks tags that are not drawn; readLayout drops them and
// ignoredTemplateFeatures reports them.
ObjectSpec::Kind objectKind(const QString &tag)
{
    if (tag == QLatin1String("TfrxMemoView") || tag == QLatin1String("TfrxSysMemoView") ||
        tag == QLatin1String("TfrxDMPMemoView") || tag == QLatin1String("TfrxRichView"))
        return ObjectSpec::Memo;
    if (tag == QLatin1String("TfrxLineView"))
        return ObjectSpec::Line;
    if (tag == QLatin1String("TfrxShapeView"))
        return ObjectSpec::Shape;
    if (tag == QLatin1String("TfrxPictureView"))
        return ObjectSpec::Picture;
    if (tag == QLatin1String("TfrxBarCodeView") || tag == QLatin1String("TfrxBarcode2DView"))
        return ObjectSpec::BarCode;
    if (tag == QLatin1String("TfrxCrossView") || tag == QLatin1String("TfrxDBCrossView"))
        return ObjectSpec::CrossView;
    if (tag == QLatin1String("TfrxGradientView"))
        return ObjectSpec::Gradient;
    return ObjectSpec::Other;
}

// Reads every attribute whatever the kind, so kind-specific fields such as barcode or shape
// settings are filled for all objects and matter only to their own kind. Each coordinate and the
// text length are checked, and a failing check throws instead of returning.
ObjectSpec readObject(const TemplateNode &node, const FontSpec &bandFont)
{
    ObjectSpec object;
    object.kind = objectKind(node.tag);

    object.name = node.value(QStringLiteral("Name"));
    object.rect = QRectF(
        coordinate(node, QStringLiteral("Left")), coordinate(node, QStringLiteral("Top")),
        coordinate(node, QStringLiteral("Width")), coordinate(node, QStringLiteral("Height")));
    object.visible = node.boolean(QStringLiteral("Visible"), true);
    object.text = node.value(QStringLiteral("Text"));
    if (object.text.size() > Limits::textLength)
        throw ReportError(
            QStringLiteral("%1: metni %2 karakter; bir nesnenin metni en çok %3 karakter olabilir.")
                .arg(elementName(node))
                .arg(object.text.size())
                .arg(Limits::textLength));
    // With ParentFont set, the band font is used as it is and the object's own Font.* attributes
    // are ignored.
    object.font =
        node.boolean(QStringLiteral("ParentFont"), false) ? bandFont : readFont(node, bandFont);
    object.frame = readFrame(node);
    object.fill = readFill(node);
    object.gradient = readGradient(node, object.kind == ObjectSpec::Gradient);
    // A valid gradient clears the flat fill, so the object carries one or the other, never both.
    if (object.gradient.isValid())
        object.fill = QColor();
    object.allowHtml = node.boolean(QStringLiteral("AllowHTMLTags"));

    const QString hAlign = node.value(QStringLiteral("HAlign"));
    const Qt::Alignment horizontal = horizontalAlignment(hAlign, Qt::AlignLeft);
    // haBlock gives left alignment plus the justify flag.
    object.justify = hAlign == QLatin1String("haBlock");
    Qt::Alignment vertical = Qt::AlignTop;
    const QString vAlign = node.value(QStringLiteral("VAlign"));
    if (vAlign == QLatin1String("vaCenter"))
        vertical = Qt::AlignVCenter;
    else if (vAlign == QLatin1String("vaBottom"))
        vertical = Qt::AlignBottom;
    object.alignment = horizontal | vertical;

    // Word wrap is on unless the template turns it off.
    object.wordWrap = node.boolean(QStringLiteral("WordWrap"), true);
    object.autoWidth = node.boolean(QStringLiteral("AutoWidth"));
    const QString stretch = node.value(QStringLiteral("StretchMode"));
    // Any StretchMode other than the two named ones means the object keeps its height.
    object.stretchMode = stretch == QLatin1String("smActualHeight") ? ObjectSpec::ActualHeight
                         : stretch == QLatin1String("smMaxHeight")  ? ObjectSpec::MaxHeight
                                                                    : ObjectSpec::DontStretch;
    // Gaps default to 2 pixels across and 1 down.
    object.gapX = node.number(QStringLiteral("GapX"), 2);
    object.gapY = node.number(QStringLiteral("GapY"), 1);
    object.dataSet = node.value(QStringLiteral("DataSetName"));
    object.dataField = node.value(QStringLiteral("DataField"));
    object.displayFormat = readDisplayFormat(node);
    object.hideZeros = node.boolean(QStringLiteral("HideZeros"));
    object.suppressRepeated = node.boolean(QStringLiteral("SuppressRepeated"));
    object.rotation = node.number(QStringLiteral("Rotation"));
    object.highlightCondition = node.value(QStringLiteral("Highlight.Condition"));
    object.highlightFontColor = templateColor(node.value(QStringLiteral("Highlight.Font.Color")));
    // The Fill.BackColor form wins; the older Highlight.Color text serves as the fallback text,
    // the same split as readFill.
    object.highlightFill = templateColor(node.value(QStringLiteral("Highlight.Fill.BackColor"),
                                                    node.value(QStringLiteral("Highlight.Color"))));

    object.diagonal = node.boolean(QStringLiteral("Diagonal"));
    static const QHash<QString, ObjectSpec::Shapes> shapes = {
        {QStringLiteral("skRoundRectangle"), ObjectSpec::RoundRectangle},
        {QStringLiteral("skEllipse"), ObjectSpec::Ellipse},
        {QStringLiteral("skTriangle"), ObjectSpec::Triangle},
        {QStringLiteral("skDiagonal1"), ObjectSpec::Diagonal1},
        {QStringLiteral("skDiagonal2"), ObjectSpec::Diagonal2},
    };
    object.shape = shapes.value(node.value(QStringLiteral("Shape")), ObjectSpec::Rectangle);
    object.curve = node.number(QStringLiteral("Curve"));

    // Only picture objects pay for decoding the hex blob.
    if (object.kind == ObjectSpec::Picture)
        object.picture = decodePictureData(node.value(QStringLiteral("Picture.PropData")));
    object.center = node.boolean(QStringLiteral("Center"));
    object.keepAspectRatio = node.boolean(QStringLiteral("KeepAspectRatio"), true);
    object.stretchPicture = node.boolean(QStringLiteral("Stretched"), true);

    // A barcode with no BarType is read as Code 39.
    object.barType = node.value(QStringLiteral("BarType"), QStringLiteral("bcCode39"));
    object.expression = node.value(QStringLiteral("Expression"));
    object.showText = node.boolean(QStringLiteral("ShowText"), true);
    object.zoom = node.number(QStringLiteral("Zoom"), 1);
    object.calcCheckSum = node.boolean(QStringLiteral("CalcCheckSum"), true);

    object.showColumnHeader = node.boolean(QStringLiteral("ShowColumnHeader"), true);
    object.showRowHeader = node.boolean(QStringLiteral("ShowRowHeader"), true);
    object.showCorner = node.boolean(QStringLiteral("ShowCorner"), true);
    object.showTitle = node.boolean(QStringLiteral("ShowTitle"), false);
    object.showColumnTotal = node.boolean(QStringLiteral("ShowColumnTotal"), false);
    object.showRowTotal = node.boolean(QStringLiteral("ShowRowTotal"), false);
    object.cornerText = node.value(QStringLiteral("CornerText"));
    object.cellWidth = node.number(QStringLiteral("CellWidth"));
    object.cellHeight = node.number(QStringLiteral("CellHeight"));
    // Only Column children are read. Occurrence is clamped at 0, CRLF line breaks in titles become
    // LF, and width is range-checked before negatives are clamped to 0, so a huge width still
    // throws.
    if (object.kind == ObjectSpec::CrossView)
        for (const TemplateNode &child : node.children) {
            if (child.tag != QLatin1String("Column"))
                continue;
            CrossColumnSpec column;
            column.key = child.value(QStringLiteral("Key"));
            column.occurrence = std::max(0, child.integer(QStringLiteral("Occurrence")));
            column.title = child.value(QStringLiteral("Title"));
            column.title.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            column.width = std::max(0.0, coordinate(child, QStringLiteral("Width")));
            column.displayFormat = readDisplayFormat(child);
            column.alignment = horizontalAlignment(child.value(QStringLiteral("HAlign")), {});
            object.crossColumns.push_back(std::move(column));
        }
    return object;
}

// Any other tag, including objects placed directly on a page, gives Unknown; readLayout and
// ignoredTemplateFeatures branch on that.
BandSpec::Kind bandKind(const QString &tag)
{
    static const QHash<QString, BandSpec::Kind> kinds = {
        {QStringLiteral("TfrxReportTitle"), BandSpec::ReportTitle},
        {QStringLiteral("TfrxReportSummary"), BandSpec::ReportSummary},
        {QStringLiteral("TfrxPageHeader"), BandSpec::PageHeader},
        {QStringLiteral("TfrxPageFooter"), BandSpec::PageFooter},
        {QStringLiteral("TfrxColumnHeader"), BandSpec::ColumnHeader},
        {QStringLiteral("TfrxColumnFooter"), BandSpec::ColumnFooter},
        {QStringLiteral("TfrxHeader"), BandSpec::Header},
        {QStringLiteral("TfrxFooter"), BandSpec::Footer},
        {QStringLiteral("TfrxMasterData"), BandSpec::MasterData},
        {QStringLiteral("TfrxDetailData"), BandSpec::DetailData},
        {QStringLiteral("TfrxSubdetailData"), BandSpec::SubdetailData},
        {QStringLiteral("TfrxGroupHeader"), BandSpec::GroupHeader},
        {QStringLiteral("TfrxGroupFooter"), BandSpec::GroupFooter},
        {QStringLiteral("TfrxChild"), BandSpec::Child},
    };
    return kinds.value(tag, BandSpec::Unknown);
}

} // namespace

// Pages come back in template order, and pages of other kinds, such as dialog pages, are skipped.
// The first out-of-range attribute throws and no pages are returned.
std::vector<PageSpec> readLayout(const ReportTemplate &reportTemplate)
{
    std::vector<PageSpec> pages;
    for (const TemplateNode &pageNode : reportTemplate.root().children) {
        if (pageNode.tag != QLatin1String("TfrxReportPage"))
            continue;
        PageSpec page;
        page.name = pageNode.value(QStringLiteral("Name"));
        const auto millimetres = [&](const char *attribute, double fallback, double lowest) {
            return rangedNumber(pageNode, QLatin1String(attribute), fallback, lowest,
                                Limits::paperSize, QStringLiteral("mm"));
        };
        // A page needs some paper: the smallest width or height taken is a tenth of a mm.
        page.paperWidth = millimetres("PaperWidth", 210, 0.1);
        page.paperHeight = millimetres("PaperHeight", 297, 0.1);
        // PaperSize defaults to 9 and is stored without a check.
        page.paperSize = pageNode.integer(QStringLiteral("PaperSize"), 9);
        page.leftMargin = millimetres("LeftMargin", 10, 0);
        page.rightMargin = millimetres("RightMargin", 10, 0);
        page.topMargin = millimetres("TopMargin", 10, 0);
        page.bottomMargin = millimetres("BottomMargin", 10, 0);
        page.landscape =
            pageNode.value(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
        // Zero passes the range check and is then raised to 1; fractions are truncated, so 2.7
        // gives 2 columns.
        page.columns = std::max(1, int(rangedNumber(pageNode, QStringLiteral("Columns"), 1, 0,
                                                    Limits::columnCount, QStringLiteral("sütun"))));
        page.columnWidth = millimetres("ColumnWidth", 0, 0);
        page.columnGap = millimetres("ColumnGap", 0, 0);
        const FontSpec pageFont = readFont(pageNode, FontSpec());
        // Printable width in pixels: for default A4, 210 − 10 − 10 = 190 mm times
        // pixelsPerMillimetre.
        page.pageObjects.width =
            (page.paperWidth - page.leftMargin - page.rightMargin) * PageSpec::pixelsPerMillimetre;
        for (const TemplateNode &bandNode : pageNode.children) {
            BandSpec band;
            band.kind = bandKind(bandNode.tag);
            // A non-band child that is a known object goes to pageObjects with the page font;
            // anything else is dropped here.
            if (band.kind == BandSpec::Unknown) {
                // An object on the page itself, outside any band.
                if (objectKind(bandNode.tag) != ObjectSpec::Other)
                    page.pageObjects.objects.push_back(readObject(bandNode, pageFont));
                continue;
            }
            band.name = bandNode.value(QStringLiteral("Name"));
            band.left = coordinate(bandNode, QStringLiteral("Left"));
            band.top = coordinate(bandNode, QStringLiteral("Top"));
            band.width = coordinate(bandNode, QStringLiteral("Width"));
            band.height = coordinate(bandNode, QStringLiteral("Height"));
            band.visible = bandNode.boolean(QStringLiteral("Visible"), true);
            band.stretched = bandNode.boolean(QStringLiteral("Stretched"));
            band.startNewPage = bandNode.boolean(QStringLiteral("StartNewPage"));
            band.child = bandNode.value(QStringLiteral("Child"));
            band.dataSet = bandNode.value(QStringLiteral("DataSetName"));
            // Rounded to the nearest whole number; negative counts within the limit are accepted.
            band.rowCount = int(std::lround(
                rangedNumber(bandNode, QStringLiteral("RowCount"), 0, -Limits::bandRowCount,
                             Limits::bandRowCount, QStringLiteral("satır"))));
            band.filter = bandNode.value(QStringLiteral("Filter"));
            band.printIfDetailEmpty = bandNode.boolean(QStringLiteral("PrintIfDetailEmpty"));
            band.keepTogether = bandNode.boolean(QStringLiteral("KeepTogether"));
            band.condition = bandNode.value(QStringLiteral("Condition"));
            band.outlineText = bandNode.value(QStringLiteral("OutlineText"));
            band.reprintOnNewPage = bandNode.boolean(QStringLiteral("ReprintOnNewPage"));
            band.printOnFirstPage = bandNode.boolean(QStringLiteral("PrintOnFirstPage"), true);
            band.fill = readFill(bandNode);
            band.frame = readFrame(bandNode);
            // Column settings are read only for data bands; other bands keep the BandSpec
            // defaults.
            if (band.isData()) {
                band.columns =
                    std::max(1, int(rangedNumber(bandNode, QStringLiteral("Columns"), 1, 0,
                                                 Limits::columnCount, QStringLiteral("sütun"))));
                band.columnWidth = coordinate(bandNode, QStringLiteral("ColumnWidth"));
                band.columnGap = coordinate(bandNode, QStringLiteral("ColumnGap"));
            }
            const FontSpec bandFont = readFont(bandNode, pageFont);
            for (const TemplateNode &objectNode : bandNode.children) {
                // readObject runs before the kind test, so even an object that is dropped has its
                // coordinates and text length checked and can stop the reading.
                ObjectSpec object = readObject(objectNode, bandFont);
                if (object.kind != ObjectSpec::Other)
                    band.objects.push_back(std::move(object));
            }
            page.bands.push_back(std::move(band));
        }
        // A stable sort orders bands by Top while keeping template order among bands with the same
        // Top.
        std::stable_sort(page.bands.begin(), page.bands.end(),
                         [](const BandSpec &a, const BandSpec &b) { return a.top < b.top; });
        pages.push_back(std::move(page));
    }
    return pages;
}

// The size is clamped to at least 1 × 1 and at most Limits::gradientSide on each side. t goes from
// 0 (start colour) to 1 (end colour).
QImage GradientSpec::render(QSize size) const
{
    // One pixel of the image for each pixel of the object, at most 256 a side; the painter
    // scales it to the box.
    size =
        size.boundedTo(QSize(Limits::gradientSide, Limits::gradientSide)).expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    const double width = size.width();
    const double height = size.height();
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Across the box from 0 to 1, and from the middle (0) to an edge (1).
        const double down = (y + 0.5) / height;
        const double fromMiddleY = std::abs(2 * down - 1);
        for (int x = 0; x < size.width(); ++x) {
            // Sampling at pixel centres: for a width of 4, across is 0.125, 0.375, 0.625 and
            // 0.875, and fromMiddleX is 0.75, 0.25, 0.25 and 0.75.
            const double across = (x + 0.5) / width;
            const double fromMiddleX = std::abs(2 * across - 1);
            double t = 0; // 0: start colour, 1: end colour
            switch (style) {
            case Horizontal:
                t = across;
                break;
            case Vertical:
                t = down;
                break;
            case HorizontalCentre:
                // The centre styles put the end colour in the middle and the start colour at the
                // edges; in the width-4 example, t is 0.25, 0.75, 0.75 and 0.25.
                t = 1 - fromMiddleX;
                break;
            case VerticalCentre:
                t = 1 - fromMiddleY;
                break;
            case Elliptic:
                // The distance is capped at 1, so corners outside the inscribed ellipse stay the
                // start colour.
                t = 1 - std::min(1.0, std::hypot(fromMiddleX, fromMiddleY));
                break;
            case Rectangle:
                t = 1 - std::max(fromMiddleX, fromMiddleY);
                break;
            }
            // Linear blend per channel, rounded: going from white to black at t = 0.25 gives 255 −
            // 255 × 0.25 = 191.25, so 191.
            const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
            line[x] = qRgb(mix(start.red(), end.red()), mix(start.green(), end.green()),
                           mix(start.blue(), end.blue()));
        }
    }
    return image;
}

// Returns one Turkish description per kind of unused feature, in a fixed order: script, event
// handlers, unknown objects, dialog pages. A template using none of them gives an empty list.
QStringList ignoredTemplateFeatures(const ReportTemplate &reportTemplate)
{
    QStringList result;
    const TemplateNode &root = reportTemplate.root();
    // The designer writes an empty "begin end." into every template; only a script with
    // something in it is left out.
    QString script = root.value(QStringLiteral("ScriptText.Text"));
    // Removing all whitespace makes "Begin\r\nEnd." compare equal to "beginend.", so the
    // designer's empty script is not reported.
    script.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!script.isEmpty() && script.compare(QLatin1String("beginend."), Qt::CaseInsensitive) != 0)
        result << QStringLiteral("betik (ScriptText)");

    QStringList handlers;
    QStringList unknown;
    QStringList dialogs;
    // Matches attribute names such as OnBeforePrint. A handler counts only if its value is
    // non-blank, and it is listed as Name.attribute, or tag.attribute when the node has no Name.
    static const QRegularExpression handler(QStringLiteral("^On[A-Z][A-Za-z]*$"));
    const auto collectHandlers = [&](const TemplateNode &node) {
        for (const auto &[name, value] : node.attributes)
            if (!value.trimmed().isEmpty() && handler.match(name).hasMatch())
                handlers << QStringLiteral("%1.%2").arg(
                    node.value(QStringLiteral("Name"), node.tag), name);
    };
    const auto describe = [](const TemplateNode &node) {
        const QString name = node.value(QStringLiteral("Name"));
        return name.isEmpty() ? node.tag : QStringLiteral("%1 (%2)").arg(node.tag, name);
    };
    const auto knownObject = [](const TemplateNode &node) {
        return objectKind(node.tag) != ObjectSpec::Other;
    };
    collectHandlers(root);
    // Handlers are collected from the root, report pages, page-level nodes and band children.
    // Dialog pages are only listed by name, and their contents are not visited.
    for (const TemplateNode &page : root.children) {
        if (page.tag == QLatin1String("TfrxDialogPage"))
            dialogs << describe(page);
        if (page.tag != QLatin1String("TfrxReportPage"))
            continue;
        collectHandlers(page);
        for (const TemplateNode &band : page.children) {
            collectHandlers(band);
            // A page-level node that is neither a band nor a known object is reported as unknown,
            // and its children are not visited.
            if (bandKind(band.tag) == BandSpec::Unknown) {
                if (!knownObject(band))
                    unknown << describe(band);
                continue;
            }
            // Band children go through the same objectKind test that readLayout uses to drop
            // objects, so each object dropped there is named here.
            for (const TemplateNode &object : band.children) {
                collectHandlers(object);
                if (!knownObject(object))
                    unknown << describe(object);
            }
        }
    }
    if (!handlers.isEmpty())
        result << QStringLiteral("olay işleyicileri (%1)").arg(handlers.join(QStringLiteral(", ")));
    if (!unknown.isEmpty())
        result
            << QStringLiteral("tanınmayan nesneler (%1)").arg(unknown.join(QStringLiteral(", ")));
    if (!dialogs.isEmpty())
        result << QStringLiteral("iletişim sayfaları (%1)").arg(dialogs.join(QStringLiteral(", ")));
    return result;
}

} // namespace Reports
