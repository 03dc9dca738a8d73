// What the export puts into the viewer program: resource types from the
// extension, the user's names read from a scene file's text, where each file
// is read from, the numbering and the index in GB2312 with CR LF.
#include "ExportPlan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <iterator>

using namespace Zel;

namespace {

// Creates missing parent folders and cuts an existing file to nothing first. A failed ASSERT
// leaves just this helper, not the test that called it, and it needs the helper to return void.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// "中文" in GB2312.
const char kChineseGb[] = "\xd6\xd0\xce\xc4";
// The same two characters in UTF-8. Names are held in this form in memory, while the scene text
// and the index carry the GB2312 bytes.
const char kChineseUtf8[] = "\xe4\xb8\xad\xe6\x96\x87";

} // namespace

TEST(ExportPlan, TypeComesFromTheExtension)
{
    // The ending alone decides: a name that ends in ".zip" is a ZIP, and the other names here,
    // even one without an extension, count as JPG.
    struct Case { const char* name; const char* type; };
    const Case cases[] = {
        {"20001.zip", "ZIP"},
        {"DemoOakFloor.jpg", "JPG"},
        {"zipper.jpg", "JPG"},          // "zip" in the name makes no package
        {"unzipped.png", "JPG"},
        {"house.zip.jpg", "JPG"},
        {"house.jpg.zip", "ZIP"},
        {"no-extension", "JPG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resourceTypeOf(c.name), c.type) << c.name;
}

TEST(ExportPlan, UserNamesComeFromTheResourceLinesBeforeTheGroupEnds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString scene = folder.filePath(QStringLiteral("scene.osm"));
    QByteArray text;
    text += "<oe_scene verison=\"1.0\">\n";
    text += "    <resourcesgroup>\n";
    // An empty path or a library folder is no user folder, so this name and the next are passed
    // over.
    text += "        <resource path=\"\" name=\"House.zip\">\n";
    text += "        <resource path=\"Module/Mesh/\" name=\"20001.zip\">\n";
    text += "        <resource path=\"User/UserZip/\" name=\"sofa.zip\">\n";
    // An entity line has a name attribute too, but it must not add "sofa_2" to the list.
    text += "            <entity name=\"sofa_2\" mesh=\"sofa.mesh\" />\n";
    // The folder is recognised in spite of the leading ".\", the backslashes and the absent slash
    // at the end.
    text += "        <resource path=\".\\User\\UserPic\" name=\"wall.jpg\" />\n";
    // The entity is decoded, so the name comes out as "a&b.jpg".
    text += "        <resource path=\"./User/UserPic/\" name=\"a&amp;b.jpg\" />\n";
    text += "        <resource path=\"User/UserPic/\" name=\"" + QByteArray(kChineseGb) + ".jpg\" />\n";
    // A name that climbs out of its folder is left out, although its path is a user folder.
    text += "        <resource path=\"User/UserZip/\" name=\"../outside.zip\" />\n";
    text += "        <resource path=\"User/UserPic/\" name='single.jpg' />\n";
    // "User" at the end of a library path does not make it a user folder.
    text += "        <resource path=\"Module/Pic/User\" name=\"notuser.jpg\" />\n";
    text += "    </resourcesgroup>\n";
    // The path alone would qualify this line, but it stands after the group has closed, so reading
    // must have stopped by then.
    text += "        <resource path=\"User/UserZip/\" name=\"after.zip\">\n";
    text += "</oe_scene>\n";
    writeFile(scene, text);

    // File order is kept, and the GB2312 name arrives converted to UTF-8.
    const std::vector<std::string> expected = {"sofa.zip", "wall.jpg", "a&b.jpg", std::string(kChineseUtf8) + ".jpg",
                                               "single.jpg"};
    EXPECT_EQ(userResourceNames(scene), expected);
    EXPECT_TRUE(userResourceNames(folder.filePath(QStringLiteral("absent.osm"))).empty());
}

class ExportPlanFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
    // invalid folder. root ends in a slash, which lets relative paths be appended directly.
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        root = program.path() + QLatin1Char('/');
        scene = root + QStringLiteral("Module/House/Villa/Villa.osm");
        writeFile(scene, "<oe_scene/>");
    }
    // Writes the relative path as the content and returns the full path, ready to compare with the
    // file of a plan item.
    QString touch(const QString& relative)
    {
        writeFile(root + relative, relative.toUtf8());
        return root + relative;
    }

    QTemporaryDir program;
    QString root;
    QString scene;
};

