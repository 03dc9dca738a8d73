/*
 * Builds triangle geometry in memory and turns it into the bytes of an OGRE mesh. The shape
 * functions work out corners, normals and texture coordinates, and their polygons all end up in
 * appendPolygon, which settles the winding and adds vertices and 16-bit indices to a MeshPart.
 * addBox gets there through addQuad, and addCylinder takes its side from addConeShell. MeshBuilder
 * owns the parts; once they are filled, meshFileBytes copies them into a temporary Ogre::Mesh,
 * exports that to a memory stream and removes it again. OGRE's managers must be up for that last
 * step, while the shapes need no session.
 */
#include "DemoMesh.h"

#include "DemoOgre.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace ZelDemo {

namespace {

constexpr float kPi = 3.14159265358979f;

// Appends a polygon of three or four vertices as triangles, turned so that
// they face the way the vertices' normals point on average.
void appendPolygon(MeshPart& part, MeshVertex* v, int count)
{
    Ogre::Vector3 normal = Ogre::Vector3::ZERO;
    for (int i = 0; i < count; ++i)
        normal += v[i].normal;
    const Ogre::Vector3 face = (v[1].position - v[0].position).crossProduct(v[2].position - v[0].position);
    // Swapping the second and the last corner reverses the winding and keeps the first: 0,1,2,3
    // becomes 0,3,2,1 and a triangle 0,1,2 becomes 0,2,1. Callers may list corners either way
    // round, but their normals must be right, since the normals decide. The caller's array is
    // changed in place.
    if (face.dotProduct(normal) < 0)
        std::swap(v[1], v[count - 1]);
    // Checked before anything is added, so a throw leaves the part as it was. A part holds at most
    // 65535 vertices, which makes 65534 the highest index and keeps the casts below from wrapping.
    if (part.vertices.size() + count > std::numeric_limits<std::uint16_t>::max())
        throw std::runtime_error("mesh part \"" + part.name + "\" has too many vertices");
    const auto first = static_cast<std::uint16_t>(part.vertices.size());
    for (int i = 0; i < count; ++i)
        part.vertices.push_back(v[i]);
    // A fan around the first corner: a quad whose first vertex is number 8 adds 8,9,10 and
    // 8,10,11. The corners must outline a convex polygon for this to fill it exactly.
    for (int i = 1; i + 1 < count; ++i) {
        part.indices.push_back(first);
        part.indices.push_back(static_cast<std::uint16_t>(first + i));
        part.indices.push_back(static_cast<std::uint16_t>(first + i + 1));
    }
}

// The box face on axis `axis` (0 x, 1 y, 2 z) on the side `sign` (+1 or -1):
// its corners in the order (u low, v low), (u high, v low), (u high, v high),
// (u low, v high), where v is the vertical axis of side faces.
struct BoxFace {
    int uAxis;
    int vAxis;
    std::array<Ogre::Vector3, 4> corners;
    Ogre::Vector3 normal;
};

// The corner order is the same for both signs, so one face of each pair winds backwards and is
// left for appendPolygon to turn. The +x face of a box from (0,0,0) to (1,2,3) has u along z and v
// along y and gets (1,0,0), (1,0,3), (1,2,3), (1,2,0); their cross product points to -x, against
// the normal.
BoxFace boxFace(const Ogre::Vector3& min, const Ogre::Vector3& max, int axis, int sign)
{
    BoxFace face{};
    face.uAxis = axis == 0 ? 2 : 0;
    face.vAxis = axis == 1 ? 2 : 1;
    face.normal = Ogre::Vector3::ZERO;
    face.normal[axis] = static_cast<float>(sign);
    const float fixed = sign > 0 ? max[axis] : min[axis];
    const float us[4] = {min[face.uAxis], max[face.uAxis], max[face.uAxis], min[face.uAxis]};
    const float vs[4] = {min[face.vAxis], min[face.vAxis], max[face.vAxis], max[face.vAxis]};
    for (int i = 0; i < 4; ++i) {
        Ogre::Vector3 p;
        p[axis] = fixed;
        p[face.uAxis] = us[i];
        p[face.vAxis] = vs[i];
        face.corners[i] = p;
    }
    return face;
}

// Ring point of a cone side at angle `a`.
Ogre::Vector3 ringPoint(const Ogre::Vector3& base, float radius, float y, float a)
{
    return base + Ogre::Vector3(radius * std::cos(a), y, radius * std::sin(a));
}

} // namespace

