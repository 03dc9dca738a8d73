/*
 * Answers the scene writer's questions from three tables filled beforehand, by the constructor or
 * by the add and set calls. Entities and lights are found by name, looks by name and sub-entity
 * index; a later light or look under the same key replaces the earlier one.
 */
#include "RecordedSceneProbe.h"

namespace ZelDemo {

RecordedSceneProbe::RecordedSceneProbe(const ZelCore::ZelSceneInfo& info)
{
    for (const ZelCore::ZelEntityNode* node : info.entities)
        if (node && node->entity)
            addEntity(node->entity->name);
    for (const ZelCore::ZelLight* light : info.lights)
        addLight(*light);
    for (const ZelCore::ZelEntityEffect* fx : info.effects) {
        if (!fx)
            continue;
        ZelCore::SubEntityLook look;
        look.halo = fx->halo;
        look.lighttype = fx->lighttype;
        look.anisotropy = fx->anisotropy;
        look.shininess = fx->shininess;
        look.brightness = fx->brightness;
        look.ssoft = fx->ssoft;
        look.slight = fx->slight;
        setLook(fx->name, fx->index, look);
    }
}

// False means no look was recorded for this pair; `look` then stays as the caller passed it.
bool RecordedSceneProbe::subEntityLook(const std::string& entity, int index, ZelCore::SubEntityLook& look)
{
    auto found = m_looks.find({entity, index});
    if (found == m_looks.end())
        return false;
    look = found->second;
    return true;
}

bool RecordedSceneProbe::lightRecord(const std::string& name, ZelCore::ZelLight& light)
{
    auto found = m_lights.find(name);
    if (found == m_lights.end())
        return false;
    light = found->second;
    return true;
}

} // namespace ZelDemo
