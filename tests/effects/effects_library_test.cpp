// The effects library as the program sees it: loaded by path with the
// platform loader, bound through its one C export, used only through
// IZelEffectManager.
#include "IZelEffectManager.h" // first: the header stands on its own

#include "EffectLibraryLoader.h"
#include "EffectTestScene.h"

#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

using EffectTest::OgreScene;

namespace {

// The environment surrounds every test of the program, so the tests below that use no fixture run
// inside it as well.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OgreScene);

// Gives the library's creation function, or null when it cannot be had, which is why the tests
// compare it with nullptr before calling it.
CreateIGetZelEffectManagerFn factory()
{
    return EffectTest::libraryFactory();
}

using Manager = EffectTest::LibraryManager;

// Index of a virtual operation in the vtable (Itanium C++ ABI: a pointer to
// a virtual member holds 1 + the slot's byte offset).
template <typename Member>
long slotOf(Member member)
{
    // The two words of a pointer to member in this ABI: the function part, which for virtual
    // members holds the encoded slot, and an adjustment of the object pointer that is not needed
    // here.
    struct Raw {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } raw;
    // Stops the build where such pointers have another size, since the copy below would then read
    // the wrong bytes.
    static_assert(sizeof(member) == sizeof(raw));
    std::memcpy(&raw, &member, sizeof(raw));
    // Takes the 1 off and divides the byte offset by the size of a pointer. With 8-byte pointers a
    // stored 17 gives 16 / 8, which is slot 2.
    return static_cast<long>((raw.ptr - 1) / sizeof(void*));
}

} // namespace

// This test handles raw pointers and not Manager, because it looks at the out parameter itself.
// Each manager it creates must be released by hand.
TEST(EffectLibrary, FactoryCreatesOnlyIntoAnEmptyOutParameter)
{
    CreateIGetZelEffectManagerFn create = factory();
    ASSERT_NE(create, nullptr);

    IZelEffectManager* first = nullptr;
    ASSERT_EQ(create(&first), 1);
    ASSERT_NE(first, nullptr);

    IZelEffectManager* kept = first;
    // A pointer that is already set is refused with 0 and left alone, so a caller cannot lose a
    // manager by creating over it. A null out parameter is refused too.
    EXPECT_EQ(create(&first), 0);
    EXPECT_EQ(first, kept);
    EXPECT_EQ(create(nullptr), 0);

    // Every successful call makes an independent manager.
    IZelEffectManager* second = nullptr;
    ASSERT_EQ(create(&second), 1);
    ASSERT_NE(second, first);
    // The value is changed on one manager and read from the other, which must still have its
    // default. This shows that scene values are kept per manager.
    ASSERT_EQ(second->setShadowParam(0.9f), 1);
    EXPECT_FLOAT_EQ(first->getShadowParam(), 0.4f);

    first->release();
    second->release();
}

TEST(EffectLibrary, ExportsOnlyTheFactory)
{
    // Checked first, so that the missing symbols below cannot be explained by a library that
    // failed to load.
    ASSERT_NE(factory(), nullptr);
    void* library = ZelPlatform::loadLibraryPath(std::string(ZEL_TEST_BIN_DIR) + "/libZelEffect.so");
    ASSERT_NE(library, nullptr);
    // Inner classes stay hidden: no mangled symbol of the manager resolves.
    for (const char* symbol : {"_ZN7ZelCore17ZelEffectsManagerC1Ev", "_ZN7ZelCore17ZelEffectsManagerC2Ev",
                               "_ZN7ZelCore11PlanarPacer4turnEv",
                               "_ZN7ZelCore6zelLogERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"})
        EXPECT_EQ(ZelPlatform::resolveSymbol(library, symbol), nullptr) << symbol;
    // Gives back the load made in this test, so that loads and frees balance.
    ZelPlatform::freeLibrary(library);
}

