#include "RecordedSceneProbe.h"

namespace ZelDemo {

RecordedSceneProbe::RecordedSceneProbe(const ZelCore::ZelSceneInfo& info)
{
    for (const ZelCore::ZelEntityNode* node : info.entities)
        if (node && node->entity)
            addEntity(node->entity->name);
    for (const ZelCore::ZelLight* light : info.lights)
        addLight(*light);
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
