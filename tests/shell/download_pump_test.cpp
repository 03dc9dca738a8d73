// The download pump in the signed-in window: a scene that names products
// the program folder lacks opens with placeholders, the products are fetched
// one at a time from a real stand-in service (their address is wrong in the
// scene, so the file check finds them) and take the placeholders' places
// where the scene's records put them.
#include "DownloadPump.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "ShellWindowFixture.h"
#include "ProgramServiceSuite.h"
#include "TransferCommands.h"
#include "SceneFileCommands.h"
#include "TransferTestSupport.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextCodec>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// The key's last extension decides a product's folder; a piece of a name
// ("zipper", "jpgs") decides nothing.
TEST(DownloadFolder, TheKeyDecidesTheFolderIgnoringCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Module/Pic/zipper.jpg", "Module/Pic/"},     {"Module/House/zipcodes/house.osm", "Module/House/"},
        {"Module/Group/jpgs/set.osm", "Module/Group/"}, {"Module/Mesh/a.jpg.zip", "Module/Mesh/"},
        {"Module/Mesh/sofa01.zip", "Module/Mesh/"},   {"Module/House/abc/abc.zip", "Module/Mesh/"},
        {"Module/Mesh/SOFA.ZIP", "Module/Mesh/"},     {"User/UserPic/wood.jpg", "Module/Pic/"},
        {"Module/Pic/WOOD.JPG", "Module/Pic/"},       {"Module/Group/set.osm", "Module/Group/"},
        {"module/group/set.osm", "Module/Group/"},    {"Module/House/abc/abc.osm", "Module/House/"},
    };
    for (const auto& [key, folder] : cases)
        EXPECT_EQ(Zel::downloadFolderOf(key).toStdString(), folder) << key;
}

// One stand-in service for the whole suite: the signed-in window reads its
// address once, when it is made.
class DownloadPumpTest : public ProgramServiceSuite {
protected:
    static void SetUpTestSuite() { startProgramService({}, demoCatalogue()); }

    void SetUp() override
    {
        programFolder = QCoreApplication::applicationDirPath();
        packages = {programFolder + "/Module/Mesh/20101.zip", programFolder + "/Module/Mesh/20103.zip"};
        for (const QString& package : packages)
            QFile::remove(package);
        ProgramServiceSuite::SetUp();
        if (HasFatalFailure())
            return;
        // The catalogue the service loaded holds the products.
        ASSERT_FALSE(service().query("SELECT class_id FROM products WHERE package = '20101.zip'").isEmpty())
            << "the demo catalogue was not loaded";
        ASSERT_FALSE(service().query("SELECT class_id FROM products WHERE package = '20103.zip'").isEmpty());
    }
    void TearDown() override
    {
        for (const QString& package : packages)
            QFile::remove(package);
        QFile::remove(scene);
        if (!houseFolder.isEmpty())
            QDir(houseFolder).removeRecursively();
    }

    QString programFolder, scene, houseFolder;
    std::array<QString, 2> packages;
};

// Where the scene's record of `entity` puts it.
Ogre::Vector3 recordedPosition(const QString& sceneText, const QString& entity)
{
    const QRegularExpression record(QStringLiteral("<entity name=\"%1\"[^>]*>\\s*<position x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" z=\"([-0-9.]+)\"")
                                        .arg(entity));
    const auto match = record.match(sceneText);
    EXPECT_TRUE(match.hasMatch()) << entity.toStdString();
    return Ogre::Vector3(match.captured(1).toFloat(), match.captured(2).toFloat(), match.captured(3).toFloat());
}

// Closes the open scene, answering "No" to the save question; the texts of
// the boxes that came up.
QStringList closeWithoutSaving(Zel::OgreMainWindow* w)
{
    QStringList boxes;
    zeltest::answerModals([&] { w->sceneFiles()->closeScene(); },
                          [&](QWidget* modal) {
                              auto* box = qobject_cast<QMessageBox*>(modal);
                              if (box)
                                  boxes << box->text();
                              if (box && box->button(QMessageBox::No))
                                  box->button(QMessageBox::No)->click();
                              else
                                  modal->close();
                          });
    return boxes;
}

