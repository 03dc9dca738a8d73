/*
 * Casts rays against the triangles of a generated house to choose a camera's place and heading.
 * The searches go through anyTriangle, whose visitor can end the walk early: nearestSurface lets
 * it run to the end because it needs the minimum, while eyeOverFloor stops at the first floor
 * triangle below the eye. The house is read and not changed, and no state is kept between calls.
 */
#include "ViewDirection.h"

#include <OgreMath.h>
#include <OgreRay.h>

#include <cmath>
#include <limits>

namespace ZelHouse {
namespace {

// Calls visit(a, b, c) for every triangle of a section whose indices are in
// range, until visit returns true; true when it did.
template <class Visit>
bool anyTriangle(const Section& s, Visit visit)
{
    // An incomplete triple at the end of the index list is ignored.
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
        const std::uint32_t a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
        if (a < s.positions.size() && b < s.positions.size() && c < s.positions.size() &&
            visit(s.positions[a], s.positions[b], s.positions[c]))
            return true;
    }
    return false;
}

// Distance along the ray to the nearest triangle of the house, either side.
float nearestSurface(const GeneratedHouse& house, const Ogre::Ray& ray)
{
    float nearest = std::numeric_limits<float>::infinity();
    for (const RoomMesh& room : house.rooms)
        for (const Section& s : room.sections)
            anyTriangle(s, [&](const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& c) {
                // The two true flags accept hits on front and back faces alike, so the winding of
                // a wall does not matter.
                const std::pair<bool, Ogre::Real> hit = Ogre::Math::intersects(ray, a, b, c, true, true);
                if (hit.first && hit.second > 0 && hit.second < nearest)
                    nearest = hit.second;
                return false;
            });
    return nearest;
}

} // namespace

ViewDirection openestViewDirection(const GeneratedHouse& house, const Ogre::Vector3& eye, int samples)
{
    ViewDirection best;
    for (int i = 0; i < samples; ++i) {
        const float angle = Ogre::Math::TWO_PI * static_cast<float>(i) / static_cast<float>(samples);
        // With 4 samples, i = 1 gives 90 degrees and the direction (1, 0, 0).
        const Ogre::Vector3 direction(std::sin(angle), 0.0f, -std::cos(angle));
        const float distance = nearestSurface(house, Ogre::Ray(eye, direction));
        // A miss is infinite and would otherwise beat every wall. If nothing is hit, or samples is
        // not positive, the default direction and distance 0 remain.
        if (std::isfinite(distance) && distance > best.freeDistance) {
            best.direction = direction;
            best.freeDistance = distance;
        }
    }
    return best;
}

Ogre::Vector3 eyeOverFloor(const GeneratedHouse& house, const Ogre::Vector3& eye)
{
    const Ogre::Ray down(eye, Ogre::Vector3::NEGATIVE_UNIT_Y);
    bool anyFloor = false;
    Ogre::Vector3 nearest = eye;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (const RoomMesh& room : house.rooms)
        for (const Section& s : room.sections) {
            // The floor of a room is its section "<room>Bottom".
            if (s.material != room.name + "Bottom")
                continue;
            // The visitor also records the nearest middle while it looks for a floor below; that
            // record carries over from room to room and is dropped once a floor is found under the
            // eye.
            const bool under =
                anyTriangle(s, [&](const Ogre::Vector3& a, const Ogre::Vector3& b, const Ogre::Vector3& c) {
                    if (Ogre::Math::intersects(down, a, b, c, true, true).first)
                        return true;
                    const Ogre::Vector3 middle = (a + b + c) / 3.0f;
                    // Squared and horizontal, which is enough for comparing: offsets of 3 and 4
                    // give 25.
                    const float distance = Ogre::Vector2(middle.x - eye.x, middle.z - eye.z).squaredLength();
                    if (distance < nearestDistance) {
                        nearestDistance = distance;
                        nearest = middle;
                        anyFloor = true;
                    }
                    return false;
                });
            if (under)
                return eye;
        }
    return anyFloor ? Ogre::Vector3(nearest.x, eye.y, nearest.z) : eye;
}

} // namespace ZelHouse
