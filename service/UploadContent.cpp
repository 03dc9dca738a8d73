/*
 * Checks uploaded files on disk and returns a reason for refusal or null, with the house package
 * check building on the one for empty files.
 */
#include "UploadContent.h"

#include <unzip.h>

#include <system_error>

namespace ZelService {

const char* emptyUploadRefusal(const std::filesystem::path& content)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(content, ec);
    if (ec)
        return "the uploaded file cannot be read";
    return size == 0 ? "the file is empty" : nullptr;
}

const char* housePackageRefusal(const std::filesystem::path& content)
{
    if (const char* refused = emptyUploadRefusal(content))
        return refused;
    unzFile zip = unzOpen64(content.c_str());
    if (!zip)
        return "a house package must be a zip archive";
    // Every entry of its directory must read (a package without members
    // has none to go to).
    unz_global_info64 global{};
    // The archive's directory is walked entry by entry. Only reaching its regular end counts as
    // success, so an error at any entry is refused, while an archive with no entries starts at
    // that end and is accepted.
    int rc = unzGetGlobalInfo64(zip, &global) != UNZ_OK ? UNZ_BADZIPFILE
        : global.number_entry == 0                     ? UNZ_END_OF_LIST_OF_FILE
                                                       : unzGoToFirstFile(zip);
    while (rc == UNZ_OK)
        rc = unzGoToNextFile(zip);
    unzClose(zip);
    return rc == UNZ_END_OF_LIST_OF_FILE ? nullptr : "a house package must be a zip archive whose directory reads whole";
}

} // namespace ZelService
