// Ear clipping: the corners form a doubly linked ring; the sharpest ear is
// cut (greatest cosine of the corner angle, the lowest index on ties), and
// only the two neighbours of a cut ear are tested again. A corner is an ear
// when it is convex and no other corner that is not convex lies in its
// triangle or on the triangle's border (in a simple polygon a convex corner
// can never lie there). Above a few dozen corners the best ear comes from a
// tournament tree, and the corners that are not convex are kept in the order of a
// z-order curve, so a triangle only looks at those in its bounding box's
// stretch of the curve.
#include "PolygonPartition.h"
#include "PartitionSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Above this many corners the clipper keeps a tournament of ears and a z-order
// list; below it, scanning the ring is cheaper.
const int kLargePolygon = 64;

struct EarCorner
{
    double x = 0.0;
    double y = 0.0;
    int previous = -1;
    int next = -1;
    int zPosition = -1;  // position in the z-order
    bool convex = false;
};

// Tournament over the corners for the best ear: every inner node holds the
// better of its two children (the greater key, the lower index on ties);
// the leaves of corners that are not ears hold no corner.
class EarTournament
{
public:
    void reset(int count)
    {
        mLeaves = 1;
        while (mLeaves < count)
            mLeaves *= 2;
        mNodes.assign(2 * static_cast<size_t>(mLeaves), kNone);
    }
    // Sets a leaf; the caller refreshes its path (refresh or build) afterwards.
    void set(int corner, double key, bool ear)
    {
        mNodes[static_cast<size_t>(mLeaves + corner)] = ear ? entryOf(key, corner) : kNone;
    }
    // Recomputes the paths from up to three leaves to the root. Until the
    // paths join, all three nodes of a level are recomputed (a node met
    // twice gets the same value twice), then the one common path.
    void refresh(int c1, int c2, int c3)
    {
        size_t a = static_cast<size_t>(mLeaves + c1), b = static_cast<size_t>(mLeaves + c2),
               c = static_cast<size_t>(mLeaves + c3);
        while (a > 1 && ((a != b) | (a != c))) {
            a /= 2, b /= 2, c /= 2;
            recompute(a);
            recompute(b);
            recompute(c);
        }
        while (a > 1) {
            a /= 2;
            recompute(a);
        }
    }
    void build()
    {
        for (size_t p = static_cast<size_t>(mLeaves) - 1; p >= 1; --p)
            recompute(p);
    }
    int best() const
    {
        return mNodes[1] == kNone ? -1 : static_cast<int>(~static_cast<uint32_t>(mNodes[1]));
    }

private:
    // An entry is one unsigned number that orders as (key, lower corner)
    // does: the key's bits made to sort as unsigned integers above, the
    // complement of the corner below. The better of two entries is then the
    // greater number, taken without a jump (which side wins is hard to
    // predict).
    typedef unsigned __int128 Entry;
    static constexpr Entry kNone = 0;  // below every ear's entry

    static Entry entryOf(double key, int corner)
    {
        key += 0.0;  // -0 becomes +0: equal keys, equal bits
        uint64_t bits;
        std::memcpy(&bits, &key, sizeof bits);
        bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
        return (static_cast<Entry>(bits) << 64) | static_cast<uint32_t>(~static_cast<uint32_t>(corner));
    }
    void recompute(size_t p)
    {
        const Entry l = mNodes[2 * p], r = mNodes[2 * p + 1];
        mNodes[p] = r > l ? r : l;
    }
    int mLeaves = 1;
    std::vector<Entry> mNodes;
};

// Turn value of a, b, c (positive for a counter-clockwise turn).
inline double turnAt(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (cy - ay) * (bx - ax) - (cx - ax) * (by - ay);
}

inline double turn(const EarCorner& a, const EarCorner& b, const EarCorner& c)
{
    return turnAt(a.x, a.y, b.x, b.y, c.x, c.y);
}

