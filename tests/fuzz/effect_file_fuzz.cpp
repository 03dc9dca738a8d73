// The effect-file reader (the effects stored in a product's package): any
// text is either refused or read into effect records for the entity, without
// a live scene to apply them to. What is read is written as an effect file
// that reads back, and writing what was read back gives the same text.
#include "ZelFileAccess.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZelCore::SceneModel model;
    ZelCore::ZelFileAccess access(model);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (access.parseSingleEffectXml(text, "chair_1")) {
        for (const ZelCore::ZelEntityEffect* record : access.records().effects)
            if (record->name != "chair_1")
                std::abort();
        const std::string written = access.effectFileText("chair_1");
        ZelCore::SceneModel againModel;
        ZelCore::ZelFileAccess again(againModel);
        if (!again.parseSingleEffectXml(written, "chair_1")) {
            std::fprintf(stderr, "a written effect file does not read back: %s\n", again.lastError().c_str());
            std::abort();
        }
        if (again.effectFileText("chair_1") != written) {
            std::fprintf(stderr, "writing the read-back effect file changed its text\n");
            std::abort();
        }
    }
    return 0;
}
