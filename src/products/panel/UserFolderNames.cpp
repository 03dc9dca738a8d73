/*
 * Lists the files of a user folder and loads the picture shown for one of them. Each listed file
 * carries two names: the decoded text, which the marker filter and the sort work on, and the raw
 * disk bytes, which userFilePicture needs to build a path that opens. Both functions drop names
 * that isPlainFileName rejects.
 */
#include "UserFolderNames.h"

#include <PlainFileName.h>
#include <ZelPlatform.h>

#include <QByteArray>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Zel {

namespace {

QImage readPicture(const std::string& path)
{
    // Read through a byte stream, because a QString path would be encoded again and could miss a
    // GB2312 name.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return QImage();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QImage::fromData(QByteArray::fromStdString(bytes));
}

} // namespace

QString decodeStoredName(const std::string& diskName)
{
    if (ZelPlatform::isValidUtf8(diskName))
        return QString::fromStdString(diskName);
    return QString::fromStdString(ZelPlatform::gbToUtf8(diskName));
}

std::vector<UserFolderFile> listUserFolder(const std::string& folder, const QString& marker)
{
    namespace fs = std::filesystem;
    std::vector<UserFolderFile> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return files;
    for (const fs::directory_entry& entry : it) {
        // An entry whose kind cannot be read is skipped; the error code keeps the check from
        // throwing.
        std::error_code kindError;
        if (!entry.is_regular_file(kindError))
            continue;
        const std::string diskName = entry.path().filename().native();
        if (!ZelPlatform::isPlainFileName(diskName))
            continue;
        UserFolderFile file{decodeStoredName(diskName), diskName};
        if (file.name.contains(marker))
            files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(),
              [](const UserFolderFile& a, const UserFolderFile& b) { return a.name < b.name; });
    return files;
}

QImage userFilePicture(const std::string& folder, const std::string& diskName, bool isPicture)
{
    if (!ZelPlatform::isPlainFileName(diskName))
        return QImage();
    if (isPicture)
        return readPicture(folder + diskName);
    // "a.b.skp" becomes "a" and so "a.jpg"; ".skp" leaves nothing and gives a null image. The
    // folder is joined without a separator, so it must end with one.
    const std::string base = diskName.substr(0, diskName.find('.'));
    if (base.empty())
        return QImage();
    return readPicture(folder + base + ".jpg");
}

} // namespace Zel
