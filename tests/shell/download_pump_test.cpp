// The download pump in the signed-in window: a scene that names a product
// the program folder lacks opens with a placeholder, the product is fetched
// from a real stand-in service (its address is wrong in the scene, so the
// file check finds it) and takes the placeholder's place where the scene's
// record puts it.
#include "DownloadPump.h"
#include "EditorSession.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "ShellWindowFixture.h"
#include "StandInService.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <gtest/gtest.h>

namespace {

TEST(DownloadFolder, TheKeyDecidesTheFolderIgnoringCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Module/Mesh/sofa01.zip", "Module/Mesh/"},   {"Module/House/abc/abc.zip", "Module/Mesh/"},
        {"Module/Mesh/SOFA.ZIP", "Module/Mesh/"},     {"User/UserPic/wood.jpg", "Module/Pic/"},
        {"Module/Pic/WOOD.JPG", "Module/Pic/"},       {"Module/Group/set.osm", "Module/Group/"},
        {"module/group/set.osm", "Module/Group/"},    {"Module/House/abc/abc.osm", "Module/House/"},
    };
    for (const auto& [key, folder] : cases)
        EXPECT_EQ(Zel::downloadFolderOf(key).toStdString(), folder) << key;
}

class DownloadPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zeltest::guiApp();
        programFolder = QCoreApplication::applicationDirPath();
        serInfo = programFolder + "/serInfo.ini";
        QFile saved(serInfo);
        if (saved.open(QIODevice::ReadOnly))
            savedSerInfo = saved.readAll();
        package = programFolder + "/Module/Mesh/20101.zip";
        QFile::remove(package);
        QString error;
        ASSERT_TRUE(service.start(&error, {"--catalogue", programFolder + "/service-catalogue"})) << error.toStdString();
        // The catalogue the service loaded holds the product.
        ASSERT_FALSE(service.query("SELECT class_id FROM products WHERE package = '20101.zip'").isEmpty())
            << "the demo catalogue was not loaded";
        QFile ini(serInfo);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[ServerIP]\nserver=127.0.0.1:" + QByteArray::number(service.port()) + "\n");
        ini.close();
    }
    void TearDown() override
    {
        QFile ini(serInfo);
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(savedSerInfo);
        QFile::remove(package);
        QFile::remove(scene);
    }

    QString programFolder, serInfo, package, scene;
    QByteArray savedSerInfo;
    StandInService service;
};

TEST_F(DownloadPumpTest, AProductMissingOnDiskIsFetchedAndPlacedWhereTheSceneSays)
{
    // The demo house with its floor lamp replaced by a product only the
    // service has.
    const QString demo = programFolder + "/Module/House/DemoHouse/DemoHouse.osm";
    QFile in(demo);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "the demo library is missing";
    QTextCodec* gb = QTextCodec::codecForName("GB18030");
    QString text = gb->toUnicode(in.readAll());
    ASSERT_TRUE(text.contains("20005.zip"));
    text.replace("20005", "20101");
    // Where the scene puts the product.
    const QRegularExpression record("<entity name=\"20101_2\"[^>]*>\\s*<position x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" z=\"([-0-9.]+)\"");
    const auto match = record.match(text);
    ASSERT_TRUE(match.hasMatch());
    const Ogre::Vector3 where(match.captured(1).toFloat(), match.captured(2).toFloat(), match.captured(3).toFloat());
    scene = programFolder + "/Module/House/DemoHouse/PumpTest.osm";
    QFile out(scene);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(gb->fromUnicode(text));
    out.close();

    zeltest::ShellWindow* shell = &zeltest::ShellWindow::get();
    ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
    Zel::OgreMainWindow* w = shell->window();
    ZelCore::OgreEditorSystem* engine = w->engine();
    ASSERT_NE(w->downloadPump(), nullptr);
    ASSERT_FALSE(QFileInfo::exists(package));

    w->onSceneOpened(scene, QStringLiteral("DemoHouse"));
    ASSERT_TRUE(zeltest::waitForSceneHandedBack(*w->ogreWidget, *engine));
    Ogre::SceneManager* sceneManager = engine->getOgreSceneManager();
    ASSERT_TRUE(sceneManager->hasEntity("20101_2"));
    // The frames run the pump until the product has arrived and is in place.
    const bool placed = QTest::qWaitFor(
        [&] {
            return sceneManager->hasEntity("20101_2")
                && sceneManager->getEntity("20101_2")->getMesh()->getName() == "20101.mesh"
                && !w->downloadPump()->isDownloading();
        },
        60000);
    ASSERT_TRUE(placed) << "the product never replaced its placeholder; still pending: " << w->pendingDownloadCount();
    EXPECT_TRUE(QFileInfo(package).isFile());
    EXPECT_EQ(w->pendingDownloadCount(), 0);
    EXPECT_FALSE(w->downloadPump()->downloadDialog()->isVisible());
    ASSERT_NE(w->session(), nullptr);
    EXPECT_TRUE(w->session()->controller()->getDowningName().empty());
    const Ogre::Vector3 at = sceneManager->getEntity("20101_2")->getParentSceneNode()->_getDerivedPosition();
    EXPECT_NEAR(at.x, where.x, 1e-3);
    EXPECT_NEAR(at.y, where.y, 1e-3);
    EXPECT_NEAR(at.z, where.z, 1e-3);
    w->closeScene();
}

} // namespace
