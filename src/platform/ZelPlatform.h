// Small operating-system layer: loading libraries by name, the program
// folder, profile-string reads of ini files and the GB2312 text boundary.
// Plain C++ with no Qt, so both run-time libraries can use it.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ZelPlatform {

// ---- Libraries -----------------------------------------------------------
// File name of a shared library from its bare name: "ZelEffect" (or
// "ZelEffect.dll", as the program names it) gives "libZelEffect.so".
std::string sharedLibraryFileName(const std::string& bareName);

// Loads a library of the program folder by its bare name. Returns a handle,
// or nullptr with the loader's reason in *error.
void* loadLibrary(const std::string& bareName, std::string* error = nullptr);
// Loads a library from an explicit path.
void* loadLibraryPath(const std::string& path, std::string* error = nullptr);
// Resolves an exported C symbol; nullptr when the library lacks it.
void* resolveSymbol(void* library, const char* symbol, std::string* error = nullptr);
void freeLibrary(void* library);

// ---- Program folder --------------------------------------------------------
// Folder of the running executable (from /proc/self/exe) with a trailing '/',
// or the folder a program set in its place.
std::string programFolder();
// Makes folder (a trailing '/' is added when missing) the program folder for
// everything that asks programFolder() from now on; an empty text goes back
// to the executable's own folder. A program that unpacks its libraries and
// media into a folder of its own sets it before anything loads them.
void setProgramFolder(const std::string& folder);
// Full path of the running executable.
std::string programPath();

// ---- Profile strings (ini files) ---------------------------------------------
// Reads key in [section] of an ini file as the Windows profile functions do:
// section and key compared without case, blanks around names and values
// trimmed, one pair of surrounding quotes removed; defaultValue when the file,
// section or key is missing.
std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, const std::string& iniPath);
int getProfileInt(const std::string& section, const std::string& key, int defaultValue,
                  const std::string& iniPath);

// ---- Text ------------------------------------------------------------------
// Stored files keep GB2312 text; it is read as GB18030 (its superset) and
// written back as GB18030, which is byte-identical for GB2312 characters.
// Invalid input bytes become U+FFFD (reading) or '?' (writing), never an error.
std::string gbToUtf8(const std::string& gb);
std::string utf8ToGb(const std::string& utf8);
// True when the text is valid UTF-8.
bool isValidUtf8(const std::string& text);
// A file's name as the program reads it: its bytes on disk when they are
// UTF-8, else read as GB2312 (names of files from the program's Windows
// days).
std::string diskNameToUtf8(const std::string& diskName);
// The reverse, as stored files and packages name things: a name on disk in
// UTF-8 spelt in GB2312, one that is not UTF-8 (stored so already) kept byte
// for byte.
std::string diskNameToGb(const std::string& diskName);
// Cuts a UTF-8 text to at most maxBytes bytes without splitting a character.
std::string truncateUtf8(const std::string& text, std::size_t maxBytes);
// Cuts a GB18030 text to at most maxBytes bytes without splitting a character.
std::string truncateGb(const std::string& text, std::size_t maxBytes);

// Lower-case of ASCII letters only (names compared without case).
std::string toLowerAscii(std::string text);

// The path as it stands on disk: `path` itself when it exists, else the
// entry of its folder whose name equals its last part but for the case of
// ASCII letters (files written under lower-case names still open by the
// names their scenes give), else `path` unchanged.
std::string existingPathIgnoringCase(const std::string& path);

// The path of a file the program names in UTF-8, as it stands on disk:
// `path` itself when it exists, else the same folder with the last part
// spelt in GB2312 (files from the program's Windows days keep names stored
// so) when that exists, else `path` unchanged. Only the last part is
// respelt; the folders are the program's own.
std::string existingStoredPath(const std::string& path);

// One entry of a folder: its path, its name as the disk spells it, and that
// name as the program reads it (UTF-8).
struct FolderEntry {
    std::filesystem::path path;
    std::string diskName;
    std::string name;
};
// The entries of a folder but hidden ones, listed by their names on disk
// (bytes: a file of the program's Windows days keeps a GB2312 name, which a
// Qt listing leaves out), in the order of the names the program reads with
// ASCII letter case ignored. Empty, with `error` set, when the folder cannot
// be listed.
std::vector<FolderEntry> folderEntries(const std::filesystem::path& folder, std::error_code& error);
// The files (symbolic links to files too) in a folder and the folders below
// it, listed as folderEntries lists them, a folder's own files before those
// of its sub-folders. Links to folders are not followed. A sub-folder that
// cannot be listed is passed over; `error` is set only when `folder` itself
// cannot be listed.
std::vector<FolderEntry> filesBelow(const std::filesystem::path& folder, std::error_code& error);

} // namespace ZelPlatform
