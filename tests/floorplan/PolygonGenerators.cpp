/*
 * Builds the polygons that the partition tests run on, and measures regions so that results can be
 * compared with them. The single-polygon generators compute a flat list of x, y pairs and hand it
 * to fromXY, which turns it into a PartitionPolygon; the two region generators put the outer
 * boundary first and append the holes. Randomness comes from the engine passed in by reference, so
 * adding or reordering a draw changes the shapes made after it. The measuring functions depend on
 * the orientation and the hole flag set here, because they add signed areas and count flags.
 */
#include "PolygonGenerators.h"

#include <algorithm>
#include <cmath>

namespace polygen {

namespace {

const double kPi = 3.14159265358979323846;

double uniform(Rng& rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

int uniformInt(Rng& rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Random integer different from `previous`.
int differentFrom(Rng& rng, int lo, int hi, int previous)
{
    // Draws from a range one shorter and shifts values from `previous` upwards by one, so no retry
    // loop is needed. With 1 to 12 and previous 5, a draw of 4 stays 4, 5 becomes 6 and 11 becomes
    // 12. Needs lo < hi.
    int v = uniformInt(rng, lo, hi - 1);
    return v >= previous ? v + 1 : v;
}

double starJitter(int n)
{
    return std::min(0.4, (n / 2.0 - 1.0) * 0.4);
}

}  // namespace

PartitionPolygon fromXY(const std::vector<double>& xy, bool hole)
{
    PartitionPolygon poly;
    // The integer division drops a trailing value that has no partner.
    poly.init(static_cast<int>(xy.size() / 2));
    for (int i = 0; i < poly.getNumPoints(); ++i)
        poly[i] = PartitionPoint(xy[2 * static_cast<size_t>(i)], xy[2 * static_cast<size_t>(i) + 1]);
    poly.setHole(hole);
    return poly;
}

PartitionPolygon star(int n, Rng& rng, double r, double cx, double cy)
{
    // Angles in n equal sectors, jittered inside their sector: strictly
    // increasing, and neighbours less than half a turn apart, so the centre
    // sees every edge and the polygon is simple.
    std::vector<double> xy;
    const double sector = 2.0 * kPi / n;
    const double jitter = starJitter(n);
    for (int i = 0; i < n; ++i) {
        // With jitter 0.4 the angle falls between i + 0.1 and i + 0.9 sectors, which keeps
        // neighbours at least 0.2 sectors apart. Angle and radius are drawn in separate
        // statements, which fixes the order of the draws.
        const double a = sector * (i + uniform(rng, 0.5 - jitter, 0.5 + jitter));
        const double radius = r * uniform(rng, 0.35, 1.0);
        xy.push_back(cx + radius * std::cos(a));
        xy.push_back(cy + radius * std::sin(a));
    }
    return fromXY(xy);
}

PartitionPolygon twoRadiusStar(int n, double r)
{
    // An odd count would put two outer corners side by side where the ring closes, so 9 becomes 8.
    // Six is the least that works: the chord between two spikes then passes r / 2 from the centre,
    // outside the inner corner at r / 3, which makes that corner reflex.
    n = std::max(6, n - n % 2);
    std::vector<double> xy;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double radius = i % 2 == 0 ? r : r / 3.0;
        xy.push_back(radius * std::cos(a));
        xy.push_back(radius * std::sin(a));
    }
    return fromXY(xy);
}

PartitionPolygon circle(int n, double r)
{
    std::vector<double> xy;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        xy.push_back(r * std::cos(a));
        xy.push_back(r * std::sin(a));
    }
    return fromXY(xy);
}

PartitionPolygon comb(int n, Rng& rng)
{
    const int teeth = std::max(1, n / 4);
    std::vector<int> heights(static_cast<size_t>(teeth));
    // At least 2, so that each tooth rises above the notch floor at y = 1.
    for (int& h : heights)
        h = uniformInt(rng, 2, 9);
    std::vector<double> xy{0, 0, 2.0 * teeth - 1, 0};
    // The base runs left to right, so the teeth are walked right to left to keep the outline
    // counter-clockwise. For n = 12 the three teeth span x = 4 to 5, 2 to 3 and 0 to 1: 2 base
    // points, 6 tooth tops and 4 notch points make 12.
    for (int i = teeth - 1; i >= 0; --i) {
        const double h = heights[static_cast<size_t>(i)];
        xy.insert(xy.end(), {2.0 * i + 1, h, 2.0 * i, h});
        if (i > 0)
            xy.insert(xy.end(), {2.0 * i, 1.0, 2.0 * i - 1, 1.0});
    }
    return fromXY(xy);
}

PartitionPolygon room(int n, Rng& rng)
{
    const int columns = std::max(1, n / 4);
    std::vector<int> up(static_cast<size_t>(columns)), down(static_cast<size_t>(columns));
    int lastUp = 0, lastDown = 0;
    for (int i = 0; i < columns; ++i) {
        // Adjacent columns must differ: the end of one column and the start of the next share
        // their x, so equal heights would give two coincident corners.
        lastUp = up[static_cast<size_t>(i)] = differentFrom(rng, 1, 12, lastUp);
        lastDown = down[static_cast<size_t>(i)] = differentFrom(rng, 1, 12, lastDown);
    }
    std::vector<double> xy;
    for (int i = 0; i < columns; ++i)
        xy.insert(xy.end(), {3.0 * i, -double(down[static_cast<size_t>(i)]), 3.0 * (i + 1),
                             -double(down[static_cast<size_t>(i)])});
    for (int i = columns - 1; i >= 0; --i)
        xy.insert(xy.end(), {3.0 * (i + 1), double(up[static_cast<size_t>(i)]), 3.0 * i,
                             double(up[static_cast<size_t>(i)])});
    return fromXY(xy);
}

PartitionPolygonList roomWithWindows(int windows, Rng& rng)
{
    const int perRow = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(windows)))));
    // Rounds up: 5 windows give 3 per row and 2 rows.
    const int rows = (windows + perRow - 1) / perRow;
    const double cell = 100.0;
    const double width = perRow * cell, height = rows * cell;
    PartitionPolygonList polys;
    polys.push_back(fromXY({-10, -10, width + 10, -10, width + 10, height + 10, -10, height + 10}));
    for (int w = 0; w < windows; ++w) {
        // Offset and size add up to at most 30 + 60 = 90 of a cell of 100, so windows in
        // neighbouring cells cannot touch.
        const double x0 = (w % perRow) * cell + uniform(rng, 5, 30);
        const double y0 = (w / perRow) * cell + uniform(rng, 5, 30);
        const double x1 = x0 + uniform(rng, 20, 60), y1 = y0 + uniform(rng, 20, 60);
        // Clockwise: the hole runs the other way round.
        polys.push_back(fromXY({x0, y0, x0, y1, x1, y1, x1, y0}, true));
    }
    return polys;
}

