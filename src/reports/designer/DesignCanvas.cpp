/*
 * Shows a report template's pages, bands and objects as graphics items and turns mouse, key,
 * clipboard and drop actions into edits of the DesignDocument. The document's changed signal is
 * connected to rebuild, which throws away all items and recreates them from readLayout, then
 * restores the selection by object name or by path. Items are only a view: during a drag they move
 * directly, and on release their band-relative rectangles are written back through commitGeometry.
 * The m_rebuilding flag hides selectionChanged while the scene is cleared or the selection is
 * reset in bulk. Node paths are child indices, so structural edits take care with index order.
 */
#include "DesignCanvas.h"

#include "reports/engine/Barcode.h"
#include "reports/engine/Layout.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>

namespace Reports::Designer {

namespace {

constexpr double captionHeight = 14; // px of the template, above each band
constexpr double handleSize = 6;     // screen pixels
constexpr double pageGap = 40;       // px between pages
// Copied objects travel under this private type as a whole serialized template whose root children
// are the objects. paste accepts nothing else.
const char clipboardMime[] = "application/x-pelvora-report-objects";

// Gives the object word used in the "… ekle" undo caption. Memo tags and the rich view are checked
// first. Any tag that matches none of the tests falls through to the cross table word.
QString objectCaption(const QString &tag)
{
    if (tag.contains(QLatin1String("Memo")) || tag == QLatin1String("TfrxRichView"))
        return QStringLiteral("Metin");
    if (tag == QLatin1String("TfrxLineView"))
        return QStringLiteral("Çizgi");
    if (tag == QLatin1String("TfrxShapeView"))
        return QStringLiteral("Şekil");
    if (tag == QLatin1String("TfrxPictureView"))
        return QStringLiteral("Resim");
    if (tag.contains(QLatin1String("BarCode"), Qt::CaseInsensitive))
        return QStringLiteral("Barkod");
    return QStringLiteral("Çapraz Tablo");
}

QPen framePen(const FrameSpec &frame)
{
    // The width is at least 0.5, so a frame of zero or tiny width still shows. Flat caps make
    // lines end exactly at the box corners instead of poking past them.
    QPen pen(frame.color, std::max(0.5, frame.width), frame.style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

// A band: its caption strip above it and its area, in print order on the page.
class BandItem : public QGraphicsItem
{
public:
    // Builds the caption as "<band word>: name (data set) [condition]", leaving out the empty
    // parts. For example, name "Veri1" with data set "Fr_Rapor" gives "…: Veri1 (Fr_Rapor)".
    BandItem(NodePath path, const QString &tag, const BandSpec &layout, double width)
        : m_path(std::move(path))
        , m_layout(layout)
        , m_width(width)
    {
        m_caption = bandCaption(tag);
        if (!layout.name.isEmpty())
            m_caption += QStringLiteral(": ") + layout.name;
        if (!layout.dataSet.isEmpty())
            m_caption += QStringLiteral(" (%1)").arg(layout.dataSet);
        if (!layout.condition.isEmpty())
            m_caption += QStringLiteral(" [%1]").arg(layout.condition);
        // Bands stay at Z 0 so that objects, which rebuild puts at 1 and above, are always drawn
        // over them and hit first.
        setZValue(0);
    }

    QRectF boundingRect() const override
    {
        // The rectangle reaches up by captionHeight so the caption strip is repainted and
        // hit-tested. It also reaches one unit below the body for the dashed outline.
        return QRectF(0, -captionHeight, m_width, m_height() + captionHeight + 1);
    }
    double m_height() const { return m_layout.height; }
    void setHeight(double height)
    {
        // boundingRect depends on the height, so the scene must be told before the change.
        // Otherwise it would keep a stale index while the band edge is dragged.
        prepareGeometryChange();
        m_layout.height = height;
    }
    void setCurrent(bool current)
    {
        m_current = current;
        update();
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF body(0, 0, m_width, m_layout.height);
        const QRectF caption(0, -captionHeight, m_width, captionHeight);
        // The current band, chosen by selectBand, gets the stronger caption colour.
        painter->fillRect(caption, m_current ? QColor(0xB8, 0xD0, 0xF0) : QColor(0xE4, 0xE8, 0xEE));
        painter->fillRect(body, m_layout.fill.isValid() ? m_layout.fill : QColor(0xFB, 0xFC, 0xFE));
        QFont font = painter->font();
        font.setPixelSize(10);
        painter->setFont(font);
        // A hidden band keeps its place but is greyed out, and " – gizli" is added to its caption.
        painter->setPen(m_layout.visible ? QColor(0x33, 0x44, 0x55) : QColor(0x99, 0x99, 0x99));
        painter->drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          m_layout.visible ? m_caption : m_caption + QStringLiteral(" – gizli"));
        QPen pen(QColor(0x90, 0xA0, 0xB8), 0, Qt::DashLine);
        painter->setPen(pen);
        painter->drawRect(body);
    }

    const NodePath &path() const { return m_path; }
    const BandSpec &layout() const { return m_layout; }

private:
    NodePath m_path;
    BandSpec m_layout;
    double m_width;
    QString m_caption;
    bool m_current = false;
};

// One object of a band, drawn from its element as the template describes it.
class ObjectItem : public QGraphicsItem
{
public:
    ObjectItem(NodePath path, QString tag, ObjectSpec layout, BandItem *band)
        : m_path(std::move(path))
        , m_tag(std::move(tag))
        , m_layout(std::move(layout))
        , m_band(band)
    {
        // Only objects are selectable. The canvas relies on this flag to tell ObjectItems from
        // bands and the rubber rectangle before its static_casts.
        setFlag(ItemIsSelectable);
        // The scene position is the band's position plus the object's Left/Top. The item draws in
        // local coordinates that start at 0,0, and bandRect reverses this sum when the geometry is
        // written back.
        setPos(band->pos() + m_layout.rect.topLeft());
    }

    QRectF rect() const { return QRectF(QPointF(0, 0), m_layout.rect.size()); }
    QRectF sceneRect() const { return QRectF(pos(), m_layout.rect.size()); }
    void setSceneRect(const QRectF &rect)
    {
        // The size lives in m_layout and the position in the item. The origin of m_layout.rect is
        // left as read, so bandRect always derives the band-relative place from pos().
        prepareGeometryChange();
        m_layout.rect.setSize(rect.size());
        setPos(rect.topLeft());
    }
    // Where the object would be written: relative to its band.
    QRectF bandRect() const { return QRectF(pos() - m_band->pos(), m_layout.rect.size()); }

    // Four units of margin cover the selection handles and thick frame pens that reach past the
    // box. This margin also widens hit tests that use bounding rectangles, such as the rubber
    // band.
    QRectF boundingRect() const override { return rect().adjusted(-4, -4, 4, 4); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        const QRectF box = rect();
        painter->save();
        // Hidden objects stay editable but are drawn at 45% opacity. The restore below keeps the
        // outline and handles at full opacity.
        if (!m_layout.visible)
            painter->setOpacity(0.45);
        switch (m_layout.kind) {
        case ObjectSpec::Memo:
            paintMemo(painter, box);
            break;
        case ObjectSpec::Line:
            painter->setPen(framePen(m_layout.frame));
            // A diagonal line runs corner to corner. Otherwise the line is horizontal along the
            // top when the box is flat or the top edge is flagged, and vertical along the left
            // side in any other case.
            if (m_layout.diagonal)
                painter->drawLine(box.topLeft(), box.bottomRight());
            else if (box.height() < 0.5 || (m_layout.frame.edges & FrameSpec::TopEdge))
                painter->drawLine(box.topLeft(), box.topRight());
            else
                painter->drawLine(box.topLeft(), box.bottomLeft());
            break;
        case ObjectSpec::Shape:
            paintShape(painter, box);
            break;
        case ObjectSpec::Picture:
            // The image is scaled into the box, keeping its ratio if KeepAspectRatio is set, and
            // anchored at the top-left. Without an image, a crossed placeholder names the bound
            // data field if there is one.
            if (!m_layout.picture.isNull()) {
                QSizeF size = m_layout.picture.size();
                size.scale(box.size(),
                           m_layout.keepAspectRatio ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
                painter->drawImage(QRectF(box.topLeft(), size), m_layout.picture);
            } else {
                paintPlaceholder(painter, box,
                                 m_layout.dataField.isEmpty()
                                     ? QStringLiteral("Resim")
                                     : QStringLiteral("Resim: ") + m_layout.dataField);
            }
            break;
        case ObjectSpec::BarCode:
            paintBarcode(painter, box);
            break;
        default:
            paintCrossTable(painter, box);
            break;
        }
        // Restoring here drops the opacity before the outline and handles are drawn.
        painter->restore();
        // Objects with no frame get a faint outline so that they can be found.
        if (m_layout.frame.edges == 0 && m_layout.kind != ObjectSpec::Line) {
            painter->setPen(QPen(QColor(0xB0, 0xB8, 0xC4), 0, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box);
        }
        // The level of detail is the view's scale, so paintHandles can keep the handles a fixed
        // size on screen.
        if (isSelected())
            paintHandles(painter, box,
                         option->levelOfDetailFromTransform(painter->worldTransform()));
    }

    const NodePath &path() const { return m_path; }
    const QString &name() const { return m_layout.name; }
    const QString &tag() const { return m_tag; }
    BandItem *band() const { return m_band; }

    // The eight handles: corners and edge midpoints, in scene coordinates.
    QList<QPointF> handles() const
    {
        // The order is fixed, clockwise from the top-left: 0 to 2 along the top, 3 on the right, 4
        // to 6 along the bottom, 7 on the left. updateCursor's cursor table and the Resize case in
        // mouseMoveEvent index by this order.
        const QRectF r = sceneRect();
        return {r.topLeft(),     QPointF(r.center().x(), r.top()),
                r.topRight(),    QPointF(r.right(), r.center().y()),
                r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    }

private:
    void paintMemo(QPainter *painter, const QRectF &box) const
    {
        if (m_layout.fill.isValid())
            painter->fillRect(box, m_layout.fill);
        painter->setFont(m_layout.font.toFont());
        painter->setPen(m_layout.font.color);
        // The template alignment flags pass straight to drawText, with word wrap added when asked.
        // The text is inset by the gaps but clipped to the full box, so overflow does not spill
        // onto neighbours.
        int flags = int(m_layout.alignment);
        if (m_layout.wordWrap)
            flags |= Qt::TextWordWrap;
        const QRectF textBox =
            box.adjusted(m_layout.gapX, m_layout.gapY, -m_layout.gapX, -m_layout.gapY);
        painter->setClipRect(box);
        painter->drawText(textBox, flags, m_layout.text);
        painter->setClipping(false);
        paintFrame(painter, box);
    }

    void paintFrame(QPainter *painter, const QRectF &box) const
    {
        const FrameSpec &frame = m_layout.frame;
        // Without flagged edges nothing is drawn here. The faint dotted outline in paint then
        // stands in for the frame.
        if (!frame.edges)
            return;
        painter->setPen(framePen(frame));
        if (frame.edges & FrameSpec::LeftEdge)
            painter->drawLine(box.topLeft(), box.bottomLeft());
        if (frame.edges & FrameSpec::RightEdge)
            painter->drawLine(box.topRight(), box.bottomRight());
        if (frame.edges & FrameSpec::TopEdge)
            painter->drawLine(box.topLeft(), box.topRight());
        if (frame.edges & FrameSpec::BottomEdge)
            painter->drawLine(box.bottomLeft(), box.bottomRight());
    }

    void paintShape(QPainter *painter, const QRectF &box) const
    {
        painter->setPen(framePen(m_layout.frame));
        // An invalid fill colour means no fill, so a shape without one stays transparent over the
        // band.
        painter->setBrush(m_layout.fill.isValid() ? QBrush(m_layout.fill) : QBrush(Qt::NoBrush));
        switch (m_layout.shape) {
        case ObjectSpec::RoundRectangle:
            // One curve value serves as both corner radii.
            painter->drawRoundedRect(box, m_layout.curve, m_layout.curve);
            break;
        case ObjectSpec::Ellipse:
            painter->drawEllipse(box);
            break;
        case ObjectSpec::Triangle:
            painter->drawPolygon(QPolygonF{QPointF(box.center().x(), box.top()), box.bottomRight(),
                                           box.bottomLeft()});
            break;
        case ObjectSpec::Diagonal1:
            painter->drawLine(box.bottomLeft(), box.topRight());
            break;
        case ObjectSpec::Diagonal2:
            painter->drawLine(box.topLeft(), box.bottomRight());
            break;
        default:
            painter->drawRect(box);
        }
    }

    void paintBarcode(QPainter *painter, const QRectF &box) const
    {
        // An empty text is replaced by a fixed sample so the object still shows bars. If encoding
        // yields no modules, a placeholder with the data appears instead.
        QString data = m_layout.text.isEmpty() ? QStringLiteral("123456789012") : m_layout.text;
        const BarcodePattern pattern = encodeBarcode(m_layout.barType, data, m_layout.calcCheckSum);
        const double textHeight = m_layout.showText ? 12 : 0;
        if (pattern.modules.isEmpty()) {
            paintPlaceholder(painter, box, QStringLiteral("Barkod: ") + data);
            return;
        }
        // Every module gets an equal share of the width. For example, a 100-wide box with 50
        // modules makes each bar position 2 wide. Each '1' module is filled black, leaving
        // textHeight below for the caption and staying at least 1 high.
        const double module = box.width() / double(pattern.modules.size());
        for (qsizetype i = 0; i < pattern.modules.size(); ++i)
            if (pattern.modules.at(i) == QLatin1Char('1'))
                painter->fillRect(QRectF(box.left() + double(i) * module, box.top(), module,
                                         std::max(1.0, box.height() - textHeight)),
                                  Qt::black);
        if (m_layout.showText) {
            QFont font = m_layout.font.toFont();
            font.setPixelSize(10);
            painter->setFont(font);
            painter->setPen(Qt::black);
            // The caption shows the expression when one is set, and otherwise the text the encoder
            // returned.
            painter->drawText(
                QRectF(box.left(), box.bottom() - textHeight, box.width(), textHeight),
                Qt::AlignCenter,
                m_layout.expression.isEmpty() ? pattern.text : m_layout.expression);
        }
    }

    void paintCrossTable(QPainter *painter, const QRectF &box) const
    {
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
        // The placeholder is a 3×3 grid with a shaded header row. Rows are at most 18 high, or a
        // third of the box when that is smaller.
        const double rowHeight = std::min(18.0, box.height() / 3);
        const double columnWidth = box.width() / 3;
        painter->fillRect(QRectF(box.left(), box.top(), box.width(), rowHeight),
                          QColor(0xE0, 0xE0, 0xE0));
        for (int i = 0; i <= 3; ++i) {
            painter->drawLine(QPointF(box.left() + i * columnWidth, box.top()),
                              QPointF(box.left() + i * columnWidth, box.top() + 3 * rowHeight));
            painter->drawLine(QPointF(box.left(), box.top() + i * rowHeight),
                              QPointF(box.right(), box.top() + i * rowHeight));
        }
        QFont font = painter->font();
        font.setPixelSize(10);
        painter->setFont(font);
        painter->drawText(box, Qt::AlignCenter, QStringLiteral("Çapraz Tablo: ") + m_layout.name);
    }

    static void paintPlaceholder(QPainter *painter, const QRectF &box, const QString &text)
    {
        painter->fillRect(box, QColor(0xF0, 0xF0, 0xF0));
        painter->setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0));
        painter->drawLine(box.topLeft(), box.bottomRight());
        painter->drawLine(box.bottomLeft(), box.topRight());
        QFont font = painter->font();
        font.setPixelSize(10);
        painter->setFont(font);
        painter->setPen(QColor(0x40, 0x40, 0x40));
        painter->drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
    }

    void paintHandles(QPainter *painter, const QRectF &box, double scale) const
    {
        painter->setPen(QPen(QColor(0x1E, 0x5A, 0xC8), 0));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
        // Dividing by the scale keeps the handles 6 screen pixels wide at any zoom; for example,
        // zoom 2 gives 3 scene units. The 0.01 floor avoids dividing by zero.
        const double size = handleSize / std::max(0.01, scale);
        painter->setBrush(QColor(0x1E, 0x5A, 0xC8));
        for (const QPointF &handle : handles())
            painter->drawRect(
                QRectF(mapFromScene(handle) - QPointF(size / 2, size / 2), QSizeF(size, size)));
    }

    NodePath m_path;
    QString m_tag;
    ObjectSpec m_layout;
    BandItem *m_band;
};

// ---------------------------------------------------------------------------------------------

DesignCanvas::DesignCanvas(DesignDocument *document, QWidget *parent)
    : QGraphicsView(parent)
    , m_document(document)
    , m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // With no anchor, setZoom's transform changes do not re-centre the view around the mouse or
    // the middle.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setBackgroundBrush(QColor(0x8A, 0x92, 0x9C));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setToolTip(QStringLiteral("Sayfa: nesneleri tıklayarak, Shift ile ya da çerçeve çizerek "
                              "seçin; sürükleyerek taşıyın, tutamaçlarla boyutlandırın. Ok "
                              "tuşları taşır (Ctrl ile bir nokta), Shift ile boyutlandırır."));
    // Every document change rebuilds the whole scene, so any ObjectItem or BandItem pointer is
    // only valid until the next edit.
    connect(m_document, &DesignDocument::changed, this, &DesignCanvas::rebuild);
    // Selection changes made during rebuilds and bulk resets are suppressed. Those code paths emit
    // selectionChanged once themselves when they finish.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        if (!m_rebuilding)
            emit selectionChanged();
    });
    rebuild();
}

