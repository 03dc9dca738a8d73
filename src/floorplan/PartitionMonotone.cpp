// Triangulation through y-monotone pieces: a plane sweep from the highest
// point down adds diagonals at split and merge vertices, then every piece is
// triangulated with a stack in one pass.
//
// Memory layout matters on large boundaries: the sweep order is sorted on
// copies of the coordinates (no indirect reads per comparison), the edges
// crossing the sweep line hold x and y only and live in one node pool, and
// each vertex keeps its sweep state in one record.
#include "PolygonPartition.h"
#include "PartitionSweep.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>

namespace {

typedef PolygonPartition PP;

// a lies below b in the sweep order.
bool below(const PartitionPoint& a, const PartitionPoint& b)
{
    if (a.y < b.y)
        return true;
    return a.y == b.y && a.x < b.x;
}

enum VertexKind { Regular = 0, Start = 1, End = 2, Split = 3, Merge = 4 };

struct SweepVertex
{
    PartitionPoint p;
    int previous = -1;
    int next = -1;
};

struct XY
{
    double x;
    double y;
};

// PolygonPartition::isConvex on x and y, with the same arithmetic.
inline bool convex(const XY& p1, const XY& p2, const XY& p3)
{
    return (p3.y - p1.y) * (p2.x - p1.x) - (p3.x - p1.x) * (p2.y - p1.y) > 0.0;
}

// An edge crossing the sweep line, named by the vertex it was inserted with.
struct SweepEdge
{
    int index;
    XY p1;
    XY p2;
};

bool isHorizontal(const SweepEdge& e)
{
    return e.p1.y == e.p2.y;
}

// e before f: e lies to the left of f.
struct EdgeOrder
{
    bool operator()(const SweepEdge& e, const SweepEdge& f) const
    {
        if (isHorizontal(f)) {
            if (isHorizontal(e))
                return e.p1.y < f.p1.y;
            return convex(e.p1, e.p2, f.p1);
        }
        if (isHorizontal(e))
            return !convex(f.p1, f.p2, e.p1);
        if (e.p1.y < f.p1.y)
            return !convex(f.p1, f.p2, e.p1);
        return convex(e.p1, e.p2, f.p1);
    }
};

// Nodes of one size handed out from large blocks and reused last freed
// first, so the edge set stays in a few contiguous stretches of memory.
// Requests of another size or count go to the heap.
class NodePool
{
public:
    void* allocate(std::size_t bytes)
    {
        if (mNodeSize == 0)
            mNodeSize = std::max(bytes, sizeof(Free));
        if (bytes != mNodeSize)
            return ::operator new(bytes);
        if (mFree) {
            Free* node = mFree;
            mFree = node->next;
            return node;
        }
        if (mUsed == mBlockNodes) {
            mBlockNodes = mBlocks.empty() ? 256 : mBlockNodes * 2;
            mBlocks.emplace_back(new char[mBlockNodes * mNodeSize]);
            mUsed = 0;
        }
        return mBlocks.back().get() + mNodeSize * mUsed++;
    }
    void deallocate(void* p, std::size_t bytes) noexcept
    {
        if (bytes != mNodeSize) {
            ::operator delete(p);
            return;
        }
        Free* node = static_cast<Free*>(p);
        node->next = mFree;
        mFree = node;
    }

private:
    struct Free
    {
        Free* next;
    };
    std::vector<std::unique_ptr<char[]>> mBlocks;
    std::size_t mNodeSize = 0;
    std::size_t mBlockNodes = 0;
    std::size_t mUsed = 0;
    Free* mFree = nullptr;
};

template <class T>
struct PoolAllocator
{
    typedef T value_type;

    explicit PoolAllocator(NodePool& pool) noexcept : pool(&pool) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& o) noexcept : pool(o.pool)
    {
    }
    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "nodes come from plain new blocks");
        return n == 1 ? static_cast<T*>(pool->allocate(sizeof(T))) : static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1)
            pool->deallocate(p, sizeof(T));
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const PoolAllocator<U>& o) const noexcept
    {
        return pool == o.pool;
    }
    template <class U>
    bool operator!=(const PoolAllocator<U>& o) const noexcept
    {
        return pool != o.pool;
    }

    NodePool* pool;
};

