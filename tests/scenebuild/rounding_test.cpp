/*
 * Pins down how roundToInt turns a float into an int: halves go upward, values beyond the int
 * range clamp to its limits, and NaN gives 0.
 */
#include "RoundToInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>


TEST(RoundToInt, NearestWithHalvesUpward)
{
    struct Case {
        float x;
        int expected;
    };
    const Case cases[] = {
        {0.0f, 0},        {0.4f, 0},        {0.5f, 1},          {1.49f, 1},
        {1.5f, 2},        {2.5f, 3},        {-0.4f, 0},         {-0.5f, 0},
        {-0.51f, -1},     {-1.5f, -1},      {-1.51f, -2},       {-2.5f, -2},
        {-3.0f, -3},      {7.0f, 7},        {38534.58f, 38535}, {-38534.5f, -38534},
        // x + 0.5 in float rounds up to 1; the nearest integer is 0.
        {0.49999997f, 0}, {-0.50000006f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, roundToInt(c.x)) << "x = " << c.x;
}

TEST(RoundToInt, ColourComponentsScaledTo16Bits)
{
    // The colour textures take a component times 65535, rounded, as 8 bits.
    EXPECT_EQ(150, roundToInt(0.588f * 65535.0f) >> 8);
    EXPECT_EQ(255, roundToInt(1.0f * 65535.0f) >> 8);
    // 0.5 * 65535 is 32767.5, which rounds up to 32768 and shifts down to 128; truncating would
    // give 32767 and so 127.
    EXPECT_EQ(128, roundToInt(0.5f * 65535.0f) >> 8);
    EXPECT_EQ(0, roundToInt(0.0f * 65535.0f) >> 8);
}

TEST(RoundToInt, OutOfRangeSaturatesAndNaNIsZero)
{
    // A plain cast of 3e9 to int is undefined in C++, since INT_MAX is 2147483647.
    EXPECT_EQ(INT_MAX, roundToInt(3e9f));
    EXPECT_EQ(INT_MIN, roundToInt(-3e9f));
    EXPECT_EQ(INT_MAX, roundToInt(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(INT_MIN, roundToInt(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ(0, roundToInt(std::nanf("")));
    // 2^24, beyond which a float cannot hold every integer; it must come back unchanged.
    EXPECT_EQ(16777216, roundToInt(16777216.0f));
    EXPECT_EQ(-16777216, roundToInt(-16777216.0f));
}
