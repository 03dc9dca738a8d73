/*
 * Loads shared libraries from the program's folder, looks up INI values, converts text between
 * GB18030 and UTF-8, and finds files whose names may differ in case or encoding. The folder comes
 * from an override when one is set, otherwise from the running executable's path; the override is
 * the one piece of changeable state shared between calls, and a mutex guards it. File names pass
 * through the UTF-8 check first, which decides whether they are converted at all. The lookups hand
 * back the given path when they find nothing better, so a caller still has to handle a missing
 * file.
 */
#include "ZelPlatform.h"

#include <dlfcn.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace ZelPlatform {

// "Engine.DLL" loses its ending in any case and becomes "libEngine.so"; "plugin.so" is taken as a
// finished file name and gets no "lib" in front.
std::string sharedLibraryFileName(const std::string& bareName)
{
    std::string base = bareName;
    const std::string dll = ".dll";
    if (base.size() > dll.size()
        && toLowerAscii(base.substr(base.size() - dll.size())) == dll)
        base.erase(base.size() - dll.size());
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0)
        return base;
    return "lib" + base + ".so";
}

void* loadLibraryPath(const std::string& path, std::string* error)
{
    // Clears an older message, so that the text read after a failure belongs to this call.
    dlerror();
    // RTLD_NOW makes missing symbols fail here rather than at their first use; RTLD_LOCAL keeps
    // the library's symbols out of the lookups of libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char* why = dlerror();
        *error = why ? why : ("cannot load " + path);
    }
    return handle;
}

void* loadLibrary(const std::string& bareName, std::string* error)
{
    // Bare names never reach the system search path: only the program folder.
    if (bareName.empty() || bareName.find('/') != std::string::npos) {
        if (error)
            *error = "invalid library name '" + bareName + "'";
        return nullptr;
    }
    return loadLibraryPath(programFolder() + sharedLibraryFileName(bareName), error);
}

// A null address is returned as failure, with dlerror's text or, if it has none, the symbol's
// name.
void* resolveSymbol(void* library, const char* symbol, std::string* error)
{
    if (!library || !symbol) {
        if (error)
            *error = "no library";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(library, symbol);
    if (!address && error) {
        const char* why = dlerror();
        *error = why ? why : (std::string("no symbol ") + symbol);
    }
    return address;
}

// dlopen counts its handles, so each successful load needs its own call here.
void freeLibrary(void* library)
{
    if (library)
        dlclose(library);
}

std::string programPath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        // readlink neither ends the text with a zero nor reports a cut. A completely filled buffer
        // may therefore hold a cut path and is doubled for another try.
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// Built on first use, so the lock is ready even for a caller that runs during static
// initialisation.
std::mutex& programFolderLock()
{
    static std::mutex lock;
    return lock;
}

std::string& programFolderOverride()
{
    static std::string folder;
    return folder;
}

} // namespace

// An empty folder removes the override. Otherwise a closing slash is ensured, "/opt/app" becoming
// "/opt/app/", because callers append file names directly.
void setProgramFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(programFolderLock());
    programFolderOverride() = folder;
    if (!folder.empty() && folder.back() != '/')
        programFolderOverride() += '/';
}