class MonotoneSweep
{
public:
    MonotoneSweep() : mEdges(EdgeOrder(), PoolAllocator<SweepEdge>(mPool)) {}
    bool run(const PartitionPolygonList& polys, PartitionPolygonList& pieces);

private:
    // A multiset: edges the order holds equivalent (edges from a shared
    // corner) still get an entry each, so erasing one never frees another's.
    typedef std::multiset<SweepEdge, EdgeOrder, PoolAllocator<SweepEdge>> EdgeSet;

    // The sweep state of a vertex. The edge fields belong to the edge that
    // starts at the vertex when it was inserted with it.
    struct VertexState
    {
        int kind;
        // The index naming the edge that starts at the vertex (-1 for none);
        // copies made by a diagonal share the edge of their original.
        int edgeOf;
        int anchor;
        bool live;  // the edge named by this vertex is in the set
        EdgeSet::iterator entry;
    };

    // Adds the diagonal a-b and returns the new copy of a, or -1 when it cannot.
    int addDiagonal(int a, int b);
    void insertEdge(int from, int anchor);
    bool removeEdgeOf(int v);
    bool anchorOfEdgeOf(int v, int& anchor) const;
    bool edgeLeftOf(int v, int& edgeIndex) const;
    bool isMergeVertex(int v) const { return v >= 0 && mState[static_cast<size_t>(v)].kind == Merge; }
    XY xyOf(int v) const
    {
        const PartitionPoint& p = mVerts[static_cast<size_t>(v)].p;
        return XY{p.x, p.y};
    }

    NodePool mPool;  // before the set: the set's nodes go back to it
    std::vector<SweepVertex> mVerts;
    std::vector<VertexState> mState;
    EdgeSet mEdges;
};

int MonotoneSweep::addDiagonal(int a, int b)
{
    // A diagonal from a vertex to itself would break the cycles of next
    // links; it only arises from input that is not a simple polygon.
    if (a == b || a < 0 || b < 0)
        return -1;
    const int a2 = static_cast<int>(mVerts.size());
    const int b2 = a2 + 1;
    mVerts.push_back(mVerts[static_cast<size_t>(a)]);
    mVerts.push_back(mVerts[static_cast<size_t>(b)]);
    for (int copy : {a, b}) {
        const VertexState& original = mState[static_cast<size_t>(copy)];
        mState.push_back(VertexState{original.kind, original.edgeOf, -1, false, mEdges.end()});
    }

    SweepVertex& va = mVerts[static_cast<size_t>(a)];
    SweepVertex& vb = mVerts[static_cast<size_t>(b)];
    SweepVertex& va2 = mVerts[static_cast<size_t>(a2)];
    SweepVertex& vb2 = mVerts[static_cast<size_t>(b2)];
    va2.next = va.next;
    vb2.next = vb.next;
    mVerts[static_cast<size_t>(va.next)].previous = a2;
    mVerts[static_cast<size_t>(vb.next)].previous = b2;
    va.next = b2;
    vb2.previous = a;
    vb.next = a2;
    va2.previous = b;
    return a2;
}

void MonotoneSweep::insertEdge(int from, int anchor)
{
    const size_t f = static_cast<size_t>(from);
    const SweepEdge e{from, xyOf(from), xyOf(mVerts[f].next)};
    VertexState& state = mState[f];
    state.entry = mEdges.insert(e);
    state.live = true;
    state.anchor = anchor;
    state.edgeOf = from;
}

bool MonotoneSweep::anchorOfEdgeOf(int v, int& anchor) const
{
    const int e = mState[static_cast<size_t>(v)].edgeOf;
    if (e < 0 || !mState[static_cast<size_t>(e)].live)
        return false;
    anchor = mState[static_cast<size_t>(e)].anchor;
    return true;
}

bool MonotoneSweep::removeEdgeOf(int v)
{
    const int e = mState[static_cast<size_t>(v)].edgeOf;
    if (e < 0 || !mState[static_cast<size_t>(e)].live)
        return false;
    VertexState& state = mState[static_cast<size_t>(e)];
    mEdges.erase(state.entry);
    state.entry = mEdges.end();  // never keep an erased entry's iterator
    state.live = false;
    return true;
}

