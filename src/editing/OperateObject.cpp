#include "OperateObject.h"

#include "AngleRange.h"

#include "AxisGizmo.h"
#include "CGrid.h"
#include "OgreEditorSystem.h"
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

const char* const kCentreNode = "scbn_Gizmo";
const char* const kGizmoRoot = "scbWidgetNode";
const char* const kGizmoChildren[3] = {"scbnwx", "scbnwy", "scbnwz"};
const char* const kArrowMesh = "ZelAxisGizmoMesh";
const char* const kPlaneMesh = "ZelAxisPlaneMesh";
const char* const kColourPanel = "colorpanel";
const char* const kHighlightMaterial = "MAT_GIZMO_XY_L";
const unsigned kPickMask = 256;
const unsigned kGizmoMask = 1;
const Ogre::uint8 kGizmoQueue = 95;

// The six gizmo parts in table order: entity, mesh, node index, normal
// material and the axis bits it stands for.
struct GizmoPart {
    const char* entity;
    const char* mesh;
    int node;
    const char* material;
    int axis;
};
const GizmoPart kParts[6] = {
    {"scbwx", kArrowMesh, 1, "MAT_GIZMO_X", 1},  {"scbwy", kArrowMesh, 2, "MAT_GIZMO_Y", 2},
    {"scbwz", kArrowMesh, 3, "MAT_GIZMO_Z", 4},  {"scbwt", kPlaneMesh, 1, "MAT_GIZMO_XY", 3},
    {"scbwu", kPlaneMesh, 2, "MAT_GIZMO_YZ", 6}, {"scbwv", kPlaneMesh, 3, "MAT_GIZMO_ZX", 5},
};

// Sub-entity 0 of an entity, the one its dimension labels are kept for.
Ogre::SubEntity* labelledSubEntity(Ogre::MovableObject* object)
{
    if (!object || object->getMovableType() != "Entity")
        return nullptr;
    Ogre::Entity* entity = static_cast<Ogre::Entity*>(object);
    return entity->getNumSubEntities() > 0 ? entity->getSubEntity(0) : nullptr;
}

void setSubEntityVisible(Ogre::Entity* entity, unsigned index, bool visible)
{
    if (entity && index < entity->getNumSubEntities())
        entity->getSubEntity(index)->setVisible(visible);
}

} // namespace

