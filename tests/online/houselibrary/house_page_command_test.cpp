// The house list page's commands read from the addresses it moves to: which
// command an address carries (markers in table order), the values its link
// gives, and the plain-name check every name passes before it reaches a path.
#include "HousePageCommand.h"

#include <gtest/gtest.h>

namespace {

using Zel::HouseCommand;

const QString kList = QStringLiteral("http://127.0.0.1:8765/softapp/home_x/fam?UserName=demo");

struct CommandCase {
    const char* suffix;
    HouseCommand kind;
    const char* packageName;
    const char* pictureName;
    const char* houseId;
    const char* displayName;
    const char* room;
    const char* colour;
    const char* role;
};

std::string kindName(HouseCommand kind)
{
    return std::to_string(static_cast<int>(kind));
}

// Each command takes the names its link gives (the package, the picture,
// the id) whole, as they stand, a name with dots, ".zip" or ".jpg" inside
// included: nothing is cut at a "." or rebuilt from a part of another.
TEST(HousePageCommand, EachMarkerGivesItsCommandAndTheValuesItsLinkGives)
{
    const CommandCase cases[] = {
        {"#?p=1&btn=houseinfo", HouseCommand::HouseInfo, "", "", "", "", "", "", ""},
        {"#?ClassID=7&filename=demo_0101.zip&HousesName=My%20home&HousesID=7", HouseCommand::OpenListed, "demo_0101.zip",
         "", "7", "My home", "", "", ""},
        {"#?ClassID=7&filename=demo_0101.zip&IsUP=1&local=1&HousesID=7&HousesName=%E6%88%91%E7%9A%84%E5%AE%B6",
         HouseCommand::OpenLocal, "demo_0101.zip", "", "7", "我的家", "", "", ""},
        {"#?HousesName=demo_0101.jpg&delworks=1&HousesID=7", HouseCommand::DeleteLocal, "", "demo_0101.jpg", "7", "", "",
         "", ""},
        {"#?ID=7&Upload=Piclist&HousesName=demo_0101.zip&fangjian=%E5%AE%A2%E5%8E%85&yanse=%E7%99%BD%E8%89%B2",
         HouseCommand::RoomScreenshot, "demo_0101.zip", "", "7", "", "客厅", "白色", ""},
        {"#home/UpHouseFile?ID=12&filename=demo_0101.zip", HouseCommand::UploadPackage, "demo_0101.zip", "", "12", "", "",
         "", ""},
        {"#?HousesName=demo_0101.jpg&HousesID=12", HouseCommand::ExportPackage, "", "demo_0101.jpg", "12", "", "", "", ""},
        {"#?ID=12", HouseCommand::UploadMax, "", "", "12", "", "", "", ""},
        {"#?RoleName=30&UserName=demo&btn=mysite", HouseCommand::MySite, "", "", "", "", "", "", "30"},
        // A house named with dots, ".zip" and ".jpg" in its name.
        {"#?ClassID=8&filename=a.v2.zip&IsUP=1&local=1&HousesID=8&HousesName=A", HouseCommand::OpenLocal, "a.v2.zip", "",
         "8", "A", "", "", ""},
        {"#home/UpHouseFile?ID=8&filename=a.v2.zip", HouseCommand::UploadPackage, "a.v2.zip", "", "8", "", "", "", ""},
        {"#?ID=8&Upload=Piclist&HousesName=a.v2.zip&fangjian=r&yanse=c", HouseCommand::RoomScreenshot, "a.v2.zip", "",
         "8", "", "r", "c", ""},
        {"#?HousesName=x.jpg.v2.jpg&HousesID=8", HouseCommand::ExportPackage, "", "x.jpg.v2.jpg", "8", "", "", "", ""},
        {"#?HousesName=x.jpg.v2.jpg&delworks=1&HousesID=8", HouseCommand::DeleteLocal, "", "x.jpg.v2.jpg", "8", "", "",
         "", ""},
        {"#home/UpHouseFile?ID=8&filename=my.zip.house.zip", HouseCommand::UploadPackage, "my.zip.house.zip", "", "8", "",
         "", "", ""},
        // Tie-breaks follow the table: house information before an open,
        // a local open before a listed one, a delete before an export, an
        // upload before the "UpMax" command.
        {"#?ClassID=7&filename=a.zip&HousesName=x&btn=houseinfo", HouseCommand::HouseInfo, "", "", "", "", "", "", ""},
        {"#?HousesName=demo_0101.jpg&delworks=1&x=b.jpg", HouseCommand::DeleteLocal, "", "demo_0101.jpg", "", "", "", "",
         ""},
        {"#?ID=3&Upload=Piclist&HousesName=h.zip&fangjian=r&yanse=c", HouseCommand::RoomScreenshot, "h.zip", "", "3", "",
         "r", "c", ""},
        // No marker: nothing but the mark.
        {"#top", HouseCommand::None, "", "", "", "", "", "", ""},
    };
    for (const CommandCase& c : cases) {
        const Zel::HousePageCommand got = Zel::parseHousePageCommand(kList + QString::fromUtf8(c.suffix));
        SCOPED_TRACE(c.suffix);
        EXPECT_TRUE(got.hasCommandMark);
        EXPECT_EQ(kindName(got.kind), kindName(c.kind));
        EXPECT_EQ(got.packageName.toStdString(), c.packageName);
        EXPECT_EQ(got.pictureName.toStdString(), c.pictureName);
        EXPECT_EQ(got.houseId.toStdString(), c.houseId);
        EXPECT_EQ(got.displayName.toStdString(), c.displayName);
        EXPECT_EQ(got.room.toStdString(), c.room);
        EXPECT_EQ(got.colour.toStdString(), c.colour);
        EXPECT_EQ(got.role.toStdString(), c.role);
    }
}

TEST(HousePageCommand, AnAddressWithoutTheMarkCarriesNoCommand)
{
    const Zel::HousePageCommand got =
        Zel::parseHousePageCommand(QStringLiteral("http://h/softapp/home_x/fam?UserName=demo&ClassID=7&delworks=1"));
    EXPECT_FALSE(got.hasCommandMark);
    EXPECT_EQ(got.kind, HouseCommand::None);
}

// The values are the command's own: what the address holds before its "#"
// (the list page's own query) is none of them.
TEST(HousePageCommand, TheValuesAreTheCommandsOwnNotThePagesAddress)
{
    const Zel::HousePageCommand got = Zel::parseHousePageCommand(
        QStringLiteral("http://h/softapp/home_x/fam?UserName=demo&x=1&ID=5&filename=b.zip#home/UpHouseFile?ID=12&filename=a.zip"));
    EXPECT_EQ(got.kind, HouseCommand::UploadPackage);
    EXPECT_EQ(got.houseId, QStringLiteral("12"));
    EXPECT_EQ(got.packageName, QStringLiteral("a.zip"));
}

TEST(HousePageCommand, AListedHouseAddressGivesPackageIdAndName)
{
    const Zel::HousePageCommand h = Zel::parseHousePageCommand(
        kList + QStringLiteral("#?ClassID=42&filename=demo_0101.zip&HousesName=%E6%88%91%E7%9A%84%E5%AE%B6&HousesID=42"));
    EXPECT_EQ(h.kind, HouseCommand::OpenListed);
    EXPECT_EQ(h.packageName, QStringLiteral("demo_0101.zip"));
    EXPECT_EQ(Zel::parseHousePageCommand(kList + QStringLiteral("#?ClassID=42&filename=a.v2.zip&HousesName=x&HousesID=42"))
                  .packageName,
              QStringLiteral("a.v2.zip"));
    EXPECT_EQ(h.houseId, QStringLiteral("42"));
    EXPECT_EQ(h.displayName, QString::fromUtf8("我的家"));
}

// The name a work is listed under is its title when it is a work name
// (quotes, "<" and "/" included); a name that is none gives no title and
// is marked refused, with what the log says of it.
TEST(HousePageCommand, AListedNameIsATitleOnlyByTheWorkNameRule)
{
    QString hundred, hundredAndOne;
    for (int i = 0; i < 100; ++i)
        hundred += QString::fromUtf8("家");
    hundredAndOne = hundred + QString::fromUtf8("家");
    const auto encoded = [](const QString& name) { return Zel::addressValue(name); };
    struct Case {
        const char* what;
        QString encoded;
        QString title;
        bool refused;
        const char* logged;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Flat%201"), QStringLiteral("Flat 1"), false, "\"Flat 1\""},
        {"quotes and a slash", encoded(QStringLiteral("\"我的\" a/b")), QString::fromUtf8("\"我的\" a/b"), false, ""},
        {"markup", encoded(QStringLiteral("<b>x</b>")), QStringLiteral("<b>x</b>"), false, ""},
        {"dots and slashes", QStringLiteral("..%2F..%2Fevil"), QStringLiteral("../../evil"), false, ""},
        {"100 characters", encoded(hundred), hundred, false, ""},
        {"none given", QString(), QString(), false, ""},
        {"101 characters", encoded(hundredAndOne), QString(), true, "101 characters (at most 100)"},
        {"spaces only", QStringLiteral("%20%E3%80%80"), QString(), true, "white space only"},
        {"a control character", QStringLiteral("a%01b"), QString(), true, "\"a\\u0001b\""},
        {"bytes that are not UTF-8", QStringLiteral("%C9%B3%B7%A2"), QString(), true, "not UTF-8"},
        {"invisible characters only", QStringLiteral("%E2%80%8B%EF%BB%BF%E2%81%A0"), QString(), true, "nothing of it shows"},
        {"a left-to-right mark only", QStringLiteral("%E2%80%8E"), QString(), true, "direction"},
        {"a right-to-left override", QStringLiteral("abc%E2%80%AEgpj.exe"), QString(), true, "direction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Zel::ListedWorkName name = Zel::readListedWorkName(c.encoded);
        EXPECT_EQ(name.title, c.title);
        EXPECT_FALSE(name.title.isNull()) << "an empty title must still replace an earlier one";
        EXPECT_EQ(name.refused, c.refused);
        EXPECT_TRUE(name.logText.contains(QString::fromUtf8(c.logged))) << name.logText.toStdString();

        // The same name in a list address and in a local open.
        const Zel::HousePageCommand listed = Zel::parseHousePageCommand(
            kList + QStringLiteral("#?ClassID=42&filename=demo_0101.zip&HousesName=") + c.encoded + QStringLiteral("&HousesID=42"));
        EXPECT_EQ(listed.kind, HouseCommand::OpenListed);
        EXPECT_EQ(listed.displayName, c.title);
        EXPECT_FALSE(listed.displayName.isNull());
        EXPECT_EQ(listed.listedName.refused, c.refused);
        const Zel::HousePageCommand local = Zel::parseHousePageCommand(
            kList + QStringLiteral("#?ClassID=42&filename=demo_0101.zip&IsUP=1&local=1&HousesID=42&HousesName=") + c.encoded);
        EXPECT_EQ(local.kind, HouseCommand::OpenLocal);
        EXPECT_EQ(local.displayName, c.title);
        EXPECT_EQ(local.listedName.refused, c.refused);
    }
    EXPECT_TRUE(Zel::unshownWorkNameText().contains(QStringLiteral("100")));
}

TEST(HousePageCommand, PersonalSitePathFollowsTheAccountCode)
{
    EXPECT_EQ(Zel::personalSitePath(QStringLiteral("20")), QStringLiteral("designer/detail/"));
    EXPECT_EQ(Zel::personalSitePath(QStringLiteral("30")), QStringLiteral("com/zx/"));
    EXPECT_EQ(Zel::personalSitePath(QStringLiteral("40")), QStringLiteral("myshop/index/"));
    EXPECT_EQ(Zel::personalSitePath(QStringLiteral("10")), QString());
    EXPECT_EQ(Zel::personalSitePath(QStringLiteral("4")), QString());
}

TEST(HousePageCommand, ValuesPutIntoAnAddressAreEscaped)
{
    EXPECT_EQ(Zel::addressValue(QStringLiteral("a&b#c d/..")), QStringLiteral("a%26b%23c%20d%2F.."));
    EXPECT_EQ(Zel::addressValue(QString::fromUtf8("客")), QStringLiteral("%E5%AE%A2"));
}

} // namespace
