// Zip packages: whatever the bytes of a package, listing its members and
// reading each of them ends cleanly.
#include "FuzzSupport.h"
#include "ZelZipArchive.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = zelfuzz::scratchFolder() + "/package.zip";
    zelfuzz::writeFile(path, reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    if (!ZelCore::ZelZipArchive::listMembers(path, names))
        return 0;
    for (const std::string& name : names) {
        std::string content;
        ZelCore::ZelZipArchive::readMember(path, name, content, 1u << 20);
    }
    return 0;
}
