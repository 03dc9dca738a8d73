// A house whose files are not called what its records say, or whose
// package is missing, through the signed-in main window's open and save
// commands, on copies of the demo house in a house folder of their own:
// files renamed together open whole and save under their own names, a
// scene file with a name as long as the system allows opens and saves in
// place, a save made while the package is missing writes back the floor
// and wall skins the house could not show, and the 3D view shows no dark
// hole below the furniture where the missing house's floor would be.
#include "FolderFiles.h"
#include "ShellWindowFixture.h"
#include "ViewGallery.h"

#include "CHouseSkin.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"

#include <OgreArchive.h>
#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using zeltest::folderContents;
using zeltest::readFile;
using zeltest::writeFile;

const char* const kMissingPackage = "找不到户型文件 %1，房屋模型未能载入。详细原因已写入日志。";
const char* const kSaved = "成功保存当前场景!";

class HouseFilesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell = &zeltest::ShellWindow::get();
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        w = shell->window();
        engine = w->engine();
        ASSERT_NE(engine, nullptr);
        house = bin() / "Module/House/FilesTrial";
        ASSERT_NO_FATAL_FAILURE(placeCopy());
        w->sceneFiles()->openFileDialog = [this](QWidget*, const QString&, const QString&, const QString&, QString*) {
            return scenePath;
        };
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

    static fs::path bin() { return QCoreApplication::applicationDirPath().toStdString(); }

    // A fresh copy of the demo house in the house folder; the scene file
    // opened is its DemoHouse.osm.
    void placeCopy()
    {
        if (w)
            w->session()->close();
        fs::remove_all(house);
        fs::create_directories(house.parent_path());
        fs::copy(bin() / "Module/House/DemoHouse", house, fs::copy_options::recursive);
        scenePath = file("DemoHouse.osm");
        ASSERT_TRUE(QFileInfo(scenePath).isFile());
    }

    QString file(const std::string& name) const { return QString::fromStdString((house / name).string()); }

    // Renames a file of the house; the scene file opened follows.
    void rename(const std::string& from, const std::string& to)
    {
        fs::rename(house / from, house / to);
        if (file(from) == scenePath)
            scenePath = file(to);
    }

    // Opens scenePath with the open command (文件 → 打开) and waits until the
    // window has the loaded scene back; returns the texts of the boxes shown
    // on the way, each answered with OK.
    QStringList openScene()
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
        EXPECT_EQ(w->session()->document().file().toStdString(), scenePath.toStdString());
        return texts;
    }

    // The open scene, changed, saved in place (Ctrl+S on a saved house);
    // the boxes the save showed.
    QStringList saveInPlace()
    {
        w->sceneSaves()->setSceneOpen(true);
        w->session()->document().panelEdited();
        const QStringList told = zeltest::answerBoxesWith([&] { w->sceneSaves()->saveScene(); }, QMessageBox::Ok);
        EXPECT_FALSE(told.isEmpty());
        if (!told.isEmpty())
            EXPECT_TRUE(told.back().startsWith(QString::fromUtf8(kSaved))) << told.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(w->session()->document().isModified());
        return told;
    }

    // The mesh an object of the scene shows (empty without the object).
    std::string meshOf(const char* entity) const
    {
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        return scene->hasEntity(entity) ? scene->getEntity(entity)->getMesh()->getName() : std::string();
    }

    // The picture a sub-entity of an object shows (texture unit 0 of pass 0).
    std::string pictureOf(const char* entity, unsigned sub) const
    {
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        if (!scene->hasEntity(entity) || sub >= scene->getEntity(entity)->getNumSubEntities())
            return std::string();
        Ogre::Technique* technique = scene->getEntity(entity)->getSubEntity(sub)->getTechnique();
        Ogre::Pass* pass = technique && technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
        return pass && pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0)->getTextureName()
                                                           : std::string();
    }

    // The archives the resource group reads.
    static QStringList groupArchives(const std::string& group)
    {
        QStringList archives;
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists(group))
            return archives;
        for (const Ogre::ResourceGroupManager::ResourceLocation& location : groups.getResourceLocationList(group))
            archives << QString::fromStdString(location.archive->getName());
        return archives;
    }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    fs::path house;
    QString scenePath;
};

