// Where to look from a point inside a generated house: the level direction
// with the most room in front of it, so that a camera put there sees the
// room instead of a wall at arm's length.
#pragma once

#include "HouseSections.h"

namespace ZelHouse {

struct ViewDirection
{
    Ogre::Vector3 direction{0, 0, -1};  // level, unit length
    float freeDistance = 0.0f;          // to the first surface met; 0 when none is met
};

// Tries `samples` level directions evenly round the circle, starting at
// world -Z and turning toward +X; a direction that meets no surface counts
// as having no room (it looks out of the house). The first of equal
// distances wins.
ViewDirection openestViewDirection(const GeneratedHouse& house, const Ogre::Vector3& eye, int samples = 16);

// A place for the eye inside the house: `eye` itself when some room's floor
// lies under it; otherwise, at the same height, the middle of the floor
// triangle whose middle is nearest (the middle of the house's box can fall
// into a wall or beside an L-shaped room). `eye` when the house has no floor.
Ogre::Vector3 eyeOverFloor(const GeneratedHouse& house, const Ogre::Vector3& eye);

} // namespace ZelHouse
