// The counters that spread each effect's render work over frames.
#include "ZelEffectPacing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZelCore;

namespace {

// Update calls (1-based) on which the turn came, over the first n calls.
template <typename Turn>
std::vector<int> turns(int n, Turn turn)
{
    std::vector<int> calls;
    for (int i = 1; i <= n; ++i)
        if (turn())
            calls.push_back(i);
    return calls;
}

} // namespace

TEST(EffectPacing, GlassAndMirrorRenderOnEveryThirdCallFromTheSecond)
{
    PlanarPacer pacer;
    EXPECT_EQ(turns(12, [&] { return pacer.turn(); }), (std::vector<int>{2, 5, 8, 11}));
}

TEST(EffectPacing, ThreePlanarEffectsUpdatedInTurnEachKeepTheirOwnCadence)
{
    // Updated in the same order every frame, each effect renders on its own
    // 2nd, 5th, 8th frame: none of them is starved by the others.
    PlanarPacer pacers[3];
    std::vector<std::vector<int>> rendered(3);
    for (int frame = 1; frame <= 9; ++frame)
        for (int effect = 0; effect < 3; ++effect)
            if (pacers[effect].turn())
                rendered[effect].push_back(frame);
    for (int effect = 0; effect < 3; ++effect)
        EXPECT_EQ(rendered[effect], (std::vector<int>{2, 5, 8})) << effect;
}

TEST(EffectPacing, EachCubeMapRendersAllSixFacesInOrder)
{
    // Two cube maps updated in turn: each goes through 0..5 on its own.
    CubeFacePacer first, second;
    std::vector<int> a, b;
    for (int frame = 0; frame < 8; ++frame) {
        a.push_back(first.nextFace());
        b.push_back(second.nextFace());
    }
    const std::vector<int> expected{0, 1, 2, 3, 4, 5, 0, 1};
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);
}

TEST(EffectPacing, CubeMapNumbersAreNeverReused)
{
    const int first = nextCubemapNumber();
    EXPECT_GE(first, 1);
    EXPECT_EQ(nextCubemapNumber(), first + 1);
    EXPECT_EQ(nextCubemapNumber(), first + 2);
}

TEST(EffectPacing, MeasuresRefreshOnTheirFirstCallThenEveryTenth)
{
    MeasurePacer single;
    EXPECT_EQ(turns(31, [&] { return single.turn(); }), (std::vector<int>{1, 11, 21, 31}));

    // Two measures updated in turn: both refresh, each on its own schedule.
    MeasurePacer first, second;
    std::vector<int> a, b;
    for (int frame = 1; frame <= 21; ++frame) {
        if (first.turn())
            a.push_back(frame);
        if (second.turn())
            b.push_back(frame);
    }
    EXPECT_EQ(a, (std::vector<int>{1, 11, 21}));
    EXPECT_EQ(b, (std::vector<int>{1, 11, 21}));
}