TEST(EffectLibrary, OperationsSitInTheirFixedSlots)
{
    using M = IZelEffectManager;
    // Callers reach an operation by its position in the vtable, so the order in this list is the
    // contract. Adding one in the middle or swapping two would make already built callers run the
    // wrong operation. Note that setMeasureFlagB sits at 30, before setMeasureFlagA at 31.
    const long slots[] = {
        slotOf(&M::init), slotOf(&M::initRTShaderSystem), slotOf(&M::reservedA),
        slotOf(&M::shutdownRTShaderSystem), slotOf(&M::setupTextureShadows),
        slotOf(&M::refreshShadows), slotOf(&M::setShadowParam), slotOf(&M::getShadowParam),
        slotOf(&M::setShadowSoft), slotOf(&M::getShadowSoft), slotOf(&M::addShadowLight),
        slotOf(&M::removeShadowLight), slotOf(&M::reservedB), slotOf(&M::getEffectAttrib),
        slotOf(&M::setEffectAttrib), slotOf(&M::setAmbientColour), slotOf(&M::getAmbientColour),
        slotOf(&M::getSubEntityArea), slotOf(&M::nameContains), slotOf(&M::getEffectNameIndex),
        slotOf(&M::updateEffects), slotOf(&M::hasEffect), slotOf(&M::applyEffect),
        slotOf(&M::createMeasure), slotOf(&M::copyEffect), slotOf(&M::createColourTexture),
        slotOf(&M::setupPSSMShadows), slotOf(&M::reservedC), slotOf(&M::reservedD),
        slotOf(&M::setGlowEnabled), slotOf(&M::setMeasureFlagB), slotOf(&M::setMeasureFlagA),
        slotOf(&M::removeEffect), slotOf(&M::removeHighlight), slotOf(&M::removeCompositorEffect),
        slotOf(&M::removeAllEffects), slotOf(&M::setEffectCamera), slotOf(&M::getEffectFlags),
        slotOf(&M::release), slotOf(&M::clearAllEffects), slotOf(&M::removeMeasure),
        slotOf(&M::removeAllMeasures),
    };
    // Guards the loop's fixed bound: a row added to or dropped from the list has to be matched by
    // the number here.
    ASSERT_EQ(std::size(slots), 42u);
    for (long i = 0; i < 42; ++i)
        EXPECT_EQ(slots[i], i) << "operation " << i + 1;
}

TEST(EffectLibrary, AttribRecordStartsEmptyWithColourTextureOn)
{
    // The record is built on memory full of 0xA5, so a byte that the constructor does not write
    // keeps that pattern. Fresh memory that happens to be zero would hide it.
    alignas(EffectAttribInfo) unsigned char storage[sizeof(EffectAttribInfo)];
    std::memset(storage, 0xA5, sizeof(storage));
    auto* info = new (storage) EffectAttribInfo();
    // The expected image is zero in every byte except colourTexture. Since memcmp looks at the
    // whole record, gaps between fields have to be zero as well.
    EffectAttribInfo expected;
    std::memset(static_cast<void*>(&expected), 0, sizeof(expected));
    expected.colourTexture = 1;
    EXPECT_EQ(std::memcmp(info, &expected, sizeof(expected)), 0);
    EXPECT_EQ(info->colourTexture, 1);
    EXPECT_EQ(info->hasAmbient, 0);
    EXPECT_EQ(info->textureName[0], '\0');

    info->hasVScroll = 1;
    // This character lies behind the terminator of an empty name. clear() must therefore wipe the
    // whole array and not just its first character.
    info->textureName[5] = 'x';
    info->clear();
    EXPECT_EQ(std::memcmp(info, &expected, sizeof(expected)), 0);
}

