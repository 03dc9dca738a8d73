// What the scene files and the skins need of the effects library: the
// scene-wide shadow values, a sub-entity's effect bits and shadow values,
// and laying a picture on a sub-entity. The engine hands its effects
// interface to setEffectMgr of the scene loader and of the skins; a bridge
// made here forwards these few calls to it.
#pragma once

#include <cstring>
#include <memory>
#include <string>

namespace Ogre {
class SubEntity;
}

namespace ZelCore {

// Glow bit of the effect bits.
constexpr int kEffectGlow = 0x1000000;

class SceneEffects {
public:
    virtual ~SceneEffects() = default;

    virtual float getShadowParam() = 0;
    virtual float getShadowSoft() = 0;
    virtual void setShadowParam(float value) = 0;
    virtual void setShadowSoft(float value) = 0;
    virtual int getEffectFlags(Ogre::SubEntity* sub) = 0;
    // The material's shadow softness and shadow brightness.
    virtual bool getShadowAttribs(Ogre::SubEntity* sub, float& soft, float& param) = 0;
    // Lays a picture: texture, scale 1 in u and v, rotation and scroll.
    // False when the library refused it or the name does not fit its record.
    virtual bool setTextureLayout(Ogre::SubEntity* sub, const std::string& texture,
                                  float uScroll, float vScroll, float uvRotate) = 0;
    // Sets only the texture's tiling scale.
    virtual bool setTextureScale(Ogre::SubEntity* sub, float uScale, float vScale) = 0;
};

namespace detail {
// The attribute record type of an effects interface, taken from its
// getEffectAttrib(Ogre::SubEntity*, Record*) operation.
template <class M, class R>
R attribRecordOf(int (M::*)(Ogre::SubEntity*, R*));
} // namespace detail

// Forwards SceneEffects to an effects interface with the library's
// operations (getShadowParam, getShadowSoft, setShadowParam, setShadowSoft,
// getEffectFlags, getEffectAttrib, setEffectAttrib) and attribute record.
template <class Manager>
class EffectManagerBridge final : public SceneEffects {
    using Attrib = decltype(detail::attribRecordOf(&Manager::getEffectAttrib));

public:
    explicit EffectManagerBridge(Manager* manager) : m_manager(manager) {}

    float getShadowParam() override { return m_manager->getShadowParam(); }
    float getShadowSoft() override { return m_manager->getShadowSoft(); }
    void setShadowParam(float value) override { m_manager->setShadowParam(value); }
    void setShadowSoft(float value) override { m_manager->setShadowSoft(value); }
    int getEffectFlags(Ogre::SubEntity* sub) override { return m_manager->getEffectFlags(sub); }

    bool getShadowAttribs(Ogre::SubEntity* sub, float& soft, float& param) override
    {
        Attrib info = makeAttrib();
        info.hasShadowSoft = 1;
        info.hasShadowParam = 1;
        if (!m_manager->getEffectAttrib(sub, &info))
            return false;
        soft = info.shadowSoft;
        param = info.shadowParam;
        return true;
    }

    bool setTextureLayout(Ogre::SubEntity* sub, const std::string& texture, float uScroll,
                          float vScroll, float uvRotate) override
    {
        Attrib info = makeAttrib();
        if (texture.size() >= sizeof(info.textureName))
            return false;
        std::memcpy(info.textureName, texture.c_str(), texture.size() + 1);
        info.hasTextureName = 1;
        info.hasUScale = 1;
        info.hasVScale = 1;
        info.hasUvRotate = 1;
        info.hasUScroll = 1;
        info.hasVScroll = 1;
        info.uScale = 1.0f;
        info.vScale = 1.0f;
        info.uvRotate = uvRotate;
        info.uScroll = uScroll;
        info.vScroll = vScroll;
        return m_manager->setEffectAttrib(sub, &info) != 0;
    }

    bool setTextureScale(Ogre::SubEntity* sub, float uScale, float vScale) override
    {
        Attrib info = makeAttrib();
        info.hasUScale = 1;
        info.hasVScale = 1;
        info.uScale = uScale;
        info.vScale = vScale;
        return m_manager->setEffectAttrib(sub, &info) != 0;
    }

private:
    static Attrib makeAttrib()
    {
        Attrib info{};
        info.colourTexture = 1;
        return info;
    }

    Manager* m_manager;
};

template <class Manager>
std::unique_ptr<SceneEffects> makeSceneEffects(Manager* manager)
{
    if (!manager)
        return nullptr;
    return std::unique_ptr<SceneEffects>(new EffectManagerBridge<Manager>(manager));
}

} // namespace ZelCore
