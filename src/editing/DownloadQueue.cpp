/*
 * Keeps heap-allocated download entries in a map by key, next to a second map from a placeholder
 * to the name it will replace. The queue owns the entries: add copies what it is given, while
 * erase and the destructor delete. A pointer obtained from find stays good until its key is erased
 * or the queue goes away, and setServerFolder edits the entry through such a pointer.
 */
#include "DownloadQueue.h"

#include "EngineLog.h"
#include "InsidePath.h"

namespace ZelCore {

DownloadQueue::~DownloadQueue()
{
    for (auto& entry : m_entries)
        delete entry.second;
}

void DownloadQueue::add(const std::string& key, const SDownLoadedQueue& entry)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        m_entries[key] = new SDownLoadedQueue(entry);
        return;
    }
    if (!entry.entityNames.empty())
        it->second->entityNames.push_back(entry.entityNames.front());
    if (!entry.meshNames.empty())
        it->second->meshNames.push_back(entry.meshNames.front());
}

SDownLoadedQueue* DownloadQueue::find(const std::string& key) const
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second;
}

void DownloadQueue::erase(const std::string& key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    delete it->second;
    m_entries.erase(it);
}

void DownloadQueue::setServerFolder(const std::string& key, const std::string& folder)
{
    SDownLoadedQueue* entry = find(key);
    if (!entry)
        return;
    if (!ZelPlatform::isPathInsideFolder(folder)) {
        logLine("ERROR:refused download folder \"" + folder + "\" for " + key, Ogre::LML_CRITICAL);
        return;
    }
    entry->serverPath = folder;
    // Drop the last two "/"-separated parts (the old folder and the file).
    std::string base;
    const std::size_t last = entry->url.rfind('/');
    // The test for a position above 0 keeps last - 1 from wrapping around. With the address
    // x/a/b/f.zip, folder n and file name f.zip, the slashes found are at 5 and 3, base is x/a and
    // the result is x/a/n/f.zip.
    if (last != std::string::npos && last > 0) {
        const std::size_t previous = entry->url.rfind('/', last - 1);
        if (previous != std::string::npos)
            base = entry->url.substr(0, previous);
    }
    entry->url = base + "/" + folder + "/" + entry->fileName;
}

void DownloadQueue::rememberReplacement(const std::string& placeholder, const std::string& old)
{
    m_replacements[placeholder] = old;
}

std::string DownloadQueue::takeReplacement(const std::string& placeholder)
{
    const auto it = m_replacements.find(placeholder);
    if (it == m_replacements.end())
        return std::string();
    // Copied out first, as erasing the map node destroys the string.
    std::string old = it->second;
    m_replacements.erase(it);
    return old;
}

} // namespace ZelCore
