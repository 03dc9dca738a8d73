// Plain geometry of the mesh cutter: no OGRE resources are touched here.
#include "ZelMeshCuter.h"

#include <OgreMath.h>
#include <OgreRay.h>

#include <algorithm>
#include <cmath>

namespace {

const float kTol = CutVertexMap::kTolerance;

bool samePosition(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return a.positionEquals(b, kTol);
}

// Keeps the first of every group of equal positions: each entry is compared
// with the entries kept so far, so every dropped entry has a kept equal.
void makeUnique(std::vector<Ogre::Vector3>& list)
{
    // Closeness within a tolerance does not carry over from pair to pair, so the order of the list
    // decides what stays. With tolerance t, points at 0, 0.8t and 1.6t on one axis keep the first
    // and the third: the second is dropped against the first, and the third is then compared with
    // the first alone.
    CutPositionList kept(kTol);
    for (const Ogre::Vector3& p : list) {
        if (kept.find(p) < 0)
            kept.add(p);
    }
    list = kept.positions();
}

bool isFinite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Ogre::Vector3 faceNormal(const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& c)
{
    return Ogre::Math::calculateBasicFaceNormal(a, b, c);
}

// Adds a triangle to one side, wound like the face it was cut from: its
// corners in the given order when its normal makes an angle below 90 degrees
// with the reference normal, otherwise in reverse order.
bool addOriented(CutSide& side, const CutPositionList& lookup, const Ogre::Vector3& reference, const Ogre::Vector3& a, const Ogre::Vector3& b,
                 const Ogre::Vector3& c)
{
    // The test is strict, so a piece without area, whose normal is zero, takes the reversed order.
    const bool keep = faceNormal(a, b, c).dotProduct(reference) > 0.0f;
    const Ogre::Vector3* corners[3] = {&a, &b, &c};
    if (!keep)
        std::swap(corners[0], corners[2]);
    for (const Ogre::Vector3* p : corners) {
        const int index = lookup.find(*p);
        // A miss can leave one or two indices of the triangle in the side. The caller has to give
        // up the whole cut then, as cutGeometry does.
        if (index < 0)
            return false;
        side.indices.push_back(static_cast<std::uint32_t>(index));
    }
    return true;
}

bool onEdgeRecord(const Ogre::Vector3 (&edge)[3], const Ogre::Vector3& p)
{
    return samePosition(edge[0], p) || samePosition(edge[1], p) || samePosition(edge[2], p);
}

// True when both points belong to the same cut edge, each record holding the two ends of an edge
// and its cut point. cutGeometry uses it to learn which cut point lies next to a given corner.
bool shareEdgeRecord(const CutTriangle& t, const Ogre::Vector3& p, const Ogre::Vector3& q)
{
    return (onEdgeRecord(t.edges[0], p) && onEdgeRecord(t.edges[0], q)) ||
           (onEdgeRecord(t.edges[1], p) && onEdgeRecord(t.edges[1], q));
}

}  // namespace

// ---------------------------------------------------------------------------
// Position list

void CutPositionList::clear()
{
    // Both go together because the cells hold indices into the positions.
    mPositions.clear();
    mCells.clear();
}

size_t CutPositionList::CellHash::operator()(const Cell& c) const
{
    // Multiplying before each XOR makes the order of the axes count. Colliding cells cost time but
    // give no wrong match, since find compares the positions themselves.
    size_t h = std::hash<long long>()(c.x);
    h = h * 1000003u ^ std::hash<long long>()(c.y);
    h = h * 1000003u ^ std::hash<long long>()(c.z);
    return h;
}

CutPositionList::Cell CutPositionList::cellOf(const Ogre::Vector3& p) const
{
    // Cells of twice the tolerance: positions within the tolerance of each
    // other fall into the same or neighbouring cells. Far-out coordinates
    // share the outermost cells, which stays correct, only slower.
    const double size = 2.0 * mTolerance;
    // The limit keeps the conversion to long long defined and leaves room for the steps of one
    // cell that find takes. Doubles still hold whole numbers exactly at this size. NaN is sent to
    // cell 0 because it cannot be converted.
    const double limit = 1e15;
    auto axis = [&](float v) {
        const double c = std::floor(static_cast<double>(v) / size);
        return static_cast<long long>(std::max(-limit, std::min(limit, std::isnan(c) ? 0.0 : c)));
    };
    return Cell{axis(p.x), axis(p.y), axis(p.z)};
}

