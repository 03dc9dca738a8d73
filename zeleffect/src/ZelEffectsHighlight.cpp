// The highlight: per-pixel lighting of a material in two modes. The
// material's techniques are replaced by those of the template material
// "hlight", programmed by the library's per-pixel lighting programs; a backup
// copy of the former look ("<name>_bak") lets the highlight be taken off.
#include "ZelEffectsManager.h"

#include "ZelDfsManager.h"
#include "ZelGpuEffectManager.h"

#include <OgreException.h>
#include <OgreGpuProgramParams.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>

namespace ZelCore {

namespace {

// What a highlight keeps of the look it replaces (and puts back).
struct KeptLook {
    std::string textureName;
    Ogre::Real shininess = 0;
    Ogre::ColourValue selfIllumination, ambient;
    Ogre::Real uScale = 1, vScale = 1, uScroll = 0, vScroll = 0;
    Ogre::Radian rotate;

    explicit KeptLook(Ogre::Pass* pass)
    {
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
        textureName = unit->getTextureName();
        shininess = pass->getShininess();
        selfIllumination = pass->getSelfIllumination();
        ambient = pass->getAmbient();
        uScale = unit->getTextureUScale();
        vScale = unit->getTextureVScale();
        uScroll = unit->getTextureUScroll();
        vScroll = unit->getTextureVScroll();
        rotate = unit->getTextureRotate();
    }

    void putColours(Ogre::Pass* pass) const
    {
        pass->setSelfIllumination(selfIllumination);
        pass->setAmbient(ambient);
        pass->setShininess(shininess);
    }

    void putTransform(Ogre::TextureUnitState* unit) const
    {
        unit->setTextureScale(uScale, vScale);
        unit->setTextureScroll(uScroll, vScroll);
        unit->setTextureRotate(rotate);
    }
};

std::string backupNameOf(const std::string& material)
{
    std::string name = material + "_bak";
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Loads a material's programs again after its techniques were replaced.
void reloadMaterial(Ogre::Material* mat)
{
    mat->compile();
    if (mat->isLoaded())
        mat->reload();
    else
        mat->load();
}

[[noreturn]] void refuseLayout(const char* why)
{
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, why, "ZelEffectsManager::createPLHShader");
}

// True when both programs of a per-pixel lighting pass compiled.
bool programsUsable(const std::string& vertex, const std::string& fragment)
{
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    for (const std::string& name : {vertex, fragment}) {
        Ogre::HighLevelGpuProgramPtr program =
            Ogre::static_pointer_cast<Ogre::HighLevelGpuProgram>(programs.getByName(name, Ogre::RGN_DEFAULT));
        if (!program || program->hasCompileError())
            return false;
    }
    return true;
}

// OGRE sets a pass up with the textures its units hold and binds a light's
// shadow map to the shadow unit only afterwards, light by light, before each
// draw. A shadow unit that holds nothing yet makes OGRE build its warning
// texture (a mipmapped picture, whose mipmaps the software renderer compiles
// code for) in the first frame that sets the pass up, and leaves that 2D
// texture on the unit beside the cube shadow maps. The unit holds this blank
// cube until OGRE binds a light's shadow map in its place.
const char* const kShadowStandIn = "ZelShadowStandIn";

void holdShadowStandIn(Ogre::Pass* pass)
{
    Ogre::TexturePtr standIn;
    for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u) {
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(u);
        if (unit->getContentType() != Ogre::TextureUnitState::CONTENT_SHADOW || unit->_getTexturePtr())
            continue;
        if (!standIn) {
            Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
            standIn = textures.getByName(kShadowStandIn, Ogre::RGN_INTERNAL);
            if (!standIn)
                standIn = textures.createManual(kShadowStandIn, Ogre::RGN_INTERNAL, Ogre::TEX_TYPE_CUBE_MAP, 1, 1,
                                                0, Ogre::PF_BYTE_RGBA, Ogre::TU_DEFAULT);
        }
        unit->_setTexturePtr(standIn);
    }
}

} // namespace

