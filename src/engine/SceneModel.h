// The scene as data: the records a scene file holds and the editor changes,
// with what the reader learnt beside them. The scene's document owns it;
// ZelFileAccess reads a file into it, writes a file from it and builds the
// OGRE scene from it without owning it. A program without a document (a
// test, a tool, a bench) keeps one beside its reader, declared first so
// that it outlives the reader and the engine.
#pragma once

#include "ZelSceneRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZelCore {

// Bits of SceneModel::fileContent: the parts the scene was read from.
enum : std::uint32_t {
    CONTENT_LIGHTS = 0x2,
    CONTENT_ENTITIES = 0x8,
    CONTENT_CAMERAS = 0x10,
    CONTENT_RESOURCES = 0x400,
    CONTENT_SKINS = 0x800,
    CONTENT_EFFECTS = 0x1000,
};

struct SceneModel {
    SceneModel() = default;
    SceneModel(const SceneModel&) = delete;
    SceneModel& operator=(const SceneModel&) = delete;

    // The scene's records: what the file says and the editor changes.
    ZelSceneInfo records;
    // material name -> names of the entities whose effect records use it
    // (only materials used by two or more records).
    std::map<std::string, std::vector<std::string>> sharedMaterials;
    // The parts the scene was read from (CONTENT_* bits).
    std::uint32_t fileContent = 0;
    // The objects the last effect or model file was written for.
    std::vector<std::string> selectedNames;

    // Empties the records, the content bits and the selected names (an
    // empty scene). The shared materials are rebuilt by the next read.
    void clear()
    {
        selectedNames.clear();
        records.clear();
        fileContent = 0;
    }
};

} // namespace ZelCore
