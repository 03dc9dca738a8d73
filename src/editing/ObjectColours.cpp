/*
 * Writes colours to the passes and effect textures of entities, and mirrors them in the scene's
 * effect records when a scene loader exists. A panel cell goes through beginMaterialChange and
 * endMaterialChange, which copy the material before and after and hand the pair to the undo list;
 * the other setters change things directly without an undo record. The loader and the effects
 * manager are asked for anew at each use, and either may be null, in which case its part is
 * skipped.
 */
#include "ObjectColours.h"

#include "OperateObjectShared.h"
#include "UndoList.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace ZelCore {

using namespace editing;

ObjectColours::ObjectColours(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, UndoList& undo)
    : m_engine(engine), m_sceneMgr(sceneManager), m_undo(undo)
{
}

IZelEffectManager* ObjectColours::effects() const
{
    return m_engine.getEffectsManager();
}

ZelFileAccess* ObjectColours::sceneLoader() const
{
    return m_engine.getSceneLoader();
}

void ObjectColours::applyPanelCell(int cell, Ogre::Entity* entity, int subIndex)
{
    if (!m_sceneMgr->hasEntity("colorpanel"))
        return;
    Ogre::Entity* panel = m_sceneMgr->getEntity("colorpanel");
    if (cell < 0 || static_cast<unsigned>(cell) >= panel->getNumSubEntities() || !entity || subIndex < 0
        || static_cast<unsigned>(subIndex) >= entity->getNumSubEntities())
        return;
    Ogre::Pass* panelPass = firstPass(panel->getSubEntity(static_cast<unsigned>(cell)));
    if (!panelPass)
        return;
    const Ogre::ColourValue colour = panelPass->getDiffuse();
    const int r = colourByte(colour.r), g = colourByte(colour.g), b = colourByte(colour.b);

    const std::string entityName = entity->getName();
    Ogre::SubEntity* sub = m_sceneMgr->getEntity(entityName)->getSubEntity(static_cast<unsigned>(subIndex));
    ZelFileAccess* loader = sceneLoader();

    // Must come before the first write below, or the kept copy would already show the new colour.
    // Null means there is no material to keep, and nothing is changed.
    std::unique_ptr<OperateColourPanel> record = beginMaterialChange(entityName, subIndex);
    if (!record)
        return;

    if (IZelEffectManager* manager = effects())
        manager->createColourTexture(sub, r, g, b, 1);
    // setHSB starts from the first pass's ambient colour, so a later slider move builds on the
    // cell's colour set here.
    if (Ogre::Technique* technique = sub->getTechnique()) {
        for (unsigned short i = 0; i < technique->getNumPasses(); ++i)
            technique->getPass(i)->setAmbient(colour);
    }
    if (loader)
        loader->records().setEffect(entityName, "", subIndex, -1, -1, 0.0f, 0.0f, 1.0f, 10, 1,
                                    Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO, colour,
                                    Ogre::ColourValue::ZERO);
    endMaterialChange(std::move(record));
}

std::unique_ptr<OperateColourPanel> ObjectColours::beginMaterialChange(const std::string& entityName, int subIndex)
{
    if (!m_sceneMgr->hasEntity(entityName))
        return nullptr;
    Ogre::Entity* entity = m_sceneMgr->getEntity(entityName);
    if (subIndex < 0 || static_cast<unsigned>(subIndex) >= entity->getNumSubEntities())
        return nullptr;
    Ogre::MaterialPtr material = entity->getSubEntity(static_cast<unsigned>(subIndex))->getMaterial();
    if (!material)
        return nullptr;
    auto record = std::make_unique<OperateColourPanel>();
    record->name = entityName;
    record->subIndex = subIndex;
    // One number names both copies of a change: the first call raises it to 1, giving Op_Un_Mat_1
    // here and Op_Re_Mat_1 in endMaterialChange. The end therefore has to run before the next
    // begin, or two changes would ask for the same second name.
    ++m_counter;
    record->materialBefore = material->clone("Op_Un_Mat_" + std::to_string(m_counter))->getName();
    if (ZelFileAccess* loader = sceneLoader())
        record->hadEffectRecord = loader->records().getEffectInfo(entityName, subIndex, &record->effectBefore);
    return record;
}

