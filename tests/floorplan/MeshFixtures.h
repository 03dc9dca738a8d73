// Plain mesh arrays for the mesh cutter tests.
#pragma once

#include <OgreVector.h>

#include <cstdint>
#include <vector>

struct MeshArrays
{
    std::vector<Ogre::Vector3> positions;
    std::vector<Ogre::Vector2> uvs;
    std::vector<Ogre::Vector3> normals;  // empty or one per position
    std::vector<std::uint32_t> indices;
};

// A flat grid of cellsX by cellsY square cells in the z = 0 plane, facing +z,
// starting at the origin; uv = position / size.
inline MeshArrays grid(int cellsX, int cellsY, float cell)
{
    MeshArrays m;
    for (int y = 0; y <= cellsY; ++y) {
        for (int x = 0; x <= cellsX; ++x) {
            m.positions.emplace_back(x * cell, y * cell, 0.0f);
            m.uvs.emplace_back(static_cast<float>(x) / cellsX, static_cast<float>(y) / cellsY);
            m.normals.emplace_back(0.0f, 0.0f, 1.0f);
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(cellsX + 1);
    for (int y = 0; y < cellsY; ++y) {
        for (int x = 0; x < cellsX; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(y) * row + static_cast<std::uint32_t>(x);
            m.indices.insert(m.indices.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
        }
    }
    return m;
}
