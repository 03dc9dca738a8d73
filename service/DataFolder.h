// The service's data folder: users file and the files it serves and stores.
// Every name that comes from a request is checked so that nothing outside the
// folder is ever read or written. An upload is written into the folder for
// unfinished uploads, beside the served files and never below them, and only
// a whole one is renamed into place.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ZelService {

// A single path component that names an entry inside its folder: not empty,
// not "." or "..", no "/" or "\\", no control characters, at most 255 bytes.
bool isPlainName(const std::string& name);

// A name of an unfinished upload of an earlier version, which kept them
// below UploadFiles: ".incoming-" and anything after it. Such a file is
// never served, found or stored, and goes when the service starts.
bool isUnfinishedUploadName(const std::string& name);

// Puts an upload whose content is whole in place: `put` makes the target's
// folders and renames the file; the caller runs it inside whatever must
// hold at that moment (a database transaction that checks the work the
// upload is for and records it). False: the upload is not kept.
using Put = std::function<bool(std::string* error)>;
using Placement = std::function<bool(const Put& put, std::string* error)>;
// Says whether the content of an upload, written whole into `content`, is
// kept: false, with why, refuses it (nothing is stored).
using Acceptance = std::function<bool(const std::filesystem::path& content, std::string* why)>;

class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return m_root; }
    // Users of earlier versions, imported into the database once.
    std::filesystem::path usersFile() const { return m_root / "users.txt"; }
    std::filesystem::path databaseFile() const { return m_root / "service.db"; }
    // Root of everything downloadable: <data>/UploadFiles.
    std::filesystem::path filesRoot() const { return m_root / "UploadFiles"; }
    // Where uploads are written until they are whole: <data>/incoming, on
    // the same file system as UploadFiles and never served.
    std::filesystem::path incomingRoot() const { return m_root / "incoming"; }

    // Creates the folder, its UploadFiles and its incoming folder; false on
    // failure.
    bool prepare(std::string* error) const;

    // Removes every unfinished upload: all of the incoming folder, and the
    // ".incoming-*" files an earlier version left below UploadFiles. Only
    // for a service starting on the folder (no upload is under way). The
    // number removed; `error` says what could not be.
    std::size_t removeUnfinishedUploads(std::string* error) const;

    // The existing regular file at `relative` ("a/b/c.zip", below
    // UploadFiles), or nothing when a component is not a plain name or an
    // unfinished upload's, the file is missing, or it resolves outside
    // UploadFiles.
    std::optional<std::filesystem::path> existingFile(const std::string& relative) const;

    // Root of the catalogue's files: <data>/UploadFiles/Products.
    std::filesystem::path catalogueRoot() const { return filesRoot() / "Products"; }

    // Path "UploadFiles/Products/<folders>/<fileName>" of the first file of
    // that name among the catalogue's files (in name order), or nothing. A
    // file of a user's work (its package, pictures or models) is never one.
    std::optional<std::string> findCatalogueFile(const std::string& fileName) const;

    // Stores `bytes` at UploadFiles/<folders...>/<fileName>; every folder
    // and the file name must be plain names (and no unfinished upload's).
    // The file is written under a temporary name in the incoming folder and
    // renamed into place; the folders are made only then, once the content
    // is whole. Whatever fails removes the temporary file.
    bool store(const std::vector<std::string>& folders, const std::string& fileName,
               const std::string& bytes, std::string* error) const;
    // The same with the content written by `fill` (false: nothing is kept),
    // taken only when `accept` (if given) takes the whole content written,
    // and put in place through `placement` when one is given.
    bool store(const std::vector<std::string>& folders, const std::string& fileName,
               const std::function<bool(std::ostream&)>& fill, std::string* error,
               const Placement& placement = {}, const Acceptance& accept = {}) const;

    // Removes the folder UploadFiles/<folders...> with everything in it (a
    // link in its place goes itself); every folder must be a plain name.
    // True when it is gone (or was never there).
    bool clearFolder(const std::vector<std::string>& folders, std::string* error) const;

private:
    bool insideFiles(const std::filesystem::path& path) const;

    std::filesystem::path m_root;
};

// Writes `bytes` to `target` through a temporary file in the same folder and
// a rename, with the given permissions for the new file.
bool writeFileAtomically(const std::filesystem::path& target, const std::string& bytes,
                         std::filesystem::perms perms, std::string* error);
// The same with the content written by `fill`; when it returns false the
// temporary file goes and the target stays as it was.
bool writeFileAtomically(const std::filesystem::path& target,
                         const std::function<bool(std::ostream&)>& fill, std::filesystem::perms perms,
                         std::string* error);

// A fresh random tag for a temporary file's name.
std::string temporaryTag();
// Writes the content `fill` gives into `temp`, then, when `accept` (if
// given) takes it and `beforeRename` (if given) agrees, renames it to
// `target`, that last step run through `placement` when one is given;
// whatever fails removes `temp` and leaves `target` as it was.
bool writeThroughTemporary(const std::filesystem::path& temp, const std::filesystem::path& target,
                           const std::function<bool(std::ostream&)>& fill, std::filesystem::perms perms,
                           const std::function<bool(std::string*)>& beforeRename, std::string* error,
                           const Placement& placement = {}, const Acceptance& accept = {});

} // namespace ZelService
