// Cube map: the surroundings rendered into a cube texture from a camera at
// the object's position, one face per update, blended over the material of
// every part of the object.
#pragma once

#include "ZelEffectPacing.h"
#include "ZelEffects.h"

#include <OgreTexture.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace Ogre {
class MovableObject;
class RenderTarget;
}

namespace ZelCore {

class ZelEffectCubemap : public ZelEffects {
public:
    ZelEffectCubemap(ZelEffectsManager* owner, Ogre::SceneManager* scene);
    ~ZelEffectCubemap() override;

    int create() override;
    int release() override;
    // Renders the next face of this cube map.
    int update(void* frameEvent) override;
    int getKind() override { return EFFECT_CUBEMAP; }
    int setBlend(float value) override;

    // The object hides itself while a face renders, and the camera turns to
    // that face at the object's current position.
    void preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override;

    int number() const { return m_number; }
    const std::string& textureName() const { return m_textureName; }
    Ogre::Camera* cubeCamera() const { return m_camera; }
    // How often each face has been rendered.
    const std::array<int, 6>& faceRenders() const { return m_faceRenders; }

    // True for the last unit of pass 0 of technique 0 when it shows a cube map
    // of this library.
    static bool hasCubeUnit(Ogre::Material* material);

private:
    Ogre::Entity* entity() const;

    Ogre::Camera* m_camera = nullptr;
    Ogre::TexturePtr m_texture;
    std::map<std::string, unsigned> m_faceOfTarget;
    std::array<Ogre::RenderTarget*, 6> m_faceTargets{};
    int m_facesPerUpdate = 1;
    int m_number;
    std::string m_textureName;
    CubeFacePacer m_pacer;
    std::array<int, 6> m_faceRenders{};
    std::vector<std::pair<Ogre::MovableObject*, bool>> m_hidden;
};

} // namespace ZelCore