std::string cutString(const std::string& text, const std::string& separator, bool beforeFirst)
{
    if (separator.empty())
        return text;
    if (beforeFirst) {
        const std::size_t at = text.find(separator);
        return at == std::string::npos ? text : text.substr(0, at);
    }
    const std::size_t at = text.rfind(separator);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// ---- Construction and destruction ---------------------------------------------

OperateObject::OperateObject(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, Ogre::RenderWindow* window)
    : m_engine(engine), m_sceneMgr(sceneManager), m_window(window)
{
    m_undoCursor = m_undoList.end();
    m_curResName.clear();
    m_curPathName.clear();
    m_curNumber.clear();
    m_lastNodeName.clear();

    if (m_sceneMgr->hasCamera("MainCamera"))
        m_camera = m_sceneMgr->getCamera("MainCamera");

    m_collision = new RayCollision(m_sceneMgr);
    try {
        m_collision->setCamera(m_camera);
        m_collision->setHeightOffset(0.5f);
        m_collision->adjustCameraHeight(0.5f, kPickMask);

        m_selectionCentre = m_sceneMgr->getRootSceneNode()->createChildSceneNode(
            kCentreNode, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        initGrid();
        CreateGizmo();
    } catch (...) {
        delete m_collision;
        m_collision = nullptr;
        throw;
    }
    m_showSize = false;
    m_showDistance = false;
    m_dropPosition = Ogre::Vector3::ZERO;

    // A product's package gives its effect file to this scene's controller.
    if (ZelZipArchive* zip = m_engine.getZipArchive()) {
        ZelZipArchive::EffectScriptHooks hooks;
        hooks.createNewMaterials = [this](const std::string& entity, bool plain) {
            createNewMaterials(entity, plain);
        };
        hooks.parseSingleEffect = [this](const std::string& text, const std::string& entity) {
            ZelFileAccess* loader = sceneLoader();
            return loader && loader->parseSingleEffectXml(text, entity);
        };
        zip->setEffectScriptHooks(std::move(hooks));
    }
}

IZelEffectManager* OperateObject::effects() const
{
    return m_engine.getEffectsManager();
}

ZelFileAccess* OperateObject::sceneLoader() const
{
    return m_engine.getSceneLoader();
}

void OperateObject::clearEffectScriptHooks()
{
    if (ZelZipArchive* zip = m_engine.getZipArchive())
        zip->setEffectScriptHooks(ZelZipArchive::EffectScriptHooks());
}

OperateObject::~OperateObject()
{
    clearEffectScriptHooks();
    clearVector();
    delete m_collision;
    m_collision = nullptr;
    DestroyGizmo();

    m_pendingPicture.reset();
    m_undoList.clear();
    for (auto& entry : m_downloads)
        delete entry.second;
    m_downloads.clear();
}

// ---- Virtual operations ---------------------------------------------------------

void OperateObject::SetEditorTool(unsigned tool)
{
    m_editorTool = tool;
    SetGizmoMode(static_cast<int>(tool));
}

void OperateObject::setDerivedPosition(Ogre::Vector3 position)
{
    if (!m_selectionCentre)
        return;
    const Ogre::Vector3 offset = position - m_selectionCentre->_getDerivedPosition();
    m_selectionCentre->_setDerivedPosition(position);
    for (SelectionHolder* holder : m_selection) {
        if (Ogre::SceneNode* node = holder->object->getParentSceneNode())
            node->_setDerivedPosition(node->_getDerivedPosition() + offset);
    }
}

void OperateObject::setDerivedOrientation(Ogre::Quaternion q)
{
    if (!m_selectionCentre)
        return;
    const Ogre::Quaternion r = q * m_selectionCentre->getOrientation().Inverse();
    m_dragStartCentreOrientation = q;
    m_selectionCentre->setOrientation(q);
    const Ogre::Vector3 centre = m_selectionCentre->getPosition();
    for (SelectionHolder* holder : m_selection) {
        Ogre::SceneNode* node = holder->object->getParentSceneNode();
        if (!node)
            continue;
        const Ogre::Vector3 p = node->_getDerivedPosition();
        const Ogre::Quaternion o = node->_getDerivedOrientation();
        node->_setDerivedPosition(r * (p - centre) + centre);
        node->_setDerivedOrientation(r * o);
    }
}

// ---- Selection ----------------------------------------------------------------------

void OperateObject::addObjToSelVector(Ogre::MovableObject* object)
{
    if (!object)
        return;
    const std::string& name = object->getName();
    auto same = std::find_if(m_selection.begin(), m_selection.end(),
                             [&](const SelectionHolder* h) { return h->object->getName() == name; });
    if (same != m_selection.end()) {
        removeObjFromVec((*same)->object);
    } else {
        SelectionHolder* holder = new SelectionHolder;
        holder->object = object;
        m_selection.push_back(holder);
        IZelEffectManager* const effectsManager = effects();
        Ogre::SubEntity* sub = labelledSubEntity(object);
        if (effectsManager && sub)
            effectsManager->createMeasure(sub, m_showDistance ? 1 : 0, m_showSize ? 1 : 0);
    }
    recomputeSelectionCentre();
}

void OperateObject::removeObjFromVec(Ogre::MovableObject* object)
{
    auto it = std::find_if(m_selection.begin(), m_selection.end(),
                           [&](const SelectionHolder* h) { return h->object == object; });
    if (it == m_selection.end())
        return;
    IZelEffectManager* const effectsManager = effects();
    Ogre::SubEntity* sub = labelledSubEntity(object);
    if (effectsManager && sub)
        effectsManager->removeMeasure(sub);
    delete *it;
    m_selection.erase(it);
}

bool OperateObject::isObjInSelVector(Ogre::MovableObject* object) const
{
    if (!object)
        return false;
    const std::string& name = object->getName();
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&](const SelectionHolder* h) { return h->object->getName() == name; });
}

void OperateObject::clearVector()
{
    IZelEffectManager* const effectsManager = effects();
    for (SelectionHolder* holder : m_selection) {
        if (effectsManager && holder->object->isAttached()) {
            if (Ogre::SubEntity* sub = labelledSubEntity(holder->object))
                effectsManager->removeMeasure(sub);
        }
        delete holder;
    }
    m_selection.clear();
}

