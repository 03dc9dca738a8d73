// Polygon partition: triangulation and convex partition of simple polygons
// with holes, in double precision.
//
// Conventions: outer boundaries run counter-clockwise, holes clockwise with
// their hole flag set. Every operation appends copies of polygons to the
// output list it is given and never clears it; on failure it returns false
// and whatever it appended before the failure stays in the list (callers that
// need all-or-nothing pass an empty list and discard it on false).
//
// Input hygiene shared by all partition operations:
//  - a polygon with a NaN or infinite coordinate is refused (false, nothing
//    appended);
//  - runs of consecutive equal points (zero-length edges, including the
//    closing edge of a list given closed) are collapsed to one point before
//    the work; the polygon then counts as having that many fewer points;
//  - boundaries that cross one another or run the wrong way round give
//    false: the ear clipping decides this after its work (the triangles it
//    cut stay in the output), the other operations before it;
//  - every result is checked to tile its polygon before it is reported as
//    a success (a polygon touching itself at a corner can mislead the
//    algorithms).
#pragma once

#include <list>
#include <memory>
#include <vector>

#include <OgreVector.h>

#include "PartitionNodeStock.h"

struct PartitionPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;  // carried unchanged, never used by the algorithms

    PartitionPoint() = default;
    PartitionPoint(double px, double py, double pz = 0.0) : x(px), y(py), z(pz) {}

    PartitionPoint operator+(const PartitionPoint& o) const { return PartitionPoint(x + o.x, y + o.y, z + o.z); }
    PartitionPoint operator-(const PartitionPoint& o) const { return PartitionPoint(x - o.x, y - o.y, z - o.z); }
    PartitionPoint operator*(double f) const { return PartitionPoint(x * f, y * f, z * f); }
    PartitionPoint operator/(double f) const { return PartitionPoint(x / f, y / f, z / f); }

    // Two points are the same point when x and y are exactly equal.
    bool samePoint(const PartitionPoint& o) const { return x == o.x && y == o.y; }
};