// Spreads the low 16 bits of v to the even bit positions.
inline uint32_t spreadBits(uint32_t v)
{
    v &= 0xFFFFu;
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

// Positions 0..n-1 of which some are dropped for good; find the nearest kept
// position at or beyond p in one direction (or -1 / n when there is none).
// Jumps are shortened on every search, so a search costs little on average.
class SkipList
{
public:
    enum Direction { Up, Down };
    explicit SkipList(Direction d) : mStep(d == Up ? 1 : -1) {}

    void reset(int n)
    {
        // Slot p + 1 stands for position p; slots 0 and n + 1 end the walks.
        mJump.resize(static_cast<size_t>(n) + 2);
        for (int slot = 0; slot < n + 2; ++slot)
            mJump[static_cast<size_t>(slot)] = slot;
    }
    void drop(int p) { mJump[static_cast<size_t>(p + 1)] = p + 1 + mStep; }
    int find(int p)
    {
        int slot = p + 1;
        int root = slot;
        while (mJump[static_cast<size_t>(root)] != root)
            root = mJump[static_cast<size_t>(root)];
        while (slot != root) {
            const int next = mJump[static_cast<size_t>(slot)];
            mJump[static_cast<size_t>(slot)] = root;
            slot = next;
        }
        return root - 1;
    }

private:
    int mStep;
    std::vector<int> mJump;
};

class EarClipper
{
public:
    explicit EarClipper(const PartitionPolygon& poly);
    // Appends the cut triangles; false when the ears run out.
    bool run(PartitionPolygonList& triangles);

    // What the first pass over the corners found out about the polygon
    // (valid once run has started): the same values as
    // PartitionPolygon::doubleSignedArea and partition_sweep::hasNeedle.
    struct Shape
    {
        double doubleArea = 0.0;
        bool needle = false;
    };
    const Shape& shape() const { return mShape; }

private:
    // A corner's neighbours changed: its convexity, then its ear state.
    void update(int i);
    // The ear state and key of a corner whose convexity is known.
    void assess(int i);
    bool triangleIsEmpty(int i) const;
    int bestEar();
    void unlink(int i);
    void buildZOrder();
    uint32_t zOf(double x, double y) const;
    void dropBlocker(const EarCorner& c);
    void addBlocker(int i);
    void emit(PartitionPolygonList& triangles, int a, int b, int c) const;

    const PartitionPolygon& mPoly;
    // The corners: in place for small polygons, on the heap for large ones.
    alignas(EarCorner) unsigned char mInPlace[kLargePolygon * sizeof(EarCorner)];
    std::vector<EarCorner> mOnHeap;
    EarCorner* mCorners = nullptr;
    int mCount = 0;
    int mNotConvex = 0;  // active corners that are not convex
    // Small polygons: the active corners that are not convex, their
    // coordinates side by side for the ear test.
    double mBlockerX[kLargePolygon], mBlockerY[kLargePolygon];
    int mBlockerCorner[kLargePolygon];
    // Small polygons: the key of every corner that is an ear, -HUGE_VAL for
    // the others and for clipped corners; the best ear is found by a scan.
    double mRank[kLargePolygon + 3];
    int mBlockerCount = 0;
    int mAnyActive = 0;  // some active corner, where ring scans start
    bool mLarge = false;
    bool mZOrder = false;  // the z-order is in use (a large polygon of finite extent)
    double mMinX = 0.0, mMinY = 0.0, mScale = 0.0;
    // The corners in z-order, with what the ear test reads of them.
    struct ZEntry
    {
        uint32_t z;
        int nextKept;      // the next and previous positions that may hold a
        int previousKept;  // blocking corner (-1 and n at the ends)
        int corner;
        double x, y;
    };
    std::vector<ZEntry> mZ;
    // Positions in the z-order that may hold a corner that is not convex:
    // stepping up and down skips the others (path-compressed jumps).
    // The jumps find where a walk starts; the walk itself steps along the
    // links between the kept positions.
    mutable SkipList mUp{SkipList::Up}, mDown{SkipList::Down};
    EarTournament mTournament;
    Shape mShape;
};

EarClipper::EarClipper(const PartitionPolygon& poly) : mPoly(poly), mCount(poly.getNumPoints())
{
    const int n = mCount;
    if (n <= kLargePolygon) {
        mCorners = reinterpret_cast<EarCorner*>(mInPlace);
        for (int i = 0; i < n; ++i)
            new (&mCorners[i]) EarCorner();
    } else {
        mOnHeap.resize(static_cast<size_t>(n));
        mCorners = mOnHeap.data();
    }
    for (int i = 0; i < n; ++i) {
        EarCorner& c = mCorners[static_cast<size_t>(i)];
        c.x = poly[i].x;
        c.y = poly[i].y;
        c.previous = i == 0 ? n - 1 : i - 1;
        c.next = i + 1 == n ? 0 : i + 1;
    }
    mLarge = n > kLargePolygon;
}

uint32_t EarClipper::zOf(double x, double y) const
{
    const uint32_t ix = static_cast<uint32_t>((x - mMinX) * mScale);
    const uint32_t iy = static_cast<uint32_t>((y - mMinY) * mScale);
    return spreadBits(ix) | (spreadBits(iy) << 1);
}

void EarClipper::buildZOrder()
{
    double maxX = mCorners[0].x, maxY = mCorners[0].y;
    mMinX = maxX;
    mMinY = maxY;
    for (const EarCorner* c = mCorners; c != mCorners + mCount; ++c) {
        mMinX = std::min(mMinX, c->x);
        mMinY = std::min(mMinY, c->y);
        maxX = std::max(maxX, c->x);
        maxY = std::max(maxY, c->y);
    }
    const double extent = std::max(maxX - mMinX, maxY - mMinY);
    if (!(extent > 0.0) || !std::isfinite(extent))
        return;  // then every ring corner is tested
    mZOrder = true;
    mScale = 32767.0 / extent;
    const size_t n = static_cast<size_t>(mCount);
    std::vector<uint64_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = (static_cast<uint64_t>(zOf(mCorners[i].x, mCorners[i].y)) << 32) | i;
    std::sort(order.begin(), order.end());
    mZ.resize(n);
    mUp.reset(static_cast<int>(n));
    mDown.reset(static_cast<int>(n));
    int lastKept = -1;
    for (size_t p = 0; p < n; ++p) {
        const int i = static_cast<int>(order[p] & 0xFFFFFFFFu);
        EarCorner& c = mCorners[static_cast<size_t>(i)];
        mZ[p] = ZEntry{static_cast<uint32_t>(order[p] >> 32), static_cast<int>(n), -1, i, c.x, c.y};
        c.zPosition = static_cast<int>(p);
        if (c.convex) {
            mUp.drop(static_cast<int>(p));
            mDown.drop(static_cast<int>(p));
            continue;
        }
        mZ[p].previousKept = lastKept;
        if (lastKept >= 0)
            mZ[static_cast<size_t>(lastKept)].nextKept = static_cast<int>(p);
        lastKept = static_cast<int>(p);
    }
}

void EarClipper::addBlocker(int i)
{
    mBlockerX[mBlockerCount] = mCorners[i].x;
    mBlockerY[mBlockerCount] = mCorners[i].y;
    mBlockerCorner[mBlockerCount] = i;
    ++mBlockerCount;
}

void EarClipper::dropBlocker(const EarCorner& c)
{
    if (mZOrder) {
        mUp.drop(c.zPosition);
        mDown.drop(c.zPosition);
        const size_t p = static_cast<size_t>(c.zPosition);
        const int before = mZ[p].previousKept, after = mZ[p].nextKept;
        if (before >= 0)
            mZ[static_cast<size_t>(before)].nextKept = after;
        if (after < static_cast<int>(mZ.size()))
            mZ[static_cast<size_t>(after)].previousKept = before;
    }
    if (!mLarge) {
        const int i = static_cast<int>(&c - mCorners);
        for (int k = 0; k < mBlockerCount; ++k) {
            if (mBlockerCorner[k] == i) {
                --mBlockerCount;
                mBlockerX[k] = mBlockerX[mBlockerCount];
                mBlockerY[k] = mBlockerY[mBlockerCount];
                mBlockerCorner[k] = mBlockerCorner[mBlockerCount];
                break;
            }
        }
    }
}

bool EarClipper::triangleIsEmpty(int i) const
{
    const EarCorner& v = mCorners[static_cast<size_t>(i)];
    const EarCorner& p = mCorners[static_cast<size_t>(v.previous)];
    const EarCorner& n = mCorners[static_cast<size_t>(v.next)];
    const double minX = std::min(p.x, std::min(v.x, n.x)), maxX = std::max(p.x, std::max(v.x, n.x));
    const double minY = std::min(p.y, std::min(v.y, n.y)), maxY = std::max(p.y, std::max(v.y, n.y));
    // A corner that is not convex blocks the ear when it lies inside the
    // triangle or on its border, unless it is at the same place as p, v or
    // n. p and n are often blockers themselves, always in the box, but never
    // block (they are at their own place): the tests leave them out by index
    // as well.
    //
    // Small polygons: the few blockers are decided one test at a time, the
    // box first, which most of them fail at once.
    auto blocksInBox = [&](double x, double y) {
        if (((x == v.x) & (y == v.y)) | ((x == p.x) & (y == p.y)) | ((x == n.x) & (y == n.y)))
            return false;
        return !(turnAt(p.x, p.y, x, y, v.x, v.y) > 0.0) && !(turnAt(v.x, v.y, x, y, n.x, n.y) > 0.0);
    };
    if (!mLarge) {
        for (int k = 0; k < mBlockerCount; ++k) {
            const double x = mBlockerX[k], y = mBlockerY[k];
            if (x >= minX && x <= maxX && y >= minY && y <= maxY && mBlockerCorner[k] != v.previous &&
                mBlockerCorner[k] != v.next && !(turnAt(n.x, n.y, x, y, p.x, p.y) > 0.0) && blocksInBox(x, y))
                return false;
        }
        return true;
    }
    // Large polygons: the box and the side opposite v (from n to p) are
    // tested first, combined with & rather than decided one by one: a corner
    // in the box is mostly beyond that side (the other two sides bound the
    // box in a right angle), so the jump after this test is rarely taken.
    auto outside = [&](int c, double x, double y) {
        return !((c != v.previous) & (c != v.next) & (x >= minX) & (x <= maxX) & (y >= minY) & (y <= maxY) &
                 !(turnAt(n.x, n.y, x, y, p.x, p.y) > 0.0));
    };
    if (!mZOrder) {
        for (int q = n.next; q != v.previous; q = mCorners[static_cast<size_t>(q)].next) {
            const EarCorner& c = mCorners[static_cast<size_t>(q)];
            if (!c.convex && !outside(q, c.x, c.y) && blocksInBox(c.x, c.y))
                return false;
        }
        return true;
    }
    const uint32_t lo = zOf(minX, minY), hi = zOf(maxX, maxY);
    const int count = static_cast<int>(mZ.size());
    for (int q = mUp.find(v.zPosition + 1); q < count;) {
        const ZEntry& e = mZ[static_cast<size_t>(q)];
        if (e.z > hi)
            break;
        if (!outside(e.corner, e.x, e.y) && blocksInBox(e.x, e.y))
            return false;
        q = e.nextKept;
    }
    for (int q = mDown.find(v.zPosition - 1); q >= 0;) {
        const ZEntry& e = mZ[static_cast<size_t>(q)];
        if (e.z < lo)
            break;
        if (!outside(e.corner, e.x, e.y) && blocksInBox(e.x, e.y))
            return false;
        q = e.previousKept;
    }
    return true;
}

void EarClipper::update(int i)
{
    EarCorner& v = mCorners[static_cast<size_t>(i)];
    const EarCorner& p = mCorners[static_cast<size_t>(v.previous)];
    const EarCorner& n = mCorners[static_cast<size_t>(v.next)];
    const bool convex = turn(p, v, n) > 0.0;
    if (convex && !v.convex) {
        --mNotConvex;
        dropBlocker(v);
    } else if (!convex && v.convex) {
        // Only a polygon that is not simple turns a convex corner back;
        // the z-order no longer holds every blocker, so scan the ring.
        ++mNotConvex;
        mZOrder = false;
        if (!mLarge)
            addBlocker(i);
    }
    v.convex = convex;
    assess(i);
}

void EarClipper::assess(int i)
{
    EarCorner& v = mCorners[static_cast<size_t>(i)];
    const EarCorner& p = mCorners[static_cast<size_t>(v.previous)];
    const EarCorner& n = mCorners[static_cast<size_t>(v.next)];
    const bool ear = v.convex && (mNotConvex == 0 || triangleIsEmpty(i));
    if (!ear) {
        // Its key never counts.
        if (mLarge)
            mTournament.set(i, 0.0, false);
        else
            mRank[i] = -HUGE_VAL;
        return;
    }
    // The cosine of the corner, squared with its sign: the same order
    // without a square root.
    const double ax = p.x - v.x, ay = p.y - v.y, bx = n.x - v.x, by = n.y - v.y;
    const double dot = ax * bx + ay * by;
    const double lengths = (ax * ax + ay * ay) * (bx * bx + by * by);
    // |dot| <= sqrt(lengths): the key is finite whenever lengths is. A
    // right angle, common in rooms, has the key 0 without the division.
    const double key =
        dot != 0.0 && lengths > 0.0 && lengths < HUGE_VAL ? dot * (dot < 0.0 ? -dot : dot) / lengths : 0.0;
    if (mLarge)
        mTournament.set(i, key, true);
    else
        mRank[i] = key;
}

int EarClipper::bestEar()
{
    if (mLarge)
        return mTournament.best();
    // Greatest key first, the lowest index on ties. Four corners at a time
    // in four independent lanes (each keeps its lowest index on ties), so
    // that the comparisons do not wait for one another; the rank array is
    // padded to a multiple of four with -HUGE_VAL.
    int best[4] = {-1, -1, -1, -1};
    double bestRank[4] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < mCount; i += 4) {
        for (int lane = 0; lane < 4; ++lane) {
            const bool better = mRank[i + lane] > bestRank[lane];
            best[lane] = better ? i + lane : best[lane];
            bestRank[lane] = better ? mRank[i + lane] : bestRank[lane];
        }
    }
    int winner = 0;
    for (int lane = 1; lane < 4; ++lane) {
        if (bestRank[lane] > bestRank[winner] || (bestRank[lane] == bestRank[winner] && best[lane] < best[winner]))
            winner = lane;
    }
    return bestRank[winner] == -HUGE_VAL ? -1 : best[winner];
}

