// The property panel's handle on one sub-entity of a selected object: its
// node's position, scale and rotation, its first pass's colours, shininess
// and brightness, and the first texture unit's scroll, scale and rotation.
// Bound objects are dropped as soon as the scene they belong to is replaced
// or the entity is gone: every getter then answers its neutral value and
// every setter does nothing.
#pragma once

#include <OgreColourValue.h>

#include <string>

namespace Ogre {
class Entity;
class Pass;
class SubEntity;
class TextureUnitState;
class SceneNode;
}

namespace ZelCore {

class OgreEditorSystem;

class MaterialAttributeInfo
{
public:
    explicit MaterialAttributeInfo(OgreEditorSystem& engine) : m_engine(engine) {}
    virtual ~MaterialAttributeInfo() = default;

    // Binds sub-entity `index` of the entity; 1, or 0 when its technique has
    // no pass (or the entity or index is not usable).
    int initSubEntInfo(Ogre::Entity* entity, int index);
    // True while the bound objects belong to the current scene.
    bool isBound() const;

    Ogre::TextureUnitState* getTexUnit() const;
    Ogre::SubEntity* getSubEntity() const;
    Ogre::Entity* getEntity() const;
    int getSubidx() const { return m_subidx; }
    std::string getObjName() const { return m_objName; }
    float getXRoll() const { return m_xRoll; }
    float getYRoll() const { return m_yRoll; }
    float getZRoll() const { return m_zRoll; }

    float getUScale() const;
    float getVScale() const;
    float getUScroll() const;
    float getVScroll() const;
    float getUVRotate() const;

    float getXPos() const;
    float getYPos() const;
    float getZPos() const;
    float getXScale() const;
    float getYScale() const;
    float getZScale() const;

    float getShininess() const;
    int getAnisotropy() const;
    Ogre::ColourValue getEmissive() const;
    Ogre::ColourValue getDiffuse() const;
    Ogre::ColourValue getAmbient() const;
    Ogre::ColourValue getSpecular() const;
    float getBrightness() const;

    void setXPos(float value);
    void setYPos(float value);
    void setZPos(float value);
    void setXScale(float value);
    void setYScale(float value);
    void setZScale(float value);
    void setXRoll(float degrees);
    void setYRoll(float degrees);
    void setZRoll(float degrees);
    void setAnisotropy(int value);
    void setLightCount(int count);

private:
    OgreEditorSystem& m_engine;
    Ogre::SceneNode* node() const;
    Ogre::Pass* pass() const;
    void turn(float& kept, float degrees, int axis);
    // One component (0 x, 1 y, 2 z) of the node's position or scale.
    void setPositionAxis(int axis, float value);
    void setScaleAxis(int axis, float value);
    void drop();

    Ogre::Entity* m_entity = nullptr;
    Ogre::Pass* m_pass = nullptr;
    Ogre::SubEntity* m_subEntity = nullptr;
    Ogre::TextureUnitState* m_texUnit = nullptr;
    float m_xRoll = 0;
    float m_yRoll = 0;
    float m_zRoll = 0;
    int m_subidx = 0;
    std::string m_objName;
    // The engine's scene count when the object was bound.
    unsigned m_sceneGeneration = 0;
    // The mark left on the bound entity: an entity made again under the same
    // name (an undone deletion) carries none, even at the same address.
    unsigned long m_bindMark = 0;
};

} // namespace ZelCore
