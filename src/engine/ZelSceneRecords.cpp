/*
 * Keeps a scene's objects, effects, lights, cameras and resources as records, and updates them
 * from live Ogre objects, edited values and finished downloads. Records are looked up by name with
 * linear searches over lists that own them, so a pointer handed out lasts until its record is
 * removed or the model is cleared. A finished download enters through updateResource, which can go
 * on to addEntity, which in turn tries updateEntityTransform first so that a known object is
 * refreshed rather than recorded twice. While sceneManager is null, the steps that fetch live
 * entities by name are skipped.
 */
#include "ZelSceneRecords.h"

#include "InsidePath.h"
#include "ZelSceneLog.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace ZelCore {

namespace {

// Destroys the first record of the list that matches and removes it.
template <class T, class Match>
void destroyFirst(OwnedList<T>& list, Match match)
{
    // Later records with the same name stay in the list, and no match leaves it unchanged. Erasing
    // destroys the record, so pointers to it dangle afterwards.
    auto it = std::find_if(list.begin(), list.end(), match);
    if (it != list.end())
        list.erase(it);
}

// The colours that are given (not ZERO) replace the record's.
void takeGivenColours(ZelEntityEffect* e, const Ogre::ColourValue& emissive,
                      const Ogre::ColourValue& diffuse, const Ogre::ColourValue& ambient,
                      const Ogre::ColourValue& specular)
{
    // The comparison includes alpha: opaque black (0, 0, 0, 1) differs from ZERO (0, 0, 0, 0) and
    // therefore counts as given.
    if (emissive != Ogre::ColourValue::ZERO)
        e->emissive = emissive;
    if (diffuse != Ogre::ColourValue::ZERO)
        e->diffuse = diffuse;
    if (ambient != Ogre::ColourValue::ZERO)
        e->ambient = ambient;
    if (specular != Ogre::ColourValue::ZERO)
        e->specular = specular;
}

// The values a record and a snapshot share, in either direction.
template <class From, class To>
void copySharedEffectValues(const From& from, To& to)
{
    // The look carries seven values and the lines below nine, which makes the 16 fields of the
    // snapshot. The record has 18, the other two being name and clone.
    copyEffectLook(from, to);
    to.index = from.index;
    to.material = from.material;
    to.type = from.type;
    to.blend = from.blend;
    to.coltex = from.coltex;
    to.emissive = from.emissive;
    to.diffuse = from.diffuse;
    to.ambient = from.ambient;
    to.specular = from.specular;
}

} // namespace

void copyEffectValues(const OSM_Effect_Info& from, ZelEntityEffect& to)
{
    copySharedEffectValues(from, to);
}

void copyEffectValues(const ZelEntityEffect& from, OSM_Effect_Info& to)
{
    copySharedEffectValues(from, to);
}

ZelSceneInfo::~ZelSceneInfo()
{
    clear();
}

void ZelSceneInfo::clear()
{
    version.clear();
    filePath.clear();
    sceneName.clear();
    // The model does not own the scene manager, so the pointer is dropped without destroying
    // anything.
    sceneManager = nullptr;
    selfIllumination = ambient = diffuse = specular = Ogre::ColourValue::ZERO;
    lights.clear();
    entities.clear();
    cameras.clear();
    resources.clear();
    effects.clear();
}

ZelEntityNode* ZelSceneInfo::findEntity(const std::string& name) const
{
    // Records without an entity part are skipped, so callers may use the entity of a returned
    // record without testing it.
    for (ZelEntityNode* node : entities)
        if (node && node->entity && name == node->entity->name)
            return node;
    return nullptr;
}

ZelSingleResource* ZelSceneInfo::findResource(const std::string& name) const
{
    for (ZelSingleResource* res : resources)
        if (name == res->name)
            return res;
    return nullptr;
}

bool ZelSceneInfo::addEntity(Ogre::Entity* entity)
{
    if (!entity)
        return false;
    Ogre::SceneNode* node = entity->getParentSceneNode();
    // With a parent node the search goes by the node's name and refreshes the record found. A
    // detached entity is searched by its own name, and an existing record stays as it is. New
    // records are stored under the entity's name, so recognising one later relies on node and
    // entity sharing that name.
    if (node ? updateEntityTransform(node) : findEntity(entity->getName()) != nullptr)
        return false;

    auto fix = std::make_unique<ZelEntityFix>();
    // A name that does not fit is logged, but the object is still recorded under the shortened
    // name.
    if (!setNameCut(fix->name, entity->getName()))
        SceneLog::critical("ERROR:entity name too long, cut: " + entity->getName());
    if (entity->getMesh())
        setNameCut(fix->meshFile, entity->getMesh()->getName());
    fix->visible = entity->getVisible();
    fix->castShadows = entity->getCastShadows();
    fix->receiveShadows = false;
    // A detached entity keeps the record's defaults: position and scale zero, orientation
    // identity.
    if (node) {
        fix->position = node->getPosition();
        fix->orientation = node->getOrientation();
        fix->scale = node->getScale();
    }
    auto record = std::make_unique<ZelEntityNode>();
    record->entity = std::move(fix);
    entities.push_back(std::move(record));
    return true;
}

