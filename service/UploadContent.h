// What the service takes as the content of an upload: never an empty file,
// and as a work's house package only a zip archive whose directory reads
// whole.
#pragma once

#include <filesystem>
#include <string>

namespace ZelService {

// Null when the uploaded file at `content` may be stored, else why not.
const char* emptyUploadRefusal(const std::filesystem::path& content);
// The same for a house package: a file that is no zip archive is refused
// too.
const char* housePackageRefusal(const std::filesystem::path& content);

} // namespace ZelService
