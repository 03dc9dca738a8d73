#include "CatalogXml.h"

#include "XmlNestingCheck.h"
#include "ZelAtomicFile.h"
#include "ZelPlatform.h"
#include "ZelXmlEncoding.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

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

} // namespace

bool readXmlFile(const std::string& path, XmlFile& file)
{
    std::string bytes;
    if (!readWholeFile(path, bytes) || bytes.empty())
        return false;
    file.byteOrderMark = ZelText::hasUtf8ByteOrderMark(bytes);
    file.utf8 = ZelText::declaresUtf8(bytes);
    std::string text;
    if (file.utf8)
        text = file.byteOrderMark ? bytes.substr(3) : bytes;
    else
        text = ZelPlatform::gbToUtf8(bytes);
    // A NUL inside the file would end the parse early and pass a cut document.
    if (text.find('\0') != std::string::npos)
        return false;
    // The parser nests by recursion: a file nested absurdly deep is refused
    // before it can exhaust the stack.
    ZelXml::NestingLimits limits;
    limits.maxDepth = kMaxCatalogDepth;
    std::string reason;
    if (!ZelXml::checkNesting(text, ZelXml::ParseMode::Utf8, limits, &reason)) {
        std::fprintf(stderr, "ZelDataInterface: %s refused: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    // In UTF-8 mode the parser steps over a lead byte's continuation bytes
    // without looking for the end of the text; zero bytes after the text keep
    // such a step inside the buffer.
    text.append(4, '\0');
    file.document.Clear();
    file.document.ClearError();
    file.document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !file.document.Error();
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
