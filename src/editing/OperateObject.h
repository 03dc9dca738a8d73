// The per-scene editing controller of the 3D view: edit tool, gizmo axis,
// selection and its centre node, ground grid, axis gizmo, ray casts, the
// product being placed, pending product downloads and the undo list.
// One controller lives per scene: the scene session makes it when the
// engine's createScene asks its editing factory, and lets it go at the next
// createScene and at shutdown. The engine sees it only as SceneEditing. No
// Qt here; names and paths are std::string.
#pragma once

#include "Operate.h"
#include "RayCollision.h"
#include "SceneEditing.h"
#include "ZelSceneRecords.h"

#include <OgrePlane.h>
#include <OgrePrerequisites.h>
#include <OgreColourValue.h>
#include <OgreStringVector.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Kind of the product being placed.
enum DataAttribute {
    DATA_NONE = 0,
    DATA_MODEL = 1,   // a product package (".zip" under "Module/Mesh/")
    DATA_PICTURE = 2, // a surface picture (".jpg" under "Module/Pic/")
    DATA_MODULE = 3,  // a grouped product scene (".osm" under "Module/Group/")
};

// Edit tool. Any other value shows only the gizmo's axis lines.
typedef unsigned int EDITORTOOL;
enum : EDITORTOOL {
    TOOL_MATERIAL = 0,
    TOOL_SELECT = 1,
    TOOL_MOVE = 2,
    TOOL_ROTATE = 3,
    TOOL_COLOURPANEL = 13,
};

// Bit mask of gizmo axes; the plane handles are two bits.
typedef int GIZMOAXIS;
enum : GIZMOAXIS {
    AXIS_NONE = 0,
    AXIS_X = 1,
    AXIS_Y = 2,
    AXIS_Z = 4,
    AXIS_XY = 3,
    AXIS_YZ = 6,
    AXIS_ZX = 5,
};

struct IZelEffectManager;

namespace ZelCore {

class OgreEditorSystem;
class ZelFileAccess;

// Text before the first (beforeFirst) or after the last occurrence of the
// separator; the whole text when the separator does not occur or is empty.
std::string cutString(const std::string& text, const std::string& separator, bool beforeFirst);

class OperateObject : public SceneEditing
{
public:
    // The controller of one scene of the engine, on its scene manager and
    // render window.
    OperateObject(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, Ogre::RenderWindow* window);
    ~OperateObject() override;
    OperateObject(const OperateObject&) = delete;
    OperateObject& operator=(const OperateObject&) = delete;

    // ---- Virtual operations --------------------------------------------------
    // Stores the tool and shows the gizmo parts of that tool.
    virtual void SetEditorTool(unsigned tool);
    // Moves the selection centre there and every selected object's node by
    // the same world offset.
    virtual void setDerivedPosition(Ogre::Vector3 position);
    // Turns the selection centre to q and every selected object's node about
    // the centre by the same relative rotation.
    void setDerivedOrientation(Ogre::Quaternion q) override;

    // ---- Selection -------------------------------------------------------------
    // Toggles the object in the selection (by name), then recomputes the centre.
    void addObjToSelVector(Ogre::MovableObject* object);
    void removeObjFromVec(Ogre::MovableObject* object);
    bool isObjInSelVector(Ogre::MovableObject* object) const;
    void clearVector();
    std::vector<std::string> getAllSelVector() const override;
    // The named objects that exist become the selection; with names, the
    // first is the current object (an empty list only clears the selection).
    void selectObjects(const std::vector<std::string>& names) override;
    Ogre::SceneNode* getFirstObj() const;
    // Nothing in the editor hides objects for this to show again.
    void ShowAllHiddenObject() {}
    void setMultiSelect(bool on) { m_multiSelect = on; }
    void setSingleObject(Ogre::Vector3 position, Ogre::Vector3 scale, Ogre::Quaternion orientation);
    void setRotateAngle(std::string name, Ogre::Vector3 degrees, bool add) override;
    Ogre::Vector3 getRotateAngle(std::string name) const override;
    Ogre::SceneNode* getSelectionCentre() const { return m_selectionCentre; }
    // The selection centre (where the gizmo stands) put back on the selected
    // objects after something other than a drag moved or turned them.
    void recomputeSelectionCentre();

    // ---- Per-frame update --------------------------------------------------------
    bool Update();
    // The editing marks (the gizmo, the colour panel and the selected
    // objects' measure boxes) left out of what is drawn (hidden true), for a
    // picture of the house alone, or shown again. The selection stays.
    void hideEditingMarks(bool hidden);
    bool editingMarksHidden() const { return m_marksHidden; }

