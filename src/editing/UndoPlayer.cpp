// Applying undo records to the scene: a record's before-state (undo) or
// after-state (redo), objects taken out of the scene and put back with their
// scene records, effects and lights.
#include "UndoPlayer.h"

#include "OperateObjectShared.h"
#include "PictureAnisotropy.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cstring>

namespace ZelCore {

using namespace editing;

namespace {

// Finds a part by entity name and index. An empty name, an entity no longer in the scene or an
// index outside its parts gives null, which the callers take as nothing to do.
Ogre::SubEntity* subEntityOf(Ogre::SceneManager* scene, const std::string& name, int index)
{
    if (name.empty() || !scene->hasEntity(name) || index < 0)
        return nullptr;
    Ogre::Entity* entity = scene->getEntity(name);
    return static_cast<unsigned>(index) < entity->getNumSubEntities() ? entity->getSubEntity(static_cast<unsigned>(index))
                                                                       : nullptr;
}


// Shows a colour texture made by the effects library on texture unit 0 of
// the sub-entity's first pass (a unit is made when it has none).
void showColourTexture(IZelEffectManager* manager, Ogre::SubEntity* sub, const Ogre::ColourValue& colour)
{
    Ogre::Pass* pass = firstPass(sub);
    if (!manager || !pass)
        return;
    // Worked out before the unit is made: afterwards the pass would have one unit and this would
    // come out 0 in both cases.
    const int apply = pass->getNumTextureUnitStates() == 0 ? 1 : 0;
    if (pass->getNumTextureUnitStates() == 0)
        pass->createTextureUnitState();
    const std::string texture = manager->createColourTexture(sub, colourByteTruncated(colour.r),
                                                             colourByteTruncated(colour.g),
                                                             colourByteTruncated(colour.b), apply);
    if (texture.empty())
        return;
    // The library makes its colour textures in the default group, where a
    // package's material does not look for them by name: the unit takes the
    // texture itself.
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    Ogre::TexturePtr made = textures.getByName(texture, Ogre::RGN_DEFAULT);
    // A texture not found in the default group is looked for in all groups; only when that fails
    // too does the unit get the bare name and leave the lookup to Ogre.
    if (!made)
        made = textures.getByName(texture, Ogre::RGN_AUTODETECT);
    if (made)
        pass->getTextureUnitState(0)->setTexture(made);
    else
        pass->getTextureUnitState(0)->setTextureName(texture, Ogre::TEX_TYPE_2D);
}

// Copies one material's look into another (names stay) and reloads it.
bool copyMaterialLook(const std::string& from, const Ogre::MaterialPtr& to)
{
    // The contents of the target material are replaced, not the sub-entity's choice of material,
    // so everything that wears the target changes with it. When the source or the target is
    // missing, nothing is touched and the result is false.
    Ogre::MaterialPtr source = Ogre::MaterialManager::getSingleton().getByName(from, Ogre::RGN_AUTODETECT);
    if (!source || !to)
        return false;
    // copyDetailsTo takes a non-const reference to the pointer, so the const parameter needs this
    // local copy; both point to the same material.
    Ogre::MaterialPtr target = to;
    source->copyDetailsTo(target);
    target->load();
    return true;
}

// The sub-entity wears the material the snapshot names for it: the one it
// wore when it left the scene, which kept its look meanwhile.
bool wearsSnapshotMaterial(Ogre::Entity* entity, const OSM_Entity_Info& snapshot, int index)
{
    // Compares names only. A snapshot without an entry for the index, an empty name in it or an
    // index the entity does not have counts as not worn, and the caller then builds the look again
    // from the effect record.
    const auto material = snapshot.materials.find(index);
    return material != snapshot.materials.end() && !material->second.empty() && index >= 0
           && static_cast<unsigned>(index) < entity->getNumSubEntities()
           && entity->getSubEntity(static_cast<unsigned>(index))->getMaterialName() == material->second;
}

// Puts the scene effect record of (name, index) into the state of a
// snapshot; without a snapshot the record is removed.
void restoreEffectRecord(ZelSceneInfo& scene, const std::string& name, int index, const OSM_Effect_Info* info)
{
    // A record is known by name and index together, since the parts of one entity can each have
    // their own.
    auto it = std::find_if(scene.effects.begin(), scene.effects.end(),
                           [&](const ZelEntityEffect* e) { return e->name == name && e->index == index; });
    if (!info) {
        if (it != scene.effects.end())
            scene.effects.erase(it);
        return;
    }
    ZelEntityEffect* record = nullptr;
    if (it != scene.effects.end()) {
        record = *it;
    } else {
        // No record for this part yet: an empty one joins the list and takes the name before the
        // snapshot's values are copied in.
        record = scene.effects.emplace_back();
        record->name = name;
    }
    copyEffectValues(*info, *record);
}

} // namespace

// The function given last is called by takeOutEntities while the leaving objects still exist, so
// that whoever holds pointers to them can let go; it may be empty.
UndoPlayer::UndoPlayer(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager,
                       std::function<void()> objectsLeaving)
    : m_engine(engine), m_sceneMgr(sceneManager), m_objectsLeaving(std::move(objectsLeaving))
{
}

// Asked of the engine on each use rather than kept, and checked for null by the methods that work
// with it.
IZelEffectManager* UndoPlayer::effects() const
{
    return m_engine.getEffectsManager();
}

ZelFileAccess* UndoPlayer::sceneLoader() const
{
    return m_engine.getSceneLoader();
}

// ---- Snapshots --------------------------------------------------------------------

void UndoPlayer::saveEntityInfo(const ZelEntityFix* entity, OSM_Entity_Info& out) const
{
    // A null entity leaves the snapshot as it was. The transform and flags come from the scene
    // record, not from the live node; only the material names are read from the live entity, keyed
    // by sub-entity index, and only if it is in the scene.
    if (!entity)
        return;
    out.visible = entity->visible;
    out.castShadows = entity->castShadows;
    out.meshName = entity->meshFile;
    out.position = entity->position;
    out.orientation = entity->orientation;
    out.scale = entity->scale;
    out.sceneRecord = *entity;
    out.hasSceneRecord = true;
    if (m_sceneMgr->hasEntity(entity->name)) {
        Ogre::Entity* live = m_sceneMgr->getEntity(entity->name);
        for (unsigned i = 0; i < live->getNumSubEntities(); ++i)
            out.materials[static_cast<int>(i)] = live->getSubEntity(i)->getMaterialName();
    }
}

// Gives one sub-entity back the effects of a snapshot. The steps build on each other: the material
// comes first because the colours, texture and finish are written into it, then the highlight, the
// shadow values, the surface effect, the colours, and the glow at the end. putBackEntities calls
// it after the entity has its materials; a part that cannot be found is skipped.
void UndoPlayer::createUndoRedoEffect(const std::string& entityName, const OSM_Effect_Info& info, bool lookKept)
{
    Ogre::SubEntity* sub = subEntityOf(m_sceneMgr, entityName, info.index);
    if (!sub)
        return;
    IZelEffectManager* manager = effects();
    ZelFileAccess* loader = sceneLoader();

    // A sub-entity that wears again the very material it wore shows its
    // colours, colour texture and finish already: only what the effects
    // library keeps aside (highlight, shadow values, the exclusive effect,
    // glow) is asked for again. Made again from the record, a colour the
    // colour panel gave (recorded as the ambient) would become a texture of
    // the record's diffuse.
    const bool remakeLook = !lookKept;
    // The part gets the recorded material when that still exists. Otherwise the material it wears
    // now is cloned under the recorded name, so the changes below go into the clone and not into a
    // material other objects may share.
    if (remakeLook && !info.material.empty() && info.material != sub->getMaterialName()) {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (materials.resourceExists(info.material, Ogre::RGN_AUTODETECT))
            sub->setMaterialName(info.material, Ogre::RGN_AUTODETECT);
        else
            sub->setMaterial(sub->getMaterial()->clone(info.material));
    }
    // With a colour texture the diffuse colour is carried by the texture, so self-illumination and
    // ambient are first set to zero. The colour loop further down sets them again only where the
    // record holds something other than zero, which is why the zero has to be written here.
    if (remakeLook && info.coltex == 1) {
        showColourTexture(manager, sub, info.diffuse);
        if (loader) {
            loader->setEffectColor(sub, Ogre::ColourValue::ZERO, EK_SELFILLUMINATION);
            loader->setEffectColor(sub, Ogre::ColourValue::ZERO, EK_AMBIENT);
        }
    }
    if (manager && (info.lighttype == 1 || info.lighttype == 2)) {
        EffectRequest request;
        request.kind = info.lighttype == 1 ? EFFECT_HIGHLIGHT_1 : EFFECT_HIGHLIGHT_2;
        request.subEntity = sub;
        // An answer of 0 is taken as a refusal: the part is given a colour texture of its recorded
        // diffuse and the same request is made once more. The second answer is not looked at.
        if (manager->applyEffect(&request) == 0) {
            showColourTexture(manager, sub, info.diffuse);
            manager->applyEffect(&request);
        }
        Ogre::Technique* technique = sub->getTechnique();
        // The brightness goes into the second pass, and only when the technique has exactly two;
        // any other layout is left alone.
        if (technique && technique->getNumPasses() == 2) {
            Ogre::Pass* pass = technique->getPass(1);
            if (pass->hasFragmentProgram()) {
                Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
                // Ogre throws when a named constant does not exist, unless told to ignore missing
                // ones, so the name is looked up before it is set.
                if (params->_findNamedConstantDefinition("lightBri"))
                    params->setNamedConstant("lightBri", info.brightness);
            }
        }
    }
    // Zero stands for nothing recorded, here and for the shadow values and shininess below; the
    // value the part has now is then left alone.
    if (remakeLook && info.anisotropy != 0) {
        if (Ogre::Technique* technique = sub->getTechnique()) {
            ZelCore::setPictureAnisotropy(technique, static_cast<unsigned>(info.anisotropy));
        }
    }
    // The two shadow values go out as separate requests, each with only its own flag raised, so
    // one that was not recorded is not overwritten with a zero.
    if (manager && info.ssoft != 0.0f) {
        EffectAttribInfo attribs;
        attribs.hasShadowSoft = 1;
        attribs.shadowSoft = info.ssoft;
        manager->setEffectAttrib(sub, &attribs);
    }
    if (manager && info.slight != 0.0f) {
        EffectAttribInfo attribs;
        attribs.hasShadowParam = 1;
        attribs.shadowParam = info.slight;
        manager->setEffectAttrib(sub, &attribs);
    }
    if (manager) {
        EffectRequest request;
        // The record stores the effect as a bit number and the request wants the bit itself: type
        // 3 gives 1 << 3 = 8. The clamp keeps the shift within a positive int: -1 is treated as 0
        // and gives 1, 40 is treated as 30.
        request.kind = 1 << std::max(0, std::min(30, info.type));
        request.subEntity = sub;
        request.camera = loader ? loader->getCamera() : nullptr;
        request.value = info.blend;
        manager->applyEffect(&request);
    }
    if (remakeLook && loader) {
        const std::pair<Ogre::ColourValue, EFFECTKIND> colours[4] = {{info.emissive, EK_SELFILLUMINATION},
                                                                     {info.diffuse, EK_DIFFUSE},
                                                                     {info.ambient, EK_AMBIENT},
                                                                     {info.specular, EK_SPECULAR}};
        // Only a colour with all four components zero is skipped. Black with alpha 1 differs from
        // ColourValue::ZERO and is set like any other colour.
        for (const auto& c : colours) {
            if (c.first != Ogre::ColourValue::ZERO)
                loader->setEffectColor(sub, c.first, c.second);
        }
    }
    if (remakeLook && info.shininess != 0.0f) {
        if (Ogre::Technique* technique = sub->getTechnique())
            technique->setShininess(info.shininess);
    }
    // The glow is a request of its own, beside the surface effect asked for above, because a
    // request carries one kind.
    if (manager && info.halo) {
        EffectRequest request;
        request.kind = EFFECT_GLOW;
        request.subEntity = sub;
        manager->applyEffect(&request);
    }
}

// ---- Applying records -----------------------------------------------------------------

void UndoPlayer::applyLightBlock(Ogre::Light* light, const OSM_Light_Info& block)
{
    if (!light)
        return;
    IZelEffectManager* manager = effects();
    light->setShadowFarClipDistance(block.shadowFarClipDistance);
    light->setType(static_cast<Ogre::Light::LightTypes>(block.type));
    light->setShadowFarDistance(block.shadowFarDistance);
    light->setShadowNearClipDistance(block.shadowNearClipDistance);
    light->setVisible(block.visible);
    light->setCastShadows(block.castShadows);
    // The effects library keeps its own set of shadow lights, so it must be told along with Ogre's
    // flag; with only one of them changed the two would disagree about this light.
    if (manager) {
        if (block.castShadows)
            manager->addShadowLight(light);
        else
            manager->removeShadowLight(light);
    }
    light->setDiffuseColour(block.diffuse);
    light->setSpecularColour(block.specular);
    // Ogre takes the range first, then the constant, linear and quadratic factors; the block's
    // values are narrowed to float for it.
    light->setAttenuation(static_cast<float>(block.range), static_cast<float>(block.constant),
                          static_cast<float>(block.linear), static_cast<float>(block.quadratic));
    // The angles are stored in radians and passed on without conversion.
    light->setSpotlightInnerAngle(Ogre::Radian(block.innerAngle));
    light->setSpotlightOuterAngle(Ogre::Radian(block.outerAngle));
}

// Brings the scene to a record's before-state or after-state. Objects are looked up by name on
// each call, because one that was taken out and put back is a new object under the old name and a
// stored pointer would dangle. Whatever can no longer be found is skipped, so a record about a
// missing object does nothing for it.
void UndoPlayer::apply(Operate& applied, bool undoing)
{
    Operate* record = &applied;
    if (record->kind == OPERATE_COMPOUND) {
        auto& parts = static_cast<OperateCompound*>(record)->parts;
        // Undo walks the parts backwards, since a later part was made on top of what the earlier
        // ones left. With parts 1, 2, 3 an undo runs 3, 2, 1 and a redo 1, 2, 3. A part that is
        // itself a compound is unrolled by the same call.
        if (undoing)
            for (auto part = parts.rbegin(); part != parts.rend(); ++part)
                apply(**part, true);
        else
            for (auto& part : parts)
                apply(*part, false);
        return;
    }
    IZelEffectManager* manager = effects();
    ZelFileAccess* loader = sceneLoader();
    Ogre::SubEntity* sub = subEntityOf(m_sceneMgr, record->name, record->subIndex);
    // The attributes are read before anything is changed. The cases below use them to fill in the
    // values an edit did not touch, so reading them later would mix in the new state.
    EffectAttribInfo current;
    current.clear();
    if (sub && manager)
        manager->getEffectAttrib(sub, &current);

    // Scene effect update with the current attributes, one colour replaced.
    auto sceneEffectUpdate = [&](int colourKind, const Ogre::ColourValue& value) {
        if (!loader)
            return;
        // The order is fixed: 0 self-illumination, 1 diffuse, 2 ambient, 3 specular. The slot
        // numbers in the colour case must follow it. A negative kind replaces none of them.
        Ogre::ColourValue colours[4] = {current.selfIllumination, current.diffuse, current.ambient, current.specular};
        if (colourKind >= 0)
            colours[colourKind] = value;
        loader->records().setEffect(record->name, "", record->subIndex, -1, -1, 0.0f, current.shininess,
                                    current.lightBri, 10, -1, colours[0], colours[1], colours[2], colours[3]);
    };
    // False when there is no sub-entity or no effects library, as well as when the library itself
    // answers zero, so callers need no checks of their own.
    auto setAttrib = [&](EffectAttribInfo& attribs) { return sub && manager && manager->setEffectAttrib(sub, &attribs); };
    // Carries the node's new transform into the scene records; without this the records would keep
    // the place from before the undo or redo. It must run after the node has been set.
    auto transformUpdate = [&](const std::string& nodeName) {
        if (loader && m_sceneMgr->hasSceneNode(nodeName))
            loader->records().updateEntityTransform(m_sceneMgr->getSceneNode(nodeName));
    };

    switch (record->kind) {
    case OPERATE_MOVE:
        // One record can hold several nodes, each with its own two places; a node that is gone is
        // passed over and the rest still move.
        for (const OSM_Move_Info& move : static_cast<OperateMove*>(record)->moves) {
            if (!m_sceneMgr->hasSceneNode(move.nodeName))
                continue;
            m_sceneMgr->getSceneNode(move.nodeName)->setPosition(undoing ? move.positionBefore : move.positionAfter);
            transformUpdate(move.nodeName);
        }
        break;
    case OPERATE_ROTATE:
        for (const OSM_Rotate_Info& turn : static_cast<OperateRotate*>(record)->rotations) {
            if (!m_sceneMgr->hasSceneNode(turn.nodeName))
                continue;
            Ogre::SceneNode* node = m_sceneMgr->getSceneNode(turn.nodeName);
            // A turn can also shift a node, so the record holds both values and both are set
            // before the scene record is updated.
            node->setOrientation(undoing ? turn.orientationBefore : turn.orientationAfter);
            node->setPosition(undoing ? turn.positionBefore : turn.positionAfter);
            transformUpdate(turn.nodeName);
        }
        break;
    case OPERATE_SCALE:
        if (m_sceneMgr->hasEntity(record->name)) {
            // The record names the entity, but the scale sits on its node, whose own name is
            // needed for the scene record. An entity that is not attached has no node and is left
            // alone.
            if (Ogre::SceneNode* node = m_sceneMgr->getEntity(record->name)->getParentSceneNode()) {
                auto* scale = static_cast<OperateScale*>(record);
                node->setScale(undoing ? scale->scaleBefore : scale->scaleAfter);
                transformUpdate(node->getName());
            }
        }
        break;
    case OPERATE_COLOURPANEL: {
        auto* panel = static_cast<OperateColourPanel*>(record);
        // The panel record carries its own sub-entity index, so the part is looked up again
        // instead of using the one found at the top.
        Ogre::SubEntity* target = subEntityOf(m_sceneMgr, record->name, panel->subIndex);
        if (!target)
            break;
        // The stored look is poured into the material the part wears now; the part is not switched
        // to another material.
        copyMaterialLook(undoing ? panel->materialBefore : panel->materialAfter, target->getMaterial());
        if (loader) {
            // When the part had no effect record before the edit, undo passes null and the record
            // the edit made is removed again. Redo always has a state to write.
            const OSM_Effect_Info* state = undoing ? (panel->hadEffectRecord ? &panel->effectBefore : nullptr)
                                                   : &panel->effectAfter;
            restoreEffectRecord(loader->records(), record->name, panel->subIndex, state);
        }
        break;
    }
    case OPERATE_CASTSHADOWS:
        if (m_sceneMgr->hasEntity(record->name)) {
            // Only the value before the edit is stored, as the edit is a plain switch: with true
            // stored, undo sets true and redo sets false.
            const bool stored = static_cast<OperateCastShadows*>(record)->castShadowsBefore;
            Ogre::Entity* entity = m_sceneMgr->getEntity(record->name);
            entity->setCastShadows(undoing ? stored : !stored);
            if (entity->getParentSceneNode())
                transformUpdate(entity->getParentSceneNode()->getName());
        }
        break;
    case OPERATE_ENTITIES: {
        auto* entities = static_cast<OperateEntities*>(record);
        // One record type serves both adding and removing. Redoing a removal and undoing an
        // addition take the objects out; undoing a removal and redoing an addition put them back.
        const bool takeOut = entities->removed ? !undoing : undoing;
        if (takeOut)
            takeOutEntities(entities);
        else
            putBackEntities(entities, entities->removed);
        break;
    }
    case OPERATE_LIGHT:
        if (m_sceneMgr->hasLight(record->name)) {
            auto* light = static_cast<OperateLight*>(record);
            applyLightBlock(m_sceneMgr->getLight(record->name), undoing ? light->before : light->after);
        }
        break;
    case OPERATE_EMISSIVE:
    case OPERATE_AMBIENT:
    case OPERATE_DIFFUSE:
    case OPERATE_SPECULAR: {
        if (!sub)
            break;
        auto* colour = static_cast<OperateColour*>(record);
        const Ogre::ColourValue v = undoing ? colour->before : colour->after;
        // Only the flag of the edited colour is raised, so the request names a single colour; the
        // slot tells the scene record update which one to replace.
        EffectAttribInfo attribs;
        int slot = 0;
        switch (record->kind) {
        case OPERATE_EMISSIVE:
            attribs.hasSelfIllumination = 1;
            attribs.selfIllumination = v;
            slot = 0;
            break;
        case OPERATE_DIFFUSE:
            attribs.hasDiffuse = 1;
            attribs.diffuse = v;
            slot = 1;
            break;
        case OPERATE_AMBIENT:
            attribs.hasAmbient = 1;
            attribs.ambient = v;
            slot = 2;
            break;
        // The outer labels let four kinds in, and three are handled above, so this branch is the
        // specular colour.
        default:
            attribs.hasSpecular = 1;
            attribs.specular = v;
            slot = 3;
            break;
        }
        setAttrib(attribs);
        // The scene record is written with the other three colours as they were read at the top,
        // and the edited one as set now.
        sceneEffectUpdate(slot, v);
        break;
    }
    case OPERATE_SHADOWLIGHT:
    case OPERATE_SHADOWSHADE: {
        if (!sub)
            break;
        auto* value = static_cast<OperateValue*>(record);
        // Both kinds share one record type with a float before and after; the kind alone decides
        // which attribute the number belongs to.
        EffectAttribInfo attribs;
        if (record->kind == OPERATE_SHADOWLIGHT) {
            attribs.hasShadowParam = 1;
            attribs.shadowParam = undoing ? value->before : value->after;
        } else {
            attribs.hasShadowSoft = 1;
            attribs.shadowSoft = undoing ? value->before : value->after;
        }
        setAttrib(attribs);
        if (undoing)
            sceneEffectUpdate(-1, Ogre::ColourValue::ZERO);
        break;
    }
    case OPERATE_HALO:
        if (sub && manager) {
            const bool stored = static_cast<OperateHalo*>(record)->haloBefore;
            // The flag stored is the one before the edit, so redo wants the opposite. With no glow
            // before, undo removes the glow and redo asks for it.
            if (undoing ? stored : !stored) {
                EffectRequest request;
                request.kind = EFFECT_GLOW;
                request.subEntity = sub;
                manager->applyEffect(&request);
            } else {
                manager->removeCompositorEffect(sub, EFFECT_GLOW);
            }
        }
        break;
    case OPERATE_SHININESS:
    case OPERATE_BRIGHTNESS: {
        if (!sub)
            break;
        auto* value = static_cast<OperateValue*>(record);
        EffectAttribInfo attribs;
        if (record->kind == OPERATE_SHININESS) {
            attribs.hasShininess = 1;
            attribs.shininess = undoing ? value->before : value->after;
        } else {
            attribs.hasLightBri = 1;
            attribs.lightBri = undoing ? value->before : value->after;
        }
        setAttrib(attribs);
        break;
    }
    case OPERATE_EFFECTMODULUS: {
        if (!sub)
            break;
        // The same number goes to the effects library and to the scene record, so what is shown
        // and what is recorded agree.
        const float v = undoing ? static_cast<OperateValue*>(record)->before : static_cast<OperateValue*>(record)->after;
        EffectAttribInfo attribs;
        attribs.hasBlend = 1;
        attribs.blend = v;
        setAttrib(attribs);
        if (loader)
            loader->records().setEffect(record->name, sub->getMaterialName(), record->subIndex, -1, -1, v, 0.0f, 1.0f,
                                        10, -1, Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO,
                                        Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO);
        break;
    }
    case OPERATE_PERPIXELLIGHT: {
        if (!sub || !manager)
            break;
        auto* light = static_cast<OperatePerpixelLight*>(record);
        const int v = undoing ? light->before : light->after;
        // The record stores the library's effect flag, while the scene record counts 1 for the
        // first highlight, 2 for the second and 0 for anything else.
        const int mode = v == EFFECT_HIGHLIGHT_1 ? 1 : (v == EFFECT_HIGHLIGHT_2 ? 2 : 0);
        // What the part has is cleared before the new highlight goes on, except when it reflects:
        // removing the effect would take the reflection away as well.
        if (!(manager->getEffectFlags(sub) & EFFECT_REFLECTION))
            manager->removeEffect(sub);
        bool madeUnit = false;
        Ogre::Pass* pass = firstPass(sub);
        // A highlight is about to go on a pass without a texture unit, so the pass is first given
        // a texture of its own diffuse colour.
        if (v != EFFECT_NO_HIGHLIGHT && pass && pass->getNumTextureUnitStates() == 0) {
            Ogre::ColourValue colour = pass->getDiffuse();
            const float eps = 1.1920929e-7f;
            // A diffuse of (0, 0, 0) would make a black texture, so a grey of 0.588 takes its
            // place. The test uses the float epsilon on red, green and blue; alpha plays no part.
            if (std::abs(colour.r) < eps && std::abs(colour.g) < eps && std::abs(colour.b) < eps)
                colour = Ogre::ColourValue(0.588f, 0.588f, 0.588f, 1.0f);
            showColourTexture(manager, sub, colour);
            madeUnit = true;
            if (loader)
                loader->records().setEffect(record->name, "", record->subIndex, -1, -1, 0.0f, current.shininess,
                                            current.lightBri, 10, 1, current.selfIllumination, colour, current.ambient,
                                            current.specular);
        }
        // The blend was read at the top, before removeEffect could alter it. A missing or
        // practically zero blend becomes 0.2, while 0.35, for example, is kept.
        float blend = current.hasBlend ? current.blend : 0.0f;
        if (blend <= 1e-7f)
            blend = 0.2f;
        EffectRequest request;
        request.kind = v;
        request.subEntity = sub;
        manager->applyEffect(&request);
        if (loader)
            loader->records().setEffect(record->name, "", record->subIndex, 0, mode, blend, current.shininess,
                                        current.lightBri, 10, madeUnit ? 1 : -1, current.selfIllumination,
                                        current.diffuse, current.ambient, current.specular);
        break;
    }
    // Puts a whole effect state back in order: the highlight, clearing what is in the way, the
    // surface effect, its extra colours, and last the blend with the scene record. Later steps ask
    // the library what the part really has by then, so the order cannot be changed freely.
    case OPERATE_EFFECTTYPE: {
        if (!sub || !manager)
            break;
        auto* type = static_cast<OperateEffectType*>(record);
        const int b = undoing ? type->flagsBefore : type->flagsAfter;
        const int index = undoing ? type->typeIndexBefore : type->typeIndexAfter;
        const int lightType = undoing ? type->lightTypeBefore : type->lightTypeAfter;
        if (lightType == 1 || lightType == 2) {
            EffectRequest request;
            request.kind = lightType == 1 ? EFFECT_HIGHLIGHT_1 : EFFECT_HIGHLIGHT_2;
            request.subEntity = sub;
            manager->applyEffect(&request);
        }
        // Read after the highlight request, so the flags include what that request has just done.
        const int flags = manager->getEffectFlags(sub);
        // The first branch that fits decides. A part without a highlight is cleared; otherwise a
        // reflection that is asked for leaves everything in place, which is what the empty
        // statement is for; a state without effect clears the part; any other state writes a
        // neutral scene record.
        if (flags & EFFECT_NO_HIGHLIGHT)
            manager->removeEffect(sub);
        else if (b & EFFECT_REFLECTION)
            ;
        else if (b & EFFECT_NO_EFFECT)
            manager->removeEffect(sub);
        else if (loader)
            loader->records().setEffect(record->name, "", record->subIndex, -1, 0, 0.0f, 0.0f, 1.0f, 10, -1,
                                        Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO,
                                        Ogre::ColourValue::ZERO);
        // The flags before an edit carry the highlight bits beside the
        // surface effect; the library takes one effect a request, so the
        // surface effect is the one asked back.
        const int exclusive = b & ZEL_EXCLUSIVE_EFFECTS;
        EffectRequest request;
        request.kind = exclusive ? exclusive : b;
        request.subEntity = sub;
        request.camera = m_engine.getOgreCamera();
        manager->applyEffect(&request);
        // Ceramics gets a fixed grey of 0.2 for ambient and self-illumination, set after the
        // effect so that applying it cannot overwrite them.
        if (b & EFFECT_CERAMICS) {
            EffectAttribInfo attribs;
            attribs.hasAmbient = 1;
            attribs.hasSelfIllumination = 1;
            attribs.ambient = attribs.selfIllumination = Ogre::ColourValue(0.2f, 0.2f, 0.2f, 1.0f);
            setAttrib(attribs);
        }
        // The attributes are read a second time because applying the effect may have changed the
        // blend; the values from the top describe the state before it.
        EffectAttribInfo now;
        now.clear();
        manager->getEffectAttrib(sub, &now);
        float blend = now.hasBlend ? now.blend : 0.0f;
        if (blend <= 1e-7f)
            blend = 0.2f;
        // A state without effect has no blend: the 0.2 fallback is undone and the scene record
        // goes back to neutral values.
        if (b & EFFECT_NO_EFFECT) {
            blend = 0.0f;
            if (loader)
                loader->records().setEffect(record->name, "", record->subIndex, 0, 0, 0.0f, 0.0f, 1.0f, 10, -1,
                                            Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO,
                                            Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO);
        }
        // Asks the library instead of trusting the requested flags. The blend and the effect's
        // type index are recorded only when an effect is really on the part and the library
        // accepted the blend.
        if (!(manager->getEffectFlags(sub) & EFFECT_NO_EFFECT)) {
            EffectAttribInfo attribs;
            attribs.hasBlend = 1;
            attribs.blend = blend;
            if (setAttrib(attribs) && loader)
                loader->records().setEffect(record->name, "", record->subIndex, index, -1, blend, 0.0f, 1.0f, 10, -1,
                                            Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO,
                                            Ogre::ColourValue::ZERO, Ogre::ColourValue::ZERO);
        }
        break;
    }
    case OPERATE_PICTURE: {
        auto* picture = static_cast<OperatePicture*>(record);
        if (!m_sceneMgr->hasEntity(record->name))
            break;
        Ogre::Entity* entity = m_sceneMgr->getEntity(record->name);
        // The picture edit can change the node's scale too; this is done before the part is
        // checked, so the scale comes back even when the part cannot be found.
        if (Ogre::SceneNode* node = entity->getParentSceneNode())
            node->setScale(undoing ? picture->nodeScaleBefore : picture->nodeScaleAfter);
        if (!sub || !manager)
            break;
        const std::string& texture = undoing ? picture->textureBefore : picture->textureAfter;
        const PictureTextureValues& values = undoing ? picture->valuesBefore : picture->valuesAfter;
        EffectAttribInfo attribs;
        // The name goes into a fixed array and needs room for its closing zero: an array of n
        // characters takes names of up to n - 1. A longer name is not copied and its flag is not
        // raised here, while the mapping values are still sent.
        if (texture.size() < sizeof(attribs.textureName)) {
            std::memcpy(attribs.textureName, texture.c_str(), texture.size() + 1);
            attribs.hasTextureName = 1;
        }
        attribs.hasUScale = attribs.hasVScale = attribs.hasUvRotate = attribs.hasUScroll = attribs.hasVScroll = 1;
        attribs.uScale = values.uScale;
        attribs.vScale = values.vScale;
        attribs.uvRotate = values.uvRotate;
        attribs.uScroll = values.uScroll;
        attribs.vScroll = values.vScroll;
        setAttrib(attribs);
        break;
    }
    default:
        break;
    }
}

// ---- Objects leaving and coming back -------------------------------------------------------

void UndoPlayer::captureSceneRecords(OperateEntities* record, const std::vector<std::string>& names)
{
    ZelFileAccess* loader = sceneLoader();
    if (!loader)
        return;
    const auto& list = loader->records().entities;
    const auto& effectList = loader->records().effects;
    for (const std::string& name : names) {
        auto item = record->entities.find(name);
        if (item == record->entities.end())
            continue;
        OSM_Entity_Info& snapshot = item->second;
        // Reset first because the same record can be taken out again after an undo and a redo; an
        // object without a scene record must not keep the place from last time.
        snapshot.hasSceneRecord = false;
        snapshot.recordIndex = -1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] && list[i]->entity && name == list[i]->entity->name) {
                snapshot.sceneRecord = *list[i]->entity;
                snapshot.hasSceneRecord = true;
                snapshot.recordIndex = static_cast<int>(i);
                break;
            }
        }
        // An entity can have several effect records, one for each treated part, so each is copied
        // with its own place. Clearing the list first keeps a repeated capture from doubling them.
        std::vector<PlacedEffectRecord>& kept = record->sceneEffects[name];
        kept.clear();
        for (std::size_t i = 0; i < effectList.size(); ++i) {
            if (effectList[i]->name == name)
                kept.push_back({i, *effectList[i]});
        }
    }
}

