// Edge-crossing sweep over closed boundaries and other input checks shared
// by the partition operations (not part of the public partition interface).
#pragma once

#include "PolygonPartition.h"

#include <cstddef>

namespace partition_sweep {

// A closed boundary: count points, edge i from point i to point (i + 1) % count.
struct Ring
{
    const PartitionPoint* points = nullptr;
    int count = 0;
};

struct SweepFindings
{
    bool edgesMeet = false;      // two edges meet by PolygonPartition::intersects
    bool sharedCorners = false;  // two corners anywhere are the same point
};

// Sweep line over all edges of the rings in O(n log n): edges are kept in an
// ordered set along the sweep line and only neighbours in that order are
// tested, so the first meeting pair is found without testing all pairs.
// Coordinates must be finite.
SweepFindings sweepEdges(const Ring* rings, size_t ringCount);

// The same findings for a few boundaries (up to 24 edges in all) whose edges
// all run horizontally or vertically, by comparing intervals only; false
// (found untouched) for other boundaries, and for coordinates so large or so
// small that the products of the general test could overflow or underflow.
// sweepEdges tries it first.
bool rectilinearFindings(const Ring* rings, size_t ringCount, SweepFindings& found);
// sweepEdges without that first try.
SweepFindings sweepEdgesInGeneral(const Ring* rings, size_t ringCount);

// PolygonPartition::isValidRegion, also telling whether two corners of the
// region are the same point (then the region may touch itself there).
bool validRegion(const PartitionPolygonList& polys, bool& sharedCorners);

// Number of points left once runs of equal points are collapsed (as in
// PolygonPartition::withoutRepeatedPoints), without copying them.
int pointsWithoutRepeats(const PartitionPolygon& poly);
// The same count, or -1 when a coordinate is not finite: both input checks
// in one pass.
int finitePointsWithoutRepeats(const PartitionPolygon& poly);

// Whether some corner turns straight back over the edge before it (a needle).
bool hasNeedle(const Ring& ring);

}  // namespace partition_sweep
