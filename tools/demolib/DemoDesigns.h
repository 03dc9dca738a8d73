// The designs of the demo library: each product's model, materials and
// catalogue entry, the house, and the surface pictures.
#pragma once

#include "DemoMesh.h"

#include <QColor>
#include <QImage>

#include <string>
#include <vector>

namespace ZelDemo {

// One material of a package. Textured materials show their picture under a
// white diffuse colour; plain ones show `colour`.
struct MaterialSpec {
    std::string name;
    std::string texture;   // file name inside the package; empty for a plain colour
    QImage picture;
    QColor colour = Qt::white;
    float specular = 0.1f; // grey level of the highlight
    float shininess = 12.0f;
    float glow = 0.0f;     // share of the colour given off as its own light
};

// A product: its package content and its catalogue entry. Texts are UTF-8.
struct ProductDesign {
    std::string number;         // package, resource group and mesh base name
    std::string name;           // display name
    std::string level1, level2, level3;   // catalogue categories
    std::string specification;  // width x depth x height in millimetres
    std::string size;           // width x depth in centimetres
    std::string description;
    std::string style;          // catalogue tags
    std::string colour;
    std::string finish;
    float price = 0;
    MeshBuilder mesh;           // origin at the middle of the footprint, on the floor; front towards +z
    std::vector<MaterialSpec> materials;
};

// The house: one model whose parts are the floor (sub-mesh 0), the walls,
// the ceiling and the skirting boards.
struct HouseDesign {
    MeshBuilder mesh;
    std::vector<MaterialSpec> materials;
    float width, depth, height;   // inside measures; the room spans x and z symmetrically about 0
};

// A surface picture of the library.
struct PictureDesign {
    std::string fileName;   // e.g. "DemoOakFloor.jpg"
    std::string title;      // display name
    std::string level2;     // catalogue categories under "材质"
    std::string level3;
    std::string size;       // laid size in centimetres, "60x60"
    QImage picture;
};

std::vector<ProductDesign> productDesigns();
// The model of the user's own library: a dining chair with a blue seat,
// whose package, mesh and materials are named "DemoChair" (no catalogue
// entry).
ProductDesign userChairDesign();
HouseDesign houseDesign();
std::vector<PictureDesign> pictureDesigns();

// The materials as an OGRE material script.
std::string materialScript(const std::vector<MaterialSpec>& materials);

} // namespace ZelDemo