std::string programFolder()
{
    {
        // The override is copied while the lock is held, so another thread's setProgramFolder
        // cannot change it during the copy.
        std::lock_guard<std::mutex> guard(programFolderLock());
        if (!programFolderOverride().empty())
            return programFolderOverride();
    }
    std::string path = programPath();
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

namespace {

std::string trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Returns the input unchanged when iconv does not know the pair of encodings. Bad input never
// stops the conversion; it costs one replacement per skipped byte.
std::string convert(const std::string& input, const char* to, const char* from,
                    const std::string& replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return input;
    std::string out;
    // Two GB bytes often become three in UTF-8, hence the half on top; the string still grows if
    // that is too little.
    out.reserve(input.size() * 3 / 2 + 4);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof(buffer);
        std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (r == static_cast<std::size_t>(-1)) {
            // The buffer is full, but iconv has already moved `in` and `inLeft` past what it
            // converted, so the next round simply goes on.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated sequence): replace one byte, go on.
            out += replacement;
            // Skipping a single byte lets the next good character be found again: 41 FF 42 read as
            // GB18030 gives "A", the replacement and "B".
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A call without input writes out whatever the converter still holds back.
    char* outPtr = buffer;
    std::size_t outLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    iconv_close(cd);
    return out;
}

// ASCII has the same bytes in both encodings, so such text needs no conversion.
bool isAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

// Reads the file anew on each call and returns the first match; section and key ignore ASCII case.
// A key with nothing after "=" yields an empty string, not the default. Comments count only at the
// start of a line, so "a=1 ;x" gives "1 ;x".
std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, const std::string& iniPath)
{
    std::ifstream in(iniPath, std::ios::binary);
    if (!in)
        return defaultValue;
    const std::string wantSection = toLowerAscii(trim(section));
    const std::string wantKey = toLowerAscii(trim(key));
    bool inSection = false;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            first = false;
            // A UTF-8 byte order mark would otherwise stick to the first line and hide a section
            // header there.
            if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
                line.erase(0, 3);
        }
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t[0] == '[') {
            std::size_t close = t.find(']');
            // A header without "]" closes the current section and opens none. In "[ Main ]" the
            // bracket is at 7, so six characters are taken and trimmed to "Main".
            inSection = close != std::string::npos
                && toLowerAscii(trim(t.substr(1, close - 1))) == wantSection;
            continue;
        }
        if (!inSection)
            continue;
        std::size_t eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        if (toLowerAscii(trim(t.substr(0, eq))) != wantKey)
            continue;
        std::string value = trim(t.substr(eq + 1));
        // The length test keeps a lone quote from counting as both ends. Blanks inside the quotes
        // survive, since trimming came before.
        if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"')
                                  || (value.front() == '\'' && value.back() == '\'')))
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return defaultValue;
}

// Leading digits are enough: "12px" gives 12, while "px" gives the default. So does a number
// outside the range of int.
int getProfileInt(const std::string& section, const std::string& key, int defaultValue,
                  const std::string& iniPath)
{
    std::string text = getProfileString(section, key, std::string(), iniPath);
    if (text.empty())
        return defaultValue;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return defaultValue;
    if (v > INT_MAX || v < INT_MIN)
        return defaultValue;
    return static_cast<int>(v);
}

std::string gbToUtf8(const std::string& gb)
{
    if (isAscii(gb))
        return gb;
    return convert(gb, "UTF-8", "GB18030", "\xEF\xBF\xBD");
}

std::string utf8ToGb(const std::string& utf8)
{
    if (isAscii(utf8))
        return utf8;
    return convert(utf8, "GB18030", "UTF-8", "?");
}

// C0 and C1 could only start overlong forms, and F5 upwards would lie beyond U+10FFFF, so no
// length is assigned to them.
bool isValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len;
        if (c < 0x80)
            len = 1;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            len = 2;
        else if ((c & 0xF0) == 0xE0)
            len = 3;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            len = 4;
        else
            return false;
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

std::string truncateUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    // Steps back from a continuation byte to the start of its character. For 61 E4 B8 AD 62 and a
    // limit of 3, the cut moves from 3 to 1 and only "a" remains. Index `cut` exists because the
    // text is longer than the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::string truncateGb(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // Walk whole characters: ASCII is one byte; a lead byte 0x81-0xFE starts
    // a two-byte character, or a four-byte one when the next byte is a digit.
    std::size_t i = 0;
    // The walk has to start at the front, as a second byte can look like ASCII or like a lead
    // byte. With 41 81 30 81 30 and a limit of 4, the four-byte character would end at 5, so only
    // "A" stays.
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
            unsigned char d = static_cast<unsigned char>(text[i + 1]);
            len = (d >= 0x30 && d <= 0x39) ? 4 : 2;
        }
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return text.substr(0, i);
}