TEST_F(DownloadPumpTest, ProductsMissingOnDiskAreFetchedOneAtATimeAndPlacedWhereTheSceneSays)
{
    // The demo house with its floor lamp and its bookshelf replaced by two
    // products only the service has.
    const QString demo = programFolder + "/Module/House/DemoHouse/DemoHouse.osm";
    QFile in(demo);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "the demo library is missing";
    QTextCodec* gb = QTextCodec::codecForName("GB18030");
    QString text = gb->toUnicode(in.readAll());
    ASSERT_TRUE(text.contains("20005.zip") && text.contains("20006.zip"));
    text.replace("20005", "20101").replace("20006", "20103");
    const Ogre::Vector3 lampAt = recordedPosition(text, "20101_2");
    const Ogre::Vector3 shelfAt = recordedPosition(text, "20103_2");
    ASSERT_NE(lampAt, shelfAt);
    scene = programFolder + "/Module/House/DemoHouse/PumpTest.osm";
    QFile out(scene);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(gb->fromUnicode(text));
    out.close();

    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    zeltest::ShellWindow* shell = &zeltest::ShellWindow::get();
    ZelCore::OgreEditorSystem* engine = w->engine();
    ASSERT_NE(w->transfers()->downloadPump(), nullptr);
    ASSERT_FALSE(QFileInfo::exists(packages[0]) || QFileInfo::exists(packages[1]));

    // No frame runs while the scene loads, so nothing has been fetched yet
    // when it is handed back: both products are pending.
    w->frameTimer()->stop();
    w->sceneFiles()->onSceneOpened(scene, QStringLiteral("DemoHouse"));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session()));
    Ogre::SceneManager* sceneManager = engine->getOgreSceneManager();
    ASSERT_TRUE(sceneManager->hasEntity("20101_2") && sceneManager->hasEntity("20103_2"));
    EXPECT_EQ(w->transfers()->pendingDownloadCount(), 2);
    shell->forgetLogRows();

    // The frames run the pump until both products are in place. No message
    // box may come up meanwhile (one would stop the frames).
    const auto arrived = [&](const char* entity, const char* mesh) {
        return sceneManager->hasEntity(entity) && sceneManager->getEntity(entity)->getMesh()->getName() == mesh;
    };
    std::vector<int> counts;
    bool dialogShown = false;
    bool placed = false;
    QStringList boxes;
    w->frameTimer()->start();
    zeltest::answerModals(
        [&] {
            placed = QTest::qWaitFor(
                [&] {
                    const int count = w->transfers()->pendingDownloadCount();
                    if (counts.empty() || counts.back() != count)
                        counts.push_back(count);
                    dialogShown = dialogShown || w->transfers()->downloadPump()->downloadDialog()->isVisible();
                    return arrived("20101_2", "20101.mesh") && arrived("20103_2", "20103.mesh")
                        && !w->transfers()->downloadPump()->isDownloading();
                },
                60000);
        },
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxes << box->text();
            modal->close();
        });
    EXPECT_EQ(boxes, QStringList());
    ASSERT_TRUE(placed) << "the products never replaced their placeholders; still pending: "
                        << w->transfers()->pendingDownloadCount();
    // The count follows the queue down, one delivery at a time.
    EXPECT_EQ(counts, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(QFileInfo(packages[0]).isFile());
    EXPECT_TRUE(QFileInfo(packages[1]).isFile());
    EXPECT_FALSE(w->transfers()->downloadPump()->downloadDialog()->isVisible());
    ASSERT_NE(w->session(), nullptr);
    EXPECT_TRUE(w->session()->controller()->downloads().downingName().empty());
    EXPECT_FALSE(w->session()->controller()->downloads().downloading());
    // Each product was started once, in key order.
    const QStringList starts = shell->takeLog().filter(QStringLiteral("Start Download"));
    ASSERT_EQ(starts.size(), 2) << starts.join('\n').toStdString();
    EXPECT_TRUE(starts[0].contains("Module/Mesh/20101.zip")) << starts[0].toStdString();
    EXPECT_TRUE(starts[1].contains("Module/Mesh/20103.zip")) << starts[1].toStdString();
    for (const auto& [entity, where] : {std::pair{"20101_2", lampAt}, std::pair{"20103_2", shelfAt}}) {
        const Ogre::Vector3 at = sceneManager->getEntity(entity)->getParentSceneNode()->_getDerivedPosition();
        EXPECT_NEAR(at.x, where.x, 1e-3) << entity;
        EXPECT_NEAR(at.y, where.y, 1e-3) << entity;
        EXPECT_NEAR(at.z, where.z, 1e-3) << entity;
    }

    // The scene was never saved: closing it asks, and "No" closes it.
    boxes = closeWithoutSaving(w);
    EXPECT_EQ(boxes.size(), 1);
    ASSERT_NE(engine->getSceneLoader(), nullptr);
    EXPECT_EQ(engine->getSceneLoader()->records().filePath, "");
}

