#include "CatalogXml.h"

#include "CatalogDeclaration.h"
#include "XmlNestingCheck.h"
#include "ZelAtomicFile.h"
#include "ZelPlatform.h"
#include "ZelXmlEncoding.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

namespace ZelCatalog {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool readWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The length of the valid UTF-8 character at `at`, 0 when there is none.
std::size_t utf8CharacterLength(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    std::size_t length;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0 && c >= 0xC2)
        length = 2;
    else if ((c & 0xF0) == 0xE0)
        length = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
        length = 4;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The parser steps over as many bytes as a lead byte announces, whatever they
// are: a stray lead byte before a quote would swallow the quote. Each byte
// that starts no valid character becomes U+FFFD instead.
std::string repairUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8CharacterLength(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

void refuse(const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "ZelDataInterface: %s refused: %s\n", path.c_str(), reason.c_str());
}

} // namespace

bool readXmlFile(const std::string& path, XmlFile& file)
{
    std::string bytes;
    if (!readWholeFile(path, bytes) || bytes.empty())
        return false;
    file.byteOrderMark = ZelText::hasUtf8ByteOrderMark(bytes);
    const std::string_view afterMark = std::string_view(bytes).substr(file.byteOrderMark ? 3 : 0);
    // The file is saved with the declaration as it was read and in the
    // encoding it names: a declaration that would not read back the same, or
    // that names an encoding other than the byte-order mark's, is refused.
    Declaration declaration;
    std::string reason;
    if (!readDeclaration(afterMark, declaration, reason)) {
        refuse(path, reason);
        return false;
    }
    if (file.byteOrderMark && !declaration.encoding.empty() && !namesUtf8(declaration.encoding)) {
        refuse(path, "a UTF-8 byte-order mark before a declaration of " + declaration.encoding);
        return false;
    }
    file.utf8 = file.byteOrderMark || namesUtf8(declaration.encoding);
    std::string text;
    if (file.utf8)
        text = repairUtf8(std::string(afterMark));
    else
        text = ZelPlatform::gbToUtf8(bytes);
    // A NUL inside the file would end the parse early and pass a cut document.
    if (text.find('\0') != std::string::npos)
        return false;
    // The parser nests by recursion: a file nested absurdly deep is refused
    // before it can exhaust the stack.
    ZelXml::NestingLimits limits;
    limits.maxDepth = kMaxCatalogDepth;
    if (!ZelXml::checkNesting(text, ZelXml::ParseMode::Utf8, limits, &reason)) {
        refuse(path, reason);
        return false;
    }
    // In UTF-8 mode the parser steps over a lead byte's continuation bytes
    // without looking for the end of the text; zero bytes after the text keep
    // such a step inside the buffer.
    text.append(4, '\0');
    file.document.Clear();
    file.document.ClearError();
    const char* end = file.document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (file.document.Error())
        return false;
    // The parser stops without an error at text after the last element; the
    // file would lose it at the next save.
    while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n'))
        ++end;
    if (end && *end != '\0') {
        refuse(path, "text after the document's last element");
        return false;
    }
    if (!documentMatches(file.document, declaration, reason)) {
        refuse(path, reason);
        return false;
    }
    return true;
}

bool writeXmlFile(const std::string& path, const XmlFile& file)
{
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    if (!file.document.Accept(&printer))
        return false;
    std::string bytes = file.utf8 ? std::string(printer.CStr(), printer.Size())
                                  : ZelPlatform::utf8ToGb(std::string(printer.CStr(), printer.Size()));
    if (file.byteOrderMark)
        bytes.insert(0, kBom);

    // The new file keeps the access rights of the one it replaces and
    // replaces it only once complete.
    ZelCore::AtomicFile out(path);
    const int fd = out.create();
    if (fd < 0)
        return false;
    return writeAll(fd, bytes) && out.commit();
}

} // namespace ZelCatalog