    // ---- Gizmo and grid ------------------------------------------------------------
    void initGrid();
    bool CreateGizmo();
    void DestroyGizmo();
    void SetGizmoMode(int mode);
    void HighlightGizmo(int mask);
    bool PickGizmos(Ogre::Ray& ray, int& axis, int& cell);
    void UpdateGizmo();
    int getGizmoMode() const { return m_gizmoMode; }
    int getHighlightedAxes() const { return m_highlightedAxes; }
    float getGizmoScale() const { return m_gizmoScale; }
    void setGizmoScale(float scale) { m_gizmoScale = scale; }
    Ogre::SceneNode* getGizmoNode() const { return m_gizmoNode[0]; }

    // ---- Collision ------------------------------------------------------------------
    bool collidesWithEntity(const Ogre::Vector3& from, const Ogre::Vector3& to, float radius, float heightLevel,
                            unsigned queryMask);

    // ---- Current resource and downloads ----------------------------------------------
    void setCurResName(std::string name) { m_curResName = name; }
    void setCurResNumber(std::string number) { m_curNumber = number; }
    void setCurPathName(std::string path) { m_curPathName = path; }
    void setCurHttpDownload(std::string url) { m_curHttpDownload = url; }
    void setCurType(DataAttribute type) { m_curObjType = type; }
    void setCurSize(float vExtent, float uExtent)
    {
        m_curSize[0] = vExtent;
        m_curSize[1] = uExtent;
    }
    float getCurSizeV() const { return m_curSize[0]; }
    float getCurSizeU() const { return m_curSize[1]; }
    void setLocalRes(bool local) { m_localRes = local; }
    bool getLocalRes() const { return m_localRes; }
    bool isDownloaded(std::string name, bool known);
    bool saveDownloaded(std::string name);
    // Stores (or merges into) a pending download under its local target path:
    // an existing entry gains the new entry's first entity and mesh name.
    void addDownload(const std::string& key, const SDownLoadedQueue& entry);
    void setResPath(std::string key, std::string serverPath);
    std::map<std::string, SDownLoadedQueue*> getDownLoadList() const { return m_downloads; }
    void setDowningName(std::string name) { m_downingName = name; }
    std::string getDowningName() const { return m_downingName; }
    void setIsDowningState(bool on) { m_downloading = on; }
    bool getIsDowning() const { return m_downloading; }
    // A download ended without a file: drops the pending entry of `key`
    // (only that one; its placeholders stay, except those of replacements,
    // which go: the objects they were to replace stay as they are, with no
    // undo step) and clears the downloading name and state.
    void clearDowning(const std::string& key);

    // ---- Scene loading and finished downloads ------------------------------------------
    // Applies a freshly parsed scene: products on disk replace their
    // placeholders, effects and skins are created; missing files wait in the
    // download map.
    void loadSceneOsm();
    // Resolves the scene's product packages (picturePass false) or pictures
    // (true); true.
    bool createEntityList(std::vector<ZelSingleResource*> resources, bool continueAfterLocal,
                          bool picturePass) override;
    // A file of the download map is on disk now: local true when it already
    // was (scene loading), false when it has just been downloaded.
    void CallBackDownloadComplete(std::string key, bool local);

    // ---- Picking and mouse editing ------------------------------------------------------
    // Picks the object under the window point; with select, makes it the
    // selection (or toggles it with multi-select). False when nothing was hit.
    bool MouseClickPickSubEntity(int x, int y, unsigned queryMask, bool select);
    // The camera ray through a point of the camera's viewport (pixels).
    bool GetMouseRay(Ogre::Vector2 point, Ogre::Ray& ray);
    // Resets the pick state after a placement was taken over.
    void initRecordInfo();
    Ogre::Plane FindGizmoTranslationPlane(Ogre::Ray& ray, int axis);
    // Displacement from origin along the allowed axes of the drag plane hit.
    Ogre::Vector3 GetGizmoIntersect(Ogre::Ray& ray, Ogre::Plane& plane, int axis, Ogre::Vector3& origin);
    // A mouse move with the left button held (move or rotate tool).
    void mouseMoveLeftBtn(float frameTime, Ogre::Vector2 current, Ogre::Vector2 previous);
    // A Control+wheel step with the rotate tool: turns by 3 degrees.
    void mouseWheelBtn(int delta);
    // The end of a left click or drag: writes the move or rotate record and
    // reports what was clicked (0 nothing, 1 light, 2 material pick,
    // 3 object, 4 colour-panel cell applied).
    void mousePressLeftBtn(int& result);
    void setShowSize(bool on);
    void setShowDistance(bool on);
    // Whether a name is one of the open house's own parts.
    bool isHouseEntity(const std::string& name) const;
    int getPickSubMesh() const { return m_curSubIndex; }
    Ogre::Vector3 getPickNormal() const { return m_pickNormal; }