// The first argument is looked for in the second. An empty part is found in any text, even an
// empty one, upper and lower case count as different, and a part longer than the text is not
// found.
TEST(EffectLibrary, NameContains)
{
    Manager m;
    ASSERT_NE(m.ptr, nullptr);
    struct Case { const char* part; const char* text; int result; };
    const Case cases[] = {
        {"", "anything", 1}, {"", "", 1},        {"glass", "", 0},
        {"glass", "my_glass_01", 1}, {"Glass", "my_glass_01", 0}, {"glass01", "glass", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->nameContains(c.part, c.text), c.result) << c.part << " in " << c.text;
}

TEST(EffectLibrary, EffectNameIndexFindsFirstNamedEntry)
{
    Manager m;
    ASSERT_NE(m.ptr, nullptr);
    struct Case { const char* text; int index; };
    // A text that matches no entry gives 1, the same index as "sofa_cubemap", so 1 does not prove
    // a match. "GLASS" ends up there because case matters. "mirror_glass" holds the names of
    // entries 2 and 3, and the lower index is returned.
    const Case cases[] = {
        {"no_effect", 0},        {"sofa_cubemap", 1},     {"window_glass", 2},
        {"mirror", 3},           {"spherical_map_a", 4},  {"ceramics", 5},
        {"crystal", 6},          {"transparent", 7},      {"floor_reflection", 8},
        {"tree_billboard", 9},   {"tree_billboard_y", 9}, {"no_collision", 11},
        {"plain_wood", 1},       {"", 1},                 {"GLASS", 1},
        {"mirror_glass", 2},     // the earlier entry wins, not the earlier position
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->getEffectNameIndex(c.text), c.index) << c.text;
}

// No init is called: these values work on a manager that has no scene yet.
TEST(EffectLibrary, SceneValuesHaveTheirDefaultsAndRanges)
{
    Manager m;
    ASSERT_NE(m.ptr, nullptr);
    EXPECT_FLOAT_EQ(m->getShadowParam(), 0.4f);
    EXPECT_FLOAT_EQ(m->getShadowSoft(), 0.04f);
    // Starts with zeros in all four components, so the white that is expected must have been
    // written by the call.
    Ogre::ColourValue ambient(0, 0, 0, 0);
    EXPECT_EQ(m->getAmbientColour(&ambient), 1);
    EXPECT_EQ(ambient, Ogre::ColourValue(1, 1, 1, 1));

    struct Case { float value; int result; float after; };
    // The rows run on one manager, each starting from the value the row before left. 0.4 is
    // refused as unchanged, 1.5 and -0.1 as out of range, both ends 0 and 1 are allowed, and a
    // second 0 is refused as unchanged.
    const Case params[] = {{0.4f, 0, 0.4f}, {1.5f, 0, 0.4f}, {-0.1f, 0, 0.4f}, {0.7f, 1, 0.7f},
                           {1.0f, 1, 1.0f}, {0.0f, 1, 0.0f}, {0.0f, 0, 0.0f}};
    for (const Case& c : params) {
        EXPECT_EQ(m->setShadowParam(c.value), c.result) << c.value;
        EXPECT_FLOAT_EQ(m->getShadowParam(), c.after);
    }
    const Case softs[] = {{0.04f, 0, 0.04f}, {2.0f, 0, 0.04f}, {0.5f, 1, 0.5f}};
    for (const Case& c : softs) {
        EXPECT_EQ(m->setShadowSoft(c.value), c.result) << c.value;
        EXPECT_FLOAT_EQ(m->getShadowSoft(), c.after);
    }
    EXPECT_EQ(m->setAmbientColour(0.25f, 0.5f, 0.75f, 1.0f), 1);
    EXPECT_EQ(m->getAmbientColour(&ambient), 1);
    EXPECT_EQ(ambient, Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(m->reservedB(), 0);
}

// Unlike the fixture of the core tests it holds no manager, so each test decides itself when init
// is called and with what.
class EffectLibraryScene : public EffectTest::SceneTest {};

TEST_F(EffectLibraryScene, InitNeedsBothSceneManagerAndViewport)
{
    Manager m;
    ASSERT_NE(m.ptr, nullptr);
    EXPECT_FALSE(m->init(nullptr, viewport()));
    EXPECT_FALSE(m->init(scene(), nullptr));
    EXPECT_FALSE(m->init(nullptr, nullptr));

    // Every successful init sets the shadow textures up anew: one texture.
    scene()->setShadowTextureSettings(512, 3, Ogre::PF_FLOAT16_RGB);
    ASSERT_EQ(scene()->getShadowTextureConfigList().size(), 3u);
    EXPECT_TRUE(m->init(scene(), viewport()));
    EXPECT_EQ(scene()->getShadowTextureConfigList().size(), 1u);
    scene()->setShadowTextureSettings(512, 2, Ogre::PF_FLOAT16_RGB);
    m->clearAllEffects();
    EXPECT_TRUE(m->init(scene(), viewport()));
    EXPECT_EQ(scene()->getShadowTextureConfigList().size(), 1u);
}

TEST_F(EffectLibraryScene, PlainMaterialReportsNoEffectAndNoHighlight)
{
    Manager m;
    ASSERT_TRUE(m->init(scene(), viewport()));
    makeMaterial("lib_plain");
    Ogre::SubEntity* sub = makeEntity("lib_plain_entity", "lib_plain")->getSubEntity(0);
    // Two bits are set, 0x1000 and 0x1: one says that there is no effect, the other that there is
    // no highlight.
    EXPECT_EQ(m->getEffectFlags(sub), 0x1001);
    EXPECT_EQ(m->hasEffect(sub), 0);
    // Taking off something that is not there returns 0 for single effects and flags.
    // removeAllEffects further down returns 1 even with nothing to take off, so its result does
    // not tell whether anything changed.
    EXPECT_EQ(m->removeEffect(sub), 0);
    EXPECT_EQ(m->removeHighlight(sub), 0);
    EXPECT_EQ(m->removeCompositorEffect(sub, EFFECT_GLOW), 0);
    EXPECT_EQ(m->setMeasureFlagA(sub, 1), 0);
    EXPECT_EQ(m->setMeasureFlagB(sub, 1), 0);
    EXPECT_EQ(m->setMeasureFlagB(nullptr, 1), 0);
    EXPECT_EQ(m->removeAllEffects(sub->getParent()), 1);
    EXPECT_EQ(m->updateEffects(nullptr), 1);
    EXPECT_EQ(m->setEffectCamera(camera(), 1), 1);
    m->clearAllEffects();
    EXPECT_EQ(m->getEffectFlags(sub), 0x1001);
}

TEST_F(EffectLibraryScene, KindsWithoutAnEffectCreateNothing)
{
    Manager m;
    ASSERT_TRUE(m->init(scene(), viewport()));
    Ogre::Material* mat = makeMaterial("lib_kinds");
    Ogre::SubEntity* sub = makeEntity("lib_kinds_entity", "lib_kinds")->getSubEntity(0);
    // Besides single bits the list has 0, the combination 0x3 and -1, which sets every bit. A
    // request that names no single known effect must be refused and must leave flags and
    // techniques as they were.
    for (int kind : {0x1, 0x40, 0x800, 0x3, 0x0, -1, 0x20000, 0x2000000}) {
        EffectRequest request;
        request.kind = kind;
        request.subEntity = sub;
        EXPECT_EQ(m->applyEffect(&request), 0) << kind;
        EXPECT_EQ(m->getEffectFlags(sub), 0x1001) << kind;
    }
    EXPECT_EQ(mat->getNumTechniques(), 1u);
    EXPECT_EQ(m->applyEffect(nullptr), 0);
    // Here the kind is a real effect but no sub-entity was set, so the refusal comes from the
    // missing target.
    EffectRequest empty;
    empty.kind = EFFECT_GLASS;
    EXPECT_EQ(m->applyEffect(&empty), 0);
}

TEST_F(EffectLibraryScene, NullAttribArgumentsAreRefused)
{
    Manager m;
    ASSERT_TRUE(m->init(scene(), viewport()));
    makeMaterial("lib_attr");
    Ogre::SubEntity* sub = makeEntity("lib_attr_entity", "lib_attr")->getSubEntity(0);
    // The manager is initialised and the other argument is valid in each call, so every refusal
    // comes from the one null.
    EffectAttribInfo info;
    EXPECT_EQ(m->getEffectAttrib(nullptr, &info), 0);
    EXPECT_EQ(m->getEffectAttrib(sub, nullptr), 0);
    EXPECT_EQ(m->setEffectAttrib(nullptr, &info), 0);
    EXPECT_EQ(m->setEffectAttrib(sub, nullptr), 0);
}

TEST_F(EffectLibraryScene, CopyEffectRebuildsTargetFromSourceTexture)
{
    Manager m;
    ASSERT_TRUE(m->init(scene(), viewport()));
    makeMaterial("lib_copy_from", 1);
    Ogre::Material* target = makeMaterial("lib_copy_to", 2);
    // Gives the target a second technique, so that the rebuild to a single one can be seen.
    target->createTechnique()->createPass();
    Ogre::SubEntity* from = makeEntity("lib_copy_a", "lib_copy_from")->getSubEntity(0);
    Ogre::SubEntity* to = makeEntity("lib_copy_b", "lib_copy_to")->getSubEntity(0);
    Ogre::SubEntity* sameAsFrom = makeEntity("lib_copy_c", "lib_copy_from")->getSubEntity(0);

    // The two sub-entities differ but share one material, so there is nothing to copy and the call
    // returns 0. Copying a sub-entity onto itself is the same case.
    EXPECT_EQ(m->copyEffect(from, sameAsFrom), 0);
    EXPECT_EQ(m->copyEffect(from, from), 0);
    EXPECT_EQ(target->getNumTechniques(), 2u);

    EXPECT_EQ(m->copyEffect(from, to), 1);
    ASSERT_EQ(target->getNumTechniques(), 1u);
    ASSERT_EQ(target->getTechnique(0)->getNumPasses(), 1u);
    // The pass is fetched only after the copy, because the rebuild throws away the techniques and
    // passes that existed before. The material object itself stays, so target is still good.
    Ogre::Pass* pass = target->getTechnique(0)->getPass(0);
    ASSERT_EQ(pass->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), "lib_copy_from_tex0.png");
    EXPECT_EQ(m->getEffectFlags(to), 0x1001);
}

TEST_F(EffectLibraryScene, InitPutsAnEnabledGlowAtTheEndOfTheChainOnce)
{
    Manager m;
    // Without a bound viewport the switch does nothing.
    m->setGlowEnabled(true);
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    ASSERT_TRUE(m->init(scene(), viewport()));
    ASSERT_TRUE(compositors.hasCompositorChain(viewport()));
    Ogre::CompositorChain* chain = compositors.getCompositorChain(viewport());
    // Looked up by name and not assumed to be first, since the chain may hold other compositors.
    // The next checks want it last, so that it works on the finished picture.
    const size_t position = chain->getCompositorPosition("Glow");
    ASSERT_NE(position, Ogre::CompositorChain::NPOS);
    EXPECT_EQ(position, chain->getNumCompositors() - 1);
    EXPECT_TRUE(chain->getCompositorInstances()[position]->getEnabled());

    m->setGlowEnabled(false);
    EXPECT_FALSE(chain->getCompositorInstances()[position]->getEnabled());
    // A new scene's init adds no second "Glow" and switches it on again.
    m->clearAllEffects();
    ASSERT_TRUE(m->init(scene(), viewport()));
    // Still one instance: its position counts from 0, so the count is one more. It had been
    // switched off above, and init alone switched it on again.
    EXPECT_EQ(chain->getNumCompositors(), position + 1);
    EXPECT_TRUE(chain->getCompositorInstances()[position]->getEnabled());
    m->setGlowEnabled(true);
    EXPECT_TRUE(chain->getCompositorInstances()[position]->getEnabled());

    // The compositor as the glow needs it: the scene, the glow scheme's
    // render, the horizontal blur, then the combination on the output.
    Ogre::CompositorPtr glow = Ogre::CompositorManager::getSingleton().getByName("Glow", Ogre::RGN_DEFAULT);
    ASSERT_TRUE(glow);
    Ogre::CompositionTechnique* technique = glow->getTechnique(0);
    const auto& targets = technique->getTargetPasses();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0]->getOutputName(), "rt0");
    EXPECT_EQ(targets[1]->getOutputName(), "glowMap");
    EXPECT_EQ(targets[1]->getMaterialScheme(), "Scheme/Glow");
    EXPECT_EQ(targets[2]->getOutputName(), "AtoB");
    ASSERT_EQ(technique->getOutputTargetPass()->getPasses().size(), 1u);
    EXPECT_EQ(technique->getOutputTargetPass()->getPasses()[0]->getMaterial()->getName(), "GlowCompositorMat/GlowB");
    // This fixture adds no TearDown of its own, so the chain that init made is removed here before
    // another test uses the viewport.
    compositors.removeCompositorChain(viewport());
}

