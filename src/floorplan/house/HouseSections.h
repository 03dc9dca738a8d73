// What the house generation produces: per generated room polygon a list of
// sections (material, positions, normals, texture coordinates, triangle
// indices). Plain values only; an adapter turns them into OGRE objects.
#pragma once

#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZelHouse {

struct Section
{
    std::string material;
    std::vector<Ogre::Vector3> positions;
    std::vector<Ogre::Vector3> normals;
    std::vector<Ogre::Vector2> uvs;
    std::vector<std::uint32_t> indices;  // triangle list

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
};

// One room polygon: becomes one manual object, mesh, entity and node of
// this name.
struct RoomMesh
{
    std::string name;
    size_t planRoom = 0;  // index of the plan room it was built from
    std::vector<Section> sections;
    // The room polygon's wall outlines, plan pixels, counter-clockwise.
    std::vector<Ogre::Vector2> innerOutline;
    std::vector<Ogre::Vector2> outerOutline;
    // Box of every position given so far, in the order they were given
    // (the floor and ceiling texture origin depends on it).
    Ogre::Vector3 boundsMin{0, 0, 0};
    Ogre::Vector3 boundsMax{0, 0, 0};
    bool boundsEmpty = true;

    // Starts a section; positions then go through addVertex.
    Section& begin(const std::string& material);
    void addVertex(Section& s, const Ogre::Vector3& position, const Ogre::Vector3& normal);
    void growBounds(const Ogre::Vector3& p);
};

struct GeneratedHouse
{
    std::vector<RoomMesh> rooms;
    // Progress labels and every skipped degenerate piece, in order.
    std::vector<std::string> log;
    // Room polygons of the plan that became no room, by name.
    std::vector<std::string> skippedRooms;

    // Distinct material names of all sections, in first-use order.
    std::vector<std::string> materialNames() const;
};

} // namespace ZelHouse