DesignCanvas::~DesignCanvas()
{
    // The scene deletes its items after this; their deselection must reach no one.
    m_scene->disconnect(this);
    // Setting the flag as well stops the scene's selection lambda if any signal still arrives.
    m_rebuilding = true;
}

QString DesignCanvas::fieldMimeType()
{
    return QStringLiteral("application/x-pelvora-report-field");
}

void DesignCanvas::setTool(Tool tool)
{
    m_tool = tool;
    viewport()->setCursor(tool == Tool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
    emit toolChanged();
}

void DesignCanvas::setZoom(double zoom)
{
    // The zoom is clamped to 0.5–4; for example, 5 becomes 4. viewMoved follows because the page's
    // place in the viewport changes.
    m_zoom = std::clamp(zoom, 0.5, 4.0);
    setTransform(QTransform::fromScale(m_zoom, m_zoom));
    emit zoomChanged(m_zoom);
    emit viewMoved();
}

void DesignCanvas::fitWidth()
{
    if (m_pages.isEmpty())
        return;
    // Fits the first page plus a gap on each side. For example, a 760-wide page in an 800-pixel
    // viewport gives 800 / 840 ≈ 0.95. setZoom keeps the result at 0.5 or more.
    const double width = m_pages.first().paper.width() + 2 * pageGap;
    setZoom(double(viewport()->width()) / width);
}

double DesignCanvas::gridStep() const
{
    // The grid step in scene units is millimetres times pixelsPerMillimetre. Snapping, key moves
    // and the paste offset all use this step.
    return m_gridMillimetres * pixelsPerMillimetre;
}

void DesignCanvas::setGridMillimetres(double millimetres)
{
    // Steps below half a millimetre are raised to 0.5 so the grid and snapping never get a zero
    // step.
    m_gridMillimetres = std::max(0.5, millimetres);
    viewport()->update();
}

double DesignCanvas::snap(double value) const
{
    if (!m_snap)
        return value;
    // Rounds to the nearest multiple of the step. For example, with a step of 5, 12.6 becomes 15
    // and 12.4 becomes 10. With snapping off, the value passes through unchanged.
    return std::round(value / gridStep()) * gridStep();
}

// ---------------------------------------------------------------------------------------------
// Building the scene

void DesignCanvas::rebuild()
{
    // The selection is recorded before the scene is cleared. Named objects are kept by name,
    // because a name survives edits that shift child indices. Unnamed objects are kept by path.
    QStringList selectedNames;
    QList<NodePath> selectedUnnamed;
    for (ObjectItem *item : m_byName) {
        if (item->isSelected())
            selectedNames << item->name();
    }
    for (QGraphicsItem *item : m_scene->selectedItems()) {
        auto *object = static_cast<ObjectItem *>(item);
        if (object->name().isEmpty())
            selectedUnnamed << object->path();
    }

    // Clearing the scene also deletes the rubber rectangle, so any drag in progress is dropped
    // along with its pointers.
    m_rebuilding = true;
    m_drag = Drag::None;
    m_rubber = nullptr;
    m_scene->clear();
    m_pages.clear();
    m_bands.clear();
    m_byName.clear();

    const ReportTemplate &reportTemplate = m_document->reportTemplate();
    // Pages from readLayout pair by index with the document's page paths. Each loop stops at the
    // shorter list, so a surplus on either side is not shown.
    const std::vector<PageSpec> specs = readLayout(reportTemplate);
    const QList<NodePath> pagePaths = m_document->pages();
    // Pages are stacked vertically, with pageGap above the first and between each pair.
    double top = pageGap;
    QList<ObjectItem *> reselect;
    for (qsizetype p = 0; p < pagePaths.size() && size_t(p) < specs.size(); ++p) {
        const PageSpec &page = specs[size_t(p)];
        const double width = page.paperWidth * pixelsPerMillimetre;
        const double height = page.paperHeight * pixelsPerMillimetre;
        PageFrame frame;
        frame.path = pagePaths[p];
        frame.paper = QRectF(pageGap, top, width, height);
        // Margins in millimetres shrink the paper rectangle to the printable area that band
        // positions are measured from.
        frame.printable = frame.paper.adjusted(
            page.leftMargin * pixelsPerMillimetre, page.topMargin * pixelsPerMillimetre,
            -page.rightMargin * pixelsPerMillimetre, -page.bottomMargin * pixelsPerMillimetre);
        m_pages << frame;

        // readLayout gives the bands sorted by Top, as bands() does: they pair one to one.
        const QList<NodePath> bandPaths = m_document->bands(pagePaths[p]);
        for (qsizetype b = 0; b < bandPaths.size() && size_t(b) < page.bands.size(); ++b) {
            const BandSpec &layout = page.bands[size_t(b)];
            const TemplateNode *bandNode = m_document->node(bandPaths[b]);
            // A band with no positive width takes the full printable width.
            const double bandWidth = layout.width > 0 ? layout.width : frame.printable.width();
            auto *band = new BandItem(bandPaths[b], bandNode->tag, layout, bandWidth);
            band->setPos(frame.printable.left() + layout.left, frame.printable.top() + layout.top);
            band->setCurrent(bandPaths[b] == m_band);
            m_scene->addItem(band);
            m_bands << band;

            const QList<NodePath> objectPaths = m_document->objects(bandPaths[b]);
            for (qsizetype o = 0; o < objectPaths.size() && size_t(o) < layout.objects.size();
                 ++o) {
                const TemplateNode *objectNode = m_document->node(objectPaths[o]);
                auto *item = new ObjectItem(objectPaths[o], objectNode->tag,
                                            layout.objects[size_t(o)], band);
                // The Z value grows slightly with the child index, so later children draw above
                // earlier ones. bringToFront and sendToBack work by reordering children. All
                // objects stay above the bands at 0.
                item->setZValue(1 + double(o) / 10000.0);
                m_scene->addItem(item);
                // Only named objects can be found by findObject or reselected by name after a
                // rebuild.
                if (!item->name().isEmpty())
                    m_byName.insert(item->name(), item);
                if ((!item->name().isEmpty() && selectedNames.contains(item->name())) ||
                    (item->name().isEmpty() && selectedUnnamed.contains(item->path())))
                    reselect << item;
            }
        }
        top += height + pageGap;
    }
    double right = 0;
    for (const PageFrame &frame : m_pages)
        right = std::max(right, frame.paper.right());
    // The scene spans from the origin to the rightmost page edge plus a gap. `top` already
    // includes the gap below the last page.
    m_scene->setSceneRect(0, 0, right + pageGap, top);
    // The selection is restored only after every item exists and while m_rebuilding is still set,
    // so it produces no per-item signals.
    for (ObjectItem *item : reselect)
        item->setSelected(true);
    // If an edit left the current band path pointing at nothing, or at a node that is not a band,
    // it is dropped. A missing page falls back to the first page, or to an empty path when there
    // are no pages.
    if (!m_document->node(m_band) || !isBandTag(m_document->node(m_band)->tag))
        m_band.clear();
    if (m_page.isEmpty() || !m_document->node(m_page))
        m_page = pagePaths.value(0);
    m_rebuilding = false;
    // Emitted once so listeners pick up the restored selection in one go.
    emit selectionChanged();
    emit viewMoved();
}

const DesignCanvas::PageFrame *DesignCanvas::pageOf(const NodePath &path) const
{
    // Matches on the first index only, so a page, band or object path all find their page. The
    // pointer points into m_pages and is valid only until the next rebuild.
    for (const PageFrame &frame : m_pages)
        if (!path.isEmpty() && path.first() == frame.path.first())
            return &frame;
    return nullptr;
}

QPointF DesignCanvas::bandOrigin(const NodePath &band) const
{
    for (const BandItem *item : m_bands)
        if (item->path() == band)
            return item->pos();
    // Returns (0,0) for an unknown band, which would leave a drop position uncorrected.
    return {};
}

NodePath DesignCanvas::bandAt(QPointF scenePosition) const
{
    for (const BandItem *item : m_bands) {
        // The caption strip above a band counts as part of it. Where bands overlap, the first in
        // m_bands order wins.
        const QRectF body(item->pos(), QSizeF(item->boundingRect().width(), item->layout().height));
        if (body.adjusted(0, -captionHeight, 0, 0).contains(scenePosition))
            return item->path();
    }
    return {};
}

QPointF DesignCanvas::pageOriginInViewport() const
{
    if (m_pages.isEmpty())
        return {};
    // The first page's top-left corner in viewport pixels. It is empty when there are no pages.
    return mapFromScene(m_pages.first().paper.topLeft());
}

// ---------------------------------------------------------------------------------------------
// Selection

QList<NodePath> DesignCanvas::selectedObjects() const
{
    QList<NodePath> paths;
    // The cast relies on only ObjectItems being selectable. Sorting puts the paths in document
    // order.
    for (QGraphicsItem *item : m_scene->selectedItems())
        paths << static_cast<ObjectItem *>(item)->path();
    std::sort(paths.begin(), paths.end());
    return paths;
}

QList<NodePath> DesignCanvas::inspected() const
{
    const QList<NodePath> objects = selectedObjects();
    // The precedence is: selected objects first, then the current band, then the current page.
    if (!objects.isEmpty())
        return objects;
    if (!m_band.isEmpty())
        return {m_band};
    return m_page.isEmpty() ? QList<NodePath>{} : QList<NodePath>{m_page};
}

void DesignCanvas::selectObjects(const QList<NodePath> &paths)
{
    // Suppresses one signal per item while the selection is swapped, then reports the result once.
    m_rebuilding = true;
    m_scene->clearSelection();
    for (QGraphicsItem *item : m_scene->items()) {
        if (item->flags() & QGraphicsItem::ItemIsSelectable) {
            auto *object = static_cast<ObjectItem *>(item);
            // Paths that no longer exist simply match nothing.
            if (paths.contains(object->path()))
                object->setSelected(true);
        }
    }
    m_rebuilding = false;
    emit selectionChanged();
}

void DesignCanvas::selectBand(const NodePath &band)
{
    m_band = band;
    // The page is the first index of the band path. An empty path keeps the current page while
    // clearing the band.
    if (!band.isEmpty())
        m_page = band.mid(0, 1);
    for (BandItem *item : m_bands)
        item->setCurrent(item->path() == band);
    m_rebuilding = true;
    m_scene->clearSelection();
    m_rebuilding = false;
    emit selectionChanged();
}

void DesignCanvas::selectAll()
{
    QList<NodePath> paths;
    // Collects every object of every band on the current page, not only those in the current band.
    for (const NodePath &band : m_document->bands(m_page))
        paths << m_document->objects(band);
    selectObjects(paths);
}

NodePath DesignCanvas::findObject(const QString &name) const
{
    // Only named objects are indexed, so an empty or unknown name gives an empty path.
    const ObjectItem *item = m_byName.value(name);
    return item ? item->path() : NodePath{};
}

// ---------------------------------------------------------------------------------------------
// Commands

void DesignCanvas::deleteSelection()
{
    QList<NodePath> paths = selectedObjects();
    if (paths.isEmpty())
        return;
    // For one object the scope comes from its band's path, so the relative path keeps at least the
    // object's own index. For several objects the scope is their common ancestor.
    const NodePath scope = DesignDocument::commonAncestor(
        paths.size() == 1 ? QList<NodePath>{DesignDocument::parentOf(paths.first())} : paths);
    // From the last to the first, so that earlier indices stay valid.
    std::sort(paths.begin(), paths.end(), std::greater<>());
    m_document->edit(QStringLiteral("Sil"), scope, [&](TemplateNode &root) {
        for (const NodePath &path : paths) {
            TemplateNode *parent = &root;
            // Descends from the scope node through all but the last index, then erases the last
            // one. For example, scope [0,2] and path [0,2,5] give relative [5], which erases child
            // 5 of the band.
            const NodePath relative = path.mid(scope.size());
            for (qsizetype i = 0; i + 1 < relative.size(); ++i)
                parent = &parent->children[size_t(relative[i])];
            parent->children.erase(parent->children.begin() + relative.last());
        }
    });
}

void DesignCanvas::copySelection()
{
    const QList<NodePath> paths = selectedObjects();
    if (paths.isEmpty())
        return;
    // A blank template with its root emptied holds copies of the selected nodes, in document
    // order.
    ReportTemplate clip = ReportTemplate::blank();
    clip.root().children.clear();
    for (const NodePath &path : paths)
        clip.root().children.push_back(*m_document->node(path));
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(clipboardMime), clip.toData());
    QApplication::clipboard()->setMimeData(mime);
}

