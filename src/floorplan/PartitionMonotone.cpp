// Triangulation through y-monotone pieces: a plane sweep from the highest
// point down adds diagonals at split and merge vertices, then every piece is
// triangulated with a stack in one pass.
#include "PolygonPartition.h"
#include "PartitionSweep.h"

#include <algorithm>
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

// An edge crossing the sweep line, named by the vertex it was inserted with.
struct SweepEdge
{
    int index;
    PartitionPoint p1;
    PartitionPoint p2;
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
            return PP::isConvex(e.p1, e.p2, f.p1);
        }
        if (isHorizontal(e))
            return !PP::isConvex(f.p1, f.p2, e.p1);
        if (e.p1.y < f.p1.y)
            return !PP::isConvex(f.p1, f.p2, e.p1);
        return PP::isConvex(e.p1, e.p2, f.p1);
    }
};

class MonotoneSweep
{
public:
    bool run(const std::vector<PartitionPolygon>& polys, PartitionPolygonList& pieces);

private:
    // A multiset: edges the order holds equivalent (edges from a shared
    // corner) still get an entry each, so erasing one never frees another's.
    typedef std::multiset<SweepEdge, EdgeOrder> EdgeSet;

    // Adds the diagonal a-b and returns the new copy of a, or -1 when it cannot.
    int addDiagonal(int a, int b);
    void insertEdge(int from, int anchor);
    bool removeEdgeOf(int v);
    bool anchorOfEdgeOf(int v, int& anchor) const;
    bool edgeLeftOf(int v, int& edgeIndex) const;
    bool isMergeVertex(int v) const { return v >= 0 && mKind[static_cast<size_t>(v)] == Merge; }

    std::vector<SweepVertex> mVerts;
    std::vector<int> mKind;
    // Per vertex: the index naming the edge that starts at it (-1 for none);
    // copies made by a diagonal share the edge of their original.
    std::vector<int> mEdgeOf;
    // Per edge index: its anchor, its set entry and whether it is still in the set.
    std::vector<int> mAnchor;
    std::vector<EdgeSet::iterator> mEntry;
    std::vector<char> mLive;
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
        const int kind = mKind[static_cast<size_t>(copy)];
        const int edge = mEdgeOf[static_cast<size_t>(copy)];
        mKind.push_back(kind);
        mEdgeOf.push_back(edge);
        mAnchor.push_back(-1);
        mEntry.push_back(mEdges.end());
        mLive.push_back(0);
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
    SweepEdge e{from, mVerts[f].p, mVerts[static_cast<size_t>(mVerts[f].next)].p};
    mEntry[f] = mEdges.insert(e);
    mLive[f] = 1;
    mAnchor[f] = anchor;
    mEdgeOf[f] = from;
}

bool MonotoneSweep::anchorOfEdgeOf(int v, int& anchor) const
{
    const int e = mEdgeOf[static_cast<size_t>(v)];
    if (e < 0 || !mLive[static_cast<size_t>(e)])
        return false;
    anchor = mAnchor[static_cast<size_t>(e)];
    return true;
}

bool MonotoneSweep::removeEdgeOf(int v)
{
    const int e = mEdgeOf[static_cast<size_t>(v)];
    if (e < 0 || !mLive[static_cast<size_t>(e)])
        return false;
    mEdges.erase(mEntry[static_cast<size_t>(e)]);
    mEntry[static_cast<size_t>(e)] = mEdges.end();  // never keep an erased entry's iterator
    mLive[static_cast<size_t>(e)] = 0;
    return true;
}

bool MonotoneSweep::edgeLeftOf(int v, int& edgeIndex) const
{
    const PartitionPoint& p = mVerts[static_cast<size_t>(v)].p;
    auto it = mEdges.lower_bound(SweepEdge{-1, p, p});
    if (it == mEdges.begin())
        return false;
    --it;
    edgeIndex = it->index;
    return true;
}

