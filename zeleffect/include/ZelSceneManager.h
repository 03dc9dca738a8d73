// The editor's scene manager: OGRE's default scene manager with a switch for
// updating the shadow textures.
//
// With the switch on, the shadow textures are rendered every frame. Switching
// it off renders them on the next frames once more (as many as the refresh
// setting says, 1 by default) and then keeps them as they are, so that
// shadows show the scene as it stood when they were last asked for without
// costing a shadow pass per frame. The engine creates this type; the effects
// library finds it by its type name. Header only: both sides build it.
#pragma once

#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneManagerEnumerator.h>

namespace ZelCore {

class ZelSceneManager : public Ogre::DefaultSceneManager {
public:
    static constexpr const char* TYPE_NAME = "ZelSceneManager";

    explicit ZelSceneManager(const Ogre::String& name) : Ogre::DefaultSceneManager(name) {}

    const Ogre::String& getTypeName() const override
    {
        static const Ogre::String type(TYPE_NAME);
        return type;
    }

    // On: shadow textures every frame. Off: refresh them on the next
    // `refreshFrames` frames, then keep them.
    void setShadowUpdate(bool on)
    {
        m_shadowUpdate = on;
        if (!on)
            m_pendingShadowFrames = m_refreshFrames;
    }
    bool getShadowUpdate() const { return m_shadowUpdate; }

    // Frames whose shadow textures are rendered after the switch goes off
    // (at least 1).
    void setShadowRefreshFrames(int frames) { m_refreshFrames = frames < 1 ? 1 : frames; }
    int getShadowRefreshFrames() const { return m_refreshFrames; }

    // Frames still to refresh before the shadow textures are kept.
    int pendingShadowFrames() const { return m_pendingShadowFrames; }

    // Drops the shadow textures; they are made again, in the configured
    // number and size, when shadows are next rendered.
    void releaseShadowTextures()
    {
        mShadowRenderer.destroyShadowTextures();
        mShadowRenderer.mShadowTextureConfigDirty = true;
        m_pendingShadowFrames = m_refreshFrames;
    }

    void prepareShadowTextures(Ogre::Camera* cam, Ogre::Viewport* vp, const Ogre::LightList* lightList = 0) override
    {
        if (!m_shadowUpdate && m_pendingShadowFrames <= 0)
            return;
        Ogre::DefaultSceneManager::prepareShadowTextures(cam, vp, lightList);
        if (!m_shadowUpdate && m_pendingShadowFrames > 0)
            --m_pendingShadowFrames;
    }

    // The scene manager behind a pointer, when it is of this type.
    static ZelSceneManager* from(Ogre::SceneManager* sm)
    {
        return sm && sm->getTypeName() == TYPE_NAME ? static_cast<ZelSceneManager*>(sm) : nullptr;
    }

private:
    bool m_shadowUpdate = true;
    int m_refreshFrames = 1;
    int m_pendingShadowFrames = 0;
};

class ZelSceneManagerFactory : public Ogre::SceneManagerFactory {
public:
    Ogre::SceneManager* createInstance(const Ogre::String& instanceName) override
    {
        return OGRE_NEW ZelSceneManager(instanceName);
    }
    void destroyInstance(Ogre::SceneManager* instance) override { OGRE_DELETE instance; }

protected:
    void initMetaData() const override
    {
        mMetaData.typeName = ZelSceneManager::TYPE_NAME;
        mMetaData.worldGeometrySupported = false;
    }
};

} // namespace ZelCore
