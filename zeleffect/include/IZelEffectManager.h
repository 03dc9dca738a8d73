// The boundary between the editor and the render-effects library ZelEffect.
//
// The editor loads libZelEffect.so by name at run time, resolves the one C
// export CreateIGetZelEffectManager and talks to the library only through the
// abstract IZelEffectManager below. Both sides are built from this header:
// the order of the virtual operations is the binary contract between them,
// so never reorder, insert or remove an operation.
#pragma once

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>

#include <cstdint>
#include <string>

// Effect bits. A request carries exactly one bit; getEffectFlags reports
// several bits OR-ed together.
enum EFFECTTYPE {
    EFFECT_NO_EFFECT = 0x1,          // no exclusive effect; also the kind of a dimension-label object
    EFFECT_CUBEMAP = 0x2,            // dynamic cube-map reflection
    EFFECT_GLASS = 0x4,
    EFFECT_MIRROR = 0x8,
    EFFECT_SPHERICAL_MAP = 0x10,     // sphere map, first variant
    EFFECT_CERAMICS = 0x20,          // sphere map, second variant
    EFFECT_CRYSTAL = 0x40,           // named only; nothing behind it
    EFFECT_TRANSPARENT = 0x80,
    EFFECT_REFLECTION = 0x100,       // planar reflection
    EFFECT_BILLBOARD = 0x200,
    EFFECT_BILLBOARD_Y = 0x400,
    EFFECT_NO_COLLISION = 0x800,     // named only; nothing behind it
    EFFECT_NO_HIGHLIGHT = 0x1000,    // reported: no highlight; requested: remove the highlight
    EFFECT_HIGHLIGHT_1 = 0x2000,     // per-pixel lighting, mode 1
    EFFECT_HIGHLIGHT_2 = 0x4000,     // per-pixel lighting, mode 2
    EFFECT_GLASS_X2 = 0x8000,        // second glass effect
    EFFECT_DARK_LIGHT = 0x10000,
    EFFECT_GLOW = 0x1000000,         // compositor effect, lives beside the exclusive effect
};

// The exclusive effects: a material carries at most one of them.
constexpr int ZEL_EXCLUSIVE_EFFECTS = EFFECT_CUBEMAP | EFFECT_GLASS | EFFECT_MIRROR
    | EFFECT_SPHERICAL_MAP | EFFECT_CERAMICS | EFFECT_TRANSPARENT | EFFECT_REFLECTION
    | EFFECT_BILLBOARD | EFFECT_BILLBOARD_Y | EFFECT_GLASS_X2 | EFFECT_DARK_LIGHT;

// Argument of applyEffect. The caller fills it; the library reads it during
// the call and keeps nothing of it.
struct EffectRequest {
    std::int32_t kind = 0;                  // one EFFECTTYPE bit
    Ogre::SubEntity* subEntity = nullptr;   // the surface to change
    Ogre::Camera* camera = nullptr;         // scene camera (cube map, glass, mirror, reflection)
    float value = 0.0f;                     // blend / transparency / second-glass parameter
};

// Material attributes read by getEffectAttrib and applied by setEffectAttrib.
// Each value counts only when its presence flag is non-zero.
struct EffectAttribInfo {
    std::int32_t hasAmbient;
    std::int32_t hasDiffuse;
    std::int32_t hasSpecular;
    std::int32_t hasSelfIllumination;
    std::int32_t hasShininess;
    std::int32_t hasLightBri;
    std::int32_t hasBlend;
    std::int32_t hasShadowSoft;
    std::int32_t hasShadowParam;
    std::int32_t hasCastShadows;
    std::int32_t hasReceiveShadows;
    std::int32_t hasTextureName;
    std::int32_t hasUScale;
    std::int32_t hasVScale;
    std::int32_t hasUvRotate;
    std::int32_t hasUScroll;
    std::int32_t hasVScroll;

    Ogre::ColourValue ambient;
    Ogre::ColourValue diffuse;          // also the colour of a highlighted material's colour texture
    Ogre::ColourValue specular;
    Ogre::ColourValue selfIllumination;
    float shininess;
    float lightBri;                     // shader value "lightBri" of a highlighted material
    float blend;                        // blend factor of the exclusive effect
    float shadowSoft;                   // shader value "shadowSoft", 0 to 1
    float shadowParam;                  // shader value "shadowParam", 0 to 1
    std::int32_t castShadows;           // the parent entity casts shadows
    std::int32_t receiveShadows;        // the material receives shadows
    std::int32_t colourTexture;         // recolouring a highlighted material replaces its texture
    char textureName[64];               // first texture of the first pass, zero-terminated
    float uScale;
    float vScale;
    float uvRotate;                     // degrees
    float uScroll;
    float vScroll;

