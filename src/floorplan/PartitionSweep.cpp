// Sweep-line test for meeting edges (Shamos and Hoey): corners are visited
// from left to right (ties from bottom to top), the edges crossing the sweep
// line are kept in a set ordered from bottom to top, and an edge is only
// tested against the edges that are its neighbours in that order, when it
// enters and when an edge between two others leaves. The leftmost meeting
// point of any two edges is found this way before the sweep passes it.
#include "PartitionSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace partition_sweep {

namespace {

inline bool lexLess(const PartitionPoint& a, const PartitionPoint& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Twice the signed area of a b c: positive when c lies left of a->b.
inline double orient(const PartitionPoint& a, const PartitionPoint& b, const PartitionPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

struct SweepEdge
{
    const PartitionPoint* left;   // the end met first by the sweep
    const PartitionPoint* right;
};

// Bottom-to-top order along the sweep line. The set only ever compares the
// edge being inserted, which starts at the sweep position, with edges
// already crossing the sweep line; the edge that started later is placed by
// its start point against the other edge's line, and by its far end when the
// start lies on that line.
struct BelowOnSweepLine
{
    bool operator()(const SweepEdge& a, const SweepEdge& b) const
    {
        if (!lexLess(*a.left, *b.left)) {
            double s = orient(*b.left, *b.right, *a.left);
            if (s == 0.0)
                s = orient(*b.left, *b.right, *a.right);
            return s < 0.0;
        }
        double s = orient(*a.left, *a.right, *b.left);
        if (s == 0.0)
            s = orient(*a.left, *a.right, *b.right);
        return s > 0.0;
    }
};

// Node storage for the sweep set: nodes come from large blocks and freed
// nodes are reused, so the sweep does not call the heap once per edge.
class NodePool
{
public:
    void* take(size_t size)
    {
        if (size != mNodeSize) {
            if (mNodeSize != 0)
                return ::operator new(size);
            mNodeSize = std::max(size, sizeof(void*));
        }
        if (mFree != nullptr) {
            void* p = mFree;
            mFree = *static_cast<void**>(p);
            return p;
        }
        if (mUsed + mNodeSize > kBlockSize || mBlocks.empty()) {
            mBlocks.emplace_back(new char[kBlockSize]);
            mUsed = 0;
        }
        void* p = mBlocks.back().get() + mUsed;
        mUsed += (mNodeSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
        return p;
    }
    void give(void* p, size_t size)
    {
        if (size != mNodeSize) {
            ::operator delete(p);
            return;
        }
        *static_cast<void**>(p) = mFree;
        mFree = p;
    }

private:
    static constexpr size_t kBlockSize = 16384;
    std::vector<std::unique_ptr<char[]>> mBlocks;
    size_t mUsed = 0;
    size_t mNodeSize = 0;
    void* mFree = nullptr;
};

template <class T>
struct PoolAllocator
{
    typedef T value_type;
    NodePool* pool;

    explicit PoolAllocator(NodePool* p) : pool(p) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& o) : pool(o.pool)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(pool->take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { pool->give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>& o) const
    {
        return pool == o.pool;
    }
    template <class U>
    bool operator!=(const PoolAllocator<U>& o) const
    {
        return pool != o.pool;
    }
};

typedef std::multiset<SweepEdge, BelowOnSweepLine, PoolAllocator<SweepEdge>> EdgeSet;

struct Corner
{
    double x, y;  // copied from *p: the sort reads them without a detour
    const PartitionPoint* p;
    int edgeBefore;  // global index of the edge ending at this corner
    int edgeAfter;   // global index of the edge starting at this corner
};

// Edges meet when they cross or touch away from a shared corner, and also
// when they leave a shared corner along one line (they overlap; a pair with
// both corners shared is one segment run both ways, a bridge into a hole).
// The overlap would otherwise sit between other edges and their neighbours
// in the sweep order and hide a crossing.
bool meet(const SweepEdge& a, const SweepEdge& b)
{
    const PartitionPoint &a1 = *a.left, &a2 = *a.right, &b1 = *b.left, &b2 = *b.right;
    if (PolygonPartition::intersects(a1, a2, b1, b2))
        return true;
    if (a1.samePoint(a2) || b1.samePoint(b2) || orient(a1, a2, b1) != 0.0 || orient(a1, a2, b2) != 0.0)
        return false;
    const bool l = a1.samePoint(b1), r = a2.samePoint(b2);
    if (l == r)
        return false;  // both corners shared, or none (then intersects decided)
    // Both edges run left to right: from a shared left corner they overlap,
    // and from a shared right corner as well.
    return true;
}

}  // namespace

namespace {

// Runs of equal consecutive points (the closing edge included); with
// CheckFinite, -1 when a coordinate is NaN or infinite.
template <bool CheckFinite>
int countRuns(const PartitionPolygon& poly)
{
    const int n = poly.getNumPoints();
    if (n == 0)
        return 0;
    int runs = 1;
    bool finite = !CheckFinite || (std::isfinite(poly[0].x) & std::isfinite(poly[0].y));
    for (int i = 1; i < n; ++i) {
        runs += poly[i].samePoint(poly[i - 1]) ? 0 : 1;
        if (CheckFinite)
            finite &= std::isfinite(poly[i].x) & std::isfinite(poly[i].y);
    }
    if (!finite)
        return -1;
    return runs > 1 && poly[n - 1].samePoint(poly[0]) ? runs - 1 : runs;
}

}  // namespace

int pointsWithoutRepeats(const PartitionPolygon& poly)
{
    return countRuns<false>(poly);
}

int finitePointsWithoutRepeats(const PartitionPolygon& poly)
{
    return countRuns<true>(poly);
}

bool hasNeedle(const Ring& ring)
{
    const int n = ring.count;
    if (n < 3)
        return false;
    for (int i = 0; i < n; ++i) {
        const PartitionPoint& a = ring.points[i == 0 ? n - 1 : i - 1];
        const PartitionPoint& v = ring.points[i];
        const PartitionPoint& b = ring.points[i + 1 == n ? 0 : i + 1];
        if (orient(a, v, b) == 0.0 && (a.x - v.x) * (b.x - v.x) + (a.y - v.y) * (b.y - v.y) > 0.0)
            return true;
    }
    return false;
}

namespace {

// Up to this many edges in all, testing every pair is cheaper than sorting.
const size_t kPairwiseEdges = 24;

SweepEdge edgeOf(const Ring& ring, int i)
{
    const PartitionPoint* a = &ring.points[i];
    const PartitionPoint* b = &ring.points[i + 1 == ring.count ? 0 : i + 1];
    return lexLess(*b, *a) ? SweepEdge{b, a} : SweepEdge{a, b};
}

// The same findings by testing every pair, for a handful of edges. Most
// pairs are settled by their bounding boxes; neighbouring edges of a ring
// always share a corner (their boxes always meet), and meet() can only
// hold for them when they lie on one line, so the full test runs for them
// only then.
SweepFindings pairwise(const Ring* rings, size_t ringCount)
{
    struct Boxed
    {
        double loX, hiX, loY, hiY;
        double cornerX, cornerY;  // the corner the edge starts at
        int index;                // the edge's index
        int ringStart, ringEnd;   // the edges of its ring: [ringStart, ringEnd)
    };
    // The boxes in the order of their left ends: the boxes an edge's box
    // can meet to its right follow it until one starts beyond its right end.
    SweepEdge edges[kPairwiseEdges];
    Boxed boxes[kPairwiseEdges];
    size_t count = 0;
    for (size_t r = 0; r < ringCount; ++r) {
        const int ringStart = static_cast<int>(count);
        for (int i = 0; i < rings[r].count; ++i) {
            const SweepEdge e = edgeOf(rings[r], i);
            edges[count] = e;
            const Boxed box{e.left->x,
                            e.right->x,
                            std::min(e.left->y, e.right->y),
                            std::max(e.left->y, e.right->y),
                            rings[r].points[i].x,
                            rings[r].points[i].y,
                            static_cast<int>(count),
                            ringStart,
                            ringStart + rings[r].count};
            size_t k = count;
            for (; k > 0 && boxes[k - 1].loX > box.loX; --k)
                boxes[k] = boxes[k - 1];
            boxes[k] = box;
            ++count;
        }
    }
    SweepFindings found;
    bool shared = false;
    for (size_t s = 0; s < count; ++s) {
        const Boxed& a = boxes[s];
        for (size_t t = s + 1; t < count && boxes[t].loX <= a.hiX; ++t) {
            const Boxed& b = boxes[t];
            if (!((b.hiY >= a.loY) & (a.hiY >= b.loY)))
                continue;
            // Each edge's box holds the corner it starts at: equal corners
            // are only found among edges whose boxes meet.
            shared |= (a.cornerX == b.cornerX) & (a.cornerY == b.cornerY);
            // The pair in edge order; the first edge of a ring neighbours
            // the last one.
            const size_t i = static_cast<size_t>(std::min(a.index, b.index)),
                         j = static_cast<size_t>(std::max(a.index, b.index));
            const size_t ringStart = static_cast<size_t>(a.ringStart), ringEnd = static_cast<size_t>(a.ringEnd);
            const bool neighbours =
                a.ringStart == b.ringStart && (j == i + 1 || (i == ringStart && j + 1 == ringEnd));
            if (neighbours && (orient(*edges[i].left, *edges[i].right, *edges[j].left) != 0.0 ||
                               orient(*edges[i].left, *edges[i].right, *edges[j].right) != 0.0))
                continue;  // not on one line: meet() is false
            if (meet(edges[i], edges[j])) {
                found.edgesMeet = true;
                return found;
            }
        }
    }
    found.sharedCorners = shared;
    return found;
}

// A boundary that turns left at every corner and whose edges switch
// between running left and running right no more than twice turns round
// exactly once: it is a convex polygon, and simple.
bool convexOnce(const Ring& ring)
{
    const int n = ring.count;
    if (n < 3)
        return false;
    int changes = 0, first = 0, last = 0;
    for (int i = 0; i < n; ++i) {
        const PartitionPoint& a = ring.points[i == 0 ? n - 1 : i - 1];
        const PartitionPoint& v = ring.points[i];
        const PartitionPoint& b = ring.points[i + 1 == n ? 0 : i + 1];
        if (!(orient(a, v, b) > 0.0))
            return false;
        const int sign = (b.x > v.x) - (b.x < v.x);
        if (sign == 0)
            continue;
        if (last != 0 && sign != last)
            ++changes;
        if (first == 0)
            first = sign;
        last = sign;
    }
    return changes + (first != last ? 1 : 0) <= 2;
}

// Within these bounds (or zero) every difference of two coordinates is zero
// or at least 2^-252 and at most 2^201 in size, so the products of the
// general test keep their exact sign: its verdicts are those of exact
// arithmetic, which the interval comparisons below give.
// Read on the bits: without the sign they order as the magnitudes do
// (NaN and infinity above every finite magnitude).
inline bool tameCoordinate(double c)
{
    uint64_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    const uint64_t magnitude = bits << 1;
    const uint64_t lowest = uint64_t(1023 - 200) << 53, highest = uint64_t(1023 + 200) << 53;
    return (magnitude - lowest <= highest - lowest) | (magnitude == 0);
}

}  // namespace

bool rectilinearFindings(const Ring* rings, size_t ringCount, SweepFindings& found)
{
    // An edge on the line x = at (vertical) or y = at (horizontal), from lo
    // to hi along it.
    struct Line
    {
        double at, lo, hi;
    };
    Line flat[kPairwiseEdges], upright[kPairwiseEdges];
    int flatCount = 0, uprightCount = 0, total = 0;
    bool tame = true;
    for (size_t r = 0; r < ringCount; ++r) {
        const Ring& ring = rings[r];
        const int n = ring.count;
        total += n;
        if (n < 4 || total > static_cast<int>(kPairwiseEdges))
            return false;
        for (int i = 0; i < n; ++i) {
            const PartitionPoint& a = ring.points[i];
            const PartitionPoint& b = ring.points[i + 1 == n ? 0 : i + 1];
            tame &= tameCoordinate(a.x) & tameCoordinate(a.y);
            const bool isFlat = a.y == b.y, isUpright = a.x == b.x;
            if (isFlat == isUpright)
                return false;  // slanted, or of zero length
            if (isFlat)
                flat[flatCount++] = Line{a.y, std::min(a.x, b.x), std::max(a.x, b.x)};
            else
                upright[uprightCount++] = Line{a.x, std::min(a.y, b.y), std::max(a.y, b.y)};
        }
    }
    if (!tame)
        return false;

    // Each list in the order of (at, lo): the vertical edges a horizontal
    // one can meet are the run with x within its interval, and parallel
    // edges can only meet their followers on the same line that start
    // before they end.
    auto byLine = [](Line* lines, int count) {
        for (int i = 1; i < count; ++i) {
            const Line e = lines[i];
            int k = i;
            for (; k > 0 && (lines[k - 1].at > e.at || (lines[k - 1].at == e.at && lines[k - 1].lo > e.lo)); --k)
                lines[k] = lines[k - 1];
            lines[k] = e;
        }
    };
    byLine(flat, flatCount);
    byLine(upright, uprightCount);

    // Pairs sharing an end point: every pair of neighbouring edges does (at
    // their common corner, and only there); any further pair shares a corner
    // of two different positions in the boundaries.
    int sharingEnds = 0;
    bool meet = false;
    // A horizontal and a vertical edge: they have the one point (x of the
    // vertical, y of the horizontal) in common when it lies on both, and meet
    // unless it is an end of both.
    for (int i = 0; i < flatCount; ++i) {
        const Line e = flat[i];
        int j = 0;
        while (j < uprightCount && upright[j].at < e.lo)
            ++j;
        for (; j < uprightCount && upright[j].at <= e.hi; ++j) {
            const Line f = upright[j];
            if (!(e.at >= f.lo && e.at <= f.hi))
                continue;
            const bool atEnds = ((f.at == e.lo) | (f.at == e.hi)) & ((e.at == f.lo) | (e.at == f.hi));
            meet |= !atEnds;
            sharingEnds += atEnds;
        }
    }
    // Parallel edges only meet on one line. Without a shared end they meet
    // where their intervals overlap (touching included); with one they
    // overlap when they leave it the same way, that is when exactly one of
    // their low and high ends agree (both agreeing is one segment run both
    // ways).
    auto parallel = [&](const Line* lines, int count) {
        for (int i = 0; i < count; ++i) {
            const Line e = lines[i];
            for (int j = i + 1; j < count && lines[j].at == e.at && lines[j].lo <= e.hi; ++j) {
                const Line f = lines[j];
                const bool sameLo = e.lo == f.lo, sameHi = e.hi == f.hi;
                const bool endShared = sameLo | sameHi | (e.lo == f.hi) | (e.hi == f.lo);
                meet |= endShared ? sameLo != sameHi : true;
                sharingEnds += endShared;
            }
        }
    };
    parallel(flat, flatCount);
    parallel(upright, uprightCount);

    found = SweepFindings{};
    found.edgesMeet = meet;
    found.sharedCorners = !meet && sharingEnds > total;
    return true;
}

SweepFindings sweepEdges(const Ring* rings, size_t ringCount)
{
    SweepFindings found;
    if (rectilinearFindings(rings, ringCount, found))
        return found;
    return sweepEdgesInGeneral(rings, ringCount);
}

SweepFindings sweepEdgesInGeneral(const Ring* rings, size_t ringCount)
{
    if (ringCount == 1 && convexOnce(rings[0]))
        return SweepFindings{};

    size_t total = 0;
    for (size_t r = 0; r < ringCount; ++r)
        total += static_cast<size_t>(std::max(rings[r].count, 0));
    if (total <= kPairwiseEdges)
        return pairwise(rings, ringCount);

    SweepFindings found;
    std::vector<SweepEdge> edges;
    std::vector<Corner> corners;
    edges.reserve(total);
    corners.reserve(total);
    for (size_t r = 0; r < ringCount; ++r) {
        const Ring& ring = rings[r];
        const int n = ring.count;
        const int base = static_cast<int>(edges.size());
        for (int i = 0; i < n; ++i) {
            edges.push_back(edgeOf(ring, i));
            corners.push_back(Corner{ring.points[i].x, ring.points[i].y, &ring.points[i], base + (i == 0 ? n - 1 : i - 1), base + i});
        }
    }
    std::sort(corners.begin(), corners.end(),
              [](const Corner& a, const Corner& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });

    NodePool pool;
    EdgeSet active{BelowOnSweepLine{}, PoolAllocator<SweepEdge>(&pool)};
    std::vector<EdgeSet::iterator> entry(edges.size(), active.end());

    auto insert = [&](int e) {
        const EdgeSet::iterator it = active.insert(edges[static_cast<size_t>(e)]);
        entry[static_cast<size_t>(e)] = it;
        if (it != active.begin() && meet(*std::prev(it), *it))
            return false;
        const EdgeSet::iterator after = std::next(it);
        return !(after != active.end() && meet(*it, *after));
    };
    auto remove = [&](int e) {
        const EdgeSet::iterator it = entry[static_cast<size_t>(e)];
        if (it == active.end())
            return true;
        entry[static_cast<size_t>(e)] = active.end();
        const EdgeSet::iterator after = active.erase(it);
        return after == active.begin() || after == active.end() || !meet(*std::prev(after), *after);
    };

    for (size_t g = 0; g < corners.size();) {
        size_t end = g + 1;
        while (end < corners.size() && corners[end].x == corners[g].x && corners[end].y == corners[g].y)
            ++end;
        if (end - g > 1)
            found.sharedCorners = true;
        // Edges ending here leave first, then the edges starting here enter;
        // a zero-length edge enters and leaves at once.
        for (size_t c = g; c < end; ++c) {
            for (int e : {corners[c].edgeBefore, corners[c].edgeAfter}) {
                const SweepEdge& edge = edges[static_cast<size_t>(e)];
                if (edge.right == corners[c].p && !edge.left->samePoint(*edge.right) && !remove(e)) {
                    found.edgesMeet = true;
                    return found;
                }
            }
        }
        for (size_t c = g; c < end; ++c) {
            const int e = corners[c].edgeAfter;
            for (int f : {corners[c].edgeBefore, e}) {
                const SweepEdge& edge = edges[static_cast<size_t>(f)];
                if (edge.left != corners[c].p)
                    continue;
                const bool zeroLength = edge.left->samePoint(*edge.right);
                if (zeroLength && f != e)
                    continue;  // entered once, from the corner it starts at
                if (!insert(f) || (zeroLength && !remove(f))) {
                    found.edgesMeet = true;
                    return found;
                }
            }
        }
        g = end;
    }
    return found;
}

}  // namespace partition_sweep
