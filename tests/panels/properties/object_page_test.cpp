// The object page on the demo house: every key shows the scene's value,
// an edit reaches the scene, one Ctrl+Z takes it back, and the undo list
// grows by exactly one record of the edit's kind (none where the edit keeps
// no undo entry).
#include "PropertiesFixture.h"

#include "MaterialAttributeInfo.h"
#include "OperateObject.h"
#include "PropertyRules.h"
#include "ZelFileAccess.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <functional>

namespace zeltest {
namespace {

// The tests rely on the state of these two in the demo house: the chair starts without glow or a
// named effect, and sub-entity 0 of the house is lit, textured and has a stored effect record.
const char* const kChair = "20002_2";
const char* const kHouse = "house_house";

// One line of the table that the first test walks through. The reader fetches the value from the
// live scene at each call, so the same function serves before the edit, after it and after the
// undo.
struct KeyCase {
    // Readies the surface (empty: as the demo house has it).
    std::function<void(PropertiesPanel&)> setUp;
    const char* entity;
    // Chooses the material for the page and for the material readers. The position, scale and
    // shadow readers work on the node or entity and do not use it.
    int subIndex;
    const char* key;
    // The scene's value the row shows.
    std::function<double(PropertiesPanel&)> read;
    // Held as a double for each row type: the red channel for a colour, 0 or 1 for a switch. It
    // should differ from the scene's present value, or the edit changes nothing and no record
    // appears.
    double edited;
    int kind; // -1: no undo entry
};

using ObjectPageTest = PropertiesPanel;

// Each case compares the row with the scene, edits through the row, reads the scene again, checks
// the undo list and, where a record is expected, undoes the edit and compares with the starting
// value.
TEST_F(ObjectPageTest, EveryKeyShowsTheSceneEditsItAndUndoesInOneStep)
{
    // The helpers return readers that outlive the helper call, so name and axis are captured by
    // value. The entity is looked up by name at each read instead of being held by pointer, so a
    // reader stays usable if an edit or undo replaces the object.
    auto pos = [](const char* name, int axis) {
        return [name, axis](PropertiesPanel&) -> double {
            Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
            return scene->getEntity(name)->getParentSceneNode()->getPosition()[static_cast<size_t>(axis)];
        };
    };
    // Scale belongs to the scene node, so it is read there and not from the entity.
    auto scale = [](const char* name, int axis) {
        return [name, axis](PropertiesPanel&) -> double {
            Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
            return scene->getEntity(name)->getParentSceneNode()->getScale()[static_cast<size_t>(axis)];
        };
    };
    // The pointer to member picks which float of the filled-in info is returned, so one helper
    // serves lightBri, shadowParam, shadowSoft and shininess.
    auto attribute = [](const char* name, int index, float EffectAttribInfo::*field) {
        return [name, index, field](PropertiesPanel&) -> double {
            EffectAttribInfo info;
            Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
            ZelCore::OgreEditorSystem::getSingleton().getEffectsManager()->getEffectAttrib(
                scene->getEntity(name)->getSubEntity(static_cast<unsigned>(index)), &info);
            return info.*field;
        };
    };
    // Red alone stands for the colour, which lets colour rows share the double-based table. The
    // edit below puts the tested value in red and fixed values in green and blue.
    auto redOf = [](const char* name, int index, Ogre::ColourValue EffectAttribInfo::*field) {
        return [name, index, field](PropertiesPanel&) -> double {
            EffectAttribInfo info;
            Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
            ZelCore::OgreEditorSystem::getSingleton().getEffectsManager()->getEffectAttrib(
                scene->getEntity(name)->getSubEntity(static_cast<unsigned>(index)), &info);
            return (info.*field).r;
        };
    };
    // A switch is turned into 1 or 0 so that the same numeric comparison works for it.
    auto castShadows = [](const char* name) {
        return [name](PropertiesPanel&) -> double {
            Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
            return scene->getEntity(name)->getCastShadows() ? 1.0 : 0.0;
        };
    };
    auto glow = [](const char* name, int index) {
        return [name, index](PropertiesPanel&) -> double {
            Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
            const int f = ZelCore::OgreEditorSystem::getSingleton().getEffectsManager()->getEffectFlags(
                scene->getEntity(name)->getSubEntity(static_cast<unsigned>(index)));
            // 0x1000000 is the glow bit; the glow tests below check the same one.
            return (f & 0x1000000) ? 1.0 : 0.0;
        };
    };
    auto uScroll = [](const char* name, int index) {
        return [name, index](PropertiesPanel&) -> double {
            Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
            Ogre::SubEntity* sub = scene->getEntity(name)->getSubEntity(static_cast<unsigned>(index));
            // Scroll is read straight from the first texture unit of the first pass, so the
            // sub-entity's material must have at least one texture.
            return sub->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureUScroll();
        };
    };

    // The second highlight mode shows the pass shininess.
    auto highlight2 = [](const char* name, int index) {
        // Applies the effect straight through the effects manager, past the panel. The loop runs
        // it before the undo list is measured, so the preparation cannot be mistaken for the edit.
        return [name, index](PropertiesPanel&) {
            Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
            EffectRequest request;
            // The bit of highlight mode 2; the kind of a request uses the same bits as the effect
            // flags.
            request.kind = 0x4000;
            request.subEntity = scene->getEntity(name)->getSubEntity(static_cast<unsigned>(index));
            ZelCore::OgreEditorSystem::getSingleton().getEffectsManager()->applyEffect(&request);
        };
    };
    // An empty std::function tests as false, which is how the loop knows that there is nothing to
    // prepare.
    const std::function<void(PropertiesPanel&)> asItIs;
    // The cases share one scene and run in order. A case with a record is undone before the next
    // one starts, but the UScroll and UScale edits and the highlight set on sub-entity 1 stay, so
    // a case added later must not expect the original values there.
    const KeyCase cases[] = {
        {asItIs, kChair, 0, "XPos", pos(kChair, 0), 1.25, OPERATE_MOVE},
        {asItIs, kChair, 0, "ZPos", pos(kChair, 2), 0.5, OPERATE_MOVE},
        {asItIs, kChair, 0, "XScale", scale(kChair, 0), 1.5, OPERATE_SCALE},
        {asItIs, kChair, 0, "emissive", redOf(kChair, 0, &EffectAttribInfo::selfIllumination), 0.6, OPERATE_EMISSIVE},
        {asItIs, kChair, 0, "shadow", castShadows(kChair), 0.0, OPERATE_CASTSHADOWS},
        {asItIs, kChair, 0, "halo", glow(kChair, 0), 1.0, OPERATE_HALO},
        {asItIs, kHouse, 0, "diffuse", redOf(kHouse, 0, &EffectAttribInfo::diffuse), 1.0, OPERATE_DIFFUSE},
        {asItIs, kHouse, 0, "emissive", redOf(kHouse, 0, &EffectAttribInfo::selfIllumination), 0.3, OPERATE_EMISSIVE},
        {asItIs, kHouse, 0, "shadowlight", attribute(kHouse, 0, &EffectAttribInfo::shadowParam), 0.7,
         OPERATE_SHADOWLIGHT},
        {asItIs, kHouse, 0, "shadowshade", attribute(kHouse, 0, &EffectAttribInfo::shadowSoft), 0.3,
         OPERATE_SHADOWSHADE},
        // The row "亮度" (key "shininess") holds the lightBri value: a
        // brightness record; "光泽度" (key "brightness") the pass shininess
        // of the second highlight mode: a shininess record.
        {asItIs, kHouse, 0, "shininess", attribute(kHouse, 0, &EffectAttribInfo::lightBri), 0.9, OPERATE_BRIGHTNESS},
        {highlight2(kHouse, 1), kHouse, 1, "brightness", attribute(kHouse, 1, &EffectAttribInfo::shininess), 40.0,
         OPERATE_SHININESS},
        {asItIs, kHouse, 0, "UScroll", uScroll(kHouse, 0), 0.25, -1},
        {asItIs, kHouse, 0, "UScale", [](PropertiesPanel&) -> double {
             Ogre::SceneManager* scene = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
             return scene->getEntity(kHouse)->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)
                 ->getTextureUnitState(0)->getTextureUScale();
         }, 2.0, -1},
    };