// Rebuilds the scene records of the objects just put back, from what captureSceneRecords noted. It
// collects all entries first and inserts them afterwards, since the noted places refer to the
// lists as they were with every object still in.
void UndoPlayer::restoreSceneRecords(OperateEntities* record, const std::vector<std::string>& names)
{
    ZelFileAccess* loader = sceneLoader();
    if (!loader)
        return;
    // Every record goes back to the place it had before any of them left:
    // inserting in ascending order of those places restores the list.
    std::vector<std::pair<std::size_t, std::unique_ptr<ZelEntityNode>>> entries;
    std::vector<std::pair<std::size_t, std::unique_ptr<ZelEntityEffect>>> effectEntries;
    for (const std::string& name : names) {
        auto item = record->entities.find(name);
        if (item == record->entities.end() || !m_sceneMgr->hasEntity(name))
            continue;
        const OSM_Entity_Info& snapshot = item->second;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        Ogre::SceneNode* node = entity->getParentSceneNode();
        // Records that arose under this name while the object was being put back are dropped, so
        // the noted ones do not end up beside them as duplicates.
        loader->records().removeEntity(name);
        loader->records().removeEffects(name, -1);
        if (snapshot.hasSceneRecord) {
            auto entry = std::make_unique<ZelEntityNode>();
            entry->entity = std::make_unique<ZelEntityFix>(snapshot.sceneRecord);
            // The copy takes its transform from the live node, so the record matches where the
            // object actually stands now.
            if (node) {
                entry->entity->position = node->getPosition();
                entry->entity->orientation = node->getOrientation();
                entry->entity->scale = node->getScale();
            }
            // An unknown place becomes the largest size_t: it sorts behind all the others, and the
            // clamp at the insertion turns it into the end of the list.
            const std::size_t at = snapshot.recordIndex < 0 ? static_cast<std::size_t>(-1)
                                                            : static_cast<std::size_t>(snapshot.recordIndex);
            entries.emplace_back(at, std::move(entry));
        } else {
            // Nothing was noted for this object, so a new record is made from the live entity. It
            // joins at once, before the noted entries are inserted.
            loader->records().addEntity(entity);
        }
        auto kept = record->sceneEffects.find(name);
        if (kept != record->sceneEffects.end())
            for (const PlacedEffectRecord& placed : kept->second)
                effectEntries.emplace_back(placed.position, std::make_unique<ZelEntityEffect>(placed.record));
    }
    // The stable sort keeps entries with equal places in the order they were collected.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(effectEntries.begin(), effectEntries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto& list = loader->records().entities;
    // With six records of which places 2 and 5 left, four remain: the first goes in at 2, making
    // five, and the second at 5, which is then the end. If the list has become shorter meanwhile,
    // the clamp to its size keeps the iterator valid.
    for (auto& entry : entries)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(entry.first, list.size())),
                    std::move(entry.second));
    auto& effectList = loader->records().effects;
    for (auto& entry : effectEntries)
        effectList.insert(effectList.begin() + static_cast<std::ptrdiff_t>(std::min(entry.first, effectList.size())),
                          std::move(entry.second));
}

