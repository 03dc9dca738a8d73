// The effect-file reader (the effects stored in a product's package): any
// text is either refused or read into effect records for the entity, without
// a live scene to apply them to.
#include "ZelFileAccess.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZelCore::ZelFileAccess access;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (access.parseSingleEffectXml(text, "chair_1")) {
        for (const ZelCore::ZelEntityEffect* record : access.sceneInfo.effects)
            if (record->name != "chair_1")
                std::abort();
    }
    return 0;
}
