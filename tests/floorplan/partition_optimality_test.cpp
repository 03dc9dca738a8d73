// The optimal partitions against exhaustive search on small polygons.
#include "PartitionChecks.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Finds the best possible answer by brute force on small random polygons and requires the
// partitions to reach the same number. Pieces and diagonals are lists of corner indices, so only
// the geometric tests read coordinates. One search tries growing sets of diagonals until the
// pieces are convex; the other recurses over triangle apexes and adds up diagonal lengths. Both
// take their diagonals from isDiagonal, and their cost grows steeply with the corner count, which
// limits the sizes tested here.
typedef PolygonPartition PP;
typedef std::vector<int> Corners;
typedef std::pair<int, int> Diagonal;

// Diagonal test written independently of the library's own: both ends see
// each other inside their corners and the segment meets no edge.
bool isDiagonal(const PartitionPolygon& p, int i, int j)
{
    const int n = p.getNumPoints();
    // Both differences are taken round the ring, so a corner paired with itself or a neighbour is
    // refused, including 0 with n - 1.
    if ((j - i + n) % n <= 1 || (i - j + n) % n <= 1)
        return false;
    auto inCone = [&](int v, int w) { return PP::isInVertexCone(p[(v + n - 1) % n], p[v], p[(v + 1) % n], p[w]); };
    if (!inCone(i, j) || !inCone(j, i))
        return false;
    // The edges ending at i or j are tested too, so this depends on intersects not reporting a
    // mere shared end point.
    for (int k = 0; k < n; ++k) {
        if (PP::intersects(p[i], p[j], p[k], p[(k + 1) % n]))
            return false;
    }
    return true;
}

// Only a reflex corner disqualifies a piece; a straight corner passes.
bool convexPiece(const PartitionPolygon& p, const Corners& c)
{
    const size_t n = c.size();
    for (size_t i = 0; i < n; ++i) {
        if (PP::isReflex(p[c[(i + n - 1) % n]], p[c[i]], p[c[(i + 1) % n]]))
            return false;
    }
    return true;
}

// Splits the piece along the diagonals; true when every resulting piece is convex.
bool splitsIntoConvexPieces(const PartitionPolygon& p, const Corners& piece, std::vector<Diagonal> diagonals)
{
    if (diagonals.empty())
        return convexPiece(p, piece);
    const Diagonal d = diagonals.back();
    diagonals.pop_back();
    auto a = std::find(piece.begin(), piece.end(), d.first);
    auto b = std::find(piece.begin(), piece.end(), d.second);
    if (a == piece.end() || b == piece.end())
        return false;
    if (a > b)
        std::swap(a, b);
    // Both halves keep the cyclic order and contain both ends of the cut: a piece 0..5 cut by (1,
    // 4) gives 1,2,3,4 and 4,5,0,1.
    const Corners first(a, b + 1);
    Corners second(b, piece.end());
    second.insert(second.end(), piece.begin(), a + 1);
    std::vector<Diagonal> inFirst, inSecond;
    auto holds = [](const Corners& c, int v) { return std::find(c.begin(), c.end(), v) != c.end(); };
    // Each remaining diagonal must have both ends in one half. One with an end strictly on either
    // side would cross the cut, so the whole set is refused.
    for (const Diagonal& e : diagonals) {
        if (holds(first, e.first) && holds(first, e.second))
            inFirst.push_back(e);
        else if (holds(second, e.first) && holds(second, e.second))
            inSecond.push_back(e);
        else
            return false;
    }
    return splitsIntoConvexPieces(p, first, inFirst) && splitsIntoConvexPieces(p, second, inSecond);
}

