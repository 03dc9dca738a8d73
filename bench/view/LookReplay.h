// The house drawn with the effects library's programs in a bare OGRE
// program: the library loaded by path as the program loads it, bound to the
// scene and its viewport, its texture shadows set up, and each sub-entity
// given the effects the program's view showed on it (as the manifest
// records them) through the library's own requests; then the material as
// the view drew it (colours, pictures, texture filtering, the values its
// programs were given) put on technique 0. What the program's engine adds
// around the library (its scene records, skins, editing) is not here: only
// its outcome, read from the manifest.
#pragma once

#include "HouseManifest.h"

#include <IZelEffectManager.h>

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <string>

namespace zelbench {

// libZelEffect.so loaded and its manager made. The library stays loaded
// until the program ends: OGRE may still hold objects of its code.
class EffectsLibrary {
public:
    // Null, with the reason in *why, when the library or its factory is missing.
    IZelEffectManager* load(const std::string& path, std::string* why)
    {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            *why = dlerror();
            return nullptr;
        }
        auto factory = reinterpret_cast<CreateIGetZelEffectManagerFn>(dlsym(module, ZEL_EFFECT_FACTORY_NAME));
        if (!factory || !factory(&m_manager) || !m_manager) {
            *why = path + " made no effects manager";
            return nullptr;
        }
        return m_manager;
    }

    // Hands the manager back; call while the scene and its viewport still exist.
    void release()
    {
        if (m_manager)
            m_manager->release();
        m_manager = nullptr;
    }

    ~EffectsLibrary() { release(); }

private:
    IZelEffectManager* m_manager = nullptr;
};

// The folders the looks' pictures come from, added where the program had
// them (a folder already there is left as it is).
inline void addPictureLocations(const HouseManifest& house)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const ManifestLocation& l : house.pictures) {
        if (groups.resourceGroupExists(l.group) && groups.resourceLocationExists(l.archive, l.group))
            continue;
        const bool fresh = !groups.resourceGroupExists(l.group);
        groups.addResourceLocation(l.archive, l.type, l.group);
        if (fresh)
            groups.initialiseResourceGroup(l.group);
    }
}

namespace lookdetail {

inline std::string hex(int bits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(bits));
    return text;
}

// The texture a unit showed: one already made (a colour texture the
// library made in memory, a picture loaded before) is taken as it is, a
// colour texture the library has not made yet is made first, a picture is
// loaded from the group that holds it (as the library loads a picture from
// outside the material's group), and any other is named for OGRE to find.
inline void putTexture(IZelEffectManager& effects, Ogre::SubEntity* sub, Ogre::TextureUnitState* unit,
                       const ManifestUnit& m)
{
    if (unit->getTextureName() == m.texture)
        return;
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    const auto type = static_cast<Ogre::TextureType>(m.textureType);
    Ogre::TexturePtr texture = textures.getByName(m.texture, Ogre::RGN_AUTODETECT);
    int red = 0, green = 0, blue = 0;
    char rest = 0;
    if (!texture && std::sscanf(m.texture.c_str(), "col_%d_%d_%d%c", &red, &green, &blue, &rest) == 3) {
        effects.createColourTexture(sub, red, green, blue, 0);
        texture = textures.getByName(m.texture, Ogre::RGN_AUTODETECT);
    }
    if (!texture)
        try {
            const std::string& holder =
                Ogre::ResourceGroupManager::getSingleton().findGroupContainingResource(m.texture);
            texture = textures.load(m.texture, holder, type);
        } catch (const Ogre::Exception&) {
            // No group has it: the name alone, as OGRE resolves it.
        }
    if (texture)
        unit->setTexture(texture);
    else
        unit->setTextureName(m.texture, type);
}

inline bool putUnit(IZelEffectManager& effects, Ogre::SubEntity* sub, Ogre::TextureUnitState* unit,
                    const ManifestUnit& m, std::string* why)
{
    if (unit->getContentType() != m.content) {
        *why = "a texture unit holds other content";
        return false;
    }
    if (m.content == Ogre::TextureUnitState::CONTENT_NAMED && !m.texture.empty())
        putTexture(effects, sub, unit, m);
    if (unit->getTextureUScale() != m.uScale || unit->getTextureVScale() != m.vScale)
        unit->setTextureScale(m.uScale, m.vScale);
    if (unit->getTextureUScroll() != m.uScroll || unit->getTextureVScroll() != m.vScroll)
        unit->setTextureScroll(m.uScroll, m.vScroll);
    if (unit->getTextureRotate().valueDegrees() != m.rotateDegrees)
        unit->setTextureRotate(Ogre::Degree(m.rotateDegrees));
    const auto minFilter = static_cast<Ogre::FilterOptions>(m.minFilter);
    const auto magFilter = static_cast<Ogre::FilterOptions>(m.magFilter);
    const auto mipFilter = static_cast<Ogre::FilterOptions>(m.mipFilter);
    if (unit->getTextureFiltering(Ogre::FT_MIN) != minFilter || unit->getTextureFiltering(Ogre::FT_MAG) != magFilter
        || unit->getTextureFiltering(Ogre::FT_MIP) != mipFilter)
        unit->setTextureFiltering(minFilter, magFilter, mipFilter);
    if (unit->getTextureAnisotropy() != m.anisotropy)
        unit->setTextureAnisotropy(m.anisotropy);
    return true;
}