// The package of the house a saved scene file records.
QString recordedHousePackage(const QByteArray& scene)
{
    const QRegularExpression resource(QStringLiteral("<resource path=\"\" name=\"([^\"]*)\">"));
    const QRegularExpressionMatch m = resource.match(QString::fromLatin1(scene));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// A user keeps versions of a house: MyPlace.osm with MyPlace.zip, copied
// from the demo house and renamed. The scene file records DemoHouse.zip,
// the name written inside. The package its records name is taken when it is
// there, else the one the house's rule names beside the scene file; a save
// records the package it took, and the file opens whole again. Without
// either, the one the rule names is the one missing.
TEST_F(HouseFilesWindowTest, AHouseWhoseFilesWereRenamedTogetherOpensWholeAndSavesTheNameItUsed)
{
    const struct {
        const char* what;
        std::vector<const char*> packages;   // the packages beside MyPlace.osm
        const char* taken;                   // the one the house is read from; null: none
        const char* missing;                 // the one told missing; null: no box
    } cases[] = {
        {"renamed together", {"MyPlace.zip"}, "MyPlace.zip", nullptr},
        {"the scene file renamed alone", {"DemoHouse.zip"}, "DemoHouse.zip", nullptr},
        {"both packages there", {"DemoHouse.zip", "MyPlace.zip"}, "DemoHouse.zip", nullptr},
        {"no package at all", {}, nullptr, "MyPlace.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(placeCopy());
        rename("DemoHouse.osm", "MyPlace.osm");
        ASSERT_TRUE(fs::copy_file(house / "DemoHouse.zip", house / "MyPlace.zip"));
        for (const char* package : {"DemoHouse.zip", "MyPlace.zip"})
            if (std::find_if(c.packages.begin(), c.packages.end(),
                             [&](const char* p) { return std::strcmp(p, package) == 0; })
                == c.packages.end())
                ASSERT_TRUE(fs::remove(house / package));
        ASSERT_EQ(recordedHousePackage(readFile(scenePath)).toStdString(), "DemoHouse.zip");
        const QString recorded = QString::fromUtf8(c.taken ? c.taken : c.missing);

        for (const char* round : {"opened", "saved and opened again"}) {
            SCOPED_TRACE(round);
            const QStringList texts = openScene();
            if (c.missing) {
                ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(texts.front().toStdString(),
                          QString::fromUtf8(kMissingPackage).arg(file(c.missing)).toStdString());
                EXPECT_NE(meshOf("house_house"), "DemoHouse.mesh");
            } else {
                EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(meshOf("house_house"), "DemoHouse.mesh");
                const std::string group = QFileInfo(QString::fromUtf8(c.taken)).completeBaseName().toStdString();
                EXPECT_EQ(groupArchives(group).join(QLatin1Char(' ')).toStdString(), file(c.taken).toStdString());
            }
            EXPECT_EQ(meshOf("20001_2"), "20001.mesh");
            if (std::strcmp(round, "opened") == 0) {
                saveInPlace();
                EXPECT_EQ(recordedHousePackage(readFile(scenePath)).toStdString(), recorded.toStdString());
                w->session()->close();
            }
        }
        EXPECT_FALSE(QFileInfo::exists(file("DemoHouse.osm"))) << "the save wrote a file of another name";
    }
}

namespace {

// The skin rows of the house's sub-entities in a scene file, as its bytes
// have them.
QStringList houseSkinRows(const QByteArray& scene)
{
    const int skins = scene.indexOf("<skins>");
    const int end = scene.indexOf("</skins>");
    QStringList rows;
    if (skins < 0 || end < skins)
        return rows;
    const QRegularExpression row(QStringLiteral("<entity subidx=\"\\d+\" name=\"house_house\"[^>]*/>"));
    auto it = row.globalMatch(QString::fromLatin1(scene.mid(skins, end - skins)));
    while (it.hasNext())
        rows << it.next().captured(0);
    return rows;
}

} // namespace

// The house's skin rows for its floor, walls, ceiling and skirting (the
// program writes one per sub-entity on every save), the walls papered. The
// house opened without its package, changed and saved, keeps every row as
// it was read; with the package back, the walls show their paper again.
TEST_F(HouseFilesWindowTest, ASaveWithoutThePackageKeepsTheHousesSkinRows)
{
    QByteArray scene = readFile(scenePath);
    const QByteArray floor =
        "<entity subidx=\"0\" name=\"house_house\" texture=\"DemoOakFloor.jpg\" uscroll=\"0.000000\" "
        "vscroll=\"0.000000\" uscale=\"1.000000\" vscale=\"1.000000\" uvrotate=\"0.000000\" />";
    ASSERT_TRUE(scene.contains(floor)) << "the demo house's skin is not the one this test expects";
    const QByteArray rows = floor
        + "\n            <entity subidx=\"1\" name=\"house_house\" texture=\"DemoWallPaper.jpg\" uscroll=\"0.250000\" "
          "vscroll=\"0.000000\" uscale=\"2.000000\" vscale=\"3.000000\" uvrotate=\"90.000000\" />"
          "\n            <entity subidx=\"2\" name=\"house_house\" texture=\"\" uscroll=\"0.000000\" "
          "vscroll=\"0.000000\" uscale=\"1.000000\" vscale=\"1.000000\" uvrotate=\"0.000000\" />"
          "\n            <entity subidx=\"3\" name=\"house_house\" texture=\"\" uscroll=\"0.000000\" "
          "vscroll=\"0.000000\" uscale=\"1.000000\" vscale=\"1.000000\" uvrotate=\"0.000000\" />";
    scene.replace(floor, rows);
    const QByteArray oak = "<resource path=\"Module/Pic/\" name=\"DemoOakFloor.jpg\" />";
    ASSERT_TRUE(scene.contains(oak));
    scene.replace(oak, oak + "\n        <resource path=\"Module/Pic/\" name=\"DemoWallPaper.jpg\" />");
    ASSERT_TRUE(writeFile(scenePath, scene));
    const QStringList read = houseSkinRows(scene);
    ASSERT_EQ(read.size(), 4);
    const QByteArray package = readFile(file("DemoHouse.zip"));
    ASSERT_TRUE(fs::remove(house / "DemoHouse.zip"));

    const QStringList opened = openScene();
    ASSERT_EQ(opened.size(), 1) << opened.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(meshOf("house_house"), "DemoHouse.mesh");
    saveInPlace();
    const QByteArray saved = readFile(scenePath);
    EXPECT_EQ(houseSkinRows(saved).join(QLatin1Char('\n')).toStdString(), read.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(saved.contains("<resource path=\"Module/Pic/\" name=\"DemoWallPaper.jpg\" />"))
        << "the wall paper left the scene's resources";
    w->session()->close();

    // The package back: the walls are papered as the skin says.
    ASSERT_TRUE(writeFile(file("DemoHouse.zip"), package));
    const QStringList again = openScene();
    EXPECT_TRUE(again.isEmpty()) << again.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(meshOf("house_house"), "DemoHouse.mesh");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictureOf("house_house", 1) == "DemoWallPaper.jpg"; }, 20000))
        << "the walls show " << pictureOf("house_house", 1);
    EXPECT_EQ(pictureOf("house_house", 0), "DemoOakFloor.jpg");
}

