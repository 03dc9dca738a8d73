// Material attributes of the effects manager: reading and applying the
// attribute record, the per-material shader values of highlighted materials,
// the scene-wide ambient colour, solid-colour textures and surface areas.
#include "ZelEffectsManager.h"

#include "ZelDfsManager.h"
#include "ZelMeshInfo.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <cstring>

namespace ZelCore {

// ---- Per-material shader values -------------------------------------------------

void ZelEffectsManager::setHighlightConstant(Ogre::SubEntity* sub, const char* name, float value)
{
    Ogre::Material* mat = materialOf(sub);
    // createPLHShader enters only non-null materials in this map, so the lookup also stops a null
    // material before it is dereferenced.
    if (!m_highlightModes.count(mat) || mat->getNumTechniques() == 0)
        return;
    Ogre::Technique* technique = mat->getTechnique(0);
    // Values go to pass 1, the light pass, alone. Pass 0 gets its copy of lightBri and
    // useHighlight from syncAmbientPasses and keeps the former values until that runs.
    if (technique->getNumPasses() < 2 || !technique->getPass(1)->hasFragmentProgram())
        return;
    const Ogre::GpuProgramParametersSharedPtr fp = technique->getPass(1)->getFragmentProgramParameters();
    // The program variants need not all declare the same constants, and setting an undeclared one
    // would throw. The false argument makes the lookup return null instead, and the value is then
    // dropped without notice.
    if (fp->_findNamedConstantDefinition(name, false))
        fp->setNamedConstant(name, value);
}

void ZelEffectsManager::syncAmbientPasses()
{
    // The keys are raw pointers that are dereferenced here, so a material must outlive its entry;
    // createPLHShader keeps a shared pointer to it in m_highlightHeld for that.
    for (const auto& entry : m_highlightModes) {
        Ogre::Material* mat = entry.first;
        if (mat->getNumTechniques() == 0 || mat->getTechnique(0)->getNumPasses() != 2)
            continue;
        Ogre::Pass* ambient = mat->getTechnique(0)->getPass(0);
        Ogre::Pass* light = mat->getTechnique(0)->getPass(1);
        if (!ambient->hasFragmentProgram() || !light->hasFragmentProgram())
            continue;
        const Ogre::GpuProgramParametersSharedPtr from = light->getFragmentProgramParameters();
        const Ogre::GpuProgramParametersSharedPtr to = ambient->getFragmentProgramParameters();
        for (const char* name : {"lightBri", "useHighlight"}) {
            const Ogre::GpuConstantDefinition* source = from->_findNamedConstantDefinition(name, false);
            const Ogre::GpuConstantDefinition* target = to->_findNamedConstantDefinition(name, false);
            // Both ends must be float constants, because physicalIndex is used below as an index
            // into the float buffer; for another type it would address a different buffer.
            if (!source || !target || !source->isFloat() || !target->isFloat())
                continue;
            const float value = *from->getFloatPointer(source->physicalIndex);
            // Writes only on a difference, so a call with nothing changed leaves the ambient
            // parameters untouched.
            if (*to->getFloatPointer(target->physicalIndex) != value)
                to->setNamedConstant(name, value);
        }
    }
}

float ZelEffectsManager::getHighlightConstant(Ogre::SubEntity* sub, const char* name, float fallback)
{
    Ogre::Material* mat = materialOf(sub);
    auto it = m_highlightModes.find(mat);
    if (it == m_highlightModes.end())
        return fallback;
    // A highlighted material has exactly two passes in technique 0. If its techniques were
    // replaced since, the entry is stale and is dropped here, so this getter can change
    // m_highlightModes and must not be called while iterating over that map.
    if (mat->getNumTechniques() == 0 || mat->getTechnique(0)->getNumPasses() != 2) {
        m_highlightModes.erase(it);
        return fallback;
    }
    Ogre::Pass* pass = mat->getTechnique(0)->getPass(1);
    if (!pass->hasFragmentProgram())
        return fallback;
    const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    const Ogre::GpuConstantDefinition* def = fp->_findNamedConstantDefinition(name, false);
    if (!def || !def->isFloat())
        return fallback;
    return *fp->getFloatPointer(def->physicalIndex);
}

int ZelEffectsManager::setMaterialShadowParam(Ogre::SubEntity* sub, float value)
{
    // Both ends of the range are allowed: 0 and 1 are stored, while 1.5 returns 0 and changes
    // nothing. A result of 1 means only that the value was in range, since a material without a
    // highlight has nowhere to keep it.
    if (value < 0.0f || value > 1.0f)
        return 0;
    setHighlightConstant(sub, "shadowParam", value);
    return 1;
}

float ZelEffectsManager::getMaterialShadowParam(Ogre::SubEntity* sub)
{
    // A material without a highlight, or whose program lacks the constant, reports the manager's
    // own value instead.
    return getHighlightConstant(sub, "shadowParam", m_shadowParam);
}

int ZelEffectsManager::setMaterialShadowSoft(Ogre::SubEntity* sub, float value)
{
    if (value < 0.0f || value > 1.0f)
        return 0;
    setHighlightConstant(sub, "shadowSoft", value);
    return 1;
}

float ZelEffectsManager::getMaterialShadowSoft(Ogre::SubEntity* sub)
{
    return getHighlightConstant(sub, "shadowSoft", m_shadowSoft);
}

int ZelEffectsManager::setMaterialLightBri(Ogre::SubEntity* sub, float value)
{
    // Unlike the two shadow values, the brightness has no range check, and the result is 1 whether
    // or not the material is highlighted.
    setHighlightConstant(sub, "lightBri", value);
    return 1;
}

float ZelEffectsManager::getMaterialLightBri(Ogre::SubEntity* sub)
{
    return getHighlightConstant(sub, "lightBri", m_defaultLightBri);
}

int ZelEffectsManager::setBlend(Ogre::SubEntity* sub, float value)
{
    // Effects are registered by material, not by sub-entity, so sub-entities showing the same
    // material reach the same effect and share its blend value.
    auto it = sub ? m_effects.find(materialOf(sub)) : m_effects.end();
    if (it == m_effects.end()) {
        zelLog("setBlend error");
        return 0;
    }
    // Virtual call: the base class only stores the value, while the transparent effect also
    // rewrites the alpha of its pass if it has been created.
    return it->second->setBlend(value);
}

int ZelEffectsManager::getBlend(Ogre::SubEntity* sub, float* out)
{
    auto it = sub ? m_effects.find(materialOf(sub)) : m_effects.end();
    if (it == m_effects.end())
        return 0;
    if (out)
        *out = it->second->blend;
    return 1;
}

// ---- Reading ------------------------------------------------------------------------

int ZelEffectsManager::readTextureUnitAttribs(Ogre::TextureUnitState* unit, EffectAttribInfo* out)
{
    if (!unit || !out)
        return 1;
    out->hasTextureName = 1;
    // Clearing the whole field and copying at most one byte less than its size keeps a terminating
    // zero; a longer name is cut off.
    std::memset(out->textureName, 0, sizeof(out->textureName));
    const std::string& name = unit->getTextureName();
    std::memcpy(out->textureName, name.data(), std::min(name.size(), sizeof(out->textureName) - 1));
    out->hasUScale = out->hasVScale = out->hasUvRotate = out->hasUScroll = out->hasVScroll = 1;
    out->uScale = unit->getTextureUScale();
    out->vScale = unit->getTextureVScale();
    // The angle is in degrees, the unit in which setEffectAttrib takes it back.
    out->uvRotate = unit->getTextureRotate().valueDegrees();
    out->uScroll = unit->getTextureUScroll();
    out->vScroll = unit->getTextureVScroll();
    return 1;
}

int ZelEffectsManager::readTextureAttribs(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    Ogre::Pass* pass = firstPass(materialOf(sub));
    if (pass && pass->getNumTextureUnitStates() > 0)
        readTextureUnitAttribs(pass->getTextureUnitState(0), out);
    return 1;
}

int ZelEffectsManager::readHighlightAttribs(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    // The record is used without a null check, so callers must test it first, as getEffectAttrib
    // does. Colours and shininess come from pass 0, whereas the shadow values and the brightness
    // are read from the program of pass 1.
    if (Ogre::Pass* pass = firstPass(materialOf(sub))) {
        out->hasSelfIllumination = 1;
        out->selfIllumination = pass->getSelfIllumination();
        out->hasDiffuse = 1;
        out->diffuse = pass->getDiffuse();
    }
    out->hasShadowSoft = 1;
    out->shadowSoft = getMaterialShadowSoft(sub);
    out->hasShadowParam = 1;
    out->shadowParam = getMaterialShadowParam(sub);
    const int flags = getEffectFlags(sub);
    if (flags & EFFECT_HIGHLIGHT_1) {
        out->hasLightBri = 1;
        out->lightBri = getMaterialLightBri(sub);
    }
    if (flags & EFFECT_HIGHLIGHT_2) {
        if (Ogre::Pass* pass = firstPass(materialOf(sub))) {
            out->hasShininess = 1;
            out->shininess = pass->getShininess();
        }
    }
    readTextureAttribs(sub, out);
    return 1;
}

int ZelEffectsManager::getEffectAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    if (!sub || !out) {
        setLastError(ErrorNullArgument);
        return 0;
    }
    const int flags = getEffectFlags(sub);
    out->hasCastShadows = 1;
    // Shadow casting belongs to the whole entity, so all its sub-entities report the same value.
    out->castShadows = sub->getParent()->getCastShadows() ? 1 : 0;
    const bool plain = (flags & EFFECT_NO_EFFECT) != 0;
    const bool highlighted = (flags & EFFECT_NO_HIGHLIGHT) == 0;
    // The two flags give four cases. With neither effect nor highlight, only self-illumination and
    // the texture are read; a highlight alone uses readHighlightAttribs; an effect alone fills the
    // record itself; with both, the effect goes first and the highlight second.
    if (plain && !highlighted) {
        if (Ogre::Pass* pass = firstPass(materialOf(sub))) {
            out->hasSelfIllumination = 1;
            out->selfIllumination = pass->getSelfIllumination();
        }
        return readTextureAttribs(sub, out);
    }
    if (plain)
        return readHighlightAttribs(sub, out);
    // The pointer is used without a null test, so a clear EFFECT_NO_EFFECT bit has to mean that
    // the material has an entry in m_effects.
    ZelEffects* effect = m_effects[materialOf(sub)];
    const int result = effect->getAttrib(sub, out);
    // Where both fill a field, such as the self-illumination, the highlight's reading is the one
    // that stays, and its result replaces that of the effect.
    return highlighted ? readHighlightAttribs(sub, out) : result;
}

