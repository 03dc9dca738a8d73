// Opening a house whose package cannot be read or is missing, through the
// signed-in main window's open command, on copies of the demo house in a
// house folder of their own: the scene opens with its furniture, one Chinese
// box names the package, and no file of the house changes. A house whose
// package opens, and a scene that has no house package, show no box. A copy
// kept in a folder of the user's own, outside the program's library, opens
// whole under its own name and saves in place, beside its scene file,
// writing back what it could not show as the file had it. A dotScene whose
// models or house package are missing names them in one box. The
// temporary files that saves cut short left beside the house go on open
// and on save, unless their writer may still run.
#include "ChildProcesses.h"
#include "FolderFiles.h"
#include "ShellWindowFixture.h"

#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ZelZipArchive.h"

#include <OgreEntity.h>
#include <OgreArchive.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QSignalSpy>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using zeltest::readFile;
using zeltest::writeFile;
using zeltest::folderContents;

const char* const kUnreadablePackage = "户型文件 %1 已损坏或无法读取，房屋模型未能载入。详细原因已写入日志。";
const char* const kMissingPackage = "找不到户型文件 %1，房屋模型未能载入。详细原因已写入日志。";

// Cuts the part of `text` from the first `from` through the first `to`
// after it; false when either is missing.
bool cut(QByteArray& text, const QByteArray& from, const QByteArray& to)
{
    const int start = text.indexOf(from);
    if (start < 0)
        return false;
    const int end = text.indexOf(to, start);
    if (end < 0)
        return false;
    text.remove(start, end + to.size() - start);
    return true;
}

class HousePackageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell = &zeltest::ShellWindow::get();
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        w = shell->window();
        engine = w->engine();
        ASSERT_NE(engine, nullptr);
        // A copy of the demo house in a house folder of its own, so that
        // the library's own demo house never changes.
        placeCopy(bin() / "Module/House/PackageTrial", "PackageTrial");
        w->sceneFiles()->openFileDialog = [this](QWidget*, const QString&, const QString&, const QString&, QString*) {
            return scenePath;
        };
    }

    static fs::path bin() { return QCoreApplication::applicationDirPath().toStdString(); }

    // The copy goes to `folder` instead (the one made before goes), where
    // the house goes by `name`.
    void placeCopy(const fs::path& folder, const std::string& name)
    {
        if (!house.empty())
            fs::remove_all(house);
        house = folder;
        houseName = name;
        fs::remove_all(house);
        fs::create_directories(house.parent_path());
        fs::copy(bin() / "Module/House/DemoHouse", house, fs::copy_options::recursive);
        scenePath = houseFile("DemoHouse.osm");
    }

    void TearDown() override
    {
        if (w) {
            w->sceneFiles()->openFileDialog = Zel::runOpenFileDialog;
            if (w->session()->isLoading())
                zeltest::waitForSceneLoaded(*w->session(), w->view());
            // The scene leaves the copied house before the copy goes.
            w->session()->close();
        }
        fs::remove_all(house);
    }

    // Opens the copy with the open command (文件 → 打开) and waits until the
    // window has the loaded scene back; returns the texts of the boxes shown
    // on the way, each answered with OK.
    QStringList openCopy()
    {
        w->sceneSaves()->setSceneOpen(true);   // no save question about an earlier scene
        QSignalSpy loaded(w->session(), &Zel::SceneSession::sceneLoaded);
        const QStringList texts = zeltest::answerBoxesWith(
            [&] {
                w->action(QStringLiteral("openSceneAction"))->trigger();
                EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 60000)) << "the scene never loaded";
            },
            QMessageBox::Ok);
        EXPECT_EQ(loaded.count(), 1);
        EXPECT_EQ(engine->getCurrentScene(), houseName);
        return texts;
    }

    // The mesh an object of the scene shows (empty without the object).
    std::string meshOf(const char* entity) const
    {
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        return scene->hasEntity(entity) ? scene->getEntity(entity)->getMesh()->getName() : std::string();
    }

    QString houseFile(const char* name) const { return QString::fromStdString((house / name).string()); }

    // The archives the house's resource group reads.
    static QStringList houseGroupArchives()
    {
        QStringList archives;
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists("DemoHouse"))
            return archives;
        for (const Ogre::ResourceGroupManager::ResourceLocation& location : groups.getResourceLocationList("DemoHouse"))
            archives << QString::fromStdString(location.archive->getName());
        return archives;
    }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    fs::path house;
    std::string houseName;
    QString scenePath;
    // Folders of the user's own, outside the program's library.
    QTemporaryDir own;
};

} // namespace

