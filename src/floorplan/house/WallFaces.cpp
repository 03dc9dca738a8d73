// Inner wall faces of a room: one section per inner-outline edge, a vertical
// face from the floor to the wall height with a notch for every door and a
// hole for every window that crosses the edge.
#include "HouseGeneration.h"

#include "PolygonPartition.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace ZelHouse {
namespace {

// Sort of wall-frame vertices: by the first coordinate, then by height,
// both compared with a 0.01 tolerance; near-equal vertices keep their order.
void sortWallVertices(std::vector<Ogre::Vector3>& v)
{
    // Exchange sort: each position is compared with all later ones and swapped at once.
    for (size_t a = 0; a < v.size(); ++a) {
        for (size_t b = a + 1; b < v.size(); ++b) {
            const bool sameFirst = Ogre::Math::RealEqual(v[a].x, v[b].x, 0.01f);
            const bool swap = (!sameFirst && v[a].x > v[b].x)
                || (sameFirst && !Ogre::Math::RealEqual(v[a].y, v[b].y, 0.01f) && v[a].y > v[b].y);
            if (swap)
                std::swap(v[a], v[b]);
        }
    }
}

// Exact comparison works because triangle corners are expected to come back with the coordinates
// that went in. Of equal vertices the first is used.
int findVertex(const std::vector<Ogre::Vector3>& list, float x, float y, float z)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].x == x && list[i].y == y && list[i].z == z)
            return static_cast<int>(i);
    return -1;
}

