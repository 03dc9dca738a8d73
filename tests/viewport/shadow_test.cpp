// Shadows in the demo house as the editor opens it: the ceiling light's
// shadows of the furniture on the floor, through the real effects library.
#include "ViewFixture.h"

#include <IZelEffectManager.h>

#include <OgreLight.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cctype>
#include <limits>

using zeltest::DemoView;
using zeltest::project;

namespace {

// Mean luma of the pixels within `radius` of a pixel.
double lumaAround(const QImage& image, const QPoint& at, int radius)
{
    return zeltest::meanLuma(image, QRect(at.x() - radius, at.y() - radius, 2 * radius + 1, 2 * radius + 1));
}

// Placed products are named after their catalogue number: "20001_2".
bool isProduct(const std::string& name)
{
    return name.size() > 6 && std::isdigit(static_cast<unsigned char>(name[0])) && name[5] == '_';
}

std::vector<Ogre::Entity*> products(Ogre::SceneManager* sm)
{
    std::vector<Ogre::Entity*> found;
    for (const auto& entry : sm->getMovableObjects("Entity"))
        if (isProduct(entry.first))
            found.push_back(static_cast<Ogre::Entity*>(entry.second));
    return found;
}

} // namespace

// The house opens with its floor lit per pixel and its ceiling light casting
// shadows; the product standing nearest under that light darkens the floor
// beside it, away from the light, and nothing else changes when the products
// stop casting shadows.
TEST_F(DemoView, DemoHouseShowsTheFurnituresShadowsOnItsFloor)
{
    openDemoHouse();
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    IZelEffectManager* fx = engine->getEffectsManager();
    ASSERT_NE(fx, nullptr);
    ASSERT_TRUE(sm->hasLight("light_2"));
    Ogre::Light* ceiling = sm->getLight("light_2");
    EXPECT_TRUE(ceiling->getCastShadows());
    EXPECT_TRUE(sm->isShadowTechniqueTextureBased());
    Ogre::SubEntity* floor = sm->getEntity("house_house")->getSubEntity(0);
    ASSERT_EQ(floor->getTechnique()->getNumPasses(), 2u) << "the floor is not lit per pixel";
    EXPECT_TRUE(floor->getMaterial()->getReceiveShadows());

    // The product nearest under the light, lower than it.
    const Ogre::Vector3 light = ceiling->getDerivedPosition();
    Ogre::Entity* product = nullptr;
    Ogre::AxisAlignedBox box;
    float best = std::numeric_limits<float>::max();
    for (Ogre::Entity* e : products(sm)) {
        const Ogre::AxisAlignedBox b = e->getWorldBoundingBox(true);
        const Ogre::Vector3 c = b.getCenter();
        const float d = Ogre::Vector2(c.x - light.x, c.z - light.z).length();
        if (b.getMaximum().y < light.y - 0.5f && d < best) {
            best = d;
            product = e;
            box = b;
        }
    }
    ASSERT_NE(product, nullptr);
    SCOPED_TRACE(product->getName());

    // The floor just beside the product, on its side away from the light:
    // whatever stands there shadows it.
    const Ogre::Vector3 centre = box.getCenter();
    Ogre::Vector3 away(centre.x - light.x, 0, centre.z - light.z);
    away.normalise();
    const Ogre::Vector3 half = box.getHalfSize();
    const float reach = std::abs(away.x) > std::abs(away.z) ? half.x / std::abs(away.x) : half.z / std::abs(away.z);
    const Ogre::Vector3 beside = Ogre::Vector3(centre.x, 0, centre.z) + away * (reach + 0.2f);
    // A floor point of the room far from every product.
    const Ogre::Vector3 far(-2.2f, 0, 1.9f);
    for (Ogre::Entity* e : products(sm)) {
        Ogre::AxisAlignedBox b = e->getWorldBoundingBox(true);
        b.setMinimum(b.getMinimum() - Ogre::Vector3(0.5f, 1, 0.5f));
        b.setMaximum(b.getMaximum() + Ogre::Vector3(0.5f, 0, 0.5f));
        ASSERT_FALSE(b.contains(far)) << e->getName() << " stands near the far point";
    }

    // Straight down from above the room: its ceiling faces down.
    ZelCore::setCameraPosition(camera(), Ogre::Vector3(0.3f, 6.0f, 0.8f));
    ZelCore::setCameraOrientation(camera(), Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    fx->refreshShadows(0);
    const QImage with = grab();
    std::vector<Ogre::Entity*> casting;
    for (Ogre::Entity* e : products(sm))
        if (e->getCastShadows()) {
            casting.push_back(e);
            e->setCastShadows(false);
        }
    ASSERT_FALSE(casting.empty());
    fx->refreshShadows(0);
    const QImage without = grab();
    saveToGallery(with, "shadow_demo_house_on");
    saveToGallery(without, "shadow_demo_house_off");

    const QPoint atBeside = project(camera(), with, beside), atFar = project(camera(), with, far);
    ASSERT_TRUE(with.rect().adjusted(3, 3, -3, -3).contains(atBeside)) << beside;
    ASSERT_TRUE(with.rect().adjusted(3, 3, -3, -3).contains(atFar)) << far;
    const double shadowOn = lumaAround(with, atBeside, 2), shadowOff = lumaAround(without, atBeside, 2);
    EXPECT_GT(shadowOff, 40) << "the floor beside the product is not lit";
    EXPECT_LT(shadowOn, shadowOff * 0.85) << "no shadow beside " << product->getName();
    const double farOn = lumaAround(with, atFar, 2), farOff = lumaAround(without, atFar, 2);
    EXPECT_NEAR(farOn, farOff, 2.0) << "the floor far from the products changed";
    // Lit, not washed out.
    EXPECT_GT(farOff, 40);
    EXPECT_LT(farOff, 225);

    // Casting again, the shadow comes back with the next refresh.
    for (Ogre::Entity* e : casting)
        e->setCastShadows(true);
    fx->refreshShadows(0);
    EXPECT_NEAR(lumaAround(grab(), atBeside, 2), shadowOn, 2.0);
}

// Every light adds its share to the per-pixel lit walls, the main light on
// the camera included: seen from inside the room the pale walls keep their
// colour instead of burning out to white.
TEST_F(DemoView, DemoHouseWallsKeepTheirColourUnderAllTheLights)
{
    openDemoHouse();
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    ASSERT_TRUE(sm->hasLight("light_2") && sm->hasLight("light_3") && sm->hasLight("mainlight"));
    // In the middle of the room at eye height, looking at the back wall.
    ZelCore::setCameraPosition(camera(), Ogre::Vector3(0.0f, 1.6f, 1.5f));
    ZelCore::setCameraOrientation(camera(), Ogre::Quaternion::IDENTITY);
    const QImage picture = grab();
    saveToGallery(picture, "demo_house_back_wall");

    // The upper half of the picture above the furniture is wall.
    const QRect wall(picture.width() / 8, picture.height() / 8, picture.width() * 3 / 4, picture.height() / 4);
    int burnt = 0;
    for (int y = wall.top(); y <= wall.bottom(); ++y)
        for (int x = wall.left(); x <= wall.right(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (qRed(c) >= 250 && qGreen(c) >= 250 && qBlue(c) >= 250)
                ++burnt;
        }
    EXPECT_LT(burnt, wall.width() * wall.height() / 100) << "the wall is washed out";
    const double luma = zeltest::meanLuma(picture, wall);
    EXPECT_GT(luma, 90.0) << "the wall is too dark";
    EXPECT_LT(luma, 215.0) << "the wall is too bright";
}
