// The axis gizmo of a scene: the three arrows and three plane handles that
// stand on the selection's centre (the move heads, the rotate rings or the
// bare axis lines, by tool), the colour panel of the colour tool, the part
// the mouse hovers lit, and the axes picked by a ray. No Qt.
#pragma once

#include "RayCollision.h"

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <string>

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

namespace ZelCore {

class AxisGizmo
{
public:
    // Builds the gizmo's meshes, nodes ("scbWidgetNode" with "scbnwx",
    // "scbnwy", "scbnwz") and entities, hidden, and the colour panel
    // "colorpanel"; the select tool's parts are set.
    AxisGizmo(Ogre::SceneManager* sceneManager, Ogre::Camera* camera, Ogre::RenderWindow* window);
    // Takes the gizmo's nodes and entities out of the scene; the colour
    // panel stays (clearing the scene removes it).
    ~AxisGizmo();
    AxisGizmo(const AxisGizmo&) = delete;
    AxisGizmo& operator=(const AxisGizmo&) = delete;

    // Shows the parts of a tool (TOOL_*): the move heads and plane handles,
    // the rotate rings, the colour panel, or the axis lines alone.
    void setMode(int mode);
    int mode() const { return m_mode; }
    // Lights the parts whose axes the mask covers; 0 changes nothing.
    void highlight(int mask);
    int highlightedAxes() const { return m_highlightedAxes; }
    // The shown part nearest along the ray: an arrow or plane handle gives
    // its axes, the colour panel its cell. False when the ray hits none.
    bool pick(Ogre::Ray& ray, int& axis, int& cell);
    // Puts the gizmo on the centre node, sized to stay the same on screen
    // and turned with the centre (or the world); the colour tool shows the
    // panel at the picked point instead. With no selection it is hidden.
    void update(const Ogre::SceneNode* centre, bool anySelected, unsigned tool, Ogre::Vector3 pickPoint);
    // Hides the gizmo and the colour panel.
    void hide();
    // Hides them and moves the colour panel out of the way (nothing selected).
    void park();

    // The size factor on top of the constant on-screen size.
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    Ogre::SceneNode* node() const { return m_node[0]; }
    // The gizmo turned with the world's axes instead of the selection's.
    bool worldSpace() const { return m_worldSpace; }
    void setWorldSpace(bool on) { m_worldSpace = on; }
    Ogre::Vector3 colourPanelPosition() const { return m_colourPanelPos; }
    // The colour panel's cell under the mouse (-1: none). A tool without the
    // panel, hide and park forget it: a hidden panel holds no cell.
    int colourPanelCell() const { return m_colourPanelCell; }
    void setColourPanelCell(int cell) { m_colourPanelCell = cell; }

private:
    void createMaterial();
    Ogre::Entity* createEntity(const std::string& name, const std::string& mesh, Ogre::SceneNode* node,
                               const std::string& material);

    Ogre::SceneManager* m_sceneMgr = nullptr;
    Ogre::Camera* m_camera = nullptr;
    Ogre::RenderWindow* m_window = nullptr;
    // Root "scbWidgetNode" and its children "scbnwx", "scbnwy", "scbnwz".
    Ogre::SceneNode* m_node[4] = {nullptr, nullptr, nullptr, nullptr};
    // X, Y, Z arrows, XY, YZ, ZX plane handles, colour panel.
    Ogre::Entity* m_entity[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Materials of the parts: the six normal ones, then the highlight.
    std::string m_materials[7];
    int m_mode = 256;
    int m_highlightedAxes = 256;
    float m_scale = 1.0f;
    bool m_worldSpace = false;
    Ogre::Vector3 m_colourPanelPos = Ogre::Vector3::ZERO;
    int m_colourPanelCell = -1;
    // Hover-pick buffers, kept between calls so hovering allocates nothing.
    MeshTriangles m_pickTriangles;
};

} // namespace ZelCore