double distance(const PlanPointF& a, const PlanPointF& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Tests that each segment's ends lie on different sides of the other. An end exactly on the line
// has sign 0, which differs from 1 and -1, so touching can count; segments on one common line give
// four zeros and do not.
bool segmentsCross(const PlanPointF& p1, const PlanPointF& p2, const PlanPointF& q1, const PlanPointF& q2)
{
    auto orient = [](const PlanPointF& a, const PlanPointF& b, const PlanPointF& c) {
        const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return (v > 0) - (v < 0);
    };
    const int o1 = orient(p1, p2, q1), o2 = orient(p1, p2, q2);
    const int o3 = orient(q1, q2, p1), o4 = orient(q1, q2, p2);
    return o1 != o2 && o3 != o4;
}

double pointSegmentDistance(const PlanPointF& p, const PlanPointF& a, const PlanPointF& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The projection is clamped to the segment, so beyond an end the distance is to that end: for
    // (0,0)-(4,0) and the point (7,4), t is 1.75, becomes 1, and the result is 5. A segment of
    // zero length uses a.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

} // namespace

// Whether the opening's outline, drawn with its 4-pixel pen, touches the
// segment (a 1-pixel line): the shapes of the plan items.
bool openingTouchesSegment(const PlanOpening& o, const PlanPointF& a, const PlanPointF& b)
{
    const double reach = 2.5;  // half of the opening's pen plus half of the line's
    std::vector<Ogre::Vector2> quad;
    for (const PlanPointF& c : o.corners)
        quad.emplace_back(static_cast<float>(c.x), static_cast<float>(c.y));
    // Catches a short wall lying wholly inside the opening, which crosses no side and may be
    // farther than reach from all of them.
    if (pointInPolygon(quad, static_cast<float>(a.x), static_cast<float>(a.y))
        || pointInPolygon(quad, static_cast<float>(b.x), static_cast<float>(b.y)))
        return true;
    for (int k = 0; k < 4; ++k) {
        const PlanPointF& c = o.corners[static_cast<size_t>(k)];
        const PlanPointF& d = o.corners[static_cast<size_t>((k + 1) % 4)];
        if (segmentsCross(a, b, c, d))
            return true;
        // Segments that do not cross are closest at an end of one of them, so testing ends is
        // enough. Corner d gets its turn as c in the next round.
        if (pointSegmentDistance(c, a, b) <= reach || pointSegmentDistance(a, c, d) <= reach
            || pointSegmentDistance(b, c, d) <= reach)
            return true;
    }
    return false;
}

// Works on one edge at a time: lays the wall flat, cuts doors into its outline and windows as
// holes, triangulates it, then maps the triangles back to shared vertices. Facing 1 or -1 selects
// the winding, and so the side the normal points to. Openings met on the way also get their
// reveals built into the same mesh.
void buildWallFaces(RoomMesh& mesh, const RoomContext& ctx, const std::string& prefix, int facing)
{
    const std::vector<Ogre::Vector2>& inner = ctx.outlines.inner;
    const std::vector<Ogre::Vector2>& outer = ctx.outlines.outer;
    const std::vector<PlanPointF>& polygon = ctx.outlines.polygon;
    const float scale = ctx.plan->scale;
    const float ts = ctx.plan->textureScale;
    const size_t n = inner.size();
    // The three lists are read with the same index, so a mismatch builds nothing.
    if (n < 3 || outer.size() != n || polygon.size() != n)
        return;
    const float h = ctx.room->wallHeight;

    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        Ogre::Vector2 p = inner[i] * scale;
        Ogre::Vector2 q = inner[j] * scale;
        const bool vertical = Ogre::Math::RealEqual(p.x, q.x, 0.01f);
        // The triangulation works in x and height, so a wall running along z would collapse to a
        // line. Swapping the two plan axes makes x the running coordinate; the swap is undone
        // after the indices are found.
        if (vertical) {
            std::swap(p.x, p.y);
            std::swap(q.x, q.y);
        }
        const int sign = q.x > p.x ? 1 : -1;
        std::vector<Ogre::Vector3> outline{{q.x, 0, q.y}, {p.x, 0, p.y}, {p.x, h, p.y}, {q.x, h, q.y}};
        std::vector<Ogre::Vector3> notches;
        std::vector<Ogre::Vector3> combined;
        PartitionPolygonList polys;

        // Openings are matched against the room polygon's own edge, not the inner outline, which
        // lies half a wall thickness away.
        const PlanPointF segA = polygon[i % polygon.size()];
        const PlanPointF segB = polygon[(i + 1) % polygon.size()];
        for (size_t k = 0; k < ctx.room->openings.size(); ++k) {
            const PlanOpening& o = ctx.room->openings[k];
            if (o.kind != kDoor && o.kind != kWindow)
                continue;
            if (!openingTouchesSegment(o, segA, segB))
                continue;
            const auto& c = o.corners;
            auto meet = [](const PlanPointF& a1, const PlanPointF& a2, const Ogre::Vector2& b1,
                           const Ogre::Vector2& b2) {
                return lineIntersection(static_cast<float>(a1.x), static_cast<float>(a1.y),
                                        static_cast<float>(a2.x), static_cast<float>(a2.y), b1.x, b1.y, b2.x,
                                        b2.y);
            };
            // The sides c0-c3 and c1-c2 are extended as lines until they meet both wall faces, so
            // the opening reaches through the wall however deep its quad is drawn.
            Ogre::Vector2 a = meet(c[0], c[3], inner[i], inner[j]);
            Ogre::Vector2 b = meet(c[1], c[2], inner[i], inner[j]);
            Ogre::Vector2 cc = meet(c[0], c[3], outer[i], outer[j]);
            Ogre::Vector2 d = meet(c[1], c[2], outer[i], outer[j]);
            const PlanPointF start{inner[i].x, inner[i].y};
            // a becomes the crossing nearer the edge start. The outer pair is swapped along with
            // it, or the reveal would be twisted.
            if (distance(PlanPointF{b.x, b.y}, start) < distance(PlanPointF{a.x, a.y}, start)) {
                std::swap(a, b);
                std::swap(cc, d);
            }
            // A window with sill 0.9 and height 1.2 spans 0.9 to 2.1.
            const float bottom = o.kind == kWindow ? o.sillHeight : 0.001f;
            const float top = o.kind == kWindow ? o.sillHeight + o.windowHeight : o.doorHeight;
            // The reveal takes plan pixels, so it has to be built before a and b are scaled and
            // swapped below.
            if (ctx.revealBuilt && !(*ctx.revealBuilt)[k]) {
                const Ogre::Vector2 innerSeg[2] = {a, b};
                const Ogre::Vector2 outerSeg[2] = {cc, d};
                buildOpening(mesh, ctx, o.kind, innerSeg, outerSeg, bottom, top, o.name);
                (*ctx.revealBuilt)[k] = true;
            }
            a *= scale;
            b *= scale;
            if (vertical) {
                std::swap(a.x, a.y);
                std::swap(b.x, b.y);
            }
            if (o.kind == kWindow) {
                PartitionPolygon hole;
                hole.init(4);
                const Ogre::Vector3 corners[4] = {{a.x, top, a.y}, {b.x, top, b.y}, {b.x, bottom, b.y},
                                                  {a.x, bottom, a.y}};
                for (int m = 0; m < 4; ++m) {
                    hole[m] = PartitionPoint(corners[m].x, corners[m].y, corners[m].z);
                    combined.push_back(corners[m]);
                }
                // Orientation -1 together with the hole flag marks this polygon as cut out of the
                // face, which itself has orientation 1.
                hole.setOrientation(-1);
                hole.setHole(true);
                polys.push_back(hole);
            } else {
                // A door reaches the floor, so it becomes a notch in the outline and not a hole.
                // The notch starts at 0, level with the wall's lower edge, while the reveal starts
                // at 0.001.
                notches.push_back({a.x, 0, a.y});
                notches.push_back({b.x, 0, b.y});
                notches.push_back({a.x, o.doorHeight, a.y});
                notches.push_back({b.x, o.doorHeight, b.y});
            }
        }

        // Sorting gives lower left, upper left, lower right, upper right. The rotation moves upper
        // left to the end, which makes a loop around the rectangle.
        sortWallVertices(outline);
        std::rotate(outline.begin() + 1, outline.begin() + 2, outline.end());
        if (!notches.empty()) {
            sortWallVertices(notches);
            // Each door's sorted corners become a path up, across and down. A wall 4 wide and 3
            // high with a door from 1 to 2, 2 high, reads (0,0) (1,0) (1,2) (2,2) (2,0) (4,0)
            // (4,3) (0,3). Groups of four hold together as long as doors do not overlap along the
            // wall.
            for (size_t g = 0; g + 3 < notches.size(); g += 4)
                std::swap(notches[g + 2], notches[g + 3]);
            outline.insert(outline.begin() + 1, notches.begin(), notches.end());
        }

        PartitionPolygon face;
        face.init(static_cast<int>(outline.size()));
        for (size_t m = 0; m < outline.size(); ++m) {
            face[static_cast<int>(m)] = PartitionPoint(outline[m].x, outline[m].y, outline[m].z);
            // Window corners come first in combined and the outline after them; the indices and
            // the section's vertices both use this order.
            combined.push_back(outline[m]);
        }
        // Read before the orientation is forced to 1. An outline of orientation 1 on an edge
        // running toward smaller x, with facing 1, gives -1, so its triangles are turned round.
        const int w = face.getOrientation() * sign * facing;
        face.setOrientation(1);
        polys.push_front(face);

        PartitionPolygonList triangles;
        PolygonPartition::Triangulate_EC(polys, triangles);

        Section section;
        section.material = prefix + std::to_string(i);
        int dropped = 0;
        for (const PartitionPolygon& t : triangles) {
            PartitionPolygon copy = t;
            copy.setOrientation(w);
            int idx[3];
            bool ok = copy.getNumPoints() == 3;
            for (int m = 0; ok && m < 3; ++m) {
                idx[m] = findVertex(combined, static_cast<float>(copy[m].x), static_cast<float>(copy[m].y),
                                    static_cast<float>(copy[m].z));
                ok = idx[m] >= 0;
            }
            if (!ok) {
                ++dropped;
                continue;
            }
            for (int m : idx)
                section.indices.push_back(static_cast<std::uint32_t>(m));
        }
        if (ctx.log) {
            ctx.log->push_back("Triangulate_EC @ indexes");
            if (dropped)
                ctx.log->push_back("skipped " + std::to_string(dropped) + " triangle(s) of wall " + section.material
                                   + ": a corner is not a wall vertex");
        }
        // Has to wait until the lookups are done, since the triangles are still in the swapped
        // frame.
        if (vertical)
            for (Ogre::Vector3& v : combined)
                std::swap(v.x, v.z);

        // Nothing has been added to the mesh for this wall yet, so skipping it leaves no empty
        // section behind.
        if (section.indices.size() < 3) {
            if (ctx.log)
                ctx.log->push_back("skipped wall " + section.material + ": no triangle");
            continue;
        }
        // drawWall
        const bool sameX = Ogre::Math::RealEqual(inner[i].x, inner[j].x, 0.1f);
        // The texture starts at the end with the smaller x, or at inner[i] for a wall along z. The
        // 0.1 tolerance is in plan pixels, unlike the scaled 0.01 used for vertical.
        const Ogre::Vector2 refPlan = sameX ? inner[i] : (inner[i].x < inner[j].x ? inner[i] : inner[j]);
        const Ogre::Vector3 ref(refPlan.x * scale, 0, refPlan.y * scale);
        // The wall is flat, so the first triangle's normal serves all its vertices.
        const Ogre::Vector3 normal = Ogre::Math::calculateBasicFaceNormal(
            combined[section.indices[0]], combined[section.indices[1]], combined[section.indices[2]]);
        Section& out = mesh.begin(section.material);
        out.indices = section.indices;
        for (const Ogre::Vector3& v : combined) {
            mesh.addVertex(out, v, normal);
            const Ogre::Vector3 d = v - ref;
            out.uvs.emplace_back(ts * (sameX ? d.z : d.x), ts * d.y);
        }
        if (ctx.log)
            ctx.log->push_back("drawWall");
    }
}

} // namespace ZelHouse
