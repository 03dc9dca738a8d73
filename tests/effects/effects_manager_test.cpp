// The effects manager's registries and rules, driven with stand-in effect
// objects that record what the manager does to them.
#include "EffectTestScene.h"
#include "ZelEffectsManager.h"
#include "ZelGpuEffectManager.h"

#include <OgreHighLevelGpuProgramManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace ZelCore;
using EffectTest::OgreScene;

namespace {

// Initialising a namespace-scope variable makes the registration run before main, so the OGRE
// scene environment is known when RUN_ALL_TESTS starts. googletest takes ownership of the object,
// which is why nothing here deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OgreScene);

// The "#" flag adds the 0x prefix, so 4 becomes "0x4" and 65536 becomes "0x10000"; the expected
// journal strings are spelled that way. The longest result, 0x and eight digits, fits the buffer
// with its terminator.
std::string hex(int kind)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%#x", kind);
    return text;
}

class TestManager;

// What the stand-ins saw, in order: "create 0x4", "delete 0x4", "update 0x4",
// "blend 0x100 0.5", "highlight 1", ...
std::vector<std::string> g_journal;

// Matches whole entries, not prefixes. "blend 0x100" would count nothing, because the recorded
// entry also carries the value.
size_t count(const std::string& entry)
{
    return static_cast<size_t>(std::count(g_journal.begin(), g_journal.end(), entry));
}

// An exclusive effect that does no rendering. Each call the manager makes leaves an entry in
// g_journal, and create answers whatever result the constructor was given, so a test can choose
// failure per kind. The entry from the destructor is how tests see that the manager deleted the
// object.
struct FakeEffect : ZelEffects {
    FakeEffect(ZelEffectsManager* owner, Ogre::SceneManager* scene, int kind, float param, int result)
        : ZelEffects(owner, scene), kind(kind), param(param), createResult(result)
    {
    }
    ~FakeEffect() override { g_journal.push_back("delete " + hex(kind)); }
    int create() override
    {
        g_journal.push_back("create " + hex(kind));
        // Asks the manager about the effect's own surface while create is still running. The
        // answer means something only if the manager has filled subEntity before calling create,
        // and it tells whether registration came before or after that call.
        registeredDuringCreate = manager->hasEffect(subEntity) != 0;
        return createResult;
    }
    int release() override { return 1; }
    int update(void* arg) override
    {
        g_journal.push_back("update " + hex(kind));
        // Kept as a bare pointer and not dereferenced, so a test can pass the address of any local
        // and compare it afterwards.
        lastUpdateArg = arg;
        return 1;
    }
    int getKind() override { return kind; }
    // Records the call, then lets the base class store the value, so both the journal and the
    // blend field can be checked. std::to_string writes six decimals: 0.6 appears as "0.600000".
    int setBlend(float value) override
    {
        g_journal.push_back("blend " + hex(kind) + " " + std::to_string(value));
        return ZelEffects::setBlend(value);
    }

    int kind;
    float param;
    int createResult;
    bool registeredDuringCreate = false;
    void* lastUpdateArg = nullptr;
};

// A glow that touches no material. Its entries carry no kind number, and ensure goes through
// create, so a rebuild by either route appears as another "create glow".
struct FakeGlow : ZelCompositorEffects {
    FakeGlow(ZelEffectsManager* owner, Ogre::SceneManager* scene, int result)
        : ZelCompositorEffects(owner, scene), createResult(result)
    {
    }
    ~FakeGlow() override { g_journal.push_back("delete glow"); }
    int create() override
    {
        g_journal.push_back("create glow");
        return createResult;
    }
    int release() override { return 1; }
    int getKind() override { return EFFECT_GLOW; }
    int isPresent() override { return 0; }
    int ensure() override { return create(); }
    int createResult;
};

// A measure that records its calls. The two flags are written into the create entry as adjacent
// digits, distance first: "create measure 10" means distance on and size off. That also reveals
// whether the flags were set before create ran.
struct FakeMeasure : ZelEffectMeasure {
    FakeMeasure(ZelEffectsManager* owner, Ogre::SceneManager* scene, int result)
        : ZelEffectMeasure(owner, scene), createResult(result)
    {
    }
    ~FakeMeasure() override { g_journal.push_back("delete measure"); }
    int create() override
    {
        g_journal.push_back("create measure " + std::to_string(showDistance) + std::to_string(showSize));
        return createResult;
    }
    int release() override { return 1; }
    int update(void* arg) override
    {
        g_journal.push_back("update measure");
        lastUpdateArg = arg;
        return 1;
    }
    // The setters add an entry and then forward to the base, so the showSize and showDistance
    // values that create prints come from the base class's own handling.
    void setShowSize(int show) override
    {
        g_journal.push_back("size " + std::to_string(show));
        ZelEffectMeasure::setShowSize(show);
    }
    void setShowDistance(int show) override
    {
        g_journal.push_back("distance " + std::to_string(show));
        ZelEffectMeasure::setShowDistance(show);
    }
    int createResult;
    void* lastUpdateArg = nullptr;
};

// The manager with stand-in effect classes and a stand-in highlight that
// only keeps the highlight registry.
class TestManager : public ZelEffectsManager {
public:
    std::map<int, int> createResults; // kind -> result of create (default 1)
    // Also read at construction. A test can therefore build a working glow, set this to 0, and
    // have only the next glow fail.
    int glowResult = 1;
    int measureResult = 1;
    // Makes setHighlight answer 0 for every mode, after the call has been journaled.
    bool highlightFails = false;
    // Holds no ownership: the manager deletes the effects, and entries are not dropped when it
    // does. Only the newest entry is read here.
    std::vector<FakeEffect*> made;

    // Uses find instead of operator[], so a kind without an entry gets the default 1 and no zero
    // entry slips into the map.
    ZelEffects* newExclusiveEffect(int kind, float param) override
    {
        auto result = createResults.find(kind);
        made.push_back(new FakeEffect(this, m_sceneManager, kind, param,
                                      result == createResults.end() ? 1 : result->second));
        return made.back();
    }
    ZelCompositorEffects* newCompositorEffect(int) override
    {
        return new FakeGlow(this, m_sceneManager, glowResult);
    }
    ZelEffectMeasure* newMeasure() override { return new FakeMeasure(this, m_sceneManager, measureResult); }

