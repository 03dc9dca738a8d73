// Plan geometry operations, the side test, the room builder's line
// intersection and roundToInt.
#include "ManualCreateRoom.h"
#include "PlanGeometry.h"
#include "RoundToInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace {

// It is short of pi by about 5.4e-8. callerAngle uses it for both the degrees and the way back, so
// the two conversions cancel for the asin part and only the right angle stays off, by about 2.7e-8
// radians.
const double kCallerPi = 3.1415926;  // as the plan code writes it

// The angle every caller of offsetSegment passes.
double callerAngle(double x1, double y1, double x2, double y2)
{
    // Must not be zero, or the division below has no meaning. The angle is a right angle minus
    // asin((y1 - y2) / len): 90 degrees for (0,0) to (10,0), 180 for straight up, 0 for straight
    // down. Left to right and right to left both give 90, so the angle alone does not tell the
    // direction of a segment.
    const double len = std::hypot(x2 - x1, y2 - y1);
    return (90.0 - std::asin((y1 - y2) / len) * 180.0 / kCallerPi) * kCallerPi / 180.0;
}

// Four corners as x, y pairs in the order offsetSegment writes them: 0 and 1 belong to the first
// end of the segment, 2 and 3 to the second. The array starts uninitialised, so offsetSegment has
// to fill all eight values before x() or y() is read.
struct Corners
{
    float c[8];
    float x(int i) const { return c[2 * i]; }
    float y(int i) const { return c[2 * i + 1]; }
};

Corners offset(double x1, double y1, double x2, double y2, double off)
{
    Corners k;
    offsetSegment(x1, y1, x2, y2, callerAngle(x1, y1, x2, y2), off, k.c);
    return k;
}

// --- offsetSegment --------------------------------------------------------