bool MonotoneSweep::run(const std::vector<PartitionPolygon>& polys, PartitionPolygonList& pieces)
{
    size_t total = 0;
    for (const PartitionPolygon& poly : polys)
        total += poly.points().size();
    mVerts.reserve(3 * total);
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
    mKind.assign(total, Regular);
    mEdgeOf.assign(total, -1);
    mAnchor.assign(total, -1);
    mEntry.assign(total, mEdges.end());
    mLive.assign(total, 0);

    std::vector<int> order(total);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        const PartitionPoint& pa = mVerts[static_cast<size_t>(a)].p;
        const PartitionPoint& pb = mVerts[static_cast<size_t>(b)].p;
        return below(pb, pa);
    });

    for (int v = 0; v < inputCount; ++v) {
        const SweepVertex& sv = mVerts[static_cast<size_t>(v)];
        const PartitionPoint& prev = mVerts[static_cast<size_t>(sv.previous)].p;
        const PartitionPoint& next = mVerts[static_cast<size_t>(sv.next)].p;
        int& kind = mKind[static_cast<size_t>(v)];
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
        switch (mKind[static_cast<size_t>(v)]) {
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
            w = addDiagonal(v, mAnchor[static_cast<size_t>(left)]);
            if (w < 0)
                return false;
            mAnchor[static_cast<size_t>(left)] = v;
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
            anchor = mAnchor[static_cast<size_t>(left)];
            if (isMergeVertex(anchor) && addDiagonal(w, anchor) < 0)
                return false;
            mAnchor[static_cast<size_t>(left)] = w;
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
                anchor = mAnchor[static_cast<size_t>(left)];
                if (isMergeVertex(anchor) && addDiagonal(v, anchor) < 0)
                    return false;
                mAnchor[static_cast<size_t>(left)] = v;
            }
            break;
        }
    }

    // Every cycle of next links is one piece.
    PartitionPolygonList found;
    std::vector<char> used(mVerts.size(), 0);
    for (size_t start = 0; start < mVerts.size(); ++start) {
        if (used[start])
            continue;
        std::vector<PartitionPoint> points;
        size_t v = start;
        do {
            if (used[v] || points.size() > mVerts.size())
                return false;
            used[v] = 1;
            points.push_back(mVerts[v].p);
            v = static_cast<size_t>(mVerts[v].next);
        } while (v != start);
        PartitionPolygon piece;
        piece.init(static_cast<int>(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            piece[static_cast<int>(i)] = points[i];
        found.push_back(piece);
    }
    pieces.insert(pieces.end(), found.begin(), found.end());
    return true;
}

}  // namespace

namespace {

// The split, telling whether two corners of the region are the same point.
bool splitRegion(const PartitionPolygonList& polys, PartitionPolygonList& pieces, bool& sharedCorners)
{
    std::vector<PartitionPolygon> cleaned;
    for (const PartitionPolygon& poly : polys) {
        if (!PP::hasFiniteCoordinates(poly))
            return false;
        cleaned.push_back(PP::withoutRepeatedPoints(poly));
        if (cleaned.back().getNumPoints() < 3)
            return false;
    }
    PartitionPolygonList region(cleaned.begin(), cleaned.end());
    if (!partition_sweep::validRegion(region, sharedCorners))
        return false;
    MonotoneSweep sweep;
    return sweep.run(cleaned, pieces);
}

// Triangulates a piece without repeated points, when it is monotone in y.
bool triangulatePiece(const PartitionPolygon& piece, PartitionPolygonList& triangles);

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
    if (!triangulatePiece(piece.front(), found))
        return false;
    // Corners touching each other can mislead the stack: only then the
    // triangles are checked to tile the piece.
    if (sharedCorners && !isTilingOf(piece, found))
        return false;
    triangles.splice(triangles.end(), found);
    return true;
}

namespace {

bool triangulatePiece(const PartitionPolygon& piece, PartitionPolygonList& triangles)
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
    std::vector<int> order(static_cast<size_t>(n));
    std::vector<int> side(static_cast<size_t>(n), 0);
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
    auto emit = [&](int a, int b, int c) {
        PartitionPolygon t;
        t.triangle(piece[a], piece[b], piece[c]);
        found.push_back(t);
    };
    auto sideOf = [&](int v) { return side[static_cast<size_t>(v)]; };

    std::vector<int> stack{order[0], order[1]};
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
    for (const PartitionPolygon& split : pieces) {
        const bool repeats = partition_sweep::pointsWithoutRepeats(split) != split.getNumPoints();
        const PartitionPolygon piece = repeats ? withoutRepeatedPoints(split) : split;
        if (piece.getNumPoints() < 3 || !triangulatePiece(piece, found)) {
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
