// The editor's scene manager: OGRE's default scene manager with a switch for
// updating the shadow textures and cube shadow maps for point lights.
//
// With the switch on, the shadow textures are rendered every frame. Switching
// it off renders them on the next frames once more (as many as the refresh
// setting says, 1 by default) and then keeps them as they are, so that
// shadows show the scene as it stood when they were last asked for without
// costing a shadow pass per frame. The engine creates this type; the effects
// library finds it by its type name. Header only: both sides build it.
//
// With cube shadows on, every shadow texture a light takes is a cube map of
// the configured size and format: a point light sees the room in all six
// directions. A texture no light takes stays as OGRE made it (it is neither
// drawn nor shown; OGRE makes it at one texel), so a cube is made only for a
// light that casts. OGRE renders face 0 as it renders any shadow texture and
// binds the texture to the light's `content_type shadow` unit; the other five
// faces are rendered here, the scene manager's listeners turning the shadow
// camera for each face (`shadowTextureCasterPreViewProj`, iteration = face).
#pragma once

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneManagerEnumerator.h>
#include <OgreSceneNode.h>
#include <OgreShadowCameraSetup.h>
#include <OgreStringConverter.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <algorithm>
#include <vector>

namespace ZelCore {

class ZelSceneManager : public Ogre::DefaultSceneManager {
public:
    static constexpr const char* TYPE_NAME = "ZelSceneManager";

    static constexpr size_t CUBE_FACES = 6;

    explicit ZelSceneManager(const Ogre::String& name) : Ogre::DefaultSceneManager(name) {}
    ~ZelSceneManager() override { dropShadowCubes(); }

    const Ogre::String& getTypeName() const override
    {
        static const Ogre::String type(TYPE_NAME);
        return type;
    }

    // On: shadow textures every frame. Off: refresh them on the next frame,
    // then keep them.
    void setShadowUpdate(bool on)
    {
        m_shadowUpdate = on;
        if (!on)
            m_pendingShadowFrames = kRefreshFrames;
    }
    bool getShadowUpdate() const { return m_shadowUpdate; }

    // Frames still to refresh before the shadow textures are kept.
    int pendingShadowFrames() const { return m_pendingShadowFrames; }

    // 1: shadow textures are cube maps, a point light shadows in every
    // direction; 0: one 2D texture per light, one direction only. Changing
    // it drops the shadow textures (made again on the next shadow render).
    void setCubeShadows(int on)
    {
        if ((on != 0) == m_cubeShadows)
            return;
        dropShadowCubes();
        m_cubeShadows = on != 0;
        mShadowRenderer.destroyShadowTextures();
        m_pendingShadowFrames = kRefreshFrames;
    }
    int getCubeShadows() const { return m_cubeShadows ? 1 : 0; }

    // Drops the shadow textures; they are made again, in the configured
    // number and size, when shadows are next rendered.
    void releaseShadowTextures()
    {
        dropShadowCubes();
        mShadowRenderer.destroyShadowTextures();
        mShadowRenderer.mShadowTextureConfigDirty = true;
        m_pendingShadowFrames = kRefreshFrames;
    }

    // Faces rendered into cube shadow maps since the scene manager was made
    // (OGRE's own face 0 included).
    size_t renderedCubeFaces() const { return m_renderedCubeFaces; }

    // Cube shadow maps made since the scene manager was made.
    size_t madeShadowCubes() const { return m_madeCubes; }

    void prepareShadowTextures(Ogre::Camera* cam, Ogre::Viewport* vp, const Ogre::LightList* lightList = 0) override
    {
        if (!m_shadowUpdate && m_pendingShadowFrames <= 0)
            return;
        // Without a light that casts shadows there is nothing to render: the
        // shadow textures are not even made.
        if (!anyLightCasts(lightList ? *lightList : mLightsAffectingFrustum)) {
            if (!m_shadowUpdate)
                --m_pendingShadowFrames;
            return;
        }
        if (m_cubeShadows) {
            try {
                if (mShadowRenderer.mShadowTextureConfigDirty) {
                    dropShadowCubes();
                    makeFlatShadowTexturesSmall();
                }
                mShadowRenderer.ensureShadowTexturesCreated();
                adoptShadowCubes(lightList ? *lightList : mLightsAffectingFrustum);
            } catch (const Ogre::Exception& e) {
                // A render system without cube render targets: OGRE's own
                // 2D shadow textures, one direction per light.
                Ogre::LogManager::getSingleton().logWarning("cube shadow maps are not available: "
                                                            + e.getDescription());
                dropShadowCubes();
                m_cubeShadows = false;
                // Made again at the configured size.
                mShadowRenderer.destroyShadowTextures();
            }
        }
        Ogre::DefaultSceneManager::prepareShadowTextures(cam, vp, lightList);
        if (m_cubeShadows)
            renderCubeFaces(cam, vp, lightList ? *lightList : mLightsAffectingFrustum);
        if (!m_shadowUpdate && m_pendingShadowFrames > 0)
            --m_pendingShadowFrames;
    }

