// Shared pieces of the scene file tests: a stand-in for the live scene and
// the effects library, temporary folders and file helpers.
#pragma once

#include "ZelFileAccess.h"
#include "ZelSceneEffects.h"
#include "ZelSceneProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace scenetest {

// The folder comes from the ZEL_TEST_SOURCE_DIR macro, which has to be defined when the tests are
// compiled. Whether the file exists is not checked here.
inline std::string dataPath(const std::string& name)
{
    return std::string(ZEL_TEST_SOURCE_DIR) + "/data/" + name;
}

// A file that cannot be opened reads as an empty string, not as an error, so two unreadable files
// compare equal. Tests therefore check the result of a save before they compare its bytes.
inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps carriage returns and GB2312 bytes as given. The folder must already exist: a
// failed open is not reported, and the file is simply not there afterwards.
inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelscene-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer of our
        // own. On failure it returns null and the path stays empty.
        char* made = ::mkdtemp(&pattern[0]);
        if (made)
            m_path = made;
    }
    ~TempDir()
    {
        // The overload with an error code keeps remove_all from throwing out of a destructor.
        // Nothing is removed when no folder was made.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The effects library as far as the scene files use it.
class FakeEffects : public ZelCore::SceneEffects {
public:
    // These two starting values match the ones FakeScene answers when it has no effects object, so
    // both set-ups report the same shadow.
    float shadowParam = 0.4f;
    float shadowSoft = 0.04f;
    // The counters tell a setter that was not called from one called with the value already held.
    int setParamCalls = 0;
    int setSoftCalls = 0;

    float getShadowParam() override { return shadowParam; }
    float getShadowSoft() override { return shadowSoft; }
    void setShadowParam(float v) override { shadowParam = v; ++setParamCalls; }
    void setShadowSoft(float v) override { shadowSoft = v; ++setSoftCalls; }
    int getEffectFlags(Ogre::SubEntity*) override { return 0x1001; }
    bool getShadowAttribs(Ogre::SubEntity*, float& soft, float& param) override
    {
        soft = 0.0f;
        param = 0.0f;
        return true;
    }

    struct Layout {
        std::string texture;
        float uScroll, vScroll, rotate;
    };
    std::vector<Layout> layouts;
    std::vector<std::pair<float, float>> scales;
    bool setTextureLayout(Ogre::SubEntity*, const std::string& texture, float uScroll, float vScroll,
                          float rotate) override
    {
        layouts.push_back({texture, uScroll, vScroll, rotate});
        return true;
    }
    bool setTextureScale(Ogre::SubEntity*, float u, float v) override
    {
        scales.emplace_back(u, v);
        return true;
    }
};

// The live scene as the writer asks about it.
class FakeScene : public ZelCore::SceneProbe {
public:
    // The effects object is borrowed, not owned, and must live as long as the scene asks for its
    // shadow values.
    explicit FakeScene(FakeEffects* effects = nullptr) : m_effects(effects) {}

    std::map<std::string, int> entities;   // name -> sub-entity count
    std::map<std::pair<std::string, int>, ZelCore::SubEntityLook> looks;
    std::map<std::string, ZelCore::ZelLight> lights;   // by light name

    // The lights a scene built from the model would have.
    void takeLightsFrom(const ZelCore::ZelSceneInfo& info)
    {
        // Emptied first, so lights of an earlier model do not linger. The records are copied, and
        // of two with one name the later one wins.
        lights.clear();
        for (const ZelCore::ZelLight* l : info.lights)
            lights[l->name] = *l;
    }

    bool hasEntity(const std::string& name) override { return entities.count(name) != 0; }
    bool subEntityLook(const std::string& entity, int index, ZelCore::SubEntityLook& look) override
    {
        auto it = entities.find(entity);
        // Valid indices run from 0 to count - 1: with a count of 2, indices 0 and 1 succeed and 2
        // is refused with look untouched.
        if (it == entities.end() || index < 0 || index >= it->second)
            return false;
        auto l = looks.find({entity, index});
        // A sub-entity that exists but has no entry in looks gets a default look and still counts
        // as found.
        look = l == looks.end() ? ZelCore::SubEntityLook() : l->second;
        return true;
    }
    bool lightRecord(const std::string& name, ZelCore::ZelLight& light) override
    {
        auto it = lights.find(name);
        if (it == lights.end())
            return false;
        light = it->second;
        return true;
    }
    float shadowParam() override { return m_effects ? m_effects->shadowParam : 0.4f; }
    float shadowSoft() override { return m_effects ? m_effects->shadowSoft : 0.04f; }

private:
    FakeEffects* m_effects;
};

} // namespace scenetest