std::vector<std::string> OperateObject::getAllSelVector() const
{
    std::vector<std::string> names;
    names.reserve(m_selection.size());
    for (const SelectionHolder* holder : m_selection)
        names.push_back(holder->object->getName());
    return names;
}

void OperateObject::selectObjects(const std::vector<std::string>& names)
{
    clearVector();
    for (const std::string& name : names)
        if (m_sceneMgr->hasMovableObject(name, "Entity"))
            addObjToSelVector(m_sceneMgr->getMovableObject(name, "Entity"));
    if (names.empty())
        return;
    setCurSelEnt(m_sceneMgr->hasEntity(names.front()) ? m_sceneMgr->getEntity(names.front()) : nullptr);
    setCurSelNode(getFirstObj());
}

Ogre::SceneNode* OperateObject::getFirstObj() const
{
    return m_selection.empty() ? nullptr : m_selection.front()->object->getParentSceneNode();
}

void OperateObject::recomputeSelectionCentre()
{
    if (!m_selectionCentre)
        return;
    Ogre::Vector3 positionSum = Ogre::Vector3::ZERO;
    Ogre::Vector3 axisSum[3] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    int n = 0;
    for (const SelectionHolder* holder : m_selection) {
        const Ogre::SceneNode* node = holder->object->getParentSceneNode();
        if (!node)
            continue;
        ++n;
        const Ogre::Vector3 p = node->_getDerivedPosition();
        const Ogre::Vector3 s = node->getScale();
        const Ogre::AxisAlignedBox& box = holder->object->getBoundingBox();
        const Ogre::Vector3 c = box.isFinite() ? box.getCenter() : Ogre::Vector3::ZERO;
        const Ogre::Quaternion o = node->_getDerivedOrientation();
        positionSum += o * (c * s) + p;
        axisSum[0] += o * Ogre::Vector3::UNIT_X;
        axisSum[1] += o * Ogre::Vector3::UNIT_Y;
        axisSum[2] += o * Ogre::Vector3::UNIT_Z;
    }

    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    if (n == 0) {
        m_selectionCentre->setPosition(Ogre::Vector3::ZERO);
    } else {
        const float count = static_cast<float>(n);
        orientation.FromAxes(axisSum[0] / count, axisSum[1] / count, axisSum[2] / count);
        if (n == 1) {
            Ogre::SceneNode* firstNode = getFirstObj();
            const bool finite = firstNode && firstNode->_getWorldAABB().isFinite();
            if (finite || m_curNode) {
                // The object just picked is the current entity; without one
                // the selected object's own node stands in.
                Ogre::SceneNode* source = m_curEntity ? m_curEntity->getParentSceneNode() : nullptr;
                if (!source)
                    source = firstNode;
                if (source)
                    m_selectionCentre->setPosition(source->getPosition());
            }
        } else {
            m_selectionCentre->setPosition(positionSum / count);
        }
    }
    m_selectionCentre->setOrientation(orientation);
    m_selectionCentre->setScale(Ogre::Vector3::UNIT_SCALE);
}

void OperateObject::setSingleObject(Ogre::Vector3 position, Ogre::Vector3 scale, Ogre::Quaternion orientation)
{
    if (!m_curNode)
        return;
    m_curNode->setPosition(position);
    m_curNode->setScale(scale);
    m_curNode->setOrientation(orientation);
}

void OperateObject::setRotateAngle(std::string name, Ogre::Vector3 degrees, bool add)
{
    // Kept within a half turn each way: many drags add up, the turn shown
    // stays the one the object has.
    auto it = m_rotateAngles.find(name);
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
    m_marksHidden = hidden;
    IZelEffectManager* const effectsManager = effects();
    for (SelectionHolder* holder : m_selection) {
        Ogre::SubEntity* sub = labelledSubEntity(holder->object);
        if (!effectsManager || !sub)
            continue;
        if (hidden)
            effectsManager->removeMeasure(sub);
        else
            effectsManager->createMeasure(sub, m_showDistance ? 1 : 0, m_showSize ? 1 : 0);
    }
    if (hidden) {
        if (m_gizmoNode[0])
            m_gizmoNode[0]->setVisible(false, true);
        if (Ogre::Entity* panel = m_gizmoEntity[6])
            panel->setVisible(false);
    } else {
        Update();
    }
}

