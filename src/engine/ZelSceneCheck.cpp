#include "ZelSceneCheck.h"

#include "ZelFileAccess.h"
#include "PlainFileName.h"
#include "ZelSceneText.h"

#include <tinyxml.h>

#include <cstring>

namespace ZelCore {

namespace {

bool fail(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

SceneReader sceneReaderFor(const std::string& path, const TiXmlElement* root)
{
    if (path.find(".osm") != std::string::npos || (root && root->Attribute(kVersionAttribute)))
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

std::unique_ptr<CheckedSceneFile> readCheckedSceneFile(const std::string& path, std::string* reason)
{
    auto document = std::make_unique<TiXmlDocument>();
    std::string why;
    if (!loadSceneDocument(path, *document, &why)) {
        fail(reason, why);
        return nullptr;
    }
    TiXmlElement* root = document->RootElement();
    if (!root) {
        fail(reason, "\"" + path + "\": the document has no root element");
        return nullptr;
    }
    const std::string group = sceneNameOfPath(path);
    if (sceneReaderFor(path, root) == SceneReader::SceneFile) {
        SceneModel scratchModel;
        ZelFileAccess scratch(scratchModel);
        if (!scratch.parseXml(path.c_str(), group.c_str(), root)) {
            fail(reason, scratch.lastError());
            return nullptr;
        }
    } else if (std::strcmp(root->Value(), "scene") != 0) {
        fail(reason, "\"" + path + "\": neither a scene file nor a dotScene document (root element \""
                         + std::string(root->Value()) + "\")");
        return nullptr;
    } else if (!group.empty() && (isReservedGroupName(group) || !ZelPlatform::isPlainFileName(group))) {
        fail(reason, "\"" + path + "\": the scene name \"" + group + "\" cannot be the scene's resource group");
        return nullptr;
    }
    return std::make_unique<CheckedSceneFile>(path, std::move(document));
}

bool checkSceneFile(const std::string& path, std::string* reason)
{
    return readCheckedSceneFile(path, reason) != nullptr;
}

} // namespace ZelCore
