/*
 * Manages the items of the floor plan and the records that tie doors, windows and walls to their
 * rooms. An item starts in newItem, receives its vertices in finishDrawing, which then emits
 * itemInserted, and leaves through deleteSelectedItems or startOver. Records point to items, and
 * items point back to a host, which is the item itself when unattached; both directions have to be
 * cleared before an item is freed. The geometry helpers find edges near a point, straighten
 * strokes and label lengths, and the zoom is applied to the attached view.
 */
#include "DiagramScene.h"

#include "CommandKeys.h"
#include "MessageBoxes.h"
#include "PlanGeometry.h"
#include "PolygonPartition.h"
#include "HouseGeneration.h"

#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPainterPath>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace Zel {
namespace {

// One value for all scenes of the program; startOver() does not reset it.
int g_zoomPercent = 100;

} // namespace

int DiagramScene::zoomPercent()
{
    return g_zoomPercent;
}

DiagramScene::DiagramScene(ZelCore::OgreEditorSystem* engine, QMenu*, QObject* parent)
    : QGraphicsScene(parent), m_resetPoint(0, 0), m_engine(engine)
{
    m_segmentColour = QColor(Qt::blue);
    m_segmentColour.setAlphaF(0.5);
    // These three helpers are added once and afterwards only shown, hidden and moved. They are not
    // plan items, so startOver() leaves them in the scene.
    m_guideLine = new QGraphicsLineItem;
    m_lengthLabel = new QGraphicsTextItem;
    m_hoverBox = new QGraphicsRectItem;
    addItem(m_guideLine);
    addItem(m_lengthLabel);
    addItem(m_hoverBox);
    m_guideLine->hide();
    m_lengthLabel->hide();
    m_hoverBox->hide();

    // Both callbacks can be replaced by the owner of the scene. On cancel this one returns false
    // and leaves the value as it was; input is limited to 0 to 100000 with one decimal.
    askNumber = [](const QString& title, const QString& label, double initial, double* value) {
        bool ok = false;
        const double v = QInputDialog::getDouble(nullptr, title, label, initial, 0, 100000, 1, &ok);
        if (ok && value)
            *value = v;
        return ok;
    };
    confirm = [](const QString& question) { return askYesNo(QString(), question); };
}

DiagramScene::~DiagramScene() = default;

void DiagramScene::setMode(int mode)
{
    m_mode = static_cast<Mode>(mode);
}

void DiagramScene::setItemType(int type)
{
    m_itemType = type;
}

RoomRecord* DiagramScene::recordOf(const DiagramItems* item) const
{
    for (const auto& r : m_records)
        if (r->item == item)
            return r.get();
    return nullptr;
}

QString DiagramScene::makeUniqueName(const QString& base) const
{
    // Counting starts at 2, so the first room is called houseManualMesh_Polygon_2. Only items with
    // a record occupy a name, and a number becomes free again once its record is erased.
    for (int n = 2;; ++n) {
        const QString candidate = QString("%1%2%3").arg(base).arg("_").arg(n);
        const bool taken = std::any_of(m_records.begin(), m_records.end(), [&](const auto& r) {
            return r->item && r->item->getName() == candidate;
        });
        if (!taken)
            return candidate;
    }
}

void DiagramScene::attachToHost(const QString& hostName, DiagramItems* child)
{
    for (const auto& r : m_records) {
        if (!r->item || r->item->getName() != hostName)
            continue;
        child->setHost(r->item);
        // Placement calls this on repeated mouse moves, so a child already listed is not added
        // twice.
        if (!r->children.contains(child))
            r->children.append(child);
    }
}

void DiagramScene::detachFromHost(const QString& hostName, DiagramItems* child)
{
    // Walks over a copy of the pointers because the loop may erase from m_records, which would
    // invalidate its iterators. Besides leaving the host's list, the child loses any record of its
    // own.
    std::vector<RoomRecord*> order;
    for (const auto& r : m_records)
        order.push_back(r.get());
    for (RoomRecord* r : order) {
        if (r->item && r->item->getName() == hostName) {
            child->setHost(child);
            r->children.removeAll(child);
        } else if (r->item == child) {
            m_records.erase(std::find_if(m_records.begin(), m_records.end(),
                                         [r](const auto& p) { return p.get() == r; }));
        }
    }
}

