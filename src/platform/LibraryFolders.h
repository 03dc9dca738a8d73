// Where the program keeps the products the service supplies, relative to
// the program folder, for every layer: the product packages and the
// product pictures, and the one rule for which of the two a file of the
// service goes into by its name. Names are bytes; only the ASCII letters
// of an extension are compared without case.
#pragma once

#include <string>
#include <string_view>

namespace ZelPlatform {

// The product packages (".zip").
inline constexpr char kProductPackageFolder[] = "Module/Mesh/";
// The product pictures.
inline constexpr char kProductPictureFolder[] = "Module/Pic/";

// The folder a product file of the service goes into, by the last
// extension of its name or path: kProductPackageFolder for ".zip",
// kProductPictureFolder for ".jpg", in any letter case; empty for any other
// name ("zipcodes.txt", "a.zip.part", "Module/Mesh/").
std::string productFolderOf(std::string_view name);

} // namespace ZelPlatform
