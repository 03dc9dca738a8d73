// Opening a house whose package cannot be read, through the signed-in main
// window's open command, on copies of the demo house in a house folder of
// their own: the scene opens with its furniture, one Chinese box names the
// package, and no file of the house changes. A house whose package opens,
// and a scene that has no house package, show no box.
#include "FolderFiles.h"
#include "ShellWindowFixture.h"

#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>

#include <QDirIterator>
#include <QMessageBox>
#include <QSignalSpy>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using zeltest::readFile;
using zeltest::folderContents;

const char* const kUnreadablePackage = "户型文件 %1 已损坏或无法读取，房屋模型未能载入。详细原因已写入日志。";

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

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
        const fs::path bin = QCoreApplication::applicationDirPath().toStdString();
        house = bin / "Module/House/PackageTrial";
        fs::remove_all(house);
        fs::copy(bin / "Module/House/DemoHouse", house, fs::copy_options::recursive);
        scenePath = houseFile("DemoHouse.osm");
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

    // Opens the copy with the open command (文件 → 打开) and waits until the
    // window has the loaded scene back; returns the texts of the boxes shown
    // on the way, each answered with OK.
    QStringList openCopy()
    {
        w->sceneFiles()->setSceneOpen(true);   // no save question about an earlier scene
        QSignalSpy loaded(w->session(), &Zel::SceneSession::sceneLoaded);
        const QStringList texts = zeltest::answerBoxesWith(
            [&] {
                w->action(QStringLiteral("openSceneAction"))->trigger();
                EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 60000)) << "the scene never loaded";
            },
            QMessageBox::Ok);
        EXPECT_EQ(loaded.count(), 1);
        EXPECT_EQ(engine->getCurrentScene(), "PackageTrial");
        return texts;
    }

    // The mesh an object of the scene shows (empty without the object).
    std::string meshOf(const char* entity) const
    {
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        return scene->hasEntity(entity) ? scene->getEntity(entity)->getMesh()->getName() : std::string();
    }

    QString houseFile(const char* name) const { return QString::fromStdString((house / name).string()); }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    fs::path house;
    QString scenePath;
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