// ---- Applying ----------------------------------------------------------------------

int ZelEffectsManager::setTextureName(Ogre::SubEntity* sub, std::string name)
{
    Ogre::Material* mat = materialOf(sub);
    if (!mat)
        return 1;
    if (m_highlightModes.count(mat)) {
        // A highlight keeps the texture on unit 0 of both of its passes.
        for (unsigned short t = 0; t < mat->getNumTechniques(); ++t) {
            Ogre::Technique* technique = mat->getTechnique(t);
            // Technique 0 is always handled; a later one only if its scheme is "lighting", so
            // other added techniques keep their textures.
            if (technique->getSchemeName() != "lighting" && t != 0)
                continue;
            for (unsigned short p = 0; p < technique->getNumPasses(); ++p)
                if (technique->getPass(p)->getNumTextureUnitStates() > 0)
                    putTexture(technique->getPass(p)->getTextureUnitState(0), name);
        }
    } else if (ZelEffects* effect = m_effects.count(mat) ? m_effects[mat] : nullptr) {
        // The effect decides where the texture goes, as its class may override the base behaviour
        // of setting unit 0. The count test before the index keeps a null entry from being added
        // to m_effects.
        effect->setTextureName(sub, name);
    } else if (Ogre::Pass* pass = firstPass(mat); pass && pass->getNumTextureUnitStates() > 0) {
        putTexture(pass->getTextureUnitState(0), name);
    }
    return 1;
}