TEST_F(DownloadPumpTest, AQueuedHousePackageIsFetchedUnpackedIntoTheFolderNamedForItAndOpened)
{
    // The demo house packed as the service keeps a work of the user "demo".
    const QString demoFolder = programFolder + "/Module/House/DemoHouse/";
    const QString remote = QStringLiteral("UploadFiles/Pic/file/7/demo_pumphouse.zip");
    QList<ZipMember> members;
    for (const char* name : {"DemoHouse.osm", "DemoHouse.zip", "DemoHouse.jpg"}) {
        ASSERT_TRUE(QFileInfo(demoFolder + name).isFile()) << name;
        members.push_back({QString::fromLatin1(name), readAll(demoFolder + name)});
    }
    ASSERT_TRUE(QDir().mkpath(service().dataFolder() + "/UploadFiles/Pic/file/7"));
    ASSERT_TRUE(writeZip(service().dataFolder() + "/" + remote, members));
    houseFolder = programFolder + "/Module/House/demo_pumphouse";
    QDir(houseFolder).removeRecursively();

    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    ZelCore::OgreEditorSystem* engine = w->engine();
    ASSERT_NE(w->transfers()->downloadPump(), nullptr);
    Zel::HttpDownload* dialog = w->transfers()->downloadPump()->downloadDialog();

    // A scene is open, as when the house library is used.
    w->frameTimer()->stop();
    w->sceneFiles()->onSceneOpened(demoFolder + "DemoHouse.osm", QStringLiteral("DemoHouse"));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session()));
    ASSERT_EQ(w->transfers()->pendingDownloadCount(), 0);

    // The house library queues the package, into the folder it names for
    // the work.
    dialog->houseDownload = true;
    dialog->houseTargetFolder = QFileInfo(houseFolder).fileName();
    w->transfers()->houseDownloadQueue().push_back(w->account().serverUrl() + remote);
    const std::string houseScene = (houseFolder + "/DemoHouse.osm").toStdString();
    QStringList boxes;
    bool opened = false;
    w->frameTimer()->start();
    zeltest::answerModals(
        [&] {
            opened = QTest::qWaitFor(
                [&] {
                    return engine->getSceneLoader() && engine->getSceneLoader()->records().filePath == houseScene
                        && !w->session()->isLoading() && engine->getIsInitialised()
                        && engine->getSceneState() == SCENE_LOADED && !w->transfers()->downloadPump()->isDownloading();
                },
                60000);
        },
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxes << box->text();
            modal->close();
        });
    EXPECT_EQ(boxes, QStringList());
    ASSERT_TRUE(opened) << "the house was never opened; queued: " << w->transfers()->houseDownloadQueue().size();
    EXPECT_TRUE(w->transfers()->houseDownloadQueue().empty());
    EXPECT_FALSE(dialog->houseDownload);
    EXPECT_FALSE(dialog->isVisible());
    // Unpacked into the folder named for it under the names the package gives
    // them; the package itself is gone.
    EXPECT_EQ(dialog->houseFolder, "demo_pumphouse");
    EXPECT_EQ(QDir(houseFolder).entryList(QDir::Files, QDir::Name),
              (QStringList{"DemoHouse.jpg", "DemoHouse.osm", "DemoHouse.zip"}));
    EXPECT_FALSE(QFileInfo::exists(programFolder + "/Module/House/demo_pumphouse.zip"));
    EXPECT_EQ(readAll(houseFolder + "/DemoHouse.zip"), readAll(demoFolder + "DemoHouse.zip"));
    // The opened scene holds the house and its products.
    Ogre::SceneManager* sceneManager = engine->getOgreSceneManager();
    ASSERT_TRUE(sceneManager->hasEntity("house_house"));
    EXPECT_EQ(sceneManager->getEntity("house_house")->getMesh()->getName(), "DemoHouse.mesh");
    ASSERT_TRUE(sceneManager->hasEntity("20005_2"));
    EXPECT_EQ(sceneManager->getEntity("20005_2")->getMesh()->getName(), "20005.mesh");

    closeWithoutSaving(w);
}

