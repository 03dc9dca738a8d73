/*
 * Unpacks a viewer program into a folder: first its run-time files, then the exported design if it
 * holds one. For the design, the scene file is written first and read back for its resource list,
 * the index is parsed, and placeResources matches the two to give a destination for each index
 * entry. The results of parseIndex and placeResources run in parallel, so position i in both means
 * the same resource. The first failure ends the work with a reason, and files already written stay
 * in the folder.
 */
#include "ViewerPackage.h"

#include "InsidePath.h"
#include "PlainFileName.h"
#include "ZelExeResources.h"
#include "ZelFileAccess.h"
#include "ZelLibraryLayout.h"
#include "ZelPlatform.h"
#include "ZelSceneText.h"

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <deque>

namespace Velmoor {

namespace fs = std::filesystem;

namespace {

void fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
}

bool writeFile(const fs::path& path, const std::string& bytes, std::string* error)
{
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, opening the file
    // below fails and is reported there.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the stream is tested afterwards; a disk that fills up
    // during the flush then counts as a failure too.
    out.close();
    if (!out) {
        fail(error, "cannot write " + path.string());
        return false;
    }
    return true;
}

} // namespace

// Splits the text at line feeds and each line at its first '-', so a name may hold further dashes:
// "50001-a-b.jpg" gives 50001 and "a-b.jpg". An empty text is a valid index without entries, but
// an empty line is an error. After a failure, out holds the entries before the bad line.
bool parseIndex(const std::string& text, bool gbNames, bool bareNames, std::vector<IndexEntry>& out,
                std::string* error)
{
    out.clear();
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t dash = line.find('-');
        const std::string number = dash == std::string::npos ? std::string() : line.substr(0, dash);
        // At most five digits keep std::stoul from overflowing or throwing. A number such as 70000
        // still passes here and is refused by the 0xffff test below, before the entry with its
        // narrowed id is added.
        bool digits = !number.empty() && number.size() <= 5;
        for (char c : number)
            digits = digits && c >= '0' && c <= '9';
        const unsigned long id = digits ? std::stoul(number) : 0;
        IndexEntry entry;
        entry.id = static_cast<std::uint16_t>(id);
        entry.name = dash == std::string::npos ? std::string() : line.substr(dash + 1);
        if (gbNames)
            entry.name = ZelPlatform::gbToUtf8(entry.name);
        // The name is checked after its conversion to UTF-8, in the form in which it is later used
        // as a path.
        const bool nameOk = bareNames ? ZelPlatform::isPlainFileName(entry.name)
                                      : ZelPlatform::isPathInsideFolder(entry.name);
        if (!digits || id > 0xffff || !nameOk) {
            fail(error, "index line " + std::to_string(lineNumber) + " is not \"<number>-<name>\": " + line);
            return false;
        }
        out.push_back(entry);
    }
    return true;
}

bool readSceneResources(const std::string& sceneFile, std::vector<SceneResource>& out, std::string* error)
{
    out.clear();
    TiXmlDocument document;
    if (!ZelCore::loadSceneDocument(sceneFile, document, error) || !document.RootElement())
        return false;
    // A scene without this group is not an error: the loop is skipped and the list stays empty.
    const TiXmlElement* group = document.RootElement()->FirstChildElement("resourcesgroup");
    for (const TiXmlElement* r = group ? group->FirstChildElement("resource") : nullptr; r;
         r = r->NextSiblingElement("resource")) {
        SceneResource resource;
        const char* name = r->Attribute("name");
        const char* path = r->Attribute("path");
        resource.name = ZelCore::storedToUtf8(name ? name : "");
        resource.folder = ZelCore::storedToUtf8(path ? path : "");
        resource.noFolder = resource.folder.empty();
        out.push_back(resource);
    }
    return true;
}