bool OperateObject::Update()
{
    if (!m_gizmoNode[0])
        return true;
    if (m_marksHidden)
        return true;
    if (!m_selection.empty()) {
        UpdateGizmo();
        return true;
    }
    m_gizmoNode[0]->setVisible(false, true);
    Ogre::Entity* panel = m_gizmoEntity[6];
    if (panel)
        panel->setVisible(false);
    m_colourPanelPos = Ogre::Vector3(9999, 9999, 9999);
    if (panel && panel->getParentSceneNode())
        panel->getParentSceneNode()->setPosition(m_colourPanelPos);
    return true;
}

// ---- Gizmo and grid -----------------------------------------------------------------------

void OperateObject::initGrid()
{
    // The grid's lines live in the scene; the grid object itself keeps nothing.
    CGrid grid(m_sceneMgr);
}

void OperateObject::createGizmoMaterial()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr material = Ogre::static_pointer_cast<Ogre::Material>(
        materials.createOrRetrieve(AxisGizmo::materialName(), Ogre::RGN_DEFAULT).first);
    material->setReceiveShadows(false);
    if (material->getNumTechniques() == 0)
        material->createTechnique();
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0)
        technique->createPass();
    Ogre::Pass* pass = technique->getPass(0);
    pass->setLightingEnabled(false);
    pass->setDepthCheckEnabled(false);
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
}

Ogre::Entity* OperateObject::createGizmoEntity(const std::string& name, const std::string& mesh,
                                               Ogre::SceneNode* node, const std::string& material)
{
    Ogre::Entity* entity = m_sceneMgr->createEntity(name, mesh, AxisGizmo::resourceGroup());
    entity->setCastShadows(false);
    entity->setMaterialName(material);
    entity->setRenderQueueGroup(kGizmoQueue);
    entity->setQueryFlags(kGizmoMask);
    node->attachObject(entity);
    return entity;
}

bool OperateObject::CreateGizmo()
{
    createGizmoMaterial();
    AxisGizmo::createMesh(m_sceneMgr, kArrowMesh);
    AxisGizmo::createPlaneMesh(m_sceneMgr, kPlaneMesh);

    for (int i = 0; i < 6; ++i)
        m_gizmoMaterials[i] = materialOrFallback(kParts[i].material);
    m_gizmoMaterials[6] = materialOrFallback(kHighlightMaterial);

    Ogre::SceneNode* root = m_sceneMgr->getRootSceneNode()->createChildSceneNode(kGizmoRoot, Ogre::Vector3::ZERO,
                                                                                Ogre::Quaternion::IDENTITY);
    m_gizmoNode[0] = root;
    m_gizmoNode[1] = root->createChildSceneNode(kGizmoChildren[0], Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    m_gizmoNode[2] = root->createChildSceneNode(
        kGizmoChildren[1], Ogre::Vector3::ZERO,
        Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z) * Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_X));
    m_gizmoNode[3] = root->createChildSceneNode(
        kGizmoChildren[2], Ogre::Vector3::ZERO,
        Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y)
            * Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));

    for (int i = 0; i < 6; ++i)
        m_gizmoEntity[i] = createGizmoEntity(kParts[i].entity, kParts[i].mesh, m_gizmoNode[kParts[i].node],
                                             m_gizmoMaterials[i]);
    root->setVisible(false, true);

    Ogre::Entity* panel = nullptr;
    try {
        panel = m_sceneMgr->createEntity(kColourPanel, "huePanel.mesh", Ogre::RGN_AUTODETECT);
    } catch (const Ogre::Exception& e) {
        // Without the hue panel's mesh the colour tool shows a plain square.
        Ogre::LogManager::getSingleton().logMessage("ERROR:Cannot load huePanel.mesh: " + e.getDescription(),
                                                    Ogre::LML_CRITICAL);
        panel = m_sceneMgr->createEntity(kColourPanel, Ogre::SceneManager::PT_PLANE);
    }
    Ogre::SceneNode* panelNode = m_sceneMgr->getRootSceneNode()->createChildSceneNode(
        kColourPanel, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    panelNode->attachObject(panel);
    panel->setVisible(false);
    panel->setCastShadows(false);
    panel->setRenderQueueGroup(kGizmoQueue);
    panel->setQueryFlags(kPickMask);
    m_gizmoEntity[6] = panel;

    SetGizmoMode(TOOL_SELECT);
    return true;
}