    // Every field zero, then colourTexture 1.
    EffectAttribInfo() { clear(); }
    void clear()
    {
        hasAmbient = hasDiffuse = hasSpecular = hasSelfIllumination = hasShininess = 0;
        hasLightBri = hasBlend = hasShadowSoft = hasShadowParam = hasCastShadows = 0;
        hasReceiveShadows = hasTextureName = hasUScale = hasVScale = hasUvRotate = 0;
        hasUScroll = hasVScroll = 0;
        ambient = diffuse = specular = selfIllumination = Ogre::ColourValue(0, 0, 0, 0);
        shininess = lightBri = blend = shadowSoft = shadowParam = 0.0f;
        castShadows = receiveShadows = 0;
        for (char& c : textureName)
            c = 0;
        uScale = vScale = uvRotate = uScroll = vScroll = 0.0f;
        colourTexture = 1;
    }
};

// The render-effects interface. "sub" below is the surface an operation works
// on; effects, highlight state and shader values belong to the material the
// sub-entity shows at the time of the call, dimension labels to its entity.
// int results are 1 for success and 0 for failure unless said otherwise.
struct IZelEffectManager {
    // Binds the manager to a scene; false when either pointer is null.
    // Call on every scene creation, after clearAllEffects.
    virtual bool init(Ogre::SceneManager* sceneManager, Ogre::Viewport* viewport) = 0;
    virtual bool initRTShaderSystem() = 0;
    virtual void reservedA() = 0;
    virtual void shutdownRTShaderSystem() = 0;
    // Texture shadows on the scene manager; once, after the first init. Always 1.
    virtual int setupTextureShadows() = 0;
    // Brings the shadow textures up to date. Argument ignored; always 1.
    virtual int refreshShadows(int ignored) = 0;
    virtual int setShadowParam(float value) = 0;
    virtual float getShadowParam() = 0;
    virtual int setShadowSoft(float value) = 0;
    virtual float getShadowSoft() = 0;
    virtual int addShadowLight(Ogre::Light* light) = 0;
    virtual int removeShadowLight(Ogre::Light* light) = 0;
    virtual int reservedB() = 0;
    virtual int getEffectAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out) = 0;
    virtual int setEffectAttrib(Ogre::SubEntity* sub, const EffectAttribInfo* in) = 0;
    virtual int setAmbientColour(float r, float g, float b, float a) = 0;
    virtual int getAmbientColour(Ogre::ColourValue* out) = 0;
    virtual double getSubEntityArea(Ogre::SubEntity* sub) = 0;
    // 1 when text contains part (an empty part is in every text).
    virtual int nameContains(std::string part, std::string text) = 0;
    // Index of the first effect name that text contains; 1 when none.
    virtual int getEffectNameIndex(std::string text) = 0;
    // Per-frame update of every effect and dimension label; always 1.
    virtual int updateEffects(void* frameEvent) = 0;
    virtual int hasEffect(Ogre::SubEntity* sub) = 0;
    virtual int applyEffect(EffectRequest* request) = 0;
    virtual int createMeasure(Ogre::SubEntity* sub, int showDistance, int showSize) = 0;
    virtual int copyEffect(Ogre::SubEntity* from, Ogre::SubEntity* to) = 0;
    // Name of the 8x8 one-colour texture ("col_" + r + g + b); apply puts it on the material.
    virtual std::string createColourTexture(Ogre::SubEntity* sub, int red, int green, int blue,
                                            int apply) = 0;
    virtual void setupPSSMShadows() = 0;
    virtual void reservedC(int) = 0;
    virtual void reservedD(int) = 0;
    virtual void setGlowEnabled(bool enabled) = 0;
    // Size labels of the entity's dimension labels; 0 when it has none.
    virtual int setMeasureFlagB(Ogre::SubEntity* sub, int show) = 0;
    // Distance labels of the entity's dimension labels; 0 when it has none.
    virtual int setMeasureFlagA(Ogre::SubEntity* sub, int show) = 0;
    virtual int removeEffect(Ogre::SubEntity* sub) = 0;
    virtual int removeHighlight(Ogre::SubEntity* sub) = 0;
    virtual int removeCompositorEffect(Ogre::SubEntity* sub, int kind) = 0;
    virtual int removeAllEffects(Ogre::Entity* entity) = 0;
    virtual int setEffectCamera(Ogre::Camera* camera, int useNode) = 0;
    virtual int getEffectFlags(Ogre::SubEntity* sub) = 0;
    // Destroys the manager; the pointer is invalid afterwards.
    virtual void release() = 0;
    // Forgets every effect, label, shadow light and highlight before a new scene.
    virtual void clearAllEffects() = 0;
    virtual void removeMeasure(Ogre::SubEntity* sub) = 0;
    virtual void removeAllMeasures() = 0;
};

// The library's one export. Creates a manager into *out and returns 1;
// returns 0 and leaves *out as it was when *out is already set, when out is
// null, or when the manager could not be created.
extern "C" typedef int (*CreateIGetZelEffectManagerFn)(IZelEffectManager** out);
#define ZEL_EFFECT_FACTORY_NAME "CreateIGetZelEffectManager"
