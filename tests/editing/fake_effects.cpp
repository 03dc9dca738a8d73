#include "fake_effects.h"

#include <cstdlib>

// With ZEL_FAKE_EFFECTS_REFUSE set the factory fails, as a library that
// cannot create its manager does.
extern "C" __attribute__((visibility("default"))) int CreateIGetZelEffectManager(IZelEffectManager** out)
{
    if (!out || *out || std::getenv("ZEL_FAKE_EFFECTS_REFUSE"))
        return 0;
    *out = new FakeEffects;
    return 1;
}
