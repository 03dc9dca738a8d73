// Saving in the signed-in window against a real stand-in service, as a user
// saves: a copy of the demo house is opened, changed and saved with Ctrl+S
// through the save-house dialog's page (the scene file, the house picture
// and its upload, the work on the service); saved again in place; saved as
// a second house; a skin scheme, a module and an effect file are saved and
// read back; a generated house is saved and reopened. Every failure (a shop
// account, a read-only house folder, a full disk, a page that never
// reports, a scheme name too long) says so and leaves the files as they
// were.
#include "SaveWindowFixture.h"
#include "CMyWebBrowser.h"
#include "CHouseSkin.h"
#include "DiagramScene.h"
#include "EditCommands.h"
#include "EditorSession.h"
#include "HouseUnitView.h"
#include "MainLight.h"
#include "HttpUpload.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "PageScript.h"
#include "PictureCompare.h"
#include "RecentFiles.h"
#include "RecentFloorWallSkin.h"
#include "PlanDesignCommands.h"
#include "PlanSceneDriver.h"
#include "ProgramServiceSuite.h"
#include "SaveHouseInfoView.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ShellWindowFixture.h"
#include "TransferCommands.h"
#include "TransferTestSupport.h"
#include "ZelFileAccess.h"
#include "ZelLogin.h"
#include "ZelZipArchive.h"
#include "PatientWait.h"
#include "SmallDisk.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <unistd.h>

namespace {

// Told with a save whose work could not be listed because the service could
// not be reached.
const QString kUnlistedNote = QString::fromUtf8(
    "户型已保存在本地，尚未登记为网上作品（无法连接服务器）。能连接服务器时再保存一次（Ctrl+S），即可登记。");

using zeltest::SameFraming;
using zeltest::sameFraming;

// The house picture's size, whatever the 3D view's.
const QSize kHousePictureSize(1024, 768);

// The plan emptied for the next test.
void clearPlan(Zel::DiagramScene* plan)
{
    zeltest::answerModals([&] { plan->deleteAllItems(); },
                          [](QWidget* modal) {
                              auto* box = qobject_cast<QMessageBox*>(modal);
                              if (box && box->button(QMessageBox::Yes))
                                  box->button(QMessageBox::Yes)->click();
                              else
                                  modal->close();
                          });
}

TEST_F(SaveWindowTest, CtrlSSavesTheChangedHouseThroughThePageAndReopensIt)
{
    openCopy(QStringLiteral("SaveTrial"));
    const QString scene = house("SaveTrial") + "/DemoHouse.osm";
    // The folder was copied by hand, the demo house's picture with it: the
    // house's picture is named after its scene file, in a folder named
    // otherwise.
    const QString ownPicture = house("SaveTrial") + "/DemoHouse.jpg";
    ASSERT_TRUE(QFile::copy(house("DemoHouse") + "/DemoHouse.jpg", ownPicture));
    const QByteArray copiedPicture = readAll(ownPicture);
    const std::size_t objectsBefore = readScene(scene)->records().entities.size();
    ASSERT_NE(readScene(scene)->records().findEntity("20005_2"), nullptr);
    w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2"));

    // Ctrl+S in the 3D view: the dialog shows the page for this house.
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown()) << "the save-house dialog never showed its page: "
                             << dialog->browser()->currentAddress().toString().toStdString() << " asked "
                             << dialog->pageAddress().toStdString() << " visible " << dialog->isVisible()
                             << " page " << dialog->browser()->view()->page()->url().toString().toStdString()
                             << " fps " << w->frameStats()->fpsLabel()->text().toStdString() << " frames " << w->view()->framesRendered();
    EXPECT_FALSE(dialog->saveAsMode);
    EXPECT_TRUE(dialog->pageAddress().contains("&housepic=SaveTrial.jpg&")) << dialog->pageAddress().toStdString();
    ASSERT_TRUE(submitName(QString::fromUtf8("我的家"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});

    // The scene file holds one object fewer.
    const auto saved = readScene(scene);
    EXPECT_EQ(saved->records().entities.size(), objectsBefore - 1);
    EXPECT_EQ(saved->records().findEntity("20005_2"), nullptr);
    EXPECT_NE(saved->records().findEntity("house_house"), nullptr);
    // The house picture and the scheme's copy of it are the 3D view's, named
    // as the scene file and its package are; none is named after the folder.
    EXPECT_NE(readAll(ownPicture), copiedPicture) << "the house's own picture stayed stale";
    EXPECT_FALSE(QFileInfo::exists(house("SaveTrial") + "/SaveTrial.jpg"));
    const QImage picture(ownPicture);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), kHousePictureSize);
    // The scene drawn by OGRE while the page was up: lit walls and dark
    // corners, not one flat colour.
    int darkest = 255, brightest = 0;
    for (int y = 0; y < picture.height(); y += 8)
        for (int x = 0; x < picture.width(); x += 8) {
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
        }
    EXPECT_GT(brightest - darkest, 60) << "the house picture is flat";
    QDir().mkpath(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery"));
    picture.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/saved_house_picture.png"));
    // Its colours are the view's, read here on the test's own terms.
    const QImage view = zeltest::targetPicture(engine->getOgreRenderWindow());
    const SameFraming framed = sameFraming(view, picture);
    EXPECT_LT(zeltest::meanDifference(framed.picture, framed.view), 12.0);
    // The demo house shows its scheme "演示皮肤": the save keeps it.
    const QString schemePicture = house("SaveTrial") + QString::fromUtf8("/DemoHouse_演示皮肤.jpg");
    EXPECT_EQ(readAll(schemePicture), readAll(ownPicture));
    EXPECT_EQ(dialog->housePicturePath(), schemePicture);
    // The picture was uploaded for the work, and the work is on the service
    // with it, under the name the house library knows the house by (its
    // folder here, which 上传户型 packs under that name).
    const QString workId = service().query("SELECT id FROM houses WHERE name = '我的家'").value(0);
    ASSERT_FALSE(workId.isEmpty());
    const QString uploaded = service().dataFolder() + "/UploadFiles/Pic/house/" + workId + "/SaveTrial.jpg";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(uploaded) && !w->transfers()->uploadDialog()->isRunning(); },
                                30000));
    EXPECT_EQ(readAll(uploaded), readAll(ownPicture));
    EXPECT_EQ(service().query("SELECT name, picture FROM houses WHERE name = '我的家'"),
              QStringList{QString::fromUtf8("我的家\tSaveTrial.jpg")});
    EXPECT_TRUE(w->sceneSaves()->state().sceneOpen);
    EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("我的家"))) << w->windowTitle().toStdString();
    EXPECT_EQ(QDir(house("SaveTrial")).entryList(QDir::Files | QDir::Hidden).size(), 4)
        << QDir(house("SaveTrial")).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();

    // Saved again in place: no page, the move is in the file.
    // A chair moved as a drag of the move tool leaves it: placed, and its
    // record brought up to date.
    Ogre::SceneNode* chair = engine->getOgreSceneManager()->getEntity("20002_2")->getParentSceneNode();
    chair->setPosition(chair->getPosition() + Ogre::Vector3(0.5f, 0, 0));
    ASSERT_TRUE(engine->getSceneLoader()->records().updateEntityTransform(chair));
    const Ogre::Vector3 moved = chair->getPosition();
    boxes.clear();
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_FALSE(dialog->isVisible());

    // Reopened: as saved.
    w->sceneFiles()->onSceneOpened(scene, QStringLiteral("SaveTrial"));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    EXPECT_FALSE(sm->hasEntity("20005_2"));
    ASSERT_TRUE(sm->hasEntity("20002_2"));
    EXPECT_TRUE(sm->getEntity("20002_2")->getParentSceneNode()->getPosition().positionEquals(moved, 1e-3f));
}

