/*
 * Builds, places, shows and hit-tests the handles used to edit a selection. The constructor hangs
 * six parts under one root node and a colour panel under a node of its own, so hiding the root
 * does not reach the panel. setMode chooses what a tool shows, while update places the gizmo and
 * shows or hides its root according to the selection. pick only reports the part under a ray;
 * lighting it is left to highlight. The methods share one part order: 0 to 2 arrows, 3 to 5 plane
 * handles, 6 the panel.
 */
#include "AxisGizmo.h"

#include "GizmoMeshes.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include <algorithm>

namespace ZelCore {

namespace {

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
// The row number is also the index into m_entity and m_materials, and setMode relies on the arrows
// being rows 0 to 2 and the plane handles rows 3 to 5.
const GizmoPart kParts[6] = {
    {"scbwx", kArrowMesh, 1, "MAT_GIZMO_X", 1},  {"scbwy", kArrowMesh, 2, "MAT_GIZMO_Y", 2},
    {"scbwz", kArrowMesh, 3, "MAT_GIZMO_Z", 4},  {"scbwt", kPlaneMesh, 1, "MAT_GIZMO_XY", 3},
    {"scbwu", kPlaneMesh, 2, "MAT_GIZMO_YZ", 6}, {"scbwv", kPlaneMesh, 3, "MAT_GIZMO_ZX", 5},
};

void setSubEntityVisible(Ogre::Entity* entity, unsigned index, bool visible)
{
    // An index past the mesh's last sub-entity is ignored, so setMode can ask for 1 to 4 without
    // knowing how many there are.
    if (entity && index < entity->getNumSubEntities())
        entity->getSubEntity(index)->setVisible(visible);
}

} // namespace

AxisGizmo::AxisGizmo(Ogre::SceneManager* sceneManager, Ogre::Camera* camera, Ogre::RenderWindow* window)
    : m_sceneMgr(sceneManager), m_camera(camera), m_window(window)
{
    createMaterial();
    GizmoMeshes::createMesh(m_sceneMgr, kArrowMesh);
    GizmoMeshes::createPlaneMesh(m_sceneMgr, kPlaneMesh);

    for (int i = 0; i < 6; ++i)
        m_materials[i] = materialOrFallback(kParts[i].material);
    m_materials[6] = materialOrFallback(kHighlightMaterial);

    Ogre::SceneNode* root = m_sceneMgr->getRootSceneNode()->createChildSceneNode(kGizmoRoot, Ogre::Vector3::ZERO,
                                                                                Ogre::Quaternion::IDENTITY);
    m_node[0] = root;
    m_node[1] = root->createChildSceneNode(kGizmoChildren[0], Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    // The two turns cycle the axes: local X goes to Y, Y to Z and Z to X. The same meshes thus
    // serve again, and a handle in the local XY plane lands in YZ.
    m_node[2] = root->createChildSceneNode(
        kGizmoChildren[1], Ogre::Vector3::ZERO,
        Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z) * Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_X));
    // The opposite cycle: local X goes to Z, Y to X and Z to Y, which brings the XY handle into
    // the ZX plane.
    m_node[3] = root->createChildSceneNode(
        kGizmoChildren[2], Ogre::Vector3::ZERO,
        Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y)
            * Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));

    for (int i = 0; i < 6; ++i)
        m_entity[i] = createEntity(kParts[i].entity, kParts[i].mesh, m_node[kParts[i].node], m_materials[i]);
    // Hidden until update sees a selection; the setMode call below changes only sub-entities of
    // these parts, so they stay hidden.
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
    m_entity[6] = panel;

    // Comes last because it touches all seven entities. m_mode starts at 256, so this first call
    // is not dropped as a repeat.
    setMode(TOOL_SELECT);
}

AxisGizmo::~AxisGizmo()
{
    if (!m_node[0])
        return;
    // Stops before index 6, which leaves the panel alone. The entities go first, then the child
    // nodes, then the root that holds them.
    for (int i = 0; i < 6; ++i) {
        if (Ogre::Entity* entity = m_entity[i]) {
            entity->detachFromParent();
            m_sceneMgr->destroyEntity(entity);
        }
    }
    Ogre::SceneNode* root = m_node[0];
    for (int i = 1; i < 4; ++i) {
        if (m_node[i])
            root->removeAndDestroyChild(m_node[i]->getName());
    }
    if (Ogre::SceneNode* parent = root->getParentSceneNode())
        parent->removeAndDestroyChild(root->getName());
    else
        m_sceneMgr->destroySceneNode(root);
}