TEST_F(HousePackageWindowTest, AnUnreadablePackageIsToldOnceAndTheSceneOpensWithItsFurniture)
{
    const QByteArray package = readFile(houseFile("DemoHouse.zip"));
    ASSERT_GT(package.size(), 100);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut short", package.left(package.size() / 2)},
        {"not a zip", QByteArray("These bytes were never a zip archive.\n").repeated(40)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(houseFile("DemoHouse.zip"), c.bytes));
        const auto before = folderContents(QString::fromStdString(house.string()));

        const QStringList texts = openCopy();
        ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(texts.front().toStdString(),
                  QString::fromUtf8(kUnreadablePackage).arg(houseFile("DemoHouse.zip")).toStdString());
        // The scene is open as it loaded: the furniture is there, the house
        // is not.
        EXPECT_EQ(meshOf("20001_2"), "20001.mesh");
        EXPECT_EQ(meshOf("20002_3"), "20002.mesh");
        EXPECT_NE(meshOf("house_house"), "DemoHouse.mesh");
        EXPECT_EQ(w->session()->document().file(), scenePath);
        EXPECT_EQ(before, folderContents(QString::fromStdString(house.string()))) << "the house's files changed";
    }
}

TEST_F(HousePackageWindowTest, AHouseWhosePackageOpensShowsNoBox)
{
    const auto before = folderContents(QString::fromStdString(house.string()));
    const QStringList texts = openCopy();
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(meshOf("house_house"), "DemoHouse.mesh");
    EXPECT_EQ(meshOf("20001_2"), "20001.mesh");
    EXPECT_EQ(before, folderContents(QString::fromStdString(house.string())));
}

TEST_F(HousePackageWindowTest, ASceneOfFurnitureOnlyShowsNoBox)
{
    // The demo house without its house: no package named, none beside it.
    QByteArray scene = readFile(scenePath);
    ASSERT_TRUE(cut(scene, "<resource path=\"\" name=\"DemoHouse.zip\">", "</resource>"));
    ASSERT_TRUE(cut(scene, "<entity name=\"house_house\"", "</entity>"));
    ASSERT_TRUE(cut(scene, "<entity subidx=\"0\" name=\"house_house\"", "/>"));
    ASSERT_FALSE(scene.contains("house_house"));
    ASSERT_TRUE(writeFile(scenePath, scene));
    ASSERT_TRUE(fs::remove(house / "DemoHouse.zip"));

    const QStringList texts = openCopy();
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(meshOf("20001_2"), "20001.mesh");
    EXPECT_EQ(meshOf("house_house"), "");
}

TEST_F(HousePackageWindowTest, AMissingPackageIsToldOnceAndTheSceneOpensWithItsFurniture)
{
    ASSERT_TRUE(fs::remove(house / "DemoHouse.zip"));
    const auto before = folderContents(QString::fromStdString(house.string()));
    const QStringList texts = openCopy();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(texts.front().toStdString(),
              QString::fromUtf8(kMissingPackage).arg(houseFile("DemoHouse.zip")).toStdString());
    EXPECT_EQ(meshOf("20001_2"), "20001.mesh");
    EXPECT_NE(meshOf("house_house"), "DemoHouse.mesh");
    EXPECT_EQ(before, folderContents(QString::fromStdString(house.string()))) << "the house's files changed";
}