void EarClipper::unlink(int i)
{
    const EarCorner& c = mCorners[static_cast<size_t>(i)];
    if (mLarge)
        mTournament.set(i, 0.0, false);
    else
        mRank[i] = -HUGE_VAL;
    mCorners[static_cast<size_t>(c.previous)].next = c.next;
    mCorners[static_cast<size_t>(c.next)].previous = c.previous;
    mAnyActive = c.previous;
}

inline void EarClipper::emit(PartitionPolygonList& triangles, int a, int b, int c) const
{
    triangles.emplace_back(mPoly[a], mPoly[b], mPoly[c]);
}

bool EarClipper::run(PartitionPolygonList& triangles)
{
    const int n = mCount;
    if (n < 3)
        return false;
    for (EarCorner* corner = mCorners; corner != mCorners + mCount; ++corner) {
        EarCorner& c = *corner;
        const EarCorner& a = mCorners[static_cast<size_t>(c.previous)];
        const EarCorner& b = mCorners[static_cast<size_t>(c.next)];
        const double t = turn(a, c, b);
        c.convex = t > 0.0;
        // The shoelace sum in corner order, and a corner turning straight
        // back (its turn is zero and both neighbours lie on one side).
        mShape.doubleArea += c.x * b.y - c.y * b.x;
        if (t == 0.0 && (a.x - c.x) * (b.x - c.x) + (a.y - c.y) * (b.y - c.y) > 0.0)
            mShape.needle = true;
        mNotConvex += c.convex ? 0 : 1;
        if (!c.convex && !mLarge)
            addBlocker(static_cast<int>(corner - mCorners));
    }
    if (mLarge) {
        if (mNotConvex > 0)
            buildZOrder();
        mTournament.reset(n);
    } else {
        for (int i = n; i < n + 3; ++i)
            mRank[i] = -HUGE_VAL;
    }
    for (int i = 0; i < n; ++i)
        assess(i);
    if (mLarge)
        mTournament.build();

    for (int k = 0; k <= n - 4; ++k) {
        const int ear = bestEar();
        if (ear < 0)
            return false;
        const int before = mCorners[static_cast<size_t>(ear)].previous;
        const int after = mCorners[static_cast<size_t>(ear)].next;
        emit(triangles, before, ear, after);
        unlink(ear);
        if (k == n - 4)
            break;
        update(before);
        update(after);
        if (mLarge)
            mTournament.refresh(ear, before, after);
    }

    // The last triangle, from the remaining corner with the lowest index.
    int last = mAnyActive;
    for (int i = mCorners[static_cast<size_t>(last)].next; i != mAnyActive; i = mCorners[static_cast<size_t>(i)].next)
        last = std::min(last, i);
    emit(triangles, mCorners[static_cast<size_t>(last)].previous, last, mCorners[static_cast<size_t>(last)].next);
    return true;
}