    // ---- Colours -------------------------------------------------------------------------
    // Recolours the picked sub-entity (colour-panel tool); -1 keeps a component.
    void setColourHSB(float hue, float saturation, float brightness);
    // One of the four scene-wide colours, pushed into every object.
    void changeColor(int kind, Ogre::ColourValue colour);
    // Gives every sub-entity of a freshly placed product its own material copy.
    void createNewMaterials(std::string entityName, bool record);

    // ---- Drag-and-drop placement ---------------------------------------------------------
    void dragEnterObject();
    bool loadSelectResource();
    bool addEntity(std::string name, std::string mesh, Ogre::Quaternion orientation, Ogre::Vector3 scale,
                   Ogre::Vector3 position);
    // base + "_" + n for the first n from 2 that names no scene node.
    std::string calcObjectName(std::string base);
    void dragMoveObject(int x, int y);
    void dropObject();
    bool createLight();
    void dragMoveLight(int x, int y);
    void dropLight();
    Ogre::Vector3 GetGizmoIntersectCameraPlane(Ogre::SceneNode* node, Ogre::Ray& ray);
    // Fills the placing download record for the dropped product; false when
    // the drop has nothing to place.
    bool createSelectResource();
    // Puts the current product (a model) in the place of every selected
    // object that is neither a part of the house nor a placeholder, turned
    // and scaled as it was; one undo step takes them all back. A product not
    // on disk first waits as a placeholder beside the old object, which
    // leaves only when the product has come (a step of its own then).
    // Returns how many were replaced or are waiting to be.
    int replaceSelected();
    const SDownLoadedQueue& getPlacingDownload() const { return m_placingDownload; }
    bool getResourcePresent() const { return m_resourcePresent; }
    Ogre::Vector3 getDropPosition() const { return m_dropPosition; }
    void setDropPosition(Ogre::Vector3 position) { m_dropPosition = position; }

    // ---- Clone and delete ----------------------------------------------------------------
    // Clones every selected object; with own materials each clone gets copies.
    bool cloneModel(bool ownMaterials);
    // Deletes the named objects (never the house's own parts), one undo record.
    void removeSelectObj(Ogre::StringVector names);
    // Removes one object from the scene without an undo record.
    bool removeEntity(std::string& name);
    bool getCloneFlag() const { return m_cloneFlag; }

    // ---- Undo and redo -------------------------------------------------------------------
    void undo();
    void redo();
    // Entity snapshot from a scene entity record and the live entity.
    void saveEntityInfo(const ZelEntityFix* entity, OSM_Entity_Info& out);
    // Records the state at the start of a gizmo drag.
    void recordInfo(Ogre::Vector2 mouse);
    // Puts a sub-entity's material and effects back from a snapshot.
    void createUndoRedoEffect(std::string entityName, OSM_Effect_Info info);
    bool getLastWasUndo() const { return m_lastWasUndo; }
    // The record the next undo reverts (or the last one redone); null when none.
    const Operate* getUndoCursorRecord() const
    {
        return m_undoCursor == m_undoList.end() ? nullptr : m_undoCursor->get();
    }
    // The record the next undo takes back and the one the next redo applies
    // again; null when there is none.
    const Operate* nextUndoRecord() const;
    const Operate* nextRedoRecord() const;

    // ---- Undo list -----------------------------------------------------------------
    // Makes room for one new record: drops the oldest beyond 19 and the
    // records an undo took back.
    void operateAdd();
    // operateAdd, then appends the record and points the cursor at it.
    void operateEnd(std::unique_ptr<Operate> record);
    const std::list<std::unique_ptr<Operate>>& getOperateList() const { return m_undoList; }
    // The scene's state as the undo list sees it: the serial of the last
    // record applied (or of the state before the first record listed).
    // Equal positions are the same state of the scene.
    std::uint64_t undoPosition() const;
    // The saved position: the scene was saved in the state it is in now.
    // A new controller starts at its saved position.
    void markUndoSaved() { m_savedPosition = undoPosition(); }
    // The scene is in the state it was saved in, as far as the undo list
    // knows (an undo back to it counts; a redo past it does not).
    bool undoAtSaved() const { return undoPosition() == m_savedPosition; }
    // Called after every change of undoPosition (a record joined the list,
    // an undo, a redo); GUI thread.
    void setUndoListener(std::function<void()> listener) { m_undoListener = std::move(listener); }
    // A change of a sub-entity's whole material (a colour-panel cell, a
    // pasted look): the material and its scene effect record are kept before
    // the change, and again after it when the record joins the undo list.
    // Null when the entity or sub-entity does not exist.
    std::unique_ptr<OperateColourPanel> beginMaterialChange(const std::string& entityName, int subIndex);
    void endMaterialChange(std::unique_ptr<OperateColourPanel> record);