// The "Glow" instance does its render-to-texture work exactly while some
// material glows, through every path that adds or takes off a glow; its
// on/off switch is left to init and setGlowEnabled.
TEST_F(EffectLibraryScene, GlowWorkRunsExactlyWhileSomethingGlows)
{
    Manager m;
    ASSERT_TRUE(m->init(scene(), viewport()));
    makeMaterial("lib_glow_a");
    makeMaterial("lib_glow_b");
    Ogre::SubEntity* a = makeEntity("lib_glow_a_entity", "lib_glow_a")->getSubEntity(0);
    Ogre::SubEntity* b = makeEntity("lib_glow_b_entity", "lib_glow_b")->getSubEntity(0);
    Ogre::CompositorChain* chain = Ogre::CompositorManager::getSingleton().getCompositorChain(viewport());
    // The instance is looked up once and used to the end. This holds because a later init keeps
    // the existing instance and adds no second one.
    Ogre::CompositorInstance* glow = chain->getCompositorInstances()[chain->getCompositorPosition("Glow")];
    // Whether work is done shows in the instance's current technique: no target passes means
    // nothing is rendered to textures. It is asked anew each time, as the library can switch
    // techniques in between, and it is separate from getEnabled.
    auto working = [&] { return !glow->getTechnique()->getTargetPasses().empty(); };
    auto apply = [&](Ogre::SubEntity* sub, int kind, float value = 0) {
        EffectRequest request;
        request.kind = kind;
        request.subEntity = sub;
        request.value = value;
        return m->applyEffect(&request);
    };

    // One action and whether the compositor should be working after it; what names the step in a
    // failure.
    struct Step {
        const char* what;
        std::function<void()> action;
        bool work;
    };
    // The steps build on each other and cannot be reordered. With a and b glowing, removing b's
    // glow must not stop the work, because a still needs it; only when the last glow goes does it
    // stop. Switching the compositor off leaves the work as it is.
    const std::vector<Step> steps = {
        {"nothing glows after init", [] {}, false},
        {"a glows", [&] { EXPECT_EQ(apply(a, EFFECT_GLOW), 1); }, true},
        {"b glows too", [&] { EXPECT_EQ(apply(b, EFFECT_GLOW), 1); }, true},
        {"b's glow removed, a's left", [&] { EXPECT_EQ(m->removeCompositorEffect(b, EFFECT_GLOW), 1); }, true},
        {"an exclusive effect on a takes its glow off and puts it back",
         [&] { EXPECT_EQ(apply(a, EFFECT_TRANSPARENT, 0.5f), 1); }, true},
        {"removing that effect does the same", [&] { EXPECT_EQ(m->removeEffect(a), 1); }, true},
        {"everything taken off a", [&] { EXPECT_EQ(m->removeAllEffects(a->getParent()), 1); }, false},
        {"b glows again", [&] { EXPECT_EQ(apply(b, EFFECT_GLOW), 1); }, true},
        {"switched off by the caller", [&] { m->setGlowEnabled(false); }, true},
        {"a new scene forgets the glows", [&] { m->clearAllEffects(); }, false},
        {"init of the new scene", [&] { EXPECT_TRUE(m->init(scene(), viewport())); }, false},
        {"a glows in the new scene", [&] { EXPECT_EQ(apply(a, EFFECT_GLOW), 1); }, true},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(working(), step.work) << step.what;
        // The flags of both surfaces must tell the same story as the compositor: work is expected
        // exactly when at least one of them reports a glow.
        EXPECT_EQ(m->getEffectFlags(a) & EFFECT_GLOW || m->getEffectFlags(b) & EFFECT_GLOW, step.work) << step.what;
    }
    // The caller's switch held through the glows coming and going until the
    // new scene's init switched the compositor on again.
    EXPECT_TRUE(glow->getEnabled());
    // The other direction: with the switch off, the last glow goes and a new one comes. The work
    // starts again, but the compositor must stay switched off, since only init and setGlowEnabled
    // may turn it on.
    m->setGlowEnabled(false);
    EXPECT_EQ(m->removeCompositorEffect(a, EFFECT_GLOW), 1);
    EXPECT_EQ(apply(b, EFFECT_GLOW), 1);
    EXPECT_FALSE(glow->getEnabled());
    EXPECT_TRUE(working());
    m->clearAllEffects();
    Ogre::CompositorManager::getSingleton().removeCompositorChain(viewport());
}
