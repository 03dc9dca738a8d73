// The product files a scene waits for: each pending download under its
// local path with the objects that show its placeholder until it comes, the
// file being fetched now, and the replacements waiting for their product.
// The editing controller fills it when a missing product is dropped and
// empties it when the file has come or cannot be had; the download pump
// reads it. No Qt.
#pragma once

#include "ZelSceneRecords.h"

#include <map>
#include <memory>
#include <string>

namespace ZelCore {

class DownloadQueue
{
public:
    DownloadQueue() = default;
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    // Stores (or merges into) a pending download under its local target path:
    // an existing entry gains the new entry's first entity and mesh name.
    void add(const std::string& key, const SDownLoadedQueue& entry);
    // The pending download of a local path; null when there is none.
    SDownLoadedQueue* find(const std::string& key) const;
    // Every pending download by local path (the queue keeps them).
    std::map<std::string, SDownLoadedQueue*> entries() const { return m_entries; }
    void erase(const std::string& key);
    // The folder the service reported for a file: the entry's address gets
    // that folder in place of its last one. A folder that would lead out of
    // the service's product folders is refused (logged) and the entry left
    // as it was.
    void setServerFolder(const std::string& key, const std::string& folder);

    // The file being fetched now, and whether a fetch runs.
    void setDowningName(std::string name) { m_downingName = std::move(name); }
    const std::string& downingName() const { return m_downingName; }
    void setDownloading(bool on) { m_downloading = on; }
    bool downloading() const { return m_downloading; }

    // A placeholder that stands for a product which is to replace `old`
    // once it has come.
    void rememberReplacement(const std::string& placeholder, const std::string& old);
    // The object the placeholder is to replace (empty: none); it is
    // forgotten.
    std::string takeReplacement(const std::string& placeholder);

private:
    std::map<std::string, SDownLoadedQueue*> m_entries;
    std::map<std::string, std::string> m_replacements;
    std::string m_downingName;
    bool m_downloading = false;
};

} // namespace ZelCore
