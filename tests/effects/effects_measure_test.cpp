// The dimension labels drawn by the real libZelEffect.so: the label
// textures are read back and their text recognised glyph by glyph against
// the label font, so a test sees what a user sees on the label.
#include "EffectRenderScene.h"

#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <gtest/gtest.h>

#include <map>

namespace {

// Alpha of a picture as rows of floats, with the ink's bounding box.
struct Ink {
    // Both stay zero when no ink was found, and alpha is then empty, so at() must not be called.
    int width = 0, height = 0;
    std::vector<float> alpha;
    float at(int x, int y) const { return alpha[size_t(y) * width + x]; }
};

// Crops a region of an image's alpha to the box of its pixels with alpha
// above one half.
Ink cropInk(const Ogre::Image& image, int x0, int y0, int x1, int y1)
{
    // The bounds start inside out, so the first inked pixel sets all four and a region without ink
    // leaves maxX below minX. x1 and y1 are exclusive.
    int minX = x1, minY = y1, maxX = x0 - 1, maxY = y0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (image.getColourAt(x, y, 0).a > 0.5f) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    Ink ink;
    if (maxX < minX)
        return ink;
    // Both ends of the box are inked pixels, hence the + 1: ink in columns 4 to 9 is 6 wide.
    ink.width = maxX - minX + 1;
    ink.height = maxY - minY + 1;
    // Every pixel of the box is kept, also those at or below one half, so soft edges count when
    // glyphs are compared.
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
            ink.alpha.push_back(image.getColourAt(x, y, 0).a);
    return ink;
}

Ogre::TexturePtr firstGlyphTexture(Ogre::Font* font)
{
    // The font's material and glyph texture exist only once the font is loaded, so this has to
    // come before getMaterial().
    font->load();
    return font->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->_getTexturePtr();
}

// Reads the text of a label picture: columns with ink are split into
// glyphs, each matched to the font glyph of the same ink size that differs
// least from it.
std::string readLabel(const Ogre::Image& label, Ogre::Font* font)
{
    Ogre::Image glyphs;
    firstGlyphTexture(font)->convertToImage(glyphs);
    std::map<char, Ink> known;
    // Only these characters can be recognised. A label with any other sign needs it added here.
    for (char ch : std::string("0123456789.M")) {
        // Glyph coordinates are fractions of the texture, so they are scaled to pixels: 0.25 in a
        // texture 512 wide is column 128.
        const Ogre::Font::UVRect& uv = font->getGlyphTexCoords(ch);
        known[ch] = cropInk(glyphs, int(uv.left * glyphs.getWidth()), int(uv.top * glyphs.getHeight()),
                            int(uv.right * glyphs.getWidth()), int(uv.bottom * glyphs.getHeight()));
    }
    const int w = int(label.getWidth()), h = int(label.getHeight());
    std::string text;
    int x = 0;
    while (x < w) {
        // Uses the same one-half threshold as cropInk, so a run of inked columns found here never
        // crops to nothing.
        auto inked = [&](int col) {
            for (int y = 0; y < h; ++y)
                if (label.getColourAt(col, y, 0).a > 0.5f)
                    return true;
            return false;
        };
        if (!inked(x)) {
            ++x;
            continue;
        }
        // A glyph is the run of columns [x, end). Glyphs are told apart only by an empty column
        // between them; two that touch would be taken as one.
        int end = x;
        while (end < w && inked(end))
            ++end;
        // The full height goes in and the crop trims it, so a glyph's vertical place in the label
        // plays no part in the match.
        const Ink ink = cropInk(label, x, 0, end, h);
        // Stays '?' when no known glyph has the ink's size, so an unreadable glyph shows up in the
        // failed comparison instead of being dropped.
        char best = '?';
        float bestScore = 1e9f;
        for (const auto& [ch, glyph] : known) {
            // Equal sizes are also what keeps glyph.at() within its bounds in the loops below.
            if (glyph.width != ink.width || glyph.height != ink.height)
                continue;
            // The sum of absolute alpha differences, 0 for an identical picture. On a tie the
            // character that comes first in the map stays.
            float score = 0;
            for (int yy = 0; yy < ink.height; ++yy)
                for (int xx = 0; xx < ink.width; ++xx)
                    score += std::abs(glyph.at(xx, yy) - ink.at(xx, yy));
            if (score < bestScore) {
                bestScore = score;
                best = ch;
            }
        }
        text += best;
        // Column x was inked, so end is at least x + 1 and the loop moves on.
        x = end;
    }
    return text;
}

// A box mesh of the given size centred on the origin, its bounds exact.
std::string boxMesh(const Ogre::Vector3& size)
{
    // The name carries the size in thousandths: 1.25 x 0.8 x 0.5 gives
    // measure_box_1250_800_500.mesh. Sizes that differ by less than that can share a mesh.
    const std::string name = "measure_box_" + std::to_string(int(size.x * 1000)) + "_" +
                             std::to_string(int(size.y * 1000)) + "_" + std::to_string(int(size.z * 1000)) +
                             ".mesh";
    // Meshes belong to the global mesh manager and outlast a test's scene, so a later test asking
    // for the same size gets the existing one; creating the name twice would fail.
    if (Ogre::MeshManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT))
        return name;
    const Ogre::AxisAlignedBox box(-size / 2, size / 2);
    Ogre::ManualObject mo("box builder");
    mo.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    const Ogre::AxisAlignedBox::Corners corners = box.getAllCorners();
    for (int i = 0; i < 8; ++i)
        mo.position(corners[i]);
    // Indices follow the order of getAllCorners(), and each face runs counter-clockwise seen from
    // outside: 0, 1, 2, 3 is the side at minimum z, 7, 4, 5, 6 the one at maximum z.
    const int faces[6][4] = {{0, 1, 2, 3}, {7, 4, 5, 6}, {6, 5, 1, 0}, {3, 2, 4, 7}, {1, 5, 4, 2}, {6, 0, 3, 7}};
    for (const auto& f : faces)
        mo.quad(f[0], f[1], f[2], f[3]);
    mo.end();
    Ogre::MeshPtr mesh = mo.convertToMesh(name);
    // Without the false, OGRE pads the bounds a little, and a label measured from them could be
    // off from the size asked for.
    mesh->_setBounds(box, false);
    return name;
}

