// The per-scene editing controller of the 3D view: the mouse tools (pick,
// move, rotate, the gizmo drags and placement by drag and drop) and ray
// casts. It owns the scene's parts and callers reach them through
// accessors: the selection (selection()), the axis gizmo (gizmo()), the
// product being placed (productToPlace()), adding and taking away objects
// (objects()), the products a scene loads and downloads (loader(),
// downloads()), the undo list and the player that applies its records
// (undoList()), the colours (colours()) and the cloner (cloner()).
// One controller lives per scene: the scene session makes it when the
// engine's createScene asks its editing factory, and lets it go at the next
// createScene and at shutdown. The engine sees it only as SceneEditing. No
// Qt here; names and paths are std::string.
#pragma once

#include "AxisGizmo.h"
#include "DownloadQueue.h"
#include "ObjectCloner.h"
#include "ObjectColours.h"
#include "Operate.h"
#include "ProductLoader.h"
#include "ProductToPlace.h"
#include "RayCollision.h"
#include "SceneEditing.h"
#include "SceneObjects.h"
#include "Selection.h"
#include "UndoList.h"
#include "UndoPlayer.h"
#include "ZelSceneRecords.h"

#include <OgrePlane.h>
#include <OgrePrerequisites.h>
#include <OgreColourValue.h>
#include <OgreStringVector.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the end of a left click or drag found.
enum class ClickResult {
    Nothing = 0,
    Light = 1,         // a light marker
    MaterialPick = 2,  // an object, with the material tool
    Object = 3,        // an object, with the select, move or rotate tool
    ColourApplied = 4, // a colour-panel cell put on the picked part
};

struct IZelEffectManager;

namespace ZelCore {

class OgreEditorSystem;
class ZelFileAccess;

class OperateObject : public SceneEditing
{
public:
    // The controller of one scene of the engine, on its scene manager and
    // render window. It borrows the scene's undo list (owned by the scene's
    // document, which keeps it until after the controller goes) and applies
    // its records until it goes.
    OperateObject(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, Ogre::RenderWindow* window,
                  UndoList& undo);
    ~OperateObject() override;
    OperateObject(const OperateObject&) = delete;
    OperateObject& operator=(const OperateObject&) = delete;

    // ---- Tool ------------------------------------------------------------------------
    // Stores the tool and shows the gizmo parts of that tool.
    void SetEditorTool(unsigned tool);
    EDITORTOOL GetEditorTool() const { return m_editorTool; }

    // ---- Parts -----------------------------------------------------------------------
    Selection& selection() { return *m_selection; }
    const Selection& selection() const { return *m_selection; }
    AxisGizmo& gizmo() { return *m_gizmo; }
    const AxisGizmo& gizmo() const { return *m_gizmo; }
    ProductToPlace& productToPlace() { return *m_product; }
    const ProductToPlace& productToPlace() const { return *m_product; }
    SceneObjects& objects() { return *m_objects; }
    ProductLoader& loader() { return *m_loader; }
    DownloadQueue& downloads() { return *m_downloads; }
    const DownloadQueue& downloads() const { return *m_downloads; }
    UndoList& undoList() { return *m_undo; }
    const UndoList& undoList() const { return *m_undo; }
    ObjectColours& colours() { return *m_colours; }
    ObjectCloner& cloner() { return *m_cloner; }

    // ---- What the engine asks (SceneEditing) ---------------------------------------
    std::vector<std::string> getAllSelVector() const override;
    void selectObjects(const std::vector<std::string>& names) override;
    bool createEntityList(std::vector<ZelSingleResource*> resources, bool continueAfterLocal,
                          bool picturePass) override;
    void setRotateAngle(std::string name, Ogre::Vector3 degrees, bool add) override;
    Ogre::Vector3 getRotateAngle(std::string name) const override;
    // Turns the selection centre to q and every selected object's node about
    // the centre by the same relative rotation.
    void setDerivedOrientation(Ogre::Quaternion q) override;
    // Moves the selection centre there and every selected object's node by
    // the same world offset.
    void setDerivedPosition(Ogre::Vector3 position);

    // ---- Per-frame update ----------------------------------------------------------
    // The gizmo put on the selection, or parked when nothing is selected.
    bool Update();
    // The editing marks (the gizmo, the colour panel, the selected objects'
    // measure boxes and the lights' markers) left out of what is drawn
    // (hidden true), for a picture of the house alone, or shown again. The
    // selection stays.
    void hideEditingMarks(bool hidden);
    bool editingMarksHidden() const { return m_marksHidden; }
    bool collidesWithEntity(const Ogre::Vector3& from, const Ogre::Vector3& to, float radius, float heightLevel,
                            unsigned queryMask);

