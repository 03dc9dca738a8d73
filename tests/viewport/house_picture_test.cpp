// The demo house as the editor draws it with its effects (per-pixel light,
// soft cube-map shadows), from a fixed camera, against a picture of the
// same view kept in the test data. Work that makes the frame cheaper must
// leave the picture as it was, within the allowance below.
//
// The allowance: Mesa's software renderer draws the same programs to
// nearly the same bytes every run (the kept picture, made by the build
// before the frame was made cheaper, and a rerun of that build differ in
// one or two pixels: 0.001 levels on average). What may change is how the
// soft shadow's edge is sampled (fewer or rotated taps of the same filter
// width) and per-pixel rounding when the light passes are cut to the
// pixels a light reaches: noise of a few levels along shadow edges. A wrong
// light, a lost pass, a shadow moved or a texture lost changes whole
// surfaces: tens of levels over a tenth of the view or more. So: the mean
// difference at most 1.5 levels (of 255) per channel, and at most 2 % of
// the pixels off by more than 24 levels in any channel. The picture drawn
// is left in build/gallery.
#include "CameraPose.h"
#include "EditorSession.h"
#include "ZelFileAccess.h"
#include "ZelSceneRecords.h"

#include <OgreDataStream.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;

struct Difference {
    double meanLevels = 0;      // mean absolute difference per channel
    double farFraction = 0;     // pixels off by more than 24 levels in any channel
};

Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    Difference d;
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int level = std::abs(int(a[i + c]) - int(b[i + c]));
            sum += level;
            worst = std::max(worst, level);
        }
        if (worst > 24)
            ++far;
    }
    d.meanLevels = sum / double(a.size());
    d.farFraction = double(far) / double(a.size() / 3);
    return d;
}

} // namespace

TEST(HousePicture, DemoHouseWithEffectsMatchesItsKeptPicture)
{
    zeltest::guiApp();
    QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
    zeltest::EditorSession editor;
    ASSERT_EQ(editor.start(kWidth, kHeight), "");
    ASSERT_NE(editor.engine->getEffectsManager(), nullptr);
    // The pointer away from the view: nothing under it is highlighted.
    QCursor::setPos(editor.widget->mapToGlobal(QPoint(kWidth + 100, kHeight + 100)));
    editor.scanLibrary();
    const std::string scene = "Module/House/DemoHouse/DemoHouse.osm";
    ASSERT_TRUE(fs::exists(scene)) << "the demo library is built into the program folder";
    editor.engine->setCurrentScene("DemoHouse");
    ASSERT_TRUE(editor.open(scene));
    editor.engine->setShadowUpdate(true);

    // The camera: inside the house's box at eye height, a quarter of the way
    // across, looking in at a slant and a little down.
    Ogre::SceneManager* sm = editor.engine->getOgreSceneManager();
    ZelCore::ZelSceneInfo& info = editor.engine->getSceneLoader()->records();
    Ogre::AxisAlignedBox bounds;
    for (const auto& pair : sm->getMovableObjects("Entity")) {
        auto* entity = static_cast<Ogre::Entity*>(pair.second);
        if (entity->isInScene() && info.findEntity(entity->getName()))
            bounds.merge(entity->getWorldBoundingBox(true));
    }
    ASSERT_TRUE(bounds.isFinite());
    const Ogre::Vector3 lo = bounds.getMinimum(), hi = bounds.getMaximum();
    const float eye = std::min(lo.y + 1.6f, (lo.y + hi.y) / 2 + 0.5f);
    Ogre::Camera* camera = editor.engine->getOgreCamera();
    ZelCore::setCameraPosition(camera, Ogre::Vector3(lo.x + (hi.x - lo.x) * 0.25f, eye,
                                                     lo.z + (hi.z - lo.z) * 0.75f));
    ZelCore::setCameraOrientation(camera, Ogre::Quaternion(Ogre::Degree(-45), Ogre::Vector3::UNIT_Y)
                                              * Ogre::Quaternion(Ogre::Degree(-10), Ogre::Vector3::UNIT_X));
    for (int i = 0; i < 4; ++i)
        editor.widget->renderFrame();

    Ogre::RenderWindow* window = editor.engine->getOgreRenderWindow();
    ASSERT_EQ(window->getWidth(), unsigned(kWidth));
    ASSERT_EQ(window->getHeight(), unsigned(kHeight));
    std::vector<unsigned char> now(3 * size_t(kWidth) * kHeight);
    Ogre::PixelBox box(kWidth, kHeight, 1, Ogre::PF_BYTE_RGB, now.data());
    window->copyContentsToMemory(box, box);
    const std::string gallery = ZEL_TEST_BUILD_DIR "/gallery";
    fs::create_directories(gallery);
    Ogre::Image shot;
    shot.loadDynamicImage(now.data(), kWidth, kHeight, 1, Ogre::PF_BYTE_RGB);
    shot.save(gallery + "/demo_house_effects.png");

    const fs::path keptFile = fs::path(ZEL_TEST_SOURCE_DIR) / "data" / "demo_house_effects.png";
    ASSERT_TRUE(fs::exists(keptFile)) << keptFile;
    Ogre::Image kept;
    {
        std::ifstream in(keptFile, std::ios::binary);
        Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&in, false));
        kept.load(stream, "png");
    }
    ASSERT_EQ(kept.getWidth(), unsigned(kWidth));
    ASSERT_EQ(kept.getHeight(), unsigned(kHeight));
    std::vector<unsigned char> then(now.size());
    Ogre::PixelBox thenBox(kWidth, kHeight, 1, Ogre::PF_BYTE_RGB, then.data());
    Ogre::PixelUtil::bulkPixelConversion(kept.getPixelBox(), thenBox);

    // The kept picture shows a lit, shaded room, not an empty view.
    std::vector<unsigned char> black(now.size(), 0);
    ASSERT_GT(compare(then, black).meanLevels, 20.0);
    const Difference d = compare(now, then);
    std::printf("mean difference %.3f levels, %.3f %% of the pixels off by more than 24\n", d.meanLevels,
                100 * d.farFraction);
    EXPECT_LE(d.meanLevels, 1.5) << "see " << gallery << "/demo_house_effects.png";
    EXPECT_LE(d.farFraction, 0.02) << "see " << gallery << "/demo_house_effects.png";
}