TEST_F(ExportPlanFiles, SceneResourcesFirstThenTheUsersNumberedOnFromTheirFolders)
{
    const QString house = touch(QStringLiteral("Module/House/Villa/Villa.zip"));
    const QString sofa = touch(QStringLiteral("Module/Mesh/20001.zip"));
    const QString floor = touch(QStringLiteral("Module/Pic/Oak.jpg"));
    const QString chair = touch(QStringLiteral("Module/Mesh/20002.zip"));
    const QString userSofa = touch(QStringLiteral("User/UserZip/mine.zip"));
    const QString userPic = touch(QStringLiteral("User/UserPic/mine.jpg"));
    // The fields are the name, the folder and a mark for the house's own package, which is looked
    // up beside the scene file.
    const std::vector<ExportSource> sources = {
        {"Villa.zip", "", true},
        {"20001.zip", "Module/Mesh/", false},
        {"Oak.jpg", "Module/Pic/", false},
        {"mine.zip", "User/UserZip/", false},      // comes with the user's names
        {"20002.zip", "Remote/Chairs", false},     // a folder of the service: read from the library
    };
    const ExportPlan plan = buildExportPlan(scene, sources, {"mine.zip", "mine.jpg"}, root);
    EXPECT_TRUE(plan.problem.isEmpty());
    EXPECT_EQ(plan.sceneFile, scene);
    struct Expected { QString file; const char* type; int id; const char* name; };
    // Numbers start at 50000 and leave no gap for the source that is passed over: 20002.zip is the
    // fifth source but gets 50003, since mine.zip is taken later from the user's names and appears
    // once.
    const Expected expected[] = {
        {house, "ZIP", 50000, "Villa.zip"},
        {sofa, "ZIP", 50001, "20001.zip"},
        {floor, "JPG", 50002, "Oak.jpg"},
        {chair, "ZIP", 50003, "20002.zip"},
        {userSofa, "ZIP", 50004, "mine.zip"},
        {userPic, "JPG", 50005, "mine.jpg"},
    };
    // The loop indexes expected by the plan's size, so a different count has to stop the test
    // first.
    ASSERT_EQ(plan.items.size(), std::size(expected));
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        EXPECT_EQ(plan.items[i].file, expected[i].file) << i;
        EXPECT_EQ(plan.items[i].type, expected[i].type) << i;
        EXPECT_EQ(plan.items[i].id, expected[i].id) << i;
        EXPECT_EQ(plan.items[i].name, expected[i].name) << i;
    }
}

TEST_F(ExportPlanFiles, AHouseKeptOutsideTheLibraryTakesItsOwnPackageFromBesideItsSceneFile)
{
    // A copy of a library house in a folder of the user's own whose name
    // ends in "House": its package is the one beside it, never the
    // library's house of the same name.
    touch(QStringLiteral("Module/House/DemoHouse/DemoHouse.zip"));
    const QString copy = touch(QStringLiteral("Designs/DemoHouse/DemoHouse.zip"));
    const QString sceneCopy = root + QStringLiteral("Designs/DemoHouse/DemoHouse.osm");
    writeFile(sceneCopy, "<oe_scene/>");
    // Both packages exist on disk, so a lookup by house name would succeed as well and pick the
    // wrong one. The path shows which was taken.
    const ExportPlan plan = buildExportPlan(sceneCopy, {{"DemoHouse.zip", "", true}}, {}, root);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].file, copy);
}