TEST_F(SaveWindowTest, EachFailureSaysSoAndLeavesTheFilesAsTheyWere)
{
    // A shop account may not save: every save command says so.
    ASSERT_TRUE(signIn("shop", "shop-pw"));
    openCopy(QStringLiteral("SaveRefused"));
    auto before = fileBytesBelow(house("SaveRefused"));
    const std::function<void()> commands[] = {
        [&] { w->sceneSaves()->saveScene(); },   [&] { w->sceneSaves()->saveAsScene(); },
        [&] { w->sceneSaves()->saveCustomScene(); }, [&] { w->sceneSaves()->saveSkin(true); },
        [&] { w->sceneSaves()->saveAsModel(); },     [&] { w->sceneSaves()->saveSingleEffect(); },
    };
    w->sceneSaves()->saveFileDialog = [](QWidget*, const QString&, const QString&, const QString&) {
        return QStringLiteral("/tmp/never.osm");
    };
    for (const auto& command : commands) {
        boxes.clear();
        ASSERT_TRUE(runUntil(command, [&] { return !boxes.isEmpty(); }, zeltest::kPatientWaitMs));
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8("店铺用户无法操作此功能!")});
    }
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists("/tmp/never.osm"));
    EXPECT_EQ(fileBytesBelow(house("SaveRefused")), before);
    ASSERT_TRUE(signIn("demo", "demo123"));

    // A page that never reports: the dialog closed, nothing saved.
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    dialog->closeButton()->click();
    const quint64 frames = w->view()->framesRendered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->view()->framesRendered() > frames + 5; }, zeltest::kPatientWaitMs));
    EXPECT_EQ(fileBytesBelow(house("SaveRefused")), before);
    EXPECT_FALSE(w->sceneSaves()->state().sceneOpen);

    // A scheme name longer than its field is refused, never cut.
    w->sceneSaves()->skinNameDialog = [](QWidget*, const QStringList&, bool* ok) {
        *ok = true;
        return QString::fromUtf8("一二三四五六七八九十一二三四五六");   // 32 bytes in GB2312
    };
    boxes.clear();
    ASSERT_TRUE(runUntil([&] { w->sceneSaves()->saveSkin(true); }, [&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(told(QString::fromUtf8("皮肤方案名称"))) << boxes.join(" | ").toStdString();

    // A read-only house folder and a full disk: the save says so, in the
    // words every write of the program uses; the files stay as they were
    // and no temporary file is left.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "disk full" : "read-only folder");
        w->session()->close();
        const QString name = full ? QStringLiteral("SaveFull") : QStringLiteral("SaveReadOnly");
        QDir(house(name)).removeRecursively();
        zeltest::SmallDisk disk(QFile::encodeName(house(name)).toStdString(), 4096);
        ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
        openCopy(name, house(name));
        if (full)
            ASSERT_TRUE(disk.fill());
        else
            ASSERT_TRUE(disk.makeReadOnly());
        before = fileBytesBelow(house(name));
        w->sceneSaves()->setSceneOpen(true);
        boxes.clear();
        ASSERT_TRUE(runUntil([&] { w->sceneSaves()->saveScene(); }, [&] { return !boxes.isEmpty(); }));
        EXPECT_EQ(boxes.size(), 1);
        EXPECT_TRUE(told(QString::fromUtf8("场景未保存"))) << boxes.join(" | ").toStdString();
        EXPECT_TRUE(boxes.value(0).contains(QString::fromUtf8(full ? "（磁盘已满）" : "（文件夹无法写入）")))
            << boxes.join(" | ").toStdString();
        EXPECT_EQ(fileBytesBelow(house(name)), before);
        EXPECT_FALSE(w->sceneSaves()->state().sceneOpen) << "a failed save leaves the scene unsaved";
        w->session()->close();
    }
}

// The add-my-work page cannot be loaded (the service is stopped, or it
// answers with an error status): Ctrl+S on a house not saved yet asks for
// the name in a local dialog and saves the house locally, in place under its
// own name, moved to the folder of a new name, or a generated room exported
// there; the success says the work is not listed on the service.
TEST_F(SaveWindowTest, WithoutTheAddWorkPageCtrlSSavesTheHouseLocallyUnderTheTypedName)
{
    const QString note = kUnlistedNote;
    enum class Failure { Refused, ErrorStatus };
    const struct {
        const char* what;
        Failure failure;
        bool generated;
        const char* house;
        const char* typed;   // null: the name the dialog suggests
    } cases[] = {
        {"refused connection, the house's own name", Failure::Refused, false, "LocalKept", nullptr},
        {"error status, a new name", Failure::ErrorStatus, false, "LocalMoved", "本地的家"},
        {"refused connection, a generated room", Failure::Refused, true, nullptr, "画的本地房"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Zel::DiagramScene* plan = w->planScene();
        ASSERT_NE(plan, nullptr);
        std::string walls;
        std::map<QString, QByteArray> before;
        if (c.generated) {
            w->session()->close();
            w->sceneSaves()->setSceneOpen(false);
            w->planCommands()->manualCreate();
            Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
            ASSERT_NE(room, nullptr);
            w->planCommands()->generateH();
            walls = room->getName().toStdString() + "_0";
            ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity(walls));
        } else {
            openCopy(QString::fromUtf8(c.house));
            before = fileBytesBelow(house(QString::fromUtf8(c.house)));
            w->session()->controller()->removeSelectObj({"20005_2"});
        }
        const QString target = c.typed ? QString::fromUtf8(c.typed) : QString::fromUtf8(c.house);
        if (c.typed) {
            QDir(house(target)).removeRecursively();
            made << house(target);
        }
        if (c.failure == Failure::Refused)
            service().stop();
        else
            w->account().setUserName(QStringLiteral("nobody"));   // the page answers 404 for a user it does not know
        boxes.clear();
        localLabels.clear();
        QString suggested;
        answerLocal = [&](QInputDialog* input) {
            suggested = input->textValue();
            if (c.typed)
                input->setTextValue(target);
            input->accept();
        };
        ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                             [&] { return !boxes.isEmpty(); }))
            << "nothing was said; the page's dialog is " << (dialog->isVisible() ? "up" : "gone") << " at "
            << dialog->browser()->currentAddress().toString().toStdString();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!\n") + note});
        ASSERT_EQ(localLabels.size(), 1);
        EXPECT_TRUE(localLabels[0].startsWith(QString::fromUtf8("无法连接服务器"))) << localLabels[0].toStdString();
        EXPECT_FALSE(dialog->isVisible());
        if (!c.generated)
            EXPECT_EQ(suggested, QString::fromUtf8(c.house));

        if (c.generated) {
            const auto scene = readScene(house(target) + "/MyHouse.osm");
            EXPECT_NE(scene->records().findEntity(walls), nullptr);
            std::vector<std::string> members;
            ASSERT_TRUE(ZelCore::ZelZipArchive::listMembers((house(target) + "/MyHouse.zip").toStdString(), members));
            EXPECT_NE(std::find(members.begin(), members.end(), walls + ".mesh"), members.end());
        } else {
            const auto scene = readScene(house(target) + "/DemoHouse.osm");
            EXPECT_EQ(scene->records().findEntity("20005_2"), nullptr);
            EXPECT_NE(scene->records().findEntity("house_house"), nullptr);
            EXPECT_TRUE(QFileInfo(house(target) + "/DemoHouse.zip").isFile());
            if (c.typed)
                EXPECT_EQ(fileBytesBelow(house(QString::fromUtf8(c.house))), before) << "the first house is untouched";
        }
        // The picture is named after the scene file, as the package is.
        EXPECT_TRUE(QFileInfo(house(target) + (c.generated ? "/MyHouse.jpg" : "/DemoHouse.jpg")).isFile());
        EXPECT_EQ(engine->getCurrentScene(), target.toStdString());
        EXPECT_TRUE(w->sceneSaves()->state().sceneOpen);
        EXPECT_FALSE(w->session()->document().isModified());
        EXPECT_TRUE(w->windowTitle().endsWith(target)) << w->windowTitle().toStdString();
        QString error;
        ASSERT_TRUE(service().restart(&error)) << error.toStdString();
        w->account().setUserName(QStringLiteral("demo"));
        EXPECT_TRUE(service().query("SELECT name FROM houses WHERE picture = '" + target + ".jpg'").isEmpty())
            << "the work is not listed";
        if (c.generated)
            clearPlan(plan);
        w->sceneSaves()->setSceneOpen(true);
        w->session()->close();
        w->sceneSaves()->setSceneOpen(false);
    }
}

