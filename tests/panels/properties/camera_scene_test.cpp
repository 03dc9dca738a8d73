// The camera and scene pages change the live camera, viewport, light and
// sky; refused values keep the old ones.
#include "PropertiesFixture.h"

#include "ZelFileAccess.h"

#include <OgreLight.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

namespace zeltest {
namespace {

using CameraPageTest = PropertiesPanel;
using ScenePageTest = PropertiesPanel;

// Edits go in through the rows and are read back from the live camera, viewport and widget, so a
// row that merely stores its value would fail.
TEST_F(CameraPageTest, ShowsAndEditsTheLiveCamera)
{
    panel->buildCameraPage(camera());
    EXPECT_EQ(panel->getPageType(), Zel::PropertiesView::CameraPage);
    ASSERT_NE(row("FOV"), nullptr);
    EXPECT_NEAR(row("FOV")->value().toDouble(), camera()->getFOVy().valueDegrees(), 0.01);
    // A fresh fixture is expected to start at these speeds; changing the starting values breaks
    // this test.
    EXPECT_NEAR(row("MoveSpeed")->value().toDouble(), 1.0, 1e-6);
    EXPECT_NEAR(row("RotateSpeed")->value().toDouble(), 6.0, 1e-6);

    row("FOV")->setValue(45.0);
    EXPECT_NEAR(camera()->getFOVy().valueDegrees(), 45.0, 1e-3);
    // Too large an angle is not refused as zero is: it is applied at the limit, so 120 ends as 90
    // degrees.
    row("FOV")->setValue(120.0);
    EXPECT_NEAR(camera()->getFOVy().valueDegrees(), 90.0, 1e-3) << "clamped to the maximum";
    row("farclip")->setValue(900.0);
    EXPECT_FLOAT_EQ(camera()->getFarClipDistance(), 900.0f);
    row("nearclip")->setValue(0.25);
    EXPECT_FLOAT_EQ(camera()->getNearClipDistance(), 0.25f);
    row("MoveSpeed")->setValue(3.5);
    // The two speeds live in the widget, not in the Ogre camera. 3.5 passes unchanged, while 150
    // is held at 100.
    row("RotateSpeed")->setValue(150.0);
    EXPECT_FLOAT_EQ(widget->moveSpeed(), 3.5f);
    EXPECT_FLOAT_EQ(widget->rotateSpeed(), 100.0f);
    // The four channels differ, so a swapped channel shows up in the green check. Alpha 40 would
    // give about 0.16 if it reached the viewport.
    row("backcolor")->setValue(QColor(10, 200, 30, 40));
    const Ogre::ColourValue back = engine->getViewPort()->getBackgroundColour();
    EXPECT_NEAR(back.g, 200.0 / 255, 1e-3);
    EXPECT_FLOAT_EQ(back.a, 1.0f) << "the background is opaque whatever alpha was chosen";
}

TEST_F(CameraPageTest, ZeroFieldOfViewAndNearClipAreRefused)
{
    panel->buildCameraPage(camera());
    // Known good values go in first, so that each refusal below has something definite to fall
    // back to.
    row("FOV")->setValue(50.0);
    row("nearclip")->setValue(0.5);
    // A refused edit has two sides: the camera must not move, and the row must return to the old
    // value instead of showing the rejected 0.
    row("FOV")->setValue(0.0);
    EXPECT_NEAR(camera()->getFOVy().valueDegrees(), 50.0, 1e-3);
    EXPECT_NEAR(row("FOV")->value().toDouble(), 50.0, 1e-3) << "the page keeps the last good value";
    row("nearclip")->setValue(0.0);
    EXPECT_FLOAT_EQ(camera()->getNearClipDistance(), 0.5f);
    EXPECT_NEAR(row("nearclip")->value().toDouble(), 0.5, 1e-6);
}

TEST_F(CameraPageTest, TheNameRowHasNoKeyAndAStaleCameraIsLeftAlone)
{
    panel->buildCameraPage(camera());
    // The name row is reached by its position because row() cannot find a property that has no
    // key. The cast holds as long as the page builds its rows with a variant property manager.
    const QList<QtBrowserItem*> top = panel->propertyBrowser()->topLevelItems();
    ASSERT_FALSE(top.isEmpty());
    auto* name = static_cast<QtVariantProperty*>(top.first()->property());
    EXPECT_EQ(name->value().toString(), QString::fromStdString(camera()->getName()));
    name->setValue(QStringLiteral("renamed"));
    EXPECT_NE(camera()->getName(), "renamed");

    // This row is fetched before the scene is replaced and used afterwards, so the test relies on
    // the old page's rows outliving openDemoHouse().
    QtVariantProperty* fov = row("FOV");
    openDemoHouse();
    // Read after the opening, so the comparison is with the new scene's angle. The check tells
    // something as long as that angle is not 33.
    const float fresh = camera()->getFOVy().valueDegrees();
    fov->setValue(33.0);
    EXPECT_FLOAT_EQ(camera()->getFOVy().valueDegrees(), fresh) << "the page of the old scene's camera does nothing";
}

TEST_F(ScenePageTest, SkyDomeGoesAndComesBackAsCloudySky)
{
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    panel->buildScenePage(scene);
    EXPECT_EQ(panel->getPageType(), Zel::PropertiesView::ScenePage);
    ASSERT_NE(row("skybox"), nullptr);
    row("skybox")->setValue(false);
    EXPECT_FALSE(scene->isSkyDomeEnabled());
    row("skybox")->setValue(true);
    ASSERT_TRUE(scene->isSkyDomeEnabled());
    // The row carries just true or false, so the shape of the returning dome is not typed in by
    // anyone; the expected numbers are pinned here.
    const Ogre::SceneManager::SkyDomeGenParameters& sky = scene->getSkyDomeGenParameters();
    EXPECT_FLOAT_EQ(sky.skyDomeCurvature, 5.0f);
    EXPECT_FLOAT_EQ(sky.skyDomeTiling, 5.0f);
    EXPECT_FLOAT_EQ(sky.skyDomeDistance, 4000.0f);
    EXPECT_EQ(sky.skyDomeXSegments, 16);
    EXPECT_EQ(sky.skyDomeYSegments, 16);
}

TEST_F(ScenePageTest, MainLightSwitchColoursAndAmbient)
{
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    // Checked first because Ogre's getLight() throws for an unknown name.
    ASSERT_TRUE(scene->hasLight("mainlight"));
    Ogre::Light* light = scene->getLight("mainlight");
    panel->buildScenePage(scene);
    // Negating the current state makes this a real change whichever way the scene starts. A Qt
    // property manager ignores a value equal to the one it holds.
    row("lightenable")->setValue(!light->isVisible());
    const bool nowVisible = light->isVisible();
    // Building the page again makes the row take its value from the light, not from the edit just
    // typed.
    panel->buildScenePage(scene);
    EXPECT_EQ(row("lightenable")->value().toBool(), nowVisible) << "the rebuilt page shows the switch";
    row("lightDiffColor")->setValue(QColor(255, 0, 0));
    EXPECT_FLOAT_EQ(light->getDiffuseColour().r, 1.0f);
    EXPECT_FLOAT_EQ(light->getDiffuseColour().g, 0.0f);
    row("lightSpecColor")->setValue(QColor(0, 0, 255));
    EXPECT_FLOAT_EQ(light->getSpecularColour().b, 1.0f);
    row("sceneAmbient")->setValue(QColor(51, 102, 153));
    // 102 / 255 = 0.4.
    EXPECT_NEAR(scene->getAmbientLight().g, 0.4, 1e-3);
}

TEST_F(ScenePageTest, ShadowValuesOutsideZeroToOneAreRefusedByTheEffects)
{
    panel->buildScenePage(engine->getOgreSceneManager());
    IZelEffectManager* fx = engine->getEffectsManager();
    row("sceneShadow")->setValue(0.6);
    EXPECT_FLOAT_EQ(fx->getShadowParam(), 0.6f);
    // An out-of-range value is dropped, not clamped: 1.5 leaves 0.6 in place instead of giving 1.
    row("sceneShadow")->setValue(1.5);
    EXPECT_FLOAT_EQ(fx->getShadowParam(), 0.6f);
    row("shadowSoft")->setValue(0.07);
    EXPECT_FLOAT_EQ(fx->getShadowSoft(), 0.07f);
}

TEST_F(ScenePageTest, SelfIlluminationReachesEveryObjectButTheLights)
{
    panel->buildScenePage(engine->getOgreSceneManager());
    const std::size_t count = undoCount();
    row("allSelfIllumination")->setValue(QColor(102, 51, 0));
    const Ogre::ColourValue chair =
        subEntity("20002_2", 0)->getMaterial()->getTechnique(0)->getPass(0)->getSelfIllumination();
    EXPECT_NEAR(chair.r, 0.4, 1e-3);
    EXPECT_NEAR(chair.g, 0.2, 1e-3);
    // The colour must reach the scene records as well as the live materials.
    EXPECT_NEAR(engine->getSceneLoader()->records().selfIllumination.r, 0.4, 1e-3);
    ASSERT_NE(entity("light_2"), nullptr);
    const Ogre::ColourValue marker =
        subEntity("light_2", 0)->getMaterial()->getTechnique(0)->getPass(0)->getSelfIllumination();
    // One channel could match by chance, so the marker fails the test only when red and green both
    // equal the new colour (102 / 255 = 0.4, 51 / 255 = 0.2).
    EXPECT_FALSE(std::abs(marker.r - 0.4f) < 1e-3 && std::abs(marker.g - 0.2f) < 1e-3);
    EXPECT_EQ(undoCount(), count) << "scene edits keep no undo entry";
}

} // namespace
} // namespace zeltest
