// The property panel's handle on one sub-entity: binding, the node and
// texture values it reads and writes, turning about the object's own axes,
// and letting go when the scene is replaced.
#include "ViewFixture.h"

#include "MaterialAttributeInfo.h"

#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

using zeltest::DemoView;

namespace {

// Looks the entity up by name on every call, so the answer belongs to the scene that is loaded at
// that moment. Opening a scene again frees the old entity, so a pointer kept across
// openDemoHouse() must not be used.
Ogre::Entity* product(ZelCore::OgreEditorSystem& engine)
{
    return engine.getOgreSceneManager()->getEntity("20001_2");
}

} // namespace

TEST_F(DemoView, MaterialAttributesReadAndWriteTheBoundObject)
{
    openDemoHouse();
    Ogre::Entity* entity = product(*engine);
    Ogre::SceneNode* node = entity->getParentSceneNode();
    ZelCore::MaterialAttributeInfo info(*engine);
    // Before any binding the handle answers null and an empty name, so callers may ask without
    // checking first.
    EXPECT_EQ(info.getSubEntity(), nullptr);
    EXPECT_EQ(info.getObjName(), "");
    // The result is 1 when bound and 0 when the index names no sub-entity; the tests assert it
    // because the getters fall back to defaults while unbound.
    ASSERT_EQ(info.initSubEntInfo(entity, 0), 1);
    EXPECT_EQ(info.getObjName(), "20001_2");
    EXPECT_EQ(info.getSubEntity(), entity->getSubEntity(0));
    ASSERT_NE(info.getTexUnit(), nullptr);

    const Ogre::Vector3 before = node->getPosition();
    // Writing one axis must keep the other two: only y moves by 0.25, and the whole vector is
    // compared to show that x and z stayed.
    info.setYPos(before.y + 0.25f);
    EXPECT_EQ(node->getPosition(), Ogre::Vector3(before.x, before.y + 0.25f, before.z));
    EXPECT_FLOAT_EQ(info.getYPos(), before.y + 0.25f);
    info.setZScale(3.0f);
    EXPECT_FLOAT_EQ(node->getScale().z, 3.0f);
    EXPECT_FLOAT_EQ(info.getZScale(), 3.0f);

    // The texture unit is changed directly, behind the handle's back, so the getters must read the
    // live state. HALF_PI radians comes back as 90 degrees, with a small tolerance for the
    // conversion.
    info.getTexUnit()->setTextureRotate(Ogre::Radian(Ogre::Math::HALF_PI));
    EXPECT_NEAR(info.getUVRotate(), 90.0f, 1e-4f);
    // Different factors for U and V, so that swapped axes would show.
    info.getTexUnit()->setTextureScale(2.0f, 4.0f);
    EXPECT_FLOAT_EQ(info.getUScale(), 2.0f);
    EXPECT_FLOAT_EQ(info.getVScale(), 4.0f);

    Ogre::Pass* pass = entity->getSubEntity(0)->getTechnique()->getPass(0);
    EXPECT_EQ(info.getDiffuse(), pass->getDiffuse());
    EXPECT_FLOAT_EQ(info.getShininess(), pass->getShininess());
    EXPECT_FLOAT_EQ(info.getBrightness(), 1.0f) << "a one-pass material";
    info.setLightCount(3);
    EXPECT_EQ(pass->getMaxSimultaneousLights(), 3);
}

// +30 then -30 degrees about X leaves exactly the identity, not a nearly
// identical turn.
TEST_F(DemoView, TurningBackToZeroLeavesTheIdentity)
{
    openDemoHouse();
    Ogre::Entity* entity = product(*engine);
    Ogre::SceneNode* node = entity->getParentSceneNode();
    ZelCore::OperateObject* controller = session->controller();
    // Starting from the identity makes the 30 degrees set below the node's whole orientation.
    node->setOrientation(Ogre::Quaternion::IDENTITY);
    controller->selection().clear();
    controller->selection().toggle(entity);
    ZelCore::MaterialAttributeInfo info(*engine);
    ASSERT_EQ(info.initSubEntInfo(entity, 0), 1);
    // The argument is the angle to reach, not a step: 30 followed by 0 turns the node by +30 and
    // then by -30.
    info.setXRoll(30);
    EXPECT_FLOAT_EQ(info.getXRoll(), 30.0f);
    EXPECT_TRUE(node->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_X),
                                              Ogre::Degree(0.01f)))
        << node->getOrientation();
    // The controller keeps its own angles under the entity's name, and they must follow a turn
    // made through the handle.
    EXPECT_NEAR(controller->getRotateAngle("20001_2").x, 30.0f, 1e-4f);
    info.setXRoll(0);
    // Compares all four components exactly, unlike the 0.01 degree tolerance above; a rounding
    // residue left by the two turns would fail here.
    EXPECT_EQ(node->getOrientation(), Ogre::Quaternion::IDENTITY);
    EXPECT_NEAR(controller->getRotateAngle("20001_2").x, 0.0f, 1e-4f);
}

