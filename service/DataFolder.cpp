/*
 * Keeps uploaded files below one root folder and lets callers name them only by checked parts.
 * Names are tested as text first, then the resolved path is compared with the resolved files root,
 * so that neither ".." nor a link leads elsewhere. New content is written to a temporary file and
 * renamed into place once it is complete, through the one routine that both store() and
 * writeFileAtomically() end in. The incoming folder must exist before store() is called, which
 * prepare() sees to, and it must share a file system with the files root, since a rename cannot
 * cross from one to another.
 */
#include "DataFolder.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace ZelService {

bool isPlainName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    // The bytes are read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be
    // negative and fail the test for control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

bool isUnfinishedUploadName(const std::string& name)
{
    // Searching backwards from position 0 can only match at the start: ".incoming-7" is one,
    // "a.incoming-7" is not.
    return name.rfind(".incoming-", 0) == 0;
}

namespace {

// Cuts a relative path at its slashes and checks each part: "a/b.txt" gives "a" and "b.txt". An
// empty part fails, so "", "/a", "a//b" and "a/" are all refused. After a refusal, parts may still
// hold the pieces before the bad one.
bool splitPlain(const std::string& relative, std::vector<std::string>& parts)
{
    std::size_t start = 0;
    // The comparison includes the end, so that the empty part after a trailing slash is looked at
    // and refused.
    while (start <= relative.size()) {
        const std::size_t slash = relative.find('/', start);
        const std::string part =
            relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!isPlainName(part) || isUnfinishedUploadName(part))
            return false;
        parts.push_back(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return !parts.empty();
}

// Compares whole components rather than characters, so "/d/files" is not taken for a prefix of
// "/d/files2". Equal paths do count as a prefix.
bool isPrefixPath(const fs::path& base, const fs::path& path)
{
    auto b = base.begin(), p = path.begin();
    for (; b != base.end(); ++b, ++p) {
        if (p == path.end() || *b != *p)
            return false;
    }
    return true;
}

} // namespace

DataFolder::DataFolder(fs::path root) : m_root(std::move(root)) {}

bool DataFolder::prepare(std::string* error) const
{
    for (const fs::path& folder : {filesRoot(), incomingRoot()}) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder)) {
            if (error)
                *error = "cannot create " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Takes everything in the incoming folder, whatever its name, so it must not run while a store()
// is under way: that upload's temporary file would go as well. Returns the number of entries
// removed; error keeps the last failure only.
std::size_t DataFolder::removeUnfinishedUploads(std::string* error) const
{
    std::vector<fs::path> unfinished;
    std::error_code listError;
    for (fs::directory_iterator it(incomingRoot(), listError); !listError && it != fs::directory_iterator();
         it.increment(listError))
        unfinished.push_back(it->path());
    // Earlier versions wrote them into UploadFiles itself; a link is never
    // followed on the way.
    std::error_code ec;
    fs::recursive_directory_iterator it(filesRoot(), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (isUnfinishedUploadName(it->path().filename().u8string()))
            unfinished.push_back(it->path());
    }
    std::size_t removed = 0;
    // Removal waits until both walks are done, so no iterator stands in a folder that is being
    // deleted. An entry inside a folder already removed yields 0 without an error and is not
    // counted.
    for (const fs::path& path : unfinished) {
        std::error_code removeError;
        // On an error remove_all returns its largest value, which is above 0, so the error has to
        // be tested as well.
        if (fs::remove_all(path, removeError) > 0 && !removeError)
            ++removed;
        else if (removeError && error)
            *error = "cannot remove " + path.string() + ": " + removeError.message();
    }
    return removed;
}

bool DataFolder::insideFiles(const fs::path& path) const
{
    std::error_code ec;
    const fs::path base = fs::canonical(filesRoot(), ec);
    if (ec)
        return false;
    // Resolves links in the part of the path that exists and keeps the rest as text, so a target
    // not yet created can be checked too.
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    // The root itself does not count as inside, so clearFolder() with no folder names is refused
    // when it gets here.
    return real != base && isPrefixPath(base, real);
}

std::optional<fs::path> DataFolder::existingFile(const std::string& relative) const
{
    std::vector<std::string> parts;
    if (!splitPlain(relative, parts))
        return std::nullopt;
    fs::path path = filesRoot();
    for (const std::string& part : parts)
        path /= fs::u8path(part);
    std::error_code ec;
    // The file test follows links; insideFiles() then turns down a link whose target lies outside
    // the root.
    if (!fs::is_regular_file(path, ec) || !insideFiles(path))
        return std::nullopt;
    return path;
}

bool DataFolder::clearFolder(const std::vector<std::string>& folders, std::string* error) const
{
    fs::path path = filesRoot();
    for (const std::string& folder : folders) {
        if (!isPlainName(folder)) {
            if (error)
                *error = "not a plain folder name";
            return false;
        }
        path /= fs::u8path(folder);
    }
    std::error_code ec;
    // Looks at the entry itself instead of what it points to, so a dangling link is still found
    // and removed as a link. Nothing at the path counts as cleared.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status))
        return true;
    if (fs::is_symlink(status))
        fs::remove(path, ec);
    else if (insideFiles(path))
        fs::remove_all(path, ec);
    else
        ec = std::make_error_code(std::errc::permission_denied);
    if (ec && error)
        *error = "cannot remove " + path.string() + ": " + ec.message();
    return !ec;
}

std::optional<std::string> DataFolder::findCatalogueFile(const std::string& fileName) const
{
    if (!isPlainName(fileName) || isUnfinishedUploadName(fileName))
        return std::nullopt;
    std::vector<std::string> matches;
    std::error_code ec;
    // Only the catalogue's own folder: the works' folders beside it hold
    // what users uploaded.
    if (fs::is_symlink(catalogueRoot(), ec) || !insideFiles(catalogueRoot()))
        return std::nullopt;
    fs::recursive_directory_iterator it(catalogueRoot(), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code statError;
        // is_regular_file() follows links, so links need their own test.
        if (!entry.is_regular_file(statError) || entry.is_symlink(statError))
            continue;
        if (entry.path().filename().u8string() != fileName)
            continue;
        // The result is relative to m_root, whereas existingFile() starts from filesRoot().
        const fs::path relative = entry.path().lexically_relative(m_root);
        matches.push_back(relative.generic_u8string());
    }
    if (matches.empty())
        return std::nullopt;
    // Folders are walked in no set order; sorting makes the same file win each time when several
    // share the name.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

bool DataFolder::store(const std::vector<std::string>& folders, const std::string& fileName,
                       const std::string& bytes, std::string* error) const
{
    return store(folders, fileName,
                 [&bytes](std::ostream& out) {
                     out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                     // A failed write need not be reported here: writeThroughTemporary() checks
                     // the stream after flushing it.
                     return true;
                 },
                 error);
}

bool DataFolder::store(const std::vector<std::string>& folders, const std::string& fileName,
                       const std::function<bool(std::ostream&)>& fill, std::string* error,
                       const Placement& placement, const Acceptance& accept) const
{
    fs::path folder = filesRoot();
    for (const std::string& part : folders) {
        if (!isPlainName(part)) {
            if (error)
                *error = "bad folder name";
            return false;
        }
        folder /= fs::u8path(part);
    }
    if (!isPlainName(fileName) || isUnfinishedUploadName(fileName)) {
        if (error)
            *error = "bad file name";
        return false;
    }
    const fs::path target = folder / fs::u8path(fileName);
    // Checked before any content is taken, so a bad target is refused without reading the upload.
    if (!insideFiles(target)) {
        if (error)
            *error = "cannot use folder";
        return false;
    }
    // The content goes into a temporary file in the incoming folder, which
    // always exists and is never served: the target's folders are made only
    // once the content has come whole, so an upload that is refused or cut
    // short leaves no folder behind.
    const fs::path staged = incomingRoot() / ("upload-" + temporaryTag());
    // Runs just before the rename. The folder is checked again because it may have changed while
    // the content was arriving.
    const auto placed = [this, &target](std::string* why) {
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec || !insideFiles(target)) {
            if (why)
                *why = "cannot use folder";
            return false;
        }
        return true;
    };
    return writeThroughTemporary(staged, target, fill,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                     | fs::perms::others_read,
                                 placed, error, placement, accept);
}

bool writeFileAtomically(const fs::path& target, const std::string& bytes, fs::perms perms,
                         std::string* error)
{
    return writeFileAtomically(target,
                               [&bytes](std::ostream& out) {
                                   out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                                   return true;
                               },
                               perms, error);
}

bool writeFileAtomically(const fs::path& target, const std::function<bool(std::ostream&)>& fill,
                         fs::perms perms, std::string* error)
{
    fs::path temp = target;
    // The temporary file lies beside the target, "a.json" giving "a.json.tmp" and a number, so the
    // rename stays within one folder. That folder must already exist.
    temp += ".tmp" + temporaryTag();
    return writeThroughTemporary(temp, target, fill, perms, {}, error);
}

std::string temporaryTag()
{
    static std::mt19937_64 rng{std::random_device{}()};
    static std::mutex rngLock;
    // The generator is shared by all threads, and drawing a number changes its state.
    std::lock_guard<std::mutex> lock(rngLock);
    return std::to_string(rng());
}

// The order is fill, accept, beforeRename, rename. A failure before the rename leaves the target
// as it was, and the rename replaces an existing target in one step, so a reader finds either the
// old content or the new.
bool writeThroughTemporary(const fs::path& temp, const fs::path& target,
                           const std::function<bool(std::ostream&)>& fill, fs::perms perms,
                           const std::function<bool(std::string*)>& beforeRename, std::string* error,
                           const Placement& placement, const Acceptance& accept)
{
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error)
                *error = "cannot create " + temp.string();
            return false;
        }
        std::error_code ec;
        // Set before the content is written, so the data never lies there under the default
        // permissions.
        fs::permissions(temp, perms, ec);
        const bool filled = fill(out);
        // Buffered bytes may fail only when they are written out, so the stream is tested after
        // the flush.
        out.flush();
        if (!filled || !out || ec) {
            out.close();
            fs::remove(temp, ec);
            if (error)
                *error = filled ? "cannot write " + temp.string() : "the content did not arrive whole";
            return false;
        }
    }
    // The block above has closed the stream, so accept sees the whole file under its temporary
    // name.
    if (accept && !accept(temp, error)) {
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    }
    // Handed to placement, which can do its own work around the rename. It refers to this call's
    // locals and must not be kept after placement returns.
    const Put put = [&](std::string* why) {
        if (beforeRename && !beforeRename(why))
            return false;
        std::error_code ec;
        fs::rename(temp, target, ec);
        if (ec && why)
            *why = "cannot rename into " + target.string();
        return !ec;
    };
    if (placement ? placement(put, error) : put(error))
        return true;
    // Still there unless it was renamed and what came after failed.
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
}

} // namespace ZelService