// A polygon the ear clipping accepts: counter-clockwise and simple (its area
// and needles come from the clipper's first pass over the corners). Corners
// touching each other can mislead the clipping, so only then the full region
// check runs and the triangles are checked to tile the polygon.
bool acceptedPolygon(const PartitionPolygon& poly, const EarClipper::Shape& shape,
                     const PartitionPolygonList& triangles)
{
    if (!(shape.doubleArea > 0.0) || shape.needle)
        return false;
    const partition_sweep::Ring ring{poly.points().data(), poly.getNumPoints()};
    const partition_sweep::SweepFindings found = partition_sweep::sweepEdges(&ring, 1);
    if (found.edgesMeet)
        return false;
    if (!found.sharedCorners)
        return true;
    const PartitionPolygonList region{poly};
    return PolygonPartition::isValidRegion(region) && PolygonPartition::isTilingOf(region, triangles);
}

}  // namespace

bool PolygonPartition::Triangulate_EC(const PartitionPolygon& input, PartitionPolygonList& triangles)
{
    const int kept = partition_sweep::finitePointsWithoutRepeats(input);
    if (kept < 0)
        return false;
    // Copied without its repeated points only when it has some.
    PartitionPolygon cleaned;
    const bool repeats = kept != input.getNumPoints();
    if (repeats)
        cleaned = withoutRepeatedPoints(input);
    const PartitionPolygon& poly = repeats ? cleaned : input;
    if (poly.getNumPoints() == 3) {
        if (poly.getOrientation() == 0)
            return false;
        triangles.push_back(poly);
        return true;
    }
    if (poly.getNumPoints() < 3)
        return false;
    PartitionPolygonList cut;
    EarClipper clipper(poly);
    const bool valid = clipper.run(cut) && acceptedPolygon(poly, clipper.shape(), cut);
    triangles.splice(triangles.end(), cut);
    return valid;
}
