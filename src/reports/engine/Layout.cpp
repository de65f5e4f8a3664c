#include "Layout.h"

#include "FontTable.h"

#include <QBuffer>
#include <QHash>
#include <algorithm>

namespace Reports {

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
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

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

FontSpec readFont(const TemplateNode &node, const FontSpec &parent)
{
    FontSpec font = parent;
    if (node.has(QStringLiteral("Font.Name")))
        font.family = node.value(QStringLiteral("Font.Name"));
    if (node.has(QStringLiteral("Font.Height")))
        font.pixelHeight = std::abs(node.integer(QStringLiteral("Font.Height"), -13));
    if (node.has(QStringLiteral("Font.Style")))
        font.style = node.integer(QStringLiteral("Font.Style"));
    if (node.has(QStringLiteral("Font.Color")))
        font.color = templateColor(node.value(QStringLiteral("Font.Color")), Qt::black);
    if (!font.color.isValid())
        font.color = Qt::black;
    return font;
}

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

QColor readFill(const TemplateNode &node)
{
    // Version 6 files write Fill.BackColor, version 4 files Color.
    if (node.has(QStringLiteral("Fill.BackColor")))
        return templateColor(node.value(QStringLiteral("Fill.BackColor")));
    return templateColor(node.value(QStringLiteral("Color")));
}

ObjectSpec readObject(const TemplateNode &node, const FontSpec &bandFont)
{
    ObjectSpec object;
    const QString &tag = node.tag;
    if (tag == QLatin1String("TfrxMemoView") || tag == QLatin1String("TfrxSysMemoView") ||
        tag == QLatin1String("TfrxDMPMemoView") || tag == QLatin1String("TfrxRichView"))
        object.kind = ObjectSpec::Memo;
    else if (tag == QLatin1String("TfrxLineView"))
        object.kind = ObjectSpec::Line;
    else if (tag == QLatin1String("TfrxShapeView"))
        object.kind = ObjectSpec::Shape;
    else if (tag == QLatin1String("TfrxPictureView"))
        object.kind = ObjectSpec::Picture;
    else if (tag == QLatin1String("TfrxBarCodeView") || tag == QLatin1String("TfrxBarcode2DView"))
        object.kind = ObjectSpec::BarCode;
    else if (tag == QLatin1String("TfrxCrossView") || tag == QLatin1String("TfrxDBCrossView"))
        object.kind = ObjectSpec::CrossView;

    object.name = node.value(QStringLiteral("Name"));
    object.rect =
        QRectF(node.number(QStringLiteral("Left")), node.number(QStringLiteral("Top")),
               node.number(QStringLiteral("Width")), node.number(QStringLiteral("Height")));
    object.visible = node.boolean(QStringLiteral("Visible"), true);
    object.text = node.value(QStringLiteral("Text"));
    object.font =
        node.boolean(QStringLiteral("ParentFont"), false) ? bandFont : readFont(node, bandFont);
    object.frame = readFrame(node);
    object.fill = readFill(node);

    Qt::Alignment horizontal = Qt::AlignLeft;
    const QString hAlign = node.value(QStringLiteral("HAlign"));
    if (hAlign == QLatin1String("haCenter"))
        horizontal = Qt::AlignHCenter;
    else if (hAlign == QLatin1String("haRight"))
        horizontal = Qt::AlignRight;
    object.justify = hAlign == QLatin1String("haBlock");
    Qt::Alignment vertical = Qt::AlignTop;
    const QString vAlign = node.value(QStringLiteral("VAlign"));
    if (vAlign == QLatin1String("vaCenter"))
        vertical = Qt::AlignVCenter;
    else if (vAlign == QLatin1String("vaBottom"))
        vertical = Qt::AlignBottom;
    object.alignment = horizontal | vertical;

    object.wordWrap = node.boolean(QStringLiteral("WordWrap"), true);
    object.autoWidth = node.boolean(QStringLiteral("AutoWidth"));
    const QString stretch = node.value(QStringLiteral("StretchMode"));
    object.stretchMode = stretch == QLatin1String("smActualHeight") ? ObjectSpec::ActualHeight
                         : stretch == QLatin1String("smMaxHeight")  ? ObjectSpec::MaxHeight
                                                                    : ObjectSpec::DontStretch;
    object.gapX = node.number(QStringLiteral("GapX"), 2);
    object.gapY = node.number(QStringLiteral("GapY"), 1);
    object.dataSet = node.value(QStringLiteral("DataSetName"));
    object.dataField = node.value(QStringLiteral("DataField"));
    const QString kind = node.value(QStringLiteral("DisplayFormat.Kind"));
    object.displayFormat.kind = kind == QLatin1String("fkNumeric")    ? DisplayFormat::Numeric
                                : kind == QLatin1String("fkDateTime") ? DisplayFormat::DateTime
                                : kind == QLatin1String("fkBoolean")  ? DisplayFormat::Boolean
                                                                      : DisplayFormat::Text;
    object.displayFormat.format = node.value(QStringLiteral("DisplayFormat.FormatStr"));
    object.hideZeros = node.boolean(QStringLiteral("HideZeros"));
    object.suppressRepeated = node.boolean(QStringLiteral("SuppressRepeated"));
    object.rotation = node.number(QStringLiteral("Rotation"));
    object.highlightCondition = node.value(QStringLiteral("Highlight.Condition"));
    object.highlightFontColor = templateColor(node.value(QStringLiteral("Highlight.Font.Color")));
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

    if (object.kind == ObjectSpec::Picture)
        object.picture = decodePictureData(node.value(QStringLiteral("Picture.PropData")));
    object.center = node.boolean(QStringLiteral("Center"));
    object.keepAspectRatio = node.boolean(QStringLiteral("KeepAspectRatio"), true);
    object.stretchPicture = node.boolean(QStringLiteral("Stretched"), true);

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
    return object;
}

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

std::vector<PageSpec> readLayout(const ReportTemplate &reportTemplate)
{
    std::vector<PageSpec> pages;
    for (const TemplateNode &pageNode : reportTemplate.root().children) {
        if (pageNode.tag != QLatin1String("TfrxReportPage"))
            continue;
        PageSpec page;
        page.name = pageNode.value(QStringLiteral("Name"));
        page.paperWidth = pageNode.number(QStringLiteral("PaperWidth"), 210);
        page.paperHeight = pageNode.number(QStringLiteral("PaperHeight"), 297);
        page.paperSize = pageNode.integer(QStringLiteral("PaperSize"), 9);
        page.leftMargin = pageNode.number(QStringLiteral("LeftMargin"), 10);
        page.rightMargin = pageNode.number(QStringLiteral("RightMargin"), 10);
        page.topMargin = pageNode.number(QStringLiteral("TopMargin"), 10);
        page.bottomMargin = pageNode.number(QStringLiteral("BottomMargin"), 10);
        page.landscape =
            pageNode.value(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
        const FontSpec pageFont = readFont(pageNode, FontSpec());
        for (const TemplateNode &bandNode : pageNode.children) {
            BandSpec band;
            band.kind = bandKind(bandNode.tag);
            if (band.kind == BandSpec::Unknown)
                continue;
            band.name = bandNode.value(QStringLiteral("Name"));
            band.left = bandNode.number(QStringLiteral("Left"));
            band.top = bandNode.number(QStringLiteral("Top"));
            band.width = bandNode.number(QStringLiteral("Width"));
            band.height = bandNode.number(QStringLiteral("Height"));
            band.visible = bandNode.boolean(QStringLiteral("Visible"), true);
            band.stretched = bandNode.boolean(QStringLiteral("Stretched"));
            band.startNewPage = bandNode.boolean(QStringLiteral("StartNewPage"));
            band.child = bandNode.value(QStringLiteral("Child"));
            band.dataSet = bandNode.value(QStringLiteral("DataSetName"));
            band.rowCount = bandNode.integer(QStringLiteral("RowCount"));
            band.filter = bandNode.value(QStringLiteral("Filter"));
            band.printIfDetailEmpty = bandNode.boolean(QStringLiteral("PrintIfDetailEmpty"));
            band.keepTogether = bandNode.boolean(QStringLiteral("KeepTogether"));
            band.condition = bandNode.value(QStringLiteral("Condition"));
            band.outlineText = bandNode.value(QStringLiteral("OutlineText"));
            band.reprintOnNewPage = bandNode.boolean(QStringLiteral("ReprintOnNewPage"));
            band.printOnFirstPage = bandNode.boolean(QStringLiteral("PrintOnFirstPage"), true);
            band.fill = readFill(bandNode);
            band.frame = readFrame(bandNode);
            const FontSpec bandFont = readFont(bandNode, pageFont);
            for (const TemplateNode &objectNode : bandNode.children) {
                ObjectSpec object = readObject(objectNode, bandFont);
                if (object.kind != ObjectSpec::Other)
                    band.objects.push_back(std::move(object));
            }
            page.bands.push_back(std::move(band));
        }
        std::stable_sort(page.bands.begin(), page.bands.end(),
                         [](const BandSpec &a, const BandSpec &b) { return a.top < b.top; });
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace Reports