    for (const KeyCase& c : cases) {
        // The cases share the same assertions, so a failure would not tell which one it came from
        // without this trace.
        SCOPED_TRACE(std::string(c.key) + " of " + c.entity);
        // Has to come before showObject(): which attribute rows appear depends on the effect flags
        // at the moment the page is built.
        if (c.setUp)
            c.setUp(*this);
        showObject(c.entity, c.subIndex);
        QtVariantProperty* property = row(c.key);
        ASSERT_NE(property, nullptr) << "the page shows the row";
        // Must be read before the edit, as it is both the value the row should show and the one
        // the undo should restore.
        const double before = c.read(*this);
        const QVariant shown = property->value();
        // The row's own type decides the comparison. A colour may be off by one byte step, a
        // switch must match exactly, and a number is compared with the scene value rounded by
        // pageValue(), so a scene value of 0.12345 is expected as 0.123.
        if (shown.type() == QVariant::Color)
            EXPECT_NEAR(qvariant_cast<QColor>(shown).redF(), before, 1.0 / 255 + 1e-6);
        else if (shown.type() == QVariant::Bool)
            EXPECT_EQ(shown.toBool(), before != 0.0);
        else
            EXPECT_NEAR(shown.toDouble(), Zel::pageValue(before), 1e-6);

        // Asked for before the edit and not simply taken as count + 1. The lighting test below
        // bounds the count at 20, and a full list would not grow.
        const std::size_t expectedCount = sizeAfterOneRecord();
        const std::size_t count = undoCount();
        // Comparing this pointer later shows whether a new record arrived, even where the size of
        // the list stays the same.
        const Operate* last = lastRecord();
        if (shown.type() == QVariant::Color)
            property->setValue(QColor::fromRgbF(c.edited, 0.5, 0.25));
        else if (shown.type() == QVariant::Bool)
            property->setValue(c.edited != 0.0);
        else
            property->setValue(c.edited);
        // Colours pass through bytes on the way, so an exact match cannot be asked for: 0.3
        // becomes 76 or 77 of 255, about 0.002 off. The margin is slightly more than one byte
        // step.
        EXPECT_NEAR(c.read(*this), c.edited, 1.2 / 255) << "the scene follows the edit";

        // Cases without a record must leave the loop body here. Going on to undoByKey() would have
        // no record of their own to take back.
        if (c.kind < 0) {
            EXPECT_EQ(undoCount(), count);
            EXPECT_EQ(lastRecord(), last) << "no undo entry";
            continue;
        }
        // Fatal on purpose: without a new record, the kind check and the undo below would act on
        // some earlier edit.
        ASSERT_NE(lastRecord(), last);
        EXPECT_EQ(lastRecord()->kind, c.kind);
        EXPECT_EQ(undoCount(), expectedCount) << "exactly one record joined the list";
        undoByKey();
        EXPECT_NEAR(c.read(*this), before, 1.2 / 255) << "one Ctrl+Z restores the scene";
    }
}

TEST_F(ObjectPageTest, MoveRecordIsAGroupRecordAndTheSceneModelFollows)
{
    showObject(kChair, 0);
    row("XPos")->setValue(-1.0);
    // Even a move of one object typed into the page is recorded as a group operation.
    const Operate* record = lastRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, OPERATE_MOVE);
    EXPECT_EQ(record->name, "op_group");
    // The loader's records are a second copy of the position beside the Ogre node, so the edit has
    // to update both. The record and its inner entity pointer are checked in turn before use.
    ZelCore::ZelEntityNode* stored = engine->getSceneLoader()->records().findEntity(kChair);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->entity, nullptr);
    EXPECT_FLOAT_EQ(stored->entity->position.x, -1.0f);
}

