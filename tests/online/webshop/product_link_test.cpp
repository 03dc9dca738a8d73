// Product links of the shop and detail pages cut into what the editing
// controller needs, and the links whose names may not reach a path refused.
#include "ProductLink.h"

#include <gtest/gtest.h>

namespace {

const QString kServer = QStringLiteral("http://127.0.0.1:8765/");

struct Cut {
    const char* url;
    const char* classId;
    const char* file;
    const char* number;
    DataAttribute kind;
    const char* local;
    const char* download;
    float width;
    float height;
};

TEST(ProductLink, TheMarkersGiveClassFileKindFoldersAndAddress)
{
    const Cut cases[] = {
        // A replace link of a model package.
        {"http://127.0.0.1:8765/softapp/home_x/index?UserName=demo#?type=replace&ClassID=12&Sourcefiles=sofa01.zip&spec=0x0",
         "12", "sofa01.zip", "sofa01", DATA_MODEL, "Module/Mesh/", "http://127.0.0.1:8765/UploadFiles/Products/file/12/sofa01.zip", 0, 0},
        // A picture: its size after the last "=", the number after the "x" is the height.
        {"http://h/x#?type=replace&ClassID=7&Sourcefiles=wood.jpg&spec=600x400", "7", "wood.jpg", "wood", DATA_PICTURE,
         "Module/Pic/", "http://127.0.0.1:8765/UploadFiles/Products/pic/7/wood.jpg", 600, 400},
        // "osm" anywhere in the file name makes a module, before "zip".
        {"http://h/x?ClassID=3&Sourcefiles=cosmos.jpg&spec=1x1", "3", "cosmos.jpg", "cosmos", DATA_MODULE, "Module/Group/",
         "http://127.0.0.1:8765/UploadFiles/Products/file/3/cosmos.jpg", 0, 0},
        {"http://h/x?ClassID=3&Sourcefiles=set.osm.zip&spec=", "3", "set.osm.zip", "set", DATA_MODULE, "Module/Group/",
         "http://127.0.0.1:8765/UploadFiles/Products/file/3/set.osm.zip", 0, 0},
        // A spec without "x" gives both sizes from the whole text; no number gives 0.
        {"http://h/x?ClassID=7&Sourcefiles=tile.jpg&spec=250", "7", "tile.jpg", "tile", DATA_PICTURE, "Module/Pic/",
         "http://127.0.0.1:8765/UploadFiles/Products/pic/7/tile.jpg", 250, 250},
        {"http://h/x?ClassID=7&Sourcefiles=tile.jpg&spec=wide", "7", "tile.jpg", "tile", DATA_PICTURE, "Module/Pic/",
         "http://127.0.0.1:8765/UploadFiles/Products/pic/7/tile.jpg", 0, 0},
        // The detail link of the shop page: "w" before the markers; a file without a dot.
        {"http://h/softapp/pro/detail?UserName=demo&w=20101.zip&ClassID=15&Sourcefiles=20101zip&spec=0x0", "15",
         "20101zip", "20101zip", DATA_MODEL, "Module/Mesh/", "http://127.0.0.1:8765/UploadFiles/Products/file/15/20101zip", 0, 0},
        // Percent-encoded names are decoded once.
        {"http://h/x?ClassID=1%32&Sourcefiles=%E6%B2%99%E5%8F%91.zip&spec=0x0", "12", "沙发.zip", "沙发", DATA_MODEL, "Module/Mesh/",
         "http://127.0.0.1:8765/UploadFiles/Products/file/12/沙发.zip", 0, 0},
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.url);
        Zel::ProductLink link;
        QString why;
        ASSERT_TRUE(Zel::parseProductLink(QString::fromUtf8(c.url), &link, &why)) << why.toStdString();
        EXPECT_EQ(link.classId, QString::fromUtf8(c.classId));
        EXPECT_EQ(link.fileName, QString::fromUtf8(c.file));
        EXPECT_EQ(link.number, QString::fromUtf8(c.number));
        EXPECT_EQ(link.kind, c.kind);
        EXPECT_EQ(link.localFolder, QString::fromUtf8(c.local));
        EXPECT_EQ(Zel::productDownloadUrl(kServer, link), QString::fromUtf8(c.download));
        EXPECT_FLOAT_EQ(link.width, c.width);
        EXPECT_FLOAT_EQ(link.height, c.height);
    }
}

TEST(ProductLink, LinksWithoutMarkersOrWithNamesThatAreNoPlainNamesAreRefused)
{
    const char* refused[] = {
        "http://h/x?Sourcefiles=sofa01.zip&spec=0x0",                    // no class
        "http://h/x?ClassID=12&spec=0x0",                                // no file
        "http://h/x?ClassID=12&Sourcefiles=sofa01.zip",                  // nothing closes the file
        "http://h/x?ClassID=12&Sourcefiles=&spec=0x0",                   // empty file
        "http://h/x?ClassID=&Sourcefiles=sofa01.zip&spec=0x0",           // empty class
        "http://h/x?ClassID=12&Sourcefiles=../sofa01.zip&spec=0x0",      // up a folder
        "http://h/x?ClassID=12&Sourcefiles=..%2F..%2Fsofa01.zip&spec=0", // the same, encoded
        "http://h/x?ClassID=12&Sourcefiles=/etc/sofa01.zip&spec=0x0",    // an absolute path
        "http://h/x?ClassID=12&Sourcefiles=..\\sofa01.zip&spec=0x0",     // Windows separator
        "http://h/x?ClassID=12&Sourcefiles=C:sofa01.zip&spec=0x0",       // a drive
        "http://h/x?ClassID=..&Sourcefiles=sofa01.zip&spec=0x0",         // class up a folder
        "http://h/x?ClassID=1/2&Sourcefiles=sofa01.zip&spec=0x0",        // class with a folder
        "http://h/x?ClassID=12&Sourcefiles=a%00b.zip&spec=0x0",          // a control character
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        Zel::ProductLink link;
        link.fileName = QStringLiteral("untouched");
        QString why;
        EXPECT_FALSE(Zel::parseProductLink(QString::fromUtf8(url), &link, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(link.fileName, QStringLiteral("untouched"));
    }
    EXPECT_FALSE(Zel::isPlainProductName(QString(300, QLatin1Char('a'))));
    EXPECT_TRUE(Zel::isPlainProductName(QString(255, QLatin1Char('a'))));
}

} // namespace
