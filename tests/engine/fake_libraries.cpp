// Libraries that look like the program's run-time libraries but misbehave:
// built once per variant with one of the macros below.
#include <cstddef>

#if defined(ZEL_FAKE_FACTORY_FAILS)
extern "C" __attribute__((visibility("default"))) int CreateZelDataInterface(void** out)
{
    (void)out;
    return 0;
}
#elif defined(ZEL_FAKE_FACTORY_NULL)
extern "C" __attribute__((visibility("default"))) int CreateZelDataInterface(void** out)
{
    *out = nullptr;
    return 1;
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse()
{
    return 7;
}
#endif