bool MonotoneSweep::edgeLeftOf(int v, int& edgeIndex) const
{
    const XY p = xyOf(v);
    auto it = mEdges.lower_bound(SweepEdge{-1, p, p});
    if (it == mEdges.begin())
        return false;
    --it;
    edgeIndex = it->index;
    return true;
}

bool MonotoneSweep::run(const PartitionPolygonList& polys, PartitionPolygonList& pieces)
{
    size_t total = 0;
    for (const PartitionPolygon& poly : polys)
        total += poly.points().size();
    // Every diagonal adds two vertices; a simple region gets fewer than
    // one diagonal per vertex.
    mVerts.reserve(3 * total);
    mState.reserve(3 * total);
    for (const PartitionPolygon& poly : polys) {
        const int base = static_cast<int>(mVerts.size());
        const int n = poly.getNumPoints();
        for (int i = 0; i < n; ++i) {
            SweepVertex v;
            v.p = poly[i];
            v.previous = base + (i + n - 1) % n;
            v.next = base + (i + 1) % n;
            mVerts.push_back(v);
        }
    }
    const int inputCount = static_cast<int>(mVerts.size());
    mState.assign(total, VertexState{Regular, -1, -1, false, mEdges.end()});

    // The sweep order, from the top down. The keys carry their coordinates;
    // the comparisons are those of the vertices themselves, so the order
    // (ties included) is the one sorting vertex numbers would give.
    struct Key
    {
        double y;
        double x;
        int vertex;
    };
    std::vector<Key> keys(total);
    for (size_t i = 0; i < total; ++i)
        keys[i] = Key{mVerts[i].p.y, mVerts[i].p.x, static_cast<int>(i)};
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // below(b, a)
        if (b.y < a.y)
            return true;
        return b.y == a.y && b.x < a.x;
    });
    std::vector<int> order(total);
    for (size_t i = 0; i < total; ++i)
        order[i] = keys[i].vertex;
    std::vector<Key>().swap(keys);

    for (int v = 0; v < inputCount; ++v) {
        const SweepVertex& sv = mVerts[static_cast<size_t>(v)];
        const PartitionPoint& prev = mVerts[static_cast<size_t>(sv.previous)].p;
        const PartitionPoint& next = mVerts[static_cast<size_t>(sv.next)].p;
        int& kind = mState[static_cast<size_t>(v)].kind;
        if (below(prev, sv.p) && below(next, sv.p))
            kind = PP::isConvex(next, prev, sv.p) ? Start : Split;
        else if (below(sv.p, prev) && below(sv.p, next))
            kind = PP::isConvex(next, prev, sv.p) ? End : Merge;
        else
            kind = Regular;
    }

    for (int v : order) {
        int w = v;
        const int prev = mVerts[static_cast<size_t>(v)].previous;
        int anchor = -1;
        int left = -1;
        switch (mState[static_cast<size_t>(v)].kind) {
        case Start:
            insertEdge(v, v);
            break;
        case End:
            if (!anchorOfEdgeOf(prev, anchor))
                return false;
            if (isMergeVertex(anchor) && addDiagonal(v, anchor) < 0)
                return false;
            removeEdgeOf(prev);
            break;
        case Split:
            if (!edgeLeftOf(v, left))
                return false;
            w = addDiagonal(v, mState[static_cast<size_t>(left)].anchor);
            if (w < 0)
                return false;
            mState[static_cast<size_t>(left)].anchor = v;
            insertEdge(w, w);
            break;
        case Merge:
            if (!anchorOfEdgeOf(prev, anchor))
                return false;
            if (isMergeVertex(anchor) && (w = addDiagonal(v, anchor)) < 0)
                return false;
            removeEdgeOf(prev);
            if (!edgeLeftOf(v, left))
                return false;
            anchor = mState[static_cast<size_t>(left)].anchor;
            if (isMergeVertex(anchor) && addDiagonal(w, anchor) < 0)
                return false;
            mState[static_cast<size_t>(left)].anchor = w;
            break;
        default:
            if (below(mVerts[static_cast<size_t>(v)].p, mVerts[static_cast<size_t>(prev)].p)) {
                if (!anchorOfEdgeOf(prev, anchor))
                    return false;
                if (isMergeVertex(anchor) && (w = addDiagonal(v, anchor)) < 0)
                    return false;
                removeEdgeOf(prev);
                // The copy w carries the boundary on downwards; a later
                // diagonal to this anchor must join w's piece, not the one
                // the diagonal at v has just closed.
                insertEdge(w, w);
            } else {
                if (!edgeLeftOf(v, left))
                    return false;
                anchor = mState[static_cast<size_t>(left)].anchor;
                if (isMergeVertex(anchor) && addDiagonal(v, anchor) < 0)
                    return false;
                mState[static_cast<size_t>(left)].anchor = v;
            }
            break;
        }
    }

    // Every cycle of next links is one piece, built in place in its list node.
    PartitionPolygonList found;
    std::vector<char> used(mVerts.size(), 0);
    for (size_t start = 0; start < mVerts.size(); ++start) {
        if (used[start])
            continue;
        size_t count = 0;
        size_t v = start;
        do {
            if (used[v] || count > mVerts.size())
                return false;
            used[v] = 1;
            ++count;
            v = static_cast<size_t>(mVerts[v].next);
        } while (v != start);
        found.emplace_back();
        PartitionPolygon& piece = found.back();
        piece.init(static_cast<int>(count));
        v = start;
        for (size_t i = 0; i < count; ++i) {
            piece[static_cast<int>(i)] = mVerts[v].p;
            v = static_cast<size_t>(mVerts[v].next);
        }
    }
    pieces.splice(pieces.end(), found);
    return true;
}

}  // namespace