// Removes the record's objects from the scene and refreshes their snapshots on the way, so that
// putBackEntities can bring them back as they were at this moment. The order matters: note the
// records, tell the holders of pointers, read the state, take off effects, and only then destroy.
void UndoPlayer::takeOutEntities(OperateEntities* record)
{
    std::vector<std::string> present;
    for (const auto& item : record->entities)
        if (m_sceneMgr->hasEntity(item.first))
            present.push_back(item.first);
    captureSceneRecords(record, present);
    // Called before the first object is destroyed, while pointers held elsewhere are still valid.
    if (m_objectsLeaving)
        m_objectsLeaving();
    IZelEffectManager* manager = effects();
    ZelFileAccess* loader = sceneLoader();
    for (auto& item : record->entities) {
        const std::string& name = item.first;
        OSM_Entity_Info& snapshot = item.second;
        // An object that is already gone is skipped; the record stays usable.
        if (!m_sceneMgr->hasEntity(name))
            continue;
        Ogre::Entity* entity = m_sceneMgr->getEntity(name);
        Ogre::SceneNode* node = entity->getParentSceneNode();
        if (node) {
            // The derived pose is the one in the world. putBackEntities hangs the new node
            // directly under the root, where the local and the world pose are the same, whatever
            // parent the node has now.
            snapshot.orientation = node->_getDerivedOrientation();
            snapshot.position = node->_getDerivedPosition();
        }
        snapshot.visible = entity->getVisible();
        snapshot.castShadows = entity->getCastShadows();
        // The effects go while the entity still exists, as the library is handed the entity
        // itself.
        if (manager)
            manager->removeAllEffects(entity);
        if (node) {
            // The entity is detached first so that it outlives its node's clearing and can be
            // destroyed by itself below. Removing the children also takes away the "_child" node a
            // light hangs on; the light itself remains and is found by name.
            node->detachAllObjects();
            node->setVisible(false, true);
            node->removeAndDestroyAllChildren();
        }
        // A light is shown by an entity of the same name, so both have to leave together.
        if (isLightName(name)) {
            if (m_sceneMgr->hasLight(name)) {
                Ogre::Light* light = m_sceneMgr->getLight(name);
                // The light's values are read before it is destroyed; applyLightBlock writes them
                // back when the light returns.
                if (loader)
                    loader->records().getLightInfo(light, &snapshot.light);
                if (manager) {
                    // The library must drop the light before destroyLight, or its set of shadow
                    // lights would hold a pointer to a destroyed object.
                    manager->removeShadowLight(light);
                    manager->refreshShadows(0);
                }
                m_sceneMgr->destroyLight(light);
            }
            if (loader) {
                loader->records().removeLight(name);
                // When the last recorded light is gone the scene's "mainlight" is turned on again;
                // putBackEntities hides it when a light comes back.
                if (loader->records().lights.empty() && m_sceneMgr->hasLight("mainlight"))
                    m_sceneMgr->getLight("mainlight")->setVisible(true);
            }
        }
        // The entity goes before its node; it was detached above, so neither still refers to the
        // other.
        m_sceneMgr->destroyEntity(entity);
        if (node)
            m_sceneMgr->destroySceneNode(node);
        // The records are removed last. Their contents and places are already in the snapshot,
        // noted at the start for all the objects together.
        if (loader) {
            loader->records().removeEntity(name);
            loader->records().removeEffects(name, -1);
        }
    }
}