// The local dialog refuses a name that cannot be a house folder and says
// why; a cancelled dialog says nothing. Either way nothing is written and
// the house still needs its save.
TEST_F(SaveWindowTest, TheLocalSaveRefusesANameThatIsNoPlainFileNameAndACancelWritesNothing)
{
    openCopy(QStringLiteral("LocalRefused"));
    w->session()->controller()->removeSelectObj({"20005_2"});
    const auto before = fileBytesBelow(house("LocalRefused"));
    const QStringList library = QDir(program + "/Module/House").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    service().stop();
    for (const char* name : {"../逃出", "a/b", "..", "坏:名"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        answerLocal = [&](QInputDialog* input) {
            input->setTextValue(QString::fromUtf8(name));
            input->accept();
        };
        ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                             [&] { return !boxes.isEmpty(); }));
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8("户型名称“%1”不能作为文件夹名。").arg(QString::fromUtf8(name))});
        EXPECT_EQ(fileBytesBelow(house("LocalRefused")), before);
        EXPECT_EQ(QDir(program + "/Module/House").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), library);
        EXPECT_FALSE(QFileInfo::exists(program + "/Module/逃出"));
        EXPECT_FALSE(w->sceneSaves()->state().sceneOpen);
    }

    boxes.clear();
    int asked = 0;
    answerLocal = [&](QInputDialog* input) {
        ++asked;
        input->reject();
    };
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                         [&] { return asked > 0 && !dialog->localNameDialog(); }));
    const quint64 frames = w->view()->framesRendered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->view()->framesRendered() > frames + 5; }, zeltest::kPatientWaitMs));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_EQ(fileBytesBelow(house("LocalRefused")), before);
    EXPECT_EQ(QDir(program + "/Module/House").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), library);
    EXPECT_FALSE(w->sceneSaves()->state().sceneOpen);
    EXPECT_TRUE(w->session()->document().isModified());
}