    // ---- Picking and mouse editing --------------------------------------------------
    // Picks the object under the window point; with select, makes it the
    // selection (or toggles it with multi-select). False when nothing was hit.
    bool MouseClickPickSubEntity(int x, int y, unsigned queryMask, bool select);
    // The camera ray through a point of the camera's viewport (pixels).
    bool GetMouseRay(Ogre::Vector2 point, Ogre::Ray& ray);
    // Records the state at the start of a gizmo drag.
    void recordInfo(Ogre::Vector2 mouse);
    // A mouse move with the left button held (move or rotate tool).
    void mouseMoveLeftBtn(float frameTime, Ogre::Vector2 current, Ogre::Vector2 previous);
    // A Control+wheel step with the rotate tool: turns by 3 degrees.
    void mouseWheelBtn(int delta);
    // The end of a left click or drag: writes the move or rotate record and
    // reports what was clicked.
    ClickResult mousePressLeftBtn();
    // The colour sliders: recolours the picked sub-entity while the
    // colour-panel tool is on; -1 keeps a component.
    void recolourPicked(float hue, float saturation, float brightness);
    // The point the last pick hit (where the colour panel shows).
    Ogre::Vector3 pickPoint() const { return m_pickPoint; }
    void setPickPoint(Ogre::Vector3 point) { m_pickPoint = point; }
    // The gizmo axes a drag is bound to (AXIS_*).
    int getEditorAxis() const { return m_editorAxis; }
    void setEditorAxis(int axis) { m_editorAxis = axis; }
    // The selection is locked: a drag on the scene turns the camera instead
    // of moving the objects.
    bool getIsLockObject() const { return m_lockObject; }
    void setIsLockObject(bool on) { m_lockObject = on; }
    // The camera circles the current object (set by the view's centring).
    bool getCenterObjectExist() const { return m_centreObjectExists; }
    void setCenterObjectExist(bool on) { m_centreObjectExists = on; }
    // Moved objects and lights bring their shadows up to date.
    bool getIsUpdateShadow() const { return m_updateShadow; }
    void setIsUpdateShadow(bool on) { m_updateShadow = on; }

    // ---- Drag-and-drop placement ----------------------------------------------------
    // The product to place enters the view: its object (or a placeholder
    // while it is not on disk) is made, unplaced.
    void dragEnterObject();
    void dragMoveObject(int x, int y);
    void dropObject();
    bool createLight();
    void dragMoveLight(int x, int y);
    void dropLight();
    // Puts the current product (a model) in the place of every selected
    // object that is neither a part of the house nor a placeholder, turned
    // and scaled as it was; one undo step takes them all back. A product not
    // on disk first waits as a placeholder beside the old object, which
    // leaves only when the product has come (a step of its own then).
    // Returns how many were replaced or are waiting to be.
    int replaceSelected();
    // The object the last drag made (empty once it was dropped).
    std::string getLastNodeName() const { return m_lastNodeName; }
    // Deletes the named objects (never the house's own parts), one undo record.
    void removeSelectObj(Ogre::StringVector names);

private:
    bool loadSelectResource();
    // Fills the placing download record for the dropped product; false when
    // the drop has nothing to place.
    bool createSelectResource();
    // Rotation by a degrees about the engaged axis, composed with the drag
    // start centre orientation (mouse drag and wheel).
    void rotateSelection(float degrees);
    void updateSelectedRecords();
    // After an undo or redo step: selection centre and shadows brought up to date.
    void afterUndoStep();
    // The lights' markers shown now hidden (and remembered), or those shown
    // again.
    void hideLightMarkers(bool hidden);

    OgreEditorSystem& m_engine;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    Ogre::Camera* m_camera = nullptr;
    Ogre::RenderWindow* m_window = nullptr;
    std::unique_ptr<RayCollision> m_collision;
    std::unique_ptr<Selection> m_selection;
    std::unique_ptr<AxisGizmo> m_gizmo;
    std::unique_ptr<ProductToPlace> m_product;
    std::unique_ptr<UndoPlayer> m_player;
    UndoList* m_undo = nullptr; // borrowed
    std::unique_ptr<SceneObjects> m_objects;
    std::unique_ptr<DownloadQueue> m_downloads;
    std::unique_ptr<ProductLoader> m_loader;
    std::unique_ptr<ObjectColours> m_colours;
    std::unique_ptr<ObjectCloner> m_cloner;
    bool m_dragChanged = false;
    std::list<Ogre::Vector3> m_dragStartPositions;
    EDITORTOOL m_editorTool = TOOL_SELECT;
    bool m_marksHidden = false;
    // The lights' markers the pictures' hiding of the marks hid.
    std::vector<std::string> m_hiddenMarkers;
    int m_editorAxis = AXIS_NONE;
    std::map<std::string, Ogre::Vector3> m_rotateAngles;
    Ogre::Plane m_lastUserPlane;
    Ogre::Vector3 m_dragStartPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_dragStartCentre = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_dragStartObjectOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Quaternion m_dragStartCentreOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 m_dragStartCentreScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 m_lastDragIntersection = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_lastSurfaceNormal = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_pickNormal = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_pickPoint = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_placingOrientation = Ogre::Quaternion::ZERO;
    std::string m_lastNodeName;
    bool m_updateShadow = true;
    bool m_centreObjectExists = false;
    bool m_lockObject = false;
};

} // namespace ZelCore
