// What writing a scene file asks of the live 3D scene. The writer builds
// the document from the scene model and these answers; OgreSceneProbe gives
// them from an OGRE scene manager and the effects library.
#pragma once

#include "ZelSceneRecords.h"

#include <string>

namespace Ogre {
class Camera;
class SceneManager;
}

namespace ZelCore {

class SceneEffects;

// The stored look of one sub-entity. The defaults are what a plain
// (not highlighted) material is written with.
struct SubEntityLook {
    bool halo = false;
    int lighttype = 0;
    int anisotropy = 10;
    float shininess = 10.0f;
    float brightness = 1.0f;
    float ssoft = 0.0f;
    float slight = 0.0f;
};
// A new field: copy it in copyEffectLook (ZelSceneRecords.h) when the
// effect record holds it too, set it in tests/scenefile/effect_copy_test.cpp,
// then count it here.
static_assert(fieldCount<SubEntityLook>() == 7, "every field of the stored look is copied by copyEffectLook");

class SceneProbe {
public:
    virtual ~SceneProbe() = default;

    virtual bool hasEntity(const std::string& name) = 0;
    // False when the scene has no such entity or sub-entity, or the entity
    // only stands in for its product (a placeholder whose package did not
    // load): then there is no look to read, and the record keeps its own.
    virtual bool subEntityLook(const std::string& entity, int index, SubEntityLook& look) = 0;
    // The light of that name as a light record (all but the transform);
    // false when the scene has no light of that name.
    virtual bool lightRecord(const std::string& name, ZelLight& light) = 0;
    virtual float shadowParam() = 0;
    virtual float shadowSoft() = 0;
    // The camera the scene is seen through as a camera record of its name,
    // lens and place in the world (no animation); false when there is none.
    // The file keeps it so that the scene opens where it was left.
    virtual bool viewCamera(ZelCamera& record)
    {
        (void)record;
        return false;
    }
};

class OgreSceneProbe final : public SceneProbe {
public:
    // Either may be null: no scene answers "nothing there", no effects
    // library gives the library's default values. The camera (may be null)
    // is the one the scene is seen through.
    OgreSceneProbe(Ogre::SceneManager* sceneMgr, SceneEffects* effects, Ogre::Camera* camera = nullptr);

    bool hasEntity(const std::string& name) override;
    bool subEntityLook(const std::string& entity, int index, SubEntityLook& look) override;
    bool lightRecord(const std::string& name, ZelLight& light) override;
    float shadowParam() override;
    float shadowSoft() override;
    bool viewCamera(ZelCamera& record) override;

private:
    Ogre::SceneManager* m_sceneMgr;
    SceneEffects* m_effects;
    Ogre::Camera* m_camera;
};

} // namespace ZelCore