// Each test has its own manager and scene, but textures and meshes sit in OGRE's global managers,
// so tests compare label counts before and after rather than expecting fixed numbers.
class MeasureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_OGRE();
        CreateIGetZelEffectManagerFn create = EffectTest::libraryFactory();
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(&manager), 1);
        view = std::make_unique<MediaTest::OffscreenScene>(128, 128);
        scene = view->scene();
        view->cameraNode()->setPosition(0, 1, 4);
        ASSERT_TRUE(manager->init(scene, view->viewport()));
        manager->setGlowEnabled(false);
    }

    void TearDown() override
    {
        // The manager is null when SetUp stopped before creating it. Otherwise its effects are
        // cleared and it is released while the scene it was bound to still exists; the view goes
        // last.
        if (manager) {
            manager->clearAllEffects();
            manager->release();
        }
        view.reset();
    }

    // The node is called name + "_node", which tests rely on to look up what the library names
    // after it. The scale sits on the node, so the mesh keeps its unscaled bounds.
    Ogre::Entity* placeBox(const std::string& name, const Ogre::Vector3& size, const Ogre::Vector3& at,
                           const Ogre::Vector3& scale = Ogre::Vector3::UNIT_SCALE)
    {
        Ogre::Entity* entity = scene->createEntity(name, boxMesh(size));
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(name + "_node", at);
        node->setScale(scale);
        node->attachObject(entity);
        return entity;
    }

    // The texture now shown by a label of the entity (kind 0 size, 1
    // distance), or null.
    static Ogre::TexturePtr labelTexture(Ogre::Entity* entity, int kind, int index)
    {
        // Only the end of the name is matched. The address of the parent node in it tells the
        // labels of different objects apart, so the entity must be attached.
        const std::string tail = "_measureTex" + std::to_string(kind) +
                                 std::to_string(reinterpret_cast<uintptr_t>(entity->getParentSceneNode())) +
                                 std::to_string(index);
        Ogre::TexturePtr found;
        auto textures = Ogre::TextureManager::getSingleton().getResourceIterator();
        while (textures.hasMoreElements()) {
            Ogre::ResourcePtr texture = textures.getNext();
            const std::string& name = texture->getName();
            // The size check comes first because the unsigned subtraction would wrap around for a
            // name shorter than the tail.
            if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
                found = Ogre::static_pointer_cast<Ogre::Texture>(texture);
        }
        return found;
    }

    // The text a label shows, read from its texture.
    static std::string labelReads(Ogre::Entity* entity, int kind, int index)
    {
        Ogre::TexturePtr texture = labelTexture(entity, kind, index);
        // A missing label or font comes back as text, so a failed EXPECT_EQ says which of the two
        // was absent.
        if (!texture)
            return "<no label>";
        Ogre::Image picture;
        texture->convertToImage(picture);
        Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName("BlueHighway", "General");
        if (!font)
            return "<no font>";
        return readLabel(picture, font.get());
    }

    static size_t labelTextureCount()
    {
        size_t count = 0;
        auto textures = Ogre::TextureManager::getSingleton().getResourceIterator();
        while (textures.hasMoreElements())
            count += textures.getNext()->getName().find("_measureTex") != std::string::npos;
        return count;
    }

    // Handed out by the library's factory and given back through release() in TearDown, never
    // deleted here.
    IZelEffectManager* manager = nullptr;
    std::unique_ptr<MediaTest::OffscreenScene> view;
    Ogre::SceneManager* scene = nullptr;
};

