// Room-building helpers of the engine side: the point-versus-segment test of
// the plan editor, a line intersection and a mesh builder from packed arrays.
#pragma once

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZelCore {

// Writes the cross product (x2 - x1)(py - y1) - (y2 - y1)(px - x1) truncated to
// an int (positive: the point is left of the direction first -> second end,
// y up), or -1 when the point lies outside the segment's bounding box
// (borders included). 0 therefore means "on the segment". A NaN or infinite
// input gives -1; a cross product beyond the int range is clamped to it.
void sideOfSegment(float x1, float y1, float x2, float y2, float px, float py, int* result);

// Packed vertex layout of buildSubMesh: position x, y, z then normal x, y, z.
const size_t kPackedFloatsPerVertex = 6;

// Checks packed arrays before they are turned into a mesh: at least one
// vertex, at most 65536 (16-bit indices), a whole number of triangles (at
// least one) and every index naming an existing vertex. On failure *error
// (when given) says why.
bool checkPackedSubMesh(const float* vertices, size_t vertexCount, const std::uint16_t* indices,
                        size_t indexCount, std::string* error = nullptr);

class ManualCreateRoom
{
public:
    ManualCreateRoom() = default;
    virtual ~ManualCreateRoom() = default;

    // Adds one sub-mesh on the mesh's shared vertex data built from
    // vertexCount packed vertices (24 bytes each, see kPackedFloatsPerVertex)
    // and indexCount 16-bit indices, gives the mesh the fixed bounds
    // (-100..100 on every axis, padded) and loads it. Each array is read only
    // as far as its own count says. Returns false, with the mesh untouched,
    // when the arrays fail checkPackedSubMesh or the mesh is null.
    static bool buildSubMesh(Ogre::MeshPtr mesh, const float* vertices, int vertexCount,
                             const std::uint16_t* indices, int indexCount);

    // Intersection of the line through (x1, y1), (x2, y2) with the line through
    // (x3, y3), (x4, y4), in single precision; (0, 0) when both are vertical
    // or their slopes are equal.
    static Ogre::Vector2 intersectLines(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                        float y4);
};

}  // namespace ZelCore
