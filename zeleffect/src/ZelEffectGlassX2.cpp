/*
 * Puts a shader glass material on a surface and keeps the former look for release. create swaps
 * the look and applies the programs without passing on a blend value; setBlend is what writes the
 * shader's constant, so it belongs after create.
 */
#include "ZelEffectGlassX2.h"

#include "ZelEffectSupport.h"
#include "ZelGpuEffectManager.h"

#include <OgreGpuProgramParams.h>
#include <OgreMaterialManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

namespace ZelCore {

ZelEffectGlassX2::~ZelEffectGlassX2()
{
    ZelEffectGlassX2::release();
}

int ZelEffectGlassX2::create()
{
    if (!subEntity)
        return 0;
    m_savedMaterialName = subEntity->getMaterialName();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr shader = materials.getByName("model_2_glassshader", Ogre::RGN_AUTODETECT);
    // Leaves before anything is swapped, so a missing shader material keeps the surface as it was.
    if (!shader) {
        zelLog("error while create glass_x2 effects: material model_2_glassshader is missing");
        return 0;
    }
    m_backup = replaceLook(subEntity, shader, m_savedMaterialName + "_glass_x2");
    Ogre::MaterialPtr surface = subEntity->getMaterial();
    Ogre::Pass* pass = firstPass(surface.get());
    // The swap has already happened here; m_backup stays set for release to undo it.
    if (!pass) {
        zelLog("error while create glass_x2 effects");
        return 0;
    }
    ZelGpuEffectManager::applyGlassX2Programs(pass);
    surface->compile();
    surface->load();
    return 1;
}

int ZelEffectGlassX2::setBlend(float value)
{
    blend = value;
    Ogre::Pass* pass = subEntity ? firstPass(subEntity->getMaterial().get()) : nullptr;
    // The value is stored even when this returns 0; only the shader is left unchanged.
    if (!pass || !pass->hasFragmentProgram() || pass->getFragmentProgramName().empty())
        return 0;
    Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    // OGRE throws when an unknown constant is set by name, so a program without "blend" is passed
    // over. A value of 0.5 reaches the shader as 1.5.
    if (params->_findNamedConstantDefinition("blend"))
        params->setNamedConstant("blend", value + 1.0f);
    pass->setFragmentProgramParameters(params);
    return 1;
}

int ZelEffectGlassX2::release()
{
    restoreLook(subEntity, m_backup); // nothing when create changed nothing
    return 1;
}

int ZelEffectGlassX2::getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    subEntity = sub ? sub : subEntity;
    if (out) {
        out->hasBlend = 1;
        out->blend = blend;
    }
    return 1;
}

} // namespace ZelCore
