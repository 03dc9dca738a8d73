// The library's only export: the factory of the effects manager.
#include "ZelEffectsManager.h"

#include <new>

extern "C" __attribute__((visibility("default"))) int CreateIGetZelEffectManager(IZelEffectManager** out)
{
    if (!out || *out)
        return 0;
    // A manager that cannot be made is reported as a failure, with *out left
    // null, so the caller never takes a missing manager for a created one.
    IZelEffectManager* manager = new (std::nothrow) ZelCore::ZelEffectsManager();
    if (!manager)
        return 0;
    *out = manager;
    return 1;
}