TEST(OffsetSegment, AxisAlignedSegmentsGiveExactCorners)
{
    struct Case
    {
        const char* what;
        double x1, y1, x2, y2;
        float expected[8];
    };
    // With an offset of 1 the residue of the caller's rounded pi stays
    // below float epsilon and is snapped to zero.
    const Case cases[] = {
        {"left to right", 0, 0, 10, 0, {0, -1, 0, 1, 10, -1, 10, 1}},
        {"right to left", 10, 0, 0, 0, {10, 1, 10, -1, 0, 1, 0, -1}},
        {"vertical, upwards (second formulas)", 0, 0, 0, 10, {1, 0, -1, 0, 1, 10, -1, 10}},
        {"vertical, downwards", 0, 10, 0, 0, {-1, 10, 1, 10, -1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Corners k = offset(c.x1, c.y1, c.x2, c.y2, 1);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(k.c[i], c.expected[i], 1e-5f) << "value " << i;
        // The tolerance above would also accept a leftover of 2.7e-8, so the zeros are compared
        // again exactly. This is what pins the snapping.
        for (int i = 0; i < 8; ++i) {
            if (c.expected[i] == 0.0f) {
                EXPECT_EQ(k.c[i], 0.0f) << "value " << i;
            }
        }
    }
}

TEST(OffsetSegment, ValuesWithinFloatEpsilonOfZeroAreZero)
{
    float k[8];
    // With angle and offset both 0 the first value is x1 itself, which isolates the snapping.
    // Float epsilon is about 1.19e-7: 1e-7 falls under it, 2e-7 does not, and -1.1e-7 shows that
    // the magnitude counts, not the sign.
    offsetSegment(1e-7, 3, 4, 3, 0.0, 0.0, k);
    EXPECT_EQ(k[0], 0.0f);
    offsetSegment(2e-7, 3, 4, 3, 0.0, 0.0, k);
    EXPECT_EQ(k[0], 2e-7f);
    offsetSegment(-1.1e-7, 3, 4, 3, 0.0, 0.0, k);
    EXPECT_EQ(k[0], 0.0f);
}

TEST(OffsetSegment, FirstAndThirdCornersLieOnTheSideOfDyMinusDx)
{
    // The fixed seed makes a failing case repeatable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-500, 500);
    for (int i = 0; i < 500; ++i) {
        const double x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        // Between 1 and 51, never zero, so the two sides stay distinguishable.
        const double off = 1.0 + std::fabs(coord(rng)) / 10;
        const double len = std::hypot(x2 - x1, y2 - y1);
        if (len < 1.0)
            continue;
        const Corners k = offset(x1, y1, x2, y2, off);
        // Unit normal on the side of (dy, -dx).
        const double nx = (y2 - y1) / len, ny = -(x2 - x1) / len;
        // The end each corner was moved from, in corner order; side[] below holds the sign of the
        // move along the normal.
        const double ends[4][2] = {{x1, y1}, {x1, y1}, {x2, y2}, {x2, y2}};
        const double side[4] = {1, -1, 1, -1};
        for (int c = 0; c < 4; ++c) {
            const double dx = k.x(c) - ends[c][0], dy = k.y(c) - ends[c][1];
            // Grows with the coordinates because the corners are floats, whose rounding error
            // grows with their size.
            const double tol = 1e-3 * (1.0 + std::fabs(x1) + std::fabs(x2) + std::fabs(y1) + std::fabs(y2));
            // The dot product with the unit normal is the signed distance from the end: +off for
            // corners 0 and 2, -off for 1 and 3.
            EXPECT_NEAR(dx * nx + dy * ny, side[c] * off, tol) << "corner " << c;
            // (-ny, nx) is the unit direction of the segment, so this is the part of the move
            // along it, with the sign turned. It has to vanish for the corner to sit square to its
            // end.
            EXPECT_NEAR(dx * ny - dy * nx, 0.0, tol) << "corner " << c << " moved along the segment";
        }
    }
}

// --- lineIntersection -----------------------------------------------------

TEST(LineIntersection, CrossingsOfInfiniteLines)
{
    struct Case
    {
        const char* what;
        // Two points on each line, as x1, y1, x2, y2.
        float a[4], b[4];
        float x, y;
    };
    // The points only define the lines: y = 0 and x = 5 meet at (5, 0) although neither segment
    // reaches it. Lines without a single crossing give (0, 0), which a caller cannot tell from a
    // real crossing at the origin.
    const Case cases[] = {
        {"diagonals", {0, 0, 2, 2}, {0, 2, 2, 0}, 1, 1},
        {"vertical and horizontal", {3, 0, 3, 10}, {0, 4, 10, 4}, 3, 4},
        {"beyond both segments", {0, 0, 1, 0}, {5, 5, 5, 6}, 5, 0},
        {"parallel", {0, 0, 1, 1}, {0, 1, 1, 2}, 0, 0},
        {"same line", {0, 0, 1, 1}, {2, 2, 3, 3}, 0, 0},
        {"zero-length first line", {1, 1, 1, 1}, {0, 0, 5, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ogre::Vector2 p = lineIntersection(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
    // A NaN coordinate has to end in the same (0, 0) and not spread into the result.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Ogre::Vector2 p = lineIntersection(0, 0, nan, 1, 0, 1, 1, 0);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
}

// --- polygonOrientation ---------------------------------------------------

struct QtLikePoint
{
    double px, py;
    double x() const { return px; }
    double y() const { return py; }
};

TEST(PolygonOrientation, ClosedListsAndTheIgnoredClosingEdge)
{
    struct Case
    {
        const char* what;
        std::vector<PlanPointF> points;
        int orientation;
    };
    // Signs assume y pointing up. For the triangle, the terms x1*y2 - x2*y1 are -1, 0 and 2, which
    // sum to 1. Without the repeated first point the last term is missing and the sum is -1, so
    // callers must close the list themselves.
    const Case cases[] = {
        {"counter-clockwise, closed", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, 1},
        {"clockwise, closed", {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}, -1},
        {"all on one line", {{0, 0}, {1, 1}, {2, 2}, {0, 0}}, 0},
        {"empty", {}, 0},
        {"single point", {{3, 3}}, 0},
        // Counter-clockwise triangle; left open, its closing edge would
        // have decided the sign.
        {"triangle, closed", {{2, 1}, {1, 0}, {2, 0}, {2, 1}}, 1},
        {"same triangle, not closed", {{2, 1}, {1, 0}, {2, 0}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(polygonOrientation(c.points), c.orientation);
    }
    const std::vector<QtLikePoint> qt{{0, 0}, {4, 0}, {4, 4}, {0, 0}};
    EXPECT_EQ(polygonOrientation(qt), 1) << "any point type with x() and y()";
}

// --- findPlanPoint --------------------------------------------------------

TEST(FindPlanPoint, FirstExactMatch)
{
    // The point (3, 4) is there twice so that the search has to return the lower index, 1.
    const std::vector<Ogre::Vector2> points{{1, 2}, {3, 4}, {3, 4}, {5.5f, 6}};
    struct Case
    {
        float x, y;
        bool found;
        int index;
    };
    // 4.0000005f is the next float above 4, so even the smallest difference is no match.
    const Case cases[] = {
        {1, 2, true, 0}, {3, 4, true, 1}, {5.5f, 6, true, 3},
        {3, 4.0000005f, false, -7}, {2, 1, false, -7},
    };
    for (const Case& c : cases) {
        int index = -7;
        EXPECT_EQ(findPlanPoint(points, c.x, c.y, &index), c.found);
        EXPECT_EQ(index, c.index) << "untouched when not found";
    }
    int index = -7;
    EXPECT_FALSE(findPlanPoint({}, 0, 0, &index));
    EXPECT_EQ(index, -7);
}

TEST(QuadIndices, PatternForOneAndBothSides)
{
    // With corners ordered as offsetSegment gives them, the triangles 0-1-3 and 0-3-2 share the
    // diagonal 0-3 and cover the quad. The second side repeats both with the last two indices
    // swapped, which reverses their winding.
    EXPECT_EQ(quadIndexPattern(false), (std::vector<unsigned>{0, 1, 3, 0, 3, 2}));
    EXPECT_EQ(quadIndexPattern(true), (std::vector<unsigned>{0, 1, 3, 0, 3, 2, 0, 3, 1, 0, 2, 3}));
}

// --- side of segment ------------------------------------------------------

TEST(SideOfSegment, CrossProductInsideTheBoxMinusOneOutside)
{
    struct Case
    {
        const char* what;
        float x1, y1, x2, y2, px, py;
        int result;
    };
    const float big = 1e10f;
    // The value is (x2-x1)*(py-y1) - (y2-y1)*(px-x1), cut towards zero: for (4, 6) it is 60 - 40 =
    // 20, for (5, 4.85) it is -1.5 and so -1. The box includes its edges; that of a horizontal
    // segment has no height, so points above and below both give -1. A result of -1 can therefore
    // mean outside the box or slightly right of the line.
    const Case cases[] = {
        {"first end", 0, 0, 10, 10, 0, 0, 0},
        {"second end", 0, 0, 10, 10, 10, 10, 0},
        {"middle", 0, 0, 10, 10, 5, 5, 0},
        {"left of the direction", 0, 0, 10, 10, 4, 6, 20},
        {"right of the direction", 0, 0, 10, 10, 6, 4, -20},
        {"just left: below 1 reads as on", 0, 0, 10, 10, 5, 5.05f, 0},
        {"just right: above -1 reads as on", 0, 0, 10, 10, 5, 4.95f, 0},
        {"right by 1.5: -1", 0, 0, 10, 10, 5, 4.85f, -1},
        {"on the line beyond the second end", 0, 0, 10, 10, 12, 12, -1},
        {"on the line before the first end", 0, 0, 10, 10, -1, -1, -1},
        {"horizontal segment, point above", 0, 0, 10, 0, 5, 1, -1},
        {"horizontal segment, point below", 0, 0, 10, 0, 5, -1, -1},
        {"horizontal segment, point on it", 0, 0, 10, 0, 5, 0, 0},
        {"vertical segment, point on it", 3, 0, 3, 8, 3, 2, 0},
        {"huge cross product is clamped", -big, -big, big, big, -big, big, INT_MAX},
        {"huge negative cross product is clamped", -big, -big, big, big, big, -big, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects this value, so a result left unwritten fails.
        int result = 12345;
        ZelCore::sideOfSegment(c.x1, c.y1, c.x2, c.y2, c.px, c.py, &result);
        EXPECT_EQ(result, c.result);
    }
}

TEST(SideOfSegment, NonFiniteInputIsNotOnTheSegment)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In the last row (5, 5) passes the box comparisons and the cross product is infinite, which
    // clamping alone would turn into INT_MAX. Expecting -1 means non-finite input is rejected, not
    // clamped.
    const float inputs[][6] = {
        {0, 0, 10, 10, nan, 5}, {0, 0, 10, 10, 5, nan}, {nan, 0, 10, 10, 5, 5}, {0, 0, inf, 10, 5, 5},
    };
    for (const auto& in : inputs) {
        int result = 12345;
        ZelCore::sideOfSegment(in[0], in[1], in[2], in[3], in[4], in[5], &result);
        EXPECT_EQ(result, -1);
    }
    ZelCore::sideOfSegment(0, 0, 1, 1, 0, 0, nullptr);  // no result to write: nothing happens
}

// --- intersectLines -------------------------------------------------------

TEST(IntersectLines, SinglePrecisionSlopeForm)
{
    struct Case
    {
        const char* what;
        float l[8];
        float x, y;
    };
    // A vertical line has no slope, so its x is put into the other line's equation: x = 1 in y =
    // 2x gives (1, 2), and x = 2 in y = 0.5x + 1 gives (2, 2). Each order of the two lines is
    // covered. Two verticals or equal slopes give (0, 0).
    const Case cases[] = {
        {"diagonals", {0, 0, 2, 2, 0, 2, 2, 0}, 1, 1},
        {"vertical and horizontal", {3, 0, 3, 10, 0, 4, 10, 4}, 3, 4},
        {"horizontal and vertical", {0, 4, 10, 4, 3, 0, 3, 10}, 3, 4},
        {"first vertical, second sloped", {1, 0, 1, 5, 0, 0, 2, 4}, 1, 2},
        {"second vertical, first sloped", {0, 1, 4, 3, 2, -9, 2, 9}, 2, 2},
        {"both vertical", {1, 0, 1, 5, 2, 0, 2, 5}, 0, 0},
        {"equal slopes", {0, 0, 1, 2, 0, 1, 1, 3}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ogre::Vector2 p = ZelCore::ManualCreateRoom::intersectLines(c.l[0], c.l[1], c.l[2], c.l[3], c.l[4],
                                                                          c.l[5], c.l[6], c.l[7]);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
}

// --- roundToInt -------------------------------------------------------------

TEST(RoundToInt, NearestWithHalvesUpward)
{
    struct Case
    {
        float x;
        int expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Halves go up, not away from zero: -2.5 gives -2 where std::round gives -3. 0.49999997f
    // guards against adding 0.5 in float, where the sum rounds to 1 and the result would be 1.
    // Values beyond int are clamped, since converting them directly is undefined.
    const Case cases[] = {
        {0.0f, 0},          {2.5f, 3},         {-2.5f, -2},           {-2.6f, -3},
        {-3.0f, -3},        {2.4999998f, 2},   {0.49999997f, 0},      {0.5f, 1},
        {-0.5f, 0},         {-0.50000006f, -1}, {-0.49999997f, 0},    {65535.0f, 65535},
        {0.5f * 65535, 32768}, {1e9f, 1000000000}, {-1e9f, -1000000000}, {3e9f, INT_MAX},
        {-3e9f, INT_MIN},   {inf, INT_MAX},    {-inf, INT_MIN},       {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundToInt(c.x), c.expected) << "x = " << c.x;
}

TEST(RoundToInt, AgreesWithFloorOfXPlusHalf)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-70000.0f, 70000.0f);
    for (int i = 0; i < 20000; ++i) {
        // Even steps are rounded to a multiple of one half, for example 3.3 to 3.5, because random
        // floats would seldom hit a tie.
        const float x = (i % 2) ? value(rng) : std::round(value(rng) * 2.0f) / 2.0f;  // many exact halves
        // The reference adds in double, where 0.49999997f + 0.5 stays below 1.
        EXPECT_EQ(roundToInt(x), static_cast<int>(std::floor(static_cast<double>(x) + 0.5))) << x;
    }
}

}  // namespace
