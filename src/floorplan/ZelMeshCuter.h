// Splits one sub-mesh of a placed model along a world-space plane: the part
// on the negative side stays in the sub-mesh, the part on the positive side
// becomes a new sub-mesh of the same mesh. Triangles the plane crosses are
// cut, with texture coordinates and normals interpolated along the cut edges.
//
// The geometry works on plain arrays (setGeometry / cutGeometry) and needs
// no OGRE resources; cut() and loadSubMesh() are the thin layer that reads
// and writes the hardware buffers of a sub-mesh around it.
#pragma once

#include <OgreHardwareVertexBuffer.h>
#include <OgrePlane.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ogre {
class Node;
class SubMesh;
}

// A list of positions searched with a tolerance per component: find()
// returns the first entry (lowest index) equal to a position within the
// tolerance. Entries are bucketed on a grid of twice the tolerance, so a
// search looks at the 27 buckets around the position only.
class CutPositionList
{
public:
    explicit CutPositionList(float tolerance = 0.001f) : mTolerance(tolerance) {}

    void clear();
    int find(const Ogre::Vector3& position) const;
    // Appends the position (equal ones included) and returns its index.
    int add(const Ogre::Vector3& position);
    const std::vector<Ogre::Vector3>& positions() const { return mPositions; }
    size_t size() const { return mPositions.size(); }

private:
    struct Cell
    {
        long long x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash
    {
        size_t operator()(const Cell& c) const;
    };
    Cell cellOf(const Ogre::Vector3& p) const;

    float mTolerance;
    std::vector<Ogre::Vector3> mPositions;
    std::unordered_map<Cell, std::vector<int>, CellHash> mCells;
};

// Positions made unique within 0.001 per component, each with the texture
// coordinate and normal of the first vertex met at that position.
class CutVertexMap
{
public:
    static constexpr float kTolerance = 0.001f;

    void clear();
    void setHasNormals(bool hasNormals) { mHasNormals = hasNormals; }
    bool hasNormals() const { return mHasNormals; }

    // Adds the position unless an equal one is listed; true when added.
    bool add(const Ogre::Vector3& position, const Ogre::Vector2& uv, const Ogre::Vector3& normal);
    // Index of the first equal position, -1 when none.
    int find(const Ogre::Vector3& position) const;
    // Values of the first equal position; zero when there is none.
    Ogre::Vector2 textureCoord(const Ogre::Vector3& position) const;
    Ogre::Vector3 normal(const Ogre::Vector3& position) const;
    size_t size() const { return mPositions.size(); }

private:
    bool mHasNormals = false;
    CutPositionList mPositions;
    std::vector<Ogre::Vector2> mUvs;
    std::vector<Ogre::Vector3> mNormals;
};

// Working record of one triangle.
struct CutTriangle
{
    Ogre::Vector3 corners[3] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    Ogre::Vector2 uvs[3] = {Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2::ZERO};
    Ogre::Vector3 normals[3] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    int sides[3] = {0, 0, 0};  // 1 on the positive side, 0 otherwise
    Ogre::Vector3 cutPoints[2] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    Ogre::Vector2 cutUvs[2] = {Ogre::Vector2::ZERO, Ogre::Vector2::ZERO};
    Ogre::Vector3 cutNormals[2] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    // Per cut point: the cut edge's start corner, end corner and the cut point.
    Ogre::Vector3 edges[2][3] = {{Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO},
                                 {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO}};
};

// One side of a cut: unique positions and three indices per triangle.
struct CutSide
{
    std::vector<Ogre::Vector3> positions;
    std::vector<std::uint32_t> indices;
};

class ZelMeshCuter
{
public:
    ZelMeshCuter();
    ~ZelMeshCuter();

    // --- OGRE layer ------------------------------------------------------
    // Splits the sub-mesh; true when it was split: the negative side stays in
    // it, the positive side goes to a new sub-mesh of that name (own vertex
    // data, material not set), both in world coordinates. Index buffers are
    // 32-bit whenever a side's count or positions outgrow 16 bits. False
    // (sub-mesh untouched) when an argument is missing, the plane's normal is
    // zero or not finite, the sub-mesh cannot be read (see loadSubMesh) or no
    // triangle is divided. A sub-mesh on shared vertex data raises OGRE's
    // not-implemented exception.
    bool cut(Ogre::Node* node, Ogre::SubMesh* subMesh, const Ogre::Plane& plane, const std::string& newName);
    // Reads the sub-mesh into world-space arrays. False when it has no float3
    // position or float2 first texture coordinate, a normal that is not
    // float3, buffers shorter than its counts, or an index naming no vertex.
    bool loadSubMesh(Ogre::Node* node, Ogre::SubMesh* subMesh);
    // Writes position, texture coordinate and (with normals) normal of every
    // position, taken from the vertex map, to the buffer.
    void _vertex_in_hardware_buffer(const std::vector<Ogre::Vector3>& positions,
                                    const Ogre::HardwareVertexBufferSharedPtr& buffer);

    // --- plain geometry --------------------------------------------------
    // Loads world-space arrays directly: one uv per position, normals empty or
    // one per position, indices naming existing positions (the count is
    // rounded down to whole triangles). False and nothing loaded otherwise.
    bool setGeometry(const std::vector<Ogre::Vector3>& positions, const std::vector<Ogre::Vector2>& uvs,
                     const std::vector<Ogre::Vector3>& normals, const std::vector<std::uint32_t>& indices);
    // Cuts the loaded geometry into the two sides; false when the plane is
    // unusable or divides no triangle. A triangle is divided when it has
    // corners strictly on both sides; it is cut across the two edges whose
    // ends lie on different sides, and each piece keeps the triangle's
    // facing. A triangle the plane only touches (at a corner or along an
    // edge) stays whole on its side. Side indices are 32-bit values, so a
    // side may hold any number of positions. Fills the vertex map.
    bool cutGeometry(const Ogre::Plane& plane, CutSide& negative, CutSide& positive);
    // Interleaved vertices of a side (position, uv, normal when present),
    // from the vertex map; false when a position is not in the map.
    bool packSideVertices(const std::vector<Ogre::Vector3>& positions, std::vector<float>& packed) const;

    // Ray test of the edges 0-1, 1-2, 2-0 (each from its start corner; a hit
    // up to 0.001 beyond the end counts): true when two edges are cut, their
    // cut points, interpolated values and edge records filled in order.
    static bool intersectTriangle(CutTriangle& triangle, const Ogre::Plane& plane);
    // normal . point + d > 0
    static bool isOnPositiveSide(const Ogre::Vector3& point, const Ogre::Plane& plane);

    bool hasNormals() const { return mHasNormals; }
    const CutVertexMap& vertexMap() const { return mVertexMap; }
    const std::vector<Ogre::Vector3>& positions() const { return mPositions; }
    const std::vector<std::uint32_t>& indices() const { return mIndices; }
    const std::string& materialName() const { return mMaterialName; }

private:
    void clearGeometry();
    CutTriangle triangleRecord(size_t first) const;
    void writeSide(Ogre::SubMesh* subMesh, const CutSide& side, bool isNew);

    std::vector<Ogre::Vector3> mPositions;  // world coordinates
    std::vector<std::uint32_t> mIndices;
    std::vector<Ogre::Vector2> mUvs;
    std::vector<Ogre::Vector3> mNormals;
    bool mHasNormals = false;
    CutVertexMap mVertexMap;
    std::string mMaterialName;
    Ogre::Vector3 mNodePosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion mNodeOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 mNodeScale = Ogre::Vector3::UNIT_SCALE;
};
