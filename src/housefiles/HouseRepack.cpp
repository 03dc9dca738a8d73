#include "HouseRepack.h"

#include "InsidePath.h"
#include "ZelPlatform.h"
#include "ZelZipArchive.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace Zel {

namespace {

// The largest texture a package may hand over.
constexpr std::size_t kMaxTextureBytes = 256u << 20;

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isTextureName(const std::string& lowerName)
{
    return lowerName.find(".dds") != std::string::npos || lowerName.find(".jpg") != std::string::npos;
}

// True when every folder between `folder` and `target` exists as a real
// folder (no link), so that writing `target` stays inside `folder`.
bool foldersStayInside(const fs::path& folder, const fs::path& target)
{
    std::error_code ec;
    fs::path at = folder;
    const fs::path relative = target.lexically_relative(folder);
    for (auto step = relative.begin(); step != relative.end(); ++step) {
        if (std::next(step) == relative.end())
            break;
        at /= *step;
        const fs::file_status status = fs::symlink_status(at, ec);
        if (ec || !fs::is_directory(status) || fs::is_symlink(status))
            return false;
    }
    return true;
}

// Creates `path` anew (never through a link, never over anything there) and
// writes the bytes into it.
bool writeNewFile(const std::string& path, const std::string& bytes, std::string* error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = "cannot create \"" + path + "\": " + file.errorString().toStdString();
        return false;
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())
        || !file.flush()) {
        *error = "cannot write \"" + path + "\": " + file.errorString().toStdString();
        file.close();
        file.remove();
        return false;
    }
    return true;
}

bool fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool isSafeMemberName(const std::string& name)
{
    // Either separator counts: a package may come from Windows.
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return ZelPlatform::isFolderInsideFolder(path);
}

bool extractTextures(const std::string& package, const std::string& folder, TextureSpellings* spellings,
                     std::vector<std::string>* written, std::string* error)
{
    if (written)
        written->clear();
    if (spellings)
        spellings->clear();
    std::error_code ec;
    if (!fs::exists(fs::u8path(package), ec))
        return true;
    std::vector<std::string> members;
    if (!ZelCore::ZelZipArchive::listMembers(package, members))
        return fail(error, "the house package \"" + package + "\" cannot be read");
    for (const std::string& member : members)
        if (!isSafeMemberName(member))
            return fail(error, "the house package \"" + package + "\" holds \"" + member
                                   + "\", a name that leads out of its folder");

    const fs::path base = fs::u8path(folder);
    for (const std::string& member : members) {
        const std::string lower = lowerAscii(member);
        if (!isTextureName(lower))
            continue;
        const std::string name = ZelPlatform::gbToUtf8(lower);
        if (spellings)
            spellings->emplace(name, ZelPlatform::gbToUtf8(member));
        const fs::path target = base / fs::u8path(name);
        // Anything there, a dangling link included, keeps its place.
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found)
            continue;
        if (!foldersStayInside(base, target))
            continue;   // its sub-folder is not there (or is a link): nothing to write into
        std::string bytes;
        if (!ZelCore::ZelZipArchive::readMember(package, member, bytes, kMaxTextureBytes))
            return fail(error, "\"" + member + "\" of the house package \"" + package + "\" cannot be read");
        std::string why;
        if (!writeNewFile(target.u8string(), bytes, &why))
            return fail(error, why);
        if (written)
            written->push_back(target.u8string());
    }
    return true;
}

bool packFolder(const std::string& zipPath, const std::string& folder, const TextureSpellings& spellings,
                std::vector<std::string>* members, std::string* error)
{
    if (members)
        members->clear();
    // The folder's entries by their names on disk (bytes: a file of the
    // program's Windows days keeps a GB2312 name), in the order of the
    // names the program reads, letter case ignored; hidden entries and
    // dangling links stay out as in the folder's listing.
    std::error_code ec;
    std::vector<ZelPlatform::FolderEntry> found = ZelPlatform::folderEntries(fs::u8path(folder), ec);
    if (ec)
        return fail(error, "\"" + folder + "\" cannot be listed: " + ec.message());
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const ZelPlatform::FolderEntry& entry) {
                                   std::error_code kindError;
                                   return fs::is_symlink(fs::symlink_status(entry.path, kindError))
                                          && !fs::exists(entry.path, kindError);
                               }),
                found.end());
    std::set<std::string> present;
    for (const ZelPlatform::FolderEntry& entry : found)
        present.insert(entry.name);
    std::vector<ZelCore::ZelZipArchive::PackageMember> files;
    for (const ZelPlatform::FolderEntry& entry : found) {
        if (entry.name.find("osm") != std::string::npos || entry.name.find("scene") != std::string::npos)
            continue;
        std::error_code kindError;
        std::ifstream readable(entry.path, std::ios::binary);
        if (fs::is_directory(entry.path, kindError) || !readable)
            return fail(error, "\"" + (fs::u8path(folder) / fs::u8path(entry.name)).u8string()
                                   + "\" cannot be read into the package");
        std::string member = entry.name;
        const auto spelt = spellings.find(member);
        if (spelt != spellings.end() && present.count(spelt->second) == 0)
            member = spelt->second;
        // The member keeps the file's GB2312 spelling.
        const std::string stored =
            member == entry.name ? ZelPlatform::diskNameToGb(entry.diskName) : ZelPlatform::utf8ToGb(member);
        files.push_back({stored, entry.path.native()});
        if (members)
            members->push_back(member);
    }
    ZelCore::ZelZipArchive writer;
    if (!writer.writePackage(zipPath, files)) {
        if (members)
            members->clear();
        return fail(error, writer.lastError());
    }
    return true;
}

RepackFailure repackHouse(const RepackPaths& paths, std::vector<std::string>* packed,
                          std::vector<std::string>* extracted, std::string* error)
{
    std::vector<std::string> written;
    // Only what this repack wrote: a failed packing made no package, and a
    // file already at the package's place (the designer's own) stays.
    const auto takeBack = [&] {
        for (const std::string& file : written)
            std::remove(file.c_str());
        written.clear();
    };
    if (packed)
        packed->clear();
    TextureSpellings spellings;
    RepackFailure failure = RepackFailure::None;
    if (!extractTextures(paths.housePackage, paths.mergeFolder, &spellings, &written, error))
        failure = RepackFailure::Textures;
    else if (!packFolder(paths.tempPackage, paths.mergeFolder, spellings, packed, error))
        failure = RepackFailure::Package;
    if (failure != RepackFailure::None)
        takeBack();
    if (extracted)
        *extracted = written;
    return failure;
}

} // namespace Zel