void DesignCanvas::cutSelection()
{
    // Copying must come first, because the deletion edits the document and rebuilds the scene.
    copySelection();
    deleteSelection();
}

void DesignCanvas::paste()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QString::fromLatin1(clipboardMime)))
        return;
    // The paste target is the first selected object's band, then the current band, then the
    // current page's first band. If none exists, nothing happens.
    NodePath band = m_band;
    const QList<NodePath> selected = selectedObjects();
    if (!selected.isEmpty())
        band = DesignDocument::parentOf(selected.first());
    if (band.isEmpty())
        band = m_document->bands(m_page).value(0);
    if (band.isEmpty())
        return;
    ReportTemplate clip;
    // Clipboard data that does not parse as a template is ignored without a message.
    try {
        clip = ReportTemplate::fromData(mime->data(QString::fromLatin1(clipboardMime)));
    } catch (const ReportError &) {
        return;
    }
    QStringList names;
    QList<NodePath> pasted;
    // The child count before the edit tells where the pasted objects will start, so their paths
    // can be selected afterwards.
    const size_t first = m_document->node(band)->children.size();
    m_document->edit(QStringLiteral("Yapıştır"), band, [&](TemplateNode &bandNode) {
        // Each node is taken by value so its name and position can change. Bands and other
        // non-object nodes in the clipboard are skipped.
        for (TemplateNode node : clip.root().children) {
            if (!isObjectTag(node.tag))
                continue;
            // A pasted object gets a free name and sits one grid step lower right.
            QString prefix = node.value(QStringLiteral("Name"));
            // Trailing digits are stripped before a free name is asked for. For example, "Metin12"
            // gives the prefix "Metin", and a nameless node gets "Nesne".
            while (!prefix.isEmpty() && prefix.back().isDigit())
                prefix.chop(1);
            if (prefix.isEmpty())
                prefix = QStringLiteral("Nesne");
            QString name = m_document->uniqueName(prefix);
            // If uniqueName returns a name already given in this same paste, the fallback is the
            // prefix plus the count plus 100. For example, the second object could become
            // "Metin101".
            while (names.contains(name))
                name = prefix + QString::number(names.size() + 100);
            names << name;
            node.set(QStringLiteral("Name"), name);
            // Each copy sits one grid step lower and further right than its source, so it does not
            // hide the original.
            node.set(QStringLiteral("Left"),
                     formatTemplateNumber(node.number(QStringLiteral("Left")) + gridStep()));
            node.set(QStringLiteral("Top"),
                     formatTemplateNumber(node.number(QStringLiteral("Top")) + gridStep()));
            bandNode.children.push_back(std::move(node));
        }
    });
    // New children are appended after `first`, so their paths are the band path plus each new
    // index.
    for (size_t i = first; i < m_document->node(band)->children.size(); ++i)
        pasted << (band + NodePath{int(i)});
    selectObjects(pasted);
}

