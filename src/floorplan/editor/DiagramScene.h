// The 2D floor-plan editor: rooms drawn as polygons, wall lines, doors and
// windows inserted onto walls, a ruler that sets the plan's scale, pan and
// zoom. Owns the room records that the house generation reads.
#pragma once

#include "DiagramItems.h"
#include "HousePlan.h"

#include <OgreVector.h>

#include <QGraphicsScene>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsTextItem;
class QGraphicsView;
class QMenu;

namespace ZelCore {
class OgreEditorSystem;
}

namespace Zel {

// One recorded plan item with the doors, windows and wall lines attached to
// it. The record owns neither.
struct RoomRecord
{
    DiagramItems* item = nullptr;
    QList<DiagramItems*> children;
    std::vector<Ogre::Vector2> innerOutline;
    std::vector<Ogre::Vector2> outerOutline;
    bool closed = true;
};

class DiagramScene : public QGraphicsScene
{
    Q_OBJECT
public:
    enum Mode {
        InsertItem = 0,
        DrawPolygon = 1,
        DrawPolygonFree = 2,
        DrawWall = 3,
        DrawWallFree = 4,
        Idle = 5,
        MeasureRuler = 6,
        Pan = 7,
    };

    static constexpr float kInitialScale = 0.01f;
    static constexpr double kAlignTolerance = 20.0;
    static constexpr double kEdgeBand = 5.0;
    static constexpr double kGuideOffset = 30.0;
    static constexpr int kSegmentPenWidth = 8;
    static constexpr int kRulerPenWidth = 4;
    static constexpr int kZoomStep = 10;
    static constexpr int kZoomMin = 10;
    static constexpr int kZoomMax = 1000;

    // A plan whose house is built into the engine's scene (null: a plan
    // without a 3D scene, whose house is only computed).
    DiagramScene(ZelCore::OgreEditorSystem* engine, QMenu* itemMenu, QObject* parent = nullptr);
    // The engine goes before the plan at shutdown: the plan forgets it.
    void forgetEngine() { m_engine = nullptr; }
    ~DiagramScene() override;

    QGraphicsView* view = nullptr;

    Mode mode() const { return m_mode; }
    int itemType() const { return m_itemType; }
    float scale() const { return m_scale; }
    float textureScale() const { return m_textureScale; }
    static int zoomPercent();

    const std::vector<std::unique_ptr<RoomRecord>>& records() const { return m_records; }
    RoomRecord* recordOf(const DiagramItems* item) const;
    bool drawingInProgress() const { return m_rubber != nullptr; }
    QGraphicsTextItem* lengthLabel() const { return m_lengthLabel; }
    QGraphicsLineItem* guideLine() const { return m_guideLine; }
    DiagramItems* currentItem() const { return m_currentItem; }

    void deleteSelectedItems();
    void deleteAllItems();
    // A new, empty plan: every item, record and drawing under way goes
    // without a question, the scale and the tool go back to their start.
    // The 3D scene is not touched (the scene the plan was built into is
    // being replaced).
    void startOver();
    // Removes the 3D objects of that name made by the house generation.
    void removeGeneratedObjects(const std::string& name);

    QString makeUniqueName(const QString& base) const;
    void attachToHost(const QString& hostName, DiagramItems* child);
    void detachFromHost(const QString& hostName, DiagramItems* child);
    bool findEdgeNear(const QPolygonF& polygon, const QPointF& point, int* index, QLineF* edge) const;
    bool isNearSegment(const QLineF& segment, const QPointF& point) const;
    // The segment turned onto the nearer axis, same length (null point when
    // it has no length).
    static QPointF snapToAxis(const QLineF& line);
    void showSegmentLength(const QLineF& line);
    void finishDrawing();
    // A room or wall drawing still under way is ended as the right button
    // ends it (the house is about to be built from the plan). True when
    // there was one.
    bool finishDrawingInProgress();

    // The plan as the house generation reads it.
    ZelHouse::HousePlan housePlan() const;
    // Builds the 3D house from the plan into the engine's scene.
    void generationHouse();
    // The room outlines the last generation could not build (too few
    // corners, no area, nothing left to build), by name.
    const std::vector<std::string>& skippedRooms() const { return m_skippedRooms; }
    // The room outlines the last generation built.
    size_t builtRoomCount() const { return m_builtRooms; }
    // Writes the generated house as a package (meshes and material scripts);
    // true when the package was written.
    bool exportHouseModel(const QString& houseName, const QString& archivePath);

    // Dialog hooks (replaced by tests): a number in [0, 100000] with one
    // decimal, and a yes/no question. Both return false when declined.
    std::function<bool(const QString& title, const QString& label, double initial, double* value)> askNumber;
    std::function<bool(const QString& question)> confirm;

signals:
    void itemInserted(Zel::DiagramItems* item);

public slots:
    void setMode(int mode);
    void setItemType(int type);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    void selectAround(const QPointF& point);
    QPen segmentPen(int width) const;
    // A new segment line of the drawing; it becomes the rubber segment.
    void addSegment(const QLineF& line, int penWidth, QGraphicsItem::GraphicsItemFlags flags, bool hover);
    DiagramItems* newItem();
    void resetDrawing();
    void endRuler(double measuredLength);
    void applyZoom();
    // Empties the 3D view's selection (when the engine runs).
    void clearEngineSelection();

    std::vector<std::string> m_skippedRooms;
    size_t m_builtRooms = 0;
    QPointF m_firstPoint;
    QPointF m_startPoint;
    const QPointF m_resetPoint;
    QGraphicsLineItem* m_rubber = nullptr;
    DiagramItems* m_currentItem = nullptr;
    DiagramItems* m_hoveredRoom = nullptr;
    std::vector<QPointF> m_currentPolygon;
    std::vector<QGraphicsLineItem*> m_segmentLines;
    std::vector<std::unique_ptr<RoomRecord>> m_records;
    QColor m_segmentColour;
    int m_itemType = DiagramPolygon;
    Mode m_mode = Pan;
    float m_scale = kInitialScale;
    QGraphicsLineItem* m_guideLine = nullptr;
    QGraphicsTextItem* m_lengthLabel = nullptr;
    QGraphicsRectItem* m_hoverBox = nullptr;
    bool m_snapped = false;
    QPointF m_hoverPoint;
    DiagramItems* m_hoveredItem = nullptr;
    float m_textureScale = 2.0f;
    bool m_rulerDialogPending = false;
    ZelCore::OgreEditorSystem* m_engine = nullptr;
};

} // namespace Zel
