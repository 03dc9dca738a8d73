#include "ViewDirection.h"

#include <OgreMath.h>
#include <OgreRay.h>

#include <cmath>
#include <limits>

namespace ZelHouse {
namespace {

// Distance along the ray to the nearest triangle of the house, either side.
float nearestSurface(const GeneratedHouse& house, const Ogre::Ray& ray)
{
    float nearest = std::numeric_limits<float>::infinity();
    for (const RoomMesh& room : house.rooms)
        for (const Section& s : room.sections)
            for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
                const std::uint32_t a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
                if (a >= s.positions.size() || b >= s.positions.size() || c >= s.positions.size())
                    continue;
                const std::pair<bool, Ogre::Real> hit =
                    Ogre::Math::intersects(ray, s.positions[a], s.positions[b], s.positions[c], true, true);
                if (hit.first && hit.second > 0 && hit.second < nearest)
                    nearest = hit.second;
            }
    return nearest;
}

} // namespace

ViewDirection openestViewDirection(const GeneratedHouse& house, const Ogre::Vector3& eye, int samples)
{
    ViewDirection best;
    for (int i = 0; i < samples; ++i) {
        const float angle = Ogre::Math::TWO_PI * static_cast<float>(i) / static_cast<float>(samples);
        const Ogre::Vector3 direction(std::sin(angle), 0.0f, -std::cos(angle));
        const float distance = nearestSurface(house, Ogre::Ray(eye, direction));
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
            for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
                const std::uint32_t a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
                if (a >= s.positions.size() || b >= s.positions.size() || c >= s.positions.size())
                    continue;
                const Ogre::Vector3 &pa = s.positions[a], &pb = s.positions[b], &pc = s.positions[c];
                if (Ogre::Math::intersects(down, pa, pb, pc, true, true).first)
                    return eye;
                const Ogre::Vector3 middle = (pa + pb + pc) / 3.0f;
                const float distance = Ogre::Vector2(middle.x - eye.x, middle.z - eye.z).squaredLength();
                if (distance < nearestDistance) {
                    nearestDistance = distance;
                    nearest = middle;
                    anyFloor = true;
                }
            }
        }
    return anyFloor ? Ogre::Vector3(nearest.x, eye.y, nearest.z) : eye;
}

} // namespace ZelHouse
