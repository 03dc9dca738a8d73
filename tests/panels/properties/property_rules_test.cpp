// The property panel's rules that need no window.
#include "PropertyRules.h"

#include <gtest/gtest.h>

namespace {

using namespace Zel;

TEST(EffectTypeChoiceTest, ListsTheNamedBitsAndSelectsTheHighestNamedBitPresent)
{
    // The map goes from bit to name. QMap iterates in key order, so a name's position in the list
    // follows the size of its bit: 0x1 comes at 0, 0x4 at 1 and 0x100 at 5.
    const QMap<int, QString> names = selectableEffectNames();
    const QStringList expected = {QString::fromUtf8("无效果"), QString::fromUtf8("玻璃"),
                                  QString::fromUtf8("不锈钢"), QString::fromUtf8("陶瓷"),
                                  QString::fromUtf8("透明"), QString::fromUtf8("反射"),
                                  QString::fromUtf8("仿玻璃"), QString::fromUtf8("暗光效果")};
    struct Case {
        int flags;
        int index;
    };
    // The index is a position in the list, not a bit number. Bits without a name are passed over,
    // so 0x8 with 0x2000 ends at 0.
    const Case cases[] = {
        {0x0, 0},                   // nothing named: "无效果"
        {0x1 | 0x1000, 0},          // no effect, no highlight
        {0x4, 1},                   // glass
        {0x4 | 0x100, 5},           // glass and reflection: the higher, "反射"
        {0x8 | 0x2000, 0},          // mirror has no name
        {0x10000 | 0x1000000, 7},   // dark light with glow
        {0x8000, 6},
    };
    for (const Case& c : cases) {
        const EffectTypeChoice choice = effectTypeChoice(names, c.flags);
        EXPECT_EQ(choice.names, expected);
        EXPECT_EQ(choice.index, c.index) << std::hex << c.flags;
    }
}

TEST(EffectTypeChoiceTest, NameLeadsBackToItsBitAndBitIndex)
{
    const QMap<int, QString> names = selectableEffectNames();
    EXPECT_EQ(effectBitOfName(names, QString::fromUtf8("反射")), 0x100);
    EXPECT_EQ(effectBitOfName(names, QString::fromUtf8("无效果")), 0x1);
    EXPECT_EQ(effectBitOfName(names, QString::fromUtf8("暗光效果")), 0x10000);
    // An unknown or empty name gives 0, which differs from the 0x1 of "无效果", so a caller can tell
    // "no such effect" from "no effect chosen".
    EXPECT_EQ(effectBitOfName(names, QString::fromUtf8("镜子")), 0);
    EXPECT_EQ(effectBitOfName(names, QString()), 0);
    EXPECT_EQ(bitIndex(0x1), 0);
    EXPECT_EQ(bitIndex(0x100), 8);
    EXPECT_EQ(bitIndex(0x10000), 16);
    // Just a single set bit has an index. Zero and combinations such as 0x3 give -1.
    EXPECT_EQ(bitIndex(0), -1);
    EXPECT_EQ(bitIndex(0x3), -1);
}

TEST(LightingModeTest, FlagsToModeAndModeToBit)
{
    EXPECT_EQ(lightingModeOfFlags(0x2000), 1);
    EXPECT_EQ(lightingModeOfFlags(0x4000), 2);
    // With both highlight bits set, the first mode wins.
    EXPECT_EQ(lightingModeOfFlags(0x2000 | 0x4000), 1);
    EXPECT_EQ(lightingModeOfFlags(0x1000 | 0x100), 0);
    EXPECT_EQ(lightingModeOfFlags(0), 0);
    EXPECT_EQ(lightingModeBit(1), 0x2000);
    EXPECT_EQ(lightingModeBit(2), 0x4000);
    EXPECT_EQ(lightingModeBit(0), 0x1000);
    // A mode outside the list falls back to the bit for no highlight.
    EXPECT_EQ(lightingModeBit(7), 0x1000);
}

TEST(PageValueTest, ValuesArriveRoundedToThreeDecimals)
{
    EXPECT_DOUBLE_EQ(pageValue(0.12345), 0.123);
    EXPECT_DOUBLE_EQ(pageValue(0.1236), 0.124);
    EXPECT_DOUBLE_EQ(pageValue(-2.5), -2.5);
    // 0.0001 * 1000 = 0.1, which rounds to 0, so small scene values look like zero on the page. In
    // the same way 123.6 rounds up to 124 above.
    EXPECT_DOUBLE_EQ(pageValue(1e-4), 0.0);
}

TEST(ColourTextureByteTest, ChannelsBecomeBytesOfTheSixteenBitValue)
{
    // 0.588 * 65535 = 38534.58 -> 38535 -> 150
    EXPECT_EQ(colourTextureByte(0.588f), 150);
    EXPECT_EQ(colourTextureByte(1.0f), 255);
    EXPECT_EQ(colourTextureByte(0.0f), 0);
    // 0.5 * 65535 = 32767.5 -> 32768, whose high byte is 128. Scaling by 255 and cutting off the
    // fraction would give 127, and 149 for 0.588.
    EXPECT_EQ(colourTextureByte(0.5f), 128);
}

TEST(CameraValueTest, ZeroFieldOfViewAndNearClipAreRefused)
{
    EXPECT_FALSE(cameraValueAccepted(QStringLiteral("FOV"), 0.0));
    // Ogre requires a near clip distance greater than zero, so zero and negative values are
    // stopped before they reach the camera.
    EXPECT_FALSE(cameraValueAccepted(QStringLiteral("nearclip"), 0.0));
    EXPECT_FALSE(cameraValueAccepted(QStringLiteral("nearclip"), -1.0));
    EXPECT_TRUE(cameraValueAccepted(QStringLiteral("FOV"), 0.5));
    EXPECT_TRUE(cameraValueAccepted(QStringLiteral("nearclip"), 0.01));
    // A far clip of 0 is OGRE's "infinite"; speeds may stop the camera.
    EXPECT_TRUE(cameraValueAccepted(QStringLiteral("farclip"), 0.0));
    EXPECT_TRUE(cameraValueAccepted(QStringLiteral("MoveSpeed"), 0.0));
}

TEST(BlendTest, AMissingOrTinyBlendBecomesTheDefault)
{
    // The first argument tells whether a blend is present at all; without one the number is
    // ignored, even a usable 0.7.
    EXPECT_FLOAT_EQ(blendOrDefault(false, 0.7f), 0.2f);
    EXPECT_FLOAT_EQ(blendOrDefault(true, 0.0f), 0.2f);
    // The limit lies above zero, so a leftover of float arithmetic counts as no blend.
    EXPECT_FLOAT_EQ(blendOrDefault(true, 1e-8f), 0.2f);
    EXPECT_FLOAT_EQ(blendOrDefault(true, 0.6f), 0.6f);
}

} // namespace
