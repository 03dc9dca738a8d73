/*
 * Works out which files an export embeds, under which numbers and names, without writing anything.
 * userResourceNames scans the scene file for the user's own files, buildExportPlan puts them after
 * the scene's resources and finds a path and a number for each, and resourceIndexText lists the
 * finished items. Names are UTF-8 inside and are converted where the scene file is read and the
 * index is made. Too many files set the plan's problem, which has to be checked before the plan is
 * used.
 */
#include "ExportPlan.h"

#include "PlainFileName.h"
#include "ZelLibraryLayout.h"
#include "ZelPlatform.h"
#include "ZelSceneText.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace Zel {

namespace {

// The five entities XML may use in an attribute.
std::string unescapeXml(const std::string& text)
{
    // One pass from left to right, so text that comes out of a replacement is not looked at again:
    // &amp;lt; gives &lt; and not a bare less-than sign. An ampersand that starts none of the five
    // is copied as it is.
    static const struct { const char* entity; char c; } entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& e : entities) {
                const std::size_t n = std::strlen(e.entity);
                if (text.compare(i, n, e.entity) == 0) {
                    out += e.c;
                    i += n;
                    replaced = true;
                    break;
                }
            }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

bool startsWithUserFolder(const std::string& line, std::size_t valueStart)
{
    // Only the beginning is compared, so a path such as UserZip passes as well. valueStart may
    // equal the line's length but not exceed it, or compare throws.
    for (const char* prefix : {"User", ".\\User", "./User"})
        if (line.compare(valueStart, std::strlen(prefix), prefix) == 0)
            return true;
    return false;
}

// Whether a file the program names in UTF-8 is on disk, under that name or
// its GB2312 spelling (files of the program's Windows days keep those).
bool isStoredFile(const QString& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(
        ZelPlatform::existingStoredPath(QFile::encodeName(file).toStdString()), error);
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

std::string resourceTypeOf(const std::string& name)
{
    return ZelCore::isZipName(name) ? kPackageResourceType : kPictureResourceType;
}

std::vector<std::string> userResourceNames(const QString& sceneFile)
{
    std::vector<std::string> names;
    QFile file(sceneFile);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    const std::string opening = "<resource path=\"";
    while (!file.atEnd()) {
        const std::string line = file.readLine().toStdString();
        if (line.find("</resourcesgroup>") != std::string::npos)
            break;
        const std::size_t at = line.find(opening);
        if (at == std::string::npos || !startsWithUserFolder(line, at + opening.size()))
            continue;
        const std::size_t name = line.find("name=");
        // The quote stands 5 characters after the start of name= and the value begins at 6. With
        // name="a.zip" at position 0 the closing quote is at 11, so 11 - 6 = 5 characters are
        // taken.
        if (name == std::string::npos || name + 5 >= line.size())
            continue;
        const char quote = line[name + 5];
        if (quote != '"' && quote != '\'')
            continue;
        const std::size_t end = line.find(quote, name + 6);
        if (end == std::string::npos)
            continue;
        // Unescaped and converted before the check, so that the test sees the very name that goes
        // into the list.
        const std::string value = ZelPlatform::gbToUtf8(unescapeXml(line.substr(name + 6, end - name - 6)));
        if (ZelPlatform::isPlainFileName(value))
            names.push_back(value);
    }
    return names;
}

ExportPlan buildExportPlan(const QString& sceneFile, const std::vector<ExportSource>& resources,
                           const std::vector<std::string>& userNames, const QString& programFolder,
                           const QString& writtenScene)
{
    ExportPlan plan;
    plan.sceneFile = writtenScene.isEmpty() ? sceneFile : writtenScene;
    const QString sceneFolder = QFileInfo(sceneFile).path() + QLatin1Char('/');
    int next = kFirstFileResourceId;
    const auto add = [&](const QString& file, const std::string& name) {
        // The first 10000 files take 50000 to 59999; one more finds next at 60000, sets the
        // problem and gets no item. The cast to 16 bits below is therefore in range.
        if (next >= kIndexResourceId) {
            plan.problem = QStringLiteral("more than %1 packages and pictures").arg(kMaxFileResources);
            return;
        }
        plan.items.push_back(ExportItem{file, resourceTypeOf(name), static_cast<std::uint16_t>(next++), name});
    };
    for (const ExportSource& source : resources) {
        // The user's own files come after the scene's (below).
        if (ZelCore::isUserLibraryResource(source.folder))
            continue;
        const QString name = fromUtf8(source.name);
        // The house's own files lie beside its scene file, wherever that is.
        if (source.noFolder) {
            add(sceneFolder + name, source.name);
            continue;
        }
        const bool package = ZelCore::isZipName(source.name);
        QString derived = sceneFolder;
        // Each "House" in the path is replaced: Data/House/ gives Data/Mesh/ for a package and
        // Data/Pic/ for a picture. A path without it stays the scene's folder.
        derived.replace(QStringLiteral("House"), package ? QStringLiteral("Mesh") : QStringLiteral("Pic"));
        const QStringList candidates = {
            programFolder + fromUtf8(ZelCore::libraryFileOf(source.folder, false, source.name, std::string())),
            derived + name,
            sceneFolder + name,
        };
        // When no candidate exists the first stays in the plan, and the missing file shows up as a
        // failure when it is embedded.
        QString file = candidates.front();
        for (const QString& candidate : candidates)
            if (isStoredFile(candidate)) {
                file = candidate;
                break;
            }
        add(file, source.name);
    }
    for (const std::string& name : userNames)
        add(programFolder + fromUtf8(ZelCore::libraryFileOf("User", false, name, std::string())), name);
    return plan;
}

QByteArray resourceIndexText(const std::vector<ExportItem>& items)
{
    std::string text;
    for (const ExportItem& item : items)
        text += std::to_string(item.id) + "-" + ZelPlatform::utf8ToGb(item.name) + "\r\n";
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

} // namespace Zel