void DesignCanvas::commitGeometry(const QList<ObjectItem *> &items, const QString &caption)
{
    QList<NodePath> paths;
    for (ObjectItem *item : items)
        paths << item->path();
    if (paths.isEmpty())
        return;
    const NodePath scope = DesignDocument::commonAncestor(paths);
    // Writes each item's current band-relative rectangle as Left/Top/Width/Height into the node
    // reached from the common-ancestor scope. The result is one undoable edit named by caption.
    m_document->edit(caption, scope, [&](TemplateNode &root) {
        for (ObjectItem *item : items) {
            TemplateNode *node = &root;
            for (const int index : item->path().mid(scope.size()))
                node = &node->children[size_t(index)];
            const QRectF rect = item->bandRect();
            node->set(QStringLiteral("Left"), formatTemplateNumber(rect.left()));
            node->set(QStringLiteral("Top"), formatTemplateNumber(rect.top()));
            node->set(QStringLiteral("Width"), formatTemplateNumber(rect.width()));
            node->set(QStringLiteral("Height"), formatTemplateNumber(rect.height()));
        }
    });
}

namespace {

QList<ObjectItem *> selectedItems(QGraphicsScene *scene)
{
    QList<ObjectItem *> items;
    for (QGraphicsItem *item : scene->selectedItems())
        items << static_cast<ObjectItem *>(item);
    // Sorted by path, so items.first() is the earliest object in document order. align and
    // sameSize use that object as the reference, and drags and key moves anchor on it.
    std::sort(items.begin(), items.end(),
              [](const ObjectItem *a, const ObjectItem *b) { return a->path() < b->path(); });
    return items;
}

} // namespace