TEST_F(ObjectPageTest, ShadowSoftnessEditLeavesTheSceneEffectRecordAlone)
{
    ZelCore::ZelSceneInfo& model = engine->getSceneLoader()->records();
    const std::vector<ZelCore::ZelEntityEffect*> records = model.findEffects(kHouse, 0);
    ASSERT_FALSE(records.empty());
    // Copied into floats because findEffects() returns pointers to records. If the edit changed
    // the record in place, comparing through the pointer would compare the new value with itself.
    const float storedSoft = records.front()->ssoft;
    const float storedBlend = records.front()->blend;
    showObject(kHouse, 0);
    ASSERT_NE(row("shadowshade"), nullptr);
    row("shadowshade")->setValue(0.5);
    EXPECT_EQ(lastRecord()->kind, OPERATE_SHADOWSHADE);
    // Looked up again after the edit, so that a replaced record would be noticed too.
    const std::vector<ZelCore::ZelEntityEffect*> after = model.findEffects(kHouse, 0);
    ASSERT_FALSE(after.empty());
    EXPECT_FLOAT_EQ(after.front()->ssoft, storedSoft);
    EXPECT_FLOAT_EQ(after.front()->blend, storedBlend);
}

TEST_F(ObjectPageTest, TextureScrollArrivesRoundedToThreeDecimalsAndShowsTwo)
{
    Ogre::Pass* pass = subEntity(kHouse, 0)->getMaterial()->getTechnique(0)->getPass(0);
    // Set on the material before the page is built, since building the page is what reads the
    // value.
    pass->getTextureUnitState(0)->setTextureScroll(0.12345f, 0.0f);
    showObject(kHouse, 0);
    ASSERT_NE(row("UScroll"), nullptr);
    // The row holds one precision and prints another: 0.12345 is stored as 0.123 and printed as
    // 0.12. The exact comparison also shows that the float's noise digits are gone.
    EXPECT_DOUBLE_EQ(row("UScroll")->value().toDouble(), 0.123);
    EXPECT_EQ(row("UScroll")->valueText(), QStringLiteral("0.12"));
}

