// One item of the 2D floor plan: a room, a wall line, a door or a window.
// Holds its outline and drawn points, its unique name, the sizes the 3D
// house is built with and the polygons the house generation cuts it into.
#pragma once

#include <QGraphicsPolygonItem>
#include <QLineF>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <vector>

namespace Zel {

class DiagramScene;

// Item types of the plan.
enum DiagramType : int {
    DiagramRect = 0,
    DiagramConditional = 1,
    DiagramPolygon = 2,
    DiagramPolygonFree = 3,
    DiagramWall = 4,
    DiagramWallFree = 5,
    DiagramRounded = 6,
    DiagramWindow = 7,
    DiagramDoor = 8,
    DiagramRuler = 9,
};

class DiagramItems : public QGraphicsPolygonItem
{
public:
    enum { Type = QGraphicsItem::UserType + 15 };

    // Depth of a door or window outline in plan pixels.
    static constexpr double kOpeningDepth = 20.0;

    DiagramItems(int diagramType, DiagramScene* scene, QGraphicsItem* parent = nullptr);
    ~DiagramItems() override;

    int type() const override { return Type; }
    int diagramType() const { return m_type; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QPolygonF getPolygon() const { return m_outline; }
    QString getName() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Rebuilds a door's or window's outline from its width.
    void updateOpeningShape();
    // Stores the drawn points and builds the outline (rooms closed, wall
    // lines open, repeated vertices dropped).
    void setPoints(const std::vector<QPointF>& points);
    const std::vector<QPointF>& points() const { return m_points; }

    // The polygon list becomes the outline alone (objects generated from the
    // old polygons are removed first).
    void resetPolygons();
    // Cuts the polygon whose boundary holds both ends of the wall line.
    bool cutPolygons(std::vector<QPointF> wallPoints);
    const std::vector<QPolygonF>& polygons() const { return m_polygons; }

    static bool removeRepeatedPoints(std::vector<QPointF>& points);
    static void reversePoints(std::vector<QPointF>& points);

    // Opens the size dialogs of the item's type, in order.
    void editSizes();

    DiagramItems* host() const { return m_host; }
    void setHost(DiagramItems* host) { m_host = host; }
    // Off: the item paints nothing (set when it is deleted).
    void setVisibleFlag(bool on) { m_visible = on; }
    bool revealBuilt = false;

    // Sizes: heights and widths in metres, the half-thickness in pixels.
    float wallHalfThickness = 6.0f;
    float wallHeight = 2.8f;
    float doorHeight = 2.1f;
    float doorWidth = 1.0f;
    float windowSill = 0.9f;
    float windowHeight = 1.2f;
    float windowWidth = 1.0f;

    // Places a door or window against the first room or wall edge near p
    // (scene coordinates) among the items it touches.
    void placeOnEdgeNear(const QPointF& p);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void setOutline(const QPolygonF& outline);
    QPolygonF openingOutline() const;

    DiagramScene* m_scene = nullptr;
    // The room or wall edge a door or window was last placed on. Nothing
    // reads it; it stays because the plan item's documented fields name it.
    QLineF m_attachedEdge;
    DiagramItems* m_host = nullptr;
    QPen m_pen;
    QString m_name;
    int m_type = 0;
    QPolygonF m_outline;
    std::vector<QPointF> m_points;
    std::vector<QPolygonF> m_polygons;
    bool m_visible = true;
};

} // namespace Zel