void ObjectColours::endMaterialChange(std::unique_ptr<OperateColourPanel> record)
{
    // The entity is looked up again by name, as it may have gone or got fewer sub-entities since
    // the change began; the record is then dropped and no undo step appears.
    if (!record || !m_sceneMgr->hasEntity(record->name))
        return;
    Ogre::Entity* entity = m_sceneMgr->getEntity(record->name);
    if (static_cast<unsigned>(record->subIndex) >= entity->getNumSubEntities())
        return;
    Ogre::SubEntity* sub = entity->getSubEntity(static_cast<unsigned>(record->subIndex));
    if (ZelFileAccess* loader = sceneLoader())
        loader->records().getEffectInfo(record->name, record->subIndex, &record->effectAfter);
    record->materialAfter =
        sub->getMaterial()->clone("Op_Re_Mat_" + std::to_string(m_counter))->getName();
    m_undo.add(std::move(record));
}

void ObjectColours::setHSB(Ogre::Entity* entity, int subIndex, float hue, float saturation, float brightness)
{
    if (!entity || subIndex < 0 || static_cast<unsigned>(subIndex) >= entity->getNumSubEntities())
        return;
    Ogre::SubEntity* sub = entity->getSubEntity(static_cast<unsigned>(subIndex));
    Ogre::Pass* pass = firstPass(sub);
    // Texture unit 0 is read further down, so a pass without one leaves here, before its colour is
    // touched.
    if (!pass || pass->getNumTextureUnitStates() == 0)
        return;
    Ogre::ColourValue colour = pass->getAmbient();
    float h = 0, s = 0, b = 0;
    // The present ambient colour is split so that a component passed as exactly -1 survives: hue
    // -1, saturation 0.5 and brightness -1 change the saturation alone.
    colour.getHSB(&h, &s, &b);
    if (hue != -1.0f)
        h = hue;
    if (saturation != -1.0f)
        s = saturation;
    if (brightness != -1.0f)
        b = brightness;
    colour.setHSB(h, s, b);
    pass->setAmbient(colour);

    // A texture whose name does not begin with col_ is left alone; the ambient colour set above is
    // then the whole change, without an effect record.
    if (!startsWith(pass->getTextureUnitState(0)->getTextureName(), "col_"))
        return;
    if (IZelEffectManager* manager = effects())
        manager->createColourTexture(sub, colourByte(colour.r), colourByte(colour.g), colourByte(colour.b), 1);
    if (ZelFileAccess* loader = sceneLoader())
        loader->records().setEffect(entity->getName(), "", subIndex, -1, -1, 0.0f, 0.0f, 1.0f, 10, 1,
                                    Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO, colour,
                                    Ogre::ColourValue::ZERO);
}

void ObjectColours::changeColor(int kind, Ogre::ColourValue colour)
{
    ZelFileAccess* loader = sceneLoader();
    if (!loader)
        return;
    switch (kind) {
    case EK_SELFILLUMINATION:
        loader->records().selfIllumination = colour;
        break;
    case EK_AMBIENT:
        loader->records().ambient = colour;
        break;
    case EK_DIFFUSE:
        loader->records().diffuse = colour;
        break;
    case EK_SPECULAR:
        loader->records().specular = colour;
        break;
    default:
        // An unknown kind leaves before an object is touched, so the cast to EFFECTKIND below sees
        // just the four values handled here.
        return;
    }
    for (ZelEntityNode* node : loader->records().entities) {
        if (!node || !node->entity)
            continue;
        const std::string name = node->entity->name;
        if (isLightName(name) || !m_sceneMgr->hasEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
            loader->setEffectColor(entity->getSubEntity(i), colour, static_cast<EFFECTKIND>(kind));
    }
}

void ObjectColours::createNewMaterials(const std::string& entityName, bool record)
{
    if (!m_sceneMgr->hasEntity(entityName))
        return;
    Ogre::Entity* entity = m_sceneMgr->getEntity(entityName);
    // An entity that still shows the download placeholder keeps the materials it has.
    if (entity->getMesh() && entity->getMesh()->getName() == kDownloadPlaceholderMesh)
        return;
    ZelFileAccess* loader = sceneLoader();
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        const std::string name = uniqueMaterialName(entityName);
        Ogre::MaterialPtr copy = sub->getMaterial()->clone(name);
        sub->setMaterial(copy);
        // The record ties the sub-entity to its material by name, so it has to carry the name of
        // the copy that was just set.
        if (record && loader)
            loader->records().setEffect(entityName, name, static_cast<int>(i), -1, -1, 0.0f, 0.0f, 1.0f, 10, -1,
                                        Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO,
                                        Ogre::ColourValue::ZERO);
    }
}

} // namespace ZelCore
