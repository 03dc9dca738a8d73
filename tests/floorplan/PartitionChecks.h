// Checks shared by the partition tests: what every triangulation and every
// convex partition of a region must satisfy.
#pragma once

#include "PolygonGenerators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace checks {

inline std::set<std::pair<double, double>> cornerSet(const PartitionPolygonList& region)
{
    std::set<std::pair<double, double>> corners;
    for (const PartitionPolygon& p : region) {
        for (const PartitionPoint& q : p.points())
            corners.insert({q.x, q.y});
    }
    return corners;
}

inline double scaleOf(const PartitionPolygonList& region)
{
    double s = 1.0;
    for (const PartitionPolygon& p : region) {
        for (const PartitionPoint& q : p.points())
            s = std::max(s, std::max(std::fabs(q.x), std::fabs(q.y)));
    }
    return s;
}

// Pieces tile the region: every corner is a corner of the region, no piece is
// inverted, the areas add up to the region's, and every piece's centroid
// lies inside the region. With `convex`, every piece is convex as well.
inline ::testing::AssertionResult tiles(const PartitionPolygonList& region, const PartitionPolygonList& pieces,
                                        bool convex)
{
    const auto corners = cornerSet(region);
    const double scale = scaleOf(region);
    const double areaTolerance = 1e-9 * scale * scale;
    double sum = 0.0;
    int index = 0;
    for (const PartitionPolygon& piece : pieces) {
        std::ostringstream where;
        where << "piece " << index++ << " of " << pieces.size();
        const int n = piece.getNumPoints();
        if (n < 3)
            return ::testing::AssertionFailure() << where.str() << " has " << n << " points";
        double cx = 0.0, cy = 0.0;
        for (const PartitionPoint& q : piece.points()) {
            if (!corners.count({q.x, q.y}))
                return ::testing::AssertionFailure()
                       << where.str() << " has corner (" << q.x << ", " << q.y << ") not in the region";
            cx += q.x / n;
            cy += q.y / n;
        }
        const double area = 0.5 * piece.doubleSignedArea();
        if (area < -areaTolerance)
            return ::testing::AssertionFailure() << where.str() << " is inverted (area " << area << ")";
        if (convex) {
            for (int i = 0; i < n; ++i) {
                if (PolygonPartition::isReflex(piece[(i + n - 1) % n], piece[i], piece[(i + 1) % n]))
                    return ::testing::AssertionFailure() << where.str() << " is not convex at corner " << i;
            }
        }
        if (area > areaTolerance) {
            // Points strictly inside the piece: its centroid when convex,
            // otherwise the centroids of its ear-clipped triangles.
            std::vector<std::pair<double, double>> probes;
            if (convex || n == 3) {
                probes.push_back({cx, cy});
            } else {
                PartitionPolygonList ears;
                if (!PolygonPartition::Triangulate_EC(piece, ears))
                    return ::testing::AssertionFailure() << where.str() << " is not a simple polygon";
                for (const PartitionPolygon& t : ears)
                    probes.push_back({(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3});
            }
            for (const auto& probe : probes) {
                if (!polygen::regionContains(region, probe.first, probe.second))
                    return ::testing::AssertionFailure() << where.str() << " lies outside the region";
            }
        }
        sum += area;
    }
    const double expected = polygen::enclosedArea(region);
    if (std::fabs(sum - expected) > 1e-9 * std::max(1.0, std::fabs(expected)) + areaTolerance)
        return ::testing::AssertionFailure() << "areas sum to " << sum << ", region has " << expected;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult isTriangulation(const PartitionPolygonList& region,
                                                  const PartitionPolygonList& triangles)
{
    const int expected = polygen::totalPoints(region) - 2 + 2 * polygen::holeCount(region);
    if (static_cast<int>(triangles.size()) != expected)
        return ::testing::AssertionFailure() << triangles.size() << " triangles, expected " << expected;
    for (const PartitionPolygon& t : triangles) {
        if (t.getNumPoints() != 3)
            return ::testing::AssertionFailure() << "a piece of " << t.getNumPoints() << " points";
    }
    return tiles(region, triangles, false);
}

inline double perimeter(const PartitionPolygon& p)
{
    double sum = 0.0;
    const int n = p.getNumPoints();
    for (int i = 0; i < n; ++i) {
        const PartitionPoint d = p[(i + 1) % n] - p[i];
        sum += std::sqrt(d.x * d.x + d.y * d.y);
    }
    return sum;
}

// Total length of the diagonals a triangulation of a polygon adds: every
// diagonal is an edge of two triangles, every polygon edge of one.
inline double diagonalLength(const PartitionPolygon& poly, const PartitionPolygonList& triangles)
{
    double sum = 0.0;
    for (const PartitionPolygon& t : triangles)
        sum += perimeter(t);
    return (sum - perimeter(poly)) / 2.0;
}

// The x and y of every point, polygon by polygon, for exact comparisons.
inline std::vector<std::vector<double>> xyOf(const PartitionPolygonList& list)
{
    std::vector<std::vector<double>> out;
    for (const PartitionPolygon& poly : list) {
        std::vector<double> xy;
        for (const PartitionPoint& p : poly.points()) {
            xy.push_back(p.x);
            xy.push_back(p.y);
        }
        out.push_back(xy);
    }
    return out;
}

inline PartitionPolygonList single(const PartitionPolygon& poly)
{
    return PartitionPolygonList{poly};
}

}  // namespace checks