TEST_F(ObjectPageTest, NoLightingModeDisablesBothShadowValues)
{
    showObject(kHouse, 0);
    ASSERT_NE(row("shadowlight"), nullptr);
    EXPECT_TRUE(row("shadowlight")->isEnabled()) << "the lit floor shows its shadow values";
    // Taken before the mode changes, for the bound on the list size below.
    const int count = static_cast<int>(undoCount());
    row("perpixelLight")->setValue(0);
    EXPECT_EQ(lastRecord()->kind, OPERATE_PERPIXELLIGHT);
    EXPECT_LE(static_cast<int>(undoCount()), std::min(count + 1, 20));
    // Changing the mode rebuilds the page later, through the event loop. Rows must be fetched
    // again after settling, as the old pointers may belong to the previous page.
    settle();
    ASSERT_NE(row("perpixelLight"), nullptr) << "the page came back";
    EXPECT_EQ(row("perpixelLight")->value().toInt(), 0);
    // Mode 0 has to clear both highlight bits, not just the one that was set.
    EXPECT_EQ(flags(kHouse, 0) & (0x2000 | 0x4000), 0);
    // The rebuilt page may leave the shadow rows out or show them disabled; either is accepted
    // here.
    if (QtVariantProperty* light = row("shadowlight"))
        EXPECT_FALSE(light->isEnabled());
    if (QtVariantProperty* shade = row("shadowshade"))
        EXPECT_FALSE(shade->isEnabled());
}

TEST_F(ObjectPageTest, GlowOnAndOffEachUndoToTheOtherState)
{
    showObject(kChair, 0);
    // The test needs a chair without glow, or switching it on would change nothing and leave no
    // record.
    ASSERT_EQ(flags(kChair, 0) & 0x1000000, 0);
    row("halo")->setValue(true);
    EXPECT_NE(flags(kChair, 0) & 0x1000000, 0);
    undoByKey();
    EXPECT_EQ(flags(kChair, 0) & 0x1000000, 0) << "undoing glow on removes it";

    // The undo changed the scene, so the page is built again to bring the row back to false. A row
    // still holding true would ignore the next setValue(true).
    showObject(kChair, 0);
    row("halo")->setValue(true);
    // Shown again so that the value checked next comes from the scene's flags and not from the
    // edit.
    showObject(kChair, 0);
    ASSERT_TRUE(row("halo")->value().toBool());
    row("halo")->setValue(false);
    EXPECT_EQ(flags(kChair, 0) & 0x1000000, 0);
    EXPECT_EQ(lastRecord()->kind, OPERATE_HALO);
    undoByKey();
    EXPECT_NE(flags(kChair, 0) & 0x1000000, 0) << "undoing glow off brings it back";
}

TEST_F(ObjectPageTest, EffectTypeShowsTheChosenEffectAndNoEffectLeavesNoUndoEntry)
{
    showObject(kChair, 0);
    QtVariantProperty* type = row("EffectType");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->valueText(), QString::fromUtf8("无效果"));
    // 5: "反射" in the list of named effects.
    type->setValue(5);
    // List position 5 and bit 0x100 are two names for the same effect: the row works with
    // positions, the scene with bits.
    EXPECT_NE(flags(kChair, 0) & 0x100, 0);
    EXPECT_EQ(lastRecord()->kind, OPERATE_EFFECTTYPE);
    // Choosing an effect rebuilds the page, so the row is looked up again instead of using the
    // earlier pointer.
    settle();
    ASSERT_NE(row("EffectType"), nullptr);
    EXPECT_EQ(row("EffectType")->valueText(), QString::fromUtf8("反射"));

    // Still the record of choosing "反射"; it must remain the newest after the effect is removed.
    const Operate* last = lastRecord();
    row("EffectType")->setValue(0);
    EXPECT_EQ(flags(kChair, 0) & 0x100, 0) << "the effect is gone";
    EXPECT_EQ(lastRecord(), last) << "choosing no effect records nothing";
    settle();
}

