// Building the OGRE scene from the scene model: cameras, placed objects and
// lights after a read, the recorded materials and effects once the products
// are loaded, and the highlight treatment of imported scenes.
#include "ZelFileAccess.h"

#include "EngineLog.h"

#include "PictureAnisotropy.h"
#include "PlaceholderLook.h"
#include "RoundToInt.h"
#include "ZelSceneLog.h"

#include <IZelEffectManager.h>

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreKeyFrame.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

namespace ZelCore {

namespace {

// Near clip distance of a camera record that has none OGRE accepts.
constexpr float kDefaultNearClip = 0.05f;
// The colour an imported object without texture and with a black diffuse
// colour is shown in.
const Ogre::ColourValue kImportedGrey(0.588f, 0.588f, 0.588f, 1.0f);
// Self-illumination of imported objects: 126/255 grey.
const Ogre::ColourValue kImportedGlow(126.0f / 255, 126.0f / 255, 126.0f / 255, 1.0f);
// How close to zero each component of a black colour is.
constexpr float kBlackLimit = 1.1920929e-7f;

// Light-marker objects are the entities whose names begin "light".
bool isLightMarker(const char* name)
{
    // Only the first five characters count: "light_2" is a marker, and so is "lighthouse".
    return std::strncmp(name, "light", 5) == 0;
}

// For an OGRE exception the bare description is used; its what() would add the error number and
// source position to the log.
std::string describe(const std::exception& e)
{
    if (const auto* oe = dynamic_cast<const Ogre::Exception*>(&e))
        return oe->getDescription();
    return e.what();
}

// With false as second argument OGRE returns null for an unknown name instead of throwing, so
// callers test the result.
Ogre::SceneNode* findNode(Ogre::SceneManager* sm, const std::string& name)
{
    return sm->getSceneNode(name, false);
}

// Any number other than 1 and 2, 0 included, gives a point light.
Ogre::Light::LightTypes lightTypeOf(int type)
{
    switch (type) {
    case 1: return Ogre::Light::LT_DIRECTIONAL;
    case 2: return Ogre::Light::LT_SPOTLIGHT;
    default: return Ogre::Light::LT_POINT;
    }
}

// The technique a sub-entity is drawn with (technique 0 of a material that
// has not been compiled yet).
Ogre::Technique* techniqueOf(Ogre::SubEntity* sub)
{
    if (Ogre::Technique* t = sub->getTechnique())
        return t;
    const Ogre::MaterialPtr& mat = sub->getMaterial();
    return mat && mat->getNumTechniques() > 0 ? mat->getTechnique(0) : nullptr;
}

// Looks at technique 0, which need not be the one techniqueOf returns. Null when the material is
// missing or has no technique or pass, so every caller tests the result.
Ogre::Pass* firstPass(Ogre::SubEntity* sub)
{
    const Ogre::MaterialPtr& mat = sub->getMaterial();
    if (!mat || mat->getNumTechniques() == 0 || mat->getTechnique(0)->getNumPasses() == 0)
        return nullptr;
    return mat->getTechnique(0)->getPass(0);
}

// Sets a named fragment-program constant when the pass's program has it.
void setFragmentConstant(Ogre::Pass* pass, const char* name, float value)
{
    if (!pass->hasFragmentProgram())
        return;
    // The definition is looked up first because setNamedConstant throws for a name the program
    // does not have.
    Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    if (params && params->_findNamedConstantDefinition(name, false))
        params->setNamedConstant(name, value);
}

// One colour component (0 to 1) as the 8-bit value of a colour texture.
int colourByte(float component)
{
    // Clamped first, so the result stays within 0 to 255: 1.0 gives 65535 >> 8 = 255, and 0.588
    // gives 38535 >> 8 = 150. The low byte is cut off, not rounded.
    const float c = std::min(std::max(component, 0.0f), 1.0f);
    return roundToInt(c * 65535.0f) >> 8;
}

bool isBlack(const Ogre::ColourValue& c)
{
    // Alpha is not looked at, so a transparent black counts as black too.
    return std::fabs(c.r) <= kBlackLimit && std::fabs(c.g) <= kBlackLimit
        && std::fabs(c.b) <= kBlackLimit;
}

// Talks to the effects library for the scene builder. Every call is skipped
// when no library is bound, and an exception the library lets through (the
// highlight set-up can raise one) counts as a refused request.
class EffectCalls {
public:
    // The manager is borrowed and may be null; it has to outlive this object, which is therefore
    // made afresh on the stack for each use.
    explicit EffectCalls(IZelEffectManager* manager) : m_mgr(manager) {}

