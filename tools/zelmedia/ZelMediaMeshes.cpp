/*
 * Builds triangle geometry in memory and passes it to OGRE to be written as a mesh file. The
 * makers fill mesh parts with quads or surfaces of revolution; both append behind the vertices
 * already there, so one part can hold several shapes. The list from hueCells goes to both
 * makeHuePanel and hueMaterialScript, which keeps the material names in the mesh and in the script
 * the same. writeMesh makes one sub-mesh per part, in the same order, in a temporary OGRE mesh
 * that it removes after the export.
 */
#include "ZelMediaMeshes.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace ZelMedia {

namespace {

const float kPi = 3.14159265358979f;

using Vec3 = std::array<float, 3>;

// The vector must not be zero, since its length is the divisor.
Vec3 normalised(const Vec3& v)
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / len, v[1] / len, v[2] / len};
}

// Hue in 0..1, saturation and value in 0..1 to red, green, blue.
void hsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    // fmod sends hue 1 back to 0, so red closes the circle; h must not be negative. Example: h =
    // 0.25 with full saturation and value gives hh = 1.5, sector 1, f = 0.5, and so the colour
    // (0.5, 1, 0).
    float hh = std::fmod(h, 1.0f) * 6.0f;
    int sector = int(hh);
    float f = hh - float(sector);
    float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

// A surface of revolution around the y axis from a profile of (radius, y)
// points with their outward (radial, y) normals, `segments` around.
void addLathe(MeshPart& part, const std::vector<std::array<float, 2>>& profile,
              const std::vector<std::array<float, 2>>& normals, int segments)
{
    // Indices count from the vertices the part already has. They are 16-bit, so a part can address
    // no more than 65536 vertices.
    const auto base = std::uint16_t(part.vertices.size());
    const int rows = int(profile.size());
    for (int i = 0; i < rows; ++i) {
        // One column more than there are segments: the last repeats the first position with u = 1
        // instead of 0, without which the texture would run backwards across the final segment.
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * float(s) / float(segments);
            float c = std::cos(a), sn = std::sin(a);
            Vertex v;
            v.position = {profile[i][0] * c, profile[i][1], -profile[i][0] * sn};
            v.normal = normalised({normals[i][0] * c, normals[i][1], -normals[i][0] * sn});
            // v follows the index of the profile point, not the distance along the profile, and
            // needs at least two points.
            v.uv = {float(s) / float(segments), float(i) / float(rows - 1)};
            part.vertices.push_back(v);
        }
    }
    // Profile runs from top to bottom: with the angle turning counter-clockwise
    // seen from above, (upper s, lower s, lower s+1) faces outwards.
    const int stride = segments + 1;
    for (int i = 0; i + 1 < rows; ++i) {
        for (int s = 0; s < segments; ++s) {
            auto a = std::uint16_t(base + i * stride + s), b = std::uint16_t(base + (i + 1) * stride + s);
            auto c = std::uint16_t(b + 1), d = std::uint16_t(a + 1);
            // At a pole the two corners on that row coincide and one triangle of the pair would
            // have no area, so it is left out. This relies on a pole radius of exactly 0. The
            // bulb's 14 strips thus give 26 triangles per segment.
            if (profile[i][0] > 0.0f)
                part.indices.insert(part.indices.end(), {a, b, d});
            if (profile[i + 1][0] > 0.0f)
                part.indices.insert(part.indices.end(), {d, b, c});
        }
    }
}

// The classic locale guarantees a decimal point whatever the global locale is, and fixed notation
// rules out exponents: a third becomes 0.3333.
std::string number(float v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(4) << v;
    return out.str();
}

} // namespace

// Splits the quad along the diagonal p0 to p2. Corners are not shared with other quads, so each
// face keeps its own normal and the edges between faces stay sharp.
void MeshPart::addQuad(const std::array<std::array<float, 3>, 4>& p, const std::array<float, 3>& normal,
                       const std::array<std::array<float, 2>, 4>& uv)
{
    const auto base = std::uint16_t(vertices.size());
    for (int i = 0; i < 4; ++i)
        vertices.push_back({p[i], normal, uv[i]});
    indices.insert(indices.end(), {base, std::uint16_t(base + 1), std::uint16_t(base + 2), base,
                                   std::uint16_t(base + 2), std::uint16_t(base + 3)});
}

