// What the stand-alone viewer carries in its own program file and how it
// unpacks it. The program file holds resources (ZelExeResources.h):
//   "RUN" 1           the list of the viewer's own run-time files, one line
//                     "<id>-<path relative to the program folder>" each
//   "RUN" 2...        those files (the effects library, OGRE's
//                     configuration, the media)
// and, once the editor has exported a design into it:
//   "OSM" 30003       the scene file
//   "ZIP"/"JPG" 50000... its packages and pictures
//   "DAT" 60000       the index "resInfo.dat": "<id>-<file name>" lines in
//                     GB2312, CR LF
// Everything is unpacked into a private folder laid out like the editor's
// program folder, which the viewer then runs from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velmoor {

constexpr const char* kRunType = "RUN";
constexpr std::uint16_t kRunListId = 1;

// One line of an index: a resource number and a name (UTF-8).
struct IndexEntry {
    std::uint16_t id = 0;
    std::string name;
};

// Reads "<number>-<name>" lines (CR LF or LF; a last line may lack its end).
// names are converted from GB2312 when gbNames is set. With bareNames, a
// name must be a bare file name; otherwise a relative path inside the folder
// (no "..", no backslash, not absolute). False, with the line, for any line
// that is not such an entry.
bool parseIndex(const std::string& text, bool gbNames, bool bareNames, std::vector<IndexEntry>& out,
                std::string* error);

// A resource entry of the scene file (UTF-8).
struct SceneResource {
    std::string name;
    std::string folder;
    bool noFolder = false;
};

// The scene file's resource list ("resourcesgroup"), in file order. False
// when the file is no scene document.
bool readSceneResources(const std::string& sceneFile, std::vector<SceneResource>& out, std::string* error);

// Where each index entry goes, relative to the program folder, as the
// editor's loading looks for it: the n-th entry of a name goes where the
// scene's n-th resource of that name points, counting the scene's own
// resources before the user's library as the export embeds them; a name the
// scene does not list goes by its extension to "Module/Mesh/" or
// "Module/Pic/". houseFolder is the folder of the scene file (relative to
// the program folder), where the house's own files go.
std::vector<std::string> placeResources(const std::vector<IndexEntry>& index,
                                        const std::vector<SceneResource>& scene, const std::string& houseFolder);

// The name an unpacked scene is opened under (its house folder and group).
constexpr const char* kSceneName = "ExportedScene";

struct Unpacked {
    std::string sceneFile;              // relative to the folder; empty without a design
    std::vector<std::string> files;     // every file written, relative to the folder
};

// Unpacks the program file's resources into folder (which must exist).
// False, with the reason, when the program's resources are damaged or a
// file cannot be written; a program without a design unpacks its run-time
// files and leaves sceneFile empty.
bool unpackProgram(const std::string& programFile, const std::string& folder, Unpacked& out, std::string* error);

} // namespace Velmoor
