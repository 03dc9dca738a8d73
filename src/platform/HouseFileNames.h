// The one rule for the names a house's files take from each other, for
// every layer: a name stands for its file name without the last extension
// ("a.v2.osm" is the house "a.v2", its package "a.v2.zip"). Names are bytes
// (UTF-8 or the stored GB2312); only "/" separates folders.
#pragma once

#include <string>

namespace ZelPlatform {

// The resource group a package or picture name stands for, which is also
// the house a house package holds: its text before the last "." ("a.v2.zip"
// stands for "a.v2", as the package is loaded); the whole name without one.
std::string groupOfResourceName(const std::string& name);
// The scene name of a scene file path: the text after the last "/" and before
// the last "." of that.
std::string sceneNameOfPath(const std::string& path);
// The package a house (or a scene) of that name travels under:
// houseName + ".zip" ("a.v2" has "a.v2.zip").
std::string packageOfHouse(const std::string& houseName);
// The house package of a scene file: its scene name + ".zip" ("a.v2.osm"
// has "a.v2.zip").
std::string housePackageOfScene(const std::string& path);

} // namespace ZelPlatform
