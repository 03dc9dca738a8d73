// Floor and ceiling of a room, the wall caps at its corners and the top and
// bottom strips of its walls.
#include "HouseGeneration.h"

#include "PolygonPartition.h"

#include <OgreMath.h>

#include <cmath>

namespace ZelHouse {

const char* const kOuterWallMaterial = "OutWallSkin";

// Triangulates the inner outline once and uses the result twice, with opposite windings:
// orientation 1 for the ceiling and -1 for the floor. Both sections keep the outline's point
// order, so an index means the same corner in both.
void buildTopBottom(RoomMesh& mesh, const RoomContext& ctx, const std::string& name, float height)
{
    const std::vector<Ogre::Vector2>& inner = ctx.outlines.inner;
    const float scale = ctx.plan->scale;
    const float ts = ctx.plan->textureScale;
    PartitionPolygon poly;
    poly.init(static_cast<int>(inner.size()));
    for (size_t i = 0; i < inner.size(); ++i)
        poly[static_cast<int>(i)] = PartitionPoint(inner[i].x, inner[i].y);
    poly.setOrientation(1);
    PartitionPolygonList list{poly};
    PartitionPolygonList triangles;
    PolygonPartition::Triangulate_EC(list, triangles);

    auto indicesFor = [&](int orientation, std::vector<std::uint32_t>& out) {
        int dropped = 0;
        for (PartitionPolygon t : triangles) {
            t.setOrientation(orientation);
            int idx[3] = {-1, -1, -1};
            bool ok = t.getNumPoints() == 3;
            // The triangles carry coordinates, not indices, so their corners are looked up in the
            // inner outline. One unmatched corner drops the whole triangle, which keeps the index
            // list a multiple of three.
            for (int m = 0; ok && m < 3; ++m)
                ok = findPlanPoint(inner, static_cast<float>(t[m].x), static_cast<float>(t[m].y), &idx[m]);
            if (!ok) {
                ++dropped;
                continue;
            }
            for (int k : idx)
                out.push_back(static_cast<std::uint32_t>(k));
        }
        if (dropped && ctx.log)
            ctx.log->push_back("skipped " + std::to_string(dropped) + " floor or ceiling triangle(s) of " + name);
    };
    std::vector<std::uint32_t> ceiling, floor;
    indicesFor(1, ceiling);
    indicesFor(-1, floor);
    // Neither surface is written unless both have a triangle, because emit reads the first three
    // indices for its normal.
    if (ceiling.size() < 3 || floor.size() < 3) {
        if (ctx.log)
            ctx.log->push_back("skipped floor and ceiling of " + name + ": the outline yields no triangle");
        return;
    }

    auto emit = [&](const std::string& material, const std::vector<std::uint32_t>& indices, float y) {
        auto plan = [&](std::uint32_t k) { return Ogre::Vector3(inner[k].x, height, inner[k].y); };
        const Ogre::Vector3 normal
            = Ogre::Math::calculateBasicFaceNormal(plan(indices[0]), plan(indices[1]), plan(indices[2]));
        Section& s = mesh.begin(material);
        for (const Ogre::Vector2& p : inner) {
            const Ogre::Vector3 pos(p.x * scale, y, p.y * scale);
            mesh.addVertex(s, pos, normal);
            // addVertex has already widened the box, so the minimum includes this point and the
            // sections built before. Without earlier walls the origin could shift from vertex to
            // vertex. With ts 0.5, a minimum of 1 and x 3, u is 1.
            s.uvs.emplace_back(ts * (pos.x - mesh.boundsMin.x), ts * (pos.z - mesh.boundsMin.z));
        }
        s.indices = indices;
    };
    emit(name + "Top", ceiling, height);
    emit(name + "Bottom", floor, 0.0f);
}

// Closes the gap between the inner and outer outline: a cap across it at each corner, and a top
// and bottom strip along the edges. Corner i of both outlines must belong together; differing
// counts write nothing.
void buildOuterWall(RoomMesh& mesh, const RoomContext& ctx, const std::string& material, float bottom,
                    float top, bool closed)
{
    const std::vector<Ogre::Vector2>& inner = ctx.outlines.inner;
    const std::vector<Ogre::Vector2>& outer = ctx.outlines.outer;
    const float scale = ctx.plan->scale;
    const float ts = ctx.plan->textureScale;
    const size_t m = outer.size();
    if (inner.size() != m)
        return;
    // Each pattern covers the quad twice with opposite windings, such as 0,2,1 and 1,2,0, so the
    // cap shows from both sides. The tables differ in which winding comes first, and the normal
    // below follows that first triangle.
    static const std::uint32_t oddCap[12] = {0, 2, 1, 2, 3, 1, 1, 2, 0, 1, 3, 2};
    static const std::uint32_t evenCap[12] = {1, 2, 0, 1, 3, 2, 0, 2, 1, 2, 3, 1};
    for (size_t i = 0; i < m; ++i) {
        const Ogre::Vector2 in = inner[i] * scale, out = outer[i] * scale;
        const bool sameX = Ogre::Math::RealEqual(in.x, out.x, 0.01f);
        // u runs along x from the smaller x, so in.x 2 and out.x 1.9 put the origin at the outer
        // corner. When both x agree within 0.01, it runs along z from the inner corner.
        const Ogre::Vector2 origin = (!sameX && out.x < in.x) ? out : in;
        const Ogre::Vector3 q[4] = {{in.x, top, in.y}, {in.x, bottom, in.y}, {out.x, top, out.y},
                                    {out.x, bottom, out.y}};
        const Ogre::Vector3 normal = (i % 2 == 0) ? Ogre::Math::calculateBasicFaceNormal(q[1], q[2], q[0])
                                                  : Ogre::Math::calculateBasicFaceNormal(q[0], q[2], q[1]);
        {
            Section& s = mesh.begin(material);
            for (const Ogre::Vector3& v : q) {
                mesh.addVertex(s, v, normal);
                s.uvs.emplace_back(ts * (sameX ? v.z - origin.y : v.x - origin.x), ts * (v.y - bottom));
            }
            const std::uint32_t* pattern = (i % 2 == 0) ? evenCap : oddCap;
            s.indices.assign(pattern, pattern + 12);
        }
        // The last corner of an open room gets its cap but no strips, as no edge leads back to the
        // first.
        if (!closed && i + 1 >= m)
            continue;
        const Ogre::Vector2 nextIn = inner[(i + 1) % m] * scale, nextOut = outer[(i + 1) % m] * scale;
        for (int strip = 0; strip < 2; ++strip) {
            const float y = strip == 0 ? top : bottom;
            const Ogre::Vector3 s4[4] = {{in.x, y, in.y}, {out.x, y, out.y}, {nextIn.x, y, nextIn.y},
                                         {nextOut.x, y, nextOut.y}};
            // Both strips share one index pattern; the reversed corner order points the bottom
            // normal the other way.
            const Ogre::Vector3 normal = strip == 0 ? Ogre::Math::calculateBasicFaceNormal(s4[0], s4[1], s4[2])
                                                    : Ogre::Math::calculateBasicFaceNormal(s4[2], s4[1], s4[0]);
            Section& s = mesh.begin(material);
            for (const Ogre::Vector3& v : s4) {
                mesh.addVertex(s, v, normal);
                s.uvs.emplace_back(ts * (v.x - s4[0].x), ts * (v.z - s4[0].z));
            }
            for (unsigned int k : quadIndexPattern(true))
                s.indices.push_back(k);
        }
    }
}

GeneratedHouse generateHouse(const HousePlan& plan)
{
    GeneratedHouse house;
    if (plan.rooms.empty())
        return house;
    // The negated comparison rejects NaN too; the scale divides the wall thickness below.
    if (!(plan.scale > 0.0f) || !std::isfinite(plan.scale)) {
        house.log.push_back("skipped the house: the plan scale is not a positive number");
        return house;
    }
    house.log.push_back("generationHouse");
    for (size_t r = 0; r < plan.rooms.size(); ++r) {
        const PlanRoom& room = plan.rooms[r];
        if (room.kind == kWindow || room.kind == kDoor)
            continue;
        // Outlines are computed in plan pixels: at scale 0.01 this is 6 pixels, which becomes 0.06
        // again when scaled.
        const float halfThickness = 0.06f / plan.scale;
        std::vector<std::vector<PlanPointF>> polygons = roomPolygons(room);
        // Shared by all pieces of the room, so an opening that touches two of them gets its reveal
        // once, from the earlier piece.
        std::vector<bool> revealBuilt(room.openings.size(), false);
        house.log.push_back("cutMyPolygon");
        for (size_t k = 0; k < polygons.size(); ++k) {
            // k counts skipped pieces as well, so names can have gaps: R_1 may exist without R_0.
            const std::string name = room.name + "_" + std::to_string(k);
            std::vector<PlanPointF> cleaned;
            std::string why;
            if (!cleanRoomPolygon(polygons[k], cleaned, &why)) {
                house.log.push_back("skipped " + name + ": " + why);
                house.skippedRooms.push_back(name);
                continue;
            }
            RoomContext ctx;
            ctx.plan = &plan;
            ctx.room = &room;
            ctx.outlines = computeRoomOutlines(cleaned, halfThickness);
            ctx.revealBuilt = &revealBuilt;
            ctx.log = &house.log;
            house.log.push_back("calcPolygonIntersect");
            RoomMesh mesh;
            mesh.name = name;
            mesh.planRoom = r;
            mesh.innerOutline = ctx.outlines.inner;
            mesh.outerOutline = ctx.outlines.outer;
            house.log.push_back("createManualObject");
            // Has to run before buildTopBottom, whose texture origin reads the bounds grown by the
            // walls.
            buildWallFaces(mesh, ctx, name + "in", 1);
            house.log.push_back("calcWallTriangulate");
            if (room.closed) {
                buildTopBottom(mesh, ctx, name, room.wallHeight);
                house.log.push_back("drawHouseTopBottom");
            }
            buildOuterWall(mesh, ctx, kOuterWallMaterial, -0.001f, room.wallHeight, room.closed);
            house.log.push_back("drawOuterWall");
            if (mesh.sections.empty()) {
                house.log.push_back("skipped " + name + ": nothing to build");
                house.skippedRooms.push_back(name);
                continue;
            }
            house.rooms.push_back(std::move(mesh));
            house.log.push_back("generationHouse end");
        }
    }
    return house;
}

} // namespace ZelHouse