int ZelEffectsManager::setEffectAttrib(Ogre::SubEntity* sub, const EffectAttribInfo* in)
{
    if (!sub || !in) {
        setLastError(ErrorNullArgument);
        return 0;
    }
    Ogre::Material* mat = materialOf(sub);
    // Only fields whose flag is raised are applied, and they go to every pass of every technique,
    // which keeps the two passes of a highlight alike. Without a material the loop is skipped, but
    // entity settings further down still apply.
    for (unsigned short t = 0; mat && t < mat->getNumTechniques(); ++t) {
        Ogre::Technique* technique = mat->getTechnique(t);
        for (unsigned short p = 0; p < technique->getNumPasses(); ++p) {
            Ogre::Pass* pass = technique->getPass(p);
            if (in->hasAmbient)
                pass->setAmbient(in->ambient);
            if (in->hasSelfIllumination)
                pass->setSelfIllumination(in->selfIllumination);
            if (in->hasDiffuse)
                pass->setDiffuse(in->diffuse);
            if (in->hasSpecular)
                pass->setSpecular(in->specular);
            if (in->hasShininess)
                pass->setShininess(in->shininess);
            for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u) {
                Ogre::TextureUnitState* unit = pass->getTextureUnitState(u);
                if (in->hasUScale)
                    unit->setTextureUScale(in->uScale);
                if (in->hasVScale)
                    unit->setTextureVScale(in->vScale);
                if (in->hasUvRotate)
                    unit->setTextureRotate(Ogre::Degree(in->uvRotate));
                if (in->hasUScroll)
                    unit->setTextureUScroll(in->uScroll);
                if (in->hasVScroll)
                    unit->setTextureVScroll(in->vScroll);
            }
        }
    }
    // The results of these setters are ignored: a blend value for a material without an effect is
    // only logged, a shadow value outside 0 to 1 is dropped, and the function still returns 1.
    if (in->hasBlend)
        setBlend(sub, in->blend);
    if (in->hasLightBri)
        setMaterialLightBri(sub, in->lightBri);
    if (in->hasShadowSoft)
        setMaterialShadowSoft(sub, in->shadowSoft);
    if (in->hasShadowParam)
        setMaterialShadowParam(sub, in->shadowParam);
    // Changes the parent entity, and so the shadow of its other sub-entities too.
    if (in->hasCastShadows)
        sub->getParent()->setCastShadows(in->castShadows != 0);
    if (in->hasReceiveShadows && mat) {
        mat->setReceiveShadows(in->receiveShadows != 0);
        // A highlighted material takes the light's shadow exactly when it receives shadows.
        setHighlightConstant(sub, "bCastShadow", in->receiveShadows ? 1.0f : 0.0f);
    }
    if (in->hasTextureName) {
        // The extra zero byte ends the string even when the record's field is filled to its last
        // byte.
        char name[sizeof(in->textureName) + 1] = {};
        std::memcpy(name, in->textureName, sizeof(in->textureName));
        setTextureName(sub, name);
    }
    // Runs after the texture name, so the colour texture wins on unit 0 when both are given. The
    // conversion truncates: a diffuse of (0.5, 0, 1) gives 127, 0 and 255, and the texture
    // "col_127_0_255".
    if (m_highlightModes.count(mat) && in->hasDiffuse && in->colourTexture)
        createColourTexture(sub, static_cast<int>(in->diffuse.r * 255), static_cast<int>(in->diffuse.g * 255),
                            static_cast<int>(in->diffuse.b * 255), 1);
    if (m_dfs)
        m_dfs->applyAttribs(sub, in);
    return 1;
}

