/*
 * Builds, draws and edits a single plan item. The constructor picks name, pen and starting outline
 * by type; rooms and wall lines stay empty until setPoints supplies their vertices. Every outline
 * change passes through setOutline, which keeps m_outline, used for painting and bounds, equal to
 * the polygon of the Qt base class. Outlines are in item coordinates, while m_polygons holds scene
 * coordinates: resetPolygons must fill it before cutPolygons has anything to divide. Sizes are
 * metres and become pixels by dividing by the scene's scale.
 */
#include "DiagramItems.h"

#include "DiagramScene.h"
#include "HouseGeneration.h"
#include "RoundToInt.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace Zel {
namespace {

const double kPi = 3.1415926;

// The tolerance is absolute and tiny: it absorbs rounding noise between copies of one point, but
// two clicks a hundredth of a pixel apart stay separate vertices.
bool samePoint(const QPointF& a, const QPointF& b)
{
    return std::fabs(a.x() - b.x()) <= 1e-12 && std::fabs(a.y() - b.y()) <= 1e-12;
}

QPen itemPen(double alpha, int width)
{
    QColor colour(Qt::blue);
    colour.setAlphaF(alpha);
    QPen pen(colour);
    pen.setWidth(width);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

std::vector<PlanPointF> toPlan(const QPolygonF& polygon)
{
    std::vector<PlanPointF> out;
    for (const QPointF& p : polygon)
        out.push_back(PlanPointF{p.x(), p.y()});
    return out;
}

QPolygonF fromPlan(const std::vector<PlanPointF>& points)
{
    QPolygonF out;
    for (const PlanPointF& p : points)
        out << QPointF(p.x, p.y);
    return out;
}

} // namespace

DiagramItems::DiagramItems(int diagramType, DiagramScene* scene, QGraphicsItem* parent)
    : QGraphicsPolygonItem(parent), m_scene(scene), m_host(this), m_type(diagramType)
{
    // The scale is metres per pixel, so at 0.01 the 0.06 m half-thickness becomes 6 pixels.
    // Without a scene the initial scale stands in.
    const float scale = scene ? scene->scale() : DiagramScene::kInitialScale;
    wallHalfThickness = 0.06f / scale;
    QPolygonF outline;
    switch (diagramType) {
    case DiagramRect:
        setZValue(0.1);
        m_name = "houseManualMesh_Rect";
        setFlag(ItemIsMovable, true);
        m_pen = itemPen(0.5, 8);
        // The fifth point repeats the first because paint() draws an open polyline; without it the
        // left side would be missing.
        outline << QPointF(0, 0) << QPointF(150, 0) << QPointF(150, 150) << QPointF(0, 150) << QPointF(0, 0);
        break;
    case DiagramConditional:
        setZValue(0.1);
        m_name = "houseManualMesh_Conditional";
        setFlag(ItemIsMovable, true);
        m_pen = itemPen(0.5, 8);
        outline << QPointF(0, 0) << QPointF(300, 0) << QPointF(300, 150) << QPointF(0, 150) << QPointF(0, 0);
        break;
    case DiagramPolygon:
    case DiagramPolygonFree:
        setZValue(0);
        m_name = "houseManualMesh_Polygon";
        m_pen = itemPen(0.5, 8);
        break;
    case DiagramWall:
    case DiagramWallFree:
        setZValue(0.1);
        m_name = "houseManualMesh_Wall";
        m_pen = itemPen(0.5, 8);
        break;
    case DiagramRounded: {
        // Four quarter circles of radius 25 joined by straight lines: a box from (50, 0) to (200,
        // 100) with rounded corners. arcTo() adds the connecting line to each arc's start itself.
        QPainterPath path;
        path.moveTo(200, 50);
        path.arcTo(150, 0, 50, 50, 0, 90);
        path.arcTo(50, 0, 50, 50, 90, 90);
        path.arcTo(50, 50, 50, 50, 180, 90);
        path.arcTo(150, 50, 50, 50, 270, 90);
        path.lineTo(200, 25);
        outline = path.toFillPolygon(QTransform());
        break;
    }
    case DiagramWindow:
        setZValue(0.2);
        m_name = "houseManualMesh_Win";
        setFlag(ItemIsMovable, true);
        m_pen = itemPen(0.3, 4);
        break;
    case DiagramDoor:
        setZValue(0.2);
        m_name = "houseManualMesh_Door";
        setFlag(ItemIsMovable, true);
        m_pen = itemPen(0.3, 4);
        break;
    default:
        break;
    }
    if (diagramType == DiagramWindow || diagramType == DiagramDoor)
        outline = openingOutline();
    setPen(m_pen);
    setOutline(outline);
    setFlag(ItemIsSelectable, true);
    setFlag(ItemSendsGeometryChanges, true);
    setAcceptDrops(true);
}

DiagramItems::~DiagramItems() = default;

void DiagramItems::setOutline(const QPolygonF& outline)
{
    // Must come before m_outline changes, since boundingRect() is computed from it and Qt has to
    // see the old bounds first.
    prepareGeometryChange();
    m_outline = outline;
    setPolygon(outline);
}

QPolygonF DiagramItems::openingOutline() const
{
    const float scale = m_scene ? m_scene->scale() : DiagramScene::kInitialScale;
    // Metres to pixels: a 1.0 m door at a scale of 0.01 is 100 pixels wide. Corners 0 and 3 form
    // the short side at x = 0, which placeOnEdgeNear relies on, so the corner order matters.
    const double w = (m_type == DiagramWindow ? windowWidth : doorWidth) / scale;
    QPolygonF outline;
    outline << QPointF(0, 0) << QPointF(w, 0) << QPointF(w, kOpeningDepth) << QPointF(0, kOpeningDepth)
            << QPointF(0, 0);
    return outline;
}

QRectF DiagramItems::boundingRect() const
{
    // The widest pen set here is 8, reaching 4 pixels past the outline; the margin of 10 covers
    // that, so moving an item leaves no traces.
    return m_outline.boundingRect().adjusted(-10, -10, 10, 10);
}

void DiagramItems::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_visible)
        return;
    painter->setPen(m_pen);
    painter->drawPolyline(m_outline);
}