void OperateObject::DestroyGizmo()
{
    if (!m_gizmoNode[0])
        return;
    for (int i = 0; i < 6; ++i) {
        if (Ogre::Entity* entity = m_gizmoEntity[i]) {
            entity->detachFromParent();
            m_sceneMgr->destroyEntity(entity);
        }
    }
    Ogre::SceneNode* root = m_gizmoNode[0];
    for (int i = 1; i < 4; ++i) {
        if (m_gizmoNode[i])
            root->removeAndDestroyChild(m_gizmoNode[i]->getName());
    }
    if (Ogre::SceneNode* parent = root->getParentSceneNode())
        parent->removeAndDestroyChild(root->getName());
    else
        m_sceneMgr->destroySceneNode(root);
    for (auto& node : m_gizmoNode)
        node = nullptr;
    // The colour panel stays in the scene; clearing the scene removes it.
    for (auto& entity : m_gizmoEntity)
        entity = nullptr;
    m_gizmoMode = 256;
    m_highlightedAxes = 256;
}

void OperateObject::SetGizmoMode(int mode)
{
    if (mode == m_gizmoMode)
        return;
    m_gizmoMode = mode;
    for (int i = 3; i < 6; ++i)
        setSubEntityVisible(m_gizmoEntity[i], 0, false);
    if (m_gizmoEntity[6])
        m_gizmoEntity[6]->setVisible(false);
    for (int i = 0; i < 3; ++i) {
        setSubEntityVisible(m_gizmoEntity[i], 0, true);
        for (unsigned sub = 1; sub <= 4; ++sub)
            setSubEntityVisible(m_gizmoEntity[i], sub, false);
    }
    switch (mode) {
    case TOOL_MOVE:
        for (int i = 0; i < 3; ++i)
            setSubEntityVisible(m_gizmoEntity[i], 2, true);
        for (int i = 3; i < 6; ++i)
            setSubEntityVisible(m_gizmoEntity[i], 0, true);
        break;
    case TOOL_ROTATE:
        for (int i = 0; i < 3; ++i)
            setSubEntityVisible(m_gizmoEntity[i], 4, true);
        break;
    case TOOL_COLOURPANEL:
        if (m_gizmoEntity[6])
            m_gizmoEntity[6]->setVisible(true);
        break;
    default:
        break;
    }
}

void OperateObject::HighlightGizmo(int mask)
{
    if (mask == 0 || mask == m_highlightedAxes)
        return;
    m_highlightedAxes = mask;
    for (int i = 0; i < 6; ++i) {
        Ogre::Entity* entity = m_gizmoEntity[i];
        if (!entity)
            continue;
        const bool covered = (mask & kParts[i].axis) == kParts[i].axis;
        entity->setMaterialName(covered ? m_gizmoMaterials[6] : m_gizmoMaterials[i]);
    }
}

bool OperateObject::PickGizmos(Ogre::Ray& ray, int& axis, int& cell)
{
    const bool arrowShown = m_gizmoEntity[0] && m_gizmoEntity[0]->isVisible();
    const bool panelShown = m_gizmoEntity[6] && m_gizmoEntity[6]->isVisible();
    if (!arrowShown && !panelShown)
        return false;

    static const int kAxisOfPart[6] = {AXIS_X, AXIS_Y, AXIS_Z, AXIS_XY, AXIS_YZ, AXIS_ZX};
    float closest = -1.0f;
    for (int index = 0; index < 7; ++index) {
        Ogre::Entity* entity = m_gizmoEntity[index];
        // A hidden part cannot be hovered.
        if (!entity || !entity->isVisible())
            continue;
        if (!ray.intersects(entity->getWorldBoundingBox(true)).first)
            continue;
        if (!RayCollision::gatherTriangles(entity, true, m_pickTriangles))
            continue;
        std::size_t takenAt = 0;
        if (!m_pickTriangles.nearestHit(ray, true, closest, takenAt))
            continue;
        if (index < 6)
            axis = kAxisOfPart[index];
        else
            cell = m_pickTriangles.subMeshAt(takenAt);
    }
    return closest >= 0.0f;
}