// A save that fails registers nothing: with the house's folder read-only,
// Ctrl+S, a name on the page and 保存 say why the scene was not saved, and
// the service has neither the work nor its picture; the page holds nothing
// that a later save could send.
TEST_F(SaveWindowTest, AFailedSaveRegistersNoWorkOnTheService)
{
    const QString name = QStringLiteral("SaveNotListed");
    QDir(house(name)).removeRecursively();
    zeltest::SmallDisk disk(QFile::encodeName(house(name)).toStdString(), 4096);
    ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
    openCopy(name, house(name));
    w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_TRUE(disk.makeReadOnly());
    const auto before = fileBytesBelow(house(name));
    const QString title = w->windowTitle();

    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(submitName(QString::fromUtf8("没存上的家"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(told(QString::fromUtf8("场景未保存"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(fileBytesBelow(house(name)), before);
    EXPECT_TRUE(service().query("SELECT name FROM houses WHERE name = '没存上的家' OR picture = 'SaveNotListed.jpg'")
                    .isEmpty())
        << "the failed save's work is listed";
    EXPECT_FALSE(QFileInfo::exists(service().dataFolder() + "/UploadFiles/Pic/house/SaveNotListed.jpg"));
    EXPECT_FALSE(dialog->browser()->hasHeldForm());
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_FALSE(w->sceneSaves()->state().sceneOpen);
    EXPECT_TRUE(w->session()->document().isModified());
    w->session()->close();
}

// A house saved locally while the service was down is not listed. While
// the service stays down each save says so again (the house keeps its name:
// no local dialog); the first save once it is back offers the add-my-work
// page, which lists the work; after that the house is saved in place.
TEST_F(SaveWindowTest, AHouseSavedWhileTheServiceWasDownIsOfferedForListingOnceItIsBack)
{
    openCopy(QStringLiteral("LaterListed"));
    const QString scene = house("LaterListed") + "/DemoHouse.osm";
    w->session()->controller()->removeSelectObj({"20005_2"});
    service().stop();
    int asked = 0;
    answerLocal = [&](QInputDialog* input) {
        ++asked;
        input->accept();
    };
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!\n") + kUnlistedNote});
    EXPECT_EQ(asked, 1);

    // Still down: saved in place under its name and told again.
    w->session()->controller()->removeSelectObj({"20002_2"});
    boxes.clear();
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!\n") + kUnlistedNote});
    EXPECT_EQ(asked, 1) << "the saved house was asked for its name again";
    EXPECT_EQ(readScene(scene)->records().findEntity("20002_2"), nullptr);
    EXPECT_FALSE(w->session()->document().isModified());
    EXPECT_TRUE(service().query("SELECT name FROM houses WHERE picture = 'LaterListed.jpg'").isEmpty());

    // Back: the page is offered, and the work is listed under its name.
    QString error;
    ASSERT_TRUE(service().restart(&error)) << error.toStdString();
    boxes.clear();
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown()) << "the unlisted house was saved without offering the add-my-work page";
    EXPECT_TRUE(dialog->pageAddress().contains("&housepic=LaterListed.jpg&")) << dialog->pageAddress().toStdString();
    ASSERT_TRUE(submitName(QString::fromUtf8("后来登记的家"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_EQ(service().query("SELECT name, picture FROM houses WHERE picture = 'LaterListed.jpg'"),
              QStringList{QString::fromUtf8("后来登记的家\tLaterListed.jpg")});
    EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("后来登记的家"))) << w->windowTitle().toStdString();
    EXPECT_EQ(engine->getCurrentScene(), "LaterListed");

    // Listed: saved in place again, no page.
    boxes.clear();
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_FALSE(dialog->isVisible());
}

// A house saved before is saved again in place with the service stopped:
// no page, no local dialog, the change in its file.
TEST_F(SaveWindowTest, ASavedHouseIsSavedInPlaceWithTheServiceStopped)
{
    openCopy(QStringLiteral("OfflineInPlace"));
    w->sceneSaves()->setSceneOpen(true);
    w->session()->controller()->removeSelectObj({"20005_2"});
    service().stop();
    int asked = 0;
    answerLocal = [&](QInputDialog* input) {
        ++asked;
        input->reject();
    };
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(readScene(house("OfflineInPlace") + "/DemoHouse.osm")->records().findEntity("20005_2"), nullptr);
    EXPECT_FALSE(w->session()->document().isModified());
    EXPECT_TRUE(w->sceneSaves()->state().sceneOpen);
}

TEST_F(SaveWindowTest, ASkinSchemeAModuleAndAnEffectAreSavedAndReadBack)
{
    openCopy(QStringLiteral("SaveParts"));
    auto* recent = qobject_cast<Zel::RecentFloorWallSkin*>(w->panel(Zel::ShellPanel::RecentSkins));
    ASSERT_NE(recent, nullptr);
    const auto recentNames = [recent] {
        QStringList names;
        for (int i = 0; i < recent->list()->count(); ++i)
            names << recent->list()->item(i)->text();
        return names;
    };
    ASSERT_EQ(recentNames(), QStringList{QString::fromUtf8("演示皮肤")}) << "the loaded house's one scheme";
    // An earlier version named a scheme's picture after the library folder:
    // shown while the house has none of its own.
    const QString earlier = house("SaveParts") + QString::fromUtf8("/SaveParts_演示皮肤.jpg");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(earlier));
    EXPECT_EQ(recent->picturePath(QString::fromUtf8("演示皮肤")), earlier);
    // The scheme under a name the user gives.
    w->sceneSaves()->skinNameDialog = [](QWidget*, const QStringList&, bool* ok) {
        *ok = true;
        return QString::fromUtf8("晨光");
    };
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_I, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    const std::vector<std::string> schemes = engine->getHouseSkin()->getSkinAlias();
    EXPECT_NE(std::find(schemes.begin(), schemes.end(), std::string("晨光")), schemes.end());
    EXPECT_TRUE(QFileInfo::exists(house("SaveParts") + QString::fromUtf8("/DemoHouse_晨光.jpg")));
    // The recent-skins panel shows the new scheme beside the old one, with
    // the picture the save took.
    EXPECT_EQ(recentNames(), (QStringList{QString::fromUtf8("演示皮肤"), QString::fromUtf8("晨光")}));
    EXPECT_EQ(recent->picturePath(QString::fromUtf8("晨光")), house("SaveParts") + QString::fromUtf8("/DemoHouse_晨光.jpg"));
    const auto scene = readScene(house("SaveParts") + "/DemoHouse.osm");
    bool listed = false;
    for (const ZelCore::House* h : engine->getHouseSkin()->getHouseInfo())
        listed = listed || std::string(h->name) == "晨光";
    EXPECT_TRUE(listed);
    EXPECT_TRUE(readAll(house("SaveParts") + "/DemoHouse.osm").contains("\xb3\xbf\xb9\xe2"))
        << "the scheme is in the scene file (GB2312)";

    // The selected chair as a module, then its effect.
    w->session()->controller()->selectObjects({"20002_2"});
    QTemporaryDir out;
    const QString module = out.filePath("chair.osm");
    w->sceneSaves()->saveFileDialog = [&](QWidget*, const QString& caption, const QString&, const QString& filter) {
        EXPECT_EQ(caption, QString::fromUtf8("模块保存"));
        EXPECT_EQ(filter, QString::fromUtf8("模块文件 (*.osm)"));
        return module;
    };
    boxes.clear();
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_D, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("模块保存成功!")});
    const auto read = readScene(module);
    EXPECT_NE(read->records().findEntity("20002_2"), nullptr);
    EXPECT_EQ(read->records().findEntity("house_house"), nullptr);

    boxes.clear();
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_E, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("效果保存成功!")});
    const std::string mesh = engine->getOgreSceneManager()->getEntity("20002_2")->getMesh()->getName();
    const std::string base = mesh.substr(0, mesh.find('.'));
    std::string effect;
    const std::string effectPackage = "Module/EffectMesh/" + base + ".zip";
    struct Remove {
        std::string path;
        ~Remove() { QFile::remove(QString::fromStdString(path)); }
    } removeLater{effectPackage};
    ASSERT_TRUE(ZelCore::ZelZipArchive::readMember(effectPackage, base + ".effect", effect));
    EXPECT_TRUE(engine->getSceneLoader()->parseSingleEffectXml(effect, "20002_2"));

    // Nothing selected: no effect file, nothing said.
    w->session()->controller()->selection().clear();
    boxes.clear();
    w->sceneSaves()->saveSingleEffect();
    EXPECT_TRUE(boxes.isEmpty());
}

// The view after a scheme is saved looks as it did before: the save's box
// comes up and goes, and the house's lamp-lit ceiling and walls keep their
// light and shadow.
TEST_F(SaveWindowTest, TheViewLooksAsBeforeOnceASchemeIsSaved)
{
    openCopy(QStringLiteral("SaveLooks"));
    const QImage before = settledView();
    w->sceneSaves()->skinNameDialog = [](QWidget*, const QStringList&, bool* ok) {
        *ok = true;
        return QString::fromUtf8("午后");
    };
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_I, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    ASSERT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    expectSameView(before, settledView(), QStringLiteral("scheme_save"));
}

using zeltest::clearlyChanged;
using zeltest::marksShown;

TEST_F(SaveWindowTest, TheHousePictureLeavesOutTheSelectionBoxAndTheGizmo)
{
    openCopy(QStringLiteral("SavePicture"));
    const QImage plain = settledView();
    // A chair selected with the move tool: its box and the gizmo show.
    w->session()->controller()->selectObjects({"20002_2"});
    w->editCommands()->setToolMove();
    const QImage marked = settledView();
    ASSERT_EQ(marked.size(), plain.size());
    const int marks = clearlyChanged(plain, marked);
    ASSERT_GT(marks, 300) << "the selection shows no marks to leave out";

    w->sceneSaves()->skinNameDialog = [](QWidget*, const QStringList&, bool* ok) {
        *ok = true;
        return QString::fromUtf8("无标记");
    };
    ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_I, Qt::ControlModifier); },
                         [&] { return !boxes.isEmpty(); }));
    ASSERT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    const QString folder = house(QStringLiteral("SavePicture"));
    for (const QString& file : {QStringLiteral("/DemoHouse.jpg"), QString::fromUtf8("/DemoHouse_无标记.jpg")}) {
        const QImage picture(folder + file);
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        ASSERT_EQ(picture.size(), kHousePictureSize);
        QDir().mkpath(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery"));
        picture.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/house_picture_without_marks.png"));
        // Compared where the picture and the view show the same.
        const SameFraming plainPart = sameFraming(plain, picture), markedPart = sameFraming(marked, picture);
        const int framedMarks = clearlyChanged(plainPart.view, markedPart.view);
        ASSERT_GT(framedMarks, 100) << "the part the picture shows has no marks to leave out";
        EXPECT_LT(marksShown(plainPart.view, markedPart.view, plainPart.picture), framedMarks / 10)
            << file.toStdString() << ": the house picture shows the selection's marks";
        EXPECT_LT(zeltest::meanDifference(plainPart.view, plainPart.picture), 12.0)
            << file.toStdString() << ": the house picture does not show the view's scene";
    }
    // The selection and its marks are there again in the view.
    EXPECT_EQ(w->session()->controller()->getAllSelVector(), std::vector<std::string>{"20002_2"});
    EXPECT_FALSE(w->session()->controller()->editingMarksHidden());
    EXPECT_GT(marksShown(plain, marked, settledView()), marks / 2) << "the marks did not come back";
}

