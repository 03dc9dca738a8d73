// Meshes of the editor's media: geometry built in code, then written as OGRE
// binary meshes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ZelMedia {

struct Vertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 2> uv;
};

// One part of a mesh with its own vertices and material.
struct MeshPart {
    std::string material;
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices; // triangle list, counter-clockwise seen from the front

    // Adds a quad p0..p3 (counter-clockwise seen from the front) with one normal.
    void addQuad(const std::array<std::array<float, 3>, 4>& p, const std::array<float, 3>& normal,
                 const std::array<std::array<float, 2>, 4>& uv);
};

struct MeshGeometry {
    std::vector<MeshPart> parts;
};

// A colour cell of the hue panel: its material name and colour.
struct HueCell {
    std::string material;
    float r, g, b;
};

// The download placeholder: a box 0.6 units wide, standing on y = 0, centred
// on the y axis, its faces showing the download picture.
MeshGeometry makeDownloadBox(const std::string& material);

// The light marker: a bulb (part 0) of radius 0.5 around the origin and its
// socket (part 1) above it.
MeshGeometry makeLightMarker(const std::string& bulbMaterial, const std::string& socketMaterial);

// The colours of the hue panel, row by row from the top-left cell: `columns`
// hues in rows of falling saturation, then of falling brightness, then a grey row.
std::vector<HueCell> hueCells(int columns, int rows);

// The hue panel: one flat quad per cell (part i = cell i) in the xz plane,
// facing +y, centred on the origin; row 0 at the smallest z, column 0 at the
// smallest x.
MeshGeometry makeHuePanel(const std::vector<HueCell>& cells, int columns, float cellSize, float gap);

// Writes the cells' materials as an OGRE material script: each colour is the
// pass's diffuse colour and is shown unlit.
std::string hueMaterialScript(const std::vector<HueCell>& cells);

// Writes the geometry as an OGRE binary mesh. Needs a running OGRE root and a
// hardware buffer manager. Throws Ogre::Exception on failure.
void writeMesh(const MeshGeometry& geometry, const std::string& meshName, const std::string& path);

} // namespace ZelMedia
