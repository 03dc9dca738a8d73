// The G-buffer manager: serves the material scheme "GBuffer". Materials
// without a technique for that scheme are not drawn in it; the shader values
// of the attribute record reach a material's "GBuffer" technique; a removed
// highlight takes that technique off.
#pragma once

#include "IZelEffectManager.h"

#include <OgreMaterialManager.h>

#include <memory>

namespace ZelCore {

class ZelEffectsManager;

class ZelDfsManager {
public:
    class DfsMaterialListener : public Ogre::MaterialManager::Listener {
    public:
        DfsMaterialListener();
        // Null for every request: no "GBuffer" technique, not drawn there.
        Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                              Ogre::Material* originalMaterial, unsigned short lodIndex,
                                              const Ogre::Renderable* rend) override;

        Ogre::MaterialPtr black; // "Dfs_Material_Black"
    };

    ZelDfsManager(Ogre::SceneManager* sceneManager, ZelEffectsManager* effects, Ogre::Viewport* viewport);
    virtual ~ZelDfsManager();

    // Registers the listener for the scheme "GBuffer".
    void setup();
    // Passes the record's shader values and texture to the "GBuffer"
    // techniques of the sub-entity's material; 1.
    virtual int applyAttribs(Ogre::SubEntity* sub, const EffectAttribInfo* in);
    // Removes the material's first "GBuffer" technique; 1 also when it has none.
    int removeGBufferTechnique(Ogre::Material* mat);

    DfsMaterialListener* listener() const { return m_listener.get(); }

private:
    Ogre::SceneManager* m_sceneManager;
    ZelEffectsManager* m_effects;
    Ogre::Viewport* m_viewport;
    std::unique_ptr<DfsMaterialListener> m_listener;
};

} // namespace ZelCore
