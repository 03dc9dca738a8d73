// Base classes of the library's surface effects.
//
// Every effect is made by the manager for one sub-entity and owned by one of
// its registries. Deleting an effect takes it off the surface: each effect
// class's destructor calls its own release().
#pragma once

#include "IZelEffectManager.h"

#include <OgreAxisAlignedBox.h>
#include <OgreMaterial.h>
#include <OgreRenderTargetListener.h>
#include <OgreTexture.h>
#include <OgreVector.h>

#include <string>

namespace ZelCore {

class ZelEffectsManager;

// Derives from RenderTargetListener so an effect can listen to a render
// target it creates (cube maps, reflections).
class ZelEffects : public Ogre::RenderTargetListener {
public:
    ZelEffects(ZelEffectsManager* owner, Ogre::SceneManager* scene);
    ~ZelEffects() override;

    // Makes the effect on the surface; 1 on success.
    virtual int create() = 0;
    // Takes the effect off the surface.
    virtual int release() = 0;
    // Per-frame work; the argument is the editor's frame record, not used here.
    virtual int update(void* frameEvent);
    // The effect's EFFECTTYPE bit.
    virtual int getKind() = 0;
    // Name of the material the effect found on the surface, for effects that
    // replace it; empty otherwise.
    virtual std::string getSavedMaterialName();
    // Self-illumination of the surface's material into the record; without a
    // material sets the manager's last error to 5 and returns 0.
    virtual int getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out);
    // First texture of technique 0, pass 0 (when the pass has one); returns 1.
    virtual int setTextureName(Ogre::SubEntity* sub, std::string name);
    virtual int setBlend(float value);

    // Surface frame of the planar effects: sets centre (average of the
    // surface's world vertices) and boundingBox, and returns the surface's
    // facing direction in world space: its first non-zero vertex normal, else
    // the face normal of its first non-degenerate triangle. A zero result is
    // logged.
    Ogre::Vector3 computeSurfaceFrame(Ogre::SubEntity* sub);

    ZelEffectsManager* manager;
    Ogre::SceneManager* sceneManager;
    Ogre::SceneNode* sceneNode = nullptr;    // node of the surface's entity (cube map)
    Ogre::SubEntity* subEntity = nullptr;
    Ogre::MaterialPtr material;              // a material the effect keeps for its own use
    Ogre::Camera* camera = nullptr;
    int useCameraNode = 0;                   // take the camera's parent node position
    Ogre::Vector3 centre = Ogre::Vector3::ZERO;
    Ogre::AxisAlignedBox boundingBox;        // null at first
    float blend = 0.2f;
};

// An effect that works through a viewport compositor (glow) and lives beside
// the material's exclusive effect.
class ZelCompositorEffects : public ZelEffects {
public:
    using ZelEffects::ZelEffects;
    // 1 when the effect is already on the material.
    virtual int isPresent() = 0;
    // Makes the effect present; 1 on success.
    virtual int ensure() = 0;
};

// Log lines of the library: OGRE's log at normal level.
void zelLog(const std::string& text);

// The material a sub-entity shows now; null for a null sub-entity.
Ogre::Material* materialOf(Ogre::SubEntity* sub);

// Shows the named texture on the unit. A texture that the unit's own
// resource group does not hold (a colour texture, a picture of the library,
// a render target, the effects' own pictures) is taken from the group that
// holds it: a house's materials live in the house's own group, which does
// not see the others.
void putTexture(Ogre::TextureUnitState* unit, const std::string& name,
                Ogre::TextureType type = Ogre::TEX_TYPE_2D);

// Technique 0, pass 0 of a material, or null when it has none.
Ogre::Pass* firstPass(Ogre::Material* material);

} // namespace ZelCore
