/*
 * Gathers what one property edit needs and passes its results on. bind runs first: it resolves the
 * pointers and reads the starting state, and the other methods use those pointers without testing
 * them. An edit then applies its change, hands over an undo record and updates the scene model,
 * taking the values read by bind as the old ones.
 */
#include "ObjectEditContext.h"

#include "MaterialAttributeInfo.h"
#include "Operate.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace Zel {

// The pointers are assigned before the check, so after a false return some may be set and others
// null; the object must not be used then.
bool ObjectEditContext::bind(ZelCore::MaterialAttributeInfo& material, SceneSession& session)
{
    info = &material;
    sub = material.getSubEntity();
    entity = material.getEntity();
    engine = &session.engine();
    controller = session.controller();
    effects = engine->getEffectsManager();
    ZelCore::ZelFileAccess* loader = engine->getSceneLoader();
    if (!sub || !entity || !controller || !effects || !loader)
        return false;
    scene = &loader->records();
    name = material.getObjName();
    index = material.getSubidx();
    before.clear();
    // Read before any change is applied, so it still holds the old values when undo records are
    // filled.
    effects->getEffectAttrib(sub, &before);
    const std::vector<ZelCore::ZelEntityEffect*> records = scene->findEffects(name, index);
    // Only the first record counts; with none, both types keep the values they had, -1 in a new
    // context.
    if (!records.empty()) {
        recordedType = records.front()->type;
        recordedLightType = records.front()->lighttype;
    }
    oldBlend = before.blend;
    return true;
}

int ObjectEditContext::apply(const EffectAttribInfo& attributes) const
{
    return effects->setEffectAttrib(sub, &attributes);
}

void ObjectEditContext::record(std::unique_ptr<Operate> operation) const
{
    controller->undoList().add(std::move(operation));
}

void ObjectEditContext::updateEffectRecord(const std::string& material, int type, int lightType, float blend,
                                           float shininess, float brightness, int anisotropy, int colourTexture,
                                           const Ogre::ColourValue& emissive, const Ogre::ColourValue& diffuse,
                                           const Ogre::ColourValue& ambient, const Ogre::ColourValue& specular) const
{
    scene->setEffect(name, material, index, type, lightType, blend, shininess, brightness, anisotropy, colourTexture,
                     emissive, diffuse, ambient, specular);
}

void ObjectEditContext::transformChanged() const
{
    // An entity attached to no node skips the model update, but the centre and shadows are still
    // refreshed.
    if (Ogre::SceneNode* node = entity->getParentSceneNode())
        scene->updateEntityTransform(node);
    // The gizmo stands where the object stands now.
    controller->selection().recomputeCentre();
    effects->refreshShadows(0);
}

Ogre::Pass* ObjectEditContext::firstPass() const
{
    const Ogre::MaterialPtr& material = sub->getMaterial();
    // Each level is tested before the next is indexed, since a material can lack techniques or
    // passes.
    if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0)
        return nullptr;
    return material->getTechnique(0)->getPass(0);
}

int ObjectEditContext::anisotropy() const
{
    // The result is also 0 when there is no pass or the pass has no texture unit.
    Ogre::Pass* pass = firstPass();
    return pass && pass->getNumTextureUnitStates() > 0
        ? static_cast<int>(pass->getTextureUnitState(0)->getTextureAnisotropy())
        : 0;
}

} // namespace Zel