// A later call with a known name returns the existing part and ignores its material argument.
// Adding a part can move the vector's storage, so a reference from an earlier call must not be
// used after a call that makes a new part.
MeshPart& MeshBuilder::part(const std::string& name, const std::string& material)
{
    for (MeshPart& p : m_parts)
        if (p.name == name)
            return p;
    m_parts.push_back(MeshPart{name, material, {}, {}});
    return m_parts.back();
}

Ogre::AxisAlignedBox MeshBuilder::bounds() const
{
    Ogre::AxisAlignedBox box;
    for (const MeshPart& p : m_parts)
        for (const MeshVertex& v : p.vertices)
            box.merge(v.position);
    return box;
}

void addQuad(MeshPart& part, const std::array<Ogre::Vector3, 4>& corners, const Ogre::Vector3& normal,
             const std::array<Ogre::Vector2, 4>& uvs)
{
    MeshVertex v[4];
    const Ogre::Vector3 n = normal.normalisedCopy();
    for (int i = 0; i < 4; ++i)
        v[i] = MeshVertex{corners[i], n, uvs[i]};
    appendPolygon(part, v, 4);
}

void addBox(MeshPart& part, const Ogre::Vector3& min, const Ogre::Vector3& max, float repeatsPerMetre)
{
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {1, -1}) {
            const BoxFace f = boxFace(min, max, axis, sign);
            std::array<Ogre::Vector2, 4> uvs;
            // Coordinates come from the corner's position, not from the box's own edge, so the
            // pattern runs on across boxes that touch. With 2 repeats per metre a face from x 0.5
            // to 1.5 spans u 1 to 3. The v coordinate is negated because it runs down the picture
            // while the y axis runs up.
            for (int i = 0; i < 4; ++i)
                uvs[i] = Ogre::Vector2(f.corners[i][f.uAxis] * repeatsPerMetre,
                                       -f.corners[i][f.vAxis] * repeatsPerMetre);
            addQuad(part, f.corners, f.normal, uvs);
        }
    }
}

void addBox(MeshPart& part, const Ogre::Vector3& min, const Ogre::Vector3& max, const UvRect& rect)
{
    // v1 goes with the low corners and v0 with the high ones, so the v0 edge of the rectangle lies
    // at the top of the side faces.
    const std::array<Ogre::Vector2, 4> uvs = {Ogre::Vector2(rect.u0, rect.v1), Ogre::Vector2(rect.u1, rect.v1),
                                              Ogre::Vector2(rect.u1, rect.v0), Ogre::Vector2(rect.u0, rect.v0)};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {1, -1}) {
            const BoxFace f = boxFace(min, max, axis, sign);
            addQuad(part, f.corners, f.normal, uvs);
        }
}

void addCylinder(MeshPart& part, const Ogre::Vector3& base, float radius, float height, int segments,
                 bool caps, float repeatsPerMetre)
{
    addConeShell(part, base, radius, radius, height, segments, false, repeatsPerMetre);
    if (!caps)
        return;
    // The caps get vertices of their own with vertical normals; sharing the side's would shade the
    // rim as if it were rounded. Each segment adds 6 cap vertices to the 4 of its side.
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * i / segments;
        const float a1 = 2 * kPi * (i + 1) / segments;
        for (float y : {0.0f, height}) {
            // The cap at y 0 faces down; the other faces up as long as the height is above zero.
            const Ogre::Vector3 n = y > 0 ? Ogre::Vector3::UNIT_Y : Ogre::Vector3::NEGATIVE_UNIT_Y;
            const Ogre::Vector3 p[3] = {base + Ogre::Vector3(0, y, 0), ringPoint(base, radius, y, a0),
                                        ringPoint(base, radius, y, a1)};
            MeshVertex v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = MeshVertex{p[k], n, Ogre::Vector2(p[k].x, p[k].z) * repeatsPerMetre};
            appendPolygon(part, v, 3);
        }
    }
}

