// A stand-in for the render-effects library: does nothing and remembers the
// dimension-label calls, so tests can see what the editing controller asks
// of the library. Built as libZelEffect.so beside the test program.
#pragma once

#include <IZelEffectManager.h>

#include <string>
#include <vector>

// One remembered label call. The fields keep the arguments as they were passed, so a test can
// check the request itself.
struct FakeEffectCall {
    std::string op;              // "createMeasure" or "removeMeasure"
    // Borrowed, and not kept alive by the record: good for comparing, but not to be followed once
    // its entity may be gone.
    Ogre::SubEntity* sub = nullptr;
    int showDistance = 0;
    int showSize = 0;
};

class FakeEffects final : public IZelEffectManager
{
public:
    // Entries stay in call order and nothing here empties the list, so a test that wants the calls
    // of one step has to clear it or note its size first.
    std::vector<FakeEffectCall> calls;
    int shadowRefreshes = 0;

    // Reports success without touching the scene or the viewport, so start-up goes on with no
    // shaders behind it.
    bool init(Ogre::SceneManager*, Ogre::Viewport*) override { return true; }
    bool initRTShaderSystem() override { return true; }
    void reservedA() override {}
    void shutdownRTShaderSystem() override {}
    int setupTextureShadows() override { return 1; }
    int refreshShadows(int) override
    {
        // Counted and not listed in calls, so shadow refreshes do not disturb a comparison of
        // label calls.
        ++shadowRefreshes;
        return 1;
    }
    int setShadowParam(float) override { return 1; }
    float getShadowParam() override { return 0; }
    int setShadowSoft(float) override { return 1; }
    float getShadowSoft() override { return 0; }
    int addShadowLight(Ogre::Light*) override { return 1; }
    int removeShadowLight(Ogre::Light*) override { return 1; }
    int reservedB() override { return 0; }
    // The 0 comes with the caller's structure left untouched, so there is nothing to read from it
    // afterwards; getAmbientColour treats its colour the same way.
    int getEffectAttrib(Ogre::SubEntity*, EffectAttribInfo*) override { return 0; }
    int setEffectAttrib(Ogre::SubEntity*, const EffectAttribInfo*) override { return 0; }
    int setAmbientColour(float, float, float, float) override { return 1; }
    int getAmbientColour(Ogre::ColourValue*) override { return 0; }
    double getSubEntityArea(Ogre::SubEntity*) override { return 0; }
    int nameContains(std::string, std::string) override { return 0; }
    int getEffectNameIndex(std::string) override { return 1; }
    int updateEffects(void*) override { return 1; }
    int hasEffect(Ogre::SubEntity*) override { return 0; }
    int applyEffect(EffectRequest*) override { return 0; }
    int createMeasure(Ogre::SubEntity* sub, int showDistance, int showSize) override
    {
        calls.push_back({"createMeasure", sub, showDistance, showSize});
        return 1;
    }
    int copyEffect(Ogre::SubEntity*, Ogre::SubEntity*) override { return 0; }
    // No texture is made; the caller gets an empty name.
    std::string createColourTexture(Ogre::SubEntity*, int, int, int, int) override { return std::string(); }
    void setupPSSMShadows() override {}
    void reservedC(int) override {}
    void reservedD(int) override {}
    void setGlowEnabled(bool) override {}
    int setMeasureFlagB(Ogre::SubEntity*, int) override { return 0; }
    int setMeasureFlagA(Ogre::SubEntity*, int) override { return 0; }
    int removeEffect(Ogre::SubEntity*) override { return 0; }
    int removeHighlight(Ogre::SubEntity*) override { return 0; }
    int removeCompositorEffect(Ogre::SubEntity*, int) override { return 0; }
    int removeAllEffects(Ogre::Entity*) override { return 0; }
    int setEffectCamera(Ogre::Camera*, int) override { return 0; }
    int getEffectFlags(Ogre::SubEntity*) override { return 0; }
    // Works because the factory makes the object with new. The pointer is dead after this call,
    // and with it the list of calls.
    void release() override { delete this; }
    void clearAllEffects() override {}
    // Removal carries no display options, so both numbers are stored as 0.
    void removeMeasure(Ogre::SubEntity* sub) override { calls.push_back({"removeMeasure", sub, 0, 0}); }
    // Leaves no entry in calls, so a test cannot tell from the list that it happened.
    void removeAllMeasures() override {}
};
