// The 3D scene as the scene writer sees it when a scene file is written
// from records alone, with no OGRE scene behind them: every object named
// exists, the lights are the records given, the sub-entities have the looks
// given (none by default), and the effects library has its own scene-wide
// shadow values.
#pragma once

#include "ZelSceneProbe.h"
#include "ZelSceneRecords.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace ZelDemo {

class RecordedSceneProbe : public ZelCore::SceneProbe {
public:
    RecordedSceneProbe() = default;
    // The objects, lights and recorded sub-entity looks of a scene model.
    explicit RecordedSceneProbe(const ZelCore::ZelSceneInfo& info);

    void addEntity(const std::string& name) { m_entities.insert(name); }
    void addLight(const ZelCore::ZelLight& light) { m_lights[light.name] = light; }
    void setLook(const std::string& entity, int index, const ZelCore::SubEntityLook& look)
    {
        m_looks[{entity, index}] = look;
    }

    bool hasEntity(const std::string& name) override { return m_entities.count(name) != 0; }
    bool subEntityLook(const std::string& entity, int index, ZelCore::SubEntityLook& look) override;
    bool lightRecord(const std::string& name, ZelCore::ZelLight& light) override;
    float shadowParam() override { return 0.4f; }
    float shadowSoft() override { return 0.04f; }

private:
    std::set<std::string> m_entities;
    std::map<std::string, ZelCore::ZelLight> m_lights;
    std::map<std::pair<std::string, int>, ZelCore::SubEntityLook> m_looks;
};

} // namespace ZelDemo