void addConeShell(MeshPart& part, const Ogre::Vector3& base, float bottomRadius, float topRadius,
                  float height, int segments, bool inside, float repeatsPerMetre)
{
    // The length of the side from bottom edge to top edge, which sets how far v runs: radii 3 and
    // 0 with height 4 give 5.
    const float slant = std::sqrt(height * height + (bottomRadius - topRadius) * (bottomRadius - topRadius));
    const float around = 2 * kPi * std::max(bottomRadius, topRadius);
    for (int i = 0; i < segments; ++i) {
        const float a[2] = {2 * kPi * i / segments, 2 * kPi * (i + 1) / segments};
        for (bool outwards : {true, false}) {
            if (!outwards && !inside)
                continue;
            MeshVertex v[4];
            const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; // (angle, bottom/top)
            for (int k = 0; k < 4; ++k) {
                const float angle = a[order[k][0]];
                const bool top = order[k][1] == 1;
                // Perpendicular to the sloping side: bottom radius 3, top radius 0 and height 4
                // give 0.8 outwards and 0.6 up. It depends on the angle alone, so neighbouring
                // segments agree along their shared edge and the side shades smoothly.
                Ogre::Vector3 n(std::cos(angle) * height, bottomRadius - topRadius, std::sin(angle) * height);
                n.normalise();
                // The inner face uses the same corners; the flipped normal is what makes
                // appendPolygon reverse its winding.
                if (!outwards)
                    n = -n;
                const Ogre::Vector3 p = ringPoint(base, top ? topRadius : bottomRadius, top ? height : 0.0f, angle);
                const Ogre::Vector2 uv(angle / (2 * kPi) * around * repeatsPerMetre,
                                       (top ? 0.0f : slant) * repeatsPerMetre);
                v[k] = MeshVertex{p, n, uv};
            }
            appendPolygon(part, v, 4);
        }
    }
}

std::string meshFileBytes(const MeshBuilder& builder, const std::string& meshName)
{
    const std::string group = OgreSession::group();
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    // A call that threw midway leaves its mesh registered, and createManual refuses a name already
    // taken in the group.
    if (meshes.resourceExists(meshName, group))
        meshes.remove(meshName, group);
    Ogre::MeshPtr mesh = meshes.createManual(meshName, group);

    // An upper estimate of the file's size, as the stream below has a fixed length. A single box
    // adds 24 * 32 + 36 * 2 = 840 bytes, its names and 256 spare.
    std::size_t room = 64 * 1024;
    float radius = 0;
    for (const MeshPart& p : builder.parts()) {
        if (p.vertices.empty() || p.indices.empty())
            throw std::runtime_error("mesh \"" + meshName + "\": part \"" + p.name + "\" is empty");
        Ogre::SubMesh* sub = mesh->createSubMesh(p.name);
        sub->useSharedVertices = false;
        sub->vertexData = new Ogre::VertexData;
        sub->vertexData->vertexCount = p.vertices.size();
        Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
        std::size_t offset = 0;
        // The three elements take 12 + 12 + 8 = 32 bytes, the 8 floats packed for each vertex
        // below. The declaration and the packing must change together.
        offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
        offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
        offset += decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0).getSize();

        std::vector<float> data;
        data.reserve(p.vertices.size() * 8);
        for (const MeshVertex& v : p.vertices) {
            data.insert(data.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                     v.normal.z, v.uv.x, v.uv.y});
            // The bounding sphere is centred on the mesh's origin, so distance is measured from
            // there and not from the middle of the box.
            radius = std::max(radius, v.position.length());
        }
        Ogre::HardwareVertexBufferSharedPtr vertices =
            buffers.createVertexBuffer(offset, p.vertices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        vertices->writeData(0, vertices->getSizeInBytes(), data.data(), true);
        sub->vertexData->vertexBufferBinding->setBinding(0, vertices);

        Ogre::HardwareIndexBufferSharedPtr indices = buffers.createIndexBuffer(
            Ogre::HardwareIndexBuffer::IT_16BIT, p.indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        indices->writeData(0, indices->getSizeInBytes(), p.indices.data(), true);
        sub->indexData->indexBuffer = indices;
        sub->indexData->indexStart = 0;
        sub->indexData->indexCount = p.indices.size();

        // A sub-mesh keeps its material's name only while the material exists.
        if (!materials.resourceExists(p.material, group))
            materials.create(p.material, group);
        sub->setMaterialName(p.material, group);
        room += p.vertices.size() * offset + p.indices.size() * 2 + p.name.size() + p.material.size() + 256;
    }
    mesh->_setBounds(builder.bounds(), false);
    mesh->_setBoundingSphereRadius(radius);

    auto stream = std::make_shared<Ogre::MemoryDataStream>(room, true, false);
    Ogre::MeshSerializer().exportMesh(mesh.get(), stream);
    const std::size_t written = stream->tell();
    meshes.remove(mesh);
    // A stream filled to its end may have been cut short, so that counts as a failure too.
    if (written == 0 || written >= room)
        throw std::runtime_error("mesh \"" + meshName + "\" could not be written whole");
    return std::string(reinterpret_cast<const char*>(stream->getPtr()), written);
}

} // namespace ZelDemo
