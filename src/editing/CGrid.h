// Ground grid of lines in the plane y = 0, under the node "GridNode".
#pragma once

#include <OgrePrerequisites.h>

namespace ZelCore {

class CGrid
{
public:
    // Creates "GridNode" under the root node and a grid of 100 by 100 with
    // lines 2 apart.
    explicit CGrid(Ogre::SceneManager* sceneManager);
    // The lines stay in the scene; clearing the scene removes them.
    virtual ~CGrid() = default;

    // Lines "LineU<i>" along X and "LineV<i>" along Z, i from 1, spacing
    // apart, inside a square of the given size centred on the origin.
    void createGrid(int size, int spacing);

private:
    Ogre::SceneManager* m_sceneMgr = nullptr;
    Ogre::SceneNode* m_gridNode = nullptr;
};

} // namespace ZelCore