TEST_F(MeasureTest, SizeLabelsShowTheObjectsExtentInMetres)
{
    struct Case {
        Ogre::Vector3 scale;
        const char* x;
        const char* y;
        const char* z;
    };
    // The second case doubles only x: 1.25 x 2 reads 2.50M while y and z stay, so the labels must
    // take in the node's scale.
    const Case cases[] = {
        {Ogre::Vector3(1, 1, 1), "1.25M", "0.80M", "0.50M"},
        {Ogre::Vector3(2, 1, 1), "2.50M", "0.80M", "0.50M"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Boxes of earlier cases stay in the scene, so each needs a new name.
        Ogre::Entity* box = placeBox("box" + std::to_string(n++), Ogre::Vector3(1.25f, 0.8f, 0.5f),
                                     Ogre::Vector3::ZERO, c.scale);
        // Size labels are read straight after this call, with no updateEffects() between, unlike
        // distance labels.
        ASSERT_EQ(manager->createMeasure(box->getSubEntity(0), 0, 1), 1);
        EXPECT_EQ(labelReads(box, 0, 0), c.x) << c.scale;
        EXPECT_EQ(labelReads(box, 0, 1), c.y) << c.scale;
        EXPECT_EQ(labelReads(box, 0, 2), c.z) << c.scale;
        // The label's ink is red.
        Ogre::Image picture;
        labelTexture(box, 0, 0)->convertToImage(picture);
        float red = 0, green = 0;
        for (uint32_t y = 0; y < picture.getHeight(); ++y)
            for (uint32_t x = 0; x < picture.getWidth(); ++x) {
                const Ogre::ColourValue p = picture.getColourAt(x, y, 0);
                // Only nearly opaque pixels count, which leaves out the soft edges of the glyphs.
                if (p.a > 0.9f) {
                    red += p.r;
                    green += p.g;
                }
            }
        // Also proves that enough ink was found; with none, the check on green would say nothing
        // about the colour.
        EXPECT_GT(red, 10.0f);
        EXPECT_LT(green, 0.01f * red);
        const MediaTest::Picture frame = view->render();
        EffectRender::writeGallery(frame, "measure_sizes_" + std::to_string(n));
    }
}

TEST_F(MeasureTest, DistanceToTheHouseIsMeasuredFromTheObjectsCentre)
{
    // A house wall 3 units along +x, facing the object.
    Ogre::Entity* house = scene->createEntity("house_house", EffectRender::quadMesh(10));
    scene->getRootSceneNode()
        ->createChildSceneNode(Ogre::Vector3(3, 0, 0), Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y))
        ->attachObject(house);
    // The box reaches to x = 0.5, so a distance taken from its side would read 2.50M instead of
    // 3.00M.
    Ogre::Entity* box = placeBox("measured", Ogre::Vector3(1, 1, 1), Ogre::Vector3::ZERO);
    ASSERT_EQ(manager->createMeasure(box->getSubEntity(0), 1, 1), 1);
    EXPECT_FALSE(labelTexture(box, 1, 0)) << "distance labels come with the first refresh";
    manager->updateEffects(nullptr);
    EXPECT_EQ(labelReads(box, 1, 0), "3.00M");
    // The dotted line along +x ends at the wall: 3 of its 15 units.
    Ogre::SceneNode* line = scene->getSceneNode("measured_node_MeasureNode_x");
    EXPECT_NEAR(line->getScale().x, 3.0f / 15.0f, 1e-4f);

    // Unchanged distances make no new textures.
    const size_t textures = labelTextureCount();
    // With the cadence tested for MeasurePacer, turns on calls 1, 11 and 21, these 20 calls after
    // the first one take in two more refreshes.
    for (int i = 0; i < 20; ++i)
        manager->updateEffects(nullptr);
    EXPECT_EQ(labelTextureCount(), textures);
    EffectRender::writeGallery(view->render(), "measure_distance");
}

