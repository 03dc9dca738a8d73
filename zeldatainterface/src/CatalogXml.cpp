#include "CatalogXml.h"

#include "XmlNestingCheck.h"
#include "ZelPlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace ZelCatalog {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool hasBom(const std::string& bytes)
{
    return bytes.compare(0, 3, kBom) == 0;
}

// Value of the encoding pseudo-attribute of a leading XML declaration, or "".
std::string declaredEncoding(const std::string& bytes, std::size_t start)
{
    if (bytes.compare(start, 5, "<?xml") != 0)
        return std::string();
    std::size_t end = bytes.find("?>", start);
    if (end == std::string::npos)
        return std::string();
    std::size_t at = bytes.find("encoding", start);
    if (at == std::string::npos || at > end)
        return std::string();
    at += 8;
    while (at < end && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    if (at >= end || bytes[at] != '=')
        return std::string();
    ++at;
    while (at < end && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    if (at >= end || (bytes[at] != '"' && bytes[at] != '\''))
        return std::string();
    std::size_t close = bytes.find(bytes[at], at + 1);
    if (close == std::string::npos || close > end)
        return std::string();
    return ZelPlatform::toLowerAscii(bytes.substr(at + 1, close - at - 1));
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// "folder/.name.XXXXXX": a hidden temporary beside the file it replaces.
std::string temporaryPattern(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + "." + path.substr(nameStart) + ".XXXXXX";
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

bool declaresUtf8(const std::string& bytes)
{
    if (hasBom(bytes))
        return true;
    std::string encoding = declaredEncoding(bytes, 0);
    return encoding == "utf-8" || encoding == "utf8";
}

bool readXmlFile(const std::string& path, XmlFile& file)
{
    std::string bytes;
    if (!readWholeFile(path, bytes) || bytes.empty())
        return false;
    file.byteOrderMark = hasBom(bytes);
    file.utf8 = declaresUtf8(bytes);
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

    std::string pattern = temporaryPattern(path);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    // The new file keeps the access rights of the one it replaces.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(name.data(), path.c_str()) == 0)
        return true;
    ::unlink(name.data());
    return false;
}

} // namespace ZelCatalog