// Returns the lowest index within the tolerance, as a scan in order of insertion would, or -1. All
// 27 cells around the position are searched because near points can straddle a border: with a
// tolerance of 0.001 the cells are 0.002 wide, so 0.0019 falls in cell 0 and 0.0021 in cell 1.
// Taking the lowest index makes the result independent of the order in which the cells are
// visited.
int CutPositionList::find(const Ogre::Vector3& position) const
{
    const Cell c = cellOf(position);
    int best = -1;
    for (long long dx = -1; dx <= 1; ++dx) {
        for (long long dy = -1; dy <= 1; ++dy) {
            for (long long dz = -1; dz <= 1; ++dz) {
                const auto it = mCells.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                if (it == mCells.end())
                    continue;
                for (int i : it->second) {
                    if ((best < 0 || i < best) &&
                        mPositions[static_cast<size_t>(i)].positionEquals(position, mTolerance))
                        best = i;
                }
            }
        }
    }
    return best;
}

// Does not look for duplicates; callers that want unique positions call find first. The returned
// index is the place in the position list, which cutGeometry relies on when it writes triangle
// indices.
int CutPositionList::add(const Ogre::Vector3& position)
{
    const int index = static_cast<int>(mPositions.size());
    mPositions.push_back(position);
    mCells[cellOf(position)].push_back(index);
    return index;
}

// ---------------------------------------------------------------------------
// Vertex map

void CutVertexMap::clear()
{
    // The normals flag keeps its value here, so cutGeometry sets it again after clearing.
    mPositions.clear();
    mUvs.clear();
    mNormals.clear();
}

// The first entry at a position wins: a later one within the tolerance is refused and its texture
// coordinate and normal are dropped. The arrays run in parallel by index, so the normals flag must
// be settled before the first entry is added, or the normals would no longer line up with the
// positions.
bool CutVertexMap::add(const Ogre::Vector3& position, const Ogre::Vector2& uv, const Ogre::Vector3& normal)
{
    if (find(position) >= 0)
        return false;
    mPositions.add(position);
    mUvs.push_back(uv);
    if (mHasNormals)
        mNormals.push_back(normal);
    return true;
}

int CutVertexMap::find(const Ogre::Vector3& position) const
{
    return mPositions.find(position);
}

Ogre::Vector2 CutVertexMap::textureCoord(const Ogre::Vector3& position) const
{
    const int i = find(position);
    // Zero is also a valid texture coordinate, so a caller that must recognise an unknown position
    // asks find first, as packSideVertices does.
    return i < 0 ? Ogre::Vector2::ZERO : mUvs[static_cast<size_t>(i)];
}