    // Keeps the mode in the registry as mode - 1, so modes 1 and 2 are stored as 0 and 1, and mode
    // 0 erases the entry. Taking off a highlight that is not there answers 0. The journal entry is
    // written before these checks, so refused calls are recorded as well.
    int setHighlight(Ogre::SubEntity* sub, int mode) override
    {
        g_journal.push_back("highlight " + std::to_string(mode));
        // The registry key is the material, so all surfaces sharing a material share one
        // highlight.
        Ogre::Material* mat = materialOf(sub);
        if (highlightFails || (mode == 0 && !m_highlightModes.count(mat)))
            return 0;
        if (mode == 0)
            m_highlightModes.erase(mat);
        else
            m_highlightModes[mat] = mode - 1;
        return 1;
    }

    // Writes the registry directly with the same mode - 1 encoding, bypassing setHighlight.
    // Nothing is journaled, so any "highlight" entry a test finds was caused by the manager
    // itself.
    void seedHighlight(Ogre::SubEntity* sub, int mode) { m_highlightModes[materialOf(sub)] = mode - 1; }
    // Registers only the name, keyed by surface and not by material. A test that needs the backup
    // material to exist must make it separately.
    void seedBackup(Ogre::SubEntity* sub, const std::string& name) { m_backupNames[sub] = name; }
    size_t effectCount() const { return m_effects.size(); }
    size_t measureCount() const { return m_measures.size(); }
    // The downcast holds because newExclusiveEffect above hands out nothing but FakeEffect
    // objects. Returns null when the surface's material has no effect.
    FakeEffect* effectOf(Ogre::SubEntity* sub)
    {
        auto it = m_effects.find(materialOf(sub));
        return it == m_effects.end() ? nullptr : static_cast<FakeEffect*>(it->second);
    }
};

// Gives each test a fresh manager on the fixture's scene and an empty journal. The manager is
// ended through release(), not delete, and before the base fixture is torn down.
class ManagerTest : public EffectTest::SceneTest {
protected:
    void SetUp() override
    {
        g_journal.clear();
        manager = new TestManager();
        ASSERT_TRUE(manager->init(scene(), viewport()));
    }
    void TearDown() override
    {
        // A test that releases the manager itself sets the pointer to null, and this check then
        // keeps it from being released twice.
        if (manager)
            manager->release();
        manager = nullptr;
        EffectTest::SceneTest::TearDown();
    }

    // Leaving out value and camera sends 0 and null, so tests that care about neither still make a
    // complete request.
    int apply(Ogre::SubEntity* sub, int kind, float value = 0.0f, Ogre::Camera* cam = nullptr)
    {
        return EffectTest::requestEffect(manager, sub, kind, value, cam);
    }

    TestManager* manager = nullptr;
};

} // namespace

// Sends the same request, value 0.3 and a camera, for each kind, and the table says which of those
// inputs should arrive. Glass should end with blend 0.3, the camera and param 0; transparency with
// param 0.3, no camera and its blend untouched.
TEST_F(ManagerTest, EachExclusiveKindIsMadeWithItsFields)
{
    struct Case {
        int kind;
        float param;        // expected sphere-map variant or value
        bool takesCamera;
        bool takesBlend;
        bool takesNode;
    };
    const Case cases[] = {
        {EFFECT_CUBEMAP, 0, true, true, true},     {EFFECT_GLASS, 0, true, true, false},
        {EFFECT_MIRROR, 0, true, false, false},    {EFFECT_SPHERICAL_MAP, 1, false, false, false},
        {EFFECT_CERAMICS, 0, false, false, false}, {EFFECT_TRANSPARENT, 0.3f, false, false, false},
        {EFFECT_REFLECTION, 0, true, true, false}, {EFFECT_BILLBOARD, 0, false, false, false},
        {EFFECT_BILLBOARD_Y, 0, false, false, false}, {EFFECT_GLASS_X2, 0.3f, false, false, false},
        {EFFECT_DARK_LIGHT, 0, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.kind));
        // A new surface, and so a new material, for each case: a shared one would have its effect
        // replaced and the final effectCount would come out too low.
        Ogre::SubEntity* sub = surface("kind" + std::to_string(n++));
        EXPECT_EQ(apply(sub, c.kind, 0.3f, camera()), 1);
        FakeEffect* effect = manager->effectOf(sub);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->kind, c.kind);
        EXPECT_FLOAT_EQ(effect->param, c.param);
        EXPECT_EQ(effect->subEntity, sub);
        EXPECT_EQ(effect->camera, c.takesCamera ? camera() : nullptr);
        // 0.2 is the blend an effect starts with, so finding it here means the request's 0.3 was
        // not passed on for that kind.
        EXPECT_FLOAT_EQ(effect->blend, c.takesBlend ? 0.3f : 0.2f);
        EXPECT_EQ(effect->sceneNode, c.takesNode ? sub->getParent()->getParentSceneNode() : nullptr);
        EXPECT_EQ(effect->useCameraNode, 0);
        EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_NO_HIGHLIGHT | c.kind);
        EXPECT_EQ(manager->hasEffect(sub), 1);
    }
    EXPECT_EQ(manager->effectCount(), std::size(cases));
    int all = 0;
    for (const Case& c : cases)
        all |= c.kind;
    // Ties the table to the mask: the kinds listed above, OR-ed together, must give exactly
    // ZEL_EXCLUSIVE_EFFECTS. A bit added to the mask without a row here makes this fail.
    EXPECT_EQ(all, ZEL_EXCLUSIVE_EFFECTS);
}

// Two entities with one material see the same effect, because the registry is looked up through
// the surface's current material.
TEST_F(ManagerTest, EffectsBelongToTheMaterialNotTheSurface)
{
    Ogre::SubEntity* a = surface("shared_a");
    Ogre::SubEntity* b = makeEntity("shared_b", "shared_a_mat")->getSubEntity(0);
    Ogre::SubEntity* other = surface("shared_other");

    ASSERT_EQ(apply(a, EFFECT_GLASS), 1);
    EXPECT_EQ(manager->hasEffect(b), 1);
    EXPECT_EQ(manager->getEffectFlags(b), EFFECT_NO_HIGHLIGHT | EFFECT_GLASS);
    // 0x1001 is the answer for a surface with neither highlight nor effect.
    EXPECT_EQ(manager->getEffectFlags(other), 0x1001);

    // Giving a surface another material moves it to that material's effects.
    b->setMaterialName("shared_other_mat");
    EXPECT_EQ(manager->hasEffect(b), 0);

    // Removing through the second surface removes the one shared effect.
    b->setMaterialName("shared_a_mat");
    EXPECT_EQ(manager->removeEffect(b), 1);
    EXPECT_EQ(manager->hasEffect(a), 0);
    EXPECT_EQ(count("delete 0x4"), 1u);
}