// A copy of the demo house in a folder of the user's own opens whole: its
// package is read from beside its scene file, and it goes by its scene
// file's name, whatever its folder and the folders above are called.
TEST_F(HousePackageWindowTest, AHouseKeptOutsideTheLibraryOpensWholeUnderItsOwnName)
{
    ASSERT_TRUE(own.isValid());
    const fs::path root = own.path().toStdString();
    for (const fs::path& folder : {root / "Documents/Designs/DemoHouse", root / "MyHouse/Orig2"}) {
        SCOPED_TRACE(folder.string());
        placeCopy(folder, "DemoHouse");
        const auto before = folderContents(QString::fromStdString(house.string()));
        const QStringList texts = openCopy();
        EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(meshOf("house_house"), "DemoHouse.mesh");
        EXPECT_EQ(meshOf("20001_2"), "20001.mesh");
        // Read from the copy's own package, not the library's house of the
        // same name.
        EXPECT_EQ(houseGroupArchives().join(QLatin1Char(' ')).toStdString(), houseFile("DemoHouse.zip").toStdString());
        EXPECT_EQ(w->windowTitle().contains(QStringLiteral("DemoHouse.osm")), false)
            << w->windowTitle().toStdString();
        EXPECT_EQ(w->session()->title(), QStringLiteral("DemoHouse"));
        EXPECT_EQ(w->session()->document().house().picture(), houseFile("DemoHouse.jpg"));
        EXPECT_EQ(before, folderContents(QString::fromStdString(house.string())));
        w->session()->close();
    }
}

namespace {

// The values of one attribute of the house's sub-entity records, in file
// order, as a scene file (GB2312, read as bytes) has them.
QStringList houseRecordValues(const QByteArray& scene, const char* attribute)
{
    QStringList values;
    const QRegularExpression record(QStringLiteral("<subentity index=\"\\d+\" material=\"DemoHouse_[a-z]+\"[^>]*>"));
    const QRegularExpression value(QStringLiteral(" %1=\"([^\"]*)\"").arg(QLatin1String(attribute)));
    auto it = record.globalMatch(QString::fromLatin1(scene));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = value.match(it.next().captured(0));
        values << (m.hasMatch() ? m.captured(1) : QStringLiteral("(none)"));
    }
    return values;
}

} // namespace

// A copy kept outside the library whose package is missing is saved in
// place: the scene file beside it is written with the house's records as
// the file had them (the house could not be shown), the pictures go beside
// it, and nothing appears in the program's library.
TEST_F(HousePackageWindowTest, AHouseKeptOutsideTheLibrarySavesInPlaceAndKeepsWhatItCouldNotShow)
{
    ASSERT_TRUE(own.isValid());
    placeCopy(fs::path(own.path().toStdString()) / "Designs/DemoHouse", "DemoHouse");
    ASSERT_TRUE(fs::remove(house / "DemoHouse.zip"));
    const QByteArray original = readFile(scenePath);
    const QStringList attributes = {"lighttype", "brightness", "ssoft", "slight", "halo", "anisotropy", "shininess"};
    for (const QString& a : attributes)
        ASSERT_EQ(houseRecordValues(original, qPrintable(a)).size(), 2) << a.toStdString();
    const QString libraryHouse = QString::fromStdString((bin() / "Module/House/DemoHouse").string());
    const auto libraryBefore = folderContents(libraryHouse);

    const QStringList opened = openCopy();
    ASSERT_EQ(opened.size(), 1) << opened.join(QLatin1Char('\n')).toStdString();
    // Saved as a house that is saved already: in place, without naming it.
    w->sceneSaves()->setSceneOpen(true);
    w->session()->document().panelEdited();
    const QStringList told = zeltest::answerBoxesWith([&] { w->sceneSaves()->saveScene(); }, QMessageBox::Ok);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.back().startsWith(QString::fromUtf8("成功保存当前场景!"))) << told.join(QLatin1Char('\n')).toStdString();

    const QByteArray saved = readFile(scenePath);
    ASSERT_NE(saved, original);
    for (const QString& a : attributes)
        EXPECT_EQ(houseRecordValues(saved, qPrintable(a)), houseRecordValues(original, qPrintable(a))) << a.toStdString();
    EXPECT_TRUE(saved.contains("<resource path=\"\" name=\"DemoHouse.zip\">"));
    EXPECT_TRUE(QFileInfo(houseFile("DemoHouse.jpg")).isFile());
    EXPECT_FALSE(QDir(QString::fromStdString(house.string()))
                     .entryList({QStringLiteral("DemoHouse_*.jpg")}, QDir::Files)
                     .isEmpty())
        << "the scheme's copy of the picture lies beside the scene file";
    // Nothing reaches the program's library: not its house of the same
    // name, nor a folder named after the scene file.
    EXPECT_EQ(libraryBefore, folderContents(libraryHouse));
    EXPECT_FALSE(fs::exists(bin() / "Module/House/DemoHouse.osm"));
}