void AxisGizmo::createMaterial()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // A material that already has this name is reused, so a technique and a pass are added only
    // where they are missing.
    Ogre::MaterialPtr material = Ogre::static_pointer_cast<Ogre::Material>(
        materials.createOrRetrieve(GizmoMeshes::materialName(), Ogre::RGN_DEFAULT).first);
    material->setReceiveShadows(false);
    if (material->getNumTechniques() == 0)
        material->createTechnique();
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0)
        technique->createPass();
    Ogre::Pass* pass = technique->getPass(0);
    pass->setLightingEnabled(false);
    // Without the depth check this material draws over whatever stands in front of it, and without
    // culling both faces show.
    pass->setDepthCheckEnabled(false);
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
}

Ogre::Entity* AxisGizmo::createEntity(const std::string& name, const std::string& mesh, Ogre::SceneNode* node,
                                      const std::string& material)
{
    Ogre::Entity* entity = m_sceneMgr->createEntity(name, mesh, GizmoMeshes::resourceGroup());
    entity->setCastShadows(false);
    // Sets the material on every sub-entity, hidden ones too, so a swap made by highlight also
    // holds for the parts setMode shows later.
    entity->setMaterialName(material);
    entity->setRenderQueueGroup(kGizmoQueue);
    entity->setQueryFlags(kGizmoMask);
    node->attachObject(entity);
    return entity;
}

void AxisGizmo::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // A palette that goes out of sight holds no cell: a click then picks.
    if (mode != TOOL_COLOURPANEL)
        m_colourPanelCell = -1;
    // First goes back to the bare axis lines (sub-entity 0 of each arrow), so the switch below
    // only has to turn things on. A plane handle is hidden through its sub-entity; the entity
    // itself still counts as visible.
    for (int i = 3; i < 6; ++i)
        setSubEntityVisible(m_entity[i], 0, false);
    if (m_entity[6])
        m_entity[6]->setVisible(false);
    for (int i = 0; i < 3; ++i) {
        setSubEntityVisible(m_entity[i], 0, true);
        for (unsigned sub = 1; sub <= 4; ++sub)
            setSubEntityVisible(m_entity[i], sub, false);
    }
    switch (mode) {
    case TOOL_MOVE:
        for (int i = 0; i < 3; ++i)
            setSubEntityVisible(m_entity[i], 2, true);
        for (int i = 3; i < 6; ++i)
            setSubEntityVisible(m_entity[i], 0, true);
        break;
    case TOOL_ROTATE:
        for (int i = 0; i < 3; ++i)
            setSubEntityVisible(m_entity[i], 4, true);
        break;
    case TOOL_COLOURPANEL:
        if (m_entity[6])
            m_entity[6]->setVisible(true);
        break;
    default:
        break;
    }
}

void AxisGizmo::highlight(int mask)
{
    if (mask == 0 || mask == m_highlightedAxes)
        return;
    m_highlightedAxes = mask;
    for (int i = 0; i < 6; ++i) {
        Ogre::Entity* entity = m_entity[i];
        if (!entity)
            continue;
        // A part lights only if all its bits are in the mask: 3 lights X, Y and the XY handle, but
        // not YZ, as 3 & 6 is 2. A mask without axis bits, such as 256, gives every part its
        // normal material back.
        const bool covered = (mask & kParts[i].axis) == kParts[i].axis;
        entity->setMaterialName(covered ? m_materials[6] : m_materials[i]);
    }
}

