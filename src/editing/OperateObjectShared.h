// Small helpers shared by the editing controller's source files.
#pragma once

#include "EngineLog.h"
#include "OgreEditorSystem.h"
#include "RoundToInt.h"
#include "ZelFileAccess.h"

#include <IZelEffectManager.h>

#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <string>

namespace ZelCore {
namespace editing {

// The mesh of light markers.
constexpr const char* kLightMesh = "scbLight_Direct.mesh";

// Pass 0 of the technique a sub-entity shows; null when it has none.
inline Ogre::Pass* firstPass(Ogre::SubEntity* sub)
{
    Ogre::Technique* technique = sub ? sub->getTechnique() : nullptr;
    return technique && technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
}

inline bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The light of a light marker named name: the one that stays from before,
// shown again and detached from its old node (created says false), or a new
// one (created says true).
inline Ogre::Light* reuseOrCreateLight(Ogre::SceneManager* scene, const std::string& name, bool* created)
{
    *created = !scene->hasLight(name);
    if (*created)
        return scene->createLight(name);
    Ogre::Light* light = scene->getLight(name);
    light->setVisible(true);
    light->detachFromParent();
    return light;
}

// Light markers are the entities whose names begin "light".
inline bool isLightName(const std::string& name)
{
    return startsWith(name, "light");
}

// A colour component 0..1 as 0..255: c * 65535 rounded half up, shifted by 8.
inline int colourByte(float c)
{
    const int v = roundToInt(c * 65535.0f);
    return std::max(0, std::min(65535, v)) >> 8;
}

// The same with the integer part only (the undo code's conversion).
inline int colourByteTruncated(float c)
{
    const long v = static_cast<long>(c * 65535.0f);
    return static_cast<int>(std::max(0L, std::min(65535L, v)) >> 8);
}

// A material name not yet taken: base + "_" + a random number 0..100
// written with six significant digits, drawn again while it is taken.
inline std::string uniqueMaterialName(const std::string& base)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    std::string name;
    do {
        name = base + "_" + Ogre::StringConverter::toString(Ogre::Math::RangeRandom(0, 100), 6);
    } while (materials.resourceExists(name, Ogre::RGN_AUTODETECT));
    return name;
}

} // namespace editing
} // namespace ZelCore
