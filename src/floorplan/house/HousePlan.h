// The floor plan as the house generation reads it: rooms with their outline
// in plan pixels, the wall lines that cut them and the doors and windows
// attached to them. The plan editor fills it from its items.
#pragma once

#include "PlanGeometry.h"

#include <array>
#include <string>
#include <vector>

namespace ZelHouse {

// Item kinds of the plan that the generation tells apart.
enum PlanKind : int {
    kRoomSquare = 0,
    kRoomRect = 1,
    kRoomPolygon = 2,
    kRoomPolygonFree = 3,
    kWallLine = 4,
    kWallLineFree = 5,
    kWindow = 7,
    kDoor = 8,
};

struct PlanOpening
{
    int kind = kDoor;             // kDoor or kWindow
    std::string name;             // unique item name
    // Outline corners in plan (scene) coordinates; 0 and 3 are the ends of
    // one jamb, 1 and 2 those of the other.
    std::array<PlanPointF, 4> corners{};
    float doorHeight = 2.1f;
    float sillHeight = 0.9f;
    float windowHeight = 1.2f;
};

struct PlanRoom
{
    std::string name;
    int kind = kRoomPolygon;
    // Closed outline (last point repeats the first), plan pixels.
    std::vector<PlanPointF> outline;
    // Wall lines attached to the room, each an open polyline.
    std::vector<std::vector<PlanPointF>> wallLines;
    std::vector<PlanOpening> openings;
    float wallHeight = 2.8f;
    bool closed = true;
};

struct HousePlan
{
    float scale = 0.01f;          // metres per plan pixel
    float textureScale = 2.0f;    // texture repeats per metre
    std::vector<PlanRoom> rooms;
};

} // namespace ZelHouse