// Independent of the locale; bytes from 0x80 up are left alone, so UTF-8 characters stay whole.
std::string toLowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Only the last part of the path is matched without case; the folder must be spelled exactly. If
// several names fit, the first one the directory yields wins.
std::string existingPathIgnoringCase(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (path.empty() || fs::exists(fs::u8path(path), error))
        return path;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string wanted = toLowerAscii(path.substr(folder.size()));
    if (wanted.empty())
        return path;
    fs::directory_iterator it(fs::u8path(folder.empty() ? std::string(".") : folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().u8string();
        if (toLowerAscii(name) == wanted)
            return folder + name;
    }
    return path;
}

std::string diskNameToUtf8(const std::string& diskName)
{
    return isValidUtf8(diskName) ? diskName : gbToUtf8(diskName);
}

// ASCII names count as valid UTF-8 and come back the same from utf8ToGb.
std::string diskNameToGb(const std::string& diskName)
{
    return isValidUtf8(diskName) ? utf8ToGb(diskName) : diskName;
}

// Names starting with a dot are left out. An error halfway clears the list, so callers never get a
// partial one.
std::vector<FolderEntry> folderEntries(const std::filesystem::path& folder, std::error_code& error)
{
    namespace fs = std::filesystem;
    std::vector<FolderEntry> entries;
    error.clear();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string diskName = it->path().filename().native();
        if (diskName.empty() || diskName[0] == '.')
            continue;
        std::string name = diskNameToUtf8(diskName);
        entries.push_back({it->path(), std::move(diskName), std::move(name)});
    }
    if (error) {
        entries.clear();
        return entries;
    }
    // Directories yield names in no fixed order; the disk name breaks ties between names that
    // differ only in case.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const std::string left = toLowerAscii(a.name), right = toLowerAscii(b.name);
        return left != right ? left < right : a.diskName < b.diskName;
    });
    return entries;
}

// Goes level by level: a folder's own files come before those of its subfolders. Only a failure in
// the top folder is reported; a subfolder that cannot be read is passed over.
std::vector<FolderEntry> filesBelow(const std::filesystem::path& folder, std::error_code& error)
{
    namespace fs = std::filesystem;
    std::vector<FolderEntry> files;
    std::vector<fs::path> folders;
    std::vector<FolderEntry> entries = folderEntries(folder, error);
    if (error)
        return files;
    for (;;) {
        for (FolderEntry& entry : entries) {
            std::error_code ec;
            // Looks at the link itself, so linked folders are not entered and cannot lead into a
            // cycle. A link to a regular file is still listed.
            const fs::file_status own = fs::symlink_status(entry.path, ec);
            if (ec)
                continue;
            if (fs::is_directory(own)) {
                folders.push_back(entry.path);
            } else if (fs::is_regular_file(fs::status(entry.path, ec)) && !ec) {
                files.push_back(std::move(entry));
            }
        }
        if (folders.empty())
            break;
        const fs::path next = std::move(folders.front());
        folders.erase(folders.begin());
        std::error_code ec;
        entries = folderEntries(next, ec);
        if (ec)
            entries.clear();
    }
    return files;
}

// Tries the GB18030 spelling of the last path part for a name given in UTF-8; the folder part is
// kept as it is. An ASCII name has no second spelling to try.
std::string existingStoredPath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (path.empty() || fs::exists(fs::path(path), error))
        return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    const std::string last = path.substr(from);
    if (!isValidUtf8(last))
        return path;
    bool ascii = true;
    for (const char c : last)
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    if (ascii)
        return path;
    const std::string stored = utf8ToGb(last);
    // A name with characters GB18030 has no bytes for has no such spelling.
    if (gbToUtf8(stored) != last)
        return path;
    const std::string onDisk = path.substr(0, from) + stored;
    if (fs::exists(fs::path(onDisk), error))
        return onDisk;
    return path;
}

} // namespace ZelPlatform
