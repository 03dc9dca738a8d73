// The effects manager: the one implementation of IZelEffectManager.
//
// It keeps the registries of everything the library has put on the scene:
// the exclusive surface effect of each material, the compositor (glow)
// effects of each material, the highlight state of each material with the
// backups of the former looks, the dimension labels of each entity and the
// shadow lights. It creates effects by kind, removes them, reports which
// effects a material carries, copies effects between surfaces, updates them
// every frame and forgets everything when a new scene starts.
#pragma once

#include "IZelEffectManager.h"
#include "ZelEffectMeasure.h"
#include "ZelEffects.h"
#include "ZelLightMasks.h"

#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ZelGpuEffectManager;

namespace Ogre::RTShader {
class ShaderGenerator;
}

namespace ZelCore {

class CompositorMaterialListener;
class ZelDfsManager;

class ZelEffectsManager : public IZelEffectManager {
public:
    // Last-error codes (getLastError); set and never cleared.
    enum {
        ErrorSameMaterial = 3, // copyEffect between sub-entities that share a material
        ErrorNullArgument = 4, // getEffectAttrib / setEffectAttrib without sub-entity or record
        ErrorNoMaterial = 5,   // an effect's getAttrib found no material
    };

    ZelEffectsManager();

    // ---- IZelEffectManager, in slot order ----------------------------------
    bool init(Ogre::SceneManager* sceneManager, Ogre::Viewport* viewport) override;
    bool initRTShaderSystem() override;
    void reservedA() override;
    void shutdownRTShaderSystem() override;
    int setupTextureShadows() override;
    int refreshShadows(int ignored) override;
    int setShadowParam(float value) override;
    float getShadowParam() override;
    int setShadowSoft(float value) override;
    float getShadowSoft() override;
    int addShadowLight(Ogre::Light* light) override;
    int removeShadowLight(Ogre::Light* light) override;
    int reservedB() override;
    int getEffectAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) override;
    int setEffectAttrib(Ogre::SubEntity* sub, const EffectAttribInfo* in) override;
    int setAmbientColour(float r, float g, float b, float a) override;
    int getAmbientColour(Ogre::ColourValue* out) override;
    double getSubEntityArea(Ogre::SubEntity* sub) override;
    int nameContains(std::string part, std::string text) override;
    int getEffectNameIndex(std::string text) override;
    int updateEffects(void* frameEvent) override;
    int hasEffect(Ogre::SubEntity* sub) override;
    int applyEffect(EffectRequest* request) override;
    int createMeasure(Ogre::SubEntity* sub, int showDistance, int showSize) override;
    int copyEffect(Ogre::SubEntity* from, Ogre::SubEntity* to) override;
    std::string createColourTexture(Ogre::SubEntity* sub, int red, int green, int blue,
                                    int apply) override;
    void setupPSSMShadows() override;
    void reservedC(int) override;
    void reservedD(int) override;
    void setGlowEnabled(bool enabled) override;
    int setMeasureFlagB(Ogre::SubEntity* sub, int show) override;
    int setMeasureFlagA(Ogre::SubEntity* sub, int show) override;
    int removeEffect(Ogre::SubEntity* sub) override;
    int removeHighlight(Ogre::SubEntity* sub) override;
    int removeCompositorEffect(Ogre::SubEntity* sub, int kind) override;
    int removeAllEffects(Ogre::Entity* entity) override;
    int setEffectCamera(Ogre::Camera* camera, int useNode) override;
    int getEffectFlags(Ogre::SubEntity* sub) override;
    void release() override;
    void clearAllEffects() override;
    void removeMeasure(Ogre::SubEntity* sub) override;
    void removeAllMeasures() override;

