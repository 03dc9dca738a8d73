// Anisotropic filtering for the pictures a material shows. Shadow maps and
// lookup tables read texel by texel (point filtered, like the shadow
// filter's rotation map) are left out: filtering them anisotropically
// changes what they hold, and with a software rasteriser a lookup at far
// texture coordinates can then cost minutes per frame.
#pragma once

#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace ZelCore {

inline void setPictureAnisotropy(Ogre::Pass* pass, unsigned int value)
{
    for (unsigned short u = 0; u < pass->getNumTextureUnitStates(); ++u) {
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(u);
        if (unit->getContentType() == Ogre::TextureUnitState::CONTENT_SHADOW
            || unit->getTextureFiltering(Ogre::FT_MIN) == Ogre::FO_POINT
            || unit->getTextureFiltering(Ogre::FT_MIN) == Ogre::FO_NONE)
            continue;
        unit->setTextureAnisotropy(value);
    }
}

inline void setPictureAnisotropy(Ogre::Technique* technique, unsigned int value)
{
    for (unsigned short p = 0; p < technique->getNumPasses(); ++p)
        setPictureAnisotropy(technique->getPass(p), value);
}

} // namespace ZelCore
