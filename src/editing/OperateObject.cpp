/*
 * Builds the editing parts of one scene, joins them through callbacks, and moves or turns the
 * selected objects as one body with a shared centre node. The constructor makes the selection,
 * gizmo and undo player early, because the objects, loader and cloner parts take earlier ones by
 * reference. An undo or redo step runs from the undo list into the player and then into
 * afterUndoStep, which brings the centre and the shadows up to date. While the editing marks are
 * hidden, Update leaves the gizmo alone. The destructor takes back the callbacks held by the undo
 * list and the zip archive, since they point at this controller.
 */
#include "OperateObject.h"

#include "AngleRange.h"

#include "CGrid.h"
#include "OgreEditorSystem.h"
#include "OperateObjectShared.h"
#include "RayCollision.h"
#include "ZelFileAccess.h"
#include "ZelZipArchive.h"

#include <IZelEffectManager.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMovableObject.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include <algorithm>
#include <iterator>

namespace ZelCore {

namespace {

const unsigned kPickMask = 256;

} // namespace

// ---- Construction and destruction ---------------------------------------------

OperateObject::OperateObject(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, Ogre::RenderWindow* window,
                             UndoList& undo)
    : m_engine(engine), m_sceneMgr(sceneManager), m_window(window), m_undo(&undo)
{
    // Ogre throws when asked for a camera it does not have; without this camera m_camera stays
    // null and is handed on as null below.
    if (m_sceneMgr->hasCamera("MainCamera"))
        m_camera = m_sceneMgr->getCamera("MainCamera");

    m_collision = std::make_unique<RayCollision>(m_sceneMgr);
    m_collision->setCamera(m_camera);
    m_collision->setHeightOffset(0.5f);
    m_collision->adjustCameraHeight(0.5f, kPickMask);

    m_selection = std::make_unique<Selection>(engine, sceneManager);
    // The grid's lines live in the scene; the grid object itself keeps nothing.
    CGrid grid(m_sceneMgr);
    m_gizmo = std::make_unique<AxisGizmo>(sceneManager, m_camera, window);
    m_product = std::make_unique<ProductToPlace>();
    // Selection, current object and drag axis are dropped together, so none of them still refers
    // to an object that an undo or redo step takes away.
    m_player = std::make_unique<UndoPlayer>(engine, sceneManager, [this] {
        m_selection->clear();
        m_selection->forgetCurrent();
        m_editorAxis = AXIS_NONE;
    });
    // The record is applied first: afterUndoStep works out the centre from where the objects stand
    // after the step.
    m_undo->setApply([this](Operate& record, bool undoing) {
        m_player->apply(record, undoing);
        afterUndoStep();
    });
    m_objects = std::make_unique<SceneObjects>(engine, sceneManager, *m_selection, *m_player);
    m_downloads = std::make_unique<DownloadQueue>();
    m_loader = std::make_unique<ProductLoader>(engine, sceneManager, *m_downloads, *m_selection, *m_undo, *m_objects,
                                               *m_product);
    m_colours = std::make_unique<ObjectColours>(engine, sceneManager, *m_undo);
    m_cloner = std::make_unique<ObjectCloner>(engine, sceneManager, *this, *m_undo, *m_player);

    // A product's package gives its effect file to this scene's controller.
    if (ZelZipArchive* zip = m_engine.getZipArchive()) {
        ZelZipArchive::EffectScriptHooks hooks;
        // The hook uses m_colours when it is called, so it is valid only while this controller
        // lives; the destructor puts empty hooks in its place.
        hooks.createNewMaterials = [this](const std::string& entity, bool plain) {
            m_colours->createNewMaterials(entity, plain);
        };
        hooks.parseSingleEffect = [this](const std::string& text, const std::string& entity) {
            // The scene loader is looked up at each call, not kept from construction; without one
            // the effect counts as not parsed.
            ZelFileAccess* loader = m_engine.getSceneLoader();
            return loader && loader->parseSingleEffectXml(text, entity);
        };
        zip->setEffectScriptHooks(std::move(hooks));
    }
}

OperateObject::~OperateObject()
{
    if (ZelZipArchive* zip = m_engine.getZipArchive())
        zip->setEffectScriptHooks(ZelZipArchive::EffectScriptHooks());
    m_selection->clear();
    m_collision.reset();
    m_gizmo.reset();
    m_product.reset();
    // The records stay with the list's owner; none is applied without the
    // controller.
    m_undo->setApply(UndoList::Apply());
    m_downloads.reset();
}

// ---- Tool and the selection's place ------------------------------------------------

void OperateObject::SetEditorTool(unsigned tool)
{
    m_editorTool = tool;
    m_gizmo->setMode(static_cast<int>(tool));
}

// The centre's move gives one world offset for all the nodes. With the centre at (1,0,0) and a
// target of (4,0,2) the offset is (3,0,2), so an object at (2,0,0) goes to (5,0,2).
void OperateObject::setDerivedPosition(Ogre::Vector3 position)
{
    Ogre::SceneNode* centre = m_selection->centre();
    if (!centre)
        return;
    // Must be worked out before the centre moves; afterwards the difference would be zero and the
    // objects would stay behind.
    const Ogre::Vector3 offset = position - centre->_getDerivedPosition();
    centre->_setDerivedPosition(position);
    for (Ogre::MovableObject* object : m_selection->objects()) {
        if (Ogre::SceneNode* node = object->getParentSceneNode())
            node->_setDerivedPosition(node->_getDerivedPosition() + offset);
    }
}

void OperateObject::setDerivedOrientation(Ogre::Quaternion q)
{
    Ogre::SceneNode* centre = m_selection->centre();
    if (!centre)
        return;
    // The turn that leads from the centre's old orientation to q, taken before the centre changes.
    // From 30 to 90 degrees about one axis it is 60, so an object at 10 degrees about that axis
    // ends at 70, not at 90.
    const Ogre::Quaternion r = q * centre->getOrientation().Inverse();
    m_dragStartCentreOrientation = q;
    centre->setOrientation(q);
    const Ogre::Vector3 at = centre->getPosition();
    for (Ogre::MovableObject* object : m_selection->objects()) {
        Ogre::SceneNode* node = object->getParentSceneNode();
        if (!node)
            continue;
        const Ogre::Vector3 p = node->_getDerivedPosition();
        const Ogre::Quaternion o = node->_getDerivedOrientation();
        // Turns the node's offset from the centre, then adds the centre back. With the centre at
        // (1,0,0), a node at (2,0,0) and a quarter turn about Y, the offset (1,0,0) becomes
        // (0,0,-1) and the node lands at (1,0,-1).
        node->_setDerivedPosition(r * (p - at) + at);
        node->_setDerivedOrientation(r * o);
    }
}

// ---- What the engine asks ------------------------------------------------------------

std::vector<std::string> OperateObject::getAllSelVector() const
{
    return m_selection->names();
}

void OperateObject::selectObjects(const std::vector<std::string>& names)
{
    m_selection->selectNames(names);
}

bool OperateObject::createEntityList(std::vector<ZelSingleResource*> resources, bool continueAfterLocal,
                                     bool picturePass)
{
    return m_loader->createEntityList(std::move(resources), continueAfterLocal, picturePass);
}

void OperateObject::setRotateAngle(std::string name, Ogre::Vector3 degrees, bool add)
{
    // Kept within a half turn each way: many drags add up, the turn shown
    // stays the one the object has.
    auto it = m_rotateAngles.find(name);
    // Without add, or for a name that has no angle yet, the given degrees stand alone. Adding 20
    // to a kept 170 gives 190, which the loop below stores as -170.
    Ogre::Vector3 kept = add && it != m_rotateAngles.end() ? it->second + degrees : degrees;
    for (int axis = 0; axis < 3; ++axis)
        kept[axis] = degreesWithinHalfTurn(kept[axis]);
    m_rotateAngles[name] = kept;
}

Ogre::Vector3 OperateObject::getRotateAngle(std::string name) const
{
    auto it = m_rotateAngles.find(name);
    return it == m_rotateAngles.end() ? Ogre::Vector3::ZERO : it->second;
}

// ---- Per-frame update -----------------------------------------------------------------

void OperateObject::hideEditingMarks(bool hidden)
{
    if (hidden == m_marksHidden)
        return;
    // Set before the calls below, because Update returns early while this flag is true and would
    // not bring the gizmo back.
    m_marksHidden = hidden;
    m_selection->hideMeasures(hidden);
    hideLightMarkers(hidden);
    if (hidden)
        m_gizmo->hide();
    else
        Update();
}

void OperateObject::hideLightMarkers(bool hidden)
{
    if (!hidden) {
        // Only the markers shown before come back: those the user hid stay hidden.
        for (const std::string& name : m_hiddenMarkers)
            if (m_sceneMgr->hasEntity(name))
                m_sceneMgr->getEntity(name)->setVisible(true);
        // Emptied so that the next hiding starts a new list; otherwise a marker the user hid in
        // between would be shown again.
        m_hiddenMarkers.clear();
        return;
    }
    ZelFileAccess* loader = m_engine.getSceneLoader();
    if (!loader)
        return;
    for (const auto& node : loader->records().lights) {
        const std::string name = node ? std::string(node->name) : std::string();
        if (!editing::isLightName(name) || !m_sceneMgr->hasEntity(name))
            continue;
        Ogre::Entity* marker = m_sceneMgr->getEntity(name);
        // A marker that is already invisible is not remembered, so showing the marks again does
        // not touch it.
        if (!marker->getVisible())
            continue;
        marker->setVisible(false);
        m_hiddenMarkers.push_back(name);
    }
}

bool OperateObject::Update()
{
    // The result is true here as well: having no gizmo node, or hidden marks, is not a failure.
    if (!m_gizmo->node() || m_marksHidden)
        return true;
    if (!m_selection->empty())
        m_gizmo->update(m_selection->centre(), true, m_editorTool, m_pickPoint);
    else
        m_gizmo->park();
    return true;
}

bool OperateObject::collidesWithEntity(const Ogre::Vector3& from, const Ogre::Vector3& to, float radius,
                                       float heightLevel, unsigned queryMask)
{
    return m_collision && m_collision->collides(from, to, radius, heightLevel, queryMask);
}

void OperateObject::recolourPicked(float hue, float saturation, float brightness)
{
    if (m_selection->currentNode() && m_editorTool == TOOL_COLOURPANEL)
        m_colours->setHSB(m_selection->currentEntity(), m_selection->currentSubIndex(), hue, saturation, brightness);
}

// ---- Delete and undo steps ---------------------------------------------------------------

void OperateObject::removeSelectObj(Ogre::StringVector names)
{
    // Stops a call without names from adding an undo step and from clearing the selection.
    if (names.empty())
        return;
    m_undo->add(m_objects->removedRecord(names));
    m_selection->clear();
    m_selection->forgetCurrent();
    m_editorAxis = AXIS_NONE;
}

void OperateObject::afterUndoStep()
{
    // The selected objects may have moved back: the gizmo follows them, and
    // the shadows show where they are now.
    m_selection->recomputeCentre();
    if (IZelEffectManager* manager = m_engine.getEffectsManager())
        manager->refreshShadows(0);
}

} // namespace ZelCore
