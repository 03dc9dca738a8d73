// Loading a scene, model or effect file as a TinyXML document: the file is
// checked (size, encoding, bytes of value 0, nesting and attribute counts) before
// TinyXML sees it.
#include "ZelFileAccess.h"

#include "EngineLog.h"
#include "XmlNestingCheck.h"
#include "ZelFileBytes.h"
#include "ZelPlatform.h"
#include "ZelSceneText.h"
#include "ZelXmlEncoding.h"

#include <tinyxml.h>

#include <cstring>
#include <string_view>

namespace ZelCore {

namespace {

// Parses the text in data[0, size) (data[size] is a zero byte; the text may
// be changed in place) after its checks. `storedDespiteUtf8` is set when the
// document says it is UTF-8 but its bytes are not.
bool parseSceneText(char* data, std::size_t size, TiXmlDocument& doc, std::string* error,
                    bool* storedDespiteUtf8 = nullptr)
{
    doc.Clear();
    // The stored code page is what the reader works on; a UTF-8 document is
    // brought to it first. A document that says it is UTF-8 but holds bytes
    // that are not (an editor that wrote GB2312 text under a UTF-8
    // declaration) is read as its bytes are: in the stored code page.
    const bool bom = ZelText::hasUtf8ByteOrderMark(std::string_view(data, size));
    if (bom) {
        data += 3;
        size -= 3;
    }
    std::string stored;
    if (bom || ZelText::declaresUtf8(std::string_view(data, size))) {
        std::string text(data, size);
        if (ZelPlatform::isValidUtf8(text)) {
            stored = utf8ToStored(text);
            data = &stored[0];
            size = stored.size();
        } else if (storedDespiteUtf8) {
            *storedDespiteUtf8 = true;
        }
    }
    const std::size_t firstNul = std::strlen(data);
    if (firstNul != size) {
        // A byte of value 0 (binary data, or a text in a 16-bit encoding).
        if (error)
            *error = "byte " + std::to_string(firstNul) + " of " + std::to_string(size)
                   + " has the value 0: not a text document";
        return false;
    }
    // Line ends as TinyXML's own file loading leaves them: "\r\n" and a
    // lone "\r" become "\n". Done in place from the first "\r" on.
    if (char* first = static_cast<char*>(std::memchr(data, '\r', size))) {
        char* out = first;
        const char* end = data + size;
        for (const char* in = first; in < end; ++in) {
            if (*in == '\r') {
                *out++ = '\n';
                if (in + 1 < end && in[1] == '\n')
                    ++in;
            } else {
                *out++ = *in;
            }
        }
        *out = '\0';
        size = static_cast<std::size_t>(out - data);
    }
    // TinyXML nests by recursion: depth and attribute counts are measured
    // the way it reads the text before it parses it.
    ZelXml::NestingLimits limits;
    limits.maxDepth = kMaxSceneDepth;
    limits.maxAttributes = kMaxAttributesPerElement;
    if (!ZelXml::checkNesting(data, ZelXml::ParseMode::Legacy, limits, error))
        return false;
    doc.Parse(data, nullptr, TIXML_ENCODING_LEGACY);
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

} // namespace

bool parseSceneDocument(std::string bytes, TiXmlDocument& doc, std::string* error)
{
    return parseSceneText(&bytes[0], bytes.size(), doc, error);
}

bool loadSceneDocument(const std::string& path, TiXmlDocument& doc, std::string* error)
{
    doc.Clear();
    ZelText::FileBytes bytes;
    if (!bytes.read(path, kMaxSceneFileBytes, error))
        return false;
    std::string why;
    bool storedDespiteUtf8 = false;
    if (!parseSceneText(bytes.data(), bytes.size(), doc, &why, &storedDespiteUtf8)) {
        if (error)
            *error = "\"" + path + "\": " + why;
        return false;
    }
    if (storedDespiteUtf8)
        logLine("\"" + path + "\" says it is UTF-8 but its text is not; it is read as GB18030", Ogre::LML_WARNING);
    return true;
}

} // namespace ZelCore
