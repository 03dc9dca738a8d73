// The 3D scene as the scene writer sees it when a scene file is written
// from records alone, with no OGRE scene behind them: every object named
// exists, the lights are the records given, no sub-entity has a look of its
// own, and the effects library has its own scene-wide shadow values.
#pragma once

#include "ZelSceneProbe.h"
#include "ZelSceneRecords.h"

#include <map>
#include <set>
#include <string>

namespace ZelDemo {

class RecordedSceneProbe : public ZelCore::SceneProbe {
public:
    RecordedSceneProbe() = default;
    // The objects and lights of a scene model.
    explicit RecordedSceneProbe(const ZelCore::ZelSceneInfo& info);

    void addEntity(const std::string& name) { m_entities.insert(name); }
    void addLight(const ZelCore::ZelLight& light) { m_lights[light.name] = light; }

    bool hasEntity(const std::string& name) override { return m_entities.count(name) != 0; }
    bool subEntityLook(const std::string&, int, ZelCore::SubEntityLook&) override { return false; }
    bool lightRecord(const std::string& name, ZelCore::ZelLight& light) override;
    float shadowParam() override { return 0.4f; }
    float shadowSoft() override { return 0.04f; }

private:
    std::set<std::string> m_entities;
    std::map<std::string, ZelCore::ZelLight> m_lights;
};

} // namespace ZelDemo
