// Small geometric operations on plan coordinates shared by the plan scene
// and the house generation. None of them keeps state.
#pragma once

#include <OgreVector.h>

#include <vector>

namespace Ogre {
class ManualObject;
}

// A plan point in double precision (the plan scene's own point type converts
// to it; see the template overload of polygonOrientation below).
struct PlanPointF
{
    double x = 0.0;
    double y = 0.0;
};

// The four corners of the segment (x1, y1)-(x2, y2) moved sideways by offset,
// in the order P0.x, P0.y, P1.x, P1.y, P2.x, P2.y, P3.x, P3.y. With
// angle = (90 - asin((y1 - y2) / len) * 180 / pi) * pi / 180, P0 and P2 lie on
// the side of (dy, -dx) and P1 and P3 on the other side. A value within
// 1.1920929e-7 of zero is stored as exactly 0.
void offsetSegment(double x1, double y1, double x2, double y2, double angle, double offset, float corners[8]);

// Intersection of the infinite lines A1A2 and B1B2; exactly (0, 0) when the
// lines are parallel (or the crossing cannot be computed).
Ogre::Vector2 lineIntersection(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2,
                               float by2);

// Orientation of a closed point list (last point repeating the first): 1
// counter-clockwise, -1 clockwise, 0 degenerate. Only consecutive pairs are
// summed, so a list that is not closed has its closing edge ignored.
int polygonOrientation(const std::vector<PlanPointF>& closedPolygon);

// Same for any point type with x() and y() accessors (such as QPointF).
template <class Point>
int polygonOrientation(const std::vector<Point>& closedPolygon)
{
    std::vector<PlanPointF> points;
    points.reserve(closedPolygon.size());
    for (const Point& p : closedPolygon)
        points.push_back(PlanPointF{static_cast<double>(p.x()), static_cast<double>(p.y())});
    return polygonOrientation(points);
}

// First index whose x and y equal (x, y) exactly; false and index untouched
// when there is none.
bool findPlanPoint(const std::vector<Ogre::Vector2>& points, float x, float y, int* index);

// Index pattern of a quad section made of four vertices 0..3: 0, 1, 3, 0, 3, 2
// and, for both sides, also 0, 3, 1, 0, 2, 3.
std::vector<unsigned int> quadIndexPattern(bool bothSides);

// Appends quadIndexPattern(bothSides) to the manual object's current section.
void addQuadIndices(Ogre::ManualObject* object, bool bothSides);