// The journal order is the point here: the old effect is deleted before create runs on the new
// one, so the two never work on the material together.
TEST_F(ManagerTest, NewExclusiveEffectReplacesTheOldOne)
{
    Ogre::SubEntity* sub = surface("replace");
    ASSERT_EQ(apply(sub, EFFECT_GLASS), 1);
    ASSERT_EQ(apply(sub, EFFECT_MIRROR), 1);
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_NO_HIGHLIGHT | EFFECT_MIRROR);
    EXPECT_EQ(manager->effectCount(), 1u);
    const std::vector<std::string> expected = {"create 0x4", "delete 0x4", "create 0x8"};
    EXPECT_EQ(g_journal, expected);
}

// A result of 0 does not say whether the material is free. After a failed glass the request
// answers 0 but hasEffect is 1 and nothing was deleted; after a failed cube map it also answers 0,
// but hasEffect is 0 and the object is gone.
TEST_F(ManagerTest, FailedCreateIsDeletedOrKeptByKind)
{
    // Glass, mirror, the second glass and transparency stay registered when
    // their create fails and report its result; the others are deleted.
    struct Case { int kind; bool kept; };
    const Case cases[] = {
        {EFFECT_GLASS, true},         {EFFECT_MIRROR, true},          {EFFECT_GLASS_X2, true},
        {EFFECT_TRANSPARENT, true},   {EFFECT_CUBEMAP, false},        {EFFECT_SPHERICAL_MAP, false},
        {EFFECT_CERAMICS, false},     {EFFECT_REFLECTION, false},     {EFFECT_BILLBOARD, false},
        {EFFECT_BILLBOARD_Y, false},  {EFFECT_DARK_LIGHT, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.kind));
        manager->createResults[c.kind] = 0;
        Ogre::SubEntity* sub = surface("fail" + std::to_string(n++));
        g_journal.clear();
        EXPECT_EQ(apply(sub, c.kind), 0);
        EXPECT_EQ(manager->hasEffect(sub), c.kept ? 1 : 0);
        EXPECT_EQ(count("delete " + hex(c.kind)), c.kept ? 0u : 1u);
    }
}

// Code that runs inside transparency's create can already find the effect through the manager. For
// glass, the contrasting case here, hasEffect still answers 0 at that moment and registration
// follows.
TEST_F(ManagerTest, OnlyTransparencyIsRegisteredBeforeItsCreateRuns)
{
    Ogre::SubEntity* transparent = surface("order_t");
    Ogre::SubEntity* glass = surface("order_g");
    ASSERT_EQ(apply(transparent, EFFECT_TRANSPARENT, 0.5f), 1);
    ASSERT_EQ(apply(glass, EFFECT_GLASS, 0.5f), 1);
    EXPECT_TRUE(manager->effectOf(transparent)->registeredDuringCreate);
    EXPECT_FALSE(manager->effectOf(glass)->registeredDuringCreate);
}

// Unlike glass or mirror, a billboard does not replace what is there: an existing effect or
// highlight makes the request answer 0 and stays as it was.
TEST_F(ManagerTest, BillboardsRefuseAnOccupiedMaterial)
{
    Ogre::SubEntity* withGlass = surface("bb_glass");
    ASSERT_EQ(apply(withGlass, EFFECT_GLASS), 1);
    EXPECT_EQ(apply(withGlass, EFFECT_BILLBOARD), 0);
    EXPECT_EQ(apply(withGlass, EFFECT_BILLBOARD_Y), 0);
    EXPECT_EQ(manager->getEffectFlags(withGlass), EFFECT_NO_HIGHLIGHT | EFFECT_GLASS);

    Ogre::SubEntity* highlighted = surface("bb_high");
    manager->seedHighlight(highlighted, 1);
    EXPECT_EQ(apply(highlighted, EFFECT_BILLBOARD), 0);
    EXPECT_EQ(manager->hasEffect(highlighted), 0);
    // The refusal comes before any attempt to take the highlight off; otherwise the material would
    // lose its highlight to a request that then failed.
    EXPECT_EQ(count("highlight 0"), 0u);
}

// For glass and mirror a highlight is an obstacle that must go before create. The first half shows
// the order, the second shows that a refused removal ends the request with 0 and without an
// effect.
TEST_F(ManagerTest, ExclusiveEffectTakesTheHighlightOffFirst)
{
    Ogre::SubEntity* sub = surface("clear_way");
    manager->seedHighlight(sub, 2);
    ASSERT_EQ(apply(sub, EFFECT_GLASS), 1);
    EXPECT_EQ(manager->hasHighlight(sub), 0);
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_NO_HIGHLIGHT | EFFECT_GLASS);
    const std::vector<std::string> expected = {"highlight 0", "create 0x4"};
    EXPECT_EQ(g_journal, expected);

    // When the highlight cannot be taken off nothing is created.
    Ogre::SubEntity* stuck = surface("clear_way_stuck");
    manager->seedHighlight(stuck, 1);
    manager->highlightFails = true;
    EXPECT_EQ(apply(stuck, EFFECT_MIRROR), 0);
    EXPECT_EQ(manager->hasEffect(stuck), 0);
    EXPECT_EQ(count("create 0x8"), 0u);
}

// Reflection is the exclusive effect that can live with a highlight, so the manager does not take
// it off. It applies the highlight again after the reflection is created.
TEST_F(ManagerTest, ReflectionKeepsAndRebuildsTheHighlight)
{
    Ogre::SubEntity* sub = surface("refl");
    manager->seedHighlight(sub, 2);
    ASSERT_EQ(apply(sub, EFFECT_REFLECTION, 0.6f, camera()), 1);
    int mode = 0;
    EXPECT_EQ(manager->getHighlightMode(sub, &mode), 1);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_HIGHLIGHT_2 | EFFECT_REFLECTION);
    // The seeding leaves no entry, so "highlight 2" is the manager's own call, with the mode that
    // was registered before the request. It comes after create, and the blend is set last, once
    // the passes of both are in place.
    const std::vector<std::string> expected = {"create 0x100", "highlight 2", "blend 0x100 0.600000"};
    EXPECT_EQ(g_journal, expected);

    // A second reflection on the highlighted material replaces the first:
    // one registered effect, the earlier object deleted, highlight kept.
    g_journal.clear();
    ASSERT_EQ(apply(sub, EFFECT_REFLECTION, 0.4f, camera()), 1);
    EXPECT_EQ(manager->effectCount(), 1u);
    EXPECT_EQ(count("delete 0x100"), 1u);
    EXPECT_EQ(manager->getHighlightMode(sub, &mode), 1);
    EXPECT_EQ(mode, 2);
    EXPECT_FLOAT_EQ(manager->effectOf(sub)->blend, 0.4f);
}