namespace {

// A dotScene of the demo house: the house node, whose model is in the house
// package beside the file, then the nodes given.
QByteArray dotScene(const QByteArray& moreNodes)
{
    return "<scene formatVersion=\"1.0.0\">\n"
           "  <nodes>\n"
           "    <node name=\"house_node\">\n"
           "      <entity name=\"house_house\" meshFile=\"DemoHouse.mesh\" />\n"
           "    </node>\n"
           + moreNodes
           + "  </nodes>\n"
             "</scene>\n";
}

QByteArray dotSceneNode(const char* name, const char* mesh)
{
    return QByteArray("    <node name=\"") + name + "_node\">\n      <entity name=\"" + name + "\" meshFile=\"" + mesh
         + "\" />\n    </node>\n";
}

} // namespace

// A dotScene opened with the open command whose models, or whose house
// package, are missing, or whose model is damaged: one Chinese box names
// the files, the rest of the scene opens, and no file of the house changes.
// A dotScene with every part there shows no box.
TEST_F(HousePackageWindowTest, ADotSceneWithMissingPartsNamesThemOnce)
{
    const QString package = houseFile("DemoHouse.zip");
    const QByteArray demoPackage = readFile(package);
    ASSERT_GT(demoPackage.size(), 100);
    // The demo house's package with a model that is no model in it.
    const QString damaged = houseFile("damaged.zip");
    ASSERT_TRUE(QFile::copy(package, damaged));
    ZelCore::ZelZipArchive zip;
    ASSERT_TRUE(zip.addBufferToZip("Broken.mesh", damaged.toStdString(), "These bytes were never a mesh.\n", true));
    const QByteArray damagedPackage = readFile(damaged);
    ASSERT_TRUE(QFile::remove(damaged));

    const QString tail = QString::fromUtf8("详细原因已写入日志。");
    struct Case {
        const char* what;
        QByteArray nodes;
        QByteArray package;   // empty: no package
        QString told;         // empty: no box
        bool houseShown;
    };
    const Case cases[] = {
        {"every part there", {}, demoPackage, QString(), true},
        {"the house package missing", dotSceneNode("annex", "Annex.mesh"), QByteArray(),
         QString::fromUtf8(kMissingPackage).arg(package), false},
        {"a model that is nowhere", dotSceneNode("annex", "Annex.mesh"), demoPackage,
         QString::fromUtf8("找不到模型文件 Annex.mesh，用到它们的物体未能载入。") + tail, true},
        {"two models that are nowhere, one used twice",
         dotSceneNode("annex", "Annex.mesh") + dotSceneNode("porch", "Porch.mesh") + dotSceneNode("annex2", "Annex.mesh"),
         demoPackage, QString::fromUtf8("找不到模型文件 Annex.mesh、Porch.mesh，用到它们的物体未能载入。") + tail, true},
        {"a damaged model", dotSceneNode("broken", "Broken.mesh"), damagedPackage,
         QString::fromUtf8("模型文件 Broken.mesh 已损坏或无法读取，用到它们的物体未能载入。") + tail, true},
    };
    scenePath = houseFile("DemoHouse.scene");
    ASSERT_TRUE(fs::remove(house / "DemoHouse.osm"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(scenePath, dotScene(c.nodes)));
        QFile::remove(package);
        if (!c.package.isEmpty()) {
            ASSERT_TRUE(writeFile(package, c.package));
        }
        const auto before = folderContents(QString::fromStdString(house.string()));

        const QStringList texts = openCopy();
        if (c.told.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(texts.front().toStdString(), c.told.toStdString());
        }
        EXPECT_EQ(meshOf("house_house"), c.houseShown ? "DemoHouse.mesh" : "");
        EXPECT_EQ(w->session()->document().file(), scenePath);
        EXPECT_EQ(before, folderContents(QString::fromStdString(house.string()))) << "the house's files changed";
        w->session()->close();
    }
}

