// The packages of the demo library as installed in the program folder: zip
// packages holding a mesh, its material script and the textures the script
// names; meshes that read back through OGRE with sound geometry.
#include "DemoLibrary.h"
#include "DemoTestSupport.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace demotest;

namespace {

struct Package {
    std::string path;   // relative to the program folder
    std::string base;   // mesh and script base name
    bool product;
};

std::vector<Package> allPackages()
{
    std::vector<Package> packages;
    for (const std::string& n : ZelDemo::demoProductNumbers())
        packages.push_back({std::string(ZelDemo::kProductFolder) + n + ".zip", n, true});
    // The user's own model, packaged as the product panel places it.
    packages.push_back({ZelDemo::kUserModelPath, "DemoChair", true});
    packages.push_back({ZelDemo::kHousePackagePath, ZelDemo::kHouseName, false});
    return packages;
}

// A package read whole, its script parsed and its mesh read back.
struct LoadedPackage {
    std::vector<PackageMember> members;
    MaterialScript script;
    MeshData mesh;
};

LoadedPackage load(const Package& package)
{
    LoadedPackage loaded;
    std::string error;
    if (!readPackage(programFolder() + package.path, loaded.members, &error))
        throw std::runtime_error(error);
    std::string meshBytes, scriptText;
    for (const PackageMember& m : loaded.members) {
        if (m.name == package.base + ".mesh")
            meshBytes = m.content;
        if (m.name == package.base + ".material")
            scriptText = m.content;
    }
    loaded.script = parseMaterialScript(scriptText);
    std::vector<std::string> materials;
    for (const auto& entry : loaded.script.textures)
        materials.push_back(entry.first);
    if (!meshBytes.empty())
        loaded.mesh = importMesh(meshBytes, package.base + ".mesh", materials);
    return loaded;
}

bool isFinite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TEST(DemoPackages, HoldTheirMeshScriptAndTheTexturesTheScriptNames)
{
    std::set<std::string> materialsSeen, texturesSeen;
    for (const Package& package : allPackages()) {
        SCOPED_TRACE(package.path);
        std::vector<PackageMember> members;
        std::string error;
        ASSERT_TRUE(readPackage(programFolder() + package.path, members, &error)) << error;

        std::set<std::string> names;
        std::string scriptText;
        for (const PackageMember& m : members) {
            EXPECT_TRUE(names.insert(m.name).second) << "member twice: " << m.name;
            EXPECT_EQ(m.name.find_first_of("/\\"), std::string::npos) << m.name;
            EXPECT_EQ(m.method, 8) << m.name << " is not deflated";
            EXPECT_TRUE(hasNoTimeStamp(m)) << m.name << " carries a time stamp";
            if (m.name == package.base + ".material")
                scriptText = m.content;
        }
        const MaterialScript script = parseMaterialScript(scriptText);
        ASSERT_TRUE(script.wellFormed) << "material script missing or malformed";

        std::set<std::string> expected = {package.base + ".mesh", package.base + ".material"};
        for (const auto& [material, textures] : script.textures) {
            // Material and texture names are looked up across every package
            // loaded at once, so each package must keep its own.
            EXPECT_TRUE(materialsSeen.insert(material).second) << "material in two packages: " << material;
            EXPECT_EQ(material.rfind(package.base + "_", 0), 0u) << material;
            for (const std::string& t : textures) {
                expected.insert(t);
                EXPECT_TRUE(texturesSeen.insert(t).second) << "texture in two packages: " << t;
            }
        }
        EXPECT_EQ(names, expected);

        for (const PackageMember& m : members) {
            if (m.name.size() < 4 || m.name.compare(m.name.size() - 4, 4, ".jpg") != 0)
                continue;
            const QImage image =
                QImage::fromData(QByteArray(m.content.data(), static_cast<int>(m.content.size())), "JPG");
            ASSERT_FALSE(image.isNull()) << m.name << " is not a picture";
            EXPECT_EQ(image.width(), image.height()) << m.name;
            EXPECT_EQ(image.width() & (image.width() - 1), 0) << m.name << " is not a power of two wide";
        }
    }
}

TEST(DemoPackages, MeshesReadBackWithSoundGeometry)
{
    for (const Package& package : allPackages()) {
        SCOPED_TRACE(package.path);
        const LoadedPackage loaded = load(package);
        const MeshData& mesh = loaded.mesh;
        ASSERT_FALSE(mesh.subMeshes.empty());

        std::set<std::string> subNames, materialsUsed;
        for (std::size_t s = 0; s < mesh.subMeshes.size(); ++s) {
            const SubMeshData& sub = mesh.subMeshes[s];
            SCOPED_TRACE("sub-mesh " + std::to_string(s) + " \"" + sub.name + "\"");
            EXPECT_FALSE(sub.name.empty());
            EXPECT_TRUE(subNames.insert(sub.name).second);
            // The name survives the reading only when the script defines it.
            EXPECT_FALSE(sub.material.empty()) << "material not defined by the package's script";
            materialsUsed.insert(sub.material);
            ASSERT_TRUE(sub.hasNormals);
            ASSERT_TRUE(sub.hasUvs);
            ASSERT_FALSE(sub.indices.empty());
            ASSERT_EQ(sub.indices.size() % 3, 0u);
            for (std::uint32_t i : sub.indices)
                ASSERT_LT(i, sub.positions.size());
            for (std::size_t v = 0; v < sub.positions.size(); ++v) {
                ASSERT_TRUE(isFinite(sub.positions[v]));
                ASSERT_NEAR(sub.normals[v].length(), 1.0f, 1e-3f) << "vertex " << v;
                ASSERT_TRUE(std::isfinite(sub.uvs[v].x) && std::isfinite(sub.uvs[v].y));
            }
            // Every triangle faces the way its normals point: a triangle the
            // wrong way round is culled and leaves a hole in the model.
            for (std::size_t t = 0; t < sub.indices.size(); t += 3) {
                const std::uint32_t a = sub.indices[t], b = sub.indices[t + 1], c = sub.indices[t + 2];
                const Ogre::Vector3 face = (sub.positions[b] - sub.positions[a])
                                               .crossProduct(sub.positions[c] - sub.positions[a]);
                ASSERT_GT(face.length(), 1e-9f) << "degenerate triangle " << t / 3;
                const Ogre::Vector3 normal = sub.normals[a] + sub.normals[b] + sub.normals[c];
                ASSERT_GT(face.dotProduct(normal), 0.0f) << "triangle " << t / 3 << " faces away from its normals";
            }
        }
        // Every material of the script dresses some part.
        for (const auto& entry : loaded.script.textures)
            EXPECT_TRUE(materialsUsed.count(entry.first)) << "unused material " << entry.first;

        // The stored bounds hold every vertex and are not much larger.
        const Ogre::AxisAlignedBox extent = vertexExtent(mesh);
        ASSERT_FALSE(mesh.bounds.isNull());
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(mesh.bounds.getMinimum()[axis], extent.getMinimum()[axis] + 1e-4f);
            EXPECT_GE(mesh.bounds.getMaximum()[axis], extent.getMaximum()[axis] - 1e-4f);
            EXPECT_NEAR(mesh.bounds.getMinimum()[axis], extent.getMinimum()[axis], 0.02f);
            EXPECT_NEAR(mesh.bounds.getMaximum()[axis], extent.getMaximum()[axis], 0.02f);
        }
        for (const SubMeshData& sub : mesh.subMeshes)
            for (const Ogre::Vector3& p : sub.positions)
                EXPECT_LE(p.length(), mesh.radius + 1e-4f);
    }
}

