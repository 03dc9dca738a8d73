/*
 * Turns a surface see-through by editing the pass that firstPass finds in its current material.
 * create saves the pass's state in m_former before changing it, setBlend rewrites the alpha while
 * the effect is on, and release writes the saved state back. m_created ties them together: it is
 * set only after a full create, so release does nothing if create refused or release has already
 * run. The pass is looked up through subEntity on each call, so subEntity must be set before
 * create.
 */
#include "ZelEffectTransparent.h"

#include "ZelEffectsManager.h"

#include <OgreSubEntity.h>

namespace ZelCore {

ZelEffectTransparent::~ZelEffectTransparent()
{
    // The base class's release is pure virtual and this part of the object is gone once the base
    // destructor runs, so the pass has to be restored here.
    ZelEffectTransparent::release();
}

Ogre::Pass* ZelEffectTransparent::pass() const
{
    return subEntity ? firstPass(subEntity->getMaterial().get()) : nullptr;
}

void ZelEffectTransparent::applyAlpha(float value)
{
    Ogre::Pass* p = pass();
    if (!p)
        return;
    // LBX_SOURCE1 with a manual source makes each unit output the constant and ignore the
    // texture's own alpha. With 0.2, a fifth of the surface colour is mixed with four fifths of
    // what lies behind it.
    for (unsigned short i = 0; i < p->getNumTextureUnitStates(); ++i)
        p->getTextureUnitState(i)->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE,
                                                     value, 1.0, 0.0);
}

int ZelEffectTransparent::create()
{
    if (!subEntity || manager->getHighlightMode(subEntity, nullptr))
        return 0;
    Ogre::Pass* p = pass();
    if (!p)
        return 0;
    // Must be read before the setters below overwrite it. The two blend factors are saved
    // separately because setSceneBlending with a blend type replaces both.
    m_former.source = p->getSourceBlendFactor();
    m_former.dest = p->getDestBlendFactor();
    m_former.lighting = p->getLightingEnabled();
    m_former.depthWrite = p->getDepthWriteEnabled();
    m_former.alpha.clear();
    for (unsigned short i = 0; i < p->getNumTextureUnitStates(); ++i)
        m_former.alpha.push_back(p->getTextureUnitState(i)->getAlphaBlendMode());

    p->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    p->setLightingEnabled(false);
    p->setDepthWriteEnabled(false);
    applyAlpha(blend);
    m_created = true;
    return 1;
}

int ZelEffectTransparent::setBlend(float value)
{
    blend = value;
    if (m_created)
        applyAlpha(value);
    return 1;
}

int ZelEffectTransparent::release()
{
    if (!m_created)
        return 1;
    m_created = false;
    zelLog("begin release transparent");
    if (Ogre::Pass* p = pass()) {
        p->setSceneBlending(m_former.source, m_former.dest);
        p->setLightingEnabled(m_former.lighting);
        p->setDepthWriteEnabled(m_former.depthWrite);
        // Units added since create get the plain texture-times-current alpha.
        for (unsigned short i = 0; i < p->getNumTextureUnitStates(); ++i) {
            Ogre::LayerBlendModeEx mode;
            mode.operation = Ogre::LBX_MODULATE;
            mode.source1 = Ogre::LBS_TEXTURE;
            mode.source2 = Ogre::LBS_CURRENT;
            mode.alphaArg1 = mode.alphaArg2 = 1.0f;
            mode.factor = 0.0f;
            if (i < m_former.alpha.size())
                mode = m_former.alpha[i];
            p->getTextureUnitState(i)->setAlphaOperation(mode.operation, mode.source1, mode.source2,
                                                         mode.alphaArg1, mode.alphaArg2, mode.factor);
        }
    }
    zelLog("end release transparent");
    return 1;
}

int ZelEffectTransparent::getAttrib(Ogre::SubEntity* sub, EffectAttribInfo* out)
{
    // Written before the base call, so the record carries the blend value even when the surface
    // has no material and the result is 0.
    if (out) {
        out->hasBlend = 1;
        out->blend = blend;
    }
    const int result = ZelEffects::getAttrib(sub, out);
    Ogre::Pass* p = firstPass(materialOf(sub));
    if (result && out && p && p->getNumTextureUnitStates() > 1)
        manager->readTextureAttribs(sub, out);
    return result;
}

} // namespace ZelCore
