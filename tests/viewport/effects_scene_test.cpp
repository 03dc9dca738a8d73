// The effects library in the running editor: a house opened through the
// loading thread shows its skins and keeps its highlight values when saved.
#include "EditorSession.h"
#include "ZelFileAccess.h"

#include <IZelEffectManager.h>

#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgrePass.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class EffectsInEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        zeltest::guiApp();
        QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
        folder = fs::temp_directory_path() / ("zel_effects_editor_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string why = editor.start(320, 240);
        ASSERT_EQ(why, "");
        engine = editor.engine;
        widget = editor.widget.get();
        ASSERT_NE(engine->getEffectsManager(), nullptr);
        editor.scanLibrary();
    }
    void TearDown() override { fs::remove_all(folder); }

    bool open(const std::string& path) { return editor.open(path); }

    std::vector<unsigned char> grab()
    {
        for (int i = 0; i < 3; ++i)
            widget->renderFrame();
        Ogre::RenderWindow* window = engine->getOgreRenderWindow();
        std::vector<unsigned char> rgb(3 * static_cast<size_t>(window->getWidth()) * window->getHeight());
        Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGB, rgb.data());
        window->copyContentsToMemory(box, box);
        return rgb;
    }

    void save(const std::vector<unsigned char>& rgb, const std::string& name)
    {
        Ogre::RenderWindow* window = engine->getOgreRenderWindow();
        const std::string dir = ZEL_TEST_BUILD_DIR "/gallery";
        fs::create_directories(dir);
        Ogre::Image image;
        image.loadDynamicImage(const_cast<unsigned char*>(rgb.data()), window->getWidth(), window->getHeight(), 1,
                               Ogre::PF_BYTE_RGB);
        image.save(dir + "/" + name);
    }

    static std::string bytesOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    zeltest::EditorSession editor;
    fs::path folder;
    ZelCore::OgreEditorSystem* engine = nullptr;
    Zel::EventHandlingOgreWidget* widget = nullptr;
};

} // namespace

// The demo house's floor skin is laid on its floor: the floor's pixels take
// the colour of the skin picture, and of any other picture laid there.
TEST_F(EffectsInEditor, DemoHouseFloorShowsItsSkinPicture)
{
    const std::string scene = "Module/House/DemoHouse/DemoHouse.osm";
    ASSERT_TRUE(fs::exists(scene)) << "the demo library is built into the program folder";
    engine->setCurrentScene("DemoHouse");
    ASSERT_TRUE(open(scene));
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    ASSERT_TRUE(sm->hasEntity("house_house"));
    Ogre::SubEntity* floor = sm->getEntity("house_house")->getSubEntity(0);
    Ogre::Pass* pass = floor->getTechnique()->getPass(0);
    ASSERT_GT(pass->getNumTextureUnitStates(), 0u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), "DemoOakFloor.jpg");

    // The skin picture's own mean colour.
    Ogre::Image picture;
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(
        "DemoOakFloor.jpg", Ogre::RGN_AUTODETECT);
    picture.load(stream, "jpg");
    double pr = 0, pg = 0, pb = 0;
    for (uint32_t y = 0; y < picture.getHeight(); y += 4)
        for (uint32_t x = 0; x < picture.getWidth(); x += 4) {
            const Ogre::ColourValue c = picture.getColourAt(x, y, 0);
            pr += c.r;
            pg += c.g;
            pb += c.b;
        }

    const std::vector<unsigned char> oak = grab();
    save(oak, "effects_demo_floor_skin.png");
    IZelEffectManager* effects = engine->getEffectsManager();
    const std::string blue = effects->createColourTexture(floor, 20, 40, 230, 0);
    EffectAttribInfo texture;
    texture.hasTextureName = 1;
    std::snprintf(texture.textureName, sizeof(texture.textureName), "%s", blue.c_str());
    ASSERT_EQ(effects->setEffectAttrib(floor, &texture), 1);
    const std::vector<unsigned char> painted = grab();
    save(painted, "effects_demo_floor_blue.png");

    // The floor: the pixels that changed with its picture.
    double or_ = 0, ob = 0, br = 0, bb = 0;
    size_t floorPixels = 0;
    for (size_t i = 0; i + 2 < oak.size(); i += 3) {
        const int d = std::abs(oak[i] - painted[i]) + std::abs(oak[i + 1] - painted[i + 1])
            + std::abs(oak[i + 2] - painted[i + 2]);
        if (d <= 30)
            continue;
        ++floorPixels;
        or_ += oak[i];
        ob += oak[i + 2];
        br += painted[i];
        bb += painted[i + 2];
    }
    ASSERT_GT(floorPixels, oak.size() / 3 / 20) << "the floor is hardly seen";
    // Blue where the blue picture lies, the skin's own balance of red and
    // blue where the skin lies.
    EXPECT_GT(bb, br * 1.5);
    const bool skinRedder = pr > pb;
    EXPECT_EQ(or_ > ob, skinRedder);
    EXPECT_GT(std::abs(or_ - ob) / floorPixels, 5.0);
}

// A highlighted object's shadow softness and brightness, light brightness
// and colours survive a save, a reopen and a second save byte for byte.
TEST_F(EffectsInEditor, HighlightValuesSurviveSaveAndReopen)
{
    const fs::path source = folder / "highlight_values.osm";
    fs::copy_file(fs::path(ZEL_TEST_SOURCE_DIR) / "data" / "highlight_values.osm", source);
    ASSERT_TRUE(open(source.string()));
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    ASSERT_TRUE(sm->hasEntity("20001_2"));
    Ogre::SubEntity* sub = sm->getEntity("20001_2")->getSubEntity(0);
    IZelEffectManager* effects = engine->getEffectsManager();
    EXPECT_NE(effects->getEffectFlags(sub) & EFFECT_HIGHLIGHT_1, 0);
    EffectAttribInfo info;
    ASSERT_EQ(effects->getEffectAttrib(sub, &info), 1);
    EXPECT_FLOAT_EQ(info.shadowSoft, 0.2f);
    EXPECT_FLOAT_EQ(info.shadowParam, 0.6f);
    EXPECT_FLOAT_EQ(info.lightBri, 1.3f);

    const fs::path first = folder / "first.osm", second = folder / "second.osm";
    ASSERT_TRUE(widget->session().document().writeSceneFile(first.string()));
    ASSERT_TRUE(open(first.string()));
    ASSERT_TRUE(widget->session().document().writeSceneFile(second.string()));
    const std::string a = bytesOf(first), b = bytesOf(second);
    EXPECT_NE(a.find("ssoft=\"0.200000\""), std::string::npos) << a;
    EXPECT_NE(a.find("slight=\"0.600000\""), std::string::npos);
    EXPECT_NE(a.find("brightness=\"1.300000\""), std::string::npos);
    EXPECT_NE(a.find("lighttype=\"1\""), std::string::npos);
    EXPECT_NE(a.find("<emissive r=\"0.200000\" g=\"0.200000\" b=\"0.200000\""), std::string::npos);
    EXPECT_EQ(a, b);
}
