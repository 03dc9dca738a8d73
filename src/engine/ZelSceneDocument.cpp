// Loading a scene, model or effect file as a TinyXML document: the file is
// checked (size, encoding, zero bytes, nesting and attribute counts) before
// TinyXML sees it.
#include "ZelFileAccess.h"

#include "ZelSceneText.h"
#include "ZelXmlEncoding.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace ZelCore {

namespace {

bool startsAt(const std::string& s, std::size_t i, const char* word)
{
    return s.compare(i, std::strlen(word), word) == 0;
}

// Nesting depth and attribute counts of an XML text, checked before TinyXML
// (which parses recursively) sees it.
bool checkShape(const std::string& s, std::string* error)
{
    int depth = 0;
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto skipTo = [&](const char* end) {
        const std::size_t at = s.find(end, i);
        i = at == std::string::npos ? n : at + std::strlen(end);
    };
    while (i < n) {
        const std::size_t lt = s.find('<', i);
        if (lt == std::string::npos)
            break;
        i = lt;
        if (startsAt(s, i, "<!--")) {
            skipTo("-->");
        } else if (startsAt(s, i, "<![CDATA[")) {
            skipTo("]]>");
        } else if (startsAt(s, i, "<?")) {
            skipTo("?>");
        } else if (startsAt(s, i, "<!")) {
            skipTo(">");
        } else if (startsAt(s, i, "</")) {
            --depth;
            skipTo(">");
        } else {
            // A start tag: find its end outside quoted values.
            char quote = 0;
            int attributes = 0;
            std::size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = s[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>') {
                    break;
                }
            }
            if (attributes > kMaxAttributesPerElement) {
                if (error)
                    *error = "an element has more than " + std::to_string(kMaxAttributesPerElement)
                           + " attributes";
                return false;
            }
            const bool selfClosing = j < n && j > i + 1 && s[j - 1] == '/';
            if (!selfClosing && ++depth > kMaxSceneDepth) {
                if (error)
                    *error = "elements nested deeper than " + std::to_string(kMaxSceneDepth);
                return false;
            }
            i = j < n ? j + 1 : n;
        }
    }
    return true;
}

} // namespace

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
    if (!checkShape(text, error))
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
