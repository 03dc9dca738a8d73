// What one edit of the object page works on: the shown sub-entity (only
// while it still belongs to the open scene), the effects library, the
// editing controller and the scene model, with the state read at the start
// of the edit (the material's attributes, the recorded effect and light
// type, the old blend).
#pragma once

#include <IZelEffectManager.h>

#include <memory>
#include <string>

namespace Ogre {
class Entity;
class Pass;
class SceneNode;
class SubEntity;
}

namespace ZelCore {
class MaterialAttributeInfo;
class OgreEditorSystem;
class OperateObject;
class ZelSceneInfo;
}

struct Operate;

namespace Zel {

class SceneSession;

class ObjectEditContext
{
public:
    // False when the shown sub-entity is gone (deleted, undone, or its scene
    // replaced) or the scene lacks its effects library or controller.
    bool bind(ZelCore::MaterialAttributeInfo& info, SceneSession& session);

    // A fresh attribute record with one value set, applied to the sub-entity.
    int apply(const EffectAttribInfo& attributes) const;
    // Hands a record to the undo list.
    void record(std::unique_ptr<Operate> operation) const;
    // The scene model's effect record of the sub-entity brought up to date.
    void updateEffectRecord(const std::string& material, int type, int lightType, float blend, float shininess,
                            float brightness, int anisotropy, int colourTexture, const Ogre::ColourValue& emissive,
                            const Ogre::ColourValue& diffuse, const Ogre::ColourValue& ambient,
                            const Ogre::ColourValue& specular) const;
    // The entity's node written to the scene model, shadows refreshed.
    void transformChanged() const;
    // Pass 0 of technique 0 of the sub-entity's material as it is now.
    Ogre::Pass* firstPass() const;
    // Anisotropy of the first texture unit of that pass (0 keeps the stored one).
    int anisotropy() const;

    ZelCore::MaterialAttributeInfo* info = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    IZelEffectManager* effects = nullptr;
    ZelCore::OperateObject* controller = nullptr;
    ZelCore::ZelSceneInfo* scene = nullptr;
    Ogre::Entity* entity = nullptr;
    Ogre::SubEntity* sub = nullptr;
    std::string name;
    int index = 0;
    EffectAttribInfo before;
    int recordedType = -1;
    int recordedLightType = -1;
    float oldBlend = 0.0f;
};

} // namespace Zel