// Point storage of a polygon: up to four points in place (the triangles and
// quads the partitions produce need no allocation of their own), more on the
// heap. Copies are deep.
class PartitionPointArray
{
public:
    PartitionPointArray() = default;
    PartitionPointArray(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
        : mInPlace{p1, p2, p3, PartitionPoint()}, mSize(3)
    {
    }
    PartitionPointArray(const PartitionPointArray& o) { assign(o.begin(), o.end()); }
    PartitionPointArray(PartitionPointArray&& o) noexcept { take(o); }
    PartitionPointArray& operator=(const PartitionPointArray& o)
    {
        if (this != &o)
            assign(o.begin(), o.end());
        return *this;
    }
    PartitionPointArray& operator=(PartitionPointArray&& o) noexcept
    {
        if (this != &o)
            take(o);
        return *this;
    }

    void setTriangle(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
    {
        // Copies first: the points may be this array's own.
        const PartitionPoint a = p1, b = p2, c = p3;
        mHeap.reset();
        mCapacity = 0;
        mSize = 3;
        mInPlace[0] = a;
        mInPlace[1] = b;
        mInPlace[2] = c;
    }
    // n points equal to value.
    void assign(size_t n, const PartitionPoint& value)
    {
        PartitionPoint* p = reserveFresh(n);
        for (size_t i = 0; i < n; ++i)
            p[i] = value;
    }
    void assign(const PartitionPoint* first, const PartitionPoint* last)
    {
        const size_t n = static_cast<size_t>(last - first);
        if (first >= begin() && first < end()) {
            // From itself: go through a copy.
            PartitionPointArray copy(*this);
            assign(copy.begin() + (first - begin()), copy.begin() + (last - begin()));
            return;
        }
        PartitionPoint* p = reserveFresh(n);
        for (size_t i = 0; i < n; ++i)
            p[i] = first[i];
    }

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    PartitionPoint* data() { return mHeap ? mHeap.get() : mInPlace; }
    const PartitionPoint* data() const { return mHeap ? mHeap.get() : mInPlace; }
    PartitionPoint* begin() { return data(); }
    PartitionPoint* end() { return data() + mSize; }
    const PartitionPoint* begin() const { return data(); }
    const PartitionPoint* end() const { return data() + mSize; }
    PartitionPoint& operator[](size_t i) { return data()[i]; }
    const PartitionPoint& operator[](size_t i) const { return data()[i]; }
    const PartitionPoint& front() const { return data()[0]; }
    const PartitionPoint& back() const { return data()[mSize - 1]; }

private:
    static const size_t kInPlace = 4;

    // Storage for n points (old contents dropped).
    PartitionPoint* reserveFresh(size_t n)
    {
        if (n <= kInPlace) {
            mHeap.reset();
            mCapacity = 0;
        }
        else if (!mHeap || mCapacity < n) {
            mHeap.reset(new PartitionPoint[n]);
            mCapacity = n;
        }
        mSize = n;
        return data();
    }
    void take(PartitionPointArray& o)
    {
        mHeap = std::move(o.mHeap);
        mCapacity = o.mCapacity;
        mSize = o.mSize;
        if (!mHeap) {
            for (size_t i = 0; i < mSize; ++i)
                mInPlace[i] = o.mInPlace[i];
        }
        o.mSize = 0;
        o.mCapacity = 0;
    }

    PartitionPoint mInPlace[kInPlace];
    std::unique_ptr<PartitionPoint[]> mHeap;
    size_t mCapacity = 0;
    size_t mSize = 0;
};

class PartitionPolygon
{
public:
    PartitionPolygon() = default;
    // The triangle of the three points in this order, hole flag false.
    PartitionPolygon(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3)
        : mPoints(p1, p2, p3)
    {
    }

    // Discards the points and makes room for n points (all zero), hole flag false.
    void init(int n);
    // The polygon becomes the three points in this order, hole flag false.
    void triangle(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3);

    int getNumPoints() const { return static_cast<int>(mPoints.size()); }
    bool isHole() const { return mHole; }
    void setHole(bool hole) { mHole = hole; }

    PartitionPoint& getPoint(int i) { return mPoints[static_cast<size_t>(i)]; }
    const PartitionPoint& getPoint(int i) const { return mPoints[static_cast<size_t>(i)]; }
    PartitionPoint& operator[](int i) { return mPoints[static_cast<size_t>(i)]; }
    const PartitionPoint& operator[](int i) const { return mPoints[static_cast<size_t>(i)]; }
    const PartitionPointArray& points() const { return mPoints; }

    // 1 counter-clockwise, -1 clockwise, 0 degenerate (zero or undefined area).
    int getOrientation() const;
    // Inverts a non-degenerate polygon whose orientation differs from o;
    // a degenerate polygon never changes.
    void setOrientation(int orientation);
    // Reverses the order of the points.
    void invert();

    // Twice the signed area (positive when counter-clockwise).
    double doubleSignedArea() const;

private:
    PartitionPointArray mPoints;
    bool mHole = false;
};

// List nodes come from a per-thread stock of freed nodes (see
// PartitionNodeStock.h); otherwise a plain std::list.
typedef std::list<PartitionPolygon, PartitionNodeAllocator<PartitionPolygon>> PartitionPolygonList;

// Working vertex of the ear clipping and of the convex partitions.
struct ClipVertex
{
    bool isActive = false;
    bool isConvex = false;
    bool isEar = false;
    PartitionPoint p;
    double angle = 0.0;
    ClipVertex* previous = nullptr;
    ClipVertex* next = nullptr;
};

class PolygonPartition
{
public:
    // --- predicates (x and y only) -------------------------------------
    // Turn value T = (p3.y - p1.y)(p2.x - p1.x) - (p3.x - p1.x)(p2.y - p1.y).
    static bool isConvex(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3);
    static bool isReflex(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3);
    // p inside the counter-clockwise triangle p1 p2 p3 or on its border.
    static bool isInside(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                         const PartitionPoint& p);
    // p inside the cone at p2 between its neighbours p1 and p3.
    static bool isInVertexCone(const PartitionPoint& p1, const PartitionPoint& p2, const PartitionPoint& p3,
                               const PartitionPoint& p);
    static bool isInVertexCone(const ClipVertex& v, const PartitionPoint& p);
    // Whether segment p11-p12 meets segment p21-p22 (touching and collinear
    // overlap count; segments sharing an end point never do).
    static bool intersects(const PartitionPoint& p11, const PartitionPoint& p12, const PartitionPoint& p21,
                           const PartitionPoint& p22);
    static PartitionPoint normalize(const PartitionPoint& p);

    // --- ear clipping ----------------------------------------------------
    static void updateEarState(ClipVertex* v, ClipVertex* vertices, int count);
    static bool Triangulate_EC(const PartitionPolygon& poly, PartitionPolygonList& triangles);
    static bool Triangulate_EC(const PartitionPolygonList& polys, PartitionPolygonList& triangles);
    // Bridges every hole into an outer polygon. On false the result list is untouched.
    static bool mergeHoles(const PartitionPolygonList& polys, PartitionPolygonList& result);

    // --- convex partition by merging ear-clipped triangles ---------------
    static bool ConvexPartition_Merge(const PartitionPolygon& poly, PartitionPolygonList& parts);
    static bool ConvexPartition_Merge(const PartitionPolygonList& polys, PartitionPolygonList& parts);

    // --- optimal partitions (single simple polygon, counter-clockwise) ---
    static bool Triangulate_MinLength(const PartitionPolygon& poly, PartitionPolygonList& triangles);
    static bool ConvexPartition_MinPieces(const PartitionPolygon& poly, PartitionPolygonList& parts);

    // --- monotone triangulation -----------------------------------------
    static bool Triangulate_Monotone(const PartitionPolygonList& polys, PartitionPolygonList& triangles);
    static bool Triangulate_Monotone(const PartitionPolygon& poly, PartitionPolygonList& triangles);
    static bool splitMonotone(const PartitionPolygonList& polys, PartitionPolygonList& pieces);
    static bool triangulateMonotonePiece(const PartitionPolygon& piece, PartitionPolygonList& triangles);

    // --- input checks ----------------------------------------------------
    // No two edges of the boundaries meet (edges meeting only at a shared
    // corner point are fine, so bridged holes pass).
    static bool isSimple(const PartitionPolygonList& polys);
    // A region the partitions accept: every boundary finite with at least
    // three points and non-zero area, no two edges meeting, and boundaries
    // nested an even number of times counter-clockwise, the others clockwise.
    static bool isValidRegion(const PartitionPolygonList& polys);
    // Cleaned copy (see withoutRepeatedPoints) of a polygon the single-polygon
    // operations accept: finite, at least three points, simple and
    // counter-clockwise. False when the polygon is none of that.
    static bool cleanSimplePolygon(const PartitionPolygon& input, PartitionPolygon& poly);
    // Whether convex pieces (triangles included) tile the region exactly:
    // each runs counter-clockwise without a reflex corner, and their edges,
    // those shared by two pieces cancelling, make up the region's boundary.
    static bool isTilingOf(const PartitionPolygonList& region, const PartitionPolygonList& pieces);

    // --- input hygiene (used by every operation above) ------------------
    // True when every coordinate is finite.
    static bool hasFiniteCoordinates(const PartitionPolygon& poly);
    // Copy of poly with runs of consecutive equal points collapsed to their
    // first point (the closing edge included); hole flag kept.
    static PartitionPolygon withoutRepeatedPoints(const PartitionPolygon& poly);
};

// Even-odd point-in-polygon test of a plan outline (float coordinates).
// Edges count from their lower end included to their upper end excluded;
// horizontal edges never count. An empty outline contains nothing.
bool pointInPolygon(std::vector<Ogre::Vector2> outline, float x, float y);