void DesignCanvas::moveSelection(double dx, double dy, const QString &mergeKey)
{
    const QList<ObjectItem *> items = selectedItems(m_scene);
    if (items.isEmpty())
        return;
    // The items move at once for feedback. The band-relative rectangles are read afterwards and
    // written in a single edit.
    for (ObjectItem *item : items)
        item->setSceneRect(item->sceneRect().translated(dx, dy));
    QList<NodePath> paths;
    for (ObjectItem *item : items)
        paths << item->path();
    const NodePath scope = DesignDocument::commonAncestor(paths);
    QList<std::pair<NodePath, QRectF>> rects;
    for (ObjectItem *item : items)
        rects.append({item->path().mid(scope.size()), item->bandRect()});
    // The key is the given merge key plus every index of every path. For example, moving [0,2,5]
    // by keys gives "keys-move,0,2,5". The same selection always produces the same key, and no key
    // is passed when mergeKey is empty.
    QString key = mergeKey;
    for (const NodePath &path : paths)
        for (const int index : path)
            key += QLatin1Char(',') + QString::number(index);
    m_document->edit(
        QStringLiteral("Taşı"), scope,
        [&](TemplateNode &root) {
            for (const auto &[path, rect] : rects) {
                TemplateNode *node = &root;
                for (const int index : path)
                    node = &node->children[size_t(index)];
                node->set(QStringLiteral("Left"), formatTemplateNumber(rect.left()));
                node->set(QStringLiteral("Top"), formatTemplateNumber(rect.top()));
            }
        },
        mergeKey.isEmpty() ? QString() : key);
}

void DesignCanvas::resizeSelection(double dw, double dh, const QString &mergeKey)
{
    const QList<ObjectItem *> items = selectedItems(m_scene);
    if (items.isEmpty())
        return;
    QList<NodePath> paths;
    for (ObjectItem *item : items) {
        QRectF rect = item->sceneRect();
        // Width and height cannot go below zero, however often Shift with an arrow shrinks them.
        rect.setWidth(std::max(0.0, rect.width() + dw));
        rect.setHeight(std::max(0.0, rect.height() + dh));
        item->setSceneRect(rect);
        paths << item->path();
    }
    const NodePath scope = DesignDocument::commonAncestor(paths);
    QString key = mergeKey;
    for (const NodePath &path : paths)
        for (const int index : path)
            key += QLatin1Char(',') + QString::number(index);
    QList<std::pair<NodePath, QRectF>> rects;
    for (ObjectItem *item : items)
        rects.append({item->path().mid(scope.size()), item->bandRect()});
    m_document->edit(
        QStringLiteral("Boyutlandır"), scope,
        [&](TemplateNode &root) {
            for (const auto &[path, rect] : rects) {
                TemplateNode *node = &root;
                for (const int index : path)
                    node = &node->children[size_t(index)];
                node->set(QStringLiteral("Width"), formatTemplateNumber(rect.width()));
                node->set(QStringLiteral("Height"), formatTemplateNumber(rect.height()));
            }
        },
        mergeKey.isEmpty() ? QString() : key);
}

void DesignCanvas::align(Alignment alignment)
{
    const QList<ObjectItem *> items = selectedItems(m_scene);
    if (items.size() < 2)
        return;
    // The first selected object is the one the others line up with.
    const QRectF anchor = items.first()->sceneRect();
    for (ObjectItem *item : items) {
        QRectF rect = item->sceneRect();
        switch (alignment) {
        case Alignment::Left:
            // Edge cases move the box to the reference edge. The centre cases move only along one
            // axis, keeping the other coordinate.
            rect.moveLeft(anchor.left());
            break;
        case Alignment::Right:
            rect.moveRight(anchor.right());
            break;
        case Alignment::Top:
            rect.moveTop(anchor.top());
            break;
        case Alignment::Bottom:
            rect.moveBottom(anchor.bottom());
            break;
        case Alignment::HorizontalCentre:
            rect.moveCenter(QPointF(anchor.center().x(), rect.center().y()));
            break;
        case Alignment::VerticalCentre:
            rect.moveCenter(QPointF(rect.center().x(), anchor.center().y()));
            break;
        }
        item->setSceneRect(rect);
    }
    commitGeometry(items, QStringLiteral("Hizala"));
}

void DesignCanvas::sameSize(bool width, bool height)
{
    const QList<ObjectItem *> items = selectedItems(m_scene);
    if (items.size() < 2)
        return;
    // Only the requested dimensions are copied from the reference, and the top-left corners stay
    // where they are.
    const QSizeF size = items.first()->sceneRect().size();
    for (ObjectItem *item : items) {
        QRectF rect = item->sceneRect();
        if (width)
            rect.setWidth(size.width());
        if (height)
            rect.setHeight(size.height());
        item->setSceneRect(rect);
    }
    commitGeometry(items, QStringLiteral("Aynı boyut"));
}