// Covers the full cycle: the glow comes off first, the effect is deleted, the highlight is rebuilt
// in its old mode and the glow is made again on the result.
TEST_F(ManagerTest, RemovingTheEffectKeepsHighlightAndGlow)
{
    Ogre::SubEntity* sub = surface("remove");
    EXPECT_EQ(manager->removeEffect(sub), 0);
    ASSERT_EQ(apply(sub, EFFECT_REFLECTION), 1);
    // Seeded after the reflection was requested, so that request had no highlight to rebuild and
    // the journal stays simple.
    manager->seedHighlight(sub, 1);
    ASSERT_EQ(apply(sub, EFFECT_GLOW), 1);
    g_journal.clear();

    EXPECT_EQ(manager->removeEffect(sub), 1);
    const std::vector<std::string> expected = {"delete glow", "delete 0x100", "highlight 1", "create glow"};
    EXPECT_EQ(g_journal, expected);
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_HIGHLIGHT_1 | EFFECT_NO_EFFECT | EFFECT_GLOW);
}

// Asking again for a glow that exists answers 1 without making another, through applyEffect as
// well as through createGlow directly. Callers may therefore request it without checking first.
TEST_F(ManagerTest, GlowIsMadeOncePerMaterial)
{
    Ogre::SubEntity* sub = surface("glow");
    EXPECT_EQ(manager->hasCompositorEffects(sub), 0);
    EXPECT_EQ(apply(sub, EFFECT_GLOW), 1);
    EXPECT_EQ(apply(sub, EFFECT_GLOW), 1);
    EXPECT_EQ(manager->createGlow(sub), 1);
    EXPECT_EQ(count("create glow"), 1u);
    EXPECT_EQ(manager->hasCompositorEffects(sub), 1);
    // Glow lives beside the exclusive effect.
    EXPECT_EQ(manager->getEffectFlags(sub), 0x1001 | EFFECT_GLOW);
}

// Glow follows the drop rule: when its create fails the object is deleted, nothing stays
// registered, and the log names the material.
TEST_F(ManagerTest, FailedGlowIsLoggedAndDropped)
{
    Ogre::SubEntity* sub = surface("glow_fail");
    manager->glowResult = 0;
    EXPECT_EQ(apply(sub, EFFECT_GLOW), 0);
    EXPECT_EQ(count("delete glow"), 1u);
    EXPECT_EQ(manager->hasCompositorEffects(sub), 0);
    EXPECT_TRUE(log().contains("glow_fail_mat create glow effect failed."));
}

// A request for a kind below glow takes an existing glow off, does its work and makes the glow
// again. The answer is then that of the glow, not of the requested kind.
TEST_F(ManagerTest, RequestsBelowGlowPutTheGlowBackAndReportThat)
{
    Ogre::SubEntity* sub = surface("glow_glass");
    ASSERT_EQ(apply(sub, EFFECT_GLOW), 1);

    // Glass whose create fails (a kept failure, result 0): the request still
    // reports the glow that was put back.
    manager->createResults[EFFECT_GLASS] = 0;
    g_journal.clear();
    EXPECT_EQ(apply(sub, EFFECT_GLASS), 1);
    const std::vector<std::string> expected = {"delete glow", "create 0x4", "create glow"};
    EXPECT_EQ(g_journal, expected);
    // Glass is registered despite its failed create, because it is one of the kinds kept on
    // failure. The 1 above is no proof that glass works.
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_NO_HIGHLIGHT | EFFECT_GLASS | EFFECT_GLOW);

    // A kind with nothing behind it also cycles the glow and reports it...
    g_journal.clear();
    EXPECT_EQ(apply(sub, EFFECT_CRYSTAL), 1);
    EXPECT_EQ(count("delete glow"), 1u);
    EXPECT_EQ(count("create glow"), 1u);

    // ...and fails with it when the glow cannot be put back.
    manager->glowResult = 0;
    // The old glow is already gone when making the new one fails, so the material ends without
    // glow even though the request itself had nothing to apply.
    EXPECT_EQ(apply(sub, EFFECT_NO_COLLISION), 0);
    EXPECT_EQ(manager->hasCompositorEffects(sub), 0);

    // Without glow a kind with nothing behind it is a plain 0.
    Ogre::SubEntity* plain = surface("glow_none");
    g_journal.clear();
    EXPECT_EQ(apply(plain, EFFECT_CRYSTAL), 0);
    EXPECT_TRUE(g_journal.empty());
}

// The answer tells whether the material had compositor effects at all, not whether something was
// removed. With a glow present, asking for a cube map answers 1 and deletes nothing; with no glow,
// even asking for glow answers 0.
TEST_F(ManagerTest, RemoveCompositorEffectByKind)
{
    Ogre::SubEntity* sub = surface("rm_glow");
    EXPECT_EQ(manager->removeCompositorEffect(sub, EFFECT_GLOW), 0);
    ASSERT_EQ(apply(sub, EFFECT_GLOW), 1);

    EXPECT_EQ(manager->removeCompositorEffect(sub, EFFECT_CUBEMAP), 1);
    EXPECT_EQ(count("delete glow"), 0u);
    EXPECT_EQ(manager->hasCompositorEffects(sub), 1);

    EXPECT_EQ(manager->removeCompositorEffect(sub, EFFECT_GLOW), 1);
    EXPECT_EQ(count("delete glow"), 1u);
    EXPECT_EQ(manager->hasCompositorEffects(sub), 0);
    EXPECT_EQ(manager->removeCompositorEffect(sub, EFFECT_GLOW), 0);
}

TEST_F(ManagerTest, FlagsReportHighlightModes)
{
    // exclusive 0 means that no effect is requested, which is why EFFECT_NO_EFFECT is expected in
    // those rows.
    struct Case { int mode; int exclusive; int flags; };
    const Case cases[] = {
        {1, 0, EFFECT_HIGHLIGHT_1 | EFFECT_NO_EFFECT},
        {2, 0, EFFECT_HIGHLIGHT_2 | EFFECT_NO_EFFECT},
        {1, EFFECT_REFLECTION, EFFECT_HIGHLIGHT_1 | EFFECT_REFLECTION},
    };
    int n = 0;
    for (const Case& c : cases) {
        Ogre::SubEntity* sub = surface("flags" + std::to_string(n++));
        if (c.exclusive) {
            ASSERT_EQ(apply(sub, c.exclusive), 1);
        }
        // The highlight is seeded after the effect, so the request neither clears nor rebuilds it.
        manager->seedHighlight(sub, c.mode);
        EXPECT_EQ(manager->getEffectFlags(sub), c.flags) << c.mode;
        int mode = 0;
        EXPECT_EQ(manager->getHighlightMode(sub, &mode), 1);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(manager->hasHighlight(sub), 1);
    }
    // Without a highlight, getHighlightMode answers 0 and does not write to the output. The 7
    // would be overwritten if it did, so callers must check the result before using the mode.
    int untouched = 7;
    EXPECT_EQ(manager->getHighlightMode(surface("flags_plain"), &untouched), 0);
    EXPECT_EQ(untouched, 7);
}

