// Numbers, name fields and name checks of the scene files.
#include "ZelSceneText.h"

#include "ZelPlatform.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <vector>

using namespace ZelCore;

// Pins the exact text of a number, including its sign, its rounding and the values that have no
// decimal form.
TEST(SceneNumbers, RealsAreWrittenWithSixDecimals)
{
    struct Case {
        double value;
        const char* text;
    };
    // Two exact halves show the rounding: 0.0078125 lies between ...812 and ...813 and goes to the
    // even 2, while 0.0234375 goes up from 7 to the even 8. NaN and infinity become 0.000000,
    // because parseReal would refuse their names on reading. Large values are written out in full,
    // never with an exponent.
    const Case cases[] = {
        {0.0, "0.000000"},         {1.5, "1.500000"},        {-2.25, "-2.250000"},
        {0.1f, "0.100000"},        {1e-7, "0.000000"},       {123456.75, "123456.750000"},
        {NAN, "0.000000"},         {INFINITY, "0.000000"},
        // Signs of values that round to zero, halves rounded to even,
        // large and tiny magnitudes.
        {-0.0, "-0.000000"},       {-1e-9, "-0.000000"},     {0.0078125, "0.007812"},
        {0.0234375, "0.023438"},   {-0.0234375, "-0.023438"}, {2.5e-7, "0.000000"},
        {0.9999999, "1.000000"},   {-INFINITY, "0.000000"},  {1e-300, "0.000000"},
        {1180591620717411303424.0, "1180591620717411303424.000000"},
        {-3.4028234663852886e38, "-340282346638528859811704183484516925440.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, formatReal(c.value)) << c.value;
}

TEST(SceneNumbers, RealsAreWrittenAsPrintfWritesThemInTheCLocale)
{
    // Every kind of float the files hold (random bit patterns over the whole
    // range) and a few doubles at the extremes.
    std::vector<double> values = {DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, 0.5e-6, 1.5e-6, 2.5e-6};
    // A fixed seed makes each run use the same values, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits by definition.
    std::uint32_t bits = 12345;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f;
        // Copying the bytes turns the bit pattern into a float without breaking the aliasing
        // rules. Some patterns are NaN or infinity, which is intended.
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(f);
        // The remainder lies between 0 and 2000000, which gives values from about -976.56 to
        // 976.56 in steps of 1/1024. Steps such as 8/1024 = 0.0078125 are exact halves at the
        // sixth decimal, which random patterns would rarely hit.
        values.push_back(static_cast<float>(static_cast<int>(bits % 2000001) - 1000000) / 1024.0f);
    }
    // snprintf takes its decimal mark from the locale, so the expected texts are made under "C".
    // uselocale switches the calling thread only.
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(static_cast<locale_t>(nullptr), c);
    const locale_t previous = uselocale(c);
    std::vector<std::string> expected;
    for (double v : values) {
        // The longest text is that of -DBL_MAX: a sign, 309 digits, the point, 6 decimals and the
        // terminator, 318 bytes in all.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%f", std::isfinite(v) ? v : 0.0);
        expected.emplace_back(buf);
    }
    // The old locale goes back before the new one is freed, since a locale in use must not be
    // freed. formatReal then runs under the test's ordinary locale.
    uselocale(previous);
    freelocale(c);
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(expected[i], formatReal(values[i])) << values[i];
}

TEST(SceneNumbers, RealsAreReadWholeAndFinite)
{
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // Blanks around the number are accepted, but anything else left over is not, such as the "x"
    // or a decimal comma. 1e39 fits a double but exceeds the largest float, about 3.4e38, so it is
    // refused as well.
    const Case cases[] = {
        {"1.5", true, 1.5f},     {" -2.25 ", true, -2.25f}, {"3", true, 3.0f},
        {"1e3", true, 1000.0f},  {"0.000000", true, 0.0f},  {"1,5", false, 0},
        {"abc", false, 0},       {"", false, 0},            {"1.5x", false, 0},
        {"nan", false, 0},       {"inf", false, 0},         {"1e39", false, 0},
        {"-1e400", false, 0},
    };
    for (const Case& c : cases) {
        // A value no case contains, to show that a refused text leaves the target unchanged.
        float v = -99.0f;
        EXPECT_EQ(c.ok, parseReal(c.text, v)) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(c.value, v) << c.text;
        } else {
            EXPECT_FLOAT_EQ(-99.0f, v) << c.text << " changed the target";
        }
    }
    float v = 0;
    EXPECT_FALSE(parseReal(nullptr, v));
}

