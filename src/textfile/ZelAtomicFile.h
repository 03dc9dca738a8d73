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
// atomicFileLeftoverOf tells such a file apart. A folder put together beside
// its place before it takes its name (createTemporaryFolder) is named the
// same way.
//
// Every failure keeps the system's error number of the step that failed
// (errorNumber(), or the errorNumber out-parameters; 0 when no system call
// failed), from which WriteFailure.h tells the user why.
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
    // process's file-creation mask allows for a new target; `mode` when it
    // is not -1) and returns its descriptor, or -1 with the reason in
    // error().
    int create(int mode = -1);
    const std::string& tempPath() const { return m_tempPath; }
    const std::string& target() const { return m_target; }
    // Gives up the descriptor (the caller closes it or hands it to stdio).
    void releaseDescriptor() { m_fd = -1; }

    // Writes all of `size` bytes to the temporary file; false with the
    // reason when the system takes fewer (a full disk).
    bool write(const char* data, std::size_t size);

    // Flushes the temporary file to disk and renames it over the target.
    bool commit();
    const std::string& error() const { return m_error; }
    // The system's error number of the step that failed (0: none did).
    int errorNumber() const { return m_errorNumber; }

private:
    bool fail(const std::string& what);

    std::string m_target;
    std::string m_tempPath;
    std::string m_error;
    int m_errorNumber = 0;
    int m_fd = -1;
    bool m_committed = false;
};

// Replaces the file at `path` whole: `write` fills a temporary file beside
// it through stdio, which is then flushed to disk and renamed over the
// target. False with the reason (and the target untouched) when creating,
// writing, flushing or renaming fails or `write` returns false.
bool saveFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write,
                        std::string* error, int* errorNumber = nullptr);

// Replaces the file at `path` whole with `size` bytes of `data`, as
// saveFileAtomically does; `mode` (not -1) is the new file's mode, set
// before anything is written.
bool writeFileAtomically(const std::string& path, const char* data, std::size_t size, std::string* error,
                         int* errorNumber = nullptr, int mode = -1);

// Replaces the file at `to` whole with a copy of the file at `from`: read
// and written in full, flushed to disk, then renamed over `to`. False with
// the reason (and `to` untouched) when a step fails.
bool copyFileAtomically(const std::string& from, const std::string& to, std::string* error,
                        int* errorNumber = nullptr);

// Makes an empty folder beside `target` under the temporary name a file
// replacing it would get (".<name>.tmp<process>.<n>"), in which what is to
// become `target` is put together before it is renamed to it. Returns its
// path, or an empty string with the reason.
std::string createTemporaryFolder(const std::string& target, std::string* error, int* errorNumber = nullptr);

// True when `name` (a file name, no folder) is a temporary file of a write
// of the file named `targetName` (no folder either), as AtomicFile names
// them; *pid gets the id of the process that wrote it. Only the exact form
// counts: another file's temporary file, a copy with a further ending or a
// name without a process id is not one.
bool atomicFileLeftoverOf(const std::string& targetName, const std::string& name, long* pid);

// True when `name` is a temporary name of the exact form above for any
// target: *targetStart gets the target's name as the temporary name carries
// it (its beginning only, for a name cut to fit), *pid the writer's id.
bool atomicLeftoverName(const std::string& name, std::string* targetStart, long* pid);
// True when `targetStart` (from atomicLeftoverName) may be the beginning of
// a longer name, cut to fit; false when it is a whole name.
bool atomicTargetStartMayBeCut(const std::string& targetStart);

} // namespace ZelCore
