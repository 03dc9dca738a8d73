/*
 * Works out plan-level geometry in floating point and writes quad faces to an Ogre manual object.
 * The functions take their input as arguments and share no state, so they can be called in any
 * order. The two index functions are the exception to that independence: one builds the pattern
 * and the other feeds it to the object.
 */
#include "PlanGeometry.h"

#include <OgreManualObject.h>
#include <OgreMath.h>

#include <cmath>

void offsetSegment(double x1, double y1, double x2, double y2, double angle, double offset, float corners[8])
{
    const double r = offset * std::cos(angle);
    const double s = offset * std::sin(angle);
    double c[8];
    // With the documented angle, r is offset * (y1 - y2) / len and s is offset * |x2 - x1| / len.
    // The sign of the x direction is lost in s, so segments running left or straight up or down
    // need s negated. For (0, 0)-(10, 0) and offset 1, P0 is (0, -1) and P1 is (0, 1).
    if (x1 < x2) {
        c[0] = x1 - r; c[1] = y1 - s;
        c[2] = x1 + r; c[3] = y1 + s;
        c[4] = x2 - r; c[5] = y2 - s;
        c[6] = x2 + r; c[7] = y2 + s;
    } else {
        c[0] = x1 - r; c[1] = y1 + s;
        c[2] = x1 + r; c[3] = y1 - s;
        c[4] = x2 - r; c[5] = y2 + s;
        c[6] = x2 + r; c[7] = y2 - s;
    }
    for (int i = 0; i < 8; ++i) {
        const float value = static_cast<float>(c[i]);
        corners[i] = Ogre::Math::RealEqual(0.0f, value, 1.1920929e-7f) ? 0.0f : value;
    }
}

Ogre::Vector2 lineIntersection(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2,
                               float by2)
{
    // Parametric form: A1 + t (A2 - A1) lies on B1B2.
    const double dax = static_cast<double>(ax2) - ax1, day = static_cast<double>(ay2) - ay1;
    const double dbx = static_cast<double>(bx2) - bx1, dby = static_cast<double>(by2) - by1;
    const double denominator = dax * dby - day * dbx;
    // Also zero when either line is given by two equal points. A caller cannot tell this result
    // from a real crossing at the origin.
    if (denominator == 0.0 || !std::isfinite(denominator))
        return Ogre::Vector2(0.0f, 0.0f);
    const double t = ((static_cast<double>(bx1) - ax1) * dby - (static_cast<double>(by1) - ay1) * dbx) / denominator;
    return Ogre::Vector2(static_cast<float>(ax1 + dax * t), static_cast<float>(ay1 + day * t));
}

int polygonOrientation(const std::vector<PlanPointF>& closedPolygon)
{
    float sum = 0.0f;
    for (size_t i = 1; i < closedPolygon.size(); ++i) {
        const PlanPointF& a = closedPolygon[i - 1];
        const PlanPointF& b = closedPolygon[i];
        // The cross product is taken as b x a, so a counter-clockwise list sums to a negative
        // value: (0,0), (1,0), (1,1), (0,0) gives -0.5 and returns 1.
        sum += (a.y * b.x - b.y * a.x) * 0.5;
    }
    if (sum > 0.0f)
        return -1;
    if (sum < 0.0f)
        return 1;
    return 0;
}

bool findPlanPoint(const std::vector<Ogre::Vector2>& points, float x, float y, int* index)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].x == x && points[i].y == y) {
            if (index != nullptr)
                *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

std::vector<unsigned int> quadIndexPattern(bool bothSides)
{
    std::vector<unsigned int> indices{0, 1, 3, 0, 3, 2};
    // The same two triangles with reversed winding, so back-face culling hides neither side.
    if (bothSides)
        indices.insert(indices.end(), {0, 3, 1, 0, 2, 3});
    return indices;
}

void addQuadIndices(Ogre::ManualObject* object, bool bothSides)
{
    if (object == nullptr)
        return;
    for (unsigned int index : quadIndexPattern(bothSides))
        object->index(index);
}