MeshGeometry makeDownloadBox(const std::string& material)
{
    // h is half the width, so the box is 0.6 in each direction.
    const float h = 0.3f, top = 0.6f;
    MeshPart part;
    part.material = material;
    // Same corner order as the faces below; v is 0 at the top edge because picture rows run
    // downwards.
    const std::array<std::array<float, 2>, 4> uv = {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
    // Each face: top-left, bottom-left, bottom-right, top-right seen from outside.
    part.addQuad({{{-h, top, h}, {-h, 0, h}, {h, 0, h}, {h, top, h}}}, {0, 0, 1}, uv);      // +z
    // Seen from behind, left is +x, so the x signs are swapped against the +z face. This keeps the
    // picture unmirrored and the winding outwards.
    part.addQuad({{{h, top, -h}, {h, 0, -h}, {-h, 0, -h}, {-h, top, -h}}}, {0, 0, -1}, uv); // -z
    part.addQuad({{{h, top, h}, {h, 0, h}, {h, 0, -h}, {h, top, -h}}}, {1, 0, 0}, uv);      // +x
    part.addQuad({{{-h, top, -h}, {-h, 0, -h}, {-h, 0, h}, {-h, top, h}}}, {-1, 0, 0}, uv); // -x
    // The top edge of the picture lies towards -z here.
    part.addQuad({{{-h, top, -h}, {-h, top, h}, {h, top, h}, {h, top, -h}}}, {0, 1, 0}, uv); // +y
    part.addQuad({{{-h, 0, h}, {-h, 0, -h}, {h, 0, -h}, {h, 0, h}}}, {0, -1, 0}, uv);       // -y
    return {{part}};
}

MeshGeometry makeLightMarker(const std::string& bulbMaterial, const std::string& socketMaterial)
{
    const int segments = 24;
    MeshPart bulb;
    bulb.material = bulbMaterial;
    std::vector<std::array<float, 2>> profile, normals;
    const int rings = 14;
    // Both ends are included: 15 profile points from the top pole to the bottom one, in the
    // top-to-bottom order that addLathe's winding needs.
    for (int i = 0; i <= rings; ++i) {
        float phi = kPi * float(i) / float(rings); // 0 at the top pole
        // The sine of a rounded pi is not exactly 0, so the poles are set by hand; addLathe tests
        // for radius 0 there.
        float r = (i == 0 || i == rings) ? 0.0f : 0.5f * std::sin(phi);
        float y = 0.5f * std::cos(phi);
        profile.push_back({r, y});
        // On a sphere around the origin the normal is the direction of the point itself.
        normals.push_back({std::sin(phi), std::cos(phi)});
    }
    addLathe(bulb, profile, normals, segments);

    // Socket: a cylinder from just inside the bulb up to 0.8, closed on top.
    MeshPart socket;
    socket.material = socketMaterial;
    // At radius 0.2 the bulb's surface is at y = 0.458, so a lower rim at 0.42 lies inside the
    // bulb and the open end is hidden.
    const float radius = 0.2f, low = 0.42f, high = 0.8f;
    addLathe(socket, {{radius, high}, {radius, low}}, {{1, 0}, {1, 0}}, segments);
    // The lid is a lathe of its own, with a second set of rim vertices whose normals point up;
    // sharing the cylinder's would round off the shading at the edge. Its inner radius of 0 makes
    // it a fan of single triangles.
    addLathe(socket, {{0, high}, {radius, high}}, {{0, 1}, {0, 1}}, segments);
    return {{bulb, socket}};
}

std::vector<HueCell> hueCells(int columns, int rows)
{
    // Saturation and value of the colour rows; the last row is grey.
    const float saturation[] = {1.0f, 0.65f, 0.35f, 1.0f, 1.0f};
    const float value[] = {1.0f, 1.0f, 1.0f, 0.7f, 0.4f};
    // At most five colour rows, the length of the two tables. Six rows give five of colour and one
    // grey; with more than six, all the extra rows are grey too, and with three only the first two
    // have colour.
    const int colourRows = std::min(rows - 1, 5);
    std::vector<HueCell> cells;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            HueCell cell;
            std::ostringstream name;
            // The number is the cell's index, taken before it is added, so the first is Cell_00.
            // The width is a minimum: index 100 gives Cell_100.
            name << "Zel/HuePanel/Cell_" << std::setw(2) << std::setfill('0') << cells.size();
            cell.material = name.str();
            if (row < colourRows) {
                // Dividing by columns, not columns - 1, stops short of hue 1, which would repeat
                // the red of column 0.
                hsvToRgb(float(col) / float(columns), saturation[row], value[row], cell.r, cell.g, cell.b);
            } else {
                // Here the full range is wanted, from white in the first column to black in the
                // last; this needs at least two columns.
                float grey = 1.0f - float(col) / float(columns - 1);
                cell.r = cell.g = cell.b = grey;
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

MeshGeometry makeHuePanel(const std::vector<HueCell>& cells, int columns, float cellSize, float gap)
{
    // Rounds up, so that a partly filled last row counts: 25 cells in 12 columns make 3 rows.
    // columns must be above 0.
    const int rows = int((cells.size() + columns - 1) / columns);
    const float width = columns * cellSize, depth = rows * cellSize;
    MeshGeometry geometry;
    for (size_t i = 0; i < cells.size(); ++i) {
        int row = int(i) / columns, col = int(i) % columns;
        // Half the gap is left on each side. With 12 columns, cell size 0.1 and gap 0.01, the
        // first cell runs from -0.595 to -0.505 and the next starts at -0.495.
        float x0 = -width / 2 + col * cellSize + gap / 2, x1 = x0 + cellSize - gap;
        float z0 = -depth / 2 + row * cellSize + gap / 2, z1 = z0 + cellSize - gap;
        MeshPart part;
        part.material = cells[i].material;
        part.addQuad({{{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}}}, {0, 1, 0},
                     {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}});
        geometry.parts.push_back(std::move(part));
    }
    return geometry;
}

std::string hueMaterialScript(const std::vector<HueCell>& cells)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "// Colour cells of huePanel.mesh: the colour of a cell is the diffuse\n"
           "// colour of its pass; it shows unlit through the emissive colour.\n";
    for (const HueCell& c : cells) {
        // The same text serves as diffuse and emissive colour. With no lights and black ambient,
        // only the emissive part reaches the screen, while the diffuse entry just records the
        // colour. With depth check off, a cell is drawn over whatever is already there.
        std::string rgb = number(c.r) + " " + number(c.g) + " " + number(c.b);
        out << "\nmaterial " << c.material << "\n{\n"
            << "    receive_shadows off\n"
            << "    technique\n    {\n        pass\n        {\n"
            << "            lighting on\n"
            << "            max_lights 0\n"
            << "            ambient 0 0 0\n"
            << "            diffuse " << rgb << "\n"
            << "            specular 0 0 0 0\n"
            << "            emissive " << rgb << "\n"
            << "            depth_check off\n"
            << "            depth_write off\n"
            << "        }\n    }\n}\n";
    }
    return out.str();
}

void writeMesh(const MeshGeometry& geometry, const std::string& meshName, const std::string& path)
{
    // The mesh is registered under this name until it is removed at the end, so the name must not
    // be in use in the manager.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(
        meshName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::AxisAlignedBox bounds;
    float radius = 0.0f;
    for (const MeshPart& part : geometry.parts) {
        Ogre::SubMesh* sub = mesh->createSubMesh();
        sub->useSharedVertices = false;
        // A sub-mesh keeps its material by reference: a stand-in of that name
        // must exist for the name to be written.
        Ogre::MaterialManager::getSingleton().createOrRetrieve(
            part.material, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        sub->setMaterialName(part.material);
        sub->operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;

        // The sub-mesh owns this object and deletes it with itself.
        sub->vertexData = new Ogre::VertexData();
        sub->vertexData->vertexCount = part.vertices.size();
        Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
        // offset ends as the vertex size: position at byte 0, normal at 12, texture coordinates at
        // 24, 32 bytes in all. The floats below must be packed in this same order, eight to a
        // vertex.
        size_t offset = 0;
        offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
        offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
        offset += decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0).getSize();

        std::vector<float> data;
        data.reserve(part.vertices.size() * 8);
        for (const Vertex& v : part.vertices) {
            data.insert(data.end(), v.position.begin(), v.position.end());
            data.insert(data.end(), v.normal.begin(), v.normal.end());
            data.insert(data.end(), v.uv.begin(), v.uv.end());
            Ogre::Vector3 p(v.position[0], v.position[1], v.position[2]);
            bounds.merge(p);
            // Measured from the origin, not from the middle of the box: for the light marker the
            // socket's top rim decides, at about 0.825.
            radius = std::max(radius, p.length());
        }
        Ogre::HardwareVertexBufferSharedPtr vbuf = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
            offset, part.vertices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        vbuf->writeData(0, vbuf->getSizeInBytes(), data.data(), true);
        sub->vertexData->vertexBufferBinding->setBinding(0, vbuf);

        // The index type has to match the 16-bit indices of MeshPart, which are copied as they
        // are.
        Ogre::HardwareIndexBufferSharedPtr ibuf = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
            Ogre::HardwareIndexBuffer::IT_16BIT, part.indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        ibuf->writeData(0, ibuf->getSizeInBytes(), part.indices.data(), true);
        sub->indexData->indexBuffer = ibuf;
        sub->indexData->indexStart = 0;
        sub->indexData->indexCount = part.indices.size();
    }
    // Bounds of a manual mesh are not worked out by OGRE and are stored in the file, so they are
    // set before the export; false keeps the box free of padding.
    mesh->_setBounds(bounds, false);
    mesh->_setBoundingSphereRadius(radius);

    Ogre::MeshSerializer serializer;
    serializer.exportMesh(mesh.get(), path);
    // Takes the mesh out of the manager, so that the name can be used again.
    Ogre::MeshManager::getSingleton().remove(mesh);
}

} // namespace ZelMedia