// A mirror has no name among the panel's effects: the page shows the
// highest named bit, "无效果" for a mirror alone. A glow joins it and goes
// again without touching it; choosing another effect replaces it, and one
// Ctrl+Z brings the mirror back.
TEST_F(ObjectPageTest, AMirrorShowsAsNoNamedEffectKeepsItsGlowAndComesBackOnUndo)
{
    // The panel's list offers no mirror, so the request goes straight to the effects manager, with
    // the camera filled in as well.
    EffectRequest mirror;
    mirror.kind = 0x8;
    mirror.subEntity = subEntity(kChair, 0);
    mirror.camera = engine->getOgreCamera();
    engine->getEffectsManager()->applyEffect(&mirror);
    ASSERT_NE(flags(kChair, 0) & 0x8, 0) << "the effects library made the mirror";

    showObject(kChair, 0);
    ASSERT_NE(row("EffectType"), nullptr);
    EXPECT_EQ(row("EffectType")->valueText(), QString::fromUtf8("无效果"));
    const QStringList named{QString::fromUtf8("无效果"), QString::fromUtf8("玻璃"), QString::fromUtf8("不锈钢"),
                            QString::fromUtf8("陶瓷"),   QString::fromUtf8("透明"), QString::fromUtf8("反射"),
                            QString::fromUtf8("仿玻璃"), QString::fromUtf8("暗光效果")};
    // The comparison covers the order too, because the position in this list is the row's value.
    EXPECT_EQ(row("EffectType")->attributeValue(QStringLiteral("enumNames")).toStringList(), named);

    // Glow beside the mirror, and off again by undo.
    row("halo")->setValue(true);
    // Masking with both bits and comparing with both shows that the glow was added without
    // dropping the mirror.
    EXPECT_EQ(flags(kChair, 0) & (0x8 | 0x1000000), 0x8 | 0x1000000);
    EXPECT_EQ(lastRecord()->kind, OPERATE_HALO);
    // The glow bit is higher than the named bits but has no name itself, so the rebuilt page must
    // pass over it when it picks the effect to show.
    showObject(kChair, 0);
    EXPECT_TRUE(row("halo")->value().toBool());
    EXPECT_EQ(row("EffectType")->valueText(), QString::fromUtf8("无效果")) << "glow has no place in the list";
    undoByKey();
    EXPECT_EQ(flags(kChair, 0) & (0x8 | 0x1000000), 0x8) << "the glow went, the mirror stayed";

    // "反射" in place of the mirror; Ctrl+Z gives the mirror back.
    showObject(kChair, 0);
    const std::size_t expectedCount = sizeAfterOneRecord();
    row("EffectType")->setValue(5);
    // The result 0x100 alone shows two things at once: reflection is on and the mirror is off.
    EXPECT_EQ(flags(kChair, 0) & (0x8 | 0x100), 0x100);
    ASSERT_EQ(lastRecord()->kind, OPERATE_EFFECTTYPE);
    EXPECT_EQ(undoCount(), expectedCount);
    settle();
    undoByKey();
    EXPECT_EQ(flags(kChair, 0) & (0x8 | 0x100), 0x8) << "one Ctrl+Z restores the mirror";
    showObject(kChair, 0);
    EXPECT_EQ(row("EffectType")->valueText(), QString::fromUtf8("无效果"));
}

