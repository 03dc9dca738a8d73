// Undo records of the editing controller: one record per editing action the
// user can take back, holding the kind of action, the object it touched and
// the state before and after it. ZelCore::OperateObject keeps them in its
// undo list and owns them.
#pragma once

#include "ZelSceneRecords.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Kind of an undo record. 16 is not used by any record.
enum OPERATEKIND : int {
    OPERATE_MOVE = 0,
    OPERATE_ROTATE = 1,
    OPERATE_SCALE = 2,
    OPERATE_COLOURPANEL = 3,
    OPERATE_CASTSHADOWS = 4,
    OPERATE_ENTITIES = 5,
    OPERATE_LIGHT = 6,
    OPERATE_EMISSIVE = 7,
    OPERATE_AMBIENT = 8,
    OPERATE_DIFFUSE = 9,
    OPERATE_SPECULAR = 10,
    OPERATE_SHADOWLIGHT = 11,
    OPERATE_SHADOWSHADE = 12,
    OPERATE_HALO = 13,
    OPERATE_SHININESS = 14,
    OPERATE_BRIGHTNESS = 15,
    OPERATE_UNUSED = 16,
    OPERATE_EFFECTMODULUS = 17,
    OPERATE_PERPIXELLIGHT = 18,
    OPERATE_EFFECTTYPE = 19,
    OPERATE_PICTURE = 20,
    OPERATE_COMPOUND = 21,
};

// Name of records that cover several objects.
extern const char* const OPERATE_GROUP_NAME; // "op_group"

// World position of one moved scene node.
struct OSM_Move_Info {
    Ogre::Vector3 positionBefore = Ogre::Vector3::ZERO;
    Ogre::Vector3 positionAfter = Ogre::Vector3::ZERO;
    std::string nodeName;
};

// Orientation and position of one turned scene node.
struct OSM_Rotate_Info {
    Ogre::Quaternion orientationBefore = Ogre::Quaternion::IDENTITY;
    Ogre::Quaternion orientationAfter = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 positionBefore = Ogre::Vector3::ZERO;
    Ogre::Vector3 positionAfter = Ogre::Vector3::ZERO;
    std::string nodeName;
};

// One scene object (a light marker when its name begins "light").
struct OSM_Entity_Info {
    bool visible = true;
    std::string meshName;
    bool castShadows = false;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::ZERO;
    Ogre::Vector3 scale = Ogre::Vector3::ZERO;
    std::map<int, std::string> materials; // sub-entity index -> material name
    OSM_Light_Info light;
    // The scene's record of the object as it stood, and its place in the
    // scene's list, so that putting the object back restores the record
    // exactly (-1: no place known, the record goes to the end).
    ZelCore::ZelEntityFix sceneRecord;
    bool hasSceneRecord = false;
    int recordIndex = -1;
};

// A scene effect record with its place in the scene's list.
struct PlacedEffectRecord {
    std::size_t position = 0;
    ZelCore::ZelEntityEffect record;
};

// Base of every record. Records are deleted through this type.
struct Operate {
    int kind = 0;
    std::string name;
    int subIndex = 0;
    // Its place in the order records joined the undo list (1, 2, ...; set
    // when it joins): marks the scene's state once it is applied.
    std::uint64_t serial = 0;

    Operate() = default;
    virtual ~Operate() = default;
    Operate(const Operate&) = delete;
    Operate& operator=(const Operate&) = delete;

protected:
    explicit Operate(int k) : kind(k) {}
};

struct OperateMove : Operate {
    std::vector<OSM_Move_Info> moves;
    OperateMove();
};

struct OperateRotate : Operate {
    std::vector<OSM_Rotate_Info> rotations;
    OperateRotate();
};

struct OperateScale : Operate {
    Ogre::Vector3 scaleBefore = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 scaleAfter = Ogre::Vector3::UNIT_SCALE;
    OperateScale() : Operate(OPERATE_SCALE) {}
};

// A colour-panel change. Owns its two material copies: deleting the record
// removes them from the material manager.
struct OperateColourPanel : Operate {
    int subIndex = 0;
    OSM_Effect_Info effectBefore;
    OSM_Effect_Info effectAfter;
    bool hadEffectRecord = false;
    std::string materialBefore; // "Op_Un_Mat_" + counter
    std::string materialAfter;  // "Op_Re_Mat_" + counter
    OperateColourPanel() : Operate(OPERATE_COLOURPANEL) {}
    ~OperateColourPanel() override;
};

struct OperateCastShadows : Operate {
    bool castShadowsBefore = false;
    OperateCastShadows() : Operate(OPERATE_CASTSHADOWS) {}
};