inline bool putConstant(Ogre::Pass* pass, const ManifestConstant& c, std::string* why)
{
    if (c.fragment ? !pass->hasFragmentProgram() : !pass->hasVertexProgram()) {
        *why = "a pass has no program for \"" + c.name + "\"";
        return false;
    }
    const Ogre::GpuProgramParametersSharedPtr params =
        c.fragment ? pass->getFragmentProgramParameters() : pass->getVertexProgramParameters();
    const Ogre::GpuConstantDefinition* def = params->_findNamedConstantDefinition(c.name, false);
    if (!def || !def->isFloat() || def->elementSize * def->arraySize != c.values.size()) {
        *why = "a program has no value \"" + c.name + "\" of " + std::to_string(c.values.size()) + " numbers";
        return false;
    }
    params->_writeRawConstants(def->physicalIndex, c.values.data(), c.values.size());
    return true;
}

inline bool putPass(IZelEffectManager& effects, Ogre::SubEntity* sub, Ogre::Pass* pass, const ManifestPass& p,
                    std::string* why)
{
    pass->setAmbient(p.ambient);
    pass->setDiffuse(p.diffuse);
    pass->setSpecular(p.specular);
    pass->setSelfIllumination(p.emissive);
    pass->setShininess(p.shininess);
    if (pass->getNumTextureUnitStates() != p.units.size()) {
        *why = "a pass has " + std::to_string(pass->getNumTextureUnitStates()) + " texture units, the view's "
               + std::to_string(p.units.size());
        return false;
    }
    for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u)
        if (!putUnit(effects, sub, pass->getTextureUnitState(u), p.units[u], why))
            return false;
    for (const ManifestConstant& c : p.constants)
        if (!putConstant(pass, c, why))
            return false;
    return true;
}

} // namespace lookdetail

// Gives one sub-entity the look the view showed: its material, the effects
// through the library (a highlight first, then an exclusive effect, then a
// glow, as the program asks for them), then technique 0 as drawn. False,
// with the reason, when the library made other effects or another material
// layout than the view showed.
inline bool applyLook(IZelEffectManager& effects, Ogre::Entity* entity, const ManifestLook& look,
                      Ogre::Camera* camera, std::string* why)
{
    const std::string where = entity->getName() + " sub-entity " + std::to_string(look.sub) + ": ";
    if (look.sub >= entity->getNumSubEntities()) {
        *why = where + "not in the mesh";
        return false;
    }
    Ogre::SubEntity* sub = entity->getSubEntity(look.sub);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr material = materials.getByName(look.material, look.group);
    if (!material)
        material = sub->getMaterial()->clone(look.material, true, look.group);
    if (sub->getMaterial() != material)
        sub->setMaterial(material);

    // The picture of the first unit goes on before the effects, which build
    // on it (the program puts a colour texture or a skin's picture there
    // before it asks for them); a pass without units gets one, as the
    // program gives one a colour texture.
    if (!look.passes.empty() && !look.passes[0].units.empty() && !look.passes[0].units[0].texture.empty()
        && material->getNumTechniques() && material->getTechnique(0)->getNumPasses()) {
        Ogre::Pass* first = material->getTechnique(0)->getPass(0);
        if (first->getNumTextureUnitStates() == 0)
            first->createTextureUnitState();
        lookdetail::putTexture(effects, sub, first->getTextureUnitState(0), look.passes[0].units[0]);
    }

    const auto ask = [&](int kind, float value) {
        EffectRequest request;
        request.kind = kind;
        request.subEntity = sub;
        request.camera = camera;
        request.value = value;
        try {
            effects.applyEffect(&request);
        } catch (const std::exception& e) {
            *why = where + "the effects library refused " + lookdetail::hex(kind) + ": " + e.what();
            return false;
        }
        return true;
    };
    for (int kind : {EFFECT_HIGHLIGHT_1, EFFECT_HIGHLIGHT_2})
        if ((look.flags & kind) && !ask(kind, 0))
            return false;
    for (int kind = 1; kind < EFFECT_GLOW; kind <<= 1)
        if ((look.flags & kind & ZEL_EXCLUSIVE_EFFECTS) != 0 && !ask(kind, look.blend))
            return false;
    if ((look.flags & EFFECT_GLOW) && !ask(EFFECT_GLOW, 0))
        return false;
    const int made = effects.getEffectFlags(sub);
    if (made != look.flags) {
        *why = where + "the effects library made the effects " + lookdetail::hex(made) + ", the view showed "
               + lookdetail::hex(look.flags);
        return false;
    }
    // Its programs made, so that their values can be given.
    material->load();

    Ogre::Technique* technique = material->getNumTechniques() ? material->getTechnique(0) : nullptr;
    const std::size_t passes = technique ? technique->getNumPasses() : 0;
    if (passes != look.passes.size()) {
        *why = where + std::to_string(passes) + " passes, the view drew " + std::to_string(look.passes.size());
        return false;
    }
    for (unsigned short i = 0; i < passes; ++i)
        if (!lookdetail::putPass(effects, sub, technique->getPass(i), look.passes[i], why)) {
            *why = where + "pass " + std::to_string(i) + ": " + *why;
            return false;
        }
    return true;
}

} // namespace zelbench