TEST_F(ObjectPageTest, NormalLightOnAnUntexturedBlackMaterialGetsAGreyColourTexture)
{
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    // A material created by Ogre starts with one technique and one pass, so index 0 is valid here.
    // The pass has no texture, which is the case under test.
    Ogre::MaterialPtr black = Ogre::MaterialManager::getSingleton().create(
        "PropsProbeBlack", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    black->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue(0, 0, 0, 1));
    Ogre::Entity* probe = scene->createEntity("props_probe", Ogre::SceneManager::PT_CUBE);
    probe->setMaterial(black);
    scene->getRootSceneNode()->createChildSceneNode("props_probe")->attachObject(probe);
    // The cube is made directly in Ogre, so it has to be added to the records by hand; the effect
    // records are looked up there by its name further down.
    engine->getSceneLoader()->records().addEntity(probe);

    showObject("props_probe", 0);
    row("perpixelLight")->setValue(1);
    EXPECT_EQ(lastRecord()->kind, OPERATE_PERPIXELLIGHT);
    // Fetched after the edit, through the sub-entity and not through black, as the effect may have
    // given the sub-entity another material.
    Ogre::Pass* pass = probe->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    ASSERT_GT(pass->getNumTextureUnitStates(), 0);
    const std::string texture = pass->getTextureUnitState(0)->getTextureName();
    // 0.588 grey makes bytes of 150: the same colour texture is reused.
    EXPECT_EQ(texture, engine->getEffectsManager()->createColourTexture(probe->getSubEntity(0), 150, 150, 150, 0));
    EXPECT_NE(flags("props_probe", 0) & 0x2000, 0);
    const std::vector<ZelCore::ZelEntityEffect*> records =
        engine->getSceneLoader()->records().findEffects("props_probe", 0);
    ASSERT_FALSE(records.empty());
    // The stored record must agree with the live material: lighttype holds the chosen mode, and
    // coltex marks that a colour texture stands in for a real one.
    EXPECT_EQ(records.front()->lighttype, 1);
    EXPECT_EQ(records.front()->coltex, 1);
    settle();
}

TEST_F(ObjectPageTest, EditsOfADeletedObjectDoNothing)
{
    showObject(kChair, 0);
    // Held across the deletion on purpose: the rows stay on view, and an edit of one must find no
    // object to act on.
    QtVariantProperty* x = row("XPos");
    ASSERT_NE(x, nullptr);
    session->controller()->removeSelectObj({kChair});
    ASSERT_EQ(entity(kChair), nullptr);
    // Measured after the deletion, which put an entry of its own on the list; that entry is undone
    // below.
    const std::size_t count = undoCount();
    const Operate* last = lastRecord();
    x->setValue(2.0);
    row("emissive")->setValue(QColor(Qt::red));
    row("halo")->setValue(true);
    row("perpixelLight")->setValue(2);
    settle();
    EXPECT_EQ(undoCount(), count);
    EXPECT_EQ(lastRecord(), last);

    // Undoing the deletion makes a new chair: the page of the old one still
    // reaches nothing.
    session->controller()->undoList().undo();
    ASSERT_NE(entity(kChair), nullptr);
    // The new chair has the same name as the deleted one, so a page that found its object by name
    // alone would move it. The position is read after the undo and must survive the edit.
    const Ogre::Vector3 back = entity(kChair)->getParentSceneNode()->getPosition();
    if (row("XPos"))
        row("XPos")->setValue(-2.0);
    EXPECT_EQ(entity(kChair)->getParentSceneNode()->getPosition(), back);
}

TEST_F(ObjectPageTest, EditsAfterAnotherSceneOpenedDoNothing)
{
    showObject(kChair, 0);
    QtVariantProperty* x = row("XPos");
    ASSERT_NE(x, nullptr);
    openDemoHouse();
    // The newly opened scene has an entity with the same name, so this also fails if the old row
    // resolves its target by name.
    const Ogre::Vector3 fresh = entity(kChair)->getParentSceneNode()->getPosition();
    x->setValue(2.0);
    EXPECT_EQ(entity(kChair)->getParentSceneNode()->getPosition(), fresh);
}

