// Generated simple polygons for the partition tests and benchmarks. Outer
// boundaries come counter-clockwise, holes clockwise with the hole flag set;
// every generator is deterministic for a given random engine state.
#pragma once

#include "PolygonPartition.h"

#include <random>
#include <vector>

namespace polygen {

typedef std::mt19937 Rng;

// Polygon from (x, y) pairs in the given order.
PartitionPolygon fromXY(const std::vector<double>& xy, bool hole = false);

// Star-shaped polygon of n points around (cx, cy): strictly increasing angles,
// radii between 0.35 r and r.
PartitionPolygon star(int n, Rng& rng, double r = 1000.0, double cx = 0.0, double cy = 0.0);

// Star of n points (n even, at least 6) on equal angles whose corners
// alternate between radius r and radius r / 3: n / 2 spikes, every other
// corner reflex.
PartitionPolygon twoRadiusStar(int n, double r = 1000.0);

// Regular polygon of n points on a circle of radius r around the origin.
PartitionPolygon circle(int n, double r = 1000.0);

// Comb: a base bar with teeth of random heights pointing up; n is rounded
// down to a multiple of 4 (at least 4). Many equal x and y values.
PartitionPolygon comb(int n, Rng& rng);

// Rectilinear room: columns of random height above and depth below a base
// line, on integer coordinates; n is rounded down to a multiple of 4.
PartitionPolygon room(int n, Rng& rng);

// Rectangular room with `windows` rectangular holes laid out on a grid.
PartitionPolygonList roomWithWindows(int windows, Rng& rng);

// Star polygon with `holes` small convex holes inside its inner disc.
PartitionPolygonList starWithHoles(int n, int holes, Rng& rng);

// Area enclosed (outer areas minus hole areas), from the signed areas.
double enclosedArea(const PartitionPolygonList& polys);
// Total number of points.
int totalPoints(const PartitionPolygonList& polys);
int holeCount(const PartitionPolygonList& polys);

// Whether (x, y) lies inside the region (even-odd over all boundaries).
bool regionContains(const PartitionPolygonList& polys, double x, double y);

}  // namespace polygen
