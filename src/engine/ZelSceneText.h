// Text and number helpers of the scene files: the 8-bit code page at the
// file boundary, numbers in the C locale whatever the user's locale, the
// fixed-size name fields, and the checks that keep names from files from
// acting as paths or as the program's own resource groups.
#pragma once

#include "HouseFileNames.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace ZelCore {

// ---- Stored text -------------------------------------------------------------
// Scene, model and effect files keep 8-bit GB2312 text; the program works in
// UTF-8. Plain ASCII is the same in both and is passed through untouched.
std::string storedToUtf8(const std::string& stored);
std::string utf8ToStored(const std::string& utf8);
bool isAscii(const char* text, std::size_t length);

// ---- Numbers ------------------------------------------------------------------
// Numbers in files are written and read in the C locale ("." as decimal
// separator) whatever locale the user or the process has set.

// "%f" of the value in the C locale. A value that is not finite is written
// as 0 (and reported through the return of isFiniteReal), so that a file we
// write is always one we read back.
std::string formatReal(double value);
// The same text written into `buf` (room for the longest, DBL_MAX's, and a
// terminating zero); returns its length. Needs no locale switch.
constexpr std::size_t kRealTextRoom = 320;
std::size_t formatRealInto(char (&buf)[kRealTextRoom], double value);
bool isFiniteReal(double value);
// Reads the whole text as a real number in the C locale (blanks around it
// allowed). False for anything else, and for values outside float range.
bool parseReal(const char* text, float& out);
// Reads the whole text as a decimal integer in int range.
bool parseInt(const char* text, int& out);
// The lenient reading of a number at the start of a text (0 when none), for
// values that come from the program itself rather than from files.
double leadingReal(const std::string& text);

// ---- The root element -------------------------------------------------------------
// The root element of a scene, model or effect document: a document with
// another root is none of them, whatever its file is called.
constexpr const char* kSceneRootElement = "oe_scene";
// The version attribute of a scene, model or effect document's root, spelt
// as the files have always spelt it, and the version written.
constexpr const char* kVersionAttribute = "verison";
constexpr const char* kSceneFileVersion = "1.0";

// ---- Fixed-size name fields ---------------------------------------------------
// A field of stored capacity N takes a name whose stored form has at most
// N-1 bytes (the file format's limit). In memory the name is UTF-8, which can
// be up to half as long again as its stored form, so the arrays are sized to
// hold every name that fits the stored format.
constexpr std::size_t nameRoom(std::size_t storedCapacity)
{
    return (storedCapacity - 1) * 3 / 2 + 1;
}
constexpr std::size_t kLongNameStored = 128;   // entities, meshes, textures
constexpr std::size_t kShortNameStored = 32;   // skins, cameras, light nodes, animations
// The name of a file the scene needs (a package, a picture): any name a
// folder can hold (255 bytes). A house's package is named after its scene
// file, so every scene file name the system allows has a package name that
// fits.
constexpr std::size_t kFileNameStored = 256;
constexpr std::size_t kLongNameRoom = nameRoom(kLongNameStored);
constexpr std::size_t kShortNameRoom = nameRoom(kShortNameStored);
constexpr std::size_t kFileNameRoom = nameRoom(kFileNameStored);

constexpr std::size_t storedCapacityOfRoom(std::size_t room)
{
    return room == kLongNameRoom ? kLongNameStored
         : room == kShortNameRoom ? kShortNameStored
         : room == kFileNameRoom ? kFileNameStored
         : room;
}

// True when the UTF-8 name fits a field of that stored capacity.
bool nameFits(const std::string& utf8, std::size_t storedCapacity);

// Copies a name into a field when it fits; otherwise leaves the field alone
// and returns false.
template <std::size_t N>
bool setName(char (&field)[N], const std::string& utf8)
{
    if (utf8.size() >= N || !nameFits(utf8, storedCapacityOfRoom(N)))
        return false;
    std::memcpy(field, utf8.c_str(), utf8.size() + 1);
    return true;
}

// Cuts a name until it fits (at a character boundary) and copies it; for
// names the program makes itself. Returns false when it had to cut.
std::string cutNameToFit(const std::string& utf8, std::size_t storedCapacity);
template <std::size_t N>
bool setNameCut(char (&field)[N], const std::string& utf8)
{
    if (setName(field, utf8))
        return true;
    const std::string cut = cutNameToFit(utf8, storedCapacityOfRoom(N));
    std::memcpy(field, cut.c_str(), cut.size() + 1);
    return false;
}

// ---- Names from files -----------------------------------------------------------
// The resource groups of the program and of OGRE that no scene, package or
// resource name may name (compared without case).
bool isReservedGroupName(const std::string& group);
// The names a house's files take from each other (HouseFileNames.h, the
// one rule for every layer): a package or picture name's resource group,
// a scene file's scene name, a house's package and a scene file's.
using ZelPlatform::groupOfResourceName;
using ZelPlatform::housePackageOfScene;
using ZelPlatform::packageOfHouse;
using ZelPlatform::sceneNameOfPath;
// A package name: the text after its last "." is "zip".
bool isZipName(const std::string& name);
// Where a file the scene names without a folder lies: beside the scene file
// (its folder + "/" + name; the name alone for a path without a folder).
std::string besideSceneFile(const std::string& sceneFile, const std::string& name);

} // namespace ZelCore