// With the plan editor on screen over a house that was opened and changed
// (the keyboard in the plan, a room drawn but not built), Ctrl+S saves the
// open house as 保存 does: the page names it under its own name, its scene
// file is written in place without the deleted chair, and no house of the
// plan is exported anywhere. Its house picture, the scheme's copy and the
// service's copy are the scene at the picture's own size, not the line the
// plan editor leaves of the 3D view.
TEST_F(SaveWindowTest, WithThePlanEditorShownCtrlSSavesTheOpenHouseAndAFullPicture)
{
    openCopy(QStringLiteral("PlanShown"));
    const QString folder = house(QStringLiteral("PlanShown"));
    w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    const QImage seen = settledView();
    const QStringList housesBefore =
        QDir(program + "/Module/House").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);

    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    w->planCommands()->manualCreate();
    ASSERT_TRUE(w->ui().planView->isVisible());
    ASSERT_NE(plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}}), nullptr);
    w->ui().planView->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->ui().planView->hasFocus(); }, zeltest::kPatientWaitMs)) << "the plan has no keyboard";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown()) << "Ctrl+S over the plan did not offer the page; boxes: "
                             << boxes.join(" | ").toStdString();
    const QString named = dialog->pageHouse();
    if (named != QStringLiteral("PlanShown"))
        made << house(named);
    EXPECT_EQ(named, QStringLiteral("PlanShown")) << "the page was asked for another house";
    EXPECT_FALSE(dialog->generatedHouseMode) << "the plan was taken for the house to save";
    ASSERT_TRUE(submitName(QString::fromUtf8("平面图下的家"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});

    // The open house was saved in place; the plan is still the plan.
    const auto written = readScene(folder + "/DemoHouse.osm");
    EXPECT_EQ(written->records().findEntity("20005_2"), nullptr) << "the open house was not saved";
    EXPECT_NE(written->records().findEntity("20002_2"), nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder + "/MyHouse.zip")) << "the plan was exported as the house";
    EXPECT_EQ(QDir(program + "/Module/House").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), housesBefore)
        << "the save made another house";
    EXPECT_EQ(engine->getCurrentScene(), "PlanShown");
    EXPECT_FALSE(w->sceneFiles()->sceneNeedsSaving());
    EXPECT_TRUE(w->ui().planView->isVisible());

    // The pictures: the scene as the view showed it before the plan came.
    const QStringList schemeCopies = QDir(folder).entryList({QStringLiteral("DemoHouse_*.jpg")}, QDir::Files);
    ASSERT_EQ(schemeCopies.size(), 1) << schemeCopies.join(" ").toStdString();
    const QString workId = service().query("SELECT id FROM houses WHERE name = '平面图下的家'").value(0);
    ASSERT_FALSE(workId.isEmpty());
    const QString uploaded = service().dataFolder() + "/UploadFiles/Pic/house/" + workId + "/PlanShown.jpg";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(uploaded) && !w->transfers()->uploadDialog()->isRunning(); }, 30000))
        << "the house picture was not uploaded";
    QDir().mkpath(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery"));
    for (const QString& path : {folder + "/DemoHouse.jpg", folder + "/" + schemeCopies.first(), uploaded}) {
        SCOPED_TRACE(path.toStdString());
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        ASSERT_EQ(picture.size(), kHousePictureSize);
        EXPECT_GT(zeltest::greySpread(picture), 20.0) << "the picture is one colour";
        const SameFraming framed = sameFraming(seen, picture);
        framed.picture.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/house_picture_under_plan.png"));
        framed.view.save(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/house_picture_under_plan_view.png"));
        EXPECT_LT(zeltest::meanDifference(framed.view, framed.picture), 12.0)
            << "the picture does not show the house as the view did";
    }

    // The plan emptied and put away for the next test.
    clearPlan(plan);
    w->planCommands()->generateH();
}

// The house library's list shows a work saved meanwhile without its home
// button being pressed.
TEST_F(SaveWindowTest, TheHouseLibraryListsAWorkOnceItIsSaved)
{
    auto* library = qobject_cast<Zel::HouseUnitView*>(w->panel(Zel::ShellPanel::HouseList));
    ASSERT_NE(library, nullptr);
    library->show();
    const auto page = [&](const QString& script) { return runPageScript(library->browser(), script, 10000); };
    const auto listed = [&] {
        return page(QString::fromUtf8("Array.from(document.querySelectorAll('.house b'))"
                                      ".some(b => b.textContent == '列表里的家')")).toBool();
    };
    // The list as the window loaded it, without the work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page("document.querySelector('p.tools') !== null").toBool(); }, 30000))
        << "the list never loaded: " << library->browser()->currentAddress().toString().toStdString();
    EXPECT_FALSE(listed());

    openCopy(QStringLiteral("SaveListed"));
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(submitName(QString::fromUtf8("列表里的家"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_TRUE(QTest::qWaitFor(listed, 30000)) << "the list does not show the saved work";
    library->hide();
}

// Works made from house folders of the same name are works of their own,
// for one user and across users. Demo has a work from a "DemoHouse"; a
// second user saves a house from a folder called DemoHouse as a work: demo's
// work and its picture stay as they were. The second user saves another
// house of that name as a new work: a second work, the first keeps its
// name and picture. 删除本地 of the second user's work, whose copy here is
// a folder of the user's own, deletes nothing, least of all the shipped demo
// house.
TEST_F(SaveWindowTest, WorksFromFoldersOfTheSameNameAreWorksOfTheirOwnForEachUser)
{
    const QString demoId = service().addWork("demo", "DemoHouse", QString::fromUtf8("演示的家"));
    ASSERT_FALSE(demoId.isEmpty());
    const QString files = service().dataFolder() + "/UploadFiles/Pic/house/";
    auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // Demo's picture, in the work's folder and where an earlier version
    // kept it.
    ASSERT_TRUE(write(files + demoId + "/DemoHouse.jpg", "demo's room"));
    ASSERT_TRUE(write(files + "DemoHouse.jpg", "demo's room"));
    // The shipped demo house is put back if anything takes it.
    const QString shipped = house("DemoHouse");
    const QStringList shippedFiles = QDir(shipped).entryList(QDir::Files, QDir::Name);
    QTemporaryDir keep;
    for (const QString& f : shippedFiles)
        ASSERT_TRUE(QFile::copy(shipped + "/" + f, keep.path() + "/" + f));
    struct PutBack {
        QString from, to;
        ~PutBack()
        {
            if (QDir(to).entryList(QDir::Files) == QDir(from).entryList(QDir::Files))
                return;
            QDir().mkpath(to);
            for (const QString& f : QDir(from).entryList(QDir::Files))
                QFile::copy(from + "/" + f, to + "/" + f);
        }
    } putBack{keep.path(), shipped};

    ASSERT_TRUE(useSessionOf(w->account(), QStringLiteral("lin"))) << "lin could not sign in";
    QTemporaryDir first, second;
    auto saveAsWork = [&](const QString& folder, const QString& name) {
        openCopy(QStringLiteral("DemoHouse"), folder);
        // Opened as the open dialog opens a house file: not saved here yet.
        w->sceneSaves()->setSceneOpen(false);
        w->session()->controller()->removeSelectObj({"20005_2"});
        boxes.clear();
        QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(formShown()) << "the page was not offered";
        EXPECT_TRUE(submitName(name)) << boxes.join(" | ").toStdString();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
        return service().query("SELECT h.id FROM houses h JOIN users u ON u.id = h.user_id WHERE u.name = 'lin'"
                               " AND h.name = '" + name + "'").value(0);
    };
    const QString linFirst = saveAsWork(first.path() + "/DemoHouse", QString::fromUtf8("林的家"));
    ASSERT_FALSE(linFirst.isEmpty());
    const QByteArray linPicture = readAll(first.path() + "/DemoHouse/DemoHouse.jpg");
    ASSERT_FALSE(linPicture.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return readAll(files + linFirst + "/DemoHouse.jpg") == linPicture && !w->transfers()->uploadDialog()->isRunning();
    }, 30000)) << "the work's picture was not sent for it";
    EXPECT_EQ(readAll(files + linFirst + "/DemoHouse.jpg"), linPicture);
    EXPECT_EQ(readAll(files + demoId + "/DemoHouse.jpg"), QByteArray("demo's room"));
    EXPECT_EQ(readAll(files + "DemoHouse.jpg"), QByteArray("demo's room"));

    const QString linSecond = saveAsWork(second.path() + "/DemoHouse", QString::fromUtf8("林的另一个家"));
    ASSERT_FALSE(linSecond.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QFileInfo::exists(files + linSecond + "/DemoHouse.jpg") && !w->transfers()->uploadDialog()->isRunning();
    }, 30000));
    EXPECT_NE(linSecond, linFirst);
    EXPECT_EQ(service().query("SELECT u.name, h.name FROM houses h JOIN users u ON u.id = h.user_id"
                              " WHERE h.id IN (" + demoId + ", " + linFirst + ", " + linSecond + ") ORDER BY h.id"),
              (QStringList{QString::fromUtf8("demo\t演示的家"), QString::fromUtf8("lin\t林的家"),
                           QString::fromUtf8("lin\t林的另一个家")}));
    EXPECT_EQ(readAll(files + linFirst + "/DemoHouse.jpg"), linPicture);
    EXPECT_EQ(readAll(files + demoId + "/DemoHouse.jpg"), QByteArray("demo's room"));
    w->session()->close();

    // 删除本地 of the first: nothing here is that work's own copy.
    auto* library = qobject_cast<Zel::HouseUnitView*>(w->panel(Zel::ShellPanel::HouseList));
    ASSERT_NE(library, nullptr);
    library->show();
    library->backToHome();
    const auto page = [&](const QString& script) { return runPageScript(library->browser(), script, 10000); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return page("document.querySelector('#house-" + linFirst + "') !== null").toBool(); },
                                30000));
    boxes.clear();
    ASSERT_TRUE(runUntil(
        [&] {
            page(QString::fromUtf8("Array.from(document.querySelectorAll('#house-%1 a')).find(a => a.textContent == "
                                   "'删除本地').click(); true").arg(linFirst));
        },
        [&] { return !boxes.isEmpty(); }, 30000));
    // Its copy here is lin's own folder, which is not the program's to
    // delete: kept, and lin is told why.
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("本地户型“%1”是您自己的文件夹，不是程序为这个作品下载或创建的，"
                                                   "程序不会删除它。")
                                     .arg(first.path() + "/DemoHouse")});
    EXPECT_TRUE(QFileInfo::exists(first.path() + "/DemoHouse/DemoHouse.osm"));
    EXPECT_EQ(QDir(shipped).entryList(QDir::Files, QDir::Name), shippedFiles) << "the shipped demo house was touched";
    library->hide();
}

