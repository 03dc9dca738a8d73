// Small plans whose geometry is easy to work out by hand, shared by the
// house generation tests and the render test.
#pragma once

#include "HousePlan.h"

namespace housetest {

inline std::vector<PlanPointF> closedOutline(std::initializer_list<PlanPointF> points)
{
    std::vector<PlanPointF> out(points);
    out.push_back(out.front());
    return out;
}

// An L-shaped flat at the default scale (1 plan pixel = 1 cm): the long arm
// 6 m x 3 m, the short arm 3 m x 2 m below its left half. A door 1 m wide in
// the top wall from x = 2 m to 3 m, a window 1 m wide in the right wall from
// z = 2 m to 3 m.
inline ZelHouse::HousePlan lShapedFlat()
{
    ZelHouse::HousePlan plan;
    ZelHouse::PlanRoom room;
    room.name = "houseManualMesh_Polygon_2";
    room.outline = closedOutline({{100, 100}, {700, 100}, {700, 400}, {400, 400}, {400, 600}, {100, 600}});
    ZelHouse::PlanOpening door;
    door.kind = ZelHouse::kDoor;
    door.name = "houseManualMesh_Door_3";
    door.corners = {{{200, 90}, {300, 90}, {300, 110}, {200, 110}}};
    ZelHouse::PlanOpening window;
    window.kind = ZelHouse::kWindow;
    window.name = "houseManualMesh_Win_4";
    window.corners = {{{690, 200}, {690, 300}, {710, 300}, {710, 200}}};
    room.openings = {door, window};
    plan.rooms.push_back(room);
    return plan;
}

} // namespace housetest
