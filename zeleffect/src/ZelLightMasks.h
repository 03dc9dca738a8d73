// The light masks that split the lights between the two passes of a
// highlighted surface: the light pass (once per light, with the soft shadow)
// takes the lights that cast shadows, the ambient pass the others. Every
// light of the scene carries all bits but the other side's, so a pass of
// any other material (mask all bits) still takes every light.
#pragma once

#include <OgreSceneManager.h>

#include <cstdint>

namespace ZelLightMasks {

constexpr std::uint32_t CASTING_LIGHTS = 0x80000000u;
constexpr std::uint32_t OTHER_LIGHTS = 0x40000000u;

// The mask a light carries.
constexpr std::uint32_t maskOf(bool castsShadows)
{
    return castsShadows ? ~OTHER_LIGHTS : ~CASTING_LIGHTS;
}

// Gives every light of the scene its mask (a light's shadow switch may
// change at any time, so this runs before every drawing of the scene).
void assignMasks(Ogre::SceneManager* scene);

} // namespace ZelLightMasks