// Creates the record's objects anew from their snapshots, each with its node, its light or
// materials and, if asked, its effects. Names that were really placed are gathered, and only for
// those are the scene records restored at the end.
void UndoPlayer::putBackEntities(OperateEntities* record, bool withEffects)
{
    IZelEffectManager* manager = effects();
    ZelFileAccess* loader = sceneLoader();
    std::vector<std::string> placed;
    for (auto& item : record->entities) {
        const std::string& name = item.first;
        const OSM_Entity_Info& snapshot = item.second;
        // A name that is taken again is skipped.
        if (m_sceneMgr->hasEntity(name) || m_sceneMgr->hasSceneNode(name))
            continue;
        Ogre::Entity* entity = nullptr;
        try {
            entity = m_sceneMgr->createEntity(name, snapshot.meshName, Ogre::RGN_AUTODETECT);
        } catch (const Ogre::Exception& e) {
            // A mesh that cannot be loaded costs only this object. The entity is the first thing
            // made, so there is nothing to clean up before going on with the next.
            logLine("ERROR:" + e.getFullDescription(), Ogre::LML_CRITICAL);
            continue;
        }
        Ogre::SceneNode* node = m_sceneMgr->getRootSceneNode()->createChildSceneNode(name, Ogre::Vector3::ZERO,
                                                                                     Ogre::Quaternion::IDENTITY);
        node->attachObject(entity);
        // This reaches everything attached to the node, so the entity's own visibility has to be
        // set after it; the other way round a hidden object would come back visible.
        node->setVisible(true, true);
        node->setPosition(snapshot.position);
        node->setOrientation(snapshot.orientation);
        node->setScale(snapshot.scale);
        entity->setVisible(snapshot.visible);
        entity->setCastShadows(snapshot.castShadows);
        // Ogre's scene queries find an object only when its query flags share a bit with the
        // query's mask; 256 is a single bit.
        entity->setQueryFlags(256);

        if (isLightName(name)) {
            bool created = false;
            Ogre::Light* light = reuseOrCreateLight(m_sceneMgr, name, &created);
            std::unique_ptr<ZelLight> lightRecord;
            // A light that already existed keeps its record and the state of the main light; only
            // one made here gets a new record and hides "mainlight".
            if (created) {
                if (m_sceneMgr->hasLight("mainlight"))
                    m_sceneMgr->getLight("mainlight")->setVisible(false);
                lightRecord = std::make_unique<ZelLight>();
            }
            // The light hangs on a child node and not beside the entity. takeOutEntities clears
            // this child with the node, which frees its name for the next return.
            Ogre::SceneNode* child = node->createChildSceneNode(name + "_child", Ogre::Vector3::ZERO,
                                                                Ogre::Quaternion::IDENTITY);
            child->attachObject(light);
            // Writes the whole recorded light state, including its place among the library's
            // shadow lights.
            applyLightBlock(light, snapshot.light);
            if (lightRecord) {
                lightRecord->on = true;
                lightRecord->castShadows = true;
                lightRecord->type = 0;
                lightRecord->diffuse = snapshot.light.diffuse;
                lightRecord->specular = snapshot.light.specular;
                lightRecord->range = static_cast<float>(snapshot.light.rangeCopy);
                lightRecord->constant = static_cast<float>(snapshot.light.constant);
                lightRecord->linear = static_cast<float>(snapshot.light.linear);
                lightRecord->quadratic = static_cast<float>(snapshot.light.quadratic);
                lightRecord->position = node->getPosition();
                lightRecord->orientation = node->getOrientation();
                lightRecord->scale = node->getScale();
                setNameCut(lightRecord->nodeName, name + "_child");
                setNameCut(lightRecord->name, name);
                if (loader)
                    loader->records().lights.push_back(std::move(lightRecord));
            }
            // Done once the light is attached and has its values, so the shadows are worked out
            // from its final state.
            if (manager)
                manager->refreshShadows(0);
        } else {
            for (const auto& material : snapshot.materials) {
                // The mesh may have fewer parts than when the snapshot was taken; names for parts
                // that no longer exist are passed over.
                if (material.first >= 0 && static_cast<unsigned>(material.first) < entity->getNumSubEntities())
                    entity->getSubEntity(static_cast<unsigned>(material.first))
                        ->setMaterialName(material.second, Ogre::RGN_AUTODETECT);
            }
        }
        // Comes after the materials because the material each part wears now decides how much is
        // rebuilt. A part that wears its recorded material again keeps its look and gets back only
        // the effects; any other is given its colours and texture from the record.
        if (withEffects) {
            auto found = record->effects.find(name);
            if (found != record->effects.end())
                for (const OSM_Effect_Info& info : found->second)
                    createUndoRedoEffect(name, info, wearsSnapshotMaterial(entity, snapshot, info.index));
        }
        placed.push_back(name);
    }
    // Runs last: it looks up each entity and reads its node's transform, so all of them have to be
    // in place.
    restoreSceneRecords(record, placed);
}

} // namespace ZelCore