TEST_F(ExportPlanFiles, AFileOutsideTheLibraryIsFoundWhereTheOlderRulesPutIt)
{
    // A scene straight in Module/House/ keeps its packages in Module/Mesh/;
    // a scene elsewhere may keep a package beside itself.
    const QString flatScene = root + QStringLiteral("Module/House/Flat.osm");
    writeFile(flatScene, "<oe_scene/>");
    const QString beside = touch(QStringLiteral("Designs/Loft/7.zip"));
    const std::vector<ExportSource> sources = {{"7.zip", "Module/Mesh/", false}, {"8.jpg", "Module/Pic/", false}};

    // Loft.osm is not on disk and the plan comes out all the same: the folder in its path is what
    // counts. Module/Mesh/7.zip does not exist yet, so the search gets as far as the copy beside
    // the scene.
    const ExportPlan elsewhere = buildExportPlan(root + QStringLiteral("Designs/Loft/Loft.osm"), sources, {}, root);
    ASSERT_EQ(elsewhere.items.size(), 2u);
    EXPECT_EQ(elsewhere.items[0].file, beside);
    // Found nowhere: the library's place, where the export reports it missing.
    EXPECT_EQ(elsewhere.items[1].file, root + QStringLiteral("Module/Pic/8.jpg"));

    // Created only after the first plan, because from now on it hides the copy beside the scene.
    const QString library = touch(QStringLiteral("Module/Mesh/7.zip"));
    const ExportPlan flat = buildExportPlan(flatScene, sources, {}, root);
    EXPECT_EQ(flat.items[0].file, library);
    // The library wins over a copy beside the scene.
    const ExportPlan both = buildExportPlan(root + QStringLiteral("Designs/Loft/Loft.osm"), sources, {}, root);
    EXPECT_EQ(both.items[0].file, library);
}

TEST(ExportPlan, IndexIsOneLinePerFileInGb2312WithCrLf)
{
    const std::vector<ExportItem> items = {
        {QString(), "ZIP", 50000, "DemoHouse.zip"},
        {QString(), "JPG", 50001, std::string(kChineseUtf8) + ".jpg"},
        {QString(), "ZIP", 50002, "20001.zip"},
    };
    // A line is number, dash, name and CR LF, the last line included. Type and path do not appear,
    // which is why the items can do without a file.
    const QByteArray expected = QByteArray("50000-DemoHouse.zip\r\n50001-") + kChineseGb + ".jpg\r\n50002-20001.zip\r\n";
    EXPECT_EQ(resourceIndexText(items), expected);
    EXPECT_TRUE(resourceIndexText({}).isEmpty());
}

TEST(ExportPlan, NumbersNeverReachTheIndexsNumber)
{
    // 10000 files numbered from 50000 end at 59999, one below the index's own 60000. The files
    // need not exist, because planning does not fail on a missing one.
    std::vector<ExportSource> sources;
    for (int i = 0; i < kMaxFileResources; ++i)
        sources.push_back({std::to_string(i) + ".zip", "Module/Mesh/", false});
    const ExportPlan full = buildExportPlan(QStringLiteral("s.osm"), sources, {}, QStringLiteral("/p/"));
    EXPECT_TRUE(full.problem.isEmpty());
    ASSERT_EQ(full.items.size(), static_cast<std::size_t>(kMaxFileResources));
    EXPECT_EQ(full.items.back().id, 59999);

    // One user name too many sets the problem text. The items still listed must keep below the
    // index's number, or a file and the index would share it.
    const ExportPlan over = buildExportPlan(QStringLiteral("s.osm"), sources, {"one-more.jpg"}, QStringLiteral("/p/"));
    EXPECT_FALSE(over.problem.isEmpty());
    for (const ExportItem& item : over.items)
        EXPECT_LT(item.id, kIndexResourceId);
}