namespace {

// Moves the selected children of each band to the end (front) or the start (back) of the
// band's children, keeping their order among themselves.
void reorder(DesignDocument *document, const QList<NodePath> &paths, bool toFront)
{
    if (paths.isEmpty())
        return;
    const NodePath scope = DesignDocument::commonAncestor(paths);
    // For one object the edit scope is its band. Otherwise it is the common ancestor. The relative
    // band paths below it group the selected child indices per band.
    const NodePath pageScope = paths.size() == 1 ? DesignDocument::parentOf(paths.first()) : scope;
    document->edit(toFront ? QStringLiteral("Öne getir") : QStringLiteral("Arkaya gönder"),
                   pageScope, [&](TemplateNode &root) {
                       QHash<NodePath, QList<int>> byBand;
                       for (const NodePath &path : paths)
                           byBand[DesignDocument::parentOf(path).mid(pageScope.size())]
                               << path.last();
                       for (auto it = byBand.begin(); it != byBand.end(); ++it) {
                           TemplateNode *band = &root;
                           for (const int index : it.key())
                               band = &band->children[size_t(index)];
                           std::vector<TemplateNode> moved;
                           std::vector<TemplateNode> rest;
                           // Splits the children into selected and other lists, keeping the order
                           // within each list. For example, [A,B,C,D] with B and D selected
                           // becomes [A,C,B,D] to the front, or [B,D,A,C] to the back.
                           for (size_t i = 0; i < band->children.size(); ++i)
                               (it.value().contains(int(i)) ? moved : rest)
                                   .push_back(std::move(band->children[i]));
                           band->children.clear();
                           // Later children are drawn above earlier ones, so "front" means
                           // appending the moved group last.
                           auto &first = toFront ? rest : moved;
                           auto &second = toFront ? moved : rest;
                           for (auto &node : first)
                               band->children.push_back(std::move(node));
                           for (auto &node : second)
                               band->children.push_back(std::move(node));
                       }
                   });
}

} // namespace

void DesignCanvas::bringToFront()
{
    reorder(m_document, selectedObjects(), true);
}

void DesignCanvas::sendToBack()
{
    reorder(m_document, selectedObjects(), false);
}

void DesignCanvas::insertBand(const QString &tag)
{
    if (m_page.isEmpty())
        return;
    const TemplateNode *page = m_document->node(m_page);
    if (!page)
        return;
    // A new band goes below the lowest one, with room for its caption.
    double bottom = 0;
    // The lowest band bottom is the largest Top + Height among the page's bands.
    for (const NodePath &band : m_document->bands(m_page)) {
        const TemplateNode *node = m_document->node(band);
        bottom = std::max(bottom, node->number(QStringLiteral("Top")) +
                                      node->number(QStringLiteral("Height")));
    }
    const PageFrame *frame = pageOf(m_page);
    // If the page has no frame yet, a fixed width is used instead of the printable width.
    const double width = frame ? frame->printable.width() : 718.1107;
    TemplateNode band;
    band.tag = tag;
    QString prefix = bandCaption(tag);
    prefix.remove(QLatin1Char(' '));
    // The band word, without spaces and with Turkish letters replaced by ASCII ones, is the name
    // prefix, which uniqueName completes.
    const QString plain = QString(prefix)
                              .replace(QStringLiteral("ğ"), QStringLiteral("g"))
                              .replace(QStringLiteral("ı"), QStringLiteral("i"))
                              .replace(QStringLiteral("ş"), QStringLiteral("s"))
                              .replace(QStringLiteral("ü"), QStringLiteral("u"))
                              .replace(QStringLiteral("Ö"), QStringLiteral("O"))
                              .replace(QStringLiteral("Ü"), QStringLiteral("U"))
                              .replace(QStringLiteral("ö"), QStringLiteral("o"))
                              .replace(QStringLiteral("Ş"), QStringLiteral("S"));
    // The new band starts 20 below the lowest band, or below the caption strip when the page has
    // no band with a bottom above zero. For example, a lowest bottom of 120 gives Top snap(140).
    // Its height is 7.5 mm, snapped.
    band.attributes = {
        {QStringLiteral("Name"), m_document->uniqueName(plain)},
        {QStringLiteral("Left"), QStringLiteral("0")},
        {QStringLiteral("Top"),
         formatTemplateNumber(snap(bottom + (bottom > 0 ? 20 : captionHeight + 6)))},
        {QStringLiteral("Width"), formatTemplateNumber(width)},
        {QStringLiteral("Height"), formatTemplateNumber(snap(7.5 * pixelsPerMillimetre))}};
    // Data bands are bound to Fr_Rapor, and group headers get an empty Condition to fill in.
    if (isDataBandTag(tag))
        band.attributes.append({QStringLiteral("DataSetName"), QStringLiteral("Fr_Rapor")});
    if (tag == QLatin1String("TfrxGroupHeader"))
        band.attributes.append({QStringLiteral("Condition"), QString()});
    // The index is taken before the edit, so the new band's path is known and can be selected once
    // it exists.
    const size_t index = page->children.size();
    m_document->edit(QStringLiteral("Bant ekle"), m_page,
                     [&](TemplateNode &pageNode) { pageNode.children.push_back(band); });
    selectBand(m_page + NodePath{int(index)});
}

NodePath DesignCanvas::insertObject(Tool tool, const NodePath &band, QPointF position,
                                    const QList<std::pair<QString, QString>> &attributes)
{
    const TemplateNode *bandNode = m_document->node(band);
    // The Select tool inserts nothing, and an empty path is returned just as it is for an unknown
    // band.
    if (!bandNode || tool == Tool::Select)
        return {};
    TemplateNode object;
    QString prefix;
    // The default size is 30×5 mm. Each tool below changes what it needs: a line has zero height,
    // while pictures, shapes, barcodes and cross tables are larger.
    double width = 30 * pixelsPerMillimetre;
    double height = 5 * pixelsPerMillimetre;
    QList<std::pair<QString, QString>> extra;
    switch (tool) {
    case Tool::Text:
        object.tag = QStringLiteral("TfrxMemoView");
        prefix = QStringLiteral("Metin");
        extra = {{QStringLiteral("Text"), QString()}};
        break;
    case Tool::Line:
        object.tag = QStringLiteral("TfrxLineView");
        prefix = QStringLiteral("Cizgi");
        height = 0;
        extra = {{QStringLiteral("Frame.Typ"), QStringLiteral("4")}};
        break;
    case Tool::Shape:
        object.tag = QStringLiteral("TfrxShapeView");
        prefix = QStringLiteral("Sekil");
        height = 15 * pixelsPerMillimetre;
        extra = {{QStringLiteral("Shape"), QStringLiteral("skRectangle")}};
        break;
    case Tool::Picture:
        object.tag = QStringLiteral("TfrxPictureView");
        prefix = QStringLiteral("Resim");
        height = 20 * pixelsPerMillimetre;
        extra = {{QStringLiteral("KeepAspectRatio"), QStringLiteral("True")}};
        break;
    case Tool::BarCode:
        object.tag = QStringLiteral("TfrxBarCodeView");
        prefix = QStringLiteral("Barkod");
        width = 50 * pixelsPerMillimetre;
        height = 15 * pixelsPerMillimetre;
        extra = {{QStringLiteral("BarType"), QStringLiteral("bcCode128")},
                 {QStringLiteral("Expression"), QString()},
                 {QStringLiteral("Text"), QStringLiteral("12345678")},
                 {QStringLiteral("ShowText"), QStringLiteral("True")}};
        break;
    case Tool::CrossTable:
        object.tag = QStringLiteral("TfrxCrossView");
        prefix = QStringLiteral("CaprazTablo");
        width = 100 * pixelsPerMillimetre;
        height = 20 * pixelsPerMillimetre;
        extra = {{QStringLiteral("ShowColumnHeader"), QStringLiteral("True")},
                 {QStringLiteral("ShowRowHeader"), QStringLiteral("True")}};
        break;
    case Tool::Select:
        break;
    }
    const double bandHeight = bandNode->number(QStringLiteral("Height"));
    // Left is snapped and kept non-negative. Top is snapped and clamped so the object fits in the
    // band. For example, a band 28 high and an object 19 high allow a Top of 9 at most. An object
    // taller than the band goes to 0.
    const double left = std::max(0.0, snap(position.x()));
    const double top = std::clamp(snap(position.y()), 0.0, std::max(0.0, bandHeight - height));
    object.attributes = {{QStringLiteral("Name"), m_document->uniqueName(prefix)},
                         {QStringLiteral("Left"), formatTemplateNumber(left)},
                         {QStringLiteral("Top"), formatTemplateNumber(top)},
                         {QStringLiteral("Width"), formatTemplateNumber(width)},
                         {QStringLiteral("Height"), formatTemplateNumber(height)}};
    object.attributes.append(extra);
    // The caller's attributes go last and override the tool defaults, as the text binding from
    // insertField does.
    for (const auto &[name, value] : attributes)
        object.set(name, value);
    // The new object is appended, so its index is the current child count. It is selected once the
    // edit has rebuilt the scene.
    const NodePath path = band + NodePath{int(bandNode->children.size())};
    m_document->edit(QStringLiteral("%1 ekle").arg(objectCaption(object.tag)), band,
                     [&](TemplateNode &node) { node.children.push_back(object); });
    selectObjects({path});
    return path;
}

