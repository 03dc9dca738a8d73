// Drawing on the plan with the mouse: rooms, wall lines, inserted items and
// the ruler.
#include "DiagramScene.h"

#include <OgreMath.h>

#include <QDebug>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTimer>

#include <cmath>

namespace Zel {
namespace {

bool within(double a, double b, double tolerance)
{
    return Ogre::Math::RealEqual(static_cast<float>(a), static_cast<float>(b), static_cast<float>(tolerance));
}

// A clicked corner lines up with the corners given: for each of them in
// order, an x within the alignment tolerance of the corner's takes the
// corner's x, or else a y within it takes the corner's y.
template <class Corners>
QPointF alignedToCorners(QPointF point, const Corners& corners)
{
    for (const QPointF& corner : corners) {
        if (within(corner.x(), point.x(), DiagramScene::kAlignTolerance))
            point.setX(corner.x());
        else if (within(corner.y(), point.y(), DiagramScene::kAlignTolerance))
            point.setY(corner.y());
    }
    return point;
}

} // namespace

void DiagramScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        switch (m_mode) {
        case InsertItem: {
            DiagramItems* item = new DiagramItems(m_itemType, this);
            m_currentItem = item;
            item->setName(makeUniqueName(item->getName()));
            addItem(item);
            item->setPos(event->scenePos());
            // A door or window clicked onto a wall goes into that wall at
            // once; dragging it later moves it along walls as before.
            item->placeOnEdgeNear(event->scenePos());
            emit itemInserted(item);
            auto record = std::make_unique<RoomRecord>();
            record->item = item;
            m_records.push_back(std::move(record));
            break;
        }
        case DrawPolygon:
        case DrawPolygonFree:
        case DrawWall:
        case DrawWallFree:
        case MeasureRuler:
            m_lengthLabel->show();
            m_guideLine->show();
            break;
        case Pan:
            if (view)
                view->setDragMode(QGraphicsView::ScrollHandDrag);
            break;
        default:
            break;
        }
    } else if (event->button() == Qt::MiddleButton) {
        qDebug() << "middle";
    } else if (event->buttons() == Qt::RightButton
               && (m_mode == DrawPolygon || m_mode == DrawPolygonFree || m_mode == DrawWall || m_mode == DrawWallFree)) {
        if (!m_rubber)
            return;
        finishDrawing();
        resetDrawing();
    }
    QGraphicsScene::mousePressEvent(event);
}

void DiagramScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF p = event->scenePos();
    switch (m_mode) {
    case DrawPolygon: {
        if (m_rubber) {
            QLineF line(m_startPoint, p);
            const QPointF a = snapToAxis(line);
            if (!a.isNull())
                line.setP2(a);
            m_rubber->setLine(line);
            showSegmentLength(line);
        }
        selectAround(p);
        m_snapped = false;
        for (QGraphicsItem* g : selectedItems()) {
            if (g == m_rubber)
                continue;
            m_hoverBox->show();
            if (g->type() == QGraphicsLineItem::Type) {
                const QLineF l = static_cast<QGraphicsLineItem*>(g)->line();
                if (std::fabs(l.x1() - m_firstPoint.x()) <= 1e-12 && std::fabs(l.y1() - m_firstPoint.y()) <= 1e-12)
                    m_snapped = true;
            }
        }
        break;
    }
    case DrawPolygonFree:
    case DrawWallFree:
        if (m_rubber)
            m_rubber->setLine(QLineF(m_startPoint, p));
        break;
    case DrawWall: {
        QPointF target = p;
        if (m_rubber) {
            QLineF line(m_startPoint, p);
            const QPointF a = snapToAxis(line);
            if (!a.isNull()) {
                target = a;
                line.setP2(a);
            }
            m_rubber->setLine(line);
            showSegmentLength(line);
        }
        selectAround(p);
        m_hoverPoint = target;
        for (QGraphicsItem* g : selectedItems()) {
            if (g == m_rubber || g->type() != DiagramItems::Type)
                continue;
            auto* item = static_cast<DiagramItems*>(g);
            m_hoveredItem = item;
            QLineF edge;
            int index = 0;
            if (!findEdgeNear(item->mapToScene(item->getPolygon()), p, &index, &edge))
                continue;
            m_hoveredRoom = item;
            m_hoverPoint = target;
            if (within(p.x(), edge.x1(), kEdgeBand))
                m_hoverPoint.setX(edge.x1());
            else
                m_hoverPoint.setY(edge.y1());
            if (within(m_hoverPoint.x(), edge.x1(), kAlignTolerance) && within(m_hoverPoint.y(), edge.y1(), kAlignTolerance))
                m_hoverPoint = edge.p1();
            if (within(m_hoverPoint.x(), edge.x2(), kAlignTolerance) && within(m_hoverPoint.y(), edge.y2(), kAlignTolerance))
                m_hoverPoint = edge.p2();
            m_snapped = true;
            m_hoverBox->show();
        }
        break;
    }
    case MeasureRuler:
        if (m_rubber) {
            QLineF line(m_startPoint, p);
            const QPointF a = snapToAxis(line);
            if (!a.isNull())
                line.setP2(a);
            m_rubber->setLine(line);
            showSegmentLength(line);
        }
        break;
    default:
        break;
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void DiagramScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPointF p = event->scenePos();
        switch (m_mode) {
        case DrawPolygon:
        case DrawPolygonFree:
            if (m_startPoint.isNull()) {
                m_hoveredRoom = nullptr;
                m_currentPolygon.clear();
                DiagramItems* item = newItem();
                auto record = std::make_unique<RoomRecord>();
                record->item = item;
                m_records.push_back(std::move(record));
                m_startPoint = m_firstPoint = p;
                addSegment(QLineF(m_firstPoint, m_firstPoint), kSegmentPenWidth,
                           QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable, true);
                m_currentPolygon.push_back(m_startPoint);
            } else if (m_rubber) {
                // A room is drawn on its own: its corner lines up with the
                // corners of the same room drawn so far, so that it closes
                // square.
                const QPointF v = alignedToCorners(m_rubber->line().p2(), m_currentPolygon);
                addSegment(QLineF(m_startPoint, v), kSegmentPenWidth, {}, false);
                m_startPoint = v;
                m_currentPolygon.push_back(v);
                m_lengthLabel->setPlainText("");
            }
            break;
        case DrawWall:
        case DrawWallFree:
            if (m_startPoint.isNull()) {
                m_hoveredRoom = nullptr;
                m_currentPolygon.clear();
                newItem();
                if (m_mode == DrawWallFree)
                    m_hoverPoint = p;
                m_startPoint = m_firstPoint = m_hoverPoint;
                addSegment(QLineF(m_firstPoint, m_firstPoint), kSegmentPenWidth, QGraphicsItem::ItemIsMovable, true);
                m_currentPolygon.push_back(m_startPoint);
            } else if (m_rubber) {
                if (m_mode == DrawWallFree)
                    m_hoverPoint = m_rubber->line().p2();
                // A wall line is drawn along rooms (while the cursor moves it
                // snaps to their edges): its corner lines up with the corners
                // of the room whose edge the cursor last snapped to, not with
                // the wall's own. Without such a room it stays where the
                // cursor put it.
                if (m_hoveredRoom)
                    m_hoverPoint = alignedToCorners(m_hoverPoint,
                                                    m_hoveredRoom->mapToScene(m_hoveredRoom->getPolygon()));
                addSegment(QLineF(m_startPoint, m_hoverPoint), kSegmentPenWidth, {}, false);
                m_startPoint = m_hoverPoint;
                m_currentPolygon.push_back(m_startPoint);
                m_lengthLabel->setPlainText("");
            }
            break;
        case MeasureRuler:
            if (m_startPoint.isNull()) {
                m_startPoint = m_firstPoint = p;
                addSegment(QLineF(m_firstPoint, m_firstPoint), kRulerPenWidth, {}, true);
                m_currentPolygon.push_back(m_startPoint);
            } else if (m_rubber && !m_rulerDialogPending) {
                const double measured = m_rubber->line().length();
                // The length is asked for once this event has been handled.
                m_rulerDialogPending = true;
                QTimer::singleShot(0, this, [this, measured]() { endRuler(measured); });
            }
            break;
        case Pan:
            if (view)
                view->setDragMode(QGraphicsView::RubberBandDrag);
            break;
        default:
            break;
        }
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void DiagramScene::addSegment(const QLineF& line, int penWidth, QGraphicsItem::GraphicsItemFlags flags, bool hover)
{
    m_rubber = new QGraphicsLineItem(line);
    m_rubber->setAcceptHoverEvents(hover);
    m_rubber->setPen(segmentPen(penWidth));
    m_rubber->setFlags(flags);
    addItem(m_rubber);
    m_segmentLines.push_back(m_rubber);
}

void DiagramScene::endRuler(double measured)
{
    double v = 0;
    // The box starts at the length the line has at the plan's present
    // scale, to a tenth of a millimetre.
    const double shown = std::round(measured * double(m_scale) * 10000.0) / 10.0;
    if (askNumber && askNumber(QString::fromUtf8("标尺测量"), QString::fromUtf8("请输入长度(mm):"), shown, &v)) {
        // A zero length on either side would make the scale zero or infinite.
        if (measured > 0.0 && v > 0.0 && std::isfinite(v))
            m_scale = static_cast<float>((v / 1000.0) / measured);
        else
            qWarning("ruler refused: %g mm over %g plan pixels", v, measured);
    }
    for (QGraphicsLineItem* line : m_segmentLines) {
        removeItem(line);
        delete line;
    }
    m_segmentLines.clear();
    m_currentPolygon.clear();
    m_startPoint = m_resetPoint;
    m_mode = Pan;
    m_rubber = nullptr;
    m_lengthLabel->setPlainText("");
    m_lengthLabel->hide();
    m_guideLine->hide();
    m_rulerDialogPending = false;
}

} // namespace Zel