Ogre::Vector3 CutVertexMap::normal(const Ogre::Vector3& position) const
{
    const int i = find(position);
    if (i < 0 || !mHasNormals)
        return Ogre::Vector3::ZERO;
    return mNormals[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------
// Cutter: plain part

ZelMeshCuter::ZelMeshCuter() = default;
ZelMeshCuter::~ZelMeshCuter() = default;

void ZelMeshCuter::clearGeometry()
{
    mPositions.clear();
    mIndices.clear();
    mUvs.clear();
    mNormals.clear();
    mHasNormals = false;
    mVertexMap.clear();
}

bool ZelMeshCuter::setGeometry(const std::vector<Ogre::Vector3>& positions, const std::vector<Ogre::Vector2>& uvs,
                               const std::vector<Ogre::Vector3>& normals, const std::vector<std::uint32_t>& indices)
{
    // Clearing comes before the checks, so a rejected call leaves the cutter empty rather than
    // holding the previous mesh.
    clearGeometry();
    if (uvs.size() != positions.size())
        return false;
    if (!normals.empty() && normals.size() != positions.size())
        return false;
    // Rounds down to whole triangles: 8 indices give 8 / 3 * 3 = 6, and the last two are neither
    // checked nor stored. The range check below is what lets triangleRecord index the arrays
    // without testing.
    const size_t count = indices.size() / 3 * 3;
    for (size_t i = 0; i < count; ++i) {
        if (indices[i] >= positions.size())
            return false;
    }
    mPositions = positions;
    mUvs = uvs;
    mNormals = normals;
    mHasNormals = !normals.empty();
    mIndices.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

bool ZelMeshCuter::isOnPositiveSide(const Ogre::Vector3& point, const Ogre::Plane& plane)
{
    // A point exactly on the plane counts as not positive.
    return plane.normal.dotProduct(point) + plane.d > 0.0f;
}

// Collects the cut points of two edges by casting a ray along each edge from its first corner, and
// returns true when two edges are hit. The third edge is tested only when the first two were not
// both hit. After a false return the record may still hold one cut point.
bool ZelMeshCuter::intersectTriangle(CutTriangle& t, const Ogre::Plane& plane)
{
    bool cut[3] = {false, false, false};
    int found = 0;
    auto testEdge = [&](int e) {
        const int a = e, b = (e + 1) % 3;
        const Ogre::Vector3 delta = t.corners[b] - t.corners[a];
        const float length = delta.length();
        Ogre::Vector3 direction = delta;
        direction.normalise();
        const Ogre::RayTestResult hit = Ogre::Math::intersects(Ogre::Ray(t.corners[a], direction), plane);
        // The direction has unit length, so hit.second is a distance along the edge, and a hit up
        // to the tolerance past the far corner still counts. An edge without length has a zero
        // direction, which OGRE treats as parallel to the plane, so the division by length below
        // is not reached for it.
        if (!hit.first || length - hit.second < -kTol)
            return;
        cut[e] = true;
        if (found < 2) {
            // For an edge from (0, 0, 0) to (4, 0, 0) and the plane x = 1, the hit is at 1 and r
            // is 0.25, so the texture coordinate and the normal move a quarter of the way to the
            // second corner.
            const float r = hit.second / length;
            t.cutPoints[found] = t.corners[a] + direction * hit.second;
            t.cutUvs[found] = t.uvs[a] + (t.uvs[b] - t.uvs[a]) * r;
            t.cutNormals[found] = t.normals[a] + (t.normals[b] - t.normals[a]) * r;
            t.edges[found][0] = t.corners[a];
            t.edges[found][1] = t.corners[b];
            t.edges[found][2] = t.cutPoints[found];
        }
        ++found;
    };

    testEdge(0);
    testEdge(1);
    if (cut[0] && cut[1])
        return true;
    testEdge(2);
    if (!cut[2])
        return false;
    return cut[0] || cut[1];
}

// The argument is an offset into the index array, not a triangle number, so callers step by three.
// The record holds copies, and changing it leaves the stored mesh alone.
CutTriangle ZelMeshCuter::triangleRecord(size_t first) const
{
    CutTriangle t;
    for (int c = 0; c < 3; ++c) {
        const size_t v = mIndices[first + static_cast<size_t>(c)];
        t.corners[c] = mPositions[v];
        t.uvs[c] = mUvs[v];
        if (mHasNormals)
            t.normals[c] = mNormals[v];
    }
    return t;
}

namespace {

// Cut point of the edge from corner a to corner b, found as the ray test of
// intersectTriangle finds it, and its edge record.
void cutEdge(CutTriangle& t, int slot, int a, int b, const Ogre::Plane& plane)
{
    const Ogre::Vector3 delta = t.corners[b] - t.corners[a];
    const float length = delta.length();
    Ogre::Vector3 direction = delta;
    direction.normalise();
    const Ogre::RayTestResult hit = Ogre::Math::intersects(Ogre::Ray(t.corners[a], direction), plane);
    // Rounding could put the hit slightly outside the edge, and an edge nearly parallel to the
    // plane may report no hit at all. Clamping keeps the cut point on the edge, and a miss places
    // it at corner a.
    const float along = std::max(0.0f, std::min(length, hit.first ? hit.second : 0.0f));
    const float r = length > 0.0f ? along / length : 0.0f;
    t.cutPoints[slot] = t.corners[a] + direction * along;
    t.cutUvs[slot] = t.uvs[a] + (t.uvs[b] - t.uvs[a]) * r;
    t.cutNormals[slot] = t.normals[a] + (t.normals[b] - t.normals[a]) * r;
    t.edges[slot][0] = t.corners[a];
    t.edges[slot][1] = t.corners[b];
    t.edges[slot][2] = t.cutPoints[slot];
}

// A triangle the plane really divides has corners strictly on both sides.
// Its cut edges are the two whose ends lie on different sides, taken in the
// order 0-1, 1-2, 2-0. (Going by the ray test alone, a plane passing within
// the tolerance of a corner can make the wrong pair of edges count as cut.)
// A plane through a corner or along an edge only touches the triangle,
// which then stays whole on its side.
bool dividesTriangle(CutTriangle& t, const Ogre::Plane& plane)
{
    // A distance of exactly 0 sets neither flag, although the corner's side is then recorded as
    // negative. Distances 0, 1 and 2 therefore leave the triangle whole. Distances 2, -1 and 0
    // divide it: the sides become 1, 0, 0, the edges 0-1 and 2-0 are cut, and the second cut point
    // falls on corner 2 itself, so one of the resulting pieces has no area.
    bool above = false, below = false;
    for (int c = 0; c < 3; ++c) {
        const float d = plane.normal.dotProduct(t.corners[c]) + plane.d;
        above = above || d > 0.0f;
        below = below || d < 0.0f;
        t.sides[c] = ZelMeshCuter::isOnPositiveSide(t.corners[c], plane) ? 1 : 0;
    }
    if (!above || !below)
        return false;
    // With a corner on each side, exactly two of the three edges join different sides, which fills
    // both slots.
    int slot = 0;
    for (int e = 0; e < 3 && slot < 2; ++e) {
        if (t.sides[e] != t.sides[(e + 1) % 3])
            cutEdge(t, slot++, e, (e + 1) % 3, plane);
    }
    return slot == 2;
}

// Side of a triangle the plane does not divide: positive when any corner
// lies strictly on the positive side (none lies strictly on the other).
bool wholeOnPositiveSide(const CutTriangle& t, const Ogre::Plane& plane)
{
    for (const Ogre::Vector3& corner : t.corners) {
        if (ZelMeshCuter::isOnPositiveSide(corner, plane))
            return true;
    }
    // A triangle lying entirely in the plane ends up here and goes to the negative side.
    return false;
}

}  // namespace

// Splits the stored mesh into two indexed sides and fills the vertex map that packSideVertices
// reads afterwards. It returns false for an unusable plane or position, when no triangle is
// divided, or when a lookup fails. In the last case the sides may be partly filled, so they are
// usable only after a true return.
bool ZelMeshCuter::cutGeometry(const Ogre::Plane& plane, CutSide& negative, CutSide& positive)
{
    negative = CutSide();
    positive = CutSide();
    if (!isFinite(plane.normal) || !std::isfinite(plane.d) || plane.normal.isZeroLength())
        return false;
    // Comparisons with NaN are false, so such a corner would be on neither side and no lookup
    // would find it again.
    for (const Ogre::Vector3& p : mPositions) {
        if (!isFinite(p))
            return false;
    }

    // A first pass looks for one divided triangle before anything is stored, so a plane that
    // misses the mesh leaves the vertex map as it was.
    const size_t indexCount = mIndices.size() / 3 * 3;
    bool anyCrossing = false;
    for (size_t i = 0; i < indexCount && !anyCrossing; i += 3) {
        CutTriangle t = triangleRecord(i);
        anyCrossing = dividesTriangle(t, plane);
    }
    if (!anyCrossing)
        return false;

    // The flag has to be set before the first entry. The original vertices go in ahead of the cut
    // points, so a cut point that falls on a vertex takes that vertex's texture coordinate and
    // normal.
    mVertexMap.clear();
    mVertexMap.setHasNormals(mHasNormals);
    for (size_t v = 0; v < mPositions.size(); ++v)
        mVertexMap.add(mPositions[v], mUvs[v], mHasNormals ? mNormals[v] : Ogre::Vector3::ZERO);

    std::vector<CutTriangle> crossing, onPositive, onNegative;
    for (size_t i = 0; i < indexCount; i += 3) {
        CutTriangle t = triangleRecord(i);
        if (dividesTriangle(t, plane))
            crossing.push_back(t);
        else if (wholeOnPositiveSide(t, plane))
            onPositive.push_back(t);
        else
            onNegative.push_back(t);
    }

    // Position lists of both sides.
    for (const CutTriangle& t : onNegative)
        negative.positions.insert(negative.positions.end(), std::begin(t.corners), std::end(t.corners));
    for (const CutTriangle& t : onPositive)
        positive.positions.insert(positive.positions.end(), std::begin(t.corners), std::end(t.corners));
    // Each corner goes to its own side, but both cut points go to both sides, so that the halves
    // share the same border.
    for (const CutTriangle& t : crossing) {
        for (int c = 0; c < 3; ++c)
            (t.sides[c] ? positive : negative).positions.push_back(t.corners[c]);
        negative.positions.push_back(t.cutPoints[0]);
        negative.positions.push_back(t.cutPoints[1]);
        positive.positions.push_back(t.cutPoints[0]);
        positive.positions.push_back(t.cutPoints[1]);
    }
    // Duplicates must go before the lookups are built, because a lookup's index is used directly
    // as the index into the side's position list. The tolerance is the same in both steps, so a
    // dropped corner still finds the one kept in its place. Two triangles sharing an edge list six
    // corners and normally keep four.
    makeUnique(negative.positions);
    makeUnique(positive.positions);
    CutPositionList negativeLookup(kTol), positiveLookup(kTol);
    for (const Ogre::Vector3& p : negative.positions)
        negativeLookup.add(p);
    for (const Ogre::Vector3& p : positive.positions)
        positiveLookup.add(p);

    // Whole triangles keep their corner order.
    auto addWhole = [this](const std::vector<CutTriangle>& triangles, CutSide& side, const CutPositionList& lookup) {
        for (const CutTriangle& t : triangles) {
            for (int c = 0; c < 3; ++c) {
                const int index = lookup.find(t.corners[c]);
                if (index < 0)
                    return false;
                side.indices.push_back(static_cast<std::uint32_t>(index));
                mVertexMap.add(t.corners[c], t.uvs[c], t.normals[c]);
            }
        }
        return true;
    };
    if (!addWhole(onNegative, negative, negativeLookup) || !addWhole(onPositive, positive, positiveLookup))
        return false;

    // Divided triangles: one triangle on the side of the lone corner, two
    // over the quad on the other side, each wound like the triangle it was
    // cut from.
    for (const CutTriangle& t : crossing) {
        // Two triangles that share a cut edge both bring its cut point; the second is refused as a
        // duplicate, even if rounding moved it slightly within the tolerance.
        mVertexMap.add(t.cutPoints[0], t.cutUvs[0], t.cutNormals[0]);
        mVertexMap.add(t.cutPoints[1], t.cutUvs[1], t.cutNormals[1]);

        std::vector<Ogre::Vector3> pos, neg;
        for (int c = 0; c < 3; ++c)
            (t.sides[c] ? pos : neg).push_back(t.corners[c]);
        const Ogre::Vector3& c0 = t.cutPoints[0];
        const Ogre::Vector3& c1 = t.cutPoints[1];
        const Ogre::Vector3 reference = faceNormal(t.corners[0], t.corners[1], t.corners[2]);

        // dividesTriangle guarantees one corner on one side and two on the other, so one test
        // decides which side gets the single triangle and which the quad.
        const bool loneNegative = neg.size() == 1;
        CutSide& lone = loneNegative ? negative : positive;
        CutSide& pair = loneNegative ? positive : negative;
        const CutPositionList& loneLookup = loneNegative ? negativeLookup : positiveLookup;
        const CutPositionList& pairLookup = loneNegative ? positiveLookup : negativeLookup;
        const Ogre::Vector3& loneCorner = loneNegative ? neg[0] : pos[0];
        const Ogre::Vector3& first = loneNegative ? pos[0] : neg[0];
        const Ogre::Vector3& second = loneNegative ? pos[1] : neg[1];

        // The quad is split along the diagonal from first to the cut point on second's edge. With
        // corner 0 alone, c0 lies on edge 0-1 and c1 on edge 2-0; first is corner 1 and second is
        // corner 2. The pieces are then (0, c0, c1), (1, c0, c1) and (1, 2, c1). With corner 2
        // alone, second is corner 1 and sits next to c0 instead, so the last piece is (0, c0, 1).
        bool ok = addOriented(lone, loneLookup, reference, loneCorner, c0, c1) &&
                  addOriented(pair, pairLookup, reference, first, c0, c1);
        if (shareEdgeRecord(t, second, c0))
            ok = ok && addOriented(pair, pairLookup, reference, first, c0, second);
        else if (shareEdgeRecord(t, second, c1))
            ok = ok && addOriented(pair, pairLookup, reference, first, second, c1);
        else
            ok = ok && addOriented(pair, pairLookup, reference, first, c0, c1);
        if (!ok)
            return false;
    }
    return true;
}

// Writes 5 floats a vertex (position, texture coordinate), or 8 when the mesh has normals, in the
// order of the given positions so that the side's indices stay valid. It reads the vertex map left
// by the last cutGeometry, so it must run before that map is cleared or refilled. On false, packed
// holds just the vertices before the unknown one.
bool ZelMeshCuter::packSideVertices(const std::vector<Ogre::Vector3>& positions, std::vector<float>& packed) const
{
    packed.clear();
    packed.reserve(positions.size() * (mHasNormals ? 8 : 5));
    for (const Ogre::Vector3& p : positions) {
        const int i = mVertexMap.find(p);
        if (i < 0)
            return false;
        const Ogre::Vector2 uv = mVertexMap.textureCoord(p);
        packed.insert(packed.end(), {p.x, p.y, p.z, uv.x, uv.y});
        if (mHasNormals) {
            const Ogre::Vector3 n = mVertexMap.normal(p);
            packed.insert(packed.end(), {n.x, n.y, n.z});
        }
    }
    return true;
}