bool DiagramScene::isNearSegment(const QLineF& segment, const QPointF& point) const
{
    // A segment without length has no direction to build a band on. This also discards the closing
    // edge of outlines whose last point repeats the first.
    if (segment.length() <= 0.0)
        return false;
    float c[8];
    offsetSegment(segment.x1(), segment.y1(), segment.x2(), segment.y2(),
                  ZelHouse::sideAngle(segment.x1(), segment.y1(), segment.x2(), segment.y2()), kEdgeBand, c);
    // The helper's four corners are taken in the order 0, 2, 3, 1 so that the polygon runs round
    // the band; in plain order its sides would cross.
    const std::vector<Ogre::Vector2> band{{c[0], c[1]}, {c[4], c[5]}, {c[6], c[7]}, {c[2], c[3]}};
    return pointInPolygon(band, static_cast<float>(point.x()), static_cast<float>(point.y()));
}

bool DiagramScene::findEdgeNear(const QPolygonF& polygon, const QPointF& point, int* index, QLineF* edge) const
{
    const int n = polygon.size();
    // The first matching edge wins, so near a corner where two bands overlap the lower index is
    // returned. On failure neither output is written.
    for (int i = 0; i < n; ++i) {
        const QLineF e(polygon[i], polygon[(i + 1) % n]);
        if (isNearSegment(e, point)) {
            if (edge)
                *edge = e;
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

QPointF DiagramScene::snapToAxis(const QLineF& line)
{
    const double len = line.length();
    // The negated test also catches NaN. The result is then (0, 0), not the line's start.
    if (!(len > 0.0))
        return QPointF();
    const double sine = std::max(-1.0, std::min(1.0, (line.y2() - line.y1()) / len));
    // The exact pi keeps a stroke at exactly 45 degrees horizontal.
    const double a = std::fabs(std::asin(sine) * 180.0 / M_PI);
    // The full stroke length is kept, not its projection: (0,0) to (30,40) has length 50 and rises
    // 53 degrees, so it ends at (0, 50); (0,0) to (-40,30) rises 37 degrees and ends at (-50, 0).
    if (a <= 45.0)
        return QPointF(line.x1() + len * (line.x1() > line.x2() ? -1 : 1), line.y1());
    return QPointF(line.x1(), line.y1() + len * (line.y2() < line.y1() ? -1 : 1));
}

void DiagramScene::showSegmentLength(const QLineF& line)
{
    float c[8];
    offsetSegment(line.x1(), line.y1(), line.x2(), line.y2(),
                  ZelHouse::sideAngle(line.x1(), line.y1(), line.x2(), line.y2()), kGuideOffset, c);
    // Joins the two corners on one side of the offset band, giving a line parallel to the segment.
    // Only position and text are set here, not visibility.
    const QLineF guide(c[0], c[1], c[4], c[5]);
    m_guideLine->setLine(guide);
    m_lengthLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_lengthLabel->setZValue(1000);
    QFont font;
    font.setWeight(75);
    font.setPointSize(16);
    m_lengthLabel->setFont(font);
    m_lengthLabel->setDefaultTextColor(Qt::red);
    m_lengthLabel->setPos(guide.pointAt(0.5));
    // The ruler shows raw scene units; other modes show metres, so 350 units at a scale of 0.01
    // read 3.50m.
    if (m_mode == MeasureRuler)
        m_lengthLabel->setPlainText(QString("%1pt").arg(line.length()));
    else
        m_lengthLabel->setPlainText(QString::asprintf("%.2f%s", line.length() * m_scale, "m"));
}

void DiagramScene::selectAround(const QPointF& point)
{
    const QPoint c = point.toPoint();
    // QRect counts both corners as inside, so around (100, 100) the square spans 85 to 115 and is
    // 31 wide.
    const QRect square(QPoint(c.x() - 15, c.y() - 15), QPoint(c.x() + 15, c.y() + 15));
    QPainterPath path;
    path.addRect(square);
    setSelectionArea(path);
    m_hoverBox->hide();
    m_hoverBox->setRect(square);
}

QPen DiagramScene::segmentPen(int width) const
{
    QPen pen(QBrush(m_segmentColour), width, Qt::SolidLine, Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

DiagramItems* DiagramScene::newItem()
{
    auto* item = new DiagramItems(m_itemType, this);
    m_currentItem = item;
    // The constructor's name serves as the base. No record is made here, so the name is not yet
    // reserved when this returns.
    item->setName(makeUniqueName(item->getName()));
    addItem(item);
    return item;
}

void DiagramScene::finishDrawing()
{
    // A set m_rubber marks a drawing in progress. It is cleared below, so a second call does
    // nothing and emits no second signal.
    if (!m_rubber)
        return;
    // A wall that ended snapped to an item joins that item's host, so walls drawn onto a room's
    // wall are listed under the room too.
    if ((m_mode == DrawWall || m_mode == DrawWallFree) && m_snapped && m_hoveredItem)
        attachToHost(m_hoveredItem->host()->getName(), m_currentItem);
    m_hoverBox->hide();
    m_lengthLabel->hide();
    m_guideLine->hide();
    m_lengthLabel->setPlainText("");
    for (QGraphicsLineItem* line : m_segmentLines) {
        removeItem(line);
        delete line;
    }
    m_segmentLines.clear();
    m_rubber = nullptr;
    if (m_currentItem) {
        // The outline is built before the signal, so receivers find the item complete.
        m_currentItem->setPoints(m_currentPolygon);
        emit itemInserted(m_currentItem);
    }
}

bool DiagramScene::finishDrawingInProgress()
{
    const bool drawing = m_mode == DrawPolygon || m_mode == DrawPolygonFree || m_mode == DrawWall || m_mode == DrawWallFree;
    if (!drawing || !m_rubber)
        return false;
    // The order matters: finishing reads m_currentPolygon and m_currentItem, which the reset
    // empties.
    finishDrawing();
    resetDrawing();
    return true;
}

void DiagramScene::resetDrawing()
{
    m_currentPolygon.clear();
    m_firstPoint = m_startPoint = m_hoverPoint = m_resetPoint;
    m_rubber = nullptr;
    m_currentItem = nullptr;
    m_hoveredItem = nullptr;
}

void DiagramScene::deleteSelectedItems()
{
    clearEngineSelection();
    const QList<QGraphicsItem*> selected = selectedItems();
    for (QGraphicsItem* g : selected) {
        if (g->type() != DiagramItems::Type)
            continue;
        auto* item = static_cast<DiagramItems*>(g);
        const int t = item->diagramType();
        if (t == DiagramPolygon) {
            // A missing callback counts as a refusal: the room and everything attached to it stay.
            if (!confirm || !confirm(QString::fromUtf8("确定要删除该绘制户型?")))
                continue;
            // Has to run while the item still holds its polygons and name, since the generated
            // objects' names are composed from both.
            for (size_t i = 0; i < item->polygons().size(); ++i)
                removeGeneratedObjects(item->getName().toStdString() + "_" + std::to_string(i));
            if (RoomRecord* r = recordOf(item)) {
                // Copied because detachFromHost() removes entries from the very list being walked.
                const QList<DiagramItems*> children = r->children;
                for (DiagramItems* c : children)
                    detachFromHost(c->host()->getName(), c);
                // Searched again by item, since detaching the children may have erased other
                // records and shifted positions.
                m_records.erase(std::find_if(m_records.begin(), m_records.end(),
                                             [item](const auto& p) { return p->item == item; }));
            }
        } else if (t == DiagramWall || t == DiagramWindow || t == DiagramDoor) {
            if (item->host() != item)
                detachFromHost(item->host()->getName(), item);
        }
        item->setVisibleFlag(false);
        removeItem(item);
        // Taken out of the scene, the item is ours to free: no record may
        // keep it, as its own item or as a child of any room.
        for (const auto& r : m_records)
            r->children.removeAll(item);
        auto own = std::find_if(m_records.begin(), m_records.end(), [item](const auto& p) { return p->item == item; });
        if (own != m_records.end()) {
            // Items that outlive their host become their own host again, so no host pointer leads
            // to freed memory. The loop over items() below does the same for those not listed as
            // children.
            for (DiagramItems* c : (*own)->children)
                if (c->host() == item)
                    c->setHost(c);
            m_records.erase(own);
        }
        for (QGraphicsItem* g2 : items())
            if (g2->type() == DiagramItems::Type && static_cast<DiagramItems*>(g2)->host() == item)
                static_cast<DiagramItems*>(g2)->setHost(static_cast<DiagramItems*>(g2));
        delete item;
        // Only addresses are compared from here on; the item is already gone.
        if (m_currentItem == item)
            m_currentItem = nullptr;
        if (m_hoveredItem == item)
            m_hoveredItem = nullptr;
        if (m_hoveredRoom == item)
            m_hoveredRoom = nullptr;
    }
}

void DiagramScene::deleteAllItems()
{
    // Qt ignores setSelected() for items without the selectable flag, which keeps the helper line,
    // label and box out. Rooms still ask for confirmation one by one and remain if refused.
    for (QGraphicsItem* g : items())
        g->setSelected(true);
    deleteSelectedItems();
}

void DiagramScene::startOver()
{
    for (QGraphicsLineItem* line : m_segmentLines) {
        removeItem(line);
        delete line;
    }
    m_segmentLines.clear();
    // Records go first, so none of them points to an item deleted below. Unlike deletion by
    // selection, this asks nothing and does not remove generated 3D objects.
    m_records.clear();
    std::vector<DiagramItems*> planItems;
    for (QGraphicsItem* g : items())
        if (g->type() == DiagramItems::Type)
            planItems.push_back(static_cast<DiagramItems*>(g));
    for (DiagramItems* item : planItems) {
        removeItem(item);
        delete item;
    }
    resetDrawing();
    m_hoveredRoom = nullptr;
    m_hoverBox->hide();
    m_lengthLabel->setPlainText(QString());
    m_lengthLabel->hide();
    m_guideLine->hide();
    m_snapped = false;
    m_skippedRooms.clear();
    m_builtRooms = 0;
    m_scale = kInitialScale;
    m_itemType = DiagramPolygon;
    m_mode = Pan;
    clearSelection();
}

// Left empty so that presses do not reach the base class or a focused item; keys act on release.
void DiagramScene::keyPressEvent(QKeyEvent*) {}

void DiagramScene::keyReleaseEvent(QKeyEvent* event)
{
    const KeyRow* row = keyFor(KeyScope::PlanEditor, event->key(), KeyMoment::Release);
    if (!row)
        return;
    if (row->does == KeyAction::PlanKeepsViewPlace && view)
        QSettings("MyCompany", "MyApp").setValue("geometry", view->saveGeometry());
    else if (row->does == KeyAction::PlanDeletes)
        deleteSelectedItems();
}

void DiagramScene::applyZoom()
{
    if (!view)
        return;
    const double f = g_zoomPercent / 100.0;
    const QTransform old = view->transform();
    // The scale is set from the percentage rather than multiplied onto the old one, so repeated
    // calls do not build up. Translating before scaling keeps the old offset; in the other order
    // it would be multiplied by the factor.
    view->resetTransform();
    view->translate(old.dx(), old.dy());
    view->scale(f, f);
}

void DiagramScene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    // Only the sign of the wheel delta counts: each event is one step, however far the wheel
    // turned.
    g_zoomPercent += event->delta() > 0 ? kZoomStep : -kZoomStep;
    // Kept within bounds: at 0 the plan would vanish, below it mirror.
    g_zoomPercent = std::max(kZoomMin, std::min(kZoomMax, g_zoomPercent));
    applyZoom();
    QGraphicsScene::wheelEvent(event);
}

} // namespace Zel
