/*
 * Draws a ground grid as separate line objects attached to one scene node. The constructor makes
 * the node first, because createGrid does nothing without it, and then builds the default grid.
 */
#include "CGrid.h"

#include "GizmoMeshes.h"

#include <OgreManualObject.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <string>

namespace ZelCore {

CGrid::CGrid(Ogre::SceneManager* sceneManager) : m_sceneMgr(sceneManager)
{
    m_gridNode = m_sceneMgr->getRootSceneNode()->createChildSceneNode("GridNode", Ogre::Vector3::ZERO,
                                                                      Ogre::Quaternion::IDENTITY);
    createGrid(100, 2);
}

void CGrid::createGrid(int size, int spacing)
{
    if (!m_gridNode || spacing <= 0)
        return;
    // With size 100 and spacing 2 both n and h are 50, so i runs from 1 to 49 and the lines lie
    // from -48 to 48; the edges at -50 and 50 get none. An n of 1 or less leaves no inner line to
    // draw.
    const int n = size / spacing;
    const int h = size >> 1;
    if (n <= 1)
        return;
    const std::string material = materialOrFallback("Axes/grid");
    const auto line = [&](const std::string& name, const Ogre::Vector3& from, const Ogre::Vector3& to) {
        // Ogre requires names to be unique within the scene manager, so earlier lines must be gone
        // before createGrid runs again.
        Ogre::ManualObject* object = m_sceneMgr->createManualObject(name);
        object->begin(material, Ogre::RenderOperation::OT_LINE_LIST);
        object->position(from);
        object->position(to);
        object->end();
        // Drawn before the scene and without writing depth: a floor lying
        // in the grid's plane covers it whole instead of fighting it for
        // each pixel (lines take no depth offset).
        object->setRenderQueueGroup(Ogre::RENDER_QUEUE_WORLD_GEOMETRY_1);
        m_gridNode->attachObject(object);
    };
    const float half = static_cast<float>(h);
    for (int i = 1; i < n; ++i) {
        const float z = static_cast<float>(spacing - h + (i - 1) * spacing);
        line("LineU" + std::to_string(i), Ogre::Vector3(-half, 0, z), Ogre::Vector3(half, 0, z));
    }
    for (int i = 1; i < n; ++i) {
        const float x = static_cast<float>(spacing - h + (i - 1) * spacing);
        line("LineV" + std::to_string(i), Ogre::Vector3(x, 0, -half), Ogre::Vector3(x, 0, half));
    }
}

} // namespace ZelCore
