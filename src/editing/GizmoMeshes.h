// Meshes of the axis gizmo, built in code: the arrow (axis line, move head
// and rotate handle as separate sub-meshes) and the square plane handle.
#pragma once

#include <OgrePrerequisites.h>

#include <string>

namespace ZelCore {

class GizmoMeshes
{
public:
    GizmoMeshes() = delete;

    // Builds the arrow mesh along +X in the resource group "EditorResources".
    // Sub-mesh 0 is the axis line, 2 the move arrow head, 4 the rotate handle
    // (1 and 3 are never shown). A mesh of that name is replaced.
    static void createMesh(Ogre::SceneManager* sceneManager, const std::string& meshName);
    // Builds the unit plane handle in the local XY plane.
    static void createPlaneMesh(Ogre::SceneManager* sceneManager, const std::string& meshName);

    // Resource group of the gizmo meshes and entities.
    static const char* resourceGroup();
    // Material of the gizmo meshes.
    static const char* materialName();
};

// The material of that name when it exists, otherwise an error in the log and
// OGRE's built-in fallback (so a scene still works without the media).
std::string materialOrFallback(const std::string& name, const char* fallback = "BaseWhiteNoLighting");

} // namespace ZelCore
