// Generation of the 3D house from the floor plan into plain sections: the
// inner wall faces with door notches and window holes, the door and window
// casings, floor, ceiling, wall caps and the top and bottom wall strips.
#pragma once

#include "HousePlan.h"
#include "HouseSections.h"

#include <OgreVector.h>

#include <string>
#include <vector>

namespace ZelHouse {

// Angle handed to offsetSegment for the segment (x1, y1)-(x2, y2): the
// corners P0 and P2 then lie on the side of (dy, -dx). The sine is clamped
// to [-1, 1] so that rounding never yields NaN.
double sideAngle(double x1, double y1, double x2, double y2);

// Inner and outer outline of a closed room polygon, offset by the wall
// half-thickness; both counter-clockwise (positive shoelace area), point i
// belonging to polygon point i of `polygon` (the input without its closing
// point, turned counter-clockwise).
struct RoomOutlines
{
    std::vector<PlanPointF> polygon;
    std::vector<Ogre::Vector2> inner;
    std::vector<Ogre::Vector2> outer;
};

// Cleans a closed polygon (repeated consecutive points dropped) and checks
// it can be built: at least three distinct points, finite, non-zero area.
// On false `why` says what is wrong.
bool cleanRoomPolygon(const std::vector<PlanPointF>& closed, std::vector<PlanPointF>& cleaned,
                      std::string* why);

// The offset outlines of a cleaned closed polygon (see cleanRoomPolygon).
RoomOutlines computeRoomOutlines(const std::vector<PlanPointF>& closedPolygon, float halfThickness);

// The polygons a room is built from: its outline cut along each wall line
// whose two ends lie on the boundary of one of the polygons.
std::vector<std::vector<PlanPointF>> roomPolygons(const PlanRoom& room);

// Cuts the first polygon of `polygons` whose boundary holds both ends of the
// wall line in two (see the plan items); false when none does.
bool cutPolygonsAlong(std::vector<std::vector<PlanPointF>>& polygons, std::vector<PlanPointF> wall);
// Drops points equal to the point before them; true when any was dropped.
bool removeRepeatedPoints(std::vector<PlanPointF>& points);

// Everything one room polygon needs while its sections are built.
struct RoomContext
{
    const HousePlan* plan = nullptr;
    const PlanRoom* room = nullptr;
    RoomOutlines outlines;
    // One flag per opening of the room: its casing has been built.
    std::vector<bool>* revealBuilt = nullptr;
    std::vector<std::string>* log = nullptr;
};

// Whether a door's or window's outline (with its pen) touches the segment.
bool openingTouchesSegment(const PlanOpening& opening, const PlanPointF& a, const PlanPointF& b);

// Inner wall faces, one section per inner-outline edge, material
// prefix + edge number; casings of the openings met on the way.
void buildWallFaces(RoomMesh& mesh, const RoomContext& ctx, const std::string& prefix, int facing);

// Casing of one opening (16 sections).
void buildOpening(RoomMesh& mesh, const RoomContext& ctx, int kind, const Ogre::Vector2 inner[2],
                  const Ogre::Vector2 outer[2], float bottom, float top, const std::string& name);

// The two casing outlines of one face from its opening rectangle (u, h).
void casingOutlines(int kind, const std::vector<PlanPointF>& rectangle, std::vector<Ogre::Vector2>* innerLine,
                    std::vector<Ogre::Vector2>* outerLine);

// Ceiling ("Top") and floor ("Bottom") sections of the inner outline.
void buildTopBottom(RoomMesh& mesh, const RoomContext& ctx, const std::string& name, float height);

// Wall caps at the corners and the top and bottom strips of the walls.
void buildOuterWall(RoomMesh& mesh, const RoomContext& ctx, const std::string& material, float bottom,
                    float top, bool closed);

// The whole house: one RoomMesh per room polygon that could be built.
GeneratedHouse generateHouse(const HousePlan& plan);

// Name of the material shared by the wall caps and strips of every room.
extern const char* const kOuterWallMaterial;

} // namespace ZelHouse