    // ---- The manager's own operations ---------------------------------------
    // Asks the scene manager to bring the shadow textures up to date; 1.
    virtual int refreshShadowTextures(Ogre::Camera* camera, Ogre::Viewport* viewport, int ignored);
    // Shader values of one highlighted material ("shadowParam", "shadowSoft",
    // "lightBri" of the light pass). A material that is not highlighted keeps
    // nothing and reports the scene values (lightBri 1).
    virtual int setMaterialShadowParam(Ogre::SubEntity* sub, float value);
    virtual float getMaterialShadowParam(Ogre::SubEntity* sub);
    virtual int setMaterialShadowSoft(Ogre::SubEntity* sub, float value);
    virtual float getMaterialShadowSoft(Ogre::SubEntity* sub);
    virtual int setMaterialLightBri(Ogre::SubEntity* sub, float value);
    virtual float getMaterialLightBri(Ogre::SubEntity* sub);
    // Blend of the material's exclusive effect; 0 when it has none.
    virtual int setBlend(Ogre::SubEntity* sub, float value);
    virtual int getBlend(Ogre::SubEntity* sub, float* out);
    // Texture name and transform of the first texture unit into the record.
    virtual int readTextureAttribs(Ogre::SubEntity* sub, EffectAttribInfo* out);
    virtual int readTextureUnitAttribs(Ogre::TextureUnitState* unit, EffectAttribInfo* out);
    // Colours and shader values of a highlighted material into the record.
    virtual int readHighlightAttribs(Ogre::SubEntity* sub, EffectAttribInfo* out);
    // The surface's texture, wherever its current look keeps it; 1.
    virtual int setTextureName(Ogre::SubEntity* sub, std::string name);
    // Run-time shader generator per-pixel lighting of one material.
    virtual int setPerPixelLighting(std::string material, bool enable, bool specular, float shininess);
    // Builds (or, on a highlighted material, changes the mode of) the
    // highlight shader of target from the template hlight and the surface's
    // former look in backup. Throws OGRE's invalid-parameters exception when
    // backup's texture layout allows no highlight.
    virtual bool createPLHShader(Ogre::MaterialPtr hlight, Ogre::MaterialPtr target, Ogre::SubEntity* sub,
                                 Ogre::MaterialPtr backup, int mode);
    // 1 when pass 0 of technique 0 has exactly one texture unit; else logs and 0.
    virtual int hasSingleTextureUnit(Ogre::SubEntity* sub);
    virtual int hasHighlight(Ogre::SubEntity* sub);
    // 0 when not highlighted; else 1 with the mode (1 or 2) in *mode.
    virtual int getHighlightMode(Ogre::SubEntity* sub, int* mode);
    virtual int hasCompositorEffects(Ogre::SubEntity* sub);
    // Puts back the compositor effects whose bits are in bits (only glow exists).
    virtual int reapplyCompositorEffects(Ogre::SubEntity* sub, int bits);
    // Mode 0 removes the highlight, 1 or 2 applies it.
    virtual int setHighlight(Ogre::SubEntity* sub, int mode);
    // Glow off, exclusive effect off, highlight off; returns 1.
    virtual int removeAllFromSubEntity(Ogre::SubEntity* sub);
    // Removes every backup material named in the backup map, then empties it.
    virtual void releaseBackupMaterials();
    virtual int getLastError();
    virtual void setLastError(int code);

    // Creators of the exclusive effects and of the glow.
    virtual int createBillboard(Ogre::SubEntity* sub);
    virtual int createBillboardY(Ogre::SubEntity* sub);
    virtual int createCubemap(Ogre::SubEntity* sub, Ogre::Camera* camera, float blend);
    virtual int createGlass(Ogre::SubEntity* sub, Ogre::Camera* camera, float blend);
    virtual int createGlassX2(Ogre::SubEntity* sub, float value);
    virtual int createMirror(Ogre::SubEntity* sub, Ogre::Camera* camera);
    // variant 1 gives the sphere map 0x10, variant 0 the ceramics 0x20.
    virtual int createSphericalMap(Ogre::SubEntity* sub, int variant);
    virtual int createTransparent(Ogre::SubEntity* sub, float value);
    virtual int createReflection(Ogre::SubEntity* sub, Ogre::Camera* camera, float blend);
    virtual int createDarkLight(Ogre::SubEntity* sub);
    virtual int createGlow(Ogre::SubEntity* sub);

    Ogre::SceneManager* getSceneManager() const { return m_sceneManager; }
    // The GPU program library; null before the first init.
    ZelGpuEffectManager* getProgramLibrary() const { return m_programs.get(); }
    Ogre::Viewport* getViewport() const { return m_viewport; }

protected:
    // Deleted only through release().
    virtual ~ZelEffectsManager();

    // Construction of the effect objects by kind. Each returns a new object,
    // or null when the library has no class for that kind; param is the
    // sphere-map variant or the transparent / second-glass value.
    virtual ZelEffects* newExclusiveEffect(int kind, float param);
    virtual ZelCompositorEffects* newCompositorEffect(int kind);
    virtual ZelEffectMeasure* newMeasure();

    // Applies every effect bit of flags but "no effect" and "no highlight" to
    // the surface, in increasing bit order; the last request's result (1 when
    // there was none).
    int applyEachEffect(Ogre::SubEntity* sub, int flags);
    // Takes the material's compositor effects off (deleting them) and returns
    // their kinds OR-ed together; 0 when it had none.
    int takeCompositorEffectsOff(Ogre::Material* mat);
    // Removes the highlight and the exclusive effect before a new exclusive
    // effect; false when a removal failed.
    bool clearWayForEffect(Ogre::SubEntity* sub);
    enum class FailedCreate { Delete, Keep };
    // Registers the effect under the material when create succeeds (or, with
    // Keep, regardless) and returns create's result; a deleted failure gives 0.
    int createAndRegister(Ogre::SubEntity* sub, ZelEffects* effect, FailedCreate onFailure);
    int createBillboardKind(Ogre::SubEntity* sub, int kind);
    // Clears the way (see above) and makes the effect object; null when either fails.
    ZelEffects* newClearedEffect(Ogre::SubEntity* sub, int kind, float param);
    // A view-dependent effect starts with the scene camera's own position.
    static void setViewCamera(ZelEffects* effect, Ogre::Camera* camera);
    // The dimension labels of the sub-entity's entity, or null.
    ZelEffectMeasure* measureOf(Ogre::SubEntity* sub) const;
    // Stores a scene-wide shadow value (0 to 1); 0 when out of range or unchanged.
    int setSceneShadowValue(float& stored, float value);
    // Forgets the shadow lights (part of clearAllEffects).
    int forgetShadowLights();
    // The position of "Glow" in the bound viewport's compositor chain (NPOS
    // when there is none) and that chain.
    size_t findGlow(Ogre::CompositorChain*& chain) const;
    // Gives the "Glow" instance the technique that does the glow work while
    // any material glows, and the one that passes the scene through while
    // none does. Called after every change of the glow registry.
    void syncGlowWork();
    // Takes the colour textures made for the scene off the texture manager.
    void releaseColourTextures();