// The temporary files saves of the house left when they were cut short go
// when the house is opened and when it is saved: those of its scene file, of
// its house package and of its pictures (the house's and a scheme's, also
// one whose name was cut to fit) whose writer has ended, or whose process id
// now belongs to another program. A file this program, or another run of
// it, may still be writing stays, and so does every other house's file and
// any name the writer never gives.
TEST_F(HousePackageWindowTest, LeftoversOfSavesCutShortGoOnOpenAndOnSaveUnlessTheirWriterMayStillRun)
{
    zeltest::ChildProcess sibling = zeltest::ChildProcess::ofThisProgram();
    zeltest::ChildProcess other = zeltest::ChildProcess::ofAnotherProgram();
    ASSERT_GT(sibling.pid(), 0);
    ASSERT_GT(other.pid(), 0) << "sleep did not start";
    const pid_t ended = zeltest::ChildProcess::endedId();
    const auto name = [](const char* pattern, long pid) { return QString::fromLatin1(pattern).arg(pid); };
    const struct {
        QString file;
        bool goes;
    } leftovers[] = {
        {name(".DemoHouse.osm.tmp%1.0", ended), true},
        {name(".DemoHouse.zip.tmp%1.3", ended), true},
        {name(".DemoHouse.jpg.tmp%1.4", ended), true},
        {name(".DemoHouse_%2.jpg.tmp%1.5", ended).arg(QString::fromUtf8("演示皮肤")), true},
        {name(".DemoHouse_%2.tmp%1.6", ended).arg(QString(220, QLatin1Char('s'))), true},
        {name(".DemoHouse_x.JPG.tmp%1.7", other.pid()), true},
        {name(".DemoHouse_x.jpg.tmp%1.8", sibling.pid()), false},
        {name(".DemoHouse_x.png.tmp%1.0", ended), false},
        {name(".Other_x.jpg.tmp%1.0", ended), false},
        {name(".DemoHouse.jpg.tmp%1.0.part", ended), false},
        {name(".DemoHouse.osm.tmp%1.1", other.pid()), true},
        {name(".DemoHouse.osm.tmp%1.7", ::getpid()), false},
        {name(".DemoHouse.osm.tmp%1.0", sibling.pid()), false},
        {name(".Other.osm.tmp%1.0", ended), false},
        {name(".DemoHouse.osm.tmp%1.0.part", ended), false},
        {name("DemoHouse.osm.tmp%1.0", ended), false},
    };
    const auto leave = [&] {
        for (const auto& l : leftovers)
            if (!QFileInfo::exists(houseFile(qPrintable(l.file))))
                ASSERT_TRUE(writeFile(houseFile(qPrintable(l.file)), QByteArray(600 * 1024, 'x'))) << l.file.toStdString();
    };
    const auto expectSwept = [&](const char* when) {
        for (const auto& l : leftovers)
            EXPECT_EQ(QFileInfo::exists(houseFile(qPrintable(l.file))), !l.goes) << when << ": " << l.file.toStdString();
    };

    ASSERT_NO_FATAL_FAILURE(leave());
    const QByteArray scene = readFile(scenePath);
    const QByteArray package = readFile(houseFile("DemoHouse.zip"));
    const QStringList opened = openCopy();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char('\n')).toStdString();
    expectSwept("open");
    EXPECT_EQ(readFile(scenePath), scene);
    EXPECT_EQ(readFile(houseFile("DemoHouse.zip")), package);

    ASSERT_NO_FATAL_FAILURE(leave());
    w->sceneSaves()->setSceneOpen(true);
    w->session()->document().panelEdited();
    const QStringList told = zeltest::answerBoxesWith([&] { w->sceneSaves()->saveScene(); }, QMessageBox::Ok);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.back().startsWith(QString::fromUtf8("成功保存当前场景!"))) << told.join(QLatin1Char('\n')).toStdString();
    expectSwept("save");
}