// Fewest convex pieces over all sets of non-crossing diagonals.
int fewestPiecesByExhaustion(const PartitionPolygon& p)
{
    const int n = p.getNumPoints();
    std::vector<Diagonal> all;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (isDiagonal(p, i, j))
                all.push_back({i, j});
        }
    }
    Corners whole(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        whole[static_cast<size_t>(i)] = i;
    // k non-crossing diagonals give k + 1 pieces, so the first k that works is the minimum. An
    // L-shaped hexagon fails at k = 0 on its reflex corner and succeeds at k = 1 with 2 pieces.
    for (size_t k = 0; k <= all.size(); ++k) {
        std::vector<Diagonal> chosen;
        bool found = false;
        std::function<void(size_t)> choose = [&](size_t from) {
            if (found)
                return;
            if (chosen.size() == k) {
                for (size_t x = 0; x < chosen.size(); ++x) {
                    for (size_t y = x + 1; y < chosen.size(); ++y) {
                        if (PP::intersects(p[chosen[x].first], p[chosen[x].second], p[chosen[y].first],
                                           p[chosen[y].second]))
                            return;
                    }
                }
                found = splitsIntoConvexPieces(p, whole, chosen);
                return;
            }
            // Continuing after the last index taken builds each set once, in ascending order.
            for (size_t s = from; s < all.size(); ++s) {
                chosen.push_back(all[s]);
                choose(s + 1);
                chosen.pop_back();
            }
        };
        choose(0);
        if (found)
            return static_cast<int>(k) + 1;
    }
    return -1;
}

double distance(const PartitionPoint& a, const PartitionPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Least total diagonal length over all triangulations of the corner run
// first..last (by enumerating the apex of the triangle on first-last).
double shortestByExhaustion(const PartitionPolygon& p, int first, int last)
{
    if (last - first < 2)
        return 0.0;
    double best = -1.0;
    for (int k = first + 1; k < last; ++k) {
        const bool leftOk = k == first + 1 || isDiagonal(p, first, k);
        const bool rightOk = k == last - 1 || isDiagonal(p, k, last);
        if (!leftOk || !rightOk)
            continue;
        double w = shortestByExhaustion(p, first, k) + shortestByExhaustion(p, k, last);
        // A side costs something only when it is a diagonal, and it is charged once, by the
        // triangle nearer to first-last. In the unit square from 0 to 3 with k = 1, side 0-1 is
        // free and 1-3 adds about 1.414.
        if (k != first + 1)
            w += distance(p[first], p[k]);
        if (k != last - 1)
            w += distance(p[k], p[last]);
        if (best < 0.0 || w < best)
            best = w;
    }
    // A run that cannot be triangulated gets a cost that loses to any valid choice further out,
    // yet stays finite when a few are added.
    return best < 0.0 ? 1e300 : best;
}

// The search accepts straight corners, which the partition does not look for, so the two counts
// are only sure to agree when no three corners line up.
TEST(PartitionOptimality, MinPiecesMatchesExhaustiveSearchInGeneralPosition)
{
    for (int n = 4; n <= 10; ++n) {
        for (int seed = 0; seed < 12; ++seed) {
            polygen::Rng rng(static_cast<unsigned>(n * 101 + seed));
            const PartitionPolygon poly = polygen::star(n, rng);
            SCOPED_TRACE("star n=" + std::to_string(n) + " seed=" + std::to_string(seed));
            PartitionPolygonList parts;
            ASSERT_TRUE(PP::ConvexPartition_MinPieces(poly, parts));
            EXPECT_EQ(static_cast<int>(parts.size()), fewestPiecesByExhaustion(poly));
        }
    }
}

TEST(PartitionOptimality, MinLengthMatchesExhaustiveSearch)
{
    for (int n = 4; n <= 12; ++n) {
        for (int seed = 0; seed < 6; ++seed) {
            polygen::Rng rng(static_cast<unsigned>(n * 211 + seed));
            const PartitionPolygon poly = (seed % 2) ? polygen::star(n, rng) : polygen::room(n, rng);
            SCOPED_TRACE("n=" + std::to_string(n) + " seed=" + std::to_string(seed));
            PartitionPolygonList triangles;
            ASSERT_TRUE(PP::Triangulate_MinLength(poly, triangles));
            const double expected = shortestByExhaustion(poly, 0, poly.getNumPoints() - 1);
            // The tolerance is relative for long totals and absolute near zero: an expected 99
            // allows 1e-7.
            EXPECT_NEAR(checks::diagonalLength(poly, triangles), expected, 1e-9 * (1.0 + expected));
        }
    }
}

}  // namespace