    // ---- Accessors -------------------------------------------------------------------
    EDITORTOOL GetEditorTool() const { return m_editorTool; }
    bool getWorldSpace() const { return m_worldSpace; }
    void setWorldSpace(bool on) { m_worldSpace = on; }
    void setColourPanelPos(Ogre::Vector3 position) { m_colourPanelPos = position; }
    Ogre::Vector3 getColourPanelPos() const { return m_colourPanelPos; }
    std::string getCurResName() const { return m_curResName; }
    std::string getCurNumber() const { return m_curNumber; }
    std::string getCurHttpDownload() const { return m_curHttpDownload; }
    std::string getCurPathName() const { return m_curPathName; }
    std::string getLastNodeName() const { return m_lastNodeName; }
    DataAttribute getCurObjType() const { return m_curObjType; }
    int getEditorAxis() const { return m_editorAxis; }
    void setEditorAxis(int axis) { m_editorAxis = axis; }
    int getCurSelColPanel() const { return m_colourPanelCell; }
    void setCurSelColPanel(int cell) { m_colourPanelCell = cell; }
    int getCurSelSubindex() const { return m_curSubIndex; }
    void setCurSelSubindex(int index) { m_curSubIndex = index; }
    Ogre::SceneNode* getCurSelNode() const { return m_curNode; }
    void setCurSelNode(Ogre::SceneNode* node) { m_curNode = node; }
    Ogre::Entity* getCurSelEnt() const { return m_curEntity; }
    void setCurSelEnt(Ogre::Entity* entity) { m_curEntity = entity; }
    Ogre::Plane getLastUserPlane() const { return m_lastUserPlane; }
    void setLastUserPlane(Ogre::Plane plane) { m_lastUserPlane = plane; }
    bool getIsLockObject() const { return m_lockObject; }
    void setIsLockObject(bool on) { m_lockObject = on; }
    bool getCenterObjectExist() const { return m_centreObjectExists; }
    void setCenterObjectExist(bool on) { m_centreObjectExists = on; }
    float setDistToColl() const { return m_distToColl; }
    void setDistToColl(float distance) { m_distToColl = distance; }
    Ogre::Vector3 setResult() const { return m_pickPoint; }
    void setResult(Ogre::Vector3 point) { m_pickPoint = point; }
    bool getIsMulSel() const { return m_multiSelect; }
    bool getIsUpdateShadow() const { return m_updateShadow; }
    void setIsUpdateShadow(bool on) { m_updateShadow = on; }
    bool getShowSize() const { return m_showSize; }
    bool getShowDistance() const { return m_showDistance; }

private:
    IZelEffectManager* effects() const;
    ZelFileAccess* sceneLoader() const;

    // One selected object.
    struct SelectionHolder {
        Ogre::MovableObject* object = nullptr;
    };

    // Rotation by a degrees about the engaged axis, composed with the drag
    // start centre orientation (mouse drag and wheel).
    void rotateSelection(float degrees);
    void applyColourPanelCell();
    void updateSelectedRecords();
    // After an undo or redo step: selection centre and shadows brought up to date.
    void afterUndoStep();
    void applyRecord(Operate* record, bool undo);
    // Appends a record after operateAdd, points the cursor at it and tells
    // the undo listener.
    void appendRecord(std::unique_ptr<Operate> record);
    void undoPositionChanged();
    void takeOutEntities(OperateEntities* record);
    void putBackEntities(OperateEntities* record, bool withEffects);
    // Copies the scene's entity and effect records of the named objects, with
    // their places in the lists, into the record; puts them back later.
    void captureSceneRecords(OperateEntities* record, const std::vector<std::string>& names);
    void restoreSceneRecords(OperateEntities* record, const std::vector<std::string>& names);
    void applyLightBlock(Ogre::Light* light, const OSM_Light_Info& block);
    // Snapshot of an object that exists now (added by a drop, clone or download).
    std::unique_ptr<OperateEntities> addedRecord(const std::string& name, const std::vector<std::string>& names);
    // Takes the named objects out of the scene (never the house's own
    // parts) and returns the record that brings them back.
    std::unique_ptr<OperateEntities> removedRecord(const Ogre::StringVector& names);
    // Until endCompound, the records that join the undo list become the
    // parts of one step; a step without parts is dropped.
    void beginCompound(OperateCompound::Purpose purpose, const std::string& name);
    void endCompound();
    // Merges a module file at the drop position, its objects one step.
    void mergeModule(const std::string& path);
    void clearEffectScriptHooks();
    // A picture that was dropped on a surface while it downloaded has come.
    void applyDownloadedPicture(const std::string& key, const SDownLoadedQueue& entry);
    void createGizmoMaterial();
    Ogre::Entity* createGizmoEntity(const std::string& name, const std::string& mesh, Ogre::SceneNode* node,
                                    const std::string& material);