namespace {

// The share of the pixels in the lowest third of the picture that are dark
// (none of red, green and blue above 48).
double darkShareOfBottom(const QImage& picture)
{
    const int top = picture.height() * 2 / 3;
    long dark = 0, all = 0;
    for (int y = top; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x, ++all) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) <= 48 && qGreen(p) <= 48 && qBlue(p) <= 48)
                ++dark;
        }
    return all ? static_cast<double>(dark) / static_cast<double>(all) : 1.0;
}

} // namespace

// Opened without its package, the house is not drawn and the camera looks
// down past the furniture where its floor would be: the view shows the sky
// going on down there, as it shows it all round, never a dark hole that the
// same scene with its package does not have. The pictures go to the
// gallery.
TEST_F(HouseFilesWindowTest, AHouseWithoutItsPackageShowsNoDarkHoleBelowTheFurniture)
{
    ASSERT_TRUE(openScene().isEmpty());
    ASSERT_EQ(meshOf("house_house"), "DemoHouse.mesh");
    const QImage whole = zeltest::shownInGallery(w, QStringLiteral("house_with_its_package"));
    w->session()->close();

    ASSERT_TRUE(fs::remove(house / "DemoHouse.zip"));
    ASSERT_EQ(openScene().size(), 1);
    ASSERT_NE(meshOf("house_house"), "DemoHouse.mesh");
    const QImage without = zeltest::shownInGallery(w, QStringLiteral("house_without_its_package"));
    ASSERT_EQ(without.size(), whole.size());

    const double withPackage = darkShareOfBottom(whole);
    const double withoutPackage = darkShareOfBottom(without);
    EXPECT_LT(withoutPackage, withPackage + 0.005)
        << "dark in the lowest third: " << withoutPackage * 100 << "% without the package, " << withPackage * 100
        << "% with it";
    // What is dark there is the furniture's own (the legs of the table and
    // chairs, the edges of the placeholder): a few per cent at most.
    EXPECT_LT(withoutPackage, 0.05) << withoutPackage * 100 << "% of the lowest third is dark";
}