void DiagramItems::contextMenuEvent(QGraphicsSceneContextMenuEvent*)
{
    if (scene())
        scene()->clearSelection();
}

void DiagramItems::updateOpeningShape()
{
    if (m_type != DiagramWindow && m_type != DiagramDoor)
        return;
    setOutline(openingOutline());
}

void DiagramItems::setPoints(const std::vector<QPointF>& points)
{
    m_points = points;
    // Relies on the enum order: the values 2 to 5 are the two room and two wall line types. Other
    // types keep the points but not as an outline.
    if (m_type < DiagramPolygon || m_type > DiagramWallFree)
        return;
    // Starts from the present outline and appends unknown points only. For a new room, the points
    // A, B, C, A give A, B, C here, and the closing step below adds A again.
    QPolygonF outline = m_outline;
    for (const QPointF& p : points) {
        const bool known = std::any_of(outline.begin(), outline.end(), [&](const QPointF& q) { return samePoint(p, q); });
        if (!known)
            outline << p;
    }
    if ((m_type == DiagramPolygon || m_type == DiagramPolygonFree) && !points.empty())
        outline << points.front();
    setOutline(outline);
}

void DiagramItems::resetPolygons()
{
    const float scale = m_scene ? m_scene->scale() : DiagramScene::kInitialScale;
    wallHalfThickness = 0.06f / scale;
    // Generated objects are named after the item plus the polygon's index, so they have to be
    // removed while the old list still tells how many there are.
    for (size_t k = 0; k < m_polygons.size(); ++k)
        if (m_scene)
            m_scene->removeGeneratedObjects(m_name.toStdString() + "_" + std::to_string(k));
    m_polygons.clear();
    // A rectangle room may have been moved: its polygons are in plan
    // coordinates like everything attached to it.
    m_polygons.push_back(mapToScene(m_outline));
}

bool DiagramItems::cutPolygons(std::vector<QPointF> wallPoints)
{
    // The cut works on copies; when it fails, m_polygons stays as it was. The wall points must be
    // scene coordinates, like the polygons.
    std::vector<std::vector<PlanPointF>> polys;
    for (const QPolygonF& p : m_polygons)
        polys.push_back(toPlan(p));
    std::vector<PlanPointF> wall;
    for (const QPointF& p : wallPoints)
        wall.push_back(PlanPointF{p.x(), p.y()});
    if (!ZelHouse::cutPolygonsAlong(polys, wall))
        return false;
    m_polygons.clear();
    for (const auto& p : polys)
        m_polygons.push_back(fromPlan(p));
    return true;
}

bool DiagramItems::removeRepeatedPoints(std::vector<QPointF>& points)
{
    std::vector<PlanPointF> plan;
    for (const QPointF& p : points)
        plan.push_back(PlanPointF{p.x(), p.y()});
    // The caller's list is rewritten only when the helper reports true; otherwise it is left
    // untouched.
    if (!ZelHouse::removeRepeatedPoints(plan))
        return false;
    points.clear();
    for (const PlanPointF& p : plan)
        points.emplace_back(p.x, p.y);
    return true;
}

void DiagramItems::reversePoints(std::vector<QPointF>& points)
{
    std::reverse(points.begin(), points.end());
}