// ---- Scene ambient colour -------------------------------------------------------------

int ZelEffectsManager::setAmbientColour(float r, float g, float b, float a)
{
    // Stored before the scene check, so a colour set without a scene is still returned by
    // getAmbientColour, though no material receives it.
    m_ambientColour = Ogre::ColourValue(r, g, b, a);
    if (!m_sceneManager)
        return 1;
    EffectAttribInfo info;
    // This must be the only raised flag, as setEffectAttrib would overwrite any other flagged
    // attribute on every surface of the scene. A material shared by several sub-entities is simply
    // written again with the same colour.
    info.hasAmbient = 1;
    info.ambient = m_ambientColour;
    for (const auto& entry : m_sceneManager->getMovableObjects("Entity")) {
        Ogre::Entity* entity = static_cast<Ogre::Entity*>(entry.second);
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i)
            setEffectAttrib(entity->getSubEntity(i), &info);
    }
    return 1;
}

int ZelEffectsManager::getAmbientColour(Ogre::ColourValue* out)
{
    if (out)
        *out = m_ambientColour;
    return 1;
}

// ---- Colour textures and areas ----------------------------------------------------------

std::string ZelEffectsManager::createColourTexture(Ogre::SubEntity* sub, int red, int green, int blue, int apply)
{
    // Components separated, so that no two colours share a name.
    const std::string name =
        "col_" + std::to_string(red) + "_" + std::to_string(green) + "_" + std::to_string(blue);
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // The name encodes the colour, so a texture found under it in any group is reused and its
    // pixels are not written again.
    Ogre::TexturePtr texture = textures.getByName(name, Ogre::RGN_AUTODETECT);
    if (!texture) {
        texture = textures.createManual(name, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 8, 8, 0, Ogre::PF_BYTE_RGBA,
                                        Ogre::TU_DEFAULT);
        const Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
        Ogre::PixelBox box = buffer->lock(Ogre::Box(0, 0, 8, 8), Ogre::HardwareBuffer::HBL_NORMAL);
        const Ogre::ColourValue colour(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
        for (size_t y = 0; y < box.getHeight(); ++y)
            for (size_t x = 0; x < box.getWidth(); ++x)
                box.setColourAt(colour, x, y, 0);
        // The buffer must be unlocked before the texture is used, as that is what hands the
        // written pixels over.
        buffer->unlock();
        // Records only names created here; a texture that already existed is not added.
        m_colourTextures.insert(name);
    }
    if (apply) {
        Ogre::Material* mat = materialOf(sub);
        if (mat && mat->getNumTechniques() > 0) {
            Ogre::Technique* technique = mat->getTechnique(0);
            // Covers technique 0 only. putTexture is needed because the texture lives in the
            // default group, which may not be the material's own group.
            for (unsigned short p = 0; p < technique->getNumPasses(); ++p)
                if (technique->getPass(p)->getNumTextureUnitStates() > 0)
                    putTexture(technique->getPass(p)->getTextureUnitState(0), name);
        }
    }
    return name;
}

double ZelEffectsManager::getSubEntityArea(Ogre::SubEntity* sub)
{
    // The mesh is read again on each call, so the result follows the current geometry at the cost
    // of a full read; a null sub-entity has area 0.
    return sub ? heronArea(readMeshInfo(sub)) : 0.0;
}

} // namespace ZelCore