void OperateObject::UpdateGizmo()
{
    if (!m_gizmoNode[0])
        return;
    if (m_gizmoEntity[0] && m_camera) {
        const Ogre::Vector3 eye = m_camera->getDerivedPosition();
        float distance[3];
        for (int i = 0; i < 3; ++i)
            distance[i] = eye.distance(m_gizmoEntity[i]->getWorldBoundingBox(true).getCenter());
        const bool rotate = m_editorTool == TOOL_ROTATE;
        const int base = rotate ? 93 : 95;
        const int step = rotate ? 1 : -1;
        int group[3] = {base, base, base};
        // Of each pair the farther arrow moves one group; a tie moves the later one.
        static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& pair : kPairs) {
            if (distance[pair[0]] > distance[pair[1]])
                group[pair[0]] += step;
            else
                group[pair[1]] += step;
        }
        for (int i = 0; i < 3; ++i)
            m_gizmoEntity[i]->setRenderQueueGroup(static_cast<Ogre::uint8>(group[i]));
    }

    Ogre::SceneNode* root = m_gizmoNode[0];
    if (m_selection.empty()) {
        root->setVisible(false, true);
        return;
    }
    if (!m_camera || !m_selectionCentre)
        return;

    const Ogre::Vector3 centre = m_selectionCentre->_getDerivedPosition();
    float m = 0.0f;
    if (Ogre::Viewport* viewport = m_camera->getViewport())
        m = static_cast<float>(std::min(viewport->getActualWidth(), viewport->getActualHeight()));
    else if (m_window)
        m = static_cast<float>(std::min(m_window->getWidth(), m_window->getHeight()));
    const float d = m_camera->getProjectionType() == Ogre::PT_ORTHOGRAPHIC
                        ? m_camera->getOrthoWindowWidth()
                        : centre.distance(m_camera->getDerivedPosition());
    const float s = m > 0.0f ? d / (m / 20.0f) * m_gizmoScale : m_gizmoScale;
    const Ogre::Quaternion orientation =
        m_worldSpace ? Ogre::Quaternion::IDENTITY : m_selectionCentre->_getDerivedOrientation();
    root->setPosition(centre);
    root->setOrientation(orientation);
    root->setScale(s, s, s);

    if (m_editorTool == TOOL_COLOURPANEL) {
        Ogre::Entity* panel = m_gizmoEntity[6];
        Ogre::SceneNode* panelNode = panel ? panel->getParentSceneNode() : nullptr;
        if (panelNode) {
            panelNode->setPosition(m_pickPoint + panelNode->_getWorldAABB().getHalfSize());
            panelNode->setScale(4 * s, 4 * s, 4 * s);
            panelNode->setOrientation(m_camera->getDerivedOrientation());
            panelNode->pitch(Ogre::Degree(90), Ogre::Node::TS_LOCAL);
            panelNode->setVisible(true, true);
        }
    } else {
        root->setVisible(true, true);
    }
}

// ---- Collision -----------------------------------------------------------------------------

bool OperateObject::collidesWithEntity(const Ogre::Vector3& from, const Ogre::Vector3& to, float radius,
                                       float heightLevel, unsigned queryMask)
{
    return m_collision && m_collision->collides(from, to, radius, heightLevel, queryMask);
}

// ---- Current resource and downloads -------------------------------------------------------------

bool OperateObject::isDownloaded(std::string name, bool known)
{
    return known || m_engine.isDownloaded(name);
}

bool OperateObject::saveDownloaded(std::string name)
{
    m_engine.addLocalResource(name.empty() ? m_curResName : name);
    return true;
}

void OperateObject::addDownload(const std::string& key, const SDownLoadedQueue& entry)
{
    auto it = m_downloads.find(key);
    if (it == m_downloads.end()) {
        m_downloads[key] = new SDownLoadedQueue(entry);
        return;
    }
    if (!entry.entityNames.empty())
        it->second->entityNames.push_back(entry.entityNames.front());
    if (!entry.meshNames.empty())
        it->second->meshNames.push_back(entry.meshNames.front());
}

