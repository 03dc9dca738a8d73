// World-space geometry of one sub-entity: its vertices, triangle indices and
// first usable vertex normal. Shared by the surface area, the facing
// direction of the planar effects and the billboard and dimension-label
// effects.
#pragma once

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

namespace ZelCore {

struct MeshInfo {
    std::vector<Ogre::Vector3> vertices; // world space
    std::vector<std::uint32_t> indices;  // whole triangles only
    Ogre::Vector3 normal = Ogre::Vector3::ZERO; // first non-zero normal, rotated to world space
};

// Reads a sub-mesh placed by a node's world scale, orientation and position.
// Works with the sub-mesh's own or the mesh's shared vertex data and with 16-
// or 32-bit indices; a sub-mesh without position data gives empty lists.
MeshInfo readMeshInfo(const Ogre::SubMesh* subMesh, const Ogre::Vector3& scale,
                      const Ogre::Quaternion& orientation, const Ogre::Vector3& position);

// The sub-entity's sub-mesh placed by its entity's parent node (identity
// when the entity is not attached).
MeshInfo readMeshInfo(Ogre::SubEntity* sub);

// Sum of the triangle areas by Heron's formula; 0 when the index count is not
// a multiple of 3. Triangles with a side shorter than 0.001 count 0.
double heronArea(const MeshInfo& info);

} // namespace ZelCore