// A copy of the demo house whose scene file has a name as long as a user
// may give it (210 and 245 characters; the system allows 255 bytes), its
// package renamed with it or not: it opens whole under that name, saves in
// place (its package and pictures named after it) and opens whole again.
// Nothing but the house's own files is left in its folder.
TEST_F(HouseFilesWindowTest, ASceneFileWithALongNameOpensAndSaves)
{
    for (const int length : {210, 245}) {
        for (const bool packageRenamed : {true, false}) {
            SCOPED_TRACE(std::to_string(length) + (packageRenamed ? ", package renamed" : ", package kept"));
            ASSERT_NO_FATAL_FAILURE(placeCopy());
            const std::string base = "MyPlace " + std::string(static_cast<std::size_t>(length) - 12, 'x');
            ASSERT_EQ(base.size() + 4, static_cast<std::size_t>(length));
            rename("DemoHouse.osm", base + ".osm");
            if (packageRenamed)
                rename("DemoHouse.zip", base + ".zip");
            fs::remove(house / "DemoHouse.jpg");
            const QString package = file(packageRenamed ? base + ".zip" : "DemoHouse.zip");

            for (const char* round : {"opened", "saved and opened again"}) {
                SCOPED_TRACE(round);
                const QStringList texts = openScene();
                EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(meshOf("house_house"), "DemoHouse.mesh");
                EXPECT_EQ(meshOf("20001_2"), "20001.mesh");
                EXPECT_EQ(w->session()->title().toStdString(), "FilesTrial");
                if (std::strcmp(round, "opened") != 0)
                    continue;
                // The scheme laid, as the user sees the house before saving.
                EXPECT_TRUE(QTest::qWaitFor([&] { return pictureOf("house_house", 0) == "DemoOakFloor.jpg"; }, 20000));
                saveInPlace();
                EXPECT_EQ(recordedHousePackage(readFile(scenePath)).toStdString(), QFileInfo(package).fileName().toStdString());
                EXPECT_TRUE(QFileInfo(file(base + ".jpg")).isFile()) << "no house picture";
                QStringList names = QDir(QString::fromStdString(house.string()))
                                        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
                names.removeOne(QFileInfo(scenePath).fileName());
                names.removeOne(QFileInfo(package).fileName());
                names.removeOne(QString::fromStdString(base + ".jpg"));
                ASSERT_EQ(names.size(), 1) << names.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(names.front().endsWith(QString::fromUtf8("_演示皮肤.jpg"))) << names.front().toStdString();
                EXPECT_LE(QFile::encodeName(names.front()).size(), 255);
                w->session()->close();
            }
        }
    }
}