    // The scene manager behind a pointer, when it is of this type.
    static ZelSceneManager* from(Ogre::SceneManager* sm)
    {
        return sm && sm->getTypeName() == TYPE_NAME ? static_cast<ZelSceneManager*>(sm) : nullptr;
    }

private:
    // One cube shadow map in place of OGRE's shadow texture of the same
    // index, with a camera of its own for the faces rendered here.
    struct ShadowCube {
        Ogre::TexturePtr texture;
        Ogre::Camera* camera = nullptr;
    };

    static bool anyLightCasts(const Ogre::LightList& lights)
    {
        for (const Ogre::Light* light : lights)
            if (light->getCastShadows())
                return true;
        return false;
    }

    bool isShadowCube(const Ogre::TexturePtr& texture) const
    {
        for (const ShadowCube& cube : m_cubes)
            if (cube.texture && cube.texture == texture)
                return true;
        return false;
    }

    Ogre::Viewport* faceViewport(const ShadowCube& cube, size_t face) const
    {
        Ogre::RenderTarget* target = cube.texture->getBuffer(face)->getRenderTarget();
        return target->getNumViewports() ? target->getViewport(0) : nullptr;
    }

    // With cube shadows OGRE's own 2D shadow textures are neither drawn into
    // nor shown: a light that casts takes a cube in place of its texture
    // before OGRE draws, and the textures no light takes are left alone. So
    // OGRE makes them at one texel: at the configured size each would be a
    // render target the software renderer allocates and clears for nothing.
    // The configuration keeps its size, the one the cubes are made at.
    void makeFlatShadowTexturesSmall()
    {
        Ogre::ShadowTextureConfigList& configs = mShadowRenderer.mShadowTextureConfigList;
        const Ogre::ShadowTextureConfigList kept = configs;
        for (Ogre::ShadowTextureConfig& config : configs)
            config.width = config.height = 1;
        try {
            mShadowRenderer.ensureShadowTexturesCreated();
        } catch (...) {
            configs = kept;
            throw;
        }
        configs = kept;
    }

    void makeShadowCube(ShadowCube& cube, size_t index, const Ogre::ShadowTextureConfig& config)
    {
        const Ogre::String name = getName() + "/ZelShadowCube" + Ogre::StringConverter::toString(index);
        cube.camera = createCamera(name + "Cam");
        cube.camera->setAspectRatio(1.0f);
        getRootSceneNode()->createChildSceneNode()->attachObject(cube.camera);
        cube.texture = Ogre::TextureManager::getSingleton().createManual(
            name, Ogre::RGN_INTERNAL, Ogre::TEX_TYPE_CUBE_MAP, config.width, config.height, 0, config.format,
            Ogre::TU_RENDERTARGET);
        for (size_t face = 0; face < CUBE_FACES; ++face) {
            Ogre::RenderTexture* target = cube.texture->getBuffer(face)->getRenderTarget();
            target->setAutoUpdated(false);
            Ogre::Viewport* vp = target->addViewport(cube.camera);
            vp->setClearEveryFrame(true);
            vp->setOverlaysEnabled(false);
            vp->setBackgroundColour(Ogre::ColourValue::White);
        }
    }

    // How many of the shadow textures the lights take, handed out as OGRE
    // hands them out: in the order of the lights, a light that casts
    // shadows taking as many as its type asks for. OGRE neither draws into
    // nor shows the textures after these.
    size_t shadowTexturesTaken(const Ogre::LightList& lights, size_t available) const
    {
        size_t taken = 0;
        for (const Ogre::Light* light : lights) {
            if (taken >= available)
                break;
            if (light->getCastShadows())
                taken += mShadowRenderer.mShadowTextureCountPerType[light->getType()];
        }
        return std::min(taken, available);
    }

    // Puts a cube map in place of every 2D shadow texture a light takes this
    // time. The textures no light takes are neither drawn nor shown: they
    // stay OGRE's until a light takes them, so that no cube of six faces is
    // made for nothing.
    void adoptShadowCubes(const Ogre::LightList& lights)
    {
        Ogre::ShadowTextureList& textures = mShadowRenderer.mShadowTextures;
        if (m_cubes.size() < textures.size())
            m_cubes.resize(textures.size());
        const size_t taken = shadowTexturesTaken(lights, textures.size());
        for (size_t i = 0; i < taken; ++i) {
            if (isShadowCube(textures[i]))
                continue;
            ShadowCube& cube = m_cubes[i];
            const Ogre::TexturePtr flat = textures[i];
            const Ogre::ShadowTextureConfig& config = mShadowRenderer.mShadowTextureConfigList[i];
            if (cube.texture && (cube.texture->getWidth() != config.width ||
                                 cube.texture->getFormat() != config.format))
                dropShadowCube(cube);
            if (!cube.texture) {
                makeShadowCube(cube, i, config);
                ++m_madeCubes;
            }
            textures[i] = cube.texture;
            // OGRE's material for the 2D texture would keep it alive.
            Ogre::MaterialManager::getSingleton().remove(flat->getName() + "Mat" + getName(), Ogre::RGN_INTERNAL);
        }
    }

