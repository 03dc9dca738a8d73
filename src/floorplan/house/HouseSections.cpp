/*
 * Appends sections to a room mesh, widens the mesh's bounding box with each vertex added, and
 * collects the distinct material names of a finished house.
 */
#include "HouseSections.h"

#include <algorithm>

namespace ZelHouse {

// The returned reference points into the sections vector, so another begin may reallocate and
// leave it dangling.
Section& RoomMesh::begin(const std::string& material)
{
    sections.emplace_back();
    sections.back().material = material;
    return sections.back();
}

void RoomMesh::growBounds(const Ogre::Vector3& p)
{
    if (boundsEmpty) {
        boundsMin = boundsMax = p;
        boundsEmpty = false;
        return;
    }
    boundsMin.makeFloor(p);
    boundsMax.makeCeil(p);
}

void RoomMesh::addVertex(Section& s, const Ogre::Vector3& position, const Ogre::Vector3& normal)
{
    s.positions.push_back(position);
    s.normals.push_back(normal);
    growBounds(position);
}

std::vector<std::string> GeneratedHouse::materialNames() const
{
    std::vector<std::string> names;
    for (const RoomMesh& room : rooms)
        for (const Section& s : room.sections)
            if (std::find(names.begin(), names.end(), s.material) == names.end())
                names.push_back(s.material);
    return names;
}

} // namespace ZelHouse