// Objects added (removed false) or deleted (removed true).
struct OperateEntities : Operate {
    bool removed = false;
    std::map<std::string, OSM_Entity_Info> entities;
    std::map<std::string, std::vector<OSM_Effect_Info>> effects;
    // The scene's effect records of each object, taken when the object left
    // the scene and given back when it returns.
    std::map<std::string, std::vector<PlacedEffectRecord>> sceneEffects;
    OperateEntities() : Operate(OPERATE_ENTITIES) {}
};

struct OperateLight : Operate {
    OSM_Light_Info before;
    OSM_Light_Info after;
    OperateLight() : Operate(OPERATE_LIGHT) {}
};

// Kinds 7 to 10: one colour of a sub-entity's material.
struct OperateColour : Operate {
    Ogre::ColourValue before = Ogre::ColourValue(1, 1, 1, 1);
    Ogre::ColourValue after = Ogre::ColourValue(1, 1, 1, 1);

protected:
    explicit OperateColour(int k) : Operate(k) {}
};
struct OperateEmissive : OperateColour {
    OperateEmissive() : OperateColour(OPERATE_EMISSIVE) {}
};
struct OperateAmbient : OperateColour {
    OperateAmbient() : OperateColour(OPERATE_AMBIENT) {}
};
struct OperateDiffuse : OperateColour {
    OperateDiffuse() : OperateColour(OPERATE_DIFFUSE) {}
};
struct OperateSpecular : OperateColour {
    OperateSpecular() : OperateColour(OPERATE_SPECULAR) {}
};

// Kinds 11, 12, 14, 15 and 17: one material attribute value.
struct OperateValue : Operate {
    float before = 0.0f;
    float after = 0.0f;

protected:
    explicit OperateValue(int k) : Operate(k) {}
};
struct OperateShadowLight : OperateValue {       // shadowParam
    OperateShadowLight() : OperateValue(OPERATE_SHADOWLIGHT) {}
};
struct OperateShadowShade : OperateValue {       // shadowSoft
    OperateShadowShade() : OperateValue(OPERATE_SHADOWSHADE) {}
};
struct OperateShininess : OperateValue {         // pass shininess
    OperateShininess() : OperateValue(OPERATE_SHININESS) {}
};
struct OperateBrightness : OperateValue {        // lightBri (brightness)
    OperateBrightness() : OperateValue(OPERATE_BRIGHTNESS) {}
};
struct OperateEffectModulus : OperateValue {     // blend
    OperateEffectModulus() : OperateValue(OPERATE_EFFECTMODULUS) {}
};

struct OperateHalo : Operate {
    bool haloBefore = false;
    OperateHalo() : Operate(OPERATE_HALO) {}
};

// Per-pixel lighting mode as a highlight bit (0x1000, 0x2000, 0x4000).
struct OperatePerpixelLight : Operate {
    int before = 0;
    int after = 0;
    OperatePerpixelLight() : Operate(OPERATE_PERPIXELLIGHT) {}
};

struct OperateEffectType : Operate {
    int flagsBefore = 0;
    int flagsAfter = 0;
    int typeIndexBefore = 0;
    int typeIndexAfter = 0;
    int lightTypeBefore = 0;
    int lightTypeAfter = 0;
    OperateEffectType() : Operate(OPERATE_EFFECTTYPE) {}
};

// The five texture values of a picture on a surface.
struct PictureTextureValues {
    float uScroll = 0.0f;
    float vScroll = 0.0f;
    float uScale = 1.0f;
    float vScale = 1.0f;
    float uvRotate = 0.0f; // degrees
};

struct OperatePicture : Operate {
    std::string textureBefore;
    std::string textureAfter;
    Ogre::Vector3 nodeScaleBefore = Ogre::Vector3::UNIT_SCALE;
    Ogre::Vector3 nodeScaleAfter = Ogre::Vector3::UNIT_SCALE;
    PictureTextureValues valuesBefore;
    PictureTextureValues valuesAfter;
    OperatePicture() : Operate(OPERATE_PICTURE) {}
};

// One step made of several records: a module placed (its objects added at
// once) or objects replaced (each old one removed, the new one added). Undo
// takes the parts back last first; redo applies them again in order.
struct OperateCompound : Operate {
    enum class Purpose { PlaceModule, Replace };
    Purpose purpose = Purpose::PlaceModule;
    std::vector<std::unique_ptr<Operate>> parts;
    explicit OperateCompound(Purpose p) : Operate(OPERATE_COMPOUND), purpose(p) {}
};