    OgreEditorSystem& m_engine;
    std::list<std::unique_ptr<Operate>> m_undoList;
    std::list<std::unique_ptr<Operate>>::iterator m_undoCursor;
    bool m_dragChanged = false;
    bool m_lastWasUndo = false;
    // Serials of the records: the last one given, the state before the
    // first listed record, the state last saved.
    std::uint64_t m_lastSerial = 0;
    std::uint64_t m_undoBase = 0;
    std::uint64_t m_savedPosition = 0;
    std::function<void()> m_undoListener;
    // The step being gathered between beginCompound and endCompound.
    std::unique_ptr<OperateCompound> m_openCompound;
    // Placeholder of a replacement waiting for its product -> the object
    // it is to replace.
    std::map<std::string, std::string> m_pendingReplacements;
    int m_colourPanelCounter = 0;
    // The record of a picture dropped on a surface, until its download
    // comes and it joins the undo list.
    std::unique_ptr<OperatePicture> m_pendingPicture;
    bool m_cloneFlag = false;
    std::list<Ogre::Vector3> m_dragStartPositions;
    RayCollision* m_collision = nullptr;
    Ogre::Vector3 m_colourPanelPos = Ogre::Vector3::ZERO;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    Ogre::Camera* m_camera = nullptr;
    Ogre::RenderWindow* m_window = nullptr;
    std::vector<SelectionHolder*> m_selection;
    bool m_multiSelect = false;
    Ogre::SceneNode* m_selectionCentre = nullptr;
    EDITORTOOL m_editorTool = TOOL_SELECT;
    bool m_showSize = false;
    bool m_showDistance = false;
    float m_gizmoScale = 1.0f;
    // Gizmo root "scbWidgetNode" and its children "scbnwx", "scbnwy", "scbnwz".
    Ogre::SceneNode* m_gizmoNode[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_marksHidden = false;
    // X, Y, Z arrows, XY, YZ, ZX plane handles, colour panel.
    Ogre::Entity* m_gizmoEntity[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    bool m_worldSpace = false;
    int m_gizmoMode = 256;
    int m_highlightedAxes = 256;
    int m_editorAxis = AXIS_NONE;
    std::map<std::string, Ogre::Vector3> m_rotateAngles;
    Ogre::Plane m_lastUserPlane;
    Ogre::Vector3 m_dragStartPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_dragStartCentre = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_dragStartObjectOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Quaternion m_dragStartCentreOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 m_dragStartCentreScale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 m_lastDragIntersection = Ogre::Vector3::ZERO;
    Ogre::SceneNode* m_curNode = nullptr;
    Ogre::Entity* m_curEntity = nullptr;
    Ogre::Vector3 m_lastSurfaceNormal = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_pickNormal = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_placingOrientation = Ogre::Quaternion::ZERO;
    std::map<std::string, SDownLoadedQueue*> m_downloads;
    SDownLoadedQueue m_placingDownload;
    bool m_downloading = false;
    std::string m_downingName;
    std::string m_lastNodeName;
    std::string m_curResName;
    std::string m_curNumber;
    std::string m_curPathName;
    std::string m_curHttpDownload;
    float m_curSize[2] = {50.0f, 50.0f};
    DataAttribute m_curObjType = DATA_NONE;
    bool m_localRes = false;
    int m_curSubIndex = -1;
    int m_colourPanelCell = -1;
    float m_distToColl = 0.0f;
    Ogre::Vector3 m_pickPoint = Ogre::Vector3::ZERO;
    bool m_resourcePresent = false;
    bool m_updateShadow = true;
    bool m_centreObjectExists = false;
    bool m_lockObject = false;
    Ogre::Vector3 m_dropPosition = Ogre::Vector3::ZERO;

    // Materials the gizmo parts use: the six normal ones, then the highlight.
    std::string m_gizmoMaterials[7];
    // Hover-pick buffers, kept between calls so hovering allocates nothing.
    MeshTriangles m_pickTriangles;
};

} // namespace ZelCore
