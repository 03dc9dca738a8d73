// Dynamic-programming partitions of one simple counter-clockwise polygon:
// the triangulation of least total diagonal length and the partition into
// the fewest convex pieces.
#include "PolygonPartition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <utility>

namespace {

typedef PolygonPartition PP;

double distance(const PartitionPoint& a, const PartitionPoint& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Index of the pair (i, j), i < j, in a table of n(n - 1)/2 entries.
struct PairIndex
{
    explicit PairIndex(int count) : n(static_cast<size_t>(count)) {}
    size_t operator()(int i, int j) const
    {
        // Row a starts after the n - 1, n - 2, ... entries of the rows before it. With n = 5, row
        // 0 fills slots 0 to 3, (1, 2) gets 5 - 1 + 0 = 4 and (3, 4) gets 15 - 6 + 0 = 9, the last
        // of 10. Nothing checks i < j, and b - a - 1 is unsigned, so callers must keep that order.
        const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
        return a * n - a * (a + 1) / 2 + (b - a - 1);
    }
    size_t size() const { return n * (n - 1) / 2; }
    size_t n;
};

// Whether the segment between the non-neighbouring vertices i and j lies
// inside the polygon: each end in the other's vertex cone, and no edge met.
bool isDiagonal(const PartitionPolygon& poly, int i, int j)
{
    const int n = poly.getNumPoints();
    const PartitionPoint& pi = poly[i];
    const PartitionPoint& pj = poly[j];
    if (!PP::isInVertexCone(poly[(i + n - 1) % n], pi, poly[(i + 1) % n], pj))
        return false;
    if (!PP::isInVertexCone(poly[(j + n - 1) % n], pj, poly[(j + 1) % n], pi))
        return false;
    // Edges that end at i or j are passed in as well, so this relies on PP::intersects not taking
    // a shared end point for a crossing.
    for (int k = 0; k < n; ++k) {
        if (PP::intersects(pi, pj, poly[k], poly[(k + 1) % n]))
            return false;
    }
    return true;
}

// Callers pass a < b < c, which keeps the corners in the polygon's own counter-clockwise order;
// isTilingOf rejects a piece of negative orientation.
PartitionPolygon triangleOf(const PartitionPolygon& poly, int a, int b, int c)
{
    PartitionPolygon t;
    t.triangle(poly[a], poly[b], poly[c]);
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// Minimum-length triangulation

bool PolygonPartition::Triangulate_MinLength(const PartitionPolygon& input, PartitionPolygonList& triangles)
{
    // Solves all vertex pairs from short spans to long ones, then walks the recorded splits down
    // from (0, n - 1). The time grows with the cube of n. Triangles that fail the tiling check are
    // dropped and the caller's list stays as it was.
    PartitionPolygon poly;
    if (!cleanSimplePolygon(input, poly))
        return false;
    const int n = poly.getNumPoints();
    if (n < 3)
        return false;

    struct State
    {
        // Polygon edges (i, i + 1) are not tested below and rely on these defaults: usable, at no
        // cost.
        bool usable = true;
        // Total length of the diagonals strictly inside the part from i to j. The chord (i, j)
        // itself is left out; whoever splits at it adds its length.
        double weight = 0.0;
        int best = -1;
    };
    const PairIndex at(n);
    std::vector<State> table(at.size());

    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 2; j < n; ++j)
            table[at(i, j)].usable = isDiagonal(poly, i, j);
    }
    // The closing edge (0, n - 1) was tested as if it were a diagonal, but it bounds the polygon.
    // The reset makes it usable whatever that test said, as the whole result hangs on this entry.
    table[at(0, n - 1)] = State();

    // Both halves of a split span fewer vertices than the pair itself, so rising gaps ensure they
    // are final when read.
    for (int gap = 2; gap < n; ++gap) {
        for (int i = 0; i < n - gap; ++i) {
            const int j = i + gap;
            State& s = table[at(i, j)];
            if (!s.usable)
                continue;
            int best = -1;
            double bestWeight = 0.0;
            for (int k = i + 1; k < j; ++k) {
                const State& left = table[at(i, k)];
                const State& right = table[at(k, j)];
                if (!left.usable || !right.usable)
                    continue;
                // Only diagonals cost anything; a side between neighbours is a polygon edge. In a
                // unit square, (0, 3) split at k = 1 costs 0 + 0 + 0 + 1.414, the length of
                // diagonal (1, 3). Splitting at k = 2 costs the same, and the strict comparison
                // keeps k = 1.
                const double d1 = (k == i + 1) ? 0.0 : distance(poly[i], poly[k]);
                const double d2 = (j == k + 1) ? 0.0 : distance(poly[k], poly[j]);
                const double w = left.weight + right.weight + d1 + d2;
                if (best == -1 || w < bestWeight) {
                    best = k;
                    bestWeight = w;
                }
            }
            if (best == -1)
                return false;
            s.best = best;
            s.weight = bestWeight;
        }
    }

    PartitionPolygonList found;
    std::deque<std::pair<int, int>> queue;
    queue.emplace_back(0, n - 1);
    bool complete = true;
    while (!queue.empty() && complete) {
        const int a = queue.front().first;
        const int b = queue.front().second;
        queue.pop_front();
        const int k = table[at(a, b)].best;
        if (k == -1) {
            complete = false;
            break;
        }
        found.push_back(triangleOf(poly, a, k, b));
        if (k > a + 1)
            queue.emplace_back(a, k);
        if (b > k + 1)
            queue.emplace_back(k, b);
    }
    // An early end keeps the triangles found so far, as the queue order gives them.
    const bool valid = complete && PP::isTilingOf(PartitionPolygonList{poly}, found);
    if (complete && !valid)
        return false;
    triangles.splice(triangles.end(), found);
    return valid;
}

// ---------------------------------------------------------------------------
// Minimum-piece convex partition

namespace {

typedef std::pair<int, int> SplitPair;  // (index1, index2)
// Held as long long so that adding two unreached weights cannot overflow. Each sum that includes
// an unreached part also gains at least 1, so it exceeds INT_MAX and record drops it.
const long long kUnreached = INT_MAX;

struct PieceState
{
    bool usable = true;
    // Number of diagonals kept inside the part from i to j, without (i, j) itself. The part
    // therefore has weight + 1 pieces.
    long long weight = kUnreached;
    // Equally cheap choices for the piece resting on (i, j): first is its corner next to i, second
    // its corner next to j. They are equal when that piece is a triangle. From front to back both
    // indices strictly decrease.
    std::list<SplitPair> pairs;
};

// Works in three steps: run fills the table, checkPass trims the pair lists to one consistent
// choice, and outputPass reads that choice. The trimming alters the table, so an object serves a
// single run. The polygon is held by reference and must outlive it.
class MinPieces
{
public:
    explicit MinPieces(const PartitionPolygon& poly)
        : mPoly(poly), mN(poly.getNumPoints()), mAt(mN), mTable(mAt.size()), mConvex(static_cast<size_t>(mN))
    {
    }

