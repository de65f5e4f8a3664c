#pragma once

#include "DesignDocument.h"

#include <QGraphicsView>
#include <QHash>
#include <QPointer>

class QGraphicsRectItem;

namespace Reports::Designer {

class BandItem;
class ObjectItem;

// The page canvas of the designer: the template's pages in millimetres with margins, a grid,
// the bands with their captions in print order and their objects drawn from the template.
// Scene units are the template's pixels (96 dpi); the view's scale is the zoom.
//
// The canvas never changes the template behind the document's back: a drag moves the items
// only and commits one undo step when the mouse is released; every other command is one step.
// After each change the scene is built again from the template and the selection is found
// again by the objects' names.
class DesignCanvas : public QGraphicsView
{
    Q_OBJECT

public:
    enum class Tool
    {
        Select,
        Text,
        Line,
        Shape,
        Picture,
        BarCode,
        CrossTable
    };
    enum class Alignment
    {
        Left,
        Right,
        Top,
        Bottom,
        HorizontalCentre,
        VerticalCentre
    };

    explicit DesignCanvas(DesignDocument *document, QWidget *parent = nullptr);
    ~DesignCanvas() override;

    void setTool(Tool tool);
    Tool tool() const { return m_tool; }

    double zoom() const { return m_zoom; } // 1 = 100 %
    void setZoom(double zoom);
    void fitWidth();
    double gridStep() const; // px
    void setGridMillimetres(double millimetres);
    bool snapsToGrid() const { return m_snap; }
    void setSnapToGrid(bool snap) { m_snap = snap; }

    QList<NodePath> selectedObjects() const;
    NodePath currentBand() const { return m_band; }
    NodePath currentPage() const { return m_page; }
    // What the property inspector shows: the selected objects, else the band, else the page.
    QList<NodePath> inspected() const;
    void selectObjects(const QList<NodePath> &paths);
    void selectBand(const NodePath &band);
    void selectAll();
    // The object of that name, or an empty path.
    NodePath findObject(const QString &name) const;

    void deleteSelection();
    void copySelection();
    void cutSelection();
    void paste();
    void align(Alignment alignment);
    void sameSize(bool width, bool height);
    void bringToFront();
    void sendToBack();
    // Moves or resizes the selected objects by pixels of the template.
    void moveSelection(double dx, double dy, const QString &mergeKey = {});
    void resizeSelection(double dw, double dh, const QString &mergeKey = {});
    void insertBand(const QString &tag);
    // Inserts an object of `tool` into `band` at `position` (px from the band's top left) and
    // selects it; returns its path. `attributes` are set on it beyond the defaults.
    NodePath insertObject(Tool tool, const NodePath &band, QPointF position,
                          const QList<std::pair<QString, QString>> &attributes = {});
    // Inserts a text bound to a field (or showing a variable when `dataSet` is empty).
    NodePath insertField(const QString &dataSet, const QString &field, const NodePath &band,
                         QPointF position);

    // Scene position of a band's top left corner, and the band under a scene position.
    QPointF bandOrigin(const NodePath &band) const;
    NodePath bandAt(QPointF scenePosition) const;
    // The left edge of the first page in the viewport and its pixels per millimetre (rulers).
    QPointF pageOriginInViewport() const;

    // The MIME type of a field or variable dragged from the data tree: "data set\nfield".
    static QString fieldMimeType();

signals:
    void selectionChanged();
    void zoomChanged(double zoom);
    void toolChanged();
    // The pointer's place in millimetres from the paper's top left corner.
    void pointerMoved(QPointF millimetres);
    void viewMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Drag
    {
        None,
        Move,
        Resize,
        BandHeight,
        Rubber
    };
    struct PageFrame
    {
        NodePath path;
        QRectF paper;     // scene
        QRectF printable; // scene
    };

    void rebuild();
    double snap(double value) const;
    ObjectItem *objectAt(QPointF scenePosition) const;
    int handleAt(ObjectItem *item, QPointF scenePosition) const;
    BandItem *bandEdgeAt(QPointF scenePosition) const;
    const PageFrame *pageOf(const NodePath &path) const;
    void commitGeometry(const QList<ObjectItem *> &items, const QString &caption);
    void updateCursor(QPointF scenePosition);

    DesignDocument *m_document;
    QGraphicsScene *m_scene;
    Tool m_tool = Tool::Select;
    double m_zoom = 1;
    double m_gridMillimetres = 2.5;
    bool m_snap = true;
    bool m_rebuilding = false;
    QList<PageFrame> m_pages;
    QList<BandItem *> m_bands;
    QHash<QString, ObjectItem *> m_byName;
    NodePath m_band;
    NodePath m_page;

    Drag m_drag = Drag::None;
    QPointF m_pressScene;
    QList<ObjectItem *> m_dragged;
    QList<QRectF> m_startRects; // scene
    int m_handle = -1;
    BandItem *m_resizedBand = nullptr;
    double m_startBandHeight = 0;
    QGraphicsRectItem *m_rubber = nullptr;
    bool m_rubberAdds = false;
};

} // namespace Reports::Designer
