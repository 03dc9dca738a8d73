// The editor's floor grid as a bare OGRE program draws it: the reference
// programs of the benchmarks show the same grid as the 3D view.
#pragma once

#include <OgreManualObject.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace zelbench {

// The floor grid: 100 units wide, a line every 2 units, both ways.
inline void addGrid(Ogre::SceneManager* scene)
{
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    const int size = 100, spacing = 2, n = size / spacing, h = size / 2;
    const float half = static_cast<float>(h);
    for (int axis = 0; axis < 2; ++axis) {
        for (int i = 1; i < n; ++i) {
            const float at = static_cast<float>(spacing - h + (i - 1) * spacing);
            Ogre::ManualObject* line = scene->createManualObject();
            line->begin("Axes/grid", Ogre::RenderOperation::OT_LINE_LIST);
            line->position(axis ? Ogre::Vector3(at, 0, -half) : Ogre::Vector3(-half, 0, at));
            line->position(axis ? Ogre::Vector3(at, 0, half) : Ogre::Vector3(half, 0, at));
            line->end();
            node->attachObject(line);
        }
    }
}

} // namespace zelbench