bool ZelSceneInfo::updateEntityTransform(Ogre::Node* node)
{
    if (!node)
        return false;
    ZelEntityNode* record = findEntity(node->getName());
    if (!record)
        return false;
    record->entity->position = node->getPosition();
    record->entity->orientation = node->getOrientation();
    record->entity->scale = node->getScale();
    // The shadow flag belongs to the entity, not the node, so the entity is fetched by the node's
    // name. The hasEntity test comes first because getEntity throws for an unknown name.
    if (sceneManager && sceneManager->hasEntity(node->getName()))
        record->entity->castShadows = sceneManager->getEntity(node->getName())->getCastShadows();
    return true;
}

bool ZelSceneInfo::removeEntity(std::string name)
{
    // The result is true even when no record matched; removeLight and removeCamera behave the same
    // way.
    destroyFirst(entities, [&](ZelEntityNode* n) { return n->entity && name == n->entity->name; });
    return true;
}

std::vector<ZelEntityEffect*> ZelSceneInfo::findEffects(std::string name, int index)
{
    std::vector<ZelEntityEffect*> found;
    // Index -1 is a wildcard here, whereas setEffect and getEffectInfo compare it like any other
    // index.
    for (ZelEntityEffect* e : effects)
        if (e->name == name && (index == -1 || e->index == index))
            found.push_back(e);
    return found;
}

std::string ZelSceneInfo::setEffect(std::string name, std::string material, int index, int type,
                                    int lighttype, float blend, float shininess, float brightness,
                                    int anisotropy, int coltex, Ogre::ColourValue emissive,
                                    Ogre::ColourValue diffuseColour, Ogre::ColourValue ambientColour,
                                    Ogre::ColourValue specularColour)
{
    // For an existing record, an empty material, a zero number, a ZERO colour or -1 means "keep".
    // With blend 0.5 and shininess 20 stored, a call giving blend 0 and shininess 30 leaves 0.5
    // and 30.
    for (ZelEntityEffect* e : effects) {
        if (e->name != name || e->index != index)
            continue;
        if (!material.empty())
            e->material = material;
        if (blend != 0.0f)
            e->blend = blend;
        if (shininess != 0.0f)
            e->shininess = shininess;
        if (brightness != 0.0f)
            e->brightness = brightness;
        if (anisotropy != 0)
            e->anisotropy = anisotropy;
        // These three selectors use -1 for "keep", so 0 can be set as a real value.
        if (coltex != -1)
            e->coltex = coltex;
        if (lighttype != -1)
            e->lighttype = lighttype;
        if (type != -1)
            e->type = type;
        takeGivenColours(e, emissive, diffuseColour, ambientColour, specularColour);
        // When no material was given, this is the name the record already had.
        return e->material;
    }
    // A new record has nothing to keep, so most arguments are stored as they come: brightness 0
    // replaces the default 1, and type -1 is stored as -1.
    addEffect(name, material, index, type, lighttype, blend, shininess, brightness, anisotropy,
              coltex, emissive, diffuseColour, ambientColour, specularColour);
    return material;
}

bool ZelSceneInfo::addEffect(std::string name, std::string material, int index, int type,
                             int lighttype, float blend, float shininess, float brightness,
                             int anisotropy, int coltex, Ogre::ColourValue emissive,
                             Ogre::ColourValue diffuseColour, Ogre::ColourValue ambientColour,
                             Ogre::ColourValue specularColour)
{
    // No search for an existing (name, index) is made here. A direct second call adds another
    // record, while setEffect and getEffectInfo go on using the first one in the list.
    auto owned = std::make_unique<ZelEntityEffect>();
    ZelEntityEffect* e = owned.get();
    e->name = name;
    e->material = material;
    e->index = index;
    e->type = type;
    e->blend = blend;
    e->shininess = shininess;
    e->brightness = brightness;
    e->anisotropy = anisotropy;
    e->coltex = coltex;
    // Here -1 leaves the default light type 0 in place.
    if (lighttype != -1)
        e->lighttype = lighttype;
    takeGivenColours(e, emissive, diffuseColour, ambientColour, specularColour);
    effects.push_back(std::move(owned));
    return true;
}

bool ZelSceneInfo::removeEffects(std::string name, int /*index*/)
{
    // The name is held by value, so a caller may pass a record's own name: the copy outlives the
    // records destroyed during the comparison.
    effects.removeIf([&](ZelEntityEffect* e) { return e->name == name; });
    return true;
}

