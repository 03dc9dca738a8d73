// Loading a scene, model or effect file as a TinyXML document: the file is
// checked (size, encoding, zero bytes, nesting and attribute counts) before
// TinyXML sees it.
#include "ZelFileAccess.h"

#include "XmlNestingCheck.h"
#include "ZelSceneText.h"
#include "ZelXmlEncoding.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace ZelCore {

bool parseSceneDocument(std::string bytes, TiXmlDocument& doc, std::string* error)
{
    doc.Clear();
    // The stored code page is what the reader works on; a UTF-8 document is
    // brought to it first.
    const bool bom = ZelText::hasUtf8ByteOrderMark(bytes);
    if (bom)
        bytes.erase(0, 3);
    if (bom || ZelText::declaresUtf8(bytes))
        bytes = utf8ToStored(bytes);
    if (bytes.find('\0') != std::string::npos) {
        if (error)
            *error = "the file holds zero bytes: not a text document";
        return false;
    }
    // Line ends as TinyXML's own file loading leaves them.
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(bytes[i]);
        }
    }
    // TinyXML nests by recursion: depth and attribute counts are measured
    // the way it reads the text before it parses it.
    ZelXml::NestingLimits limits;
    limits.maxDepth = kMaxSceneDepth;
    limits.maxAttributes = kMaxAttributesPerElement;
    if (!ZelXml::checkNesting(text, ZelXml::ParseMode::Legacy, limits, error))
        return false;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (doc.Error()) {
        if (error)
            *error = std::string("not a well-formed XML document (") + doc.ErrorDesc() + ", line "
                   + std::to_string(doc.ErrorRow()) + ")";
        doc.Clear();
        return false;
    }
    if (!doc.RootElement()) {
        if (error)
            *error = "the document has no root element";
        return false;
    }
    return true;
}

bool loadSceneDocument(const std::string& path, TiXmlDocument& doc, std::string* error)
{
    doc.Clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (error)
            *error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = "\"" + path + "\" is not a regular file";
        return false;
    }
    if (st.st_size > kMaxSceneFileBytes) {
        if (error)
            *error = "\"" + path + "\" is larger than " + std::to_string(kMaxSceneFileBytes)
                   + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open \"" + path + "\"";
        return false;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    in.read(&bytes[0], st.st_size);
    if (in.gcount() != st.st_size) {
        if (error)
            *error = "cannot read \"" + path + "\" whole";
        return false;
    }
    std::string why;
    if (!parseSceneDocument(std::move(bytes), doc, &why)) {
        if (error)
            *error = "\"" + path + "\": " + why;
        return false;
    }
    return true;
}

} // namespace ZelCore
