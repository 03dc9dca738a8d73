// The scene model: the in-memory form of a scene file. Every record is a
// plain structure owned by the ZelSceneInfo list (OwnedList) that holds it. Names are UTF-8 in memory; the fixed-size name fields are sized
// so that every name that fits the stored format fits (ZelSceneText.h).
#pragma once

#include "FieldCount.h"
#include "OwnedList.h"
#include "ProductKind.h"
#include "ZelSceneText.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class Entity;
class Light;
class Node;
class SceneManager;
} // namespace Ogre

// Material property selector of the scene-wide colours and the effect editing.
enum EFFECTKIND {
    EK_SELFILLUMINATION = 0,
    EK_AMBIENT = 1,
    EK_DIFFUSE = 2,
    EK_SPECULAR = 3,
    EK_SHININESS = 4,
    EK_ANISOTROPY = 5,
};

// One pending product file of the download queue: the placeholders waiting
// for it and where it comes from.
struct SDownLoadedQueue {
    std::vector<std::string> entityNames;  // placeholder entities, one per placed copy
    std::vector<std::string> meshNames;    // mesh to put in place of each placeholder
    std::string fileName;                  // the product's file name
    std::string folder;                    // local folder, e.g. "Module/Mesh/"
    int subIndex = 0;                      // sub-entity showing a dropped picture
    DataAttribute kind = DATA_NONE;
    std::string url;                       // address on the online service
    std::string resourceText;              // e.g. a picture's size "100x50"
    std::string serverPath;                // the folder the service reported for the file
    bool housePackage = false;             // the house's own package, beside the scene file
};

// Undo snapshot of one sub-entity's material and effect state.
struct OSM_Effect_Info {
    int index = 0;
    int type = 0;
    int lighttype = 0;
    float blend = 0.0f;
    float shininess = 0.0f;
    int coltex = -1;
    std::string material;
    Ogre::ColourValue emissive = Ogre::ColourValue::ZERO;
    Ogre::ColourValue diffuse = Ogre::ColourValue::ZERO;
    Ogre::ColourValue ambient = Ogre::ColourValue::ZERO;
    Ogre::ColourValue specular = Ogre::ColourValue::ZERO;
    float brightness = 1.0f;
    bool halo = false;
    int anisotropy = 1;
    float ssoft = 0.0f;
    float slight = 0.0f;
};
// A new field: copy it in ZelCore::copyEffectValues (below), set it in
// tests/scenefile/effect_copy_test.cpp, then count it here.
static_assert(fieldCount<OSM_Effect_Info>() == 16, "every field of the effect snapshot is copied by copyEffectValues");

// Undo snapshot of one light's state.
struct OSM_Light_Info {
    int type = 0;
    float shadowFarClipDistance = 0.0f;
    float shadowFarDistance = 0.0f;
    float shadowNearClipDistance = 0.0f;
    bool visible = true;
    bool castShadows = false;
    Ogre::ColourValue diffuse = Ogre::ColourValue::White;
    Ogre::ColourValue specular = Ogre::ColourValue::White;
    double rangeCopy = 0.0;
    float innerAngle = 0.0f;   // radians
    float outerAngle = 0.0f;   // radians
    double range = 0.0;
    double constant = 0.0;
    double linear = 0.0;
    double quadratic = 0.0;
};

namespace ZelCore {

// One product package, module or picture the scene needs.
struct ZelSingleResource {
    char name[kFileNameRoom] = {};   // file name with extension
    char path[kLongNameRoom] = {};   // folder relative to the program folder, e.g. "Module/Mesh/"
    bool present = false;            // the file is on disk
    bool loaded = false;             // its models replaced the placeholders
    std::vector<std::string> entityNames;
    std::vector<std::string> meshNames;   // parallel to entityNames
    std::string resourceText;        // a picture's size, "100x50"; not stored in files
    bool noPath = false;             // the file lies in the house's own folder
};

// Kind bits of a placed object.
enum : std::uint32_t {
    ENTITY_READ = 0x1,
    ENTITY_BILLBOARD = 0x2,
    ENTITY_DESCRIPTION = 0x4,
};

// One placed object.
class ZelEntityFix {
public:
    ZelEntityFix() = default;
    virtual ~ZelEntityFix() = default;