// Works on a whole entity with a different mix on each part: glass and glow on the first, mirror
// and highlight on the second.
TEST_F(ManagerTest, RemoveAllEffectsClearsEverySubEntity)
{
    makeMaterial("two_a");
    makeMaterial("two_b");
    Ogre::Entity* entity = makeTwoPartEntity("two", "two_a", "two_b");
    Ogre::SubEntity* first = entity->getSubEntity(0);
    Ogre::SubEntity* second = entity->getSubEntity(1);
    ASSERT_EQ(apply(first, EFFECT_GLASS), 1);
    ASSERT_EQ(apply(first, EFFECT_GLOW), 1);
    ASSERT_EQ(apply(second, EFFECT_MIRROR), 1);
    // Has to follow the mirror request, which would otherwise have taken the highlight off.
    manager->seedHighlight(second, 1);

    EXPECT_EQ(manager->removeAllEffects(entity), 1);
    EXPECT_EQ(manager->getEffectFlags(first), 0x1001);
    EXPECT_EQ(manager->getEffectFlags(second), 0x1001);
    EXPECT_EQ(count("delete 0x4"), 1u);
    EXPECT_EQ(count("delete 0x8"), 1u);
    EXPECT_EQ(count("delete glow"), 1u);
    // The journal still holds the glow's original creation, so the one entry allowed here is that
    // one. Removing a single effect makes the glow again; removing all of them must not.
    EXPECT_EQ(count("create glow"), 1u); // not put back
}

TEST_F(ManagerTest, UpdateReachesEveryEffectThenEveryMeasure)
{
    Ogre::SubEntity* a = surface("upd_a");
    Ogre::SubEntity* b = surface("upd_b");
    ASSERT_EQ(apply(a, EFFECT_GLASS), 1);
    ASSERT_EQ(apply(b, EFFECT_CUBEMAP), 1);
    ASSERT_EQ(apply(b, EFFECT_GLOW), 1);
    ASSERT_EQ(manager->createMeasure(a, 1, 1), 1);
    g_journal.clear();

    int frameRecord = 0;
    EXPECT_EQ(manager->updateEffects(&frameRecord), 1);
    // One entry each for glass, cube map and measure. Only the measure's place at the end is
    // checked; the order between the two effects is left open.
    ASSERT_EQ(g_journal.size(), 3u);
    EXPECT_EQ(g_journal.back(), "update measure");
    EXPECT_EQ(count("update 0x4"), 1u);
    EXPECT_EQ(count("update 0x2"), 1u);
    EXPECT_EQ(manager->effectOf(a)->lastUpdateArg, &frameRecord);
}

// Covers a kind that takes no camera from its request: the billboard starts without one and still
// receives it here. The second argument lands in useCameraNode.
TEST_F(ManagerTest, EffectCameraReachesEveryEffect)
{
    Ogre::SubEntity* a = surface("cam_a");
    Ogre::SubEntity* b = surface("cam_b");
    ASSERT_EQ(apply(a, EFFECT_GLASS), 1);
    ASSERT_EQ(apply(b, EFFECT_BILLBOARD), 1);
    Ogre::Camera* other = scene()->createCamera("cam_other");
    EXPECT_EQ(manager->setEffectCamera(other, 1), 1);
    for (Ogre::SubEntity* sub : {a, b}) {
        EXPECT_EQ(manager->effectOf(sub)->camera, other);
        EXPECT_EQ(manager->effectOf(sub)->useCameraNode, 1);
    }
    scene()->destroyCamera(other);
}

// Measures are kept per entity, so either part of a two-part entity leads to the same one.
TEST_F(ManagerTest, OneMeasurePerEntity)
{
    makeMaterial("meas_a");
    makeMaterial("meas_b");
    Ogre::Entity* entity = makeTwoPartEntity("meas", "meas_a", "meas_b");
    Ogre::SubEntity* other = surface("meas_other");

    EXPECT_EQ(manager->createMeasure(nullptr, 1, 1), 0);
    EXPECT_EQ(manager->createMeasure(entity->getSubEntity(0), 1, 0), 1);
    // Answers 1 although a measure exists, and the new flags 0 and 1 are ignored: the journal
    // below shows only the first call's values and a single create.
    EXPECT_EQ(manager->createMeasure(entity->getSubEntity(1), 0, 1), 1);
    EXPECT_EQ(manager->measureCount(), 1u);
    const std::vector<std::string> made = {"distance 1", "size 0", "create measure 10"};
    EXPECT_EQ(g_journal, made);

    // The flags reach the entity's measure through either sub-entity.
    g_journal.clear();
    // setMeasureFlagB controls the size and setMeasureFlagA the distance, as the journal entries
    // below confirm. Both answer 0 for an entity without a measure.
    EXPECT_EQ(manager->setMeasureFlagB(entity->getSubEntity(1), 1), 1);
    EXPECT_EQ(manager->setMeasureFlagA(entity->getSubEntity(0), 0), 1);
    EXPECT_EQ(manager->setMeasureFlagB(other, 1), 0);
    EXPECT_EQ(manager->setMeasureFlagA(other, 1), 0);
    const std::vector<std::string> flags = {"size 1", "distance 0"};
    EXPECT_EQ(g_journal, flags);

    manager->removeMeasure(other);
    EXPECT_EQ(manager->measureCount(), 1u);
    manager->removeMeasure(entity->getSubEntity(1));
    EXPECT_EQ(manager->measureCount(), 0u);
    EXPECT_EQ(count("delete measure"), 1u);
    EXPECT_EQ(manager->setMeasureFlagB(entity->getSubEntity(0), 1), 0);
}

TEST_F(ManagerTest, FailedMeasureIsDropped)
{
    Ogre::SubEntity* sub = surface("meas_fail");
    manager->measureResult = 0;
    EXPECT_EQ(manager->createMeasure(sub, 1, 1), 0);
    EXPECT_EQ(manager->measureCount(), 0u);
    EXPECT_EQ(count("delete measure"), 1u);
    EXPECT_EQ(manager->setMeasureFlagA(sub, 1), 0);

    manager->measureResult = 1;
    EXPECT_EQ(manager->createMeasure(sub, 1, 1), 1);
    Ogre::SubEntity* second = surface("meas_second");
    EXPECT_EQ(manager->createMeasure(second, 1, 1), 1);
    manager->removeAllMeasures();
    EXPECT_EQ(manager->measureCount(), 0u);
    // One deletion from the failed attempt and two from removeAllMeasures.
    EXPECT_EQ(count("delete measure"), 3u);
}