NodePath DesignCanvas::insertField(const QString &dataSet, const QString &field,
                                   const NodePath &band, QPointF position)
{
    QList<std::pair<QString, QString>> binding;
    // Without a data set the text is a variable reference such as [ALAN]. With one it is
    // [DataSet."ALAN"], and DataSetName and DataField are set to match.
    if (dataSet.isEmpty()) {
        binding = {{QStringLiteral("Text"), QStringLiteral("[%1]").arg(field)}};
    } else {
        binding = {{QStringLiteral("Text"), QStringLiteral("[%1.\"%2\"]").arg(dataSet, field)},
                   {QStringLiteral("DataSetName"), dataSet},
                   {QStringLiteral("DataField"), field}};
    }
    return insertObject(Tool::Text, band, position, binding);
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

ObjectItem *DesignCanvas::objectAt(QPointF scenePosition) const
{
    // Items are checked topmost first by bounding rectangle, and only selectable ones count. The
    // 3-unit slack around the exact rectangle lets a zero-height line be clicked.
    for (QGraphicsItem *item :
         m_scene->items(scenePosition, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        if (!(item->flags() & QGraphicsItem::ItemIsSelectable))
            continue;
        auto *object = static_cast<ObjectItem *>(item);
        // Lines are thin: a few pixels around them count.
        if (object->sceneRect().adjusted(-3, -3, 3, 3).contains(scenePosition))
            return object;
    }
    return nullptr;
}

int DesignCanvas::handleAt(ObjectItem *item, QPointF scenePosition) const
{
    if (!item || !item->isSelected())
        return -1;
    // The tolerance is 6 screen pixels turned into scene units. The index returned follows
    // handles(), and an unselected item never has active handles.
    const double tolerance = handleSize / m_zoom;
    const QList<QPointF> handles = item->handles();
    for (int i = 0; i < handles.size(); ++i) {
        const QPointF d = handles[i] - scenePosition;
        if (std::abs(d.x()) <= tolerance && std::abs(d.y()) <= tolerance)
            return i;
    }
    return -1;
}

BandItem *DesignCanvas::bandEdgeAt(QPointF scenePosition) const
{
    // A hit must fall within 3 screen pixels of a band's bottom edge and within the band's width.
    const double tolerance = 3 / m_zoom;
    for (BandItem *band : m_bands) {
        const double bottom = band->pos().y() + band->layout().height;
        if (std::abs(scenePosition.y() - bottom) <= tolerance &&
            scenePosition.x() >= band->pos().x() &&
            scenePosition.x() <= band->pos().x() + band->boundingRect().width())
            return band;
    }
    return nullptr;
}

void DesignCanvas::updateCursor(QPointF scenePosition)
{
    if (m_tool != Tool::Select) {
        viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    // Handles are offered only when exactly one object is selected, which matches the rule for
    // starting a resize in mousePressEvent.
    const QList<ObjectItem *> selected = selectedItems(m_scene);
    if (selected.size() == 1) {
        const int handle = handleAt(selected.first(), scenePosition);
        if (handle >= 0) {
            // Indexed like handles(): the two diagonals at the corners, and vertical or horizontal
            // arrows at the edge midpoints.
            static const Qt::CursorShape shapes[] = {
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            viewport()->setCursor(shapes[handle]);
            return;
        }
    }
    if (objectAt(scenePosition))
        viewport()->setCursor(Qt::SizeAllCursor);
    else if (bandEdgeAt(scenePosition))
        viewport()->setCursor(Qt::SplitVCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF position = mapToScene(event->position().toPoint());
    m_pressScene = position;
    // With a drawing tool, a click inside a band inserts there at the band-relative point. The
    // tool goes back to Select even if the click missed every band.
    if (m_tool != Tool::Select) {
        const NodePath band = bandAt(position);
        if (!band.isEmpty())
            insertObject(m_tool, band, position - bandOrigin(band));
        setTool(Tool::Select);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const QList<ObjectItem *> selected = selectedItems(m_scene);
    // A resize starts only when one object is selected, Shift is not held and the press is on one
    // of its handles. This test comes before the object test so a handle over another object still
    // wins.
    if (selected.size() == 1 && !shift) {
        const int handle = handleAt(selected.first(), position);
        if (handle >= 0) {
            m_drag = Drag::Resize;
            m_handle = handle;
            m_dragged = selected;
            m_startRects = {selected.first()->sceneRect()};
            return;
        }
    }
    if (ObjectItem *item = objectAt(position)) {
        // Shift toggles the clicked object without starting a drag.
        if (shift) {
            item->setSelected(!item->isSelected());
            return;
        }
        // Clicking an unselected object replaces the selection. The clearing is quiet, so
        // setSelected reports the change once.
        if (!item->isSelected()) {
            m_rebuilding = true;
            m_scene->clearSelection();
            m_rebuilding = false;
            item->setSelected(true);
        }
        m_band = item->band()->path();
        m_page = m_band.mid(0, 1);
        m_drag = Drag::Move;
        // All selected objects move together. m_startRects is filled in the same order as
        // m_dragged, and mouseMoveEvent relies on that pairing.
        m_dragged = selectedItems(m_scene);
        m_startRects.clear();
        for (ObjectItem *dragged : m_dragged)
            m_startRects << dragged->sceneRect();
        return;
    }
    // Pressing on a band's bottom edge makes that band current and starts a height drag.
    if (BandItem *band = bandEdgeAt(position)) {
        selectBand(band->path());
        m_drag = Drag::BandHeight;
        m_resizedBand = band;
        m_startBandHeight = band->layout().height;
        return;
    }
    const NodePath band = bandAt(position);
    if (!band.isEmpty()) {
        if (!shift)
            selectBand(band);
    } else {
        // On empty paper the page under the pointer becomes current. Without Shift, the band and
        // object selection are cleared.
        for (const PageFrame &frame : m_pages)
            if (frame.paper.contains(position))
                m_page = frame.path;
        if (!shift)
            selectBand({});
    }
    m_drag = Drag::Rubber;
    m_rubberAdds = shift;
    // The rubber rectangle sits at Z 1000, above every object, and has no selectable flag, so the
    // hit tests skip it.
    m_rubber = m_scene->addRect(QRectF(position, QSizeF(0, 0)),
                                QPen(QColor(0x1E, 0x5A, 0xC8), 0, Qt::DashLine),
                                QColor(0x1E, 0x5A, 0xC8, 30));
    m_rubber->setZValue(1000);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = mapToScene(event->position().toPoint());
    if (!m_pages.isEmpty())
        emit pointerMoved((position - m_pages.first().paper.topLeft()) / pixelsPerMillimetre);
    const QPointF delta = position - m_pressScene;
    switch (m_drag) {
    case Drag::None:
        updateCursor(position);
        break;
    case Drag::Move: {
        // The first object snaps to the grid; the others keep their distance to it.
        const QRectF anchor = m_startRects.first();
        const QPointF bandOffset = m_dragged.first()->band()->pos();
        // Snapping works in band coordinates, so the grid lines up with the band origin. For
        // example, with step 5 and the band at x 40, a left edge at 52 (12 in the band) with delta
        // 4 snaps 16 to 15, so every dragged object shifts by 3.
        const double left = snap(anchor.left() - bandOffset.x() + delta.x()) + bandOffset.x();
        const double top = snap(anchor.top() - bandOffset.y() + delta.y()) + bandOffset.y();
        const QPointF shift(left - anchor.left(), top - anchor.top());
        for (qsizetype i = 0; i < m_dragged.size(); ++i)
            m_dragged[i]->setSceneRect(m_startRects[i].translated(shift));
        break;
    }
    case Drag::Resize: {
        QRectF rect = m_startRects.first();
        const QPointF origin = m_dragged.first()->band()->pos();
        const auto snapX = [&](double x) { return snap(x - origin.x()) + origin.x(); };
        const auto snapY = [&](double y) { return snap(y - origin.y()) + origin.y(); };
        const int h = m_handle;
        // The handle index chooses which edges follow the pointer. min and max stop an edge from
        // crossing its opposite, so dragging the left edge past the right one leaves zero width
        // instead of flipping.
        if (h == 0 || h == 6 || h == 7)
            rect.setLeft(std::min(snapX(rect.left() + delta.x()), rect.right()));
        if (h == 2 || h == 3 || h == 4)
            rect.setRight(std::max(snapX(rect.right() + delta.x()), rect.left()));
        if (h == 0 || h == 1 || h == 2)
            rect.setTop(std::min(snapY(rect.top() + delta.y()), rect.bottom()));
        if (h == 4 || h == 5 || h == 6)
            rect.setBottom(std::max(snapY(rect.bottom() + delta.y()), rect.top()));
        m_dragged.first()->setSceneRect(rect);
        break;
    }
    case Drag::BandHeight:
        // Only the item changes while dragging. The document and the bands below are updated on
        // release.
        m_resizedBand->setHeight(std::max(0.0, snap(m_startBandHeight + delta.y())));
        break;
    case Drag::Rubber:
        // Normalizing lets the rubber band be drawn up or to the left of the press point.
        m_rubber->setRect(QRectF(m_pressScene, position).normalized());
        break;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    // The drag state is reset before any commit, so the rebuild that follows an edit sees no drag
    // in progress.
    m_drag = Drag::None;
    switch (drag) {
    case Drag::None:
        break;
    case Drag::Move:
        // Nothing is written when the reference object ended where it started, so a plain click
        // makes no undo step.
        if (m_dragged.first()->sceneRect() != m_startRects.first())
            commitGeometry(m_dragged, QStringLiteral("Taşı"));
        break;
    case Drag::Resize:
        if (m_dragged.first()->sceneRect() != m_startRects.first())
            commitGeometry(m_dragged, QStringLiteral("Boyutlandır"));
        break;
    case Drag::BandHeight: {
        const double height = m_resizedBand->layout().height;
        const double change = height - m_startBandHeight;
        // An unchanged height records nothing.
        if (std::abs(change) < 1e-9)
            break;
        // The bands below move with the edge, so that the order and the gaps stay.
        const NodePath bandPath = m_resizedBand->path();
        const NodePath page = DesignDocument::parentOf(bandPath);
        const double top = m_document->node(bandPath)->number(QStringLiteral("Top"));
        // The resized band is found by its index in the page. Every other band whose Top lies
        // below its Top moves by the same change. For example, growing a band at Top 100 by 20
        // moves a band at 150 to 170.
        m_document->edit(QStringLiteral("Bant yüksekliği"), page, [&](TemplateNode &pageNode) {
            for (size_t i = 0; i < pageNode.children.size(); ++i) {
                TemplateNode &child = pageNode.children[i];
                if (int(i) == bandPath.last())
                    child.set(QStringLiteral("Height"), formatTemplateNumber(height));
                else if (isBandTag(child.tag) && child.number(QStringLiteral("Top")) > top)
                    child.set(QStringLiteral("Top"),
                              formatTemplateNumber(child.number(QStringLiteral("Top")) + change));
            }
        });
        break;
    }
    case Drag::Rubber: {
        const QRectF area = m_rubber->rect();
        m_scene->removeItem(m_rubber);
        delete m_rubber;
        m_rubber = nullptr;
        // A rubber band smaller than 2 in both directions counts as a click, which keeps the band
        // or page selection made on press.
        if (area.width() < 2 && area.height() < 2)
            break;
        // With Shift, the earlier selection is kept and the objects inside are added. Bounding
        // rectangles, with their 4-unit margin, decide what is inside.
        QList<NodePath> paths = m_rubberAdds ? selectedObjects() : QList<NodePath>{};
        for (QGraphicsItem *item : m_scene->items(area, Qt::IntersectsItemBoundingRect)) {
            if ((item->flags() & QGraphicsItem::ItemIsSelectable) &&
                !paths.contains(static_cast<ObjectItem *>(item)->path()))
                paths << static_cast<ObjectItem *>(item)->path();
        }
        selectObjects(paths);
        break;
    }
    }
    // The item pointers must not outlive this release, because the next rebuild deletes the items.
    m_dragged.clear();
    QGraphicsView::mouseReleaseEvent(event);
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Escape:
        setTool(Tool::Select);
        // Escape leaves any drawing tool and clears the object selection. Keys other than the
        // arrows go to the base view.
        selectObjects({});
        return;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    if (selectedObjects().isEmpty())
        return;
    // Ctrl moves by one scene unit and otherwise by the grid step. Shift changes the size instead
    // of the position. The fixed merge keys let repeated presses share a key.
    const double step = (event->modifiers() & Qt::ControlModifier) ? 1.0 : gridStep();
    if (event->modifiers() & Qt::ShiftModifier)
        resizeSelection(dx * step, dy * step, QStringLiteral("keys-resize"));
    else
        moveSelection(dx * step, dy * step, QStringLiteral("keys-move"));
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only field drags from the data tree are taken. Their position is checked in dragMoveEvent.
    if (event->mimeData()->hasFormat(fieldMimeType()))
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // A field drag is accepted only while the pointer is over a band or its caption, so the cursor
    // shows where a drop would land.
    const NodePath band = bandAt(mapToScene(event->position().toPoint()));
    if (event->mimeData()->hasFormat(fieldMimeType()) && !band.isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent *event)
{
    const QPointF position = mapToScene(event->position().toPoint());
    const NodePath band = bandAt(position);
    if (band.isEmpty() || !event->mimeData()->hasFormat(fieldMimeType())) {
        event->ignore();
        return;
    }
    const QStringList parts =
        QString::fromUtf8(event->mimeData()->data(fieldMimeType())).split(QLatin1Char('\n'));
    // The payload must be exactly "dataSet\nname" with a non-empty name. The data set may be
    // empty, which means a variable.
    if (parts.size() != 2 || parts[1].isEmpty()) {
        event->ignore();
        return;
    }
    // The field becomes a text at the drop point relative to its band. Focus returns to the canvas
    // so the arrow keys work on the new object.
    insertField(parts[0], parts[1], band, position - bandOrigin(band));
    event->acceptProposedAction();
    setFocus();
}

void DesignCanvas::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawBackground(painter, rect);
    // Antialiasing is off so the grid and margin lines stay one pixel sharp. It is turned back on
    // for the items afterwards.
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const PageFrame &frame : m_pages) {
        if (!frame.paper.intersects(rect))
            continue;
        painter->fillRect(frame.paper.translated(3, 3), QColor(0x50, 0x55, 0x5C));
        painter->fillRect(frame.paper, Qt::white);
        // The grid: a line every step, drawn only where it is exposed and not too dense.
        const double step = gridStep();
        const QRectF area = frame.paper.intersected(rect);
        // The grid is skipped when lines would fall closer than 4 screen pixels. Otherwise it
        // starts at the first multiple of the step from the paper edge inside the exposed area.
        // For example, a paper left of 40, step 5 and area left of 52 give the first line at 55.
        if (step * m_zoom >= 4) {
            QVector<QLineF> lines;
            for (double x = frame.paper.left() +
                            std::ceil((area.left() - frame.paper.left()) / step) * step;
                 x <= area.right(); x += step)
                lines << QLineF(x, area.top(), x, area.bottom());
            for (double y =
                     frame.paper.top() + std::ceil((area.top() - frame.paper.top()) / step) * step;
                 y <= area.bottom(); y += step)
                lines << QLineF(area.left(), y, area.right(), y);
            painter->setPen(QPen(QColor(0xEE, 0xF0, 0xF4), 0));
            painter->drawLines(lines);
        }
        painter->setPen(QPen(QColor(0xC0, 0x80, 0x80), 0, Qt::DashLine));
        // The printable area that band positions are measured from is outlined with dashes.
        painter->drawRect(frame.printable);
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
}

void DesignCanvas::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Scrolling and resizing report viewMoved, as setZoom and rebuild do, whenever the page's
    // place in the viewport can change.
    emit viewMoved();
}

void DesignCanvas::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    emit viewMoved();
}

} // namespace Reports::Designer