TEST_F(SaveWindowTest, SaveAsMakesASecondHouseAndLeavesTheFirstByteIdentical)
{
    openCopy(QStringLiteral("SaveFirst"));
    // Saved once, so it is a house of the user's.
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(submitName(QString::fromUtf8("第一个"))) << boxes.join(" | ").toStdString();
    const auto first = fileBytesBelow(house("SaveFirst"));
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    const Ogre::Vector3 housePlace = sm->getEntity("house_house")->getParentSceneNode()->getPosition();

    const QImage before = settledView();
    boxes.clear();
    QTest::keyClick(w->view(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    EXPECT_TRUE(dialog->saveAsMode);
    const QString second = dialog->saveAsName();
    ASSERT_TRUE(second.startsWith("demo_")) << second.toStdString();
    EXPECT_EQ(second.size(), 15);
    made << house(second);
    ASSERT_TRUE(submitName(QString::fromUtf8("第二个"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});

    EXPECT_EQ(fileBytesBelow(house("SaveFirst")), first) << "the first house is untouched";
    const auto copy = fileBytesBelow(house(second));
    for (const QString& file : {QStringLiteral("DemoHouse.osm"), QStringLiteral("DemoHouse.zip"),
                               QStringLiteral("DemoHouse.jpg"), QString::fromUtf8("DemoHouse_演示皮肤.jpg")})
        EXPECT_EQ(copy.count(file), 1u) << file.toStdString();
    EXPECT_EQ(copy.at("DemoHouse.zip"), first.at("DemoHouse.zip"));
    EXPECT_EQ(engine->getCurrentScene(), second.toStdString());
    EXPECT_EQ(engine->getSceneLoader()->records().filePath, (house(second) + "/DemoHouse.osm").toStdString());
    // The house entities were made again from the copied package, in place.
    ASSERT_TRUE(sm->hasEntity("house_house"));
    EXPECT_TRUE(sm->getEntity("house_house")->getParentSceneNode()->getPosition().positionEquals(housePlace, 1e-4f));
    EXPECT_TRUE(sm->hasEntity("20002_2")) << "the products stay";
    EXPECT_NE(readScene(house(second) + "/DemoHouse.osm")->records().findEntity("house_house"), nullptr);
    // The copy's scene file records the house's surfaces as the first one does.
    const auto firstScene = readScene(house("SaveFirst") + "/DemoHouse.osm");
    const auto secondScene = readScene(house(second) + "/DemoHouse.osm");
    int recorded = 0;
    for (int sub = 0; sub < 4; ++sub) {
        SCOPED_TRACE(sub);
        OSM_Effect_Info was, is;
        if (!firstScene->records().getEffectInfo("house_house", sub, &was))
            continue;
        ++recorded;
        ASSERT_TRUE(secondScene->records().getEffectInfo("house_house", sub, &is));
        EXPECT_EQ(is.lighttype, was.lighttype);
        EXPECT_FLOAT_EQ(is.brightness, was.brightness);
        EXPECT_EQ(is.anisotropy, was.anisotropy);
        EXPECT_EQ(is.halo, was.halo);
        EXPECT_FLOAT_EQ(is.shininess, was.shininess);
    }
    EXPECT_GE(recorded, 2) << "the floor and the wall have their looks recorded";
    // The house made again looks as it did: its finishes, lighting and
    // shadows came along.
    expectSameView(before, settledView(), QStringLiteral("save_as"));

    // The second house opens on its own.
    w->sceneFiles()->onSceneOpened(house(second) + "/DemoHouse.osm", second);
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
}

TEST_F(SaveWindowTest, AGeneratedRoomIsSavedAsMyHouseAndReopens)
{
    w->session()->close();
    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    w->planCommands()->manualCreate();
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
    ASSERT_NE(room, nullptr);
    w->planCommands()->generateH();
    const std::string walls = room->getName().toStdString() + "_0";
    ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity(walls));
    ASSERT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::ManualDesign);
    // The room as generation shows it, from inside.
    Ogre::Camera* camera = engine->getOgreCamera();
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    const Ogre::Quaternion looking = camera->getDerivedOrientation();
    const QImage generated = settledView();

    // Ctrl+S in the 3D view saves the designed house.
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    EXPECT_TRUE(dialog->generatedHouseMode);
    // The page is asked for the new house's time-stamped name.
    const QString name = dialog->pageHouse();
    ASSERT_TRUE(name.startsWith("demo_")) << name.toStdString();
    EXPECT_TRUE(dialog->pageAddress().contains("&housepic=" + name + ".jpg&")) << dialog->pageAddress().toStdString();
    made << house(name);
    ASSERT_TRUE(submitName(QString::fromUtf8("画的房"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    // Saved, the scene is that house.
    EXPECT_EQ(engine->getCurrentScene(), name.toStdString());
    const QString scene = house(name) + "/MyHouse.osm";
    ASSERT_TRUE(QFileInfo::exists(scene));
    std::vector<std::string> members;
    ASSERT_TRUE(ZelCore::ZelZipArchive::listMembers((house(name) + "/MyHouse.zip").toStdString(), members));
    EXPECT_NE(std::find(members.begin(), members.end(), walls + ".mesh"), members.end());
    EXPECT_NE(readScene(scene)->records().findEntity(walls), nullptr);

    // Reopened after another house: the same walls.
    zeltest::answerModals([&] { plan->deleteAllItems(); },
                          [](QWidget* modal) {
                              if (auto* box = qobject_cast<QMessageBox*>(modal))
                                  box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click()
                                                                : box->buttons().first()->click();
                              else
                                  modal->close();
                          });
    openCopy(QStringLiteral("OpenedBetween"));
    ASSERT_FALSE(engine->getOgreSceneManager()->hasEntity(walls));
    w->sceneFiles()->onSceneOpened(scene, name);
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity(walls));
    EXPECT_EQ(engine->getOgreSceneManager()->getEntity(walls)->getMesh()->getName(), walls + ".mesh");

    // The save recorded where the camera stood: the room opens seen from
    // there (not from where the house opened between left the camera), and
    // it looks as it did: its surfaces keep their plain finish, written into
    // the package's materials, and their lighting.
    EXPECT_TRUE(camera->getDerivedPosition().positionEquals(eye, 1e-3f))
        << camera->getDerivedPosition() << " instead of " << eye;
    EXPECT_TRUE(camera->getDerivedOrientation().equals(looking, Ogre::Degree(0.1f)))
        << camera->getDerivedOrientation() << " instead of " << looking;
    expectSameView(generated, settledView(), QStringLiteral("generated_reopened"));
}

// A house saved in place, one saved as a new house and a house designed
// from the plan and saved each go first in 最近打开文件, as an opened one
// does, and open from there.
TEST_F(SaveWindowTest, ASavedHouseGoesFirstInTheRecentFiles)
{
    Zel::RecentFiles* recent = w->recentFiles();
    ASSERT_NE(recent, nullptr);
    const QStringList before = recent->files();
    for (const QString& file : before)
        recent->remove(file);
    w->commandHost().updateRecentFileMenu();
    // The list and the menu, one line an entry.
    const auto listed = [recent] { return recent->files().join(QLatin1Char('\n')).toStdString(); };
    const auto menuEntries = [this] {
        QStringList entries;
        for (QAction* entry : w->ui().recentFilesMenu->actions())
            entries << entry->text();
        return entries.join(QLatin1Char('\n')).toStdString();
    };
    const auto lines = [](const QStringList& files) { return files.join(QLatin1Char('\n')).toStdString(); };

    openCopy(QStringLiteral("RecentSaved"));
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(submitName(QString::fromUtf8("最近保存的家"))) << boxes.join(" | ").toStdString();
    const QString saved = house(QStringLiteral("RecentSaved")) + QStringLiteral("/DemoHouse.osm");
    EXPECT_EQ(listed(), lines({saved}));
    EXPECT_EQ(menuEntries(), lines({saved}));

    boxes.clear();
    QTest::keyClick(w->view(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    const QString second = dialog->saveAsName();
    ASSERT_FALSE(second.isEmpty());
    made << house(second);
    ASSERT_TRUE(submitName(QString::fromUtf8("最近另存的家"))) << boxes.join(" | ").toStdString();
    const QString savedAs = house(second) + QStringLiteral("/DemoHouse.osm");
    EXPECT_EQ(listed(), lines({savedAs, saved}));
    EXPECT_EQ(menuEntries(), lines({savedAs, saved}));

    // A room drawn, generated and saved.
    w->session()->close();
    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    w->planCommands()->manualCreate();
    ASSERT_NE(plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}}), nullptr);
    w->planCommands()->generateH();
    boxes.clear();
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(dialog->generatedHouseMode);
    const QString designed = dialog->pageHouse();
    made << house(designed);
    ASSERT_TRUE(submitName(QString::fromUtf8("最近画的房"))) << boxes.join(" | ").toStdString();
    const QString designedFile = house(designed) + QStringLiteral("/MyHouse.osm");
    ASSERT_TRUE(QFileInfo::exists(designedFile));
    EXPECT_EQ(listed(), lines({designedFile, savedAs, saved}));
    ASSERT_EQ(menuEntries(), lines({designedFile, savedAs, saved}));
    clearPlan(plan);

    // The saved-as house opens from the menu.
    boxes.clear();
    ASSERT_TRUE(runUntil([&] { w->ui().recentFilesMenu->actions().at(1)->trigger(); },
                         [&] { return !w->session()->isLoading() && w->session()->document().file() == savedAs; }))
        << boxes.join(" | ").toStdString();
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("20005_2"));
}

} // namespace

