/*
 * Removes resources from every OGRE resource manager, either those of one group or those whose
 * group is gone. resourcesWhere first gathers the matches with their managers, the group is then
 * cleared or destroyed, and removeAll drops what OGRE left, including names in the global pool.
 * The order matters: once the group has been cleared, its resources can no longer all be found
 * through the managers. Archives are handled only when the group is destroyed.
 */
#include "ZelResourceGroups.h"

#include <OgreArchive.h>
#include <OgreArchiveManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreResourceManager.h>

#include <functional>
#include <set>
#include <vector>

namespace ZelCore {

namespace {

// The manager's pool of global names, reached through a member pointer of
// a class derived for the purpose, which the language allows.
struct GlobalNamePool : Ogre::ResourceManager {
    static ResourceMap Ogre::ResourceManager::*pool() { return &GlobalNamePool::mResources; }
};

// The shared pointer keeps the resource alive after OGRE has dropped it, so removeAll can still
// read its handle and name.
struct Owned {
    Ogre::ResourceManager* manager;
    Ogre::ResourcePtr resource;
};

// Collects instead of removing on the spot, because a removal would change the maps being walked.
std::vector<Owned> resourcesWhere(const std::function<bool(const Ogre::ResourcePtr&)>& belongs)
{
    std::vector<Owned> owned;
    auto managers = Ogre::ResourceGroupManager::getSingleton().getResourceManagerIterator();
    while (managers.hasMoreElements()) {
        Ogre::ResourceManager* manager = managers.getNext();
        auto resources = manager->getResourceIterator();
        while (resources.hasMoreElements()) {
            Ogre::ResourcePtr resource = resources.getNext();
            if (belongs(resource))
                owned.push_back({manager, resource});
        }
        // A name left behind by an earlier scene.
        for (const auto& entry : manager->*GlobalNamePool::pool())
            if (belongs(entry.second) && manager->getByHandle(entry.second->getHandle()) != entry.second)
                owned.push_back({manager, entry.second});
    }
    return owned;
}

void removeAll(const std::vector<Owned>& owned)
{
    for (const Owned& o : owned) {
        // Clearing the group may have removed the resource already; the manager is asked by
        // handle, and the name pool is tidied in either case.
        if (o.manager->getByHandle(o.resource->getHandle()) == o.resource) {
            o.resource->unload();
            o.manager->remove(o.resource);
        }
        auto& names = o.manager->*GlobalNamePool::pool();
        // The name may lead to a different resource by now, so the entry goes only if it still
        // points at this one.
        const auto stale = names.find(o.resource->getName());
        if (stale != names.end() && stale->second == o.resource)
            names.erase(stale);
    }
}

// The archives the group reads.
std::vector<std::string> archivesOf(const std::string& group)
{
    std::vector<std::string> names;
    for (const auto& location : Ogre::ResourceGroupManager::getSingleton().getResourceLocationList(group))
        if (location.archive)
            names.push_back(location.archive->getName());
    return names;
}

// Unloads the named archives that no resource group reads any more.
void unloadUnread(const std::vector<std::string>& archives)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Gathered from all groups that remain, so an archive shared with another group stays open.
    std::set<std::string> read;
    for (const std::string& group : groups.getResourceGroups())
        for (const auto& location : groups.getResourceLocationList(group))
            if (location.archive)
                read.insert(location.archive->getName());
    for (const std::string& name : archives)
        if (!read.count(name))
            Ogre::ArchiveManager::getSingleton().unload(name);
}

} // namespace

void purgeResourceGroup(const std::string& group, bool destroy)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::vector<Owned> owned =
        resourcesWhere([&](const Ogre::ResourcePtr& resource) { return resource->getGroup() == group; });
    std::vector<std::string> archives;
    if (groups.resourceGroupExists(group)) {
        if (destroy) {
            // Listed before the group is destroyed, as its locations are gone afterwards.
            archives = archivesOf(group);
            groups.destroyResourceGroup(group);
        } else {
            groups.clearResourceGroup(group);
        }
    }
    removeAll(owned);
    // The list is empty when the group was only cleared, and nothing is unloaded.
    unloadUnread(archives);
}

void purgeOrphanResources()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    removeAll(resourcesWhere([&](const Ogre::ResourcePtr& resource) {
        // The autodetect group is a marker for resources that have not found their group yet, so
        // they are not orphans.
        const std::string& group = resource->getGroup();
        return group != Ogre::RGN_AUTODETECT && !groups.resourceGroupExists(group);
    }));
}

} // namespace ZelCore