PartitionPolygonList starWithHoles(int n, int holes, Rng& rng)
{
    const double r = 1000.0;
    PartitionPolygonList polys;
    polys.push_back(star(n, rng, r));
    // An edge between neighbours at least 0.35 r from the centre and at most
    // theta apart keeps a distance of 0.35 r cos(theta / 2) from it; holes go
    // in a grid inside a square within that disc.
    const double theta = 2.0 * kPi / n * (1.0 + 2.0 * starJitter(n));
    // For n = 8 theta is 81 degrees, so inner is about 253 and half about 179; the factor 0.95
    // keeps the holes off the boundary.
    const double inner = 0.35 * r * std::cos(theta / 2.0) * 0.95;
    const double half = inner / std::sqrt(2.0);
    const int perRow = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(holes)))));
    const double cell = 2.0 * half / perRow;
    for (int h = 0; h < holes; ++h) {
        const double cx = -half + cell * (h % perRow + 0.5);
        const double cy = -half + cell * (h / perRow + 0.5);
        // A radius of at most 0.4 cells around the cell's middle leaves a tenth of a cell free on
        // each side, so holes cannot meet.
        PartitionPolygon hole = star(uniformInt(rng, 3, 7), rng, cell * 0.4, cx, cy);
        // star() runs counter-clockwise; without the reversal enclosedArea would add the hole
        // instead of subtracting it.
        hole.invert();
        hole.setHole(true);
        polys.push_back(hole);
    }
    return polys;
}

double enclosedArea(const PartitionPolygonList& polys)
{
    double area = 0.0;
    for (const PartitionPolygon& p : polys)
        area += 0.5 * p.doubleSignedArea();
    return area;
}

int totalPoints(const PartitionPolygonList& polys)
{
    int n = 0;
    for (const PartitionPolygon& p : polys)
        n += p.getNumPoints();
    return n;
}

int holeCount(const PartitionPolygonList& polys)
{
    int h = 0;
    for (const PartitionPolygon& p : polys)
        h += p.isHole() ? 1 : 0;
    return h;
}

bool regionContains(const PartitionPolygonList& polys, double x, double y)
{
    bool inside = false;
    for (const PartitionPolygon& poly : polys) {
        const int n = poly.getNumPoints();
        for (int i = 0; i < n; ++i) {
            const PartitionPoint& a = poly[i];
            const PartitionPoint& b = poly[(i + 1) % n];
            // An edge covers its lower y but not its upper one, so a ray through a corner where
            // the boundary passes upwards or downwards counts one crossing, not two. Skipping
            // horizontal edges also avoids the division by zero below.
            if (a.y == b.y || y < std::min(a.y, b.y) || !(y < std::max(a.y, b.y)))
                continue;
            // Counts crossings to the right of the point. For the edge (4, 0) to (0, 4) at y = 2
            // the crossing is at x = 2, so a point at x = 1 toggles and one at x = 3 does not.
            if (x < a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

}  // namespace polygen