// Gives one path per index entry, in index order. Equal names are told apart by their order alone,
// so the queues have to be filled in the order in which the export numbered the resources.
std::vector<std::string> placeResources(const std::vector<IndexEntry>& index, const std::vector<SceneResource>& scene,
                                        const std::string& houseFolder)
{
    // The export embeds the scene's own resources first and the user's
    // after them: the places of each name, in that order.
    std::map<std::string, std::deque<std::string>> places;
    // Two passes over the list, each in file order: a user resource listed before one of the
    // scene's own with the same name still queues behind it.
    for (const bool user : {false, true})
        for (const SceneResource& r : scene)
            if (ZelCore::isUserLibraryResource(r.folder) == user)
                places[r.name].push_back(ZelCore::libraryFileOf(r.folder, r.noFolder, r.name, houseFolder));
    std::vector<std::string> files;
    for (const IndexEntry& entry : index) {
        std::deque<std::string>& left = places[entry.name];
        if (left.empty()) {
            files.push_back(ZelCore::libraryFileOf("Module", false, entry.name, houseFolder));
        } else {
            files.push_back(left.front());
            // The last place is kept for surplus entries: with places A and B and three index
            // entries of that name, the paths are A, B and B.
            if (left.size() > 1)
                left.pop_front();
        }
    }
    return files;
}

bool unpackProgram(const std::string& programFile, const std::string& folder, Unpacked& out, std::string* error)
{
    out = Unpacked{};
    ZelPlatform::ExeResourceFile program;
    if (!program.open(programFile, error))
        return false;
    const fs::path root(folder);
    // Fetches a resource that must be present; a missing one is reported by type and number.
    const auto take = [&](const std::string& type, std::uint16_t id, std::string& bytes) {
        const ZelPlatform::ExeResource* r = program.find(type, id);
        if (!r) {
            fail(error, programFile + " has no resource " + type + " " + std::to_string(id));
            return false;
        }
        return program.read(*r, bytes, error);
    };
    const auto put = [&](const std::string& relative, const std::string& bytes) {
        if (!writeFile(root / relative, bytes, error))
            return false;
        // Recorded only after a successful write, so the list names no file that failed.
        out.files.push_back(relative);
        return true;
    };

    // The viewer's own run-time files.
    std::string text;
    std::vector<IndexEntry> runFiles;
    if (!take(kRunType, kRunListId, text) || !parseIndex(text, false, false, runFiles, error))
        return false;
    for (const IndexEntry& entry : runFiles) {
        std::string bytes;
        if (!take(kRunType, entry.id, bytes) || !put(entry.name, bytes))
            return false;
    }

    // The design, when one was exported into the program.
    std::string scene;
    if (!program.find("OSM", 30003))
        return true;
    // The design gets a fixed house folder and file name, whatever the scene was called in the
    // editor.
    const std::string houseFolder = std::string("Module/House/") + kSceneName;
    const std::string sceneFile = houseFolder + "/" + kSceneName + ".osm";
    if (!take("OSM", 30003, scene) || !put(sceneFile, scene))
        return false;
    std::vector<IndexEntry> index;
    if (!take("DAT", 60000, text) || !parseIndex(text, true, true, index, error))
        return false;
    std::vector<SceneResource> listed;
    // Reads the scene from the file just written, so the put() above has to come first.
    if (!readSceneResources((root / sceneFile).string(), listed, error))
        return false;
    const std::vector<std::string> places = placeResources(index, listed, houseFolder);
    for (std::size_t i = 0; i < index.size(); ++i) {
        // The index does not give the type, so both are tried; if a number exists as "ZIP" and as
        // "JPG", the "ZIP" is taken.
        const ZelPlatform::ExeResource* r = program.find("ZIP", index[i].id);
        if (!r)
            r = program.find("JPG", index[i].id);
        std::string bytes;
        if (!r) {
            fail(error, programFile + " has no package or picture " + std::to_string(index[i].id));
            return false;
        }
        if (!program.read(*r, bytes, error) || !put(places[i], bytes))
            return false;
    }
    // Set last, so a non-empty sceneFile means that the whole design was unpacked.
    out.sceneFile = sceneFile;
    return true;
}

} // namespace Velmoor