TEST(SceneNumbers, IntegersAreReadWholeAndInRange)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The limits are those of a 32-bit int: 2147483647 is read and one more is refused. "1.0"
    // fails because the text must be an integer to its end.
    const Case cases[] = {
        {"0", true, 0},          {"-1", true, -1},          {" 42 ", true, 42},
        {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"-2147483649", false, 0},
        {"1.0", false, 0},       {"x", false, 0},           {"", false, 0},
    };
    for (const Case& c : cases) {
        int v = -7;
        EXPECT_EQ(c.ok, parseInt(c.text, v)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.value, v) << c.text;
        }
    }
}

// Unlike parseReal, leadingReal ignores what follows the number, so "2.5cm" gives 2.5. Text
// without a number gives 0, which a caller cannot tell from a real zero.
TEST(SceneNumbers, LenientReadingTakesTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(100.0, leadingReal("100"));
    EXPECT_DOUBLE_EQ(2.5, leadingReal("2.5cm"));
    EXPECT_DOUBLE_EQ(0.0, leadingReal("abc"));
    EXPECT_DOUBLE_EQ(0.0, leadingReal(""));
}

TEST(SceneNames, FieldsTakeNamesThatFitTheStoredFormat)
{
    const std::string han = "汉";   // two bytes stored, three in memory
    struct Case {
        std::string name;
        std::size_t capacity;
        bool fits;
    };
    // Length is counted in stored bytes, with one byte of the capacity left for the terminator. 63
    // Han characters take 126 bytes and fit, 64 take 128 and do not, though in memory even 63 take
    // 189. In the short field 15 Han and an "a" make 31, the most it holds. A name with a zero
    // byte inside is refused, as a char field would end there.
    const Case cases[] = {
        {std::string(127, 'a'), kLongNameStored, true},
        {std::string(128, 'a'), kLongNameStored, false},
        {std::string(31, 'a'), kShortNameStored, true},
        {std::string(32, 'a'), kShortNameStored, false},
        {[&] { std::string s; for (int i = 0; i < 63; ++i) s += han; return s; }(), kLongNameStored, true},
        {[&] { std::string s; for (int i = 0; i < 64; ++i) s += han; return s; }(), kLongNameStored, false},
        {[&] { std::string s; for (int i = 0; i < 15; ++i) s += han; return s; }(), kShortNameStored, true},
        {[&] { std::string s; for (int i = 0; i < 15; ++i) s += han; return s + "a"; }(), kShortNameStored, true},
        {[&] { std::string s; for (int i = 0; i < 16; ++i) s += han; return s; }(), kShortNameStored, false},
        {std::string("a\0b", 3), kLongNameStored, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, nameFits(c.name, c.capacity)) << c.name.size() << " bytes";
}

TEST(SceneNames, SetNameCopiesOnlyWhatFits)
{
    // The field in memory is larger than its stored form: the longest name below takes 46 bytes in
    // UTF-8 plus a terminator, but only 31 when stored.
    char shortField[kShortNameRoom] = "keep";
    std::string longest;
    for (int i = 0; i < 15; ++i)
        longest += "客";
    longest += "x";
    EXPECT_TRUE(setName(shortField, longest));
    EXPECT_EQ(longest, shortField);
    EXPECT_EQ(31u, ZelPlatform::utf8ToGb(shortField).size());

    // One more letter makes 32 stored bytes, one too many.
    EXPECT_FALSE(setName(shortField, longest + "y"));
    EXPECT_EQ(longest, shortField) << "a name that does not fit leaves the field alone";

    char field[kShortNameRoom] = {};
    // setNameCut stores as much as fits and returns false to report the cut. The first 31 stored
    // bytes are used up, so neither added character fits and the field ends up equal to longest.
    // The cut falls between characters, which keeps the text valid UTF-8.
    EXPECT_FALSE(setNameCut(field, longest + "厅厅"));
    EXPECT_TRUE(ZelPlatform::isValidUtf8(field));
    EXPECT_TRUE(nameFits(field, kShortNameStored));
    EXPECT_EQ(longest, field);
}

TEST(SceneNames, FoldersAndGroups)
{
    // Letter case is ignored, but the whole name has to match: "Generals" and "General2" are free.
    // An empty name counts as reserved.
    for (const char* reserved : {"General", "general", "Internal", "OgreInternal", "OgreAutodetect",
                                 "EditorResources", "tempPic", "TEMPPIC", "ProjectResources", ""})
        EXPECT_TRUE(isReservedGroupName(reserved)) << reserved;
    for (const char* free : {"10001", "General2", "demo_house", "Generals"})
        EXPECT_FALSE(isReservedGroupName(free)) << free;

    EXPECT_EQ("General", groupOfResourceName("General.zip"));
    EXPECT_EQ("a.b", groupOfResourceName("a.b.zip"));
    // Nothing is left before the extension, and the empty result is itself a reserved group name.
    EXPECT_EQ("", groupOfResourceName(".zip"));
}

TEST(SceneNames, AHousePackageIsTheSceneFileNamedZipBesideIt)
{
    // One rule for a scene file's house package, wherever the file lies.
    EXPECT_EQ("DemoHouse.zip", housePackageOfScene("/home/ann/DemoHouse/DemoHouse.osm"));
    // Only the last extension is replaced, so ".v2" stays part of the name.
    EXPECT_EQ("a.v2.zip", housePackageOfScene("/data/a.v2.osm"));
    EXPECT_EQ("villa.zip", housePackageOfScene("villa.scene"));
    EXPECT_EQ("house.v2.zip", housePackageOfScene("./Module/House/a.b/house.v2.osm"));
    // Without an extension there is nothing to cut and ".zip" is simply added.
    EXPECT_EQ("plain.zip", housePackageOfScene("plain"));
    EXPECT_EQ(".zip", housePackageOfScene(""));
    // Only "/" parts folders: a backslash is a letter of a Linux name.
    EXPECT_EQ("a\\b.zip", housePackageOfScene("/data/a\\b.osm"));
    // besideSceneFile keeps the scene's folder and swaps the file name; a scene path without a
    // folder, as in the last case, gives the bare name.
    EXPECT_EQ("/home/ann/DemoHouse/DemoHouse.zip",
              besideSceneFile("/home/ann/DemoHouse/DemoHouse.osm", "DemoHouse.zip"));
    EXPECT_EQ("Module/House/Villa/Villa.zip", besideSceneFile("Module/House/Villa/Villa.osm", "Villa.zip"));
    EXPECT_EQ("Villa.zip", besideSceneFile("Villa.osm", "Villa.zip"));
}

TEST(SceneNames, SceneNameIsTheFileNameWithoutItsLastExtension)
{
    EXPECT_EQ("house", sceneNameOfPath("User/UserOsm/house.osm"));
    EXPECT_EQ("my.house", sceneNameOfPath("/data/v1.2/my.house.osm"));
    // The only dot is in the folder name. The folder has to be cut off before the extension is
    // looked for, or the result would be wrong.
    EXPECT_EQ("plain", sceneNameOfPath("/data/v1.2/plain"));
    EXPECT_EQ("房子", sceneNameOfPath("房子.osm"));
}

TEST(SceneText, StoredTextRoundTripsThroughUtf8)
{
    // Mixes one-byte and two-byte characters, so the conversion has to switch between them in both
    // directions.
    const std::string utf8 = "客厅 sofa 沙发_2";
    const std::string stored = utf8ToStored(utf8);
    EXPECT_EQ(ZelPlatform::utf8ToGb(utf8), stored);
    // Shows that the text really changed; otherwise two functions that merely copy would pass the
    // round trip.
    EXPECT_NE(utf8, stored);
    EXPECT_EQ(utf8, storedToUtf8(stored));
    // ASCII has the same bytes in both encodings.
    EXPECT_EQ("plain ascii", utf8ToStored("plain ascii"));
}