    char name[kLongNameRoom] = {};       // entity and scene node name
    char meshFile[kLongNameRoom] = {};   // mesh file name
    char parent[kLongNameRoom] = {};     // parent scene node; empty for none
    bool visible = false;
    bool castShadows = false;
    bool receiveShadows = false;
    std::uint32_t flags = 0;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale = Ogre::Vector3::ZERO;
};

class ZelEntityBillBoard : public ZelEntityFix {};
class ZelEntityDes : public ZelEntityFix {};
class ZelEntityDesWithBillBoard : public ZelEntityFix {};

// One key frame of a node animation.
struct ZelNodeKey {
    float time = 0.0f;
    Ogre::Vector3 translate = Ogre::Vector3::ZERO;
    Ogre::Quaternion rotation = Ogre::Quaternion(0, 0, 0, 0);
    Ogre::Vector3 scale = Ogre::Vector3::ZERO;
};

struct ZelNodeAnimation {
    char name[kShortNameRoom] = {};
    bool loop = false;
    float length = 0.0f;
    std::vector<ZelNodeKey> keys;
};

// A placed object with its (never used) node animation.
struct ZelEntityNode {
    std::unique_ptr<ZelEntityFix> entity;
    std::unique_ptr<ZelNodeAnimation> animation;
};

// Material and effect settings of one sub-entity.
struct ZelEntityEffect {
    std::string name;
    std::string material;
    bool clone = false;
    bool halo = false;
    int index = 0;
    int type = 0;
    int lighttype = 0;
    int coltex = -1;
    int anisotropy = 1;
    float brightness = 1.0f;
    float shininess = 0.0f;
    float blend = 0.0f;
    float ssoft = 0.0f;
    float slight = 0.0f;
    Ogre::ColourValue emissive = Ogre::ColourValue::ZERO;
    Ogre::ColourValue diffuse = Ogre::ColourValue::ZERO;
    Ogre::ColourValue ambient = Ogre::ColourValue::ZERO;
    Ogre::ColourValue specular = Ogre::ColourValue::ZERO;
};
// A new field: copy it in copyEffectValues (below), set it in
// tests/scenefile/effect_copy_test.cpp, then count it here.
static_assert(fieldCount<ZelEntityEffect>() == 18, "every field of the effect record is copied by copyEffectValues");

// Copies of an effect's values. These are the only places that name the
// values one by one: an undo putting a sub-entity's effect back, the
// snapshot taken of a record, a merged house keeping its old effects and the
// writer's stored look all copy through them.
//
// The look a sub-entity is drawn with: glow, light type, filtering,
// shininess, brightness and the two shadow values. From and To are any of
// ZelEntityEffect, OSM_Effect_Info and the writer's SubEntityLook
// (ZelSceneProbe.h).
template <class From, class To>
void copyEffectLook(const From& from, To& to)
{
    to.halo = from.halo;
    to.lighttype = from.lighttype;
    to.anisotropy = from.anisotropy;
    to.shininess = from.shininess;
    to.brightness = from.brightness;
    to.ssoft = from.ssoft;
    to.slight = from.slight;
}

// Every value of an effect between a record and an undo snapshot: the look,
// the sub-entity index, the material, the effect kind, the blend, the
// colour-texture mode and the four colours. A record's entity name and
// clone flag are its own (a snapshot holds neither): they stay as they were.
void copyEffectValues(const OSM_Effect_Info& from, ZelEntityEffect& to);
void copyEffectValues(const ZelEntityEffect& from, OSM_Effect_Info& to);

// One light. Every field starts at zero.
struct ZelLight {
    char nodeName[kShortNameRoom] = {};   // node that carries the light
    char name[kLongNameRoom] = {};        // the light's name = its marker entity and node
    int type = 0;                         // 0 point, 1 directional, 2 spotlight
    float innerAngle = 0.0f;              // degrees
    float outerAngle = 0.0f;              // degrees
    bool on = false;
    bool castShadows = false;
    Ogre::ColourValue diffuse = Ogre::ColourValue(0, 0, 0, 0);
    Ogre::ColourValue specular = Ogre::ColourValue(0, 0, 0, 0);
    float range = 0.0f;
    float constant = 0.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion(0, 0, 0, 0);
    Ogre::Vector3 scale = Ogre::Vector3::ZERO;
};

// One recorded camera ("CameraViewPoint": the viewpoints, "CameraTrack": the
// camera track). Every field starts at zero.
struct ZelCamera {
    char name[kShortNameRoom] = {};
    char parent[kLongNameRoom] = {};
    float fovY = 0.0f;   // radians
    float nearClip = 0.0f;
    float farClip = 0.0f;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion(0, 0, 0, 0);
    Ogre::Vector3 scale = Ogre::Vector3::ZERO;
    bool hasAnimation = false;
    std::unique_ptr<ZelNodeAnimation> animation;
};

// The scene held by the scene reader and writer.
class ZelSceneInfo {
public:
    ZelSceneInfo() = default;
    ~ZelSceneInfo();
    ZelSceneInfo(const ZelSceneInfo&) = delete;
    ZelSceneInfo& operator=(const ZelSceneInfo&) = delete;