TEST_F(DemoView, BindingAPassWithoutTextureUnitAddsOne)
{
    openDemoHouse();
    Ogre::MaterialPtr bare = Ogre::MaterialManager::getSingleton().create("ZelTest/Bare", Ogre::RGN_DEFAULT);
    bare->load();
    Ogre::Entity* entity = product(*engine);
    entity->getSubEntity(0)->setMaterial(bare);
    // Makes sure the pass starts without a unit, so the one counted after binding was added by
    // initSubEntInfo.
    ASSERT_EQ(bare->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 0);
    ZelCore::MaterialAttributeInfo info(*engine);
    ASSERT_EQ(info.initSubEntInfo(entity, 0), 1);
    EXPECT_EQ(bare->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 1);
    EXPECT_FLOAT_EQ(info.getUScale(), 1.0f);
    EXPECT_EQ(info.initSubEntInfo(entity, 99), 0) << "no such sub-entity";
}

TEST_F(DemoView, BrightnessOfATwoPassMaterialIsItsShaderValue)
{
    openDemoHouse();
    auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    Ogre::HighLevelGpuProgramPtr fp =
        programs.createProgram("ZelTest/LightBri", Ogre::RGN_DEFAULT, "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
    fp->setSource("#version 120\nuniform float lightBri;\nvoid main() { gl_FragColor = vec4(lightBri); }\n");
    fp->load();
    Ogre::MaterialPtr twoPass = Ogre::MaterialManager::getSingleton().create("ZelTest/TwoPass", Ogre::RGN_DEFAULT);
    // A created material already has one pass, so this one becomes pass 1.
    Ogre::Pass* second = twoPass->getTechnique(0)->createPass();
    // The program has to be set before its parameters can be fetched from the pass, and it was
    // loaded earlier so that its uniform is known by name.
    second->setFragmentProgram("ZelTest/LightBri");
    // Differs from the 1.0 a one-pass material reports, so the default cannot be mistaken for the
    // shader's value.
    second->getFragmentProgramParameters()->setNamedConstant("lightBri", 1.75f);
    twoPass->load();
    Ogre::Entity* entity = product(*engine);
    entity->getSubEntity(0)->setMaterial(twoPass);
    ZelCore::MaterialAttributeInfo info(*engine);
    ASSERT_EQ(info.initSubEntInfo(entity, 0), 1);
    EXPECT_FLOAT_EQ(info.getBrightness(), 1.75f);
}

// A new scene destroys the bound entity: the handle lets go instead of
// reading freed objects.
TEST_F(DemoView, MaterialAttributesLetGoOfAReplacedScene)
{
    openDemoHouse();
    ZelCore::MaterialAttributeInfo info(*engine);
    ASSERT_EQ(info.initSubEntInfo(product(*engine), 0), 1);
    ASSERT_TRUE(info.isBound());
    openDemoHouse();   // the same names again, new objects
    EXPECT_FALSE(info.isBound());
    EXPECT_EQ(info.getSubEntity(), nullptr);
    EXPECT_EQ(info.getTexUnit(), nullptr);
    // An unbound handle reports neutral values: 1 for scale and brightness, null for the pointers.
    EXPECT_FLOAT_EQ(info.getXScale(), 1.0f);
    EXPECT_FLOAT_EQ(info.getBrightness(), 1.0f);
    // Taken from the new scene's object of the same name. The setters below must do nothing: they
    // may neither touch the freed node nor find the new one by its name.
    const Ogre::Vector3 position = product(*engine)->getParentSceneNode()->getPosition();
    info.setXPos(position.x + 5);
    info.setXRoll(45);
    info.setLightCount(2);
    EXPECT_EQ(product(*engine)->getParentSceneNode()->getPosition(), position);
}
