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

bool checkSceneFile(const std::string& path, std::string* reason)
{
    TiXmlDocument document;
    std::string why;
    if (!loadSceneDocument(path, document, &why))
        return fail(reason, why);
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return fail(reason, "\"" + path + "\": the document has no root element");
    const std::string group = sceneNameOfPath(path);
    // The same choice of reader as the load makes.
    if (path.find(".osm") != std::string::npos || root->Attribute(kVersionAttribute)) {
        ZelFileAccess scratch;
        if (!scratch.parseXml(path.c_str(), group.c_str(), document.RootElement()))
            return fail(reason, scratch.lastError());
        return true;
    }
    if (std::strcmp(root->Value(), "scene") != 0)
        return fail(reason, "\"" + path + "\": neither a scene file nor a dotScene document (root element \""
                                + std::string(root->Value()) + "\")");
    if (!group.empty() && (isReservedGroupName(group) || !ZelPlatform::isPlainFileName(group)))
        return fail(reason, "\"" + path + "\": the scene name \"" + group
                                + "\" cannot be the scene's resource group");
    return true;
}

} // namespace ZelCore