// Fills each registry first, then checks that one call empties them all: effects, glow, highlight,
// measures, backups and the shadow texture settings.
TEST_F(ManagerTest, ClearAllEffectsForgetsTheScene)
{
    Ogre::SubEntity* a = surface("clear_a");
    Ogre::SubEntity* b = surface("clear_b");
    ASSERT_EQ(apply(a, EFFECT_GLASS), 1);
    ASSERT_EQ(apply(a, EFFECT_GLOW), 1);
    ASSERT_EQ(apply(b, EFFECT_REFLECTION), 1);
    manager->seedHighlight(b, 2);
    ASSERT_EQ(manager->createMeasure(a, 1, 1), 1);
    makeMaterial("clear_b_mat_bak");
    manager->seedBackup(b, "clear_b_mat_bak");
    // Sets up four shadow textures so that the later check for one entry shows a real change.
    scene()->setShadowTextureSettings(512, 4, Ogre::PF_FLOAT16_RGB);
    g_journal.clear();

    manager->clearAllEffects();
    for (Ogre::SubEntity* sub : {a, b})
        EXPECT_EQ(manager->getEffectFlags(sub), 0x1001);
    EXPECT_EQ(manager->measureCount(), 0u);
    for (const char* gone : {"delete 0x4", "delete glow", "delete 0x100", "delete measure"})
        EXPECT_EQ(count(gone), 1u) << gone;
    EXPECT_EQ(count("highlight 0"), 0u); // forgotten, not taken off
    EXPECT_FALSE(materialExists("clear_b_mat_bak"));
    EXPECT_EQ(scene()->getShadowTextureConfigList().size(), 1u);

    // The manager works on the next scene.
    EXPECT_TRUE(manager->init(scene(), viewport()));
    EXPECT_EQ(apply(a, EFFECT_MIRROR), 1);
}

TEST_F(ManagerTest, ReleaseDeletesEveryEffect)
{
    Ogre::SubEntity* sub = surface("release");
    ASSERT_EQ(apply(sub, EFFECT_DARK_LIGHT), 1);
    ASSERT_EQ(apply(sub, EFFECT_GLOW), 1);
    ASSERT_EQ(manager->createMeasure(sub, 0, 0), 1);
    g_journal.clear();
    manager->release();
    // Keeps TearDown from releasing the manager a second time.
    manager = nullptr;
    for (const char* gone : {"delete 0x10000", "delete glow", "delete measure"})
        EXPECT_EQ(count(gone), 1u) << gone;
}

// Refused before anything is changed: the shared effect is neither deleted nor made again, and the
// reason is left in getLastError.
TEST_F(ManagerTest, CopyEffectRefusesOneMaterial)
{
    Ogre::SubEntity* a = surface("copy_same");
    Ogre::SubEntity* b = makeEntity("copy_same_2", "copy_same_mat")->getSubEntity(0);
    ASSERT_EQ(apply(a, EFFECT_GLASS), 1);
    EXPECT_EQ(manager->getLastError(), 0);
    EXPECT_EQ(manager->copyEffect(a, b), 0);
    EXPECT_EQ(manager->getLastError(), ZelEffectsManager::ErrorSameMaterial);
    EXPECT_EQ(manager->hasEffect(a), 1);
    EXPECT_EQ(count("delete 0x4"), 0u);
}