    bool run(PartitionPolygonList& parts);

private:
    PieceState& state(int i, int j) { return mTable[mAt(i, j)]; }
    const PartitionPoint& pt(int i) const { return mPoly[i]; }
    bool convex(int i) const { return mConvex[static_cast<size_t>(i)]; }

    void extendLeft(int i, int j, int k);
    void extendRight(int i, int j, int k);
    void record(int a, int b, long long w, int i, int j);
    bool checkPass();
    bool outputPass(PartitionPolygonList& parts);

    const PartitionPolygon& mPoly;
    const int mN;
    // Initialisation follows declaration order: mAt needs mN, and mTable needs mAt.size(), so
    // these members must keep their order.
    const PairIndex mAt;
    std::vector<PieceState> mTable;
    std::vector<bool> mConvex;
};

// Keeps the cheapest weight for (a, b) and, among ties, only the narrowest pairs. With (3, 7), (2,
// 4) listed, a tie at (5, 6) removes (3, 7), which encloses it, and leaves (5, 6), (2, 4). This
// relies on the callers trying split vertices in rising order.
void MinPieces::record(int a, int b, long long w, int i, int j)
{
    PieceState& s = state(a, b);
    if (w > s.weight)
        return;
    if (w < s.weight) {
        s.pairs.assign(1, SplitPair(i, j));
        s.weight = w;
        return;
    }
    if (!s.pairs.empty() && i <= s.pairs.front().first)
        return;
    while (!s.pairs.empty() && s.pairs.front().second >= j)
        s.pairs.pop_front();
    s.pairs.push_front(SplitPair(i, j));
}

// Tries triangle i, j, k on top of the part from i to j. If the corners at j and i both stay
// convex, diagonal (i, j) is dropped and the triangle joins the piece there; otherwise the
// diagonal stays and costs 1. A real diagonal (j, k) is always kept.
void MinPieces::extendLeft(int i, int j, int k)
{
    const PieceState& ij = state(i, j);
    if (!ij.usable)
        return;
    int top = j;
    long long w = ij.weight;
    if (k - j > 1) {
        const PieceState& jk = state(j, k);
        if (!jk.usable)
            return;
        w += jk.weight + 1;
    }
    if (j - i > 1) {
        // From the back: the frontmost pair of the run whose second vertex
        // keeps the corner at j convex towards k.
        const SplitPair* taken = nullptr;
        for (auto it = ij.pairs.rbegin(); it != ij.pairs.rend(); ++it) {
            if (PP::isReflex(pt(it->second), pt(j), pt(k)))
                break;
            taken = &*it;
        }
        if (taken == nullptr)
            w += 1;
        else if (PP::isReflex(pt(k), pt(i), pt(taken->first)))
            w += 1;
        else
            top = taken->first;
    }
    record(i, k, w, top, j);
}

// Mirror image of extendLeft: the triangle may join the piece resting on (j, k), while a real
// diagonal (i, j) always costs 1.
void MinPieces::extendRight(int i, int j, int k)
{
    const PieceState& jk = state(j, k);
    if (!jk.usable)
        return;
    int top = j;
    long long w = jk.weight;
    if (j - i > 1) {
        const PieceState& ij = state(i, j);
        if (!ij.usable)
            return;
        w += ij.weight + 1;
    }
    if (k - j > 1) {
        if (jk.pairs.empty() || PP::isReflex(pt(i), pt(j), pt(jk.pairs.front().first))) {
            w += 1;
        } else {
            // The front pair has just passed this same test, so the first round sets taken and it
            // is not null after the loop.
            const SplitPair* taken = nullptr;
            for (const SplitPair& p : jk.pairs) {
                if (PP::isReflex(pt(i), pt(j), pt(p.first)))
                    break;
                taken = &p;
            }
            if (PP::isReflex(pt(taken->second), pt(k), pt(i)))
                w += 1;
            else
                top = taken->second;
        }
    }
    record(i, k, w, j, top);
}

// Follows the chosen splits and trims the list of each part that continues its parent's piece,
// until the pair to be read agrees with the parent's. A non-convex first vertex reads the back of
// a list, a convex one the front; outputPass must use the same ends.
bool MinPieces::checkPass()
{
    std::deque<SplitPair> todo;
    todo.emplace_back(0, mN - 1);
    while (!todo.empty()) {
        const int a = todo.front().first;
        const int b = todo.front().second;
        todo.pop_front();
        if (b - a <= 1)
            continue;
        std::list<SplitPair>& pairs = state(a, b).pairs;
        if (pairs.empty())
            return false;
        if (!convex(a)) {
            const SplitPair p = pairs.back();
            const int j = p.second;
            todo.emplace_front(j, b);
            if (j - a > 1) {
                if (p.first != p.second) {
                    // The parent's piece runs on into (a, j), so the corner next to a must be the
                    // same in both. As a is not convex, this list will also be read from the back.
                    std::list<SplitPair>& sub = state(a, j).pairs;
                    while (!sub.empty() && sub.back().first != p.first)
                        sub.pop_back();
                    if (sub.empty())
                        return false;
                }
                todo.emplace_front(a, j);
            }
        } else {
            const SplitPair p = pairs.front();
            const int j = p.first;
            todo.emplace_front(a, j);
            if (b - j > 1) {
                if (p.first != p.second) {
                    std::list<SplitPair>& sub = state(j, b).pairs;
                    while (!sub.empty() && sub.front().second != p.second)
                        sub.pop_front();
                    if (sub.empty())
                        return false;
                    // The piece of (j, b) continues this one through the pair
                    // just matched. A reflex j reads its list from the back,
                    // so that pair must be its last one as well.
                    if (!convex(j)) {
                        while (sub.size() > 1 && sub.back().second != p.second)
                            sub.pop_back();
                    }
                }
                todo.emplace_front(j, b);
            }
        }
    }
    return true;
}

// Builds one piece per entry of pending. Unequal indices in a pair mean the side is no real cut,
// so that part goes to inner and adds corners to the same piece; other sides start pieces of their
// own. Nothing reaches parts if a step fails.
bool MinPieces::outputPass(PartitionPolygonList& parts)
{
    PartitionPolygonList found;
    std::deque<SplitPair> pending;
    pending.emplace_back(0, mN - 1);
    while (!pending.empty()) {
        const SplitPair diagonal = pending.front();
        pending.pop_front();
        if (diagonal.second - diagonal.first <= 1)
            continue;

        std::vector<int> corners{diagonal.first, diagonal.second};
        std::deque<SplitPair> inner{diagonal};
        while (!inner.empty()) {
            const int c = inner.front().first;
            const int d = inner.front().second;
            inner.pop_front();
            if (d - c <= 1)
                continue;
            const std::list<SplitPair>& pairs = state(c, d).pairs;
            if (pairs.empty())
                return false;
            int j;
            bool leftInner = false, rightInner = false;
            if (!convex(c)) {
                const SplitPair p = pairs.back();
                j = p.second;
                leftInner = p.first != p.second;
            } else {
                const SplitPair p = pairs.front();
                j = p.first;
                rightInner = p.first != p.second;
            }
            // Split vertices lie strictly between the pair's ends.
            if (j <= c || j >= d)
                return false;
            (leftInner ? inner : pending).emplace_back(c, j);
            (rightInner ? inner : pending).emplace_back(j, d);
            corners.push_back(j);
        }

        // Indices were gathered in split order. Rising order is the polygon's boundary order,
        // which makes the piece counter-clockwise.
        std::sort(corners.begin(), corners.end());
        PartitionPolygon piece;
        piece.init(static_cast<int>(corners.size()));
        for (size_t i = 0; i < corners.size(); ++i)
            piece[static_cast<int>(i)] = pt(corners[i]);
        found.push_back(piece);
    }
    parts.insert(parts.end(), found.begin(), found.end());
    return true;
}

bool MinPieces::run(PartitionPolygonList& parts)
{
    const int n = mN;
    for (int i = 1; i < n; ++i)
        mConvex[static_cast<size_t>(i)] = !PP::isReflex(pt(i - 1), pt(i), pt((i + 1) % n));
    // Vertex 0 counts as not convex whatever its angle. Otherwise the loops below would skip (0, n
    // - 1) when both its ends are convex, and there would be no result to read.
    mConvex[0] = false;

    for (int i = 0; i < n - 1; ++i) {
        state(i, i + 1).weight = 0;
        for (int j = i + 2; j < n; ++j)
            state(i, j).usable = isDiagonal(mPoly, i, j);
    }

    // A part of three vertices is a single triangle: no diagonals inside, and the middle vertex is
    // next to both ends.
    for (int i = 0; i + 2 < n; ++i) {
        PieceState& s = state(i, i + 2);
        if (s.usable) {
            s.weight = 0;
            s.pairs.assign(1, SplitPair(i + 1, i + 1));
        }
    }
    // Must follow the diagonal tests, which also wrote this entry; the closing edge is no diagonal
    // but has to be solved.
    state(0, n - 1).usable = true;

    for (int gap = 3; gap < n; ++gap) {
        for (int i = 0; i < n - gap; ++i) {
            if (convex(i))
                continue;
            const int k = i + gap;
            if (!state(i, k).usable)
                continue;
            if (!convex(k)) {
                for (int j = i + 1; j < k; ++j)
                    extendLeft(i, j, k);
            } else {
                // Pairs of two convex ends spanning three or more steps are left unreached, so
                // with k convex only non-convex j can help. The exception is j = k - 1, where (j,
                // k) is a polygon edge. The calls keep j rising, as record needs.
                for (int j = i + 1; j < k - 1; ++j) {
                    if (!convex(j))
                        extendLeft(i, j, k);
                }
                extendLeft(i, k - 1, k);
            }
        }
        for (int k = gap; k < n; ++k) {
            if (convex(k))
                continue;
            const int i = k - gap;
            if (!convex(i) || !state(i, k).usable)
                continue;
            extendRight(i, i + 1, k);
            for (int j = i + 2; j < k; ++j) {
                if (!convex(j))
                    extendRight(i, j, k);
            }
        }
    }

    if (!checkPass())
        return false;
    PartitionPolygonList found;
    if (!outputPass(found) || !PP::isTilingOf(PartitionPolygonList{mPoly}, found))
        return false;
    parts.splice(parts.end(), found);
    return true;
}

}  // namespace

// Appends to parts only on success. The validity check accepts a single boundary only when it runs
// counter-clockwise, which the convexity tests depend on.
bool PolygonPartition::ConvexPartition_MinPieces(const PartitionPolygon& input, PartitionPolygonList& parts)
{
    PartitionPolygon poly;
    if (!cleanSimplePolygon(input, poly))
        return false;
    // A triangle is its own single convex piece.
    if (poly.getNumPoints() == 3) {
        parts.push_back(poly);
        return true;
    }
    // Fewer than three points were rejected and triangles are done, so the table starts with at
    // least four vertices.
    MinPieces partition(poly);
    return partition.run(parts);
}