TEST_F(ObjectPageTest, AttributeRowsFollowThePresentFlags)
{
    // A plain material (no highlight) shows no lightBri and no shadow values.
    showObject(kChair, 0);
    // The flags reported by the effects manager decide the expected rows. Comparing two truth
    // values checks both directions: a row without its flag fails as much as a flag without its
    // row.
    const EffectAttribInfo info = attributes(kChair, 0);
    EXPECT_EQ(row("shininess") != nullptr, info.hasLightBri != 0);
    EXPECT_EQ(row("shadowlight") != nullptr, info.hasShadowParam != 0);
    EXPECT_EQ(row("emissive") != nullptr, info.hasSelfIllumination != 0);
    for (const char* always : {"ObjName", "materIdx", "halo", "Effects", "EffectType", "perpixelLight", "uvGroup",
                               "rotateGroup", "moveGroup", "scaleGroup", "XRoll", "XPos", "XScale", "UVRotate"})
        EXPECT_NE(row(always), nullptr) << always;
    EXPECT_EQ(row("ObjName")->value().toString(), QString::fromLatin1(kChair));
    // Top-level order starts with the name, the index and ends with the groups and colours.
    const QList<QtBrowserItem*> top = panel->propertyBrowser()->topLevelItems();
    // Guards the indexing of the first two items below.
    ASSERT_GE(top.size(), 8);
    EXPECT_EQ(top[0]->property(), static_cast<QtProperty*>(row("ObjName")));
    EXPECT_EQ(top[1]->property(), static_cast<QtProperty*>(row("materIdx")));
    // The groups are collapsed.
    for (const char* group : {"uvGroup", "rotateGroup", "moveGroup", "scaleGroup"})
        EXPECT_FALSE(panel->propertyBrowser()->isExpanded(panel->propertyBrowser()->topLevelItem(row(group))))
            << group;
}

} // namespace
} // namespace zeltest

namespace zeltest {
namespace {

TEST_F(ObjectPageTest, TheTurnIsShownWithinAHalfTurnEachWay)
{
    ZelCore::OperateObject* ctl = session->controller();
    struct Case {
        float added[2]; // two turns about Y kept by the controller
        int shown;
    };
    // The sum is brought into the half-turn range by whole turns: -300 - 525 = -825, and -825 +
    // 720 = -105; 200 + 170 = 370, and 370 - 360 = 10. A sum of 180 stays 180 and does not become
    // -180.
    const Case cases[] = {{{-300, -525}, -105}, {{200, 170}, 10}, {{90, 90}, 180}, {{-100, -40}, -140}};
    for (const Case& c : cases) {
        // With false the angle is set, which clears what the previous case left; with true the
        // next two calls add to it.
        ctl->setRotateAngle(kChair, Ogre::Vector3::ZERO, false);
        ctl->setRotateAngle(kChair, Ogre::Vector3(0, c.added[0], 0), true);
        ctl->setRotateAngle(kChair, Ogre::Vector3(0, c.added[1], 0), true);
        showObject(kChair, 0);
        ASSERT_NE(row("YRoll"), nullptr);
        EXPECT_EQ(row("YRoll")->value().toInt(), c.shown) << c.added[0] << " + " << c.added[1];
        EXPECT_EQ(row("YRoll")->attributeValue(QStringLiteral("minimum")).toInt(), -180);
        EXPECT_EQ(row("YRoll")->attributeValue(QStringLiteral("maximum")).toInt(), 180);
    }
}

TEST_F(ObjectPageTest, ATypedMoveTakesTheGizmoAlong)
{
    ZelCore::OperateObject* ctl = session->controller();
    // The chair must be selected, not just shown, for the selection's centre to sit on it.
    ctl->selectObjects({kChair});
    showObject(kChair, 0);
    Ogre::SceneNode* node = entity(kChair)->getParentSceneNode();
    const Ogre::Vector3 before = node->_getDerivedPosition();
    const Ogre::Vector3 gizmoBefore = ctl->selection().centre()->_getDerivedPosition();
    // The new coordinates are offsets from the present ones, so the expected travel does not
    // depend on where the demo house puts the chair.
    row("XPos")->setValue(node->getPosition().x - 1.5);
    row("ZPos")->setValue(node->getPosition().z + 0.75);
    settle();
    // The rows edit the position relative to the parent, while this measures world positions. The
    // two agree as long as the parent node adds no turn or scale.
    const Ogre::Vector3 travel = node->_getDerivedPosition() - before;
    ASSERT_TRUE(travel.positionEquals(Ogre::Vector3(-1.5f, 0, 0.75f), 1e-4f)) << travel;
    const Ogre::Vector3 gizmo = ctl->selection().centre()->_getDerivedPosition();
    EXPECT_TRUE(gizmo.positionEquals(node->_getDerivedPosition(), 1e-4f))
        << "the gizmo went from " << gizmoBefore << " to " << gizmo << ", the chair is at "
        << node->_getDerivedPosition();
    // The selection's centre follows the edit by itself, but the gizmo's own node is compared
    // after Update(), which brings it to that centre.
    ctl->Update();
    EXPECT_TRUE(ctl->gizmo().node()->getPosition().positionEquals(gizmo, 1e-4f));
}

} // namespace
} // namespace zeltest
