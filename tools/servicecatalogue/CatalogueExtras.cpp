/*
 * Builds three fixed product designs in memory and returns them by value as one list. Each builder
 * starts from the common text and price fields, then adds materials and fills named mesh parts
 * with boxes or cylinders. A part finds its material by name, so the two strings must match. The
 * names start with the product number because writeCatalogue keeps the materials of all products
 * in one map.
 */
#include "CatalogueExtras.h"

namespace ZelDemo {

namespace {

using V = Ogre::Vector3;

MaterialSpec plain(const std::string& name, QColor colour)
{
    MaterialSpec m;
    m.name = name;
    m.colour = colour;
    return m;
}

// Fixes level1 for furniture; a design of another group must replace it afterwards, as rug does.
ProductDesign design(const char* number, const char* name, const char* level2, const char* level3, float price)
{
    ProductDesign p;
    p.number = number;
    p.name = name;
    p.level1 = "家具";
    p.level2 = level2;
    p.level3 = level3;
    p.price = price;
    return p;
}

ProductDesign roundTable()
{
    ProductDesign p = design("20101", "圆形茶几", "客厅家具", "茶几", 860);
    p.materials = {plain("20101_top", QColor(196, 150, 104)), plain("20101_steel", QColor(60, 60, 64))};
    // The heights stack: the foot ends at 0.02, the leg adds 0.4, and the top starts at 0.42.
    addCylinder(p.mesh.part("top", "20101_top"), V(0, 0.42f, 0), 0.4f, 0.04f, 32, true, 1.0f);
    addCylinder(p.mesh.part("leg", "20101_steel"), V(0, 0.02f, 0), 0.04f, 0.4f, 16, false, 1.0f);
    addCylinder(p.mesh.part("foot", "20101_steel"), V(0, 0, 0), 0.22f, 0.02f, 24, true, 1.0f);
    return p;
}

ProductDesign rug()
{
    ProductDesign p = design("20102", "方形地毯", "客厅家具", "地毯", 420);
    p.level1 = "软装";
    p.materials = {plain("20102_wool", QColor(150, 60, 52)), plain("20102_border", QColor(230, 214, 180))};
    addBox(p.mesh.part("field", "20102_wool"), V(-0.9f, 0, -0.6f), V(0.9f, 0.012f, 0.6f), 1.0f);
    MeshPart& border = p.mesh.part("border", "20102_border");
    addBox(border, V(-1.0f, 0, -0.7f), V(1.0f, 0.01f, -0.6f), 1.0f);
    addBox(border, V(-1.0f, 0, 0.6f), V(1.0f, 0.01f, 0.7f), 1.0f);
    // The side strips stop at z = ±0.6, where the long strips begin, so the corners do not
    // overlap.
    addBox(border, V(-1.0f, 0, -0.6f), V(-0.9f, 0.01f, 0.6f), 1.0f);
    addBox(border, V(0.9f, 0, -0.6f), V(1.0f, 0.01f, 0.6f), 1.0f);
    return p;
}

ProductDesign cabinet()
{
    ProductDesign p = design("20103", "矮柜", "书房家具", "柜架", 990);
    p.materials = {plain("20103_body", QColor(238, 236, 230)), plain("20103_handle", QColor(176, 140, 92))};
    MeshPart& body = p.mesh.part("body", "20103_body");
    addBox(body, V(-0.6f, 0.06f, -0.2f), V(0.6f, 0.8f, 0.2f), 1.0f);
    addBox(body, V(-0.56f, 0, -0.16f), V(0.56f, 0.06f, 0.16f), 1.0f);
    MeshPart& handles = p.mesh.part("handles", "20103_handle");
    for (float x : {-0.3f, 0.3f})
        addBox(handles, V(x - 0.08f, 0.6f, 0.2f), V(x + 0.08f, 0.63f, 0.23f), 1.0f);
    return p;
}

} // namespace

std::vector<ProductDesign> onlineOnlyDesigns()
{
    return {roundTable(), rug(), cabinet()};
}

} // namespace ZelDemo