bool ZelSceneInfo::getEffectInfo(std::string name, int index, OSM_Effect_Info* info)
{
    if (!info)
        return false;
    for (ZelEntityEffect* e : effects) {
        if (e->name != name || e->index != index)
            continue;
        copyEffectValues(*e, *info);
        return true;
    }
    // Without a match the caller's snapshot is left untouched.
    return false;
}

bool ZelSceneInfo::removeLight(std::string name)
{
    destroyFirst(lights, [&](ZelLight* l) { return name == l->name; });
    return true;
}

bool ZelSceneInfo::removeCamera(std::string name)
{
    destroyFirst(cameras, [&](ZelCamera* c) { return name == c->name; });
    return true;
}

namespace {

// The folder a finished download is recorded under: the last folder name of
// its address, or the local folder when the address names none (or names
// one that is not a plain relative folder).
std::string downloadFolder(const SDownLoadedQueue& d)
{
    const std::string& url = d.url;
    std::string segment;
    const std::size_t last = url.rfind('/');
    if (last == std::string::npos) {
        segment = url;
    } else {
        // For "a/b/Mesh/chair.zip" last is 8 and prev is 3, so four characters from position 4
        // give "Mesh". The test for 0 matters because last - 1 would wrap around and search the
        // whole text: "/x" would then yield "x", a file name, instead of an empty folder.
        const std::size_t prev = last == 0 ? std::string::npos : url.rfind('/', last - 1);
        const std::size_t from = prev == std::string::npos ? 0 : prev + 1;
        segment = url.substr(from, last - from);
    }
    if (!ZelPlatform::isPathInsideFolder(segment) || !nameFits(segment, kLongNameStored))
        return d.folder;
    return segment;
}

} // namespace

bool ZelSceneInfo::updateResource(SDownLoadedQueue* download)
{
    if (!download)
        return false;
    const std::string folder = downloadFolder(*download);

    if (ZelSingleResource* res = findResource(download->fileName)) {
        // Just the first entity name of the download is merged, and one already listed is not
        // added again.
        if (download->kind == DATA_MODEL && !download->entityNames.empty()
            && std::find(res->entityNames.begin(), res->entityNames.end(),
                         download->entityNames.front()) == res->entityNames.end()) {
            res->entityNames.push_back(download->entityNames.front());
            // An empty mesh name is added when none came with the download, so that both lists
            // keep equal length and matching positions.
            res->meshNames.push_back(download->meshNames.empty() ? std::string()
                                                                 : download->meshNames.front());
        }
        res->present = true;
        res->loaded = true;
        // The length test in downloadFolder covers the name taken from the address, not the local
        // folder it falls back on, so storing can still fail here. That is logged and the update
        // continues.
        if (!setName(res->path, folder))
            SceneLog::critical("ERROR:download folder does not fit: " + folder);
        res->resourceText = download->resourceText;
        return true;
    }

    auto res = std::make_unique<ZelSingleResource>();
    // The name is refused rather than cut, since findResource compares the full file name and
    // would not find a shortened one. The unfinished record is freed on return, so false covers
    // this failure as well as a newly added resource.
    if (!setName(res->name, download->fileName)) {
        SceneLog::critical("ERROR:downloaded file name too long: " + download->fileName);
        return false;
    }
    res->entityNames = download->entityNames;
    res->meshNames = download->meshNames;
    res->present = true;
    res->loaded = true;
    setName(res->path, folder);
    res->resourceText = download->resourceText;
    resources.push_back(std::move(res));
    // The first placeholder is recorded too if it exists in the scene; if it already has a record,
    // addEntity just refreshes it.
    if (!download->entityNames.empty() && sceneManager
        && sceneManager->hasEntity(download->entityNames.front()))
        addEntity(sceneManager->getEntity(download->entityNames.front()));
    return false;
}

void ZelSceneInfo::getLightInfo(Ogre::Light* light, OSM_Light_Info* info)
{
    // If either pointer is null, the snapshot keeps its previous values.
    if (!light || !info)
        return;
    info->type = static_cast<int>(light->getType());
    info->shadowFarClipDistance = light->getShadowFarClipDistance();
    info->shadowFarDistance = light->getShadowFarDistance();
    info->shadowNearClipDistance = light->getShadowNearClipDistance();
    info->visible = light->getVisible();
    info->castShadows = light->getCastShadows();
    info->diffuse = light->getDiffuseColour();
    info->specular = light->getSpecularColour();
    info->rangeCopy = light->getAttenuationRange();
    // Angles are in radians here but in degrees in ZelLight, so moving values between the two
    // needs a conversion.
    info->innerAngle = light->getSpotlightInnerAngle().valueRadians();
    info->outerAngle = light->getSpotlightOuterAngle().valueRadians();
    info->range = light->getAttenuationRange();
    info->constant = light->getAttenuationConstant();
    info->linear = light->getAttenuationLinear();
    info->quadratic = light->getAttenuationQuadric();
}

} // namespace ZelCore