TEST(DemoPackages, ProductsStandOnTheFloorAtFurnitureSize)
{
    for (const Package& package : allPackages()) {
        if (!package.product)
            continue;
        SCOPED_TRACE(package.path);
        const Ogre::AxisAlignedBox extent = vertexExtent(load(package).mesh);
        ASSERT_FALSE(extent.isNull());
        const Ogre::Vector3 size = extent.getSize(), centre = extent.getCenter();
        // Placing puts the model's origin on the surface under the mouse.
        EXPECT_NEAR(extent.getMinimum().y, 0.0f, 1e-4f);
        EXPECT_NEAR(centre.x, 0.0f, 0.1f);
        EXPECT_NEAR(centre.z, 0.0f, 0.1f);
        for (float across : {size.x, size.z}) {
            EXPECT_GE(across, 0.2f);
            EXPECT_LE(across, 2.5f);
        }
        EXPECT_GE(size.y, 0.3f);
        EXPECT_LE(size.y, 2.2f);
    }
}

TEST(DemoPackages, HouseFloorIsSubMeshZeroAndTheCeilingFacesDown)
{
    const std::vector<Package> packages = allPackages();
    const LoadedPackage house = load(packages.back());
    ASSERT_FALSE(house.mesh.subMeshes.empty());
    // Skins address the floor as sub-entity 0.
    const SubMeshData& floor = house.mesh.subMeshes.front();
    for (std::size_t v = 0; v < floor.positions.size(); ++v) {
        EXPECT_NEAR(floor.positions[v].y, 0.0f, 1e-5f);
        EXPECT_GT(floor.normals[v].y, 0.99f);
    }
    const SubMeshData* ceiling = nullptr;
    for (const SubMeshData& sub : house.mesh.subMeshes)
        if (sub.name == "ceiling")
            ceiling = &sub;
    ASSERT_NE(ceiling, nullptr);
    Ogre::AxisAlignedBox floorBox, ceilingBox;
    for (const Ogre::Vector3& p : floor.positions)
        floorBox.merge(p);
    for (std::size_t v = 0; v < ceiling->positions.size(); ++v) {
        ceilingBox.merge(ceiling->positions[v]);
        EXPECT_LT(ceiling->normals[v].y, -0.99f);
    }
    // The floor reaches under every part of the room.
    EXPECT_LE(floorBox.getMinimum().x, ceilingBox.getMinimum().x);
    EXPECT_LE(floorBox.getMinimum().z, ceilingBox.getMinimum().z);
    EXPECT_GE(floorBox.getMaximum().x, ceilingBox.getMaximum().x);
    EXPECT_GE(floorBox.getMaximum().z, ceilingBox.getMaximum().z);
    EXPECT_GT(ceilingBox.getMinimum().y, 2.0f);
}

TEST(DemoPackages, TheUsersOwnModelAndPictureShowAsPictures)
{
    // The product panel shows the model and the module by the picture
    // beside each, and the tiles by their own picture.
    for (const char* path :
         {ZelDemo::kUserModelPicturePath, ZelDemo::kUserModulePicturePath, ZelDemo::kUserPicturePath}) {
        SCOPED_TRACE(path);
        const QImage image(QString::fromStdString(programFolder() + path));
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 128);
        EXPECT_GE(image.height(), 128);
        // Not one flat colour: something is drawn on it.
        const QImage small = image.scaled(16, 16);
        std::set<QRgb> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                colours.insert(small.pixel(x, y) & 0xF0F0F0u);
        EXPECT_GT(colours.size(), 4u);
    }
}
