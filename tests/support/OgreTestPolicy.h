// What a 3D test does when OGRE cannot start: it fails. A developer who runs
// one suite on a machine without a display may let such tests skip instead
// by setting ZEL_TEST_ALLOW_OGRE_SKIP=1; with CI set (as CI runners do) the
// setting has no effect, so CI never reports a 3D test that did not run as
// passed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace zeltest {

// "1", "true", "yes" (any case) and other non-empty values but "0", "false"
// and "no" count as set.
inline bool environmentFlag(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return false;
    return std::strcmp(value, "0") != 0 && ::strcasecmp(value, "false") != 0 && ::strcasecmp(value, "no") != 0;
}

inline bool ogreSkipAllowed()
{
    return environmentFlag("ZEL_TEST_ALLOW_OGRE_SKIP") && !environmentFlag("CI");
}

} // namespace zeltest

// In a test or its SetUp: fails (or, when allowed, skips) with the reason.
#define ZEL_OGRE_UNAVAILABLE(why)                                                              \
    do {                                                                                       \
        if (::zeltest::ogreSkipAllowed())                                                      \
            GTEST_SKIP() << "OGRE cannot start: " << (why);                                    \
        else                                                                                   \
            FAIL() << "OGRE cannot start: " << (why)                                           \
                   << " (set ZEL_TEST_ALLOW_OGRE_SKIP=1 to skip 3D tests outside CI)";          \
    } while (0)
