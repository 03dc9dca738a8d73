// What the export to a stand-alone viewer puts into the viewer program: the
// scene file, then one resource per package or picture the scene uses, then
// the index "resInfo.dat" that names them. Pure logic over the scene's
// resource list and file; ExeExport.h writes the plan into the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace Zel {

// Resource numbers of the exported program.
constexpr std::uint16_t kSceneResourceId = 30003;
constexpr std::uint16_t kFirstFileResourceId = 50000;
constexpr std::uint16_t kIndexResourceId = 60000;
// Packages and pictures number from 50000 up to, not into, the index's 60000.
constexpr int kMaxFileResources = kIndexResourceId - kFirstFileResourceId;

constexpr const char* kSceneResourceType = "OSM";
constexpr const char* kPackageResourceType = "ZIP";
constexpr const char* kPictureResourceType = "JPG";
constexpr const char* kIndexResourceType = "DAT";

// One entry of the scene's resource list (UTF-8, as the scene model keeps it).
struct ExportSource {
    std::string name;     // file name of the package or picture
    std::string folder;   // the folder the scene file gives, maybe empty
    bool noFolder = false;
};

// One file to embed.
struct ExportItem {
    QString file;           // where it is read from (named in UTF-8)
    std::string type;       // "ZIP" or "JPG"
    std::uint16_t id = 0;
    std::string name;       // the name the index gives it (UTF-8)
};

struct ExportPlan {
    QString sceneFile;
    std::vector<ExportItem> items;   // in embedding order
    // Empty when the plan can be carried out; else why not.
    QString problem;
};

// A package when the name's extension is ".zip", else a picture.
std::string resourceTypeOf(const std::string& name);

// Names of the user's own packages and pictures that a scene file lists:
// the name attribute of each "resource" element whose path begins with
// "User" (also written ".\User" or "./User"), in file order, taken from the
// lines before the first "</resourcesgroup>". Names that are not bare file
// names are left out. A file that cannot be read gives none.
std::vector<std::string> userResourceNames(const QString& sceneFile);

// The plan for a scene: its file (whose folder finds its packages and
// pictures), its resource list in scene order, the user names of
// userResourceNames, the program folder (with a trailing '/') and the
// written copy of the scene that goes into the program (empty: the scene
// file itself). The scene's resources come first, numbered from 50000: the
// house's own (named without a folder) from beside the scene file, every
// other one from the first of these that holds it: the folder the editor
// loads it from (ZelLibraryLayout.h), the scene's folder with "House"
// turned into "Mesh" or "Pic", the scene's own folder.
// The user's own resources follow, numbered on, from "User/UserZip/" or
// "User/UserPic/" of the program folder. A file counts as there when it is
// under its name or under the GB2312 spelling of it; items name it in
// UTF-8 either way (embedResource reads it by its name on disk).
ExportPlan buildExportPlan(const QString& sceneFile, const std::vector<ExportSource>& resources,
                           const std::vector<std::string>& userNames, const QString& programFolder,
                           const QString& writtenScene = QString());

// The index: "<id>-<name>" for each item, in order, in GB2312 with CR LF.
QByteArray resourceIndexText(const std::vector<ExportItem>& items);

} // namespace Zel