bool AxisGizmo::pick(Ogre::Ray& ray, int& axis, int& cell)
{
    // The X arrow answers for all six parts, since they are shown and hidden together through the
    // root.
    const bool arrowShown = m_entity[0] && m_entity[0]->isVisible();
    const bool panelShown = m_entity[6] && m_entity[6]->isVisible();
    if (!arrowShown && !panelShown)
        return false;

    // Must keep the order of kParts, because the entity index selects the entry.
    static const int kAxisOfPart[6] = {AXIS_X, AXIS_Y, AXIS_Z, AXIS_XY, AXIS_YZ, AXIS_ZX};
    // -1 means no hit yet. The distance is carried from part to part, and axis and cell keep the
    // caller's values when nothing is hit.
    float closest = -1.0f;
    for (int index = 0; index < 7; ++index) {
        Ogre::Entity* entity = m_entity[index];
        // A hidden part cannot be hovered.
        if (!entity || !entity->isVisible())
            continue;
        // The box test is cheap and spares most parts the gathering of their triangles.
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

void AxisGizmo::update(const Ogre::SceneNode* centre, bool anySelected, unsigned tool, Ogre::Vector3 pickPoint)
{
    if (!m_node[0])
        return;
    if (m_entity[0] && m_camera) {
        const Ogre::Vector3 eye = m_camera->getDerivedPosition();
        float distance[3];
        for (int i = 0; i < 3; ++i)
            distance[i] = eye.distance(m_entity[i]->getWorldBoundingBox(true).getCenter());
        const bool rotate = tool == TOOL_ROTATE;
        // Ogre draws lower queue groups first. For rotate the farthest arrow rises from 93 to 95
        // and is drawn last; for other tools it drops from 95 to 93, and the nearest is drawn
        // last.
        const int base = rotate ? 93 : 95;
        const int step = rotate ? 1 : -1;
        int group[3] = {base, base, base};
        // Of each pair the farther arrow moves one group; a tie moves the later one.
        static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        // An arrow moves once for each pair in which it is the farther. With the move tool and
        // distances 10, 12 and 11, the pairs move Y, Z and Y, which gives the groups 95, 93 and
        // 94.
        for (const auto& pair : kPairs) {
            if (distance[pair[0]] > distance[pair[1]])
                group[pair[0]] += step;
            else
                group[pair[1]] += step;
        }
        for (int i = 0; i < 3; ++i)
            m_entity[i]->setRenderQueueGroup(static_cast<Ogre::uint8>(group[i]));
    }

    Ogre::SceneNode* root = m_node[0];
    if (!anySelected) {
        root->setVisible(false, true);
        return;
    }
    // Without a camera or a centre the gizmo keeps its last place and visibility.
    if (!m_camera || !centre)
        return;

    // The derived pose is needed because the gizmo hangs from the scene's root node, not from the
    // centre node.
    const Ogre::Vector3 at = centre->_getDerivedPosition();
    float m = 0.0f;
    if (Ogre::Viewport* viewport = m_camera->getViewport())
        m = static_cast<float>(std::min(viewport->getActualWidth(), viewport->getActualHeight()));
    else if (m_window)
        m = static_cast<float>(std::min(m_window->getWidth(), m_window->getHeight()));
    // In an orthographic view distance does not change the size on screen, so the width of the
    // view takes its place.
    const float d = m_camera->getProjectionType() == Ogre::PT_ORTHOGRAPHIC
                        ? m_camera->getOrthoWindowWidth()
                        : at.distance(m_camera->getDerivedPosition());
    // With a distance of 20 and a shorter side of 800 pixels this is 20 / 40 = 0.5 times m_scale;
    // twice the distance doubles it and cancels the perspective. A side of 0 would divide by zero,
    // so m_scale is then used alone.
    const float s = m > 0.0f ? d / (m / 20.0f) * m_scale : m_scale;
    const Ogre::Quaternion orientation = m_worldSpace ? Ogre::Quaternion::IDENTITY : centre->_getDerivedOrientation();
    root->setPosition(at);
    root->setOrientation(orientation);
    root->setScale(s, s, s);

    if (tool == TOOL_COLOURPANEL) {
        Ogre::Entity* panel = m_entity[6];
        Ogre::SceneNode* panelNode = panel ? panel->getParentSceneNode() : nullptr;
        if (panelNode) {
            // Shifted by half its box along each axis, so the panel is not centred on the picked
            // point.
            panelNode->setPosition(pickPoint + panelNode->_getWorldAABB().getHalfSize());
            panelNode->setScale(4 * s, 4 * s, 4 * s);
            // Setting the orientation afresh keeps the pitch below from adding up over calls. The
            // pitch turns the panel's local Y axis to the camera's Z axis, towards the viewer.
            panelNode->setOrientation(m_camera->getDerivedOrientation());
            panelNode->pitch(Ogre::Degree(90), Ogre::Node::TS_LOCAL);
            panelNode->setVisible(true, true);
        }
    } else {
        root->setVisible(true, true);
    }
}

void AxisGizmo::hide()
{
    if (m_node[0])
        m_node[0]->setVisible(false, true);
    if (Ogre::Entity* panel = m_entity[6])
        panel->setVisible(false);
    m_colourPanelCell = -1;
}

void AxisGizmo::park()
{
    if (!m_node[0])
        return;
    m_node[0]->setVisible(false, true);
    Ogre::Entity* panel = m_entity[6];
    if (panel)
        panel->setVisible(false);
    m_colourPanelCell = -1;
    // Stored as well as applied, so colourPanelPosition reports the parked place; hide leaves both
    // as they were.
    m_colourPanelPos = Ogre::Vector3(9999, 9999, 9999);
    if (panel && panel->getParentSceneNode())
        panel->getParentSceneNode()->setPosition(m_colourPanelPos);
}

} // namespace ZelCore
