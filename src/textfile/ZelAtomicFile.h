// Replacing a file without ever leaving it half written: the new content
// goes to a temporary file in the same folder, which is flushed to disk and
// then renamed over the target. Until commit() succeeds the target is
// untouched; a temporary file that is not committed is removed.
//
// The temporary file is named "." + the target's file name + ".tmp" + the
// writing process's id + "." + a number of the process's own
// (".BigHouse.osm.tmp17318.0"); of a target whose name is so long that this
// would pass the longest name a folder holds (255 bytes), the temporary file
// carries the beginning of the name only (its first 230 bytes at most). A
// program that ends in the middle of a write leaves it behind;
// atomicFileLeftoverOf tells such a file apart.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace ZelCore {

class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (readable like the target, or as the
    // process's file-creation mask allows for a new target) and returns its
    // descriptor, or -1 with the reason in error().
    int create();
    const std::string& tempPath() const { return m_tempPath; }
    const std::string& target() const { return m_target; }
    // Gives up the descriptor (the caller closes it or hands it to stdio).
    void releaseDescriptor() { m_fd = -1; }

    // Flushes the temporary file to disk and renames it over the target.
    bool commit();
    const std::string& error() const { return m_error; }

private:
    bool fail(const std::string& what);

    std::string m_target;
    std::string m_tempPath;
    std::string m_error;
    int m_fd = -1;
    bool m_committed = false;
};

// Replaces the file at `path` whole: `write` fills a temporary file beside
// it through stdio, which is then flushed to disk and renamed over the
// target. False with the reason (and the target untouched) when creating,
// writing, flushing or renaming fails or `write` returns false.
bool saveFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write,
                        std::string* error);

// True when `name` (a file name, no folder) is a temporary file of a write
// of the file named `targetName` (no folder either), as AtomicFile names
// them; *pid gets the id of the process that wrote it. Only the exact form
// counts: another file's temporary file, a copy with a further ending or a
// name without a process id is not one.
bool atomicFileLeftoverOf(const std::string& targetName, const std::string& name, long* pid);

} // namespace ZelCore