// A copy first clears the target, then requests the source's kinds one by one, and its answer is
// that of the last request.
TEST_F(ManagerTest, CopyEffectAppliesTheSourcesEffectsInBitOrder)
{
    Ogre::SubEntity* from = surface("copy_from");
    Ogre::SubEntity* to = surface("copy_to", 2);
    ASSERT_EQ(apply(from, EFFECT_GLOW), 1);
    ASSERT_EQ(apply(from, EFFECT_GLASS, 0.7f, camera()), 1);
    ASSERT_EQ(apply(to, EFFECT_MIRROR), 1);
    g_journal.clear();

    EXPECT_EQ(manager->copyEffect(from, to), 1);
    // The source got glow first and glass second, yet the target receives glass before glow: the
    // flag bits decide the order, not the history. The target's own mirror is deleted first.
    const std::vector<std::string> expected = {"delete 0x8", "create 0x4", "create glow"};
    EXPECT_EQ(g_journal, expected);
    EXPECT_EQ(manager->getEffectFlags(to), EFFECT_NO_HIGHLIGHT | EFFECT_GLASS | EFFECT_GLOW);
    FakeEffect* copied = manager->effectOf(to);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->camera, viewport()->getCamera());
    // The source's blend of 0.7 is not carried over. Finding 0 and not the starting 0.2 shows that
    // the blend was set from a request whose value was 0.
    EXPECT_FLOAT_EQ(copied->blend, 0.0f);
    // The source keeps its own effects.
    EXPECT_EQ(manager->getEffectFlags(from), EFFECT_NO_HIGHLIGHT | EFFECT_GLASS | EFFECT_GLOW);

    // The result is the last request's: a failing glow makes the copy fail,
    // and a failed copy leaves the target as it was, its effects included.
    Ogre::SubEntity* third = surface("copy_third");
    // The same material object is inspected after both copies, so the checks see its contents
    // change and return in place. The unusual diffuse colour and the second technique serve as
    // marks that show whether the restore is complete.
    Ogre::Material* thirdMat = third->getMaterial().get();
    thirdMat->getTechnique(0)->getPass(0)->setDiffuse(0.2f, 0.4f, 0.6f, 1.0f);
    thirdMat->createTechnique()->setSchemeName("kept");
    ASSERT_EQ(apply(third, EFFECT_MIRROR), 1);
    manager->glowResult = 0;
    g_journal.clear();
    EXPECT_EQ(manager->copyEffect(from, third), 0);
    EXPECT_EQ(manager->getEffectFlags(third), EFFECT_NO_HIGHLIGHT | EFFECT_MIRROR);
    // Together with the next check this shows that the copy had already put glass on the target
    // before the glow failed, so the mirror seen above is the result of a rollback and not of an
    // early refusal.
    EXPECT_EQ(count("create 0x4"), 1u);
    EXPECT_EQ(count("delete 0x4"), 1u);
    ASSERT_EQ(thirdMat->getNumTechniques(), 2);
    EXPECT_EQ(thirdMat->getTechnique(0)->getPass(0)->getDiffuse(), Ogre::ColourValue(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(thirdMat->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureName(),
              "copy_third_mat_tex0.png");
    EXPECT_EQ(thirdMat->getTechnique(1)->getSchemeName(), "kept");
    // A copy that succeeds takes the source's colours.
    manager->glowResult = 1;
    EXPECT_EQ(manager->copyEffect(from, third), 1);
    // On success the target takes over the source's techniques, so its own "kept" technique is
    // gone.
    EXPECT_EQ(thirdMat->getNumTechniques(), 1);
    EXPECT_EQ(thirdMat->getTechnique(0)->getPass(0)->getDiffuse(),
              from->getMaterial()->getTechnique(0)->getPass(0)->getDiffuse());
}

TEST_F(ManagerTest, NullAttribArgumentsSetLastError)
{
    Ogre::SubEntity* sub = surface("attr");
    EffectAttribInfo info;
    const std::pair<Ogre::SubEntity*, EffectAttribInfo*> calls[] = {{nullptr, &info}, {sub, nullptr}};
    for (const auto& call : calls) {
        // Reset before each call, so that the code found afterwards must come from that call and
        // not from the one before.
        manager->setLastError(0);
        EXPECT_EQ(manager->getEffectAttrib(call.first, call.second), 0);
        EXPECT_EQ(manager->getLastError(), ZelEffectsManager::ErrorNullArgument);
        manager->setLastError(0);
        EXPECT_EQ(manager->setEffectAttrib(call.first, call.second), 0);
        EXPECT_EQ(manager->getLastError(), ZelEffectsManager::ErrorNullArgument);
    }
}

// Exactly one texture unit passes; none and two both fail. The message follows the material name
// with no space between, so surface "units0" is logged as "units0_mathas error ...", and the
// search strings must match that.
TEST_F(ManagerTest, SingleTextureUnitCheck)
{
    EXPECT_EQ(manager->hasSingleTextureUnit(surface("units1", 1)), 1);
    EXPECT_FALSE(log().contains("units1_mathas error number of texture unites"));
    for (int units : {0, 2}) {
        const std::string name = "units" + std::to_string(units);
        EXPECT_EQ(manager->hasSingleTextureUnit(surface(name, units)), 0) << units;
        EXPECT_TRUE(log().contains(name + "_mathas error number of texture unites")) << units;
    }
}

// The first release deletes the registered backup, leaves the original material alone and passes
// over a name that has no material.
TEST_F(ManagerTest, BackupMaterialsAreRemovedOnce)
{
    Ogre::SubEntity* a = surface("bak_a");
    Ogre::SubEntity* b = surface("bak_b");
    makeMaterial("bak_a_mat_bak");
    manager->seedBackup(a, "bak_a_mat_bak");
    manager->seedBackup(b, "bak_b_mat_bak"); // never made: skipped
    manager->releaseBackupMaterials();
    EXPECT_FALSE(materialExists("bak_a_mat_bak"));
    EXPECT_TRUE(materialExists("bak_a_mat"));

    // The map is empty now: a material made again under that name stays.
    makeMaterial("bak_a_mat_bak");
    manager->releaseBackupMaterials();
    EXPECT_TRUE(materialExists("bak_a_mat_bak"));
}

TEST_F(ManagerTest, EffectBaseDefaults)
{
    Ogre::SubEntity* sub = surface("base", 1);
    Ogre::Pass* pass = sub->getMaterial()->getTechnique(0)->getPass(0);
    pass->setSelfIllumination(0.1f, 0.2f, 0.3f);

    // A local object that the manager never registers, so the base class is tested by itself and
    // the object ends with the test.
    FakeEffect effect(manager, scene(), EFFECT_GLASS, 0, 1);
    EXPECT_FLOAT_EQ(effect.blend, 0.2f);
    EXPECT_EQ(effect.getSavedMaterialName(), "");
    EXPECT_EQ(effect.update(nullptr), 1);
    EXPECT_EQ(effect.setBlend(0.9f), 1);
    EXPECT_FLOAT_EQ(effect.blend, 0.9f);

    EffectAttribInfo info;
    EXPECT_EQ(effect.getAttrib(sub, &info), 1);
    // getAttrib also stores the surface it was asked about, a side effect that later calls on the
    // effect will see.
    EXPECT_EQ(effect.subEntity, sub);
    EXPECT_EQ(info.hasSelfIllumination, 1);
    EXPECT_EQ(info.selfIllumination, Ogre::ColourValue(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(info.hasDiffuse, 0);

    EXPECT_EQ(manager->getLastError(), 0);
    EXPECT_EQ(effect.getAttrib(nullptr, &info), 0);
    // The effect reports a null surface as ErrorNoMaterial, while the manager's getEffectAttrib
    // reports it as ErrorNullArgument; callers telling errors apart must know which of the two
    // they called.
    EXPECT_EQ(manager->getLastError(), ZelEffectsManager::ErrorNoMaterial);

    EXPECT_EQ(effect.setTextureName(sub, "other.png"), 1);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), "other.png");
    Ogre::SubEntity* bare = surface("base_bare", 0);
    // With no texture unit there is nothing to rename, but the call still answers 1 and does not
    // add a unit.
    EXPECT_EQ(effect.setTextureName(bare, "other.png"), 1);
    EXPECT_EQ(bare->getMaterial()->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 0u);
}

// ---- The real highlight with a stand-in reflection ------------------------------------

namespace {

// The library's manager whose only exclusive effect is a stand-in of the
// given kind; the highlight is the real one.
class RealHighlightManager : public ZelEffectsManager {
public:
    ZelEffects* newExclusiveEffect(int kind, float param) override
    {
        return new FakeEffect(this, m_sceneManager, kind, param, 1);
    }
};

// Runs the real highlight, which needs a template material named "hlight" in place before the
// first request; it is built here for each test.
class HighlightTest : public EffectTest::SceneTest {
protected:
    void SetUp() override
    {
        g_journal.clear();
        manager = new RealHighlightManager();
        ASSERT_TRUE(manager->init(scene(), viewport()));
        // A template of per-pixel lighting: an ambient and a light pass.
        Ogre::Material* hlight = makeMaterial("hlight", 2);
        // Becomes the second pass of the technique and gets three empty texture units.
        Ogre::Pass* light = hlight->getTechnique(0)->createPass();
        for (int i = 0; i < 3; ++i)
            light->createTextureUnitState();
    }
    void TearDown() override
    {
        manager->release();
        EffectTest::SceneTest::TearDown();
    }
    int apply(Ogre::SubEntity* sub, int kind) { return EffectTest::requestEffect(manager, sub, kind); }
    RealHighlightManager* manager = nullptr;
};

} // namespace

// Follows one material through on, mode change, off, and on again. The slash in the name matters:
// the backup of "a/b_mat" is called "a_b_mat_bak".
TEST_F(HighlightTest, OneTextureMaterialGetsTheTwoLightingPassesAndLosesThemAgain)
{
    Ogre::SubEntity* sub = surface("a/b");
    ASSERT_EQ(apply(sub, EFFECT_HIGHLIGHT_1), 1);
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_HIGHLIGHT_1 | EFFECT_NO_EFFECT);
    EXPECT_TRUE(materialExists("a_b_mat_bak"));
    EXPECT_TRUE(log().contains("a/b_mat set to high light"));
    Ogre::Technique* technique = sub->getMaterial()->getTechnique(0);
    ASSERT_EQ(technique->getNumPasses(), 2);
    EXPECT_EQ(technique->getPass(1)->getFragmentProgramName(), "zel_ch_fp");
    EXPECT_EQ(technique->getPass(0)->getTextureUnitState(0)->getTextureName(), "a/b_mat_tex0.png");

    // A mode change keeps the passes and switches the shader value.
    ASSERT_EQ(apply(sub, EFFECT_HIGHLIGHT_2), 1);
    EXPECT_TRUE(log().contains("a/b_mat change high light mode"));
    const Ogre::GpuProgramParametersSharedPtr fp = technique->getPass(1)->getFragmentProgramParameters();
    // Mode 2 gives the shader value 1, the same mode - 1 step that the registry uses.
    EXPECT_FLOAT_EQ(*fp->getFloatPointer(fp->getConstantDefinition("useHighlight").physicalIndex), 1.0f);

    ASSERT_EQ(apply(sub, EFFECT_NO_HIGHLIGHT), 1);
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_NO_HIGHLIGHT | EFFECT_NO_EFFECT);
    // The technique is fetched again because the pointer taken earlier may not survive the removal
    // of the highlight.
    EXPECT_EQ(sub->getMaterial()->getTechnique(0)->getNumPasses(), 1);
    EXPECT_EQ(firstPass(sub->getMaterial().get())->getTextureUnitState(0)->getTextureName(), "a/b_mat_tex0.png");
    EXPECT_TRUE(log().contains("a/b_mat remove high light"));
    EXPECT_EQ(apply(sub, EFFECT_NO_HIGHLIGHT), 0);
    // Backups of highlighted surfaces go when the scene's effects are cleared.
    ASSERT_EQ(apply(sub, EFFECT_HIGHLIGHT_1), 1);
    manager->clearAllEffects();
    EXPECT_FALSE(materialExists("a_b_mat_bak"));
}

