// What OGRE holds at one moment, by name: every resource of every resource
// manager (with its group), the resource groups, the archives and the
// scene manager's cameras. Two censuses taken with the same scene state
// compare equal when nothing was left behind in between. OGRE numbers the
// shadow textures (and their cameras) it makes anew for every scene: they
// are counted without their numbers.
#pragma once

#include <OgreArchive.h>
#include <OgreArchiveManager.h>
#include <OgreCamera.h>
#include <OgreResourceGroupManager.h>
#include <OgreResourceManager.h>
#include <OgreSceneManager.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>

namespace zeltest {

struct OgreResourceCensus {
    std::multiset<std::string> resources;   // "<type> <name> [<group>]"
    std::map<std::string, std::size_t> perType;
    std::multiset<std::string> groups;
    std::multiset<std::string> archives;
    std::multiset<std::string> cameras;

    bool operator==(const OgreResourceCensus& other) const
    {
        return resources == other.resources && groups == other.groups && archives == other.archives
               && cameras == other.cameras;
    }
};

// A name with the number OGRE gives each scene's shadow textures taken out.
inline std::string withoutShadowNumber(const std::string& name)
{
    static const std::string shadow = "Ogre/ShadowTexture";
    const std::size_t at = name.find(shadow);
    if (at == std::string::npos)
        return name;
    std::size_t end = at + shadow.size();
    while (end < name.size() && name[end] >= '0' && name[end] <= '9')
        ++end;
    return name.substr(0, at + shadow.size()) + "#" + name.substr(end);
}

inline OgreResourceCensus takeOgreResourceCensus(Ogre::SceneManager* scene)
{
    OgreResourceCensus census;
    for (const auto& entry : Ogre::ResourceGroupManager::getSingleton().getResourceManagers()) {
        std::size_t& count = census.perType[entry.first];
        auto resources = entry.second->getResourceIterator();
        while (resources.hasMoreElements()) {
            const Ogre::ResourcePtr resource = resources.getNext();
            census.resources.insert(entry.first + " " + withoutShadowNumber(resource->getName()) + " ["
                                    + resource->getGroup() + "]");
            ++count;
        }
    }
    for (const std::string& group : Ogre::ResourceGroupManager::getSingleton().getResourceGroups())
        census.groups.insert(group);
    auto archives = Ogre::ArchiveManager::getSingleton().getArchiveIterator();
    while (archives.hasMoreElements())
        census.archives.insert(archives.getNext()->getName());
    if (scene)
        for (const auto& camera : scene->getCameras())
            census.cameras.insert(withoutShadowNumber(camera.first));
    return census;
}

// The entries of `after` that `before` does not have, one a line.
inline std::string censusAdded(const OgreResourceCensus& before, const OgreResourceCensus& after)
{
    std::string text;
    const auto added = [&](const char* what, const std::multiset<std::string>& b,
                           const std::multiset<std::string>& a) {
        for (auto name = a.begin(); name != a.end(); name = a.upper_bound(*name))
            if (a.count(*name) > b.count(*name))
                text += std::string(what) + ": " + *name + " (" + std::to_string(a.count(*name) - b.count(*name))
                        + " more)\n";
    };
    added("resource", before.resources, after.resources);
    added("group", before.groups, after.groups);
    added("archive", before.archives, after.archives);
    added("camera", before.cameras, after.cameras);
    return text;
}

} // namespace zeltest
