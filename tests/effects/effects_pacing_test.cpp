// The shared counters that spread the effects' render work over frames.
#include "ZelEffectPacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using ZelCore::EffectPacing;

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
    EffectPacing::planarCounter = 0;
    EXPECT_EQ(turns(12, EffectPacing::planarTurn), (std::vector<int>{2, 5, 8, 11}));

    // Three effects updated in the same order each frame: the counter moves
    // by three per frame, so the same effect (the second) renders every frame.
    EffectPacing::planarCounter = 0;
    for (int frame = 0; frame < 4; ++frame) {
        std::vector<bool> rendered;
        for (int effect = 0; effect < 3; ++effect)
            rendered.push_back(EffectPacing::planarTurn());
        EXPECT_EQ(rendered, (std::vector<bool>{false, true, false})) << frame;
    }
}

TEST(EffectPacing, CubeMapFacesFollowEachOtherAcrossAllCubeMaps)
{
    EffectPacing::cubeFaceCounter = 0;
    std::vector<int> faces;
    for (int i = 0; i < 14; ++i)
        faces.push_back(EffectPacing::nextCubeFace());
    EXPECT_EQ(faces, (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1}));
}

TEST(EffectPacing, CubeMapNumbersStartAtOneAndAreNeverReused)
{
    EffectPacing::cubemapNumber = 0;
    EXPECT_EQ(EffectPacing::nextCubemapNumber(), 1);
    EXPECT_EQ(EffectPacing::nextCubemapNumber(), 2);
    EXPECT_EQ(EffectPacing::nextCubemapNumber(), 3);
}

TEST(EffectPacing, MeasuresRefreshOnTheFirstCallThenEveryTenth)
{
    EffectPacing::measureCounter = 0;
    EXPECT_EQ(turns(31, EffectPacing::measureTurn), (std::vector<int>{1, 11, 21, 31}));

    // Two measures updated in turn: every tenth call falls on the first one.
    EffectPacing::measureCounter = 0;
    std::vector<int> first, second;
    for (int frame = 0; frame < 20; ++frame) {
        first.push_back(EffectPacing::measureTurn());
        second.push_back(EffectPacing::measureTurn());
    }
    EXPECT_EQ(std::count(first.begin(), first.end(), 1), 4);
    EXPECT_EQ(std::count(second.begin(), second.end(), 1), 0);
}