void OperateObject::clearDowning(const std::string& key)
{
    const auto it = m_downloads.find(key);
    if (it != m_downloads.end()) {
        for (std::string placeholder : it->second->entityNames) {
            if (m_pendingReplacements.erase(placeholder) == 0)
                continue;
            const bool recorded = sceneLoader() && sceneLoader()->records().findEntity(placeholder);
            if (!recorded)
                removeEntity(placeholder);
        }
        delete it->second;
        m_downloads.erase(it);
    }
    m_downingName.clear();
    m_downloading = false;
}

void OperateObject::setResPath(std::string key, std::string serverPath)
{
    auto it = m_downloads.find(key);
    if (it == m_downloads.end())
        return;
    SDownLoadedQueue* entry = it->second;
    // The folder comes from the service: one that would lead out of the
    // service's product folders is refused and the entry left as it was.
    if (serverPath.empty() || !isRelativeFolder(serverPath)) {
        Ogre::LogManager::getSingleton().logMessage("ERROR:refused download folder \"" + serverPath + "\" for " + key,
                                                    Ogre::LML_CRITICAL);
        return;
    }
    entry->serverPath = serverPath;
    // Drop the last two "/"-separated parts (the old folder and the file).
    std::string base;
    const std::size_t last = entry->url.rfind('/');
    if (last != std::string::npos && last > 0) {
        const std::size_t previous = entry->url.rfind('/', last - 1);
        if (previous != std::string::npos)
            base = entry->url.substr(0, previous);
    }
    entry->url = base + "/" + serverPath + "/" + entry->fileName;
}

// ---- Undo list ---------------------------------------------------------------------------------

void OperateObject::operateAdd()
{
    // A new action after undos (or after redos that stopped short of the
    // end) drops the records that were taken back: they can never be
    // re-applied after the scene has moved on.
    if (!m_undoList.empty()) {
        auto first = m_undoList.end();
        if (m_lastWasUndo)
            first = m_undoCursor == m_undoList.end() ? m_undoList.begin() : m_undoCursor;
        else if (m_undoCursor != m_undoList.end())
            first = std::next(m_undoCursor);
        m_undoList.erase(first, m_undoList.end());
    }
    while (m_undoList.size() >= 20) {
        // The state before the new first record is the dropped one's.
        m_undoBase = m_undoList.front()->serial;
        m_undoList.pop_front();
    }
    m_undoCursor = m_undoList.empty() ? m_undoList.end() : std::prev(m_undoList.end());
    m_lastWasUndo = false;
}

void OperateObject::operateEnd(std::unique_ptr<Operate> record)
{
    if (!record)
        return;
    if (m_openCompound) {
        m_openCompound->parts.push_back(std::move(record));
        return;
    }
    operateAdd();
    appendRecord(std::move(record));
}

void OperateObject::beginCompound(OperateCompound::Purpose purpose, const std::string& name)
{
    endCompound();
    m_openCompound = std::make_unique<OperateCompound>(purpose);
    m_openCompound->name = name;
}

void OperateObject::endCompound()
{
    std::unique_ptr<OperateCompound> step = std::move(m_openCompound);
    if (step && !step->parts.empty())
        operateEnd(std::move(step));
}

void OperateObject::appendRecord(std::unique_ptr<Operate> record)
{
    record->serial = ++m_lastSerial;
    m_undoList.push_back(std::move(record));
    m_undoCursor = std::prev(m_undoList.end());
    undoPositionChanged();

}

std::uint64_t OperateObject::undoPosition() const
{
    if (m_undoList.empty() || m_undoCursor == m_undoList.end())
        return m_undoBase;
    // After an undo the cursor's record is taken back: the one before it is
    // the last applied.
    if (m_lastWasUndo)
        return m_undoCursor == m_undoList.begin() ? m_undoBase : (*std::prev(m_undoCursor))->serial;
    return (*m_undoCursor)->serial;
}

void OperateObject::undoPositionChanged()
{
    if (m_undoListener)
        m_undoListener();
}

} // namespace ZelCore
