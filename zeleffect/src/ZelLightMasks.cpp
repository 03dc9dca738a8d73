/*
 * Walks the scene's lights and gives each the mask matching its current shadow switch, writing
 * only where the stored mask differs.
 */
#include "ZelLightMasks.h"

#include <OgreLight.h>

namespace ZelLightMasks {

void assignMasks(Ogre::SceneManager* scene)
{
    for (const auto& entry : scene->getMovableObjects("Light")) {
        auto* light = static_cast<Ogre::Light*>(entry.second);
        const std::uint32_t mask = maskOf(light->getCastShadows());
        if (light->getLightMask() != mask)
            light->setLightMask(mask);
    }
}

} // namespace ZelLightMasks