    // Renders faces 1 to 5 of the cube of every shadow-casting point light,
    // in OGRE's order of lights and shadow textures.
    void renderCubeFaces(Ogre::Camera* cam, Ogre::Viewport* vp, const Ogre::LightList& lights)
    {
        const Ogre::ShadowTextureList& textures = mShadowRenderer.mShadowTextures;
        const IlluminationRenderStage savedStage = mIlluminationStage;
        struct StageGuard {
            IlluminationRenderStage& stage;
            IlluminationRenderStage saved;
            ~StageGuard() { stage = saved; }
        } guard{mIlluminationStage, savedStage};
        mIlluminationStage = IRS_RENDER_TO_TEXTURE;
        size_t index = 0;
        for (Ogre::Light* light : lights) {
            if (index >= textures.size())
                break;
            if (!light->getCastShadows())
                continue;
            if (light->getType() == Ogre::Light::LT_POINT && index < m_cubes.size()
                && m_cubes[index].texture == textures[index])
                renderCube(m_cubes[index], light, cam, vp);
            index += mShadowRenderer.mShadowTextureCountPerType[light->getType()];
        }
        // Face 0 was drawn through OGRE's camera; it keeps the cube's own,
        // which lives as long as the cube.
        for (const ShadowCube& cube : m_cubes)
            if (cube.texture)
                if (Ogre::Viewport* face0 = faceViewport(cube, 0))
                    face0->setCamera(cube.camera);
    }

    void renderCube(const ShadowCube& cube, Ogre::Light* light, Ogre::Camera* cam, Ogre::Viewport* vp)
    {
        ++m_renderedCubeFaces; // face 0, rendered by OGRE
        if (!cube.camera->getParentSceneNode())
            getRootSceneNode()->createChildSceneNode()->attachObject(cube.camera);
        cube.camera->getParentSceneNode()->setPosition(light->getDerivedPosition());
        cube.camera->setLodCamera(cam);
        Ogre::LightList& casterLights = mShadowRenderer.mShadowTextureCurrentCasterLightList;
        casterLights.clear();
        casterLights.push_back(light);
        const Ogre::ShadowCameraSetupPtr& setup =
            light->getCustomShadowCameraSetup() ? light->getCustomShadowCameraSetup()
                                                : mShadowRenderer.mDefaultShadowCameraSetup;
        for (size_t face = 1; face < CUBE_FACES; ++face) {
            Ogre::Viewport* view = faceViewport(cube, face);
            if (!view)
                continue;
            view->setCamera(cube.camera);
            view->setMaterialScheme(vp->getMaterialScheme());
            view->setVisibilityMask(light->getLightMask() & vp->getVisibilityMask());
            view->setBackgroundColour(Ogre::ColourValue::White);
            setup->getShadowCamera(this, cam, vp, light, cube.camera, face);
            fireShadowTexturesPreCaster(light, cube.camera, face);
            view->getTarget()->update();
            ++m_renderedCubeFaces;
        }
    }

    void dropShadowCube(ShadowCube& cube)
    {
        if (cube.texture) {
            for (size_t face = 0; face < CUBE_FACES; ++face)
                cube.texture->getBuffer(face)->getRenderTarget()->removeAllViewports();
            Ogre::TextureManager::getSingleton().remove(cube.texture);
            cube.texture.reset();
        }
        if (cube.camera) {
            if (Ogre::SceneNode* node = cube.camera->getParentSceneNode()) {
                node->detachObject(cube.camera);
                if (node->getParentSceneNode())
                    node->getParentSceneNode()->removeAndDestroyChild(node);
            }
            destroyCamera(cube.camera);
            cube.camera = nullptr;
        }
    }

    // Forgets the cube maps. OGRE's shadow textures go with them when they
    // are cubes, so that OGRE never renders into a forgotten cube.
    void dropShadowCubes()
    {
        bool listed = false;
        for (const Ogre::TexturePtr& texture : mShadowRenderer.mShadowTextures)
            listed = listed || isShadowCube(texture);
        if (listed)
            mShadowRenderer.destroyShadowTextures();
        for (ShadowCube& cube : m_cubes)
            dropShadowCube(cube);
        m_cubes.clear();
    }

    bool m_shadowUpdate = true;
    // Frames whose shadow textures are rendered after the switch goes off.
    static constexpr int kRefreshFrames = 1;
    int m_pendingShadowFrames = 0;
    bool m_cubeShadows = false;
    std::vector<ShadowCube> m_cubes;
    size_t m_renderedCubeFaces = 0;
    size_t m_madeCubes = 0;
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
