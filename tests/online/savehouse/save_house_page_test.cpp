// The add-my-work page's address and what its reporting address says.
#include "SaveHousePage.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveHousePage, TheAddressCarriesUserPictureAndListedHouseEncoded)
{
    EXPECT_EQ(Zel::addWorkPageAddress(QStringLiteral("http://h:1/"), QStringLiteral("bob"),
                                      QStringLiteral("bob_0314153000"), QString()),
              QStringLiteral("http://h:1/softapp/works_x/AddMywork?UserName=bob&housepic=bob_0314153000.jpg&housename="));
    EXPECT_EQ(Zel::addWorkPageAddress(QStringLiteral("http://h/"), QString::fromUtf8("李 四"),
                                      QString::fromUtf8("家&1"), QStringLiteral("a b.zip")),
              QStringLiteral("http://h/softapp/works_x/AddMywork?UserName=%E6%9D%8E%20%E5%9B%9B"
                             "&housepic=%E5%AE%B6%261.jpg&housename=a%20b.zip"));
}

TEST(SaveHousePage, OnlyTheUpHousePicMarkReportsAnAddedWork)
{
    struct Case {
        const char* address;
        bool added;
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {"http://h/softapp/works_x/AddMywork?UserName=a&housepic=a.jpg&housename=", false, "", ""},
        {"http://h/x?done=1#home/UpHousePic&HousesName=Flat", true, "Flat", ""},
        {"http://h/x#home/UpHousePic&HousesName=%E6%88%91%E7%9A%84%20%E5%AE%B6", true, "我的 家", ""},
        // The first name marker wins; the rest of the address is the name.
        {"http://h/x#home/UpHousePic&HousesName=a&HousesName=b", true, "a&HousesName=b", ""},
        {"http://h/x#home/UpHousePic", true, "", ""},
        {"http://h/x#home/uphousepic&HousesName=x", false, "", ""},
        {"http://h/x#home/UpHouseFile&HousesName=x", false, "", ""},
        // The work's id comes before the name; only digits are an id, and a
        // "&HousesID=" inside the name is part of the name.
        {"http://h/x?done=1#home/UpHousePic&HousesID=42&HousesName=Flat", true, "Flat", "42"},
        {"http://h/x#home/UpHousePic&HousesID=4/2&HousesName=Flat", true, "Flat", ""},
        {"http://h/x#home/UpHousePic&HousesID=&HousesName=Flat", true, "Flat", ""},
        {"http://h/x#home/UpHousePic&HousesName=Flat&HousesID=42", true, "Flat&HousesID=42", ""},
        {"http://h/x#home/UpHousePic&HousesID=7", true, "", "7"},
        // The name is a title: quotes, markup and slashes are kept; a name
        // that is no work name gives none.
        {"http://h/x#home/UpHousePic&HousesID=8&HousesName=%22a%22%20%3Cb%3E%2F..%2Fc", true, "\"a\" <b>/../c", "8"},
        {"http://h/x#home/UpHousePic&HousesID=9&HousesName=a%0Ab", true, "", "9"},
        {"http://h/x#home/UpHousePic&HousesID=9&HousesName=%20%20", true, "", "9"},
    };
    for (const Case& c : cases) {
        const Zel::SaveHouseReport report = Zel::parseSaveHouseReport(QString::fromUtf8(c.address));
        EXPECT_EQ(report.workAdded, c.added) << c.address;
        EXPECT_EQ(report.houseName, QString::fromUtf8(c.name)) << c.address;
        EXPECT_EQ(report.workId, QString::fromUtf8(c.id)) << c.address;
        EXPECT_EQ(report.listedName.refused, QByteArray(c.address).endsWith("%0Ab") || QByteArray(c.address).endsWith("%20%20"))
            << c.address;
    }
}

} // namespace
