// What the 3D view shows of the scene's light and of its aids: the main
// light goes where the camera goes, the orthographic views show lit walls,
// and the ground grid stays under the floors that lie in its plane.
#include "ViewFixture.h"

#include "PictureCompare.h"

#include <OgreLight.h>
#include <OgreSceneNode.h>

using zeltest::DemoView;

namespace {

// Share of the pixels of two pictures that differ by more than `tolerance`.
double changedShare(const QImage& a, const QImage& b, double tolerance)
{
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += zeltest::pixelDifference(a, b, x, y) > tolerance;
    return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

} // namespace

// The main light hangs on the camera node, which stays at the origin while
// the camera moves itself: before each frame the light's node is brought to
// the camera's place, wherever the camera went.
TEST_F(DemoView, MainLightStandsWhereTheCameraIsAtEachFrame)
{
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    ASSERT_TRUE(sm->hasLight("mainlight"));
    Ogre::Light* light = sm->getLight("mainlight");
    const Ogre::Vector3 places[] = {{40, 1.4f, -25}, {-3, 12, 7}, {0, 0, 0}};
    for (const Ogre::Vector3& place : places) {
        ZelCore::setCameraPosition(camera(), place);
        grab(1);
        EXPECT_TRUE(light->getParentSceneNode()->_getDerivedPosition().positionEquals(place, 1e-4f))
            << place << ": the light is at " << light->getParentSceneNode()->_getDerivedPosition();
    }
    // A new scene makes a new light, which follows as well.
    engine->createScene(std::string());
    widget->resetInput();
    ZelCore::setCameraPosition(camera(), places[0]);
    grab(1);
    EXPECT_TRUE(sm->getLight("mainlight")->getParentSceneNode()->_getDerivedPosition().positionEquals(places[0], 1e-4f));
}

// The ground grid lies in the floor's plane: the floor covers it whole
// (no white dashes through it), and outside the house the grid shows.
TEST_F(DemoView, TheFloorCoversTheGroundGridAndTheGridShowsOutside)
{
    openDemoHouse();
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    ASSERT_TRUE(sm->hasSceneNode("GridNode"));
    Ogre::SceneNode* grid = sm->getSceneNode("GridNode");
    const auto pictures = [&](const char* name) {
        grid->setVisible(true);
        const QImage with = grab();
        grid->setVisible(false);
        const QImage without = grab();
        saveToGallery(with, std::string("grid_") + name);
        return std::make_pair(with, without);
    };

    // Inside, over a floor point far from every product, looking down at it
    // at a slant (the floor at a grazing depth is where the lines came through).
    ZelCore::setCameraPosition(camera(), Ogre::Vector3(-2.0f, 1.2f, 2.2f));
    ZelCore::setCameraOrientation(camera(), Ogre::Quaternion(Ogre::Degree(-35), Ogre::Vector3::UNIT_X));
    const auto inside = pictures("inside_demo_house");
    EXPECT_LT(changedShare(inside.first, inside.second, 8.0), 0.002) << "the grid shows through the floor";

    // Outside, high over the ground in front of the house, looking down.
    ZelCore::setCameraPosition(camera(), Ogre::Vector3(0, 6, 14));
    ZelCore::setCameraOrientation(camera(), Ogre::Quaternion(Ogre::Degree(-60), Ogre::Vector3::UNIT_X));
    const auto outside = pictures("outside_demo_house");
    EXPECT_GT(changedShare(outside.first, outside.second, 8.0), 0.01) << "the grid does not show outside";
}