    explicit operator bool() const { return m_mgr != nullptr; }

    // Returns the library's answer, or 0 if there is no library or it threw. A caller that treats
    // 0 as a refusal has to test the object itself first, to tell a missing library apart. sub
    // must not be null, since the log line reads its parent.
    int apply(int kind, Ogre::SubEntity* sub, Ogre::Camera* camera, float value)
    {
        if (!m_mgr)
            return 0;
        EffectRequest request;
        request.kind = kind;
        request.subEntity = sub;
        request.camera = camera;
        request.value = value;
        try {
            return m_mgr->applyEffect(&request);
        } catch (const std::exception& e) {
            logError("effect request 0x" + hex(kind) + " on \"" + sub->getParent()->getName()
                     + "\" refused: " + describe(e));
            return 0;
        }
    }

    // The material's shadow softness (soft) or shadow brightness.
    void setShadowAttrib(Ogre::SubEntity* sub, bool soft, float value)
    {
        if (!m_mgr)
            return;
        // Only the value that is passed in gets its "has" mark, so softness and brightness are set
        // by separate calls.
        EffectAttribInfo info;
        if (soft) {
            info.hasShadowSoft = 1;
            info.shadowSoft = value;
        } else {
            info.hasShadowParam = 1;
            info.shadowParam = value;
        }
        m_mgr->setEffectAttrib(sub, &info);
    }

    // Without a library no flag is set, so callers find nothing to do.
    int flags(Ogre::SubEntity* sub) { return m_mgr ? m_mgr->getEffectFlags(sub) : 0; }

    bool attributes(Ogre::SubEntity* sub, EffectAttribInfo& info)
    {
        return m_mgr && m_mgr->getEffectAttrib(sub, &info) != 0;
    }

    // Shows a solid-colour texture of the colour on texture unit 0 of pass 0
    // of technique 0, creating the unit when the pass has none. False (and
    // the pass as it was) when the library made no texture.
    bool putColourTexture(Ogre::SubEntity* sub, const Ogre::ColourValue& colour)
    {
        Ogre::Pass* pass = firstPass(sub);
        if (!m_mgr || !pass)
            return false;
        // Remembered so that a failure takes away only a texture unit added here and not one the
        // material brought along.
        const bool created = pass->getNumTextureUnitStates() == 0;
        if (created)
            pass->createTextureUnitState();
        std::string name;
        try {
            // An exception leaves the name empty, so a library that throws and one that returns no
            // name both end in the check below.
            name = m_mgr->createColourTexture(sub, colourByte(colour.r), colourByte(colour.g),
                                              colourByte(colour.b), created ? 1 : 0);
        } catch (const std::exception& e) {
            logError("colour texture for \"" + sub->getParent()->getName() + "\": " + describe(e));
        }
        if (name.empty()) {
            // The unit count is read again after the library call, because removing unit 0 from a
            // pass without units is an error in OGRE.
            if (created && pass->getNumTextureUnitStates() > 0)
                pass->removeTextureUnitState(0);
            return false;
        }
        // The library makes its colour textures in the default group, which
        // a package's material does not see by name: the unit takes the
        // texture itself.
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
        // Looked up in the default group first and in any group after that; if neither knows the
        // name, the unit is given the name alone.
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        Ogre::TexturePtr texture = textures.getByName(name, Ogre::RGN_DEFAULT);
        if (!texture)
            texture = textures.getByName(name, Ogre::RGN_AUTODETECT);
        if (texture)
            unit->setTexture(texture);
        else
            unit->setTextureName(name, Ogre::TEX_TYPE_2D);
        return true;
    }