// A texture layout the highlight cannot take raises OGRE's invalid-parameters
// exception inside the library; the request answers 0, nothing escapes and
// the material keeps its look.
TEST_F(HighlightTest, RefusedLayoutNeverLeavesTheLibraryAndChangesNothing)
{
    Ogre::SubEntity* sub = surface("reflecting");
    EffectRequest reflection;
    reflection.kind = EFFECT_REFLECTION;
    reflection.subEntity = sub;
    ASSERT_EQ(manager->applyEffect(&reflection), 1);
    // Starts at a value the request does not return, so the 0 checked below must have come from
    // the call.
    int result = -1;
    EXPECT_NO_THROW(result = apply(sub, EFFECT_HIGHLIGHT_1));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_NO_HIGHLIGHT | EFFECT_REFLECTION);
    EXPECT_EQ(sub->getMaterial()->getNumTechniques(), 1);
    EXPECT_EQ(sub->getMaterial()->getTechnique(0)->getNumPasses(), 1);
    EXPECT_TRUE(log().contains("reflecting_mat High light with reflection without corrent textureUniteStates."));

    // The operation itself still raises it for its own callers.
    Ogre::MaterialPtr hlight = Ogre::MaterialManager::getSingleton().getByName("hlight");
    Ogre::MaterialPtr backup = sub->getMaterial()->clone("reflecting_probe");
    m_materials.push_back("reflecting_probe");
    // applyEffect turns the exception into 0, but createPLHShader called directly lets it through.
    // The pass count after it shows that the check happens before the material is altered.
    EXPECT_THROW(manager->createPLHShader(hlight, sub->getMaterial(), sub, backup, 1),
                 Ogre::InvalidParametersException);
    EXPECT_EQ(sub->getMaterial()->getTechnique(0)->getNumPasses(), 1);
}

// A lighting program that does not compile refuses the highlight and leaves
// the material usable.
TEST_F(HighlightTest, BrokenLightingProgramLeavesTheMaterialAsItWas)
{
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    const auto& table = ZelGpuEffectManager::programTable();
    // Finds the table entry whose source is needed at the end to put the real program back.
    const auto spec = std::find_if(table.begin(), table.end(),
                                   [](const ZelGpuEffectManager::ProgramSpec& s) { return s.name == std::string("zel_ch_fp"); });
    ASSERT_NE(spec, table.end());
    // The name has to be freed before another program can be created under it.
    programs.remove("zel_ch_fp", Ogre::RGN_DEFAULT);
    manager->getProgramLibrary()->createGpuProgram("zel_ch_fp", 1, "diffuse_ps", "void main() { syntax error }");
    EXPECT_TRUE(log().contains("zel_ch_fpshader has compile error"));
    // A program that fails to compile still exists as a resource, so finding it by name does not
    // mean that it can be used.
    EXPECT_TRUE(programs.resourceExists("zel_ch_fp", Ogre::RGN_DEFAULT));

    Ogre::SubEntity* sub = surface("usable");
    EXPECT_EQ(apply(sub, EFFECT_HIGHLIGHT_1), 0);
    EXPECT_EQ(manager->getEffectFlags(sub), EFFECT_NO_HIGHLIGHT | EFFECT_NO_EFFECT);
    EXPECT_EQ(sub->getMaterial()->getTechnique(0)->getNumPasses(), 1);
    EXPECT_FALSE(firstPass(sub->getMaterial().get())->hasFragmentProgram());

    // The library's own program back for the tests after this one.
    programs.remove("zel_ch_fp", Ogre::RGN_DEFAULT);
    manager->getProgramLibrary()->createGpuProgram("zel_ch_fp", 1, "diffuse_ps",
                                                   manager->getProgramLibrary()->sourceOf(*spec));
    // Shows both that the program is back and that the material refused earlier can still take the
    // highlight.
    EXPECT_EQ(apply(sub, EFFECT_HIGHLIGHT_1), 1);
}