namespace {

// The split, telling whether two corners of the region are the same point.
bool splitRegion(const PartitionPolygonList& polys, PartitionPolygonList& pieces, bool& sharedCorners)
{
    PartitionPolygonList region;
    for (const PartitionPolygon& poly : polys) {
        if (!PP::hasFiniteCoordinates(poly))
            return false;
        region.push_back(PP::withoutRepeatedPoints(poly));
        if (region.back().getNumPoints() < 3)
            return false;
    }
    if (!partition_sweep::validRegion(region, sharedCorners))
        return false;
    MonotoneSweep sweep;
    return sweep.run(region, pieces);
}

// Working lists of the stack triangulation, reused from piece to piece.
struct PieceScratch
{
    std::vector<int> order;
    std::vector<int> side;
    std::vector<int> stack;
};

// Triangulates a piece without repeated points, when it is monotone in y.
bool triangulatePiece(const PartitionPolygon& piece, PartitionPolygonList& triangles, PieceScratch& scratch);

}  // namespace

bool PolygonPartition::splitMonotone(const PartitionPolygonList& polys, PartitionPolygonList& pieces)
{
    bool sharedCorners = false;
    return splitRegion(polys, pieces, sharedCorners);
}

bool PolygonPartition::triangulateMonotonePiece(const PartitionPolygon& input, PartitionPolygonList& triangles)
{
    if (!hasFiniteCoordinates(input))
        return false;
    const PartitionPolygonList piece{withoutRepeatedPoints(input)};
    bool sharedCorners = false;
    if (piece.front().getNumPoints() < 3 || !partition_sweep::validRegion(piece, sharedCorners))
        return false;
    PartitionPolygonList found;
    PieceScratch scratch;
    if (!triangulatePiece(piece.front(), found, scratch))
        return false;
    // Corners touching each other can mislead the stack: only then the
    // triangles are checked to tile the piece.
    if (sharedCorners && !isTilingOf(piece, found))
        return false;
    triangles.splice(triangles.end(), found);
    return true;
}

