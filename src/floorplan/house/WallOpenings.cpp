// Casing of a door or window: a frame ring 0.1 m wide on each face of the
// wall, 0.01 m proud of it, and two linings through the wall thickness.
#include "HouseGeneration.h"

#include "PolygonPartition.h"

#include <OgreMath.h>

#include <algorithm>

namespace ZelHouse {
namespace {

// The ends of a segment moved to both sides: p[0] and p[1] flank its first end, p[2] and p[3] its
// second, so p[0]-p[2] and p[1]-p[3] are the two side lines.
struct Corners
{
    Ogre::Vector2 p[4];
};

Corners offsetCorners(const Ogre::Vector2& a, const Ogre::Vector2& b, double offset)
{
    float c[8];
    offsetSegment(a.x, a.y, b.x, b.y, sideAngle(a.x, a.y, b.x, b.y), offset, c);
    Corners r;
    for (int i = 0; i < 4; ++i)
        r.p[i] = Ogre::Vector2(c[2 * i], c[2 * i + 1]);
    return r;
}

Ogre::Vector2 cross(const Ogre::Vector2& a1, const Ogre::Vector2& a2, const Ogre::Vector2& b1,
                    const Ogre::Vector2& b2)
{
    return lineIntersection(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y);
}

// A result of (0,0) from lineIntersection is read as no crossing; casingOutlines then takes a
// corner of an edge instead of a mitre.
bool isOrigin(const Ogre::Vector2& v) { return v.x == 0.0f && v.y == 0.0f; }

// One face of the wall: the moved segment ends, its opening rectangle, the
// casing lines and the index pattern of its two triangles.
struct Face
{
    Ogre::Vector2 first, second;  // metres, (world x, world z)
    // True when the wall runs along world z, its ends sharing x within 0.01 m; the running
    // coordinate u is then z, otherwise x.
    bool vertical = false;
    std::vector<PlanPointF> rectangle;
    std::vector<Ogre::Vector2> innerLine, outerLine;
    // Three corner numbers per triangle, each 0 to 3; buildOpening applies them to the quads of
    // the casing, not to this rectangle alone.
    std::vector<int> pattern;
};

void finishFace(Face& f, int kind, float bottom, float top, bool clockwise)
{
    f.vertical = Ogre::Math::RealEqual(f.first.x, f.second.x, 0.01f);
    const double u1 = f.vertical ? f.first.y : f.first.x;
    const double u2 = f.vertical ? f.second.y : f.second.x;
    // The order fixes the edges casingOutlines sees: 0 the side at u1, 1 the top, 2 the side at
    // u2, 3 the bottom, so a door can leave out the last.
    f.rectangle = {{u1, bottom}, {u1, top}, {u2, top}, {u2, bottom}};
    casingOutlines(kind, f.rectangle, &f.innerLine, &f.outerLine);

    PartitionPolygon rect;
    rect.init(4);
    std::vector<Ogre::Vector2> corners;
    for (int i = 0; i < 4; ++i) {
        rect[i] = PartitionPoint(f.rectangle[static_cast<size_t>(i)].x, f.rectangle[static_cast<size_t>(i)].y);
        corners.emplace_back(static_cast<float>(f.rectangle[static_cast<size_t>(i)].x),
                             static_cast<float>(f.rectangle[static_cast<size_t>(i)].y));
    }
    // Ear clipping needs a counterclockwise polygon, and turning rect may reorder it, so triangle
    // corners are matched by position against `corners`, which keeps the rectangle's order.
    rect.setOrientation(1);
    PartitionPolygonList triangles;
    PolygonPartition::Triangulate_EC(rect, triangles);
    for (PartitionPolygon t : triangles) {
        if (clockwise)
            t.setOrientation(-1);
        for (int m = 0; m < t.getNumPoints(); ++m) {
            // Stays -1 unless findPlanPoint writes a match; buildOpening refuses a pattern that
            // holds -1.
            int index = -1;
            findPlanPoint(corners, static_cast<float>(t[m].x), static_cast<float>(t[m].y), &index);
            f.pattern.push_back(index);
        }
    }
}

} // namespace

// Offsets each edge by 0.05 m to both sides and joins neighbouring edges where their side lines
// meet. With u from 1 to 2 and height 0 to 2, the top corner at u = 1 gives the mitres (1.05,
// 1.95) and (0.95, 2.05). Both lines get four points; when the input has not four corners, or an
// output is null, nothing is written.
void casingOutlines(int kind, const std::vector<PlanPointF>& r, std::vector<Ogre::Vector2>* innerLine,
                    std::vector<Ogre::Vector2>* outerLine)
{
    if (r.size() != 4 || !innerLine || !outerLine)
        return;
    std::vector<Ogre::Vector2> pts;
    for (const PlanPointF& p : r)
        pts.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    const bool window = kind == kWindow;
    const int edges = window ? 4 : 3;
    std::vector<Corners> rects;
    for (int e = 0; e < edges; ++e)
        rects.push_back(offsetCorners(pts[static_cast<size_t>(e)], pts[static_cast<size_t>((e + 1) % 4)], 0.05));
    std::vector<Ogre::Vector2> a, b;
    if (!window) {
        a.push_back(rects[0].p[0]);
        b.push_back(rects[0].p[1]);
    }
    for (int e = 1; e < edges; ++e) {
        const Corners& p = rects[static_cast<size_t>(e - 1)];
        const Corners& c = rects[static_cast<size_t>(e)];
        Ogre::Vector2 ca = cross(p.p[0], p.p[2], c.p[0], c.p[2]);
        a.push_back(isOrigin(ca) ? p.p[2] : ca);
        Ogre::Vector2 cb = cross(p.p[1], p.p[3], c.p[1], c.p[3]);
        b.push_back(isOrigin(cb) ? p.p[3] : cb);
    }
    if (!window) {
        a.push_back(rects[2].p[2]);
        b.push_back(rects[2].p[3]);
    } else {
        // The loop joined corners 1 to 3; corner 0, between the last edge and the first, goes to
        // the front to keep the rectangle's order.
        const Corners& first = rects.front();
        const Corners& last = rects.back();
        Ogre::Vector2 ca = cross(first.p[0], first.p[2], last.p[0], last.p[2]);
        a.insert(a.begin(), isOrigin(ca) ? first.p[2] : ca);
        Ogre::Vector2 cb = cross(first.p[1], first.p[3], last.p[1], last.p[3]);
        b.insert(b.begin(), isOrigin(cb) ? first.p[3] : cb);
    }
    // Walking the rectangle the other way swaps the sides, so its orientation decides which line
    // is the inner one. The reversal gives both cases the same turning sense, which lets
    // buildOpening pair the points of both faces by index.
    if (polygonOrientation(r) == 1) {
        *innerLine = b;
        *outerLine = a;
    } else {
        std::reverse(a.begin(), a.end());
        std::reverse(b.begin(), b.end());
        *innerLine = a;
        *outerLine = b;
    }
}

void buildOpening(RoomMesh& mesh, const RoomContext& ctx, int kind, const Ogre::Vector2 innerSeg[2],
                  const Ogre::Vector2 outerSeg[2], float bottom, float top, const std::string& name)
{
    const float scale = ctx.plan->scale;
    const float ts = ctx.plan->textureScale;
    std::vector<Ogre::Vector2> innerM, outerM;
    for (const Ogre::Vector2& v : ctx.outlines.inner)
        innerM.push_back(v * scale);
    for (const Ogre::Vector2& v : ctx.outlines.outer)
        outerM.push_back(v * scale);

    Face fi, fo;
    {
        const Ogre::Vector2 p = innerSeg[0] * scale, q = innerSeg[1] * scale;
        // A segment without length has no direction to offset from. Both faces are checked before
        // the mesh is touched, so a skipped opening leaves no half casing.
        if (p == q) {
            if (ctx.log)
                ctx.log->push_back("skipped casing of " + name + ": the opening has no width on the wall");
            return;
        }
        float c[8];
        offsetSegment(p.x, p.y, q.x, q.y, sideAngle(p.x, p.y, q.x, q.y), 0.01, c);
        const Ogre::Vector2 p0(c[0], c[1]), p1(c[2], c[3]), p2(c[4], c[5]), p3(c[6], c[7]);
        fi.first = pointInPolygon(innerM, p0.x, p0.y) ? p0 : p1;
        fi.second = pointInPolygon(innerM, p2.x, p2.y) ? p2 : p3;
    }
    {
        const Ogre::Vector2 p = outerSeg[0] * scale, q = outerSeg[1] * scale;
        if (p == q) {
            if (ctx.log)
                ctx.log->push_back("skipped casing of " + name + ": the opening has no width on the wall");
            return;
        }
        float c[8];
        offsetSegment(p.x, p.y, q.x, q.y, sideAngle(p.x, p.y, q.x, q.y), 0.01, c);
        const Ogre::Vector2 p0(c[0], c[1]), p1(c[2], c[3]), p2(c[4], c[5]), p3(c[6], c[7]);
        // Here the point outside the outline is wanted, the reverse of the inner face. For a face
        // at x = 3 with the house at smaller x, 3.01 is kept and 2.99 rejected.
        fo.first = pointInPolygon(outerM, p0.x, p0.y) ? p1 : p0;
        fo.second = pointInPolygon(outerM, p2.x, p2.y) ? p3 : p2;
    }
    finishFace(fi, kind, bottom, top, false);
    finishFace(fo, kind, bottom, top, true);
    // One flag serves both faces, so the two segments must run parallel. With a vertical wall and
    // fi.first.x = 2.5, wi turns (1.05, 1.95) into (2.5, 1.95, 1.05).
    const bool vertical = fo.vertical;
    const std::string alone = name + "alone";

    auto wi = [&](const Ogre::Vector2& uh) {
        return vertical ? Ogre::Vector3(fi.first.x, uh.y, uh.x) : Ogre::Vector3(uh.x, uh.y, fi.first.y);
    };
    auto wo = [&](const Ogre::Vector2& uh) {
        return vertical ? Ogre::Vector3(fo.first.x, uh.y, uh.x) : Ogre::Vector3(uh.x, uh.y, fo.first.y);
    };

    const size_t n = fi.innerLine.size();
    if (n == 0 || fo.innerLine.size() != n || fi.outerLine.size() != n || fo.outerLine.size() != n)
        return;
    for (size_t v = 0; v < n; ++v) {
        const size_t v2 = (v + 1) % n;
        // For a door the last step leads from the casing's end back to its start, across the
        // bottom, and gets a material of its own.
        const std::string material = (kind == kDoor && v == n - 1) ? alone : name;
        struct Member
        {
            Ogre::Vector3 q[4];
            const std::vector<int>* pattern;
            bool ring;
        };
        // While both segments run the same way, fi.pattern and fo.pattern wind oppositely, so
        // taking one for each lining makes the two linings face opposite ways.
        const Member members[4] = {
            {{wi(fi.innerLine[v]), wi(fi.innerLine[v2]), wi(fi.outerLine[v2]), wi(fi.outerLine[v])}, &fi.pattern, true},
            {{wi(fi.innerLine[v]), wi(fi.innerLine[v2]), wo(fo.innerLine[v2]), wo(fo.innerLine[v])}, &fo.pattern, false},
            {{wo(fo.innerLine[v]), wo(fo.innerLine[v2]), wo(fo.outerLine[v2]), wo(fo.outerLine[v])}, &fo.pattern, true},
            {{wi(fi.outerLine[v]), wi(fi.outerLine[v2]), wo(fo.outerLine[v2]), wo(fo.outerLine[v])}, &fi.pattern, false},
        };
        for (const Member& m : members) {
            const std::vector<int>& pattern = *m.pattern;
            // The normal below reads the first three indices, so an empty pattern or a -1 must be
            // stopped here, before begin opens a section.
            const bool usable = pattern.size() >= 3
                && std::all_of(pattern.begin(), pattern.end(), [](int k) { return k >= 0 && k < 4; });
            if (!usable) {
                if (ctx.log)
                    ctx.log->push_back("skipped casing section of " + name + ": no triangle");
                continue;
            }
            const Ogre::Vector3 normal
                = Ogre::Math::calculateBasicFaceNormal(m.q[pattern[0]], m.q[pattern[1]], m.q[pattern[2]]);
            // A lining whose opposite corners share a height lies level, and its texture spreads
            // over x and z; upright linings use wall depth and height.
            const bool flat = !m.ring && Ogre::Math::RealEqual(m.q[0].y, m.q[2].y, 0.01f);
            Section& s = mesh.begin(material);
            for (const Ogre::Vector3& q : m.q) {
                mesh.addVertex(s, q, normal);
                const Ogre::Vector3 d = q - m.q[0];
                if (m.ring)
                    s.uvs.emplace_back(ts * (vertical ? d.z : d.x), ts * d.y);
                else if (flat)
                    s.uvs.emplace_back(ts * d.x, ts * d.z);
                else
                    s.uvs.emplace_back(ts * (vertical ? d.x : d.z), ts * d.y);
            }
            // The indices go in unshifted, which holds only while the section's first four
            // vertices are the ones just added.
            for (int k : pattern)
                s.indices.push_back(static_cast<std::uint32_t>(k));
        }
    }
}

} // namespace ZelHouse
