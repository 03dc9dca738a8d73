// Helpers of the render tests of the surface effects: quads and materials
// made in memory, pictures written to the gallery and compared.
#pragma once

#include "EffectLibraryLoader.h"
#include "MediaSession.h"

#include <Ogre.h>

#include <filesystem>
#include <memory>
#include <string>

namespace EffectRender {

// A mesh of one square quad (4 vertices, 2 triangles) in the xy plane,
// facing +z, with normals and texture coordinates; made once per size.
inline std::string quadMesh(float size)
{
    const std::string name = "effects_quad_" + std::to_string(int(size * 1000)) + ".mesh";
    if (Ogre::MeshManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT))
        return name;
    const float h = size / 2;
    Ogre::ManualObject mo("quad builder");
    mo.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        mo.position(corners[i][0], corners[i][1], 0);
        mo.normal(0, 0, 1);
        mo.textureCoord(uv[i][0], uv[i][1]);
    }
    mo.quad(0, 1, 2, 3);
    mo.end();
    mo.convertToMesh(name);
    return name;
}

// A texture of one colour, made once.
inline std::string solidTexture(const std::string& name, const Ogre::ColourValue& colour,
                                const std::string& group = Ogre::RGN_DEFAULT)
{
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (textures.resourceExists(name, group))
        return name;
    Ogre::Image image(Ogre::PF_BYTE_RGBA, 16, 16);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            image.setColourAt(colour, x, y, 0);
    textures.loadImage(name, group, image);
    return name;
}

// A lit material showing a texture of one colour, both in the given
// resource group.
inline Ogre::MaterialPtr litMaterial(const std::string& name, const Ogre::ColourValue& colour,
                                     const std::string& group = Ogre::RGN_DEFAULT)
{
    Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().create(name, group);
    Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
    pass->setAmbient(1, 1, 1);
    pass->setDiffuse(1, 1, 1, 1);
    pass->createTextureUnitState(solidTexture(name + "_tex", colour, group));
    mat->load();
    return mat;
}

// An unlit material of one colour, seen from both sides when twoSided.
inline Ogre::MaterialPtr flatMaterial(const std::string& name, const Ogre::ColourValue& colour,
                                      bool twoSided = false)
{
    Ogre::MaterialPtr mat = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = mat->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->createTextureUnitState(solidTexture(name + "_tex", colour));
    if (twoSided)
        pass->setCullingMode(Ogre::CULL_NONE);
    mat->load();
    return mat;
}

// An entity of a quad of the given size on its own node.
inline Ogre::Entity* placeQuad(Ogre::SceneManager* scene, const std::string& name, float size,
                               const std::string& material, const Ogre::Vector3& position,
                               const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY,
                               const std::string& group = Ogre::RGN_DEFAULT)
{
    Ogre::Entity* entity = scene->createEntity(name, quadMesh(size));
    entity->setMaterialName(material, group);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(name + "_node", position, orientation);
    node->attachObject(entity);
    return entity;
}

// Writes a picture read back from a render target to build/gallery/<name>.png.
inline void writeGallery(const MediaTest::Picture& picture, const std::string& name)
{
    const std::string dir = std::string(ZEL_TEST_BUILD_DIR) + "/gallery";
    std::filesystem::create_directories(dir);
    Ogre::Image image(Ogre::PF_BYTE_RGBA, picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const float* p = picture.at(x, y);
            image.setColourAt(Ogre::ColourValue(p[0], p[1], p[2], 1), x, y, 0);
        }
    image.save(dir + "/" + name + ".png");
}

// Largest difference of any channel between two pictures of one size.
inline float maxDifference(const MediaTest::Picture& a, const MediaTest::Picture& b)
{
    if (a.width != b.width || a.height != b.height)
        return 1e9f;
    float worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    return worst;
}

// Mean colour of a square of pixels around a point.
inline Ogre::ColourValue meanAround(const MediaTest::Picture& picture, const Ogre::Vector2& at, int radius = 3)
{
    const int x0 = int(at.x) - radius, y0 = int(at.y) - radius, x1 = int(at.x) + radius + 1,
              y1 = int(at.y) + radius + 1;
    return Ogre::ColourValue(picture.mean(0, x0, y0, x1, y1), picture.mean(1, x0, y0, x1, y1),
                             picture.mean(2, x0, y0, x1, y1), 1);
}

} // namespace EffectRender