namespace {

const QString kSaveQuestion = QString::fromUtf8("当前场景未保存！需要保存吗？");

// The names of the entities in a scene manager.
std::set<std::string> entityNames(Ogre::SceneManager* sm)
{
    std::set<std::string> names;
    auto objects = sm->getMovableObjectIterator("Entity");
    while (objects.hasMoreElements())
        names.insert(objects.getNext()->getName());
    return names;
}

// The names of the objects a scene records (what its file lists).
std::set<std::string> recordedNames(ZelCore::OgreEditorSystem* engine)
{
    std::set<std::string> names;
    for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities)
        if (node && node->entity)
            names.insert(node->entity->name);
    return names;
}

double meanGray(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            sum += qGray(image.pixel(x, y));
    return sum / ((image.height() + 3) / 4) / ((image.width() + 3) / 4);
}

// Runs the plan's generate command, answering each message box with
// `press` (an information box with its only button); the texts asked.
QStringList generateAnswering(Zel::OgreMainWindow* w, QMessageBox::StandardButton press)
{
    return zeltest::answerBoxesWith([&] { w->planCommands()->generateH(); }, press);
}

} // namespace

// Generating a plan while a changed house is open asks the save question
// first. Cancelled, the house stays open as it was. Answered 不保存, the
// room is built into a fresh, lit scene of its own: none of the house's
// objects, a title without its name. Saved and reopened, the room has the
// same objects and looks as it did.
TEST_F(SaveWindowTest, GeneratingAPlanAsksToSaveTheOpenHouseAndBuildsIntoAFreshScene)
{
    openCopy(QStringLiteral("PlanDemoHouse"));
    w->session()->document().panelEdited();
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    const std::set<std::string> demoObjects = recordedNames(engine);
    ASSERT_TRUE(demoObjects.count("20005_2") && demoObjects.count("house_house"));
    const auto filesBefore = fileBytesBelow(house("PlanDemoHouse"));
    const std::string demoFile = engine->getSceneLoader()->records().filePath;
    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    w->planCommands()->manualCreate();
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
    ASSERT_NE(room, nullptr);
    const std::string walls = room->getName().toStdString() + "_0";

    // Cancelled: the house stays open and unchanged, the plan stays shown.
    EXPECT_EQ(generateAnswering(w, QMessageBox::Cancel), QStringList{kSaveQuestion});
    EXPECT_FALSE(sm->hasEntity(walls));
    EXPECT_EQ(recordedNames(engine), demoObjects);
    for (const std::string& name : demoObjects)
        EXPECT_TRUE(sm->hasEntity(name)) << name;
    EXPECT_EQ(engine->getSceneLoader()->records().filePath, demoFile);
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("PlanDemoHouse"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->session()->document().isModified());
    EXPECT_TRUE(w->ui().planView->isVisible());
    EXPECT_EQ(fileBytesBelow(house("PlanDemoHouse")), filesBefore);

    // Not saved: a fresh scene with the room alone, lit.
    EXPECT_EQ(generateAnswering(w, QMessageBox::No), QStringList{kSaveQuestion});
    ASSERT_TRUE(sm->hasEntity(walls));
    for (const std::string& name : demoObjects)
        EXPECT_FALSE(sm->hasEntity(name)) << "the open house's " << name << " is still in the scene";
    EXPECT_TRUE(recordedNames(engine).empty());
    EXPECT_TRUE(engine->getSceneLoader()->records().filePath.empty());
    EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("PlanDemoHouse"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(sm->hasLight(ZelCore::kMainLightName));
    EXPECT_FALSE(w->ui().planView->isVisible());
    EXPECT_EQ(fileBytesBelow(house("PlanDemoHouse")), filesBefore) << "the house left unsaved is as it was";
    const std::set<std::string> generatedObjects = entityNames(sm);
    Ogre::Camera* camera = engine->getOgreCamera();
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    const Ogre::Quaternion looking = camera->getDerivedOrientation();
    const QImage generated = settledView();
    EXPECT_GT(meanGray(generated), 40.0) << "the room is dark";

    // The generated house has no file yet but is the user's work: building
    // the plan again asks the save question first, and a cancel keeps it.
    EXPECT_TRUE(w->session()->document().isModified());
    EXPECT_EQ(generateAnswering(w, QMessageBox::Cancel), QStringList{kSaveQuestion});
    EXPECT_EQ(entityNames(sm), generatedObjects);

    // Saved with Ctrl+S as a house of its own.
    QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    EXPECT_TRUE(dialog->generatedHouseMode);
    const QString name = dialog->pageHouse();
    made << house(name);
    ASSERT_TRUE(submitName(QString::fromUtf8("生成的房"))) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("生成的房"))) << w->windowTitle().toStdString();
    EXPECT_FALSE(w->sceneFiles()->sceneNeedsSaving()) << "saved, the generated house asks nothing more";
    const QString scene = house(name) + "/MyHouse.osm";
    const auto saved = readScene(scene);
    EXPECT_NE(saved->records().findEntity(walls), nullptr);
    for (const std::string& demo : demoObjects)
        EXPECT_EQ(saved->records().findEntity(demo), nullptr) << demo;
    clearPlan(plan);

    // Reopened: the same objects, the same view.
    w->session()->close();
    w->sceneFiles()->onSceneOpened(scene, name);
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    EXPECT_EQ(entityNames(engine->getOgreSceneManager()), generatedObjects);
    Ogre::SceneNode* cameraNode = camera->getParentSceneNode();
    camera->setPosition(cameraNode ? cameraNode->convertWorldToLocalPosition(eye) : eye);
    camera->setOrientation(cameraNode ? cameraNode->_getDerivedOrientation().Inverse() * looking : looking);
    expectSameView(generated, settledView(), QStringLiteral("generated_after_house_reopened"));
}