// Two measured objects updated in turn both get their distance labels: each
// keeps its own refresh counter.
TEST_F(MeasureTest, TwoMeasuresBothRefresh)
{
    Ogre::Entity* first = placeBox("first", Ogre::Vector3(1, 1, 1), Ogre::Vector3(-2, 0, 0));
    Ogre::Entity* second = placeBox("second", Ogre::Vector3(1, 1, 1), Ogre::Vector3(2, 0, 0));
    ASSERT_EQ(manager->createMeasure(first->getSubEntity(0), 1, 1), 1);
    ASSERT_EQ(manager->createMeasure(second->getSubEntity(0), 1, 1), 1);
    // With one shared counter the first object would take calls 1, 3, 5 and so on. Turns on calls
    // 1, 11, 21 and 31 are all odd, so the second would never refresh.
    for (int i = 0; i < 20; ++i)
        manager->updateEffects(nullptr);
    // All four distance labels are expected although this scene has no house to measure to.
    for (Ogre::Entity* entity : {first, second})
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(labelTexture(entity, 1, i)) << entity->getName() << " label " << i;
}

TEST_F(MeasureTest, RemovingTheLabelsTakesEverythingDown)
{
    Ogre::Entity* box = placeBox("removed", Ogre::Vector3(1, 1, 1), Ogre::Vector3::ZERO);
    const size_t before = labelTextureCount();
    const size_t children = box->getParentSceneNode()->numChildren();
    ASSERT_EQ(manager->createMeasure(box->getSubEntity(0), 1, 1), 1);
    manager->updateEffects(nullptr);
    // Makes sure labels were really there, so that the equal counts after the removal mean
    // something.
    EXPECT_GT(labelTextureCount(), before);
    // The checks follow at once, without updateEffects(): the removal has to be complete when the
    // call returns.
    manager->removeMeasure(box->getSubEntity(0));
    EXPECT_EQ(labelTextureCount(), before);
    EXPECT_EQ(box->getParentSceneNode()->numChildren(), children);
    EXPECT_FALSE(scene->hasManualObject("removed_node_manualObject"));
    // A new measure for the same object can be made again.
    EXPECT_EQ(manager->createMeasure(box->getSubEntity(0), 1, 1), 1);
}

} // namespace
