// Scrambled pictures: any file content unscrambles without fault, and any
// picture scrambled with the default settings unscrambles to itself.
#include "FuzzSupport.h"
#include "ZelScrambler.h"
#include "ZelZipArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first call and kept, so the later inputs of a run share one set of settings.
    static const ZelCore::ScramblerSettings settings = ZelCore::defaultScramblerSettings();
    const std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);

    std::vector<char> content = bytes;
    ZelCore::unscramble(content, settings);
    // Input without the marker must come back untouched. With the marker the result may differ, so
    // nothing is compared here.
    if (!ZelCore::hasScrambleMarker(bytes.data(), bytes.size(), settings) && content != bytes)
        std::abort();

    std::vector<char> roundTrip = ZelCore::scramble(bytes, settings);
    ZelCore::unscramble(roundTrip, settings);
    if (roundTrip != bytes)
        std::abort();

    static const std::string path = zelfuzz::scratchFolder() + "/picture.jpg";
    zelfuzz::writeFile(path, reinterpret_cast<const char*>(data), size);
    ZelCore::ZelZipArchive archive;
    std::vector<char> read;
    // A refused read is accepted, but a successful one must give the same bytes as the in-memory
    // unscramble above.
    if (archive.readScrambledFile(path, read) && read != content)
        std::abort();
    return 0;
}