    void addShadowLight(Ogre::Light* light)
    {
        if (m_mgr)
            m_mgr->addShadowLight(light);
    }
    void removeShadowLight(Ogre::Light* light)
    {
        if (m_mgr)
            m_mgr->removeShadowLight(light);
    }

private:
    static std::string hex(int value)
    {
        // Eight hex digits and the closing zero fit with room to spare.
        char text[16];
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
        return text;
    }

    IZelEffectManager* m_mgr;
};

// The highlight mode requested for a record's light type (none for others).
int highlightKind(int lighttype)
{
    if (lighttype == 1)
        return EFFECT_HIGHLIGHT_1;
    if (lighttype == 2)
        return EFFECT_HIGHLIGHT_2;
    return 0;
}

// Applies one effect record to its sub-entity, in the order the looks
// build on each other: material, colour texture, highlight, texture and
// shadow values, exclusive effect, colours, shininess, glow.
void applyEffectRecord(ZelFileAccess& owner, ZelEntityEffect& rec, Ogre::SubEntity* sub)
{
    // The record is changed as well as the sub-entity: an empty material name, a type of -1 and a
    // colour texture that proved necessary are written back, so a later save or apply sees what
    // was really used.
    EffectCalls effects(owner.getEffectMgr());

    // A record without a material takes the current one's name. Otherwise the named material is
    // used, or the current one is cloned under that name: the steps below change the material
    // itself, and a clone keeps those changes away from other sub-entities that share the
    // original.
    if (rec.material.empty()) {
        rec.material = sub->getMaterialName();
    } else if (rec.material != sub->getMaterialName()) {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        Ogre::MaterialPtr mat = materials.getByName(rec.material);
        if (!mat)
            mat = sub->getMaterial()->clone(rec.material);
        sub->setMaterial(mat);
    }

    // Glow and ambient are blackened here and set again further down only if the record has a
    // colour for them, so an unset one stays black with a colour texture.
    if (rec.coltex == 1) {
        effects.putColourTexture(sub, rec.diffuse);
        owner.setEffectColor(sub, Ogre::ColourValue::ZERO, EK_SELFILLUMINATION);
        owner.setEffectColor(sub, Ogre::ColourValue::ZERO, EK_AMBIENT);
    }

    // A highlight refused at first is tried once more with a colour texture in place. coltex is
    // then set to 1, so the next run makes the texture beforehand. Testing effects first keeps a
    // missing library from looking like a refusal.
    if (const int highlight = highlightKind(rec.lighttype)) {
        if (effects && !effects.apply(highlight, sub, nullptr, 0.0f)) {
            effects.putColourTexture(sub, rec.diffuse);
            effects.apply(highlight, sub, nullptr, 0.0f);
            rec.coltex = 1;
        }
        // Fetched after the highlight request, which may have changed the technique. Only a
        // technique of exactly two passes gets the brightness, in its second pass.
        Ogre::Technique* t = techniqueOf(sub);
        if (t && t->getNumPasses() == 2)
            setFragmentConstant(t->getPass(1), "lightBri", rec.brightness);
    }

    // 0 leaves the material's own setting alone, while a negative value is raised to 0 and does
    // set it; the cast alone would turn -1 into a huge number.
    if (rec.anisotropy != 0) {
        if (Ogre::Technique* t = techniqueOf(sub))
            setPictureAnisotropy(t, static_cast<unsigned int>(std::max(rec.anisotropy, 0)));
    }
    // A softness or brightness of 0 counts as not recorded, and the library keeps its value.
    if (rec.ssoft != 0.0f)
        effects.setShadowAttrib(sub, true, rec.ssoft);
    if (rec.slight != 0.0f)
        effects.setShadowAttrib(sub, false, rec.slight);

    // -1 stands for no type chosen and becomes type 0, which asks for the first effect bit.
    if (rec.type == -1)
        rec.type = 0;
    // The type is a bit number: type 0 requests 1 and type 3 requests 8. The mask keeps the shift
    // within 0 to 31, as a shift by 32 or more is undefined.
    effects.apply(static_cast<int>(1u << (static_cast<unsigned>(rec.type) & 31u)), sub, owner.getCamera(),
                  rec.blend);

    // The colours come after the effect request so that the recorded ones have the last word. ZERO
    // has alpha 0 as well, so an opaque black (0, 0, 0, 1) differs from it and is applied, whereas
    // an all-zero colour leaves the material as it is.
    if (rec.emissive != Ogre::ColourValue::ZERO)
        owner.setEffectColor(sub, rec.emissive, EK_SELFILLUMINATION);
    if (rec.diffuse != Ogre::ColourValue::ZERO)
        owner.setEffectColor(sub, rec.diffuse, EK_DIFFUSE);
    if (rec.ambient != Ogre::ColourValue::ZERO)
        owner.setEffectColor(sub, rec.ambient, EK_AMBIENT);
    if (rec.specular != Ogre::ColourValue::ZERO)
        owner.setEffectColor(sub, rec.specular, EK_SPECULAR);

    // Set on the technique in use only, whereas setEffectColor changes all techniques of the
    // material.
    if (rec.shininess != 0.0f) {
        if (Ogre::Technique* t = techniqueOf(sub))
            t->setShininess(rec.shininess);
    }
    if (rec.halo)
        effects.apply(EFFECT_GLOW, sub, nullptr, 0.0f);
}

} // namespace

// ---- Material colours and values ----------------------------------------------------

void ZelFileAccess::setEffectColor(Ogre::SubEntity* sub, Ogre::ColourValue colour, EFFECTKIND kind)
{
    // The colour goes into all techniques, so it holds whichever one OGRE picks. It changes the
    // material and not the sub-entity: everything else drawn with the same material changes too. A
    // kind that is not a colour does nothing.
    if (!sub || !sub->getMaterial())
        return;
    const Ogre::MaterialPtr& mat = sub->getMaterial();
    for (unsigned short i = 0; i < mat->getNumTechniques(); ++i) {
        Ogre::Technique* t = mat->getTechnique(i);
        switch (kind) {
        case EK_SELFILLUMINATION: t->setSelfIllumination(colour); break;
        case EK_AMBIENT: t->setAmbient(colour); break;
        case EK_DIFFUSE: t->setDiffuse(colour); break;
        case EK_SPECULAR: t->setSpecular(colour); break;
        default: break;
        }
    }
}

void ZelFileAccess::setEffectValue(Ogre::SubEntity* sub, float value, EFFECTKIND kind)
{
    if (!sub || !sub->getMaterial())
        return;
    const Ogre::MaterialPtr& mat = sub->getMaterial();
    for (unsigned short i = 0; i < mat->getNumTechniques(); ++i) {
        Ogre::Technique* t = mat->getTechnique(i);
        // Anisotropy is cut to a whole number, so 4.7 sets 4; zero, negative values and NaN set 0.
        // Kinds other than these two are ignored.
        if (kind == EK_SHININESS)
            t->setShininess(value);
        else if (kind == EK_ANISOTROPY)
            setPictureAnisotropy(t, value > 0.0f ? static_cast<unsigned int>(value) : 0u);
    }
}

// The scene effects are built anew from the same manager, so the two never refer to different
// libraries.
void ZelFileAccess::setEffectMgr(IZelEffectManager* manager)
{
    m_effectMgr = manager;
    setSceneEffects(makeSceneEffects(manager));
}

// ============================================================================
// Cameras, objects and lights
// ============================================================================

bool ZelFileAccess::createScene(Ogre::SceneManager* sm, Ogre::RenderWindow*)
{
    // Cameras come first, then objects, then lights. Lights have to follow the objects because
    // each hangs under the node of the marker object that shares its name. A record that cannot be
    // built is logged and skipped; false is returned only without a scene manager.
    if (!sm)
        return false;

    for (ZelCamera* rec : m_model.records.cameras) {
        if (!rec->name[0]) {
            logError("a camera without name is not created");
            continue;
        }
        // A camera that exists already is reused and takes the record's values; the clean-up below
        // destroys only a camera created in this round.
        const bool existed = sm->hasCamera(rec->name);
        Ogre::Camera* cam = nullptr;
        try {
            cam = existed ? sm->getCamera(rec->name) : sm->createCamera(rec->name);
            cam->setFOVy(Ogre::Radian(rec->fovY));
            float nearClip = rec->nearClip;
            // Written as a negation so that NaN is caught along with 0 and negative values; OGRE
            // throws for a near distance that is not above 0, and the camera would be lost.
            if (!(nearClip > 0.0f)) {
                logError("camera \"" + std::string(rec->name) + "\": near clip distance "
                         + std::to_string(nearClip) + " is not above 0; "
                         + std::to_string(kDefaultNearClip) + " is used");
                nearClip = kDefaultNearClip;
            }
            cam->setNearClipDistance(nearClip);
            cam->setFarClipDistance(rec->farClip);
        } catch (const std::exception& e) {
            logError("camera \"" + std::string(rec->name) + "\" not created: " + describe(e));
            if (cam && !existed)
                sm->destroyCamera(cam);
            continue;
        }
        // createNode leaves the object to its caller when it fails, so a new camera is destroyed
        // here rather than left in the scene without a node.
        if (!createNode(sm, rec->name, rec->parent, rec->position, rec->orientation, rec->scale,
                        rec->animation.get(), cam)
            && !existed)
            sm->destroyCamera(cam);
    }

    // The objects whose product the open puts in place from a package on
    // disk show their placeholder only until then: no picture for it.
    const std::vector<std::string> replacedNow = objectsWithPackageHere(m_model.records.resources.view());
    for (ZelEntityNode* node : m_model.records.entities) {
        ZelEntityFix* rec = node->entity.get();
        if (!rec)
            continue;
        if (!rec->name[0]) {
            logError("an object without name is not created");
            continue;
        }
        // An object that is there already is kept as it is, neither moved nor rebuilt.
        if (sm->hasEntity(rec->name))
            continue;
        const bool marker = isLightMarker(rec->name);
        // Markers load their own mesh right away; all other objects are created with the
        // placeholder mesh, which is replaced when the product arrives.
        const char* mesh = marker ? rec->meshFile : kDownloadPlaceholderMesh;
        const bool pictureless =
            !marker && std::find(replacedNow.begin(), replacedNow.end(), rec->name) != replacedNow.end();
        Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
        // Asked before the entity is created, since afterwards a mesh that failed to load looks
        // the same as one that was known before. Only a mesh added by this attempt is removed.
        const bool meshKnown = meshes.resourceExists(mesh);
        Ogre::Entity* entity = nullptr;
        try {
            entity = pictureless ? createPlaceholderWithoutPicture(sm, rec->name) : sm->createEntity(rec->name, mesh);
            entity->setCastShadows(rec->castShadows);
        } catch (const std::exception& e) {
            logError("object \"" + std::string(rec->name) + "\" with mesh \"" + mesh
                     + "\" not created: " + describe(e));
            // Set when the entity was made but a later call threw; without this it would keep its
            // name and block another attempt.
            if (entity)
                sm->destroyEntity(entity);
            // OGRE keeps the mesh it could not load; forget it, so that the
            // mesh loads once a location holds it.
            if (!meshKnown && meshes.resourceExists(mesh))
                meshes.remove(mesh, Ogre::RGN_AUTODETECT);
            continue;
        }
        if (!createNode(sm, rec->name, rec->parent, rec->position, rec->orientation, rec->scale,
                        node->animation.get(), entity))
            sm->destroyEntity(entity);
    }

    EffectCalls effects(m_effectMgr);
    for (ZelLight* rec : m_model.records.lights) {
        if (!rec->name[0] || !rec->nodeName[0]) {
            logError("a light without name or node name is not created");
            continue;
        }
        if (sm->hasLight(rec->name)) {
            // A name used twice: the first light of the name stays, the
            // repeat is left out and the lights after it are still built.
            logError("light \"" + std::string(rec->name) + "\" exists already; this one is skipped");
            continue;
        }
        Ogre::Light* light = nullptr;
        try {
            light = sm->createLight(rec->name);
            // The library knows the light from here on, so any failure below has to withdraw it
            // again.
            effects.addShadowLight(light);
            light->setType(lightTypeOf(rec->type));
            // Every light holds the angles of its record (a point or
            // directional light does not shine by them and keeps none of its
            // own, so that a save writes back what was read, not OGRE's
            // default cone).
            light->setSpotlightRange(Ogre::Degree(rec->innerAngle), Ogre::Degree(rec->outerAngle), 1.0f);
            light->setVisible(rec->on);
            light->setCastShadows(rec->castShadows);
            light->setDiffuseColour(rec->diffuse);
            light->setSpecularColour(rec->specular);
            // With a range of 0 the attenuation is not set, and OGRE's default stays in force.
            if (rec->range != 0.0f)
                light->setAttenuation(rec->range, rec->constant, rec->linear, rec->quadratic);
            // A light without a marker node of its name is still created but hangs on no node.
            if (Ogre::SceneNode* marker = findNode(sm, rec->name)) {
                // OGRE throws if the node name is taken; the handler below then takes the light
                // away again.
                Ogre::SceneNode* holder = marker->createChildSceneNode(
                    rec->nodeName, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
                // The marker and everything under it is hidden before the
                // light joins its new node.
                marker->setVisible(false, true);
                holder->attachObject(light);
            }
        } catch (const std::exception& e) {
            logError("light \"" + std::string(rec->name) + "\" not created: " + describe(e));
            if (light) {
                // Withdrawn before it is destroyed, otherwise the library would keep a pointer to
                // a light that no longer exists.
                effects.removeShadowLight(light);
                sm->destroyLight(light);
            }
        }
    }

    // Done after the loop, once the scene has light records of its own; without any, "mainlight"
    // is not touched.
    if (!m_model.records.lights.empty() && sm->hasLight("mainlight"))
        sm->getLight("mainlight")->setVisible(false);
    return true;
}

// Finds or makes the node, places it, attaches the object and adds the animation. It returns false
// with the scene as it was if the node cannot be had; the object then still belongs to the caller.
// An animation that fails is only logged, and the result is true all the same.
bool ZelFileAccess::createNode(Ogre::SceneManager* sm, const char* name, const char* parent,
                               Ogre::Vector3 position, Ogre::Quaternion orientation,
                               Ogre::Vector3 scale, ZelNodeAnimation* animation,
                               Ogre::MovableObject* object)
{
    if (!sm || !name || !name[0])
        return false;
    // These two note what this call has made, so that the handler destroys just that and no node
    // that was there before.
    Ogre::SceneNode* madeParent = nullptr;
    Ogre::SceneNode* madeNode = nullptr;
    Ogre::SceneNode* node = nullptr;
    try {
        // Without a parent an existing node is reused. This lets a child be read before its
        // parent: the child makes the parent's node under the root, and the parent's own record
        // later finds that node and gives it its place.
        if (!parent || !parent[0]) {
            node = findNode(sm, name);
            if (!node)
                node = madeNode = sm->getRootSceneNode()->createChildSceneNode(name);
        } else {
            Ogre::SceneNode* parentNode = findNode(sm, parent);
            if (!parentNode)
                parentNode = madeParent = sm->getRootSceneNode()->createChildSceneNode(parent);
            // Under a parent the node must be new; if the name is taken OGRE throws, and the call
            // fails.
            node = madeNode = parentNode->createChildSceneNode(name);
        }
        // Can happen with a camera that existed before. Throwing here sends the case through the
        // same clean-up as a failed node, before any node has been moved.
        if (object && object->isAttached() && object->getParentSceneNode() != node)
            OGRE_EXCEPT(Ogre::Exception::ERR_DUPLICATE_ITEM,
                        "\"" + object->getName() + "\" is already attached to node \""
                            + object->getParentSceneNode()->getName() + "\"",
                        "ZelFileAccess::createNode");
    } catch (const std::exception& e) {
        logError("node \"" + std::string(name) + "\" not created: " + describe(e));
        // The child goes before the parent it hangs on.
        if (madeNode)
            sm->destroySceneNode(madeNode);
        if (madeParent)
            sm->destroySceneNode(madeParent);
        return false;
    }

    // Reached only when nothing can fail over the node any more, so a reused node keeps its old
    // place if the call fails.
    node->setPosition(position);
    node->setOrientation(orientation);
    node->setScale(scale);
    if (object && !object->isAttached())
        node->attachObject(object);

    if (animation) {
        const std::string animName = animation->name;
        Ogre::Animation* made = nullptr;
        try {
            // If the name is known, the existing animation is kept and gets no track for this
            // node; made then stays null, and the handler leaves that animation alone.
            if (!sm->hasAnimation(animName)) {
                made = sm->createAnimation(animName, animation->length);
                made->setInterpolationMode(Ogre::Animation::IM_SPLINE);
                Ogre::NodeAnimationTrack* track = made->createNodeTrack(0, node);
                for (const ZelNodeKey& key : animation->keys) {
                    // Each key carries a time, a translation and a rotation; the scale is not
                    // animated.
                    Ogre::TransformKeyFrame* frame = track->createNodeKeyFrame(key.time);
                    frame->setTranslate(key.translate);
                    frame->setRotation(key.rotation);
                }
            }
            // Comes after the animation, as OGRE needs that to exist for the state. The state is
            // set to loop or not but is not switched on here.
            if (!sm->hasAnimationState(animName))
                sm->createAnimationState(animName)->setLoop(animation->loop);
        } catch (const std::exception& e) {
            logError("animation \"" + animName + "\" of \"" + std::string(name)
                     + "\" not created: " + describe(e));
            if (made)
                sm->destroyAnimation(animName);
        }
    }
    return true;
}

// ============================================================================
// Effects
// ============================================================================

bool ZelFileAccess::createEffect(Ogre::SceneManager* given, OwnedList<ZelEntityEffect>& records)
{
    // The other overload works on plain pointers and erases those it drops. For the model's own
    // list it has removed the records already; for any other list the records missing from kept
    // are removed here.
    std::vector<ZelEntityEffect*> kept = records.view();
    const bool done = createEffect(given, kept);
    if (&records != &m_model.records.effects)
        records.removeIf([&](ZelEntityEffect* rec) {
            return std::find(kept.begin(), kept.end(), rec) == kept.end();
        });
    return done;
}

bool ZelFileAccess::createEffect(Ogre::SceneManager* given, std::vector<ZelEntityEffect*>& records)
{
    // The stored scene manager goes before the one passed in; given is used only when none is
    // stored.
    Ogre::SceneManager* sm = m_sceneMgr ? m_sceneMgr : given;
    if (!sm)
        return false;
    bool dropped = false;
    // The index advances only when a record stays, because erasing moves the next record into the
    // current position.
    for (std::size_t i = 0; i < records.size();) {
        ZelEntityEffect* rec = records[i];
        Ogre::Entity* entity = sm->hasEntity(rec->name) ? sm->getEntity(rec->name) : nullptr;
        if (entity && entity->getMesh()->getName() == kDownloadPlaceholderMesh) {
            ++i;   // applied once the product replaces the placeholder
            continue;
        }
        // The record's object is gone or has no such sub-entity, for instance index 2 on a mesh
        // with two. The negative test comes first because the cast would hide the sign.
        if (!entity || rec->index < 0
            || static_cast<std::size_t>(rec->index) >= entity->getNumSubEntities()) {
            // Taken out of the vector first, since the model may free the record; rec must not be
            // used after that.
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
            m_model.records.effects.remove(rec);
            dropped = true;
            continue;
        }
        Ogre::SubEntity* sub = entity->getSubEntity(static_cast<std::size_t>(rec->index));
        try {
            applyEffectRecord(*this, *rec, sub);
        } catch (const std::exception& e) {
            // A record that could not be applied stays in the list and in the model; only the
            // attempt is logged.
            logError("effect of \"" + rec->name + "\" sub-entity " + std::to_string(rec->index)
                     + " not applied: " + describe(e));
        }
        ++i;
    }
    // Once after the loop, and only if records went, instead of after every drop.
    if (dropped)
        rebuildSharedMaterials();
    return true;
}

bool ZelFileAccess::createSingleEffect(std::string name)
{
    // Gathered into a vector of its own before anything is applied, because createEffect may
    // remove records from the very list walked here.
    std::vector<ZelEntityEffect*> records;
    for (ZelEntityEffect* rec : m_model.records.effects)
        if (rec->name == name)
            records.push_back(rec);
    // False means that no record has this name; whether the effects could be applied is not
    // reported.
    if (records.empty())
        return false;
    createEffect(m_sceneMgr, records);
    return true;
}

bool ZelFileAccess::setImprotSceneEffect(Ogre::SceneManager* given)
{
    // Here the manager passed in goes first, the other way round from createEffect.
    Ogre::SceneManager* sm = given ? given : m_sceneMgr;
    if (!sm)
        return false;
    EffectCalls effects(m_effectMgr);
    if (!effects)
        return false;
    for (const ZelEntityNode* node : m_model.records.entities) {
        if (!node->entity)
            continue;
        const std::string name = node->entity->name;
        if (!sm->hasEntity(name))
            continue;
        Ogre::Entity* entity = sm->getEntity(name);
        for (std::size_t j = 0; j < entity->getNumSubEntities(); ++j) {
            Ogre::SubEntity* sub = entity->getSubEntity(j);
            // Only sub-entities the library reports as having no highlight or no effect get the
            // imported look; the others keep theirs.
            if (!(effects.flags(sub) & (EFFECT_NO_HIGHLIGHT | EFFECT_NO_EFFECT)))
                continue;
            try {
                EffectAttribInfo info;
                // The result is not needed: if the library has no attributes, info keeps the
                // values it was constructed with.
                effects.attributes(sub, info);
                Ogre::ColourValue colour = info.diffuse;
                int colourTexture = -1;
                Ogre::Pass* pass = firstPass(sub);
                // Only a pass without any texture gets a colour texture. A black diffuse is
                // replaced by the grey first, otherwise the object would show as plain black.
                if (pass && pass->getNumTextureUnitStates() == 0) {
                    if (isBlack(colour))
                        colour = kImportedGrey;
                    if (effects.putColourTexture(sub, colour))
                        colourTexture = 1;
                }
                // Requested after the colour texture is in place, since the library can refuse a
                // highlight without one, as applyEffectRecord shows.
                effects.apply(EFFECT_HIGHLIGHT_1, sub, nullptr, 0.0f);
                setEffectColor(sub, kImportedGlow, EK_SELFILLUMINATION);
                if (Ogre::Pass* p = firstPass(sub))
                    p->setSelfIllumination(kImportedGlow);
                // Read at the end, so that a texture unit created above is taken into account;
                // without a unit it stays 0.
                int anisotropy = 0;
                if (Ogre::Pass* p = firstPass(sub); p && p->getNumTextureUnitStates() > 0)
                    anisotropy = static_cast<int>(p->getTextureUnitState(0)->getTextureAnisotropy());
                // Recorded after the look has been applied, so an exception before this point
                // leaves no new record for the sub-entity.
                m_model.records.setEffect(name, std::string(), static_cast<int>(j), -1, 1, info.blend,
                                    info.shininess, info.lightBri, anisotropy, colourTexture,
                                    kImportedGlow, colour, info.ambient, info.specular);
            } catch (const std::exception& e) {
                logError("imported look of \"" + name + "\" sub-entity " + std::to_string(j)
                         + " not applied: " + describe(e));
            }
        }
    }
    return true;
}

} // namespace ZelCore
