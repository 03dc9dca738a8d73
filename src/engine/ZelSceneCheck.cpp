#include "ZelSceneCheck.h"

#include "ZelFileAccess.h"
#include "HouseSceneFile.h"
#include "PlainFileName.h"
#include "ZelSceneText.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZelCore {

namespace {

bool fail(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
    return false;
}

// Why a file whose document did not load failed: the file itself (gone, not
// a file, unreadable, too large) or, when it reads, its bytes.
SceneFileProblem fileProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SceneFileProblem::Missing : SceneFileProblem::Unreadable;
    if (!S_ISREG(st.st_mode))
        return SceneFileProblem::NotAFile;
    if (st.st_size > kMaxSceneFileBytes)
        return SceneFileProblem::TooLarge;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return SceneFileProblem::Unreadable;
    ::close(fd);
    return SceneFileProblem::Damaged;
}

// The group element an exporter wraps a house's parts in; a merge enters it.
constexpr const char* kMergeGroup = "Dummy01";

// The first record of "entities" that holds entity records of its own (the
// reader takes each child of "entities" as one object, whatever it holds).
const TiXmlElement* entityHoldingEntities(const TiXmlElement* root)
{
    const TiXmlElement* entities = root->FirstChildElement("entities");
    for (const TiXmlElement* e = entities ? entities->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        if (e->FirstChildElement("entity"))
            return e;
    return nullptr;
}

} // namespace

SceneReader sceneReaderFor(const std::string& path, const TiXmlElement* root)
{
    // The file's own last extension, by the program's one rule of scene-file
    // names: no folder above it and no piece of its name counts.
    const std::size_t slash = path.rfind('/');
    const std::string_view fileName = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (ZelPlatform::sceneFileExtension(fileName) == ".osm" || (root && root->Attribute(kVersionAttribute)))
        return SceneReader::SceneFile;
    return SceneReader::DotScene;
}

CheckedSceneFile::CheckedSceneFile(std::string path, std::unique_ptr<TiXmlDocument> document)
    : m_path(std::move(path))
    , m_document(std::move(document))
{
}

CheckedSceneFile::~CheckedSceneFile() = default;

SceneReader CheckedSceneFile::reader() const
{
    return sceneReaderFor(m_path, m_document->RootElement());
}

std::unique_ptr<CheckedSceneFile> readCheckedSceneFile(const std::string& path, std::string* reason,
                                                       SceneFileProblem* problem)
{
    SceneFileProblem ignored = SceneFileProblem::None;
    SceneFileProblem& found = problem ? *problem : ignored;
    found = SceneFileProblem::None;
    auto document = std::make_unique<TiXmlDocument>();
    std::string why;
    if (!loadSceneDocument(path, *document, &why)) {
        fail(reason, why);
        found = fileProblem(path);
        return nullptr;
    }
    TiXmlElement* root = document->RootElement();
    if (!root) {
        fail(reason, "\"" + path + "\": the document has no root element");
        found = SceneFileProblem::Damaged;
        return nullptr;
    }
    const std::string group = sceneNameOfPath(path);
    if (sceneReaderFor(path, root) == SceneReader::SceneFile) {
        // A document of another kind kept under a scene file's name (a web
        // page saved as .osm) holds nothing the reader looks for: read, it
        // would be an empty scene in place of the open one.
        if (std::strcmp(root->Value(), kSceneRootElement) != 0) {
            fail(reason, "\"" + path + "\": not a scene file (its root element is <" + storedToUtf8(root->Value())
                             + ">, a scene file's is <" + kSceneRootElement + ">)");
            found = SceneFileProblem::NotAScene;
            return nullptr;
        }
        if (const TiXmlElement* group = entityHoldingEntities(root)) {
            const char* name = group->Attribute("name");
            const bool mergeGroup = name && std::strcmp(name, kMergeGroup) == 0;
            fail(reason, "\"" + path + "\": the entity record \"" + storedToUtf8(name ? name : "")
                             + "\" holds entity records of its own"
                             + (mergeGroup ? ", as a house file made to be merged does; it is not opened as a scene"
                                           : ", which a scene file does not; they would be lost"));
            found = mergeGroup ? SceneFileProblem::MergeFile : SceneFileProblem::Refused;
            return nullptr;
        }
        SceneModel scratchModel;
        ZelFileAccess scratch(scratchModel);
        if (!scratch.parseXml(path.c_str(), group.c_str(), root)) {
            fail(reason, scratch.lastError());
            found = SceneFileProblem::Refused;
            return nullptr;
        }
    } else if (std::strcmp(root->Value(), "scene") != 0) {
        fail(reason, "\"" + path + "\": neither a scene file nor a dotScene document (root element \""
                         + std::string(root->Value()) + "\")");
        found = SceneFileProblem::NotAScene;
        return nullptr;
    } else if (!group.empty() && (isReservedGroupName(group) || !ZelPlatform::isPlainFileName(group))) {
        fail(reason, "\"" + path + "\": the scene name \"" + group + "\" cannot be the scene's resource group");
        found = SceneFileProblem::BadName;
        return nullptr;
    }
    return std::make_unique<CheckedSceneFile>(path, std::move(document));
}

bool checkSceneFile(const std::string& path, std::string* reason)
{
    return readCheckedSceneFile(path, reason) != nullptr;
}

} // namespace ZelCore