// Answered 保存, the open house is written before the room replaces it.
TEST_F(SaveWindowTest, GeneratingAPlanAfterSavingTheOpenHouseWritesItFirst)
{
    openCopy(QStringLiteral("PlanSavedHouse"));
    w->sceneSaves()->setSceneOpen(true);
    w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_TRUE(w->session()->document().isModified());
    const QImage seen = settledView();
    Zel::DiagramScene* plan = w->planScene();
    w->planCommands()->manualCreate();
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{300, 300}, {600, 300}, {600, 500}, {300, 500}});
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(generateAnswering(w, QMessageBox::Yes),
              (QStringList{kSaveQuestion, QString::fromUtf8("成功保存当前场景!")}));
    const auto written = readScene(house("PlanSavedHouse") + "/DemoHouse.osm");
    EXPECT_EQ(written->records().findEntity("20005_2"), nullptr) << "the house was not saved before it went";
    EXPECT_NE(written->records().findEntity("20002_2"), nullptr);
    // Its picture was taken with the plan over the 3D view: the house all
    // the same, at the picture's own size.
    const QImage picture(house("PlanSavedHouse") + "/DemoHouse.jpg");
    ASSERT_EQ(picture.size(), kHousePictureSize);
    EXPECT_GT(zeltest::greySpread(picture), 20.0) << "the picture is one colour";
    const SameFraming framed = sameFraming(seen, picture);
    EXPECT_LT(zeltest::meanDifference(framed.view, framed.picture), 12.0)
        << "the picture does not show the house as the view did";
    Ogre::SceneManager* sm = engine->getOgreSceneManager();
    EXPECT_TRUE(sm->hasEntity(room->getName().toStdString() + "_0"));
    EXPECT_FALSE(sm->hasEntity("20002_2"));
    EXPECT_FALSE(w->sceneSaves()->state().sceneOpen) << "the generated house is no saved house";
    clearPlan(plan);
}
