// The demo library: a furnished one-room house that the program can open
// from its own folder, with the product packages, surface pictures,
// thumbnails and catalogue that go with it. Everything is made here: the
// models are built in code, the pictures drawn in code.
//
// Layout in the program folder:
//   Module/Mesh/<number>.zip        one package per product: <number>.mesh,
//                                   <number>.material and its textures
//   Module/Pic/<name>.jpg           surface pictures (floor and wall finishes)
//   Module/House/DemoHouse/         the house: DemoHouse.osm (the scene),
//                                   DemoHouse.zip (its package: DemoHouse.mesh,
//                                   DemoHouse.material, textures) and
//                                   DemoHouse.jpg (the house picture)
//   User/UserScalePic/<name>.jpg    thumbnails of the products and pictures
//   User/UserZip/DemoChair.zip      the user's own library: a model and
//   User/UserZip/DemoChair.jpg      a module (the table and two chairs of
//   User/UserOsm/DemoDiningSet.osm  the catalogue), each with its picture,
//   User/UserOsm/DemoDiningSet.jpg  and a surface picture (tiles to lay
//   User/UserPic/DemoBlueTile.jpg   on a floor or a wall)
//   cat_list/list.xml               the catalogue (GB2312)
//   cat_list/file.xml               an empty recorded-number list, written
//                                   only when there is none
#pragma once

#include <string>
#include <vector>

namespace ZelDemo {

// The house: its folder name, which is also its scene name, its resource
// group and the base name of its package and scene file.
constexpr const char* kHouseName = "DemoHouse";
constexpr const char* kHouseEntity = "house_house";
constexpr const char* kHouseMesh = "DemoHouse.mesh";
// Relative to the program folder.
constexpr const char* kScenePath = "Module/House/DemoHouse/DemoHouse.osm";
constexpr const char* kHousePackagePath = "Module/House/DemoHouse/DemoHouse.zip";
constexpr const char* kHousePicturePath = "Module/House/DemoHouse/DemoHouse.jpg";
constexpr const char* kCatalogPath = "cat_list/list.xml";
constexpr const char* kRecordListPath = "cat_list/file.xml";
constexpr const char* kThumbnailFolder = "User/UserScalePic/";
constexpr const char* kProductFolder = "Module/Mesh/";
constexpr const char* kPictureFolder = "Module/Pic/";
// The user's own library, as the product panel lists it.
constexpr const char* kUserModelPath = "User/UserZip/DemoChair.zip";
constexpr const char* kUserModelPicturePath = "User/UserZip/DemoChair.jpg";
constexpr const char* kUserPicturePath = "User/UserPic/DemoBlueTile.jpg";
constexpr const char* kUserModulePath = "User/UserOsm/DemoDiningSet.osm";
constexpr const char* kUserModulePicturePath = "User/UserOsm/DemoDiningSet.jpg";

// The product numbers, in catalogue order.
std::vector<std::string> demoProductNumbers();
// The surface pictures' file names.
std::vector<std::string> demoPictureNames();

// Every file writeDemoLibrary writes, relative to the folder (the
// recorded-number list, written only when missing, is not among them).
std::vector<std::string> demoLibraryFiles();

// Writes the library into `folder` (the program folder), replacing earlier
// files of the same names. Needs a QCoreApplication (JPEG encoding) and
// makes its own OGRE session when none exists. False with the reason in
// *error when a file could not be made; files already written stay.
bool writeDemoLibrary(const std::string& folder, std::string* error);

} // namespace ZelDemo