namespace {

bool triangulatePiece(const PartitionPolygon& piece, PartitionPolygonList& triangles, PieceScratch& scratch)
{
    const int n = piece.getNumPoints();
    if (n == 3) {
        triangles.push_back(piece);
        return true;
    }

    int top = 0, bottom = 0;
    for (int i = 1; i < n; ++i) {
        if (below(piece[top], piece[i]))
            top = i;
        if (below(piece[i], piece[bottom]))
            bottom = i;
    }
    if (top == bottom)
        return false;

    // Forward from top to bottom every step goes down, and on to top every step up.
    for (int i = top; i != bottom; i = (i + 1) % n) {
        if (!below(piece[(i + 1) % n], piece[i]))
            return false;
    }
    for (int i = bottom; i != top; i = (i + 1) % n) {
        if (!below(piece[i], piece[(i + 1) % n]))
            return false;
    }

    // Both chains merged into one order from top to bottom.
    std::vector<int>& order = scratch.order;
    std::vector<int>& side = scratch.side;
    order.assign(static_cast<size_t>(n), 0);
    side.assign(static_cast<size_t>(n), 0);
    order[0] = top;
    int left = (top + 1) % n;
    int right = (top + n - 1) % n;
    for (int pos = 1; pos < n - 1; ++pos) {
        bool takeRight;
        if (left == bottom)
            takeRight = true;
        else if (right == bottom)
            takeRight = false;
        else
            takeRight = below(piece[left], piece[right]);
        if (takeRight) {
            order[static_cast<size_t>(pos)] = right;
            side[static_cast<size_t>(right)] = -1;
            right = (right + n - 1) % n;
        } else {
            order[static_cast<size_t>(pos)] = left;
            side[static_cast<size_t>(left)] = 1;
            left = (left + 1) % n;
        }
    }
    order[static_cast<size_t>(n - 1)] = bottom;

    PartitionPolygonList found;
    auto emit = [&](int a, int b, int c) { found.emplace_back(piece[a], piece[b], piece[c]); };
    auto sideOf = [&](int v) { return side[static_cast<size_t>(v)]; };

    std::vector<int>& stack = scratch.stack;
    stack.assign({order[0], order[1]});
    for (int i = 2; i < n - 1; ++i) {
        const int v = order[static_cast<size_t>(i)];
        if (sideOf(v) != sideOf(stack.back())) {
            for (size_t j = 0; j + 1 < stack.size(); ++j) {
                if (sideOf(v) == 1)
                    emit(stack[j + 1], stack[j], v);
                else
                    emit(stack[j], stack[j + 1], v);
            }
            stack.assign({order[static_cast<size_t>(i - 1)], v});
        } else {
            size_t t = stack.size() - 1;
            if (sideOf(v) == 1) {
                while (t > 0 && PP::isConvex(piece[v], piece[stack[t - 1]], piece[stack[t]])) {
                    emit(v, stack[t - 1], stack[t]);
                    --t;
                }
            } else {
                while (t > 0 && PP::isConvex(piece[v], piece[stack[t]], piece[stack[t - 1]])) {
                    emit(v, stack[t], stack[t - 1]);
                    --t;
                }
            }
            stack.resize(t + 1);
            stack.push_back(v);
        }
    }
    for (size_t j = 0; j + 1 < stack.size(); ++j) {
        if (sideOf(stack[j + 1]) == 1)
            emit(stack[j], stack[j + 1], bottom);
        else
            emit(stack[j + 1], stack[j], bottom);
    }

    triangles.splice(triangles.end(), found);
    return true;
}

}  // namespace

bool PolygonPartition::Triangulate_Monotone(const PartitionPolygonList& polys, PartitionPolygonList& triangles)
{
    PartitionPolygonList pieces;
    bool sharedCorners = false;
    if (!splitRegion(polys, pieces, sharedCorners))
        return false;
    PartitionPolygonList found;
    PieceScratch scratch;
    for (const PartitionPolygon& split : pieces) {
        const bool repeats = partition_sweep::pointsWithoutRepeats(split) != split.getNumPoints();
        PartitionPolygon cleaned;
        if (repeats)
            cleaned = withoutRepeatedPoints(split);
        const PartitionPolygon& piece = repeats ? cleaned : split;
        if (piece.getNumPoints() < 3 || !triangulatePiece(piece, found, scratch)) {
            triangles.splice(triangles.end(), found);  // earlier pieces' triangles stay
            return false;
        }
    }
    // The pieces of a simple region are simple and the stack cuts them
    // exactly; corners touching each other can mislead the sweep, and only
    // then the triangles are checked to tile the region.
    if (sharedCorners && !isTilingOf(polys, found))
        return false;
    triangles.splice(triangles.end(), found);
    return true;
}

bool PolygonPartition::Triangulate_Monotone(const PartitionPolygon& poly, PartitionPolygonList& triangles)
{
    PartitionPolygonList polys;
    polys.push_back(poly);
    return Triangulate_Monotone(polys, triangles);
}