    // Sets up the shadow cameras of the point lights; registered with the
    // scene manager by setupTextureShadows.
    class shadowListener : public Ogre::SceneManager::Listener {
    public:
        void shadowTextureCasterPreViewProj(Ogre::Light* light, Ogre::Camera* camera, size_t iteration) override;
    };

    // Makes shader-based techniques on demand for the run-time shader
    // generator's scheme.
    class ShaderGeneratorTechniqueResolverListener : public Ogre::MaterialManager::Listener {
    public:
        explicit ShaderGeneratorTechniqueResolverListener(Ogre::RTShader::ShaderGenerator* generator)
            : m_generator(generator) {}
        Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                              Ogre::Material* originalMaterial, unsigned short lodIndex,
                                              const Ogre::Renderable* rend) override;

    private:
        Ogre::RTShader::ShaderGenerator* m_generator;
    };

    // Sets a named constant of the light pass's fragment program of a
    // highlighted material; nothing when the material is not highlighted.
    void setHighlightConstant(Ogre::SubEntity* sub, const char* name, float value);
    // Reads it; `fallback` when not highlighted (a highlight whose technique
    // lost its two passes is forgotten).
    float getHighlightConstant(Ogre::SubEntity* sub, const char* name, float fallback);
    // Gives the ambient pass of every highlighted material the values of its
    // light pass that light the lights the ambient pass adds (the
    // brightness the program sets on the light pass, the highlight mode).
    void syncAmbientPasses();
    // Pushes a scene-wide shadow value into every highlighted material.
    void pushShadowValue(const char* name, float value);

    std::unique_ptr<ZelGpuEffectManager> m_programs;
    std::unique_ptr<CompositorMaterialListener> m_glowListener;
    std::unique_ptr<ZelDfsManager> m_dfs;
    Ogre::RTShader::ShaderGenerator* m_shaderGenerator = nullptr;
    std::unique_ptr<ShaderGeneratorTechniqueResolverListener> m_techniqueResolver;
    std::map<Ogre::Material*, ZelEffects*> m_effects;
    std::map<Ogre::Material*, std::vector<ZelCompositorEffects*>> m_compositorEffects;
    std::map<Ogre::Entity*, ZelEffectMeasure*> m_measures;
    Ogre::SceneManager* m_sceneManager = nullptr;
    Ogre::Viewport* m_viewport = nullptr;
    int m_shadowLightCount = 0;
    float m_shadowParam = 0.4f;
    float m_shadowSoft = 0.04f;
    float m_defaultLightBri = 1.0f;
    Ogre::ColourValue m_ambientColour = Ogre::ColourValue(1, 1, 1, 1);
    shadowListener m_shadowListener;
    // Before the scene is drawn: splits the lights between the highlight's
    // two passes and hands the ambient pass the light pass's values.
    class lightPassListener : public Ogre::SceneManager::Listener {
    public:
        explicit lightPassListener(ZelEffectsManager& owner) : m_owner(owner) {}
        void preUpdateSceneGraph(Ogre::SceneManager* source, Ogre::Camera* camera) override;

    private:
        ZelEffectsManager& m_owner;
    };
    lightPassListener m_lightPasses{*this};
    std::map<Ogre::Light*, int> m_shadowLights;
    // Highlighted materials; the value is the highlight mode minus one.
    std::map<Ogre::Material*, int> m_highlightModes;
    // The highlighted materials held until the scene's effects are cleared:
    // every frame walks m_highlightModes, and a material OGRE drops in the
    // meantime (a merge replacing a house's materials) must not leave a
    // dangling key there.
    std::set<Ogre::MaterialPtr> m_highlightHeld;
    // Backup copy of the former material of each highlighted sub-entity.
    std::map<Ogre::SubEntity*, std::string> m_backupNames;
    // The colour textures made for the scene's looks, given up with its
    // effects: a house opened next makes those of its own colours.
    std::set<std::string> m_colourTextures;
    int m_lastError = 0;
};

} // namespace ZelCore
