// The 3D view's screen-space ambient occlusion: puts the compositor "ssao"
// at the end of the viewport's chain (switched off until toggled), hands the
// compositor's pass 42 the camera values it needs, serves the compositor's
// geometry scheme, and gives the scene its first texture-shadow set-up and
// every shadow camera its clip range.
#pragma once

#include <OgreCompositorInstance.h>
#include <OgreMaterialManager.h>
#include <OgreMatrix4.h>
#include <OgreSceneManager.h>

namespace Ogre {
class Camera;
class RenderWindow;
class Viewport;
}

class PFXSSAO : public Ogre::CompositorInstance::Listener, public Ogre::SceneManager::Listener
{
public:
    PFXSSAO(Ogre::RenderWindow* window, Ogre::Camera* camera);
    ~PFXSSAO() override;
    PFXSSAO(const PFXSSAO&) = delete;
    PFXSSAO& operator=(const PFXSSAO&) = delete;

    // Switches the effect on when off and off when on. Nothing without the
    // compositor.
    void toggle();
    // True when the compositor is on the viewport and switched on.
    bool isEnabled() const;
    // The compositor instance (null when the "ssao" compositor is missing
    // or the scene went away).
    Ogre::CompositorInstance* compositor() const { return m_compositor; }

    void notifyMaterialRender(Ogre::uint32 passId, Ogre::MaterialPtr& material) override;
    void shadowTextureCasterPreViewProj(Ogre::Light* light, Ogre::Camera* camera, size_t iteration) override;
    // The scene manager is going: every listener is taken off while the
    // scene, the viewport and the material manager still exist.
    void sceneManagerDestroyed(Ogre::SceneManager* source) override;

    // Compositor pass that receives the camera values.
    static constexpr Ogre::uint32 kPassId = 42;

private:
    // Hands the geometry technique to objects that have none for the
    // compositor's geometry scheme.
    class GeometryScheme : public Ogre::MaterialManager::Listener
    {
    public:
        Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                              Ogre::Material* original, unsigned short lodIndex,
                                              const Ogre::Renderable* renderable) override;
    };

    void setUpShadows();
    void detach();

    Ogre::SceneManager* m_sceneMgr = nullptr;
    Ogre::Camera* m_camera = nullptr;
    Ogre::Viewport* m_viewport = nullptr;
    Ogre::RenderWindow* m_window = nullptr;
    Ogre::CompositorInstance* m_compositor = nullptr;
    GeometryScheme m_scheme;
    bool m_schemeListening = false;
    // Clip space to texture coordinates (y down).
    const Ogre::Matrix4 m_clipToImage{0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1};
};
