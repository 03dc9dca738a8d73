// The ear clipping of large polygons (a tournament of ears and a z-ordered
// search for blocking corners) against the plain rule it implements, and on
// the shapes where its shortcuts could go wrong: collinear corners, repeated
// points, holes and crossings.
#include "PartitionChecks.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

typedef PolygonPartition PP;
using polygen::fromXY;

// The cosine of the corner at v, squared with its sign. It orders corners as
// the cosine does, and corners with equal angles get exactly equal keys (the
// cosine from normalised vectors can differ in its last bit between them).
double angleKey(const ClipVertex& v)
{
    const double ax = v.previous->p.x - v.p.x, ay = v.previous->p.y - v.p.y;
    const double bx = v.next->p.x - v.p.x, by = v.next->p.y - v.p.y;
    const double dot = ax * bx + ay * by;
    return dot * std::fabs(dot) / ((ax * ax + ay * ay) * (bx * bx + by * by));
}

// The rule itself, one corner at a time on a working array: every corner's
// ear state comes from updateEarState, the ear with the greatest angle key
// (the first in index order on ties) is cut, and its two neighbours are
// updated.
PartitionPolygonList clipCornerByCorner(const PartitionPolygon& poly)
{
    const int n = poly.getNumPoints();
    std::vector<ClipVertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[static_cast<size_t>(i)].isActive = true;
        v[static_cast<size_t>(i)].p = poly[i];
        v[static_cast<size_t>(i)].next = &v[static_cast<size_t>((i + 1) % n)];
        v[static_cast<size_t>(i)].previous = &v[static_cast<size_t>((i + n - 1) % n)];
    }
    for (ClipVertex& c : v)
        PP::updateEarState(&c, v.data(), n);
    PartitionPolygonList out;
    for (int k = 0; k <= n - 4; ++k) {
        ClipVertex* ear = nullptr;
        for (ClipVertex& c : v) {
            if (c.isActive && c.isEar && (ear == nullptr || angleKey(c) > angleKey(*ear)))
                ear = &c;
        }
        if (ear == nullptr)
            return {};
        PartitionPolygon t;
        t.triangle(ear->previous->p, ear->p, ear->next->p);
        out.push_back(t);
        ear->isActive = false;
        ear->previous->next = ear->next;
        ear->next->previous = ear->previous;
        if (k == n - 4)
            break;
        PP::updateEarState(ear->previous, v.data(), n);
        PP::updateEarState(ear->next, v.data(), n);
    }
    for (ClipVertex& c : v) {
        if (c.isActive) {
            PartitionPolygon t;
            t.triangle(c.previous->p, c.p, c.next->p);
            out.push_back(t);
            break;
        }
    }
    return out;
}

// Rooms and combs have right angles only (exact keys, ties decided by the
// index); stars have random corners. Sizes on both sides of the switch to
// the tournament and the z-order.
TEST(EarClippingLarge, CutsTheSameTrianglesAsTheCornerByCornerRule)
{
    const struct
    {
        const char* name;
        PartitionPolygon (*make)(int, polygen::Rng&);
    } shapes[] = {
        {"room", [](int n, polygen::Rng& rng) { return polygen::room(n, rng); }},
        {"comb", [](int n, polygen::Rng& rng) { return polygen::comb(n, rng); }},
        {"star", [](int n, polygen::Rng& rng) { return polygen::star(n, rng); }},
    };
    for (const auto& shape : shapes) {
        for (int n : {12, 40, 64, 68, 100, 400, 1000}) {
            polygen::Rng rng(static_cast<unsigned>(n * 31 + 7));
            const PartitionPolygon poly = shape.make(n, rng);
            SCOPED_TRACE(std::string(shape.name) + " of " + std::to_string(poly.getNumPoints()) + " points");
            PartitionPolygonList triangles;
            ASSERT_TRUE(PP::Triangulate_EC(poly, triangles));
            const PartitionPolygonList expected = clipCornerByCorner(poly);
            ASSERT_EQ(static_cast<int>(expected.size()), poly.getNumPoints() - 2);
            EXPECT_EQ(checks::xyOf(triangles), checks::xyOf(expected));
        }
    }
}

// A regular polygon with a corner in the middle of every edge (collinear
// corners, never ears, never blocking), the same with every point given
// twice, and large regions with many holes.
TEST(EarClippingLarge, CollinearRepeatedAndHoledRegionsAreTiled)
{
    polygen::Rng rng(99);
    const PartitionPolygon circle = polygen::circle(600);
    std::vector<double> midpoints, doubled;
    for (int i = 0; i < circle.getNumPoints(); ++i) {
        const PartitionPoint& a = circle[i];
        const PartitionPoint& b = circle[(i + 1) % circle.getNumPoints()];
        midpoints.insert(midpoints.end(), {a.x, a.y, (a.x + b.x) / 2, (a.y + b.y) / 2});
        doubled.insert(doubled.end(), {a.x, a.y, a.x, a.y});
    }
    const struct
    {
        const char* name;
        PartitionPolygonList region;
        PartitionPolygonList clean;  // what the triangles must tile
    } cases[] = {
        {"circle", {polygen::circle(3000)}, {polygen::circle(3000)}},
        {"circle with collinear midpoints", {fromXY(midpoints)}, {fromXY(midpoints)}},
        {"circle with every point twice", {fromXY(doubled)}, {circle}},
        {"star with 40 holes", polygen::starWithHoles(800, 40, rng), {}},
        {"room with 150 windows", polygen::roomWithWindows(150, rng), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartitionPolygonList triangles;
        ASSERT_TRUE(PP::Triangulate_EC(c.region, triangles));
        EXPECT_TRUE(checks::isTriangulation(c.clean.empty() ? c.region : c.clean, triangles));
        for (const PartitionPolygon& t : triangles)
            ASSERT_EQ(t.getOrientation(), 1);
    }
}

// Large polygons that are not simple are refused, wherever the fault is.
TEST(EarClippingLarge, CrossingsInLargePolygonsAreRefused)
{
    polygen::Rng rng(3);
    const PartitionPolygon star = polygen::star(1500, rng);
    const int n = star.getNumPoints();
    for (int moved : {0, 700, n - 1}) {
        SCOPED_TRACE(moved);
        PartitionPolygon crossing = star;
        crossing[moved] = PartitionPoint(-3.0 * star[moved].x, -3.0 * star[moved].y);  // out through the far side
        PartitionPolygonList out;
        EXPECT_FALSE(PP::Triangulate_EC(crossing, out));

        PartitionPolygon clockwise = star;
        clockwise.invert();
        out.clear();
        EXPECT_FALSE(PP::Triangulate_EC(clockwise, out));
    }
}

}  // namespace