    std::string version;
    std::string filePath;
    std::string sceneName;
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::ColourValue selfIllumination = Ogre::ColourValue::ZERO;
    Ogre::ColourValue ambient = Ogre::ColourValue::ZERO;
    Ogre::ColourValue diffuse = Ogre::ColourValue::ZERO;
    Ogre::ColourValue specular = Ogre::ColourValue::ZERO;
    OwnedList<ZelLight> lights;
    OwnedList<ZelEntityNode> entities;
    OwnedList<ZelCamera> cameras;
    OwnedList<ZelSingleResource> resources;
    OwnedList<ZelEntityEffect> effects;

    // Empties the texts, forgets the scene manager, zeroes the colours and
    // destroys every record.
    void clear();

    // Records an entity (its parent node's transform); false when a record
    // for its node existed and was only updated.
    bool addEntity(Ogre::Entity* entity);
    // Copies the node's transform (and the cast-shadows flag of the entity of
    // that name) into the record named like the node; false when none is.
    bool updateEntityTransform(Ogre::Node* node);
    bool removeEntity(std::string name);
    // The entity's effect records in list order: all of them for index -1,
    // else those of that sub-entity. They stay owned by the model.
    std::vector<ZelEntityEffect*> findEffects(std::string name, int index);
    // Updates the record of (name, index), or adds one; returns the material
    // name in use.
    std::string setEffect(std::string name, std::string material, int index, int type,
                          int lighttype, float blend, float shininess, float brightness,
                          int anisotropy, int coltex, Ogre::ColourValue emissive,
                          Ogre::ColourValue diffuse, Ogre::ColourValue ambient,
                          Ogre::ColourValue specular);
    bool addEffect(std::string name, std::string material, int index, int type, int lighttype,
                   float blend, float shininess, float brightness, int anisotropy, int coltex,
                   Ogre::ColourValue emissive, Ogre::ColourValue diffuse,
                   Ogre::ColourValue ambient, Ogre::ColourValue specular);
    // Destroys every effect record of the entity (the index is not used).
    bool removeEffects(std::string name, int index);
    bool getEffectInfo(std::string name, int index, OSM_Effect_Info* info);
    bool removeLight(std::string name);
    bool removeCamera(std::string name);
    // Records a finished download; true when the resource existed.
    bool updateResource(SDownLoadedQueue* download);
    void getLightInfo(Ogre::Light* light, OSM_Light_Info* info);

    // Lookups used by the reader, writer and editing code.
    ZelEntityNode* findEntity(const std::string& name) const;
    ZelSingleResource* findResource(const std::string& name) const;
};

} // namespace ZelCore