TEST_F(DownloadPumpTest, AHouseAskedForWhileAProductDownloadFailsIsStillFetchedAndOpened)
{
    // The demo house packed as the service keeps a work of the user "demo".
    const QString demoFolder = programFolder + "/Module/House/DemoHouse/";
    const QString remote = QStringLiteral("UploadFiles/Pic/file/7/demo_pumpqueue.zip");
    QList<ZipMember> members;
    for (const char* name : {"DemoHouse.osm", "DemoHouse.zip", "DemoHouse.jpg"})
        members.push_back({QString::fromLatin1(name), readAll(demoFolder + name)});
    ASSERT_TRUE(QDir().mkpath(service().dataFolder() + "/UploadFiles/Pic/file/7"));
    ASSERT_TRUE(writeZip(service().dataFolder() + "/" + remote, members));
    houseFolder = programFolder + "/Module/House/demo_pumpqueue";
    QDir(houseFolder).removeRecursively();

    // A scene naming a product the service does not hold.
    QFile in(demoFolder + "DemoHouse.osm");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QTextCodec* gb = QTextCodec::codecForName("GB18030");
    QString text = gb->toUnicode(in.readAll());
    ASSERT_TRUE(text.contains("20005.zip"));
    text.replace("20005", "20999");
    scene = demoFolder + "PumpQueueTest.osm";
    QFile out(scene);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(gb->fromUnicode(text));
    out.close();

    Zel::OgreMainWindow* w = zeltest::signedInWindow();
    ASSERT_NE(w, nullptr);
    ZelCore::OgreEditorSystem* engine = w->engine();
    Zel::DownloadPump* pump = w->transfers()->downloadPump();
    Zel::HttpDownload* dialog = pump->downloadDialog();
    w->frameTimer()->stop();
    w->sceneFiles()->onSceneOpened(scene, QStringLiteral("DemoHouse"));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session()));
    ASSERT_EQ(w->transfers()->pendingDownloadCount(), 1);

    // The product's transfer starts; while it runs the user asks for a house.
    w->transfers()->installDownloads(0);
    ASSERT_TRUE(dialog->isRunning());
    dialog->houseDownload = true;
    // Into the folder the house library names for the work.
    dialog->houseTargetFolder = QFileInfo(houseFolder).fileName();
    w->transfers()->houseDownloadQueue().push_back(w->account().serverUrl() + remote);

    const std::string houseScene = (houseFolder + "/DemoHouse.osm").toStdString();
    QStringList boxes;
    bool opened = false;
    w->frameTimer()->start();
    zeltest::answerModals(
        [&] {
            opened = QTest::qWaitFor(
                [&] {
                    return engine->getSceneLoader() && engine->getSceneLoader()->records().filePath == houseScene
                        && !w->session()->isLoading() && engine->getSceneState() == SCENE_LOADED
                        && !pump->isDownloading();
                },
                60000);
        },
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxes << box->text();
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else
                modal->close();
        });
    // The missing product was reported; the house the user asked for came.
    EXPECT_EQ(boxes.filter("20999.zip").size(), 1) << boxes.join('\n').toStdString();
    ASSERT_TRUE(opened) << "the house the user asked for was dropped with the failed product; queued: "
                        << w->transfers()->houseDownloadQueue().size();
    EXPECT_TRUE(w->transfers()->houseDownloadQueue().empty());
    EXPECT_FALSE(dialog->houseDownload);
    closeWithoutSaving(w);
}

} // namespace