void DiagramItems::placeOnEdgeNear(const QPointF& p)
{
    if ((m_type != DiagramWindow && m_type != DiagramDoor) || !m_scene)
        return;
    const QList<QGraphicsItem*> touching = collidingItems(Qt::IntersectsItemShape);
    for (QGraphicsItem* g : touching) {
        if (g->type() != Type)
            continue;
        auto* other = static_cast<DiagramItems*>(g);
        if (other->diagramType() == DiagramWindow || other->diagramType() == DiagramDoor)
            continue;
        QLineF edge;
        int index = 0;
        if (!m_scene->findEdgeNear(other->mapToScene(other->getPolygon()), p, &index, &edge))
            continue;
        if (edge.length() <= 0.0)
            continue;
        // Starts again from the unrotated outline, so angles and shifts of earlier mouse moves do
        // not add up.
        resetTransform();
        // The sign makes the angle independent of the drawing direction: (0,0) to (100,100) gives
        // -45 times -1, the reverse gives 45 times 1, both 45 degrees. The sine is clamped because
        // rounding could push it past 1, where asin() yields NaN.
        const double s = edge.x2() < edge.x1() ? 1.0 : -1.0;
        const double sine = std::max(-1.0, std::min(1.0, (edge.y1() - edge.y2()) / edge.length()));
        const double degrees = std::asin(sine) * 180.0 / kPi;
        setTransform(QTransform().rotate(degrees * s), true);
        // After the rotation the side from corner 0 to corner 3 is perpendicular to the edge, so
        // its extended line meets the edge's line in one point.
        const QPointF q0 = mapToScene(m_outline.value(0));
        const QPointF q3 = mapToScene(m_outline.value(3));
        QPointF crossing;
        QLineF(q0, q3).intersect(edge, &crossing);
        const QPointF m = mapFromScene(crossing);
        const QPointF c = s < 0 ? m_outline.value(0) : m_outline.value(3);
        // Combining applies the shift in the item's own rotated axes, hence the mapping of the
        // crossing into item coordinates. For an unrotated item at (50, 90) and an edge from (0,
        // 100) to (200, 100), corner 0 moves down 10 and the opening covers y 100 to 120; with the
        // edge reversed, corner 3 lands on it and the opening covers 80 to 100.
        setTransform(QTransform::fromTranslate(m.x() - c.x(), m.y() - c.y()), true);
        m_attachedEdge = edge;
        // The host of the touched item is used, not the item itself: an opening placed on a wall
        // that belongs to a room is listed under the room.
        m_scene->attachToHost(other->host()->getName(), this);
    }
}

void DiagramItems::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Placement changes only the item's transform, the base class only its position, so neither
    // overwrites the other.
    placeOnEdgeNear(event->scenePos());
    QGraphicsItem::mouseMoveEvent(event);
}

void DiagramItems::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    if (!m_scene)
        return;
    // The dialogs run after the event has been handled, never inside it.
    DiagramScene* scene = m_scene;
    // The item may be deleted before the timer fires, so its address is looked up among the
    // scene's items before it is used. With the scene as context, the call is dropped if the scene
    // is gone.
    QTimer::singleShot(0, scene, [scene, this]() {
        if (scene->items().contains(this))
            editSizes();
    });
}

void DiagramItems::editSizes()
{
    if (!m_scene || !m_scene->askNumber)
        return;
    struct Ask
    {
        const char* title;
        const char* label;
        float* field;
    };
    std::vector<Ask> asks;
    if (m_type == DiagramPolygon)
        asks = {{"自定义户型尺寸", "请输入墙体高度(mm):", &wallHeight}};
    else if (m_type == DiagramWindow)
        asks = {{"自定义窗尺寸", "请输入窗的宽度(mm):", &windowWidth},
                {"自定义窗尺寸", "请输入窗的高度(mm):", &windowHeight},
                {"自定义窗尺寸", "请输入窗离地高度(mm):", &windowSill}};
    else if (m_type == DiagramDoor)
        asks = {{"自定义门尺寸", "请输入门的宽度(mm):", &doorWidth},
                {"自定义门尺寸", "请输入门的高度(mm):", &doorHeight}};
    else
        return;
    // Each answer is stored before the next dialog opens, and a cancelled one skips only its own
    // field. A height of 2.8 m is shown as 2800; entering 3000 stores 3.0.
    for (const Ask& a : asks) {
        // Every dialog shows the current size: OK on what is shown keeps it
        // (a room's dialog starting at 1 mm made 1 mm walls).
        const double initial = static_cast<double>(roundToInt(*a.field * 1000.0f));
        double value = 0;
        if (!m_scene->askNumber(QString::fromUtf8(a.title), QString::fromUtf8(a.label), initial, &value))
            continue;
        // Zero or less would give a wall or opening without size.
        if (!(value > 0.0)) {
            qWarning("size of %s refused: %g mm", qPrintable(m_name), value);
            continue;
        }
        *a.field = static_cast<float>(value) / 1000.0f;
    }
    // A new width alters the outline of a door or window; for a room this returns at once.
    updateOpeningShape();
}

} // namespace Zel