int ZelEffectsManager::setHighlight(Ogre::SubEntity* sub, int mode)
{
    Ogre::Material* mat = materialOf(sub);
    if (!mat)
        return 0;
    const bool highlighted = hasHighlight(sub) != 0;
    if (mode == 0 && !highlighted)
        return 0;
    if (mode != 0 && hasEffect(sub) && !(getEffectFlags(sub) & EFFECT_REFLECTION) && !removeEffect(sub))
        return 0;

    Ogre::Pass* pass = firstPass(mat);
    if (!pass)
        return 0;
    const size_t units = pass->getNumTextureUnitStates();
    const bool reflection = (getEffectFlags(sub) & EFFECT_REFLECTION) != 0;
    if (units == 0 || units > 2 || (units == 2 && !reflection))
        return 0;
    const KeptLook kept(pass);

    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr hlight = materials.getByName("hlight", Ogre::RGN_AUTODETECT);
    Ogre::MaterialPtr current = sub->getMaterial();
    const std::string backupName = backupNameOf(mat->getName());
    Ogre::MaterialPtr backup = materials.getByName(backupName, mat->getGroup());
    if (mode != 0 && !highlighted) {
        // The backup always holds the look the highlight replaces now, never
        // one from an earlier highlight of a material changed since.
        if (backup)
            mat->copyDetailsTo(backup);
        else
            backup = mat->clone(backupName);
    }

    if (mode != 0) {
        bool built = false;
        try {
            built = createPLHShader(hlight, current, sub, backup, mode);
        } catch (const Ogre::InvalidParametersException& e) {
            zelLog(mat->getName() + " " + e.getDescription());
            built = false;
        }
        if (!built) {
            if (!highlighted && backup && m_highlightModes.count(mat)) {
                backup->copyDetailsTo(current);
                reloadMaterial(mat);
                m_highlightModes.erase(mat);
            }
            return 0;
        }
        Ogre::Technique* technique = mat->getTechnique(0);
        for (unsigned short p = 0; p < 2 && p < technique->getNumPasses(); ++p) {
            Ogre::Pass* hp = technique->getPass(p);
            if (hp->getNumTextureUnitStates() > 0)
                putTexture(hp->getTextureUnitState(0), kept.textureName);
            kept.putColours(hp);
            for (unsigned short u = 0; u < hp->getNumTextureUnitStates(); ++u)
                kept.putTransform(hp->getTextureUnitState(u));
        }
        m_backupNames[sub] = backupName;
        return 1;
    }

    if (backup) {
        backup->copyDetailsTo(current);
        reloadMaterial(mat);
        sub->setMaterial(current);
        if (Ogre::Pass* restored = firstPass(mat)) {
            kept.putColours(restored);
            if (restored->getNumTextureUnitStates() > 0) {
                Ogre::TextureUnitState* unit = restored->getTextureUnitState(0);
                kept.putTransform(unit);
                putTexture(unit, kept.textureName);
            }
        }
        m_highlightModes.erase(mat);
        m_backupNames.erase(sub);
        zelLog(mat->getName() + " remove high light");
    }
    if (m_dfs)
        m_dfs->removeGBufferTechnique(mat);
    return 1;
}

bool ZelEffectsManager::createPLHShader(Ogre::MaterialPtr hlight, Ogre::MaterialPtr target, Ogre::SubEntity* sub,
                                        Ogre::MaterialPtr backup, int mode)
{
    if (!target)
        return false;
    const float useHighlight = mode == 2 ? 1.0f : 0.0f;
    auto setUseHighlight = [&]() {
        Ogre::Pass* light = target->getTechnique(0)->getPass(1);
        if (light->hasFragmentProgram()) {
            const Ogre::GpuProgramParametersSharedPtr fp = light->getFragmentProgramParameters();
            if (fp->_findNamedConstantDefinition("useHighlight", false))
                fp->setNamedConstant("useHighlight", useHighlight);
        }
    };

    if (m_highlightModes.count(target.get())) {
        m_highlightModes[target.get()] = mode - 1;
        if (target->getNumTechniques() == 0 || target->getTechnique(0)->getNumPasses() != 2) {
            zelLog("Error create highLight");
            return false;
        }
        setUseHighlight();
        zelLog(target->getName() + " change high light mode");
        return true;
    }

    // Everything that can refuse the highlight is checked before the target
    // changes, so a refused highlight leaves the material as it was.
    if (!hlight || !backup || !m_programs)
        return false;
    Ogre::Pass* source = firstPass(backup.get());
    const size_t units = source ? source->getNumTextureUnitStates() : 0;
    unsigned features = 0;
    if (getEffectFlags(sub) & EFFECT_REFLECTION) {
        if (units == 3)
            refuseLayout("High light with reflection can not support normal map.");
        if (units != 2)
            refuseLayout("High light with reflection without corrent textureUniteStates.");
        features = ZEL_PLH_REFLECTION | ZEL_PLH_TEXTURE;
    } else if (units == 1) {
        features = ZEL_PLH_TEXTURE;
    } else if (units == 2) {
        features = ZEL_PLH_NORMAL_MAP | ZEL_PLH_TEXTURE;
    } else {
        refuseLayout("High light without corrent textureUniteStates.");
    }
    const std::string variant = (features & ZEL_PLH_REFLECTION) ? "chr" : (features & ZEL_PLH_NORMAL_MAP) ? "chn" : "ch";
    if (!programsUsable("zel_" + variant + "_vp", "zel_" + variant + "_fp")
        || !programsUsable("zel_ambient_" + variant + "_vp", "zel_ambient_" + variant + "_fp")) {
        zelLog(target->getName() + " high light programs are not usable");
        return false;
    }
    if (hlight->getNumTechniques() == 0 || hlight->getTechnique(0)->getNumPasses() != 2)
        return false;

    const bool receives = backup->getReceiveShadows();
    hlight->copyDetailsTo(target);
    target->setReceiveShadows(receives);
    if (target->getSupportedTechniques().empty())
        target->compile();
    m_highlightModes[target.get()] = mode - 1;
    m_highlightHeld.insert(target);

    Ogre::Technique* technique = target->getTechnique(0);
    m_programs->applyPLHPrograms(features, technique->getPass(0), 0, backup);
    m_programs->applyPLHPrograms(features, technique->getPass(1), 1, backup);
    reloadMaterial(target.get());
    holdShadowStandIn(technique->getPass(1));
    setUseHighlight();
    zelLog(target->getName() + " set to high light");
    return true;
}

} // namespace ZelCore
