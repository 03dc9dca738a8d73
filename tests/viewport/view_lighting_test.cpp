// What the 3D view shows of the scene's light and of its aids: the main
// light goes where the camera goes, the orthographic views show lit walls,
// and the ground grid stays under the floors that lie in its plane.
#include "ViewFixture.h"

#include "PictureCompare.h"

#include <OgreLight.h>
#include <OgreSceneNode.h>

#include <QColor>

#include <cmath>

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

// Mean colour of an area.
QColor meanColour(const QImage& image, const QRect& area)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// Mean of the absolute differences of red, green and blue.
double colourDistance(const QColor& a, const QColor& b)
{
    return (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())) / 3.0;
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

// From the front and the side the camera stands outside the house, where
// the scene's own lights leave the outer walls dark: the orthographic views
// light what they look at, and the free view takes that light away again.
TEST_F(DemoView, OrthographicViewsShowLitWallsAgainstTheBackground)
{
    openDemoHouse();
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    for (int key : {Qt::Key_F, Qt::Key_L, Qt::Key_F}) {
        pressAndRelease(key);
        const QImage picture = grab();
        saveToGallery(picture, std::string("ortho_demo_house_") + (key == Qt::Key_F ? "front_" : "left_")
                                   + std::to_string(widget->cameraMode()));
        // The house fills the middle of the window; the sky is at its top.
        const QRect wall(picture.width() * 2 / 5, picture.height() * 2 / 5, picture.width() / 5,
                         picture.height() / 5);
        const QRect sky(picture.width() / 3, 2, picture.width() / 3, 6);
        EXPECT_GT(zeltest::meanLuma(picture, wall), 70.0) << "the outer wall is dark";
        EXPECT_GT(colourDistance(meanColour(picture, wall), meanColour(picture, sky)), 20.0)
            << "the wall is lost in the background";
    }
    ASSERT_TRUE(sm->hasLight("orthoViewLight"));
    EXPECT_TRUE(sm->getLight("orthoViewLight")->isVisible());
    pressAndRelease(Qt::Key_P);
    EXPECT_FALSE(sm->getLight("orthoViewLight")->isVisible());
    // It is no light of the scene.
    for (const ZelCore::ZelLight* light : engine->getSceneLoader()->records().lights)
        EXPECT_NE(light->name, "orthoViewLight");
}
