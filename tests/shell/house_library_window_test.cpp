// The house library in the signed-in window against a real stand-in
// service, as a user goes through it: a work of the user that is not on
// disk is fetched, unpacked with its sub-folders and opened (title and
// recent files follow); its local copy is deleted after the question; it is
// packed and uploaded to the service again.
#include "CMyWebBrowser.h"
#include "DownloadPump.h"
#include "EditorSession.h"
#include "GraphicsSettingsWidget.h"
#include "RecentFiles.h"
#include "HouseUnitView.h"
#include "WindowHouseLibrary.h"
#include "HttpDownload.h"
#include "HttpUpload.h"
#include "LocalWorkRecord.h"
#include "OgreEditorSystem.h"
#include "PageScript.h"
#include "ProgramServiceSuite.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ShellWindowFixture.h"
#include "TransferCommands.h"
#include "TransferTestSupport.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"
#include "OperateObject.h"
#include "SaveHouseInfoView.h"
#include "SceneModel.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <map>
#include <memory>


namespace {

class HouseLibraryWindowTest : public ProgramServiceSuite {
protected:
    static void SetUpTestSuite() { startProgramService({{"demo", "demo123", 20}}); }

    // The program's signed-in window, its uploads and pages going as demo
    // with demo's session; null (with a failed expectation) when either is
    // missing. Asked for only once the test's works are on the service: a
    // window made earlier would have loaded its list before them.
    Zel::OgreMainWindow* signedInWindow()
    {
        Zel::OgreMainWindow* w = zeltest::signedInWindow();
        if (w && !useSessionOf(w->account(), QStringLiteral("demo"))) {
            ADD_FAILURE() << "demo could not sign in";
            return nullptr;
        }
        return w;
    }

    void TearDown() override
    {
        // A test that stopped the service leaves it running again.
        QString error;
        EXPECT_TRUE(restartProgramService(&error)) << error.toStdString();
        if (!houseFolder.isEmpty())
            QDir(houseFolder).removeRecursively();
    }

    QVariant runScript(Zel::HouseUnitView* library, const QString& script)
    {
        return runPageScript(library->browser(), script, 10000);
    }

    // The window's house library, shown at its list page; null (a failure)
    // when the house list panel is not the library.
    Zel::HouseUnitView* libraryShown(Zel::OgreMainWindow* w)
    {
        auto* library = qobject_cast<Zel::HouseUnitView*>(w->panel(Zel::ShellPanel::HouseList));
        if (!library) {
            ADD_FAILURE() << "the house list panel is not the house library";
            return nullptr;
        }
        library->show();
        library->backToHome();
        return library;
    }

    // Waits until the library's page lists the work `id`.
    bool listsWork(Zel::HouseUnitView* library, const QString& id)
    {
        return waitUntil([&] {
            return runScript(library, "document.querySelector('#house-" + id + "') !== null").toBool();
        }, 30000);
    }

    // Lists a work of demo's named `name` whose package on the service,
    // "<stem>.zip", holds the demo house's scene file and package; gives
    // its id, or nothing when it could not be made.
    QString listDemoHouseWork(const QString& stem, const QString& name)
    {
        const QString demoFolder = QCoreApplication::applicationDirPath() + "/Module/House/DemoHouse/";
        const QString id = service().addWork("demo", stem, name);
        if (id.isEmpty())
            return QString();
        QList<ZipMember> members;
        for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
            members.push_back({QString::fromLatin1(file), readAll(demoFolder + file)});
        const QString remote = service().dataFolder() + "/UploadFiles/Pic/file/" + id + "/" + stem + ".zip";
        if (!QDir().mkpath(QFileInfo(remote).absolutePath()) || !writeZip(remote, members))
            return QString();
        return id;
    }

    // Clicks the link `text` of the work `id`, answering every box that
    // comes up with `answer` (and keeping its text) until `done`.
    // `seen`, when given, is called with each box before it is answered.
    bool clickUntil(Zel::HouseUnitView* library, const QString& id, const QString& text,
                    const std::function<bool()>& done, QMessageBox::StandardButton answer = QMessageBox::Ok,
                    int timeoutMs = 60000, const std::function<void(QMessageBox*)>& seen = {})
    {
        const QString script = QStringLiteral("(function(){ const a = Array.from(document.querySelectorAll("
                                              "'#house-%1 a')).find(a => a.textContent == '%2');"
                                              " if (!a) return false; a.click(); return true; })()")
                                   .arg(id, text);
        // The command may ask before the click's script has returned: the
        // boxes are answered from the click on.
        bool finished = false;
        zeltest::answerModals([&] { finished = runScript(library, script).toBool() && QTest::qWaitFor(done, timeoutMs); },
                              [&](QWidget* modal) {
                                  auto* box = qobject_cast<QMessageBox*>(modal);
                                  if (box)
                                      boxes << box->text();
                                  if (box && seen)
                                      seen(box);
                                  if (box && box->button(answer))
                                      box->button(answer)->click();
                                  else if (box && box->buttons().size() == 1)
                                      box->buttons().first()->click();
                                  else
                                      modal->close();
                              });
        return finished;
    }

    // The house `scene` is this computer's copy of demo's work `id`, as a
    // save that listed it records (made: a save as made its folder).
    static void recordCopy(Zel::OgreMainWindow& w, const QString& id, const QString& scene, bool made = false)
    {
        Zel::LocalWorkRecord::Entry copy;
        copy.sceneFile = scene;
        copy.work = {id, QStringLiteral("demo")};
        copy.madeForWork = made;
        QString error;
        ASSERT_TRUE(w.session()->workRecord().record(copy, &error)) << error.toStdString();
    }

    QString houseFolder;
    QStringList boxes;
};

TEST_F(HouseLibraryWindowTest, AListedHouseIsFetchedOpenedDeletedAndUploadedAgain)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString demoFolder = programFolder + "/Module/House/DemoHouse/";
    const QString id = service().addWork("demo", "demo_librarytrial", QString::fromUtf8("试用的家"));
    ASSERT_FALSE(id.isEmpty());
    // The work's package on the service: the demo house with a sub-folder.
    QList<ZipMember> members;
    for (const char* name : {"DemoHouse.osm", "DemoHouse.zip", "DemoHouse.jpg"}) {
        ASSERT_TRUE(QFileInfo(demoFolder + name).isFile()) << name;
        members.push_back({QString::fromLatin1(name), readAll(demoFolder + name)});
    }
    members.push_back({QStringLiteral("notes/readme.txt"), QByteArray("a note kept in a sub-folder")});
    const QString remote = service().dataFolder() + "/UploadFiles/Pic/file/" + id + "/demo_librarytrial.zip";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(remote).absolutePath()));
    ASSERT_TRUE(writeZip(remote, members));
    houseFolder = programFolder + "/Module/House/demo_librarytrial";
    QDir(houseFolder).removeRecursively();

    Zel::OgreMainWindow* w = signedInWindow();
    ASSERT_NE(w, nullptr);
    ZelCore::OgreEditorSystem* engine = w->engine();
    Zel::HouseUnitView* library = libraryShown(w);
    ASSERT_NE(library, nullptr);
    // The list page shows the work.
    ASSERT_TRUE(listsWork(library, id)) << "the work is not listed";

    // Open: fetched, unpacked and opened.
    // The package's names are kept as they are.
    const std::string scene = (houseFolder + "/DemoHouse.osm").toStdString();
    ASSERT_TRUE(clickUntil(library, id, "打开", [&] {
        return engine->getSceneLoader() && engine->getSceneLoader()->records().filePath == scene
            && !w->session()->isLoading() && engine->getIsInitialised() && engine->getSceneState() == SCENE_LOADED
            && !w->transfers()->downloadPump()->isDownloading();
    })) << "never opened; boxes: " << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList()) << "the first open asks nothing";
    EXPECT_EQ(readAll(houseFolder + "/notes/readme.txt"), QByteArray("a note kept in a sub-folder"));
    EXPECT_EQ(readAll(houseFolder + "/DemoHouse.zip"), readAll(demoFolder + "DemoHouse.zip"));
    EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("试用的家"))) << w->windowTitle().toStdString();
    ASSERT_FALSE(w->recentFiles()->files().isEmpty());
    EXPECT_EQ(w->recentFiles()->files().first(), QString::fromStdString(scene));
    Ogre::SceneManager* sceneManager = engine->getOgreSceneManager();
    ASSERT_TRUE(sceneManager->hasEntity("house_house"));
    EXPECT_EQ(sceneManager->getEntity("house_house")->getMesh()->getName(), "DemoHouse.mesh");
    EXPECT_TRUE(sceneManager->hasEntity("20005_2"));

    // The open house cannot be deleted.
    boxes.clear();
    ASSERT_TRUE(clickUntil(library, id, "删除本地", [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("请先关闭场景再删除！")});
    EXPECT_TRUE(QFileInfo::exists(houseFolder + "/DemoHouse.osm"));

    // Upload it again: the package on the service holds the folder's files,
    // and the list is loaded again (the mark set on the page now goes).
    const QByteArray before = readAll(remote);
    boxes.clear();
    QFile::remove(remote);
    ASSERT_TRUE(runScript(library, "window.zelListMark = 1; true").toBool());
    ASSERT_TRUE(clickUntil(library, id, "上传户型", [&] {
        return QFileInfo::exists(remote) && !w->transfers()->uploadDialog()->isRunning();
    }));
    EXPECT_TRUE(waitUntil([&] {
        return runScript(library, "typeof window.zelListMark === 'undefined' && document.querySelector('#house-" + id
                                      + "') !== null").toBool();
    }, 30000)) << "the list was not loaded again after the upload";
    const auto uploaded = readZip(remote);
    EXPECT_EQ(uploaded.size(), 4u);
    for (const char* name : {"DemoHouse.osm", "DemoHouse.zip", "DemoHouse.jpg", "notes/readme.txt"})
        EXPECT_EQ(uploaded.count(QString::fromLatin1(name)), 1u) << name;
    EXPECT_EQ(uploaded.at("DemoHouse.zip"), readAll(demoFolder + "DemoHouse.zip"));
    EXPECT_FALSE(before.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(programFolder + "/Module/House/demo_librarytrial.zip"); }, zeltest::kPatientWaitMs));

    // A picture of each room for the work: taken, sent to the service's list
    // of the work's pictures, each room's picture kept beside the others,
    // and the picture the screenshot left in the program folder (named after
    // the scene file, DemoHouse, not after the house) removed once sent. A
    // file named after the house stays.
    const QString shot = programFolder + "/DemoHouse.jpg";
    const QString namedAfterTheHouse = programFolder + "/demo_librarytrial.jpg";
    {
        QFile decoy(namedAfterTheHouse);
        ASSERT_TRUE(decoy.open(QIODevice::WriteOnly) && decoy.write("not the screenshot") == 18);
    }
    const QString pictureFolder = service().dataFolder() + "/UploadFiles/Pic/list/" + id;
    const char* const rooms[] = {"客厅", "卧室", "厨房", "卫生间"};
    QStringList expectedPictures;
    for (const char* room : rooms) {
        SCOPED_TRACE(room);
        boxes.clear();
        ASSERT_TRUE(clickUntil(library, id, QString::fromUtf8("截图:") + QString::fromUtf8(room), [&] {
            return boxes.contains(QString::fromUtf8("上传完成！")) && !w->transfers()->uploadDialog()->isRunning();
        })) << boxes.join(" | ").toStdString();
        const QString picture = QString::fromUtf8("demo_librarytrial_%1_白色.jpg").arg(QString::fromUtf8(room));
        EXPECT_TRUE(readAll(pictureFolder + "/" + picture).startsWith("\xff\xd8\xff")) << picture.toStdString();
        expectedPictures << picture;
        EXPECT_FALSE(QFileInfo::exists(shot)) << "the screenshot's picture was left in the program folder";
    }
    expectedPictures.sort();
    EXPECT_EQ(QDir(pictureFolder).entryList(QDir::Files, QDir::Name), expectedPictures);
    EXPECT_EQ(readAll(namedAfterTheHouse), QByteArray("not the screenshot"));
    QFile::remove(namedAfterTheHouse);
    // The open house's information page shows the four rooms' pictures.
    ASSERT_TRUE(runScript(library, "Array.from(document.querySelectorAll('a')).find(a => a.textContent == '当前户型信息')"
                                   ".click(); true").toBool());
    const QString shownRooms = "Array.from(document.querySelectorAll('figure.room-picture'))"
                               ".map(f => f.dataset.room + ':' + (f.querySelector('img').naturalWidth > 0)).join(',')";
    EXPECT_TRUE(waitUntil([&] {
        return runScript(library, shownRooms).toString() == QString::fromUtf8("客厅:true,卧室:true,厨房:true,卫生间:true");
    }, 30000)) << runScript(library, shownRooms).toString().toStdString();
    library->backToHome();
    ASSERT_TRUE(waitUntil([&] {
        return runScript(library, "document.querySelector('#house-" + id + "') !== null").toBool();
    }, 30000));

    // Close the scene, then delete the local copy: No keeps it, Yes
    // deletes it.
    zeltest::answerModals([&] { w->sceneFiles()->closeScene(); },
                          [&](QWidget* modal) {
                              auto* box = qobject_cast<QMessageBox*>(modal);
                              if (box && box->button(QMessageBox::No))
                                  box->button(QMessageBox::No)->click();
                              else
                                  modal->close();
                          });
    boxes.clear();
    ASSERT_TRUE(clickUntil(library, id, "删除本地", [&] { return !boxes.isEmpty(); }, QMessageBox::No));
    // Another address has loaded since: the command answered No has long
    // returned, and the folder is still there.
    library->browser()->navigate(library->homeUrl() + "#idle");
    ASSERT_TRUE(waitUntil([&] { return library->browser()->currentAddress().fragment() == "idle"; }, zeltest::kPatientWaitMs));
    EXPECT_TRUE(QFileInfo::exists(houseFolder + "/DemoHouse.osm"));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("确定删除本地户型“demo_librarytrial”吗？")});
    boxes.clear();
    // The same command again, answered Yes: the folder goes, then the box
    // that says so.
    ASSERT_TRUE(clickUntil(library, id, "删除本地", [&] {
        return !QFileInfo::exists(houseFolder) && boxes.contains(QString::fromUtf8("删除成功！"));
    }, QMessageBox::Yes)) << boxes.join(" | ").toStdString();

    // With no scene open, 当前户型信息 says so.
    boxes.clear();
    zeltest::answerModals([&] {
                              runScript(library, "Array.from(document.querySelectorAll('a'))"
                                                 ".find(a => a.textContent == '当前户型信息').click(); true");
                              waitUntil([&] { return !boxes.isEmpty(); }, zeltest::kPatientWaitMs);
                          },
                          [&](QWidget* modal) {
                              if (auto* box = qobject_cast<QMessageBox*>(modal))
                                  boxes << box->text();
                              modal->close();
                          });
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("当前没有打开的户型。")});

    // Open a second time in the same run: fetched and opened again, titled
    // with the work's name.
    ASSERT_FALSE(w->windowTitle().endsWith(QString::fromUtf8("试用的家"))) << w->windowTitle().toStdString();
    boxes.clear();
    ASSERT_TRUE(clickUntil(library, id, "打开", [&] {
        return engine->getSceneLoader() && engine->getSceneLoader()->records().filePath == scene
            && !w->session()->isLoading() && engine->getIsInitialised() && engine->getSceneState() == SCENE_LOADED
            && !w->transfers()->downloadPump()->isDownloading();
    })) << "never opened again; boxes: " << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList());
    EXPECT_TRUE(QFileInfo::exists(houseFolder + "/DemoHouse.osm"));
    EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("试用的家"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    w->session()->close();
}

} // namespace

// A work opened from the house library is that work: changed and saved
// with Ctrl+S it is saved in place and its listing gets the new picture
// (for that work's id): no add-my-work page, no second work, the title
// keeps the work's name. Opened again, it comes from the folder it went
// into the first time. Saved while the service is down, the user is told
// the house was saved here and its listing not updated; the next save that
// reaches the service updates it.
TEST_F(HouseLibraryWindowTest, AWorkOpenedFromTheLibraryIsSavedInPlaceAsThatWorkAndReopenedFromItsFolder)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Fetched into a folder of its own, named after its package.
    const QString id = listDemoHouseWork("InPlaceTrial", QString::fromUtf8("原地保存的家"));
    ASSERT_FALSE(id.isEmpty());
    auto worksListed = [&] { return service().query("SELECT id, name FROM houses ORDER BY id"); };
    const QStringList listedBefore = worksListed();
    auto downloadFolders = [&] {
        return QDir(programFolder + "/Module/House").entryList(QStringList{"InPlaceTrial*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    const QStringList foldersBefore = downloadFolders();

    Zel::OgreMainWindow* w = signedInWindow();
    ASSERT_NE(w, nullptr);
    ZelCore::OgreEditorSystem* engine = w->engine();
    if (w->session()->isLoading())
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    w->session()->close();
    Zel::HouseUnitView* library = libraryShown(w);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(listsWork(library, id)) << "the work is not listed";

    auto opened = [&] {
        return !engine->getCurrentScene().empty() && engine->getSceneLoader()
            && QString::fromStdString(engine->getSceneLoader()->records().filePath).endsWith("/DemoHouse.osm")
            && !w->session()->isLoading() && engine->getSceneState() == SCENE_LOADED
            && !w->transfers()->downloadPump()->isDownloading();
    };
    boxes.clear();
    ASSERT_TRUE(clickUntil(library, id, "打开", opened)) << "never opened; boxes: " << boxes.join(" | ").toStdString();
    const QString folder = QString::fromStdString(engine->getCurrentScene());
    houseFolder = programFolder + "/Module/House/" + folder;
    ASSERT_EQ(folder, QStringLiteral("InPlaceTrial"));
    const QString scene = houseFolder + "/DemoHouse.osm";
    // The house's picture is named after its scene file, in whatever folder;
    // on the service the work's picture keeps the name it is listed under,
    // from which the library names the work's package (not after the
    // folder it went into here, whose package the service never had).
    const QString picture = houseFolder + "/DemoHouse.jpg";
    const QString listedPicture = service().dataFolder() + "/UploadFiles/Pic/house/" + id + "/InPlaceTrial.jpg";
    library->hide();

    // Ctrl+S in the 3D view saves it in place, as the work it is; done
    // once `told` boxes came and the picture's upload has ended.
    auto saveWithCtrlS = [&](int told) {
        boxes.clear();
        bool done = false;
        zeltest::answerModals(
            [&] {
                QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
                done = QTest::qWaitFor([&] {
                    return (boxes.size() >= told && !w->transfers()->uploadDialog()->isRunning())
                        || w->saveHouseDialog()->isVisible();
                }, 60000);
            },
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxes << box->text();
                    box->buttons().first()->click();
                } else {
                    modal->close();
                }
            });
        return done;
    };
    ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_TRUE(saveWithCtrlS(1));
    EXPECT_FALSE(w->saveHouseDialog()->isVisible()) << "the add-my-work page was offered for a listed work";
    w->saveHouseDialog()->hide();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    {
        ZelCore::SceneModel model;
        ZelCore::ZelFileAccess reader(model);
        ASSERT_TRUE(reader.readSceneFile(scene.toStdString())) << reader.lastError();
        EXPECT_EQ(model.records.findEntity("20005_2"), nullptr);
    }
    EXPECT_FALSE(w->session()->document().isModified());
    // The listing shows the picture just saved, for this work; no other
    // work came or changed.
    EXPECT_EQ(worksListed(), listedBefore);
    EXPECT_EQ(service().query("SELECT picture, package FROM houses WHERE id = " + id),
              QStringList{"InPlaceTrial.jpg\tInPlaceTrial.zip"});
    EXPECT_FALSE(QFileInfo::exists(houseFolder + "/" + folder + ".jpg"));
    ASSERT_TRUE(QFileInfo::exists(picture));
    EXPECT_EQ(readAll(listedPicture), readAll(picture));
    EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("原地保存的家"))) << w->windowTitle().toStdString();

    // Saved while the service is down: the house is saved here, and the
    // user is told its listing was not updated.
    stopProgramService();
    w->session()->controller()->removeSelectObj({"20002_2"});
    ASSERT_TRUE(saveWithCtrlS(2)) << boxes.join(" | ").toStdString();
    EXPECT_FALSE(w->saveHouseDialog()->isVisible());
    EXPECT_EQ(boxes, (QStringList{QString::fromUtf8("成功保存当前场景!"),
                                  QString::fromUtf8("户型已保存在本地，网上作品尚未更新（无法连接服务器）。"
                                                    "能连接服务器时再保存一次（Ctrl+S），即可更新。")}));
    EXPECT_FALSE(w->session()->document().isModified());
    const QByteArray offline = readAll(picture);
    // The service is back: the next save updates the listing.
    QString error;
    ASSERT_TRUE(restartProgramService(&error)) << error.toStdString();
    ASSERT_TRUE(saveWithCtrlS(1));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_EQ(readAll(listedPicture), readAll(picture));
    EXPECT_FALSE(offline.isEmpty());
    EXPECT_EQ(worksListed(), listedBefore);

    // Opened again: the question about the copy here, and No opens it from
    // its folder; no other folder is made.
    w->session()->close();
    library->show();
    library->backToHome();
    ASSERT_TRUE(waitUntil([&] {
        return runScript(library, "document.querySelector('#house-" + id + "') !== null").toBool();
    }, 30000));
    boxes.clear();
    ASSERT_TRUE(clickUntil(library, id, "打开", opened, QMessageBox::No))
        << "never opened again; boxes: " << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("该户型文件已经存在，是否覆盖？")});
    EXPECT_EQ(QString::fromStdString(engine->getCurrentScene()), folder);
    EXPECT_EQ(QString::fromStdString(engine->getSceneLoader()->records().filePath), scene);
    EXPECT_EQ(downloadFolders(), foldersBefore + QStringList{folder});
    EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2")) << "the copy opened is not the one saved";
    w->session()->close();
    library->hide();
}

// The user declines to save the open scene and opens a listed house whose
// package the service does not have: the failure is reported and the open
// scene is still there, as it was.
TEST_F(HouseLibraryWindowTest, AHouseThatCannotBeFetchedLeavesTheOpenSceneAsItWas)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString id = service().addWork("demo", "demo_nowhere", QString::fromUtf8("不在的家"));
    ASSERT_FALSE(id.isEmpty());
    houseFolder = programFolder + "/Module/House/demo_nowhere";

    Zel::OgreMainWindow* w = signedInWindow();
    ASSERT_NE(w, nullptr);
    ZelCore::OgreEditorSystem* engine = w->engine();
    const QString scene = programFolder + "/Module/House/DemoHouse/DemoHouse.osm";
    w->sceneFiles()->onSceneOpened(scene, QStringLiteral("DemoHouse"));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    // Changed since it was saved (a panel's change): the library asks
    // before it goes on.
    w->session()->document().panelEdited();

    auto* library = qobject_cast<Zel::HouseUnitView*>(w->panel(Zel::ShellPanel::HouseList));
    ASSERT_NE(library, nullptr);
    library->show();
    // The list page again, with the new work on it.
    library->backToHome();
    ASSERT_TRUE(listsWork(library, id)) << "the work is not listed";

    boxes.clear();
    ASSERT_TRUE(clickUntil(library, id, "打开", [&] {
        return boxes.size() >= 2 && !w->transfers()->downloadPump()->isDownloading();
    }, QMessageBox::No)) << "boxes: " << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes.first(), QString::fromUtf8("当前场景未保存！需要保存吗？"));
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("下载失败"))) << boxes.last().toStdString();
    // The open scene stays: its file, its house and its furniture.
    EXPECT_EQ(engine->getSceneLoader()->records().filePath, scene.toStdString());
    EXPECT_EQ(engine->getCurrentScene(), "DemoHouse");
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    EXPECT_FALSE(QFileInfo::exists(houseFolder));
    w->session()->close();
}

// A work whose package's name is taken by a house of the library (a house
// saved under its own folder's name, "TitleTrial.zip", beside a library
// house "TitleTrial") is unpacked into a folder of its own
// ("TitleTrial_2"), its files under the names the package gives them; the
// house of that name stays as it was. Opened, it is that work: titled with
// the work's name, a room's 截图 uploads a picture for the work, and
// 当前户型信息 shows the work.
TEST_F(HouseLibraryWindowTest, AFetchedHouseInAFolderOfItsOwnIsTheListedWork)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString id = listDemoHouseWork("TitleTrial", QString::fromUtf8("标题的家"));
    ASSERT_FALSE(id.isEmpty());
    const QString named = programFolder + "/Module/House/TitleTrial";
    QDir(named).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(named));
    {
        QFile other(named + "/TitleTrial.osm");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("<scene/>") == 8);
    }
    struct RemoveNamed {
        QString folder;
        ~RemoveNamed() { QDir(folder).removeRecursively(); }
    } removeNamed{named};

    Zel::OgreMainWindow* w = signedInWindow();
    ASSERT_NE(w, nullptr);
    ZelCore::OgreEditorSystem* engine = w->engine();
    if (w->session()->isLoading())
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    w->session()->close();
    Zel::HouseUnitView* library = libraryShown(w);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(listsWork(library, id)) << "the work is not listed";

    boxes.clear();
    const std::string before = engine->getCurrentScene();
    ASSERT_TRUE(clickUntil(library, id, "打开", [&] {
        return !engine->getCurrentScene().empty() && engine->getCurrentScene() != before && !w->session()->isLoading()
            && engine->getSceneState() == SCENE_LOADED && !w->transfers()->downloadPump()->isDownloading();
    })) << "never opened; boxes: " << boxes.join(" | ").toStdString();
    const QString folder = QString::fromStdString(engine->getCurrentScene());
    houseFolder = programFolder + "/Module/House/" + folder;
    EXPECT_EQ(folder, QStringLiteral("TitleTrial_2"));
    EXPECT_EQ(QDir(named).entryList(QDir::Files), QStringList{"TitleTrial.osm"}) << "the house of that name was touched";
    EXPECT_EQ(QDir(houseFolder).entryList(QDir::Files, QDir::Name), (QStringList{"DemoHouse.osm", "DemoHouse.zip"}));
    EXPECT_EQ(engine->getSceneLoader()->records().filePath, (houseFolder + "/DemoHouse.osm").toStdString());
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("标题的家"))) << w->windowTitle().toStdString();

    // A picture of a room of the open work goes to the work's pictures.
    boxes.clear();
    EXPECT_TRUE(clickUntil(library, id, QString::fromUtf8("截图:客厅"), [&] {
        return !boxes.isEmpty() && !w->transfers()->uploadDialog()->isRunning();
    })) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("上传完成！")});
    const QString picture = service().dataFolder() + "/UploadFiles/Pic/list/" + id + "/"
        + QString::fromUtf8("TitleTrial_客厅_白色.jpg");
    EXPECT_TRUE(readAll(picture).startsWith("\xff\xd8\xff")) << picture.toStdString();

    // Its information page is the work's.
    ASSERT_TRUE(runScript(library, "Array.from(document.querySelectorAll('a')).find(a => a.textContent == '当前户型信息')"
                                   ".click(); true").toBool());
    const QString shown = "document.querySelector('table.house') ? document.querySelector('table.house').innerText : ''";
    EXPECT_TRUE(waitUntil([&] { return runScript(library, shown).toString().contains(QString::fromUtf8("标题的家")); },
                          30000))
        << runScript(library, "document.body ? document.body.innerText : ''").toString().toStdString();
    library->backToHome();
    w->session()->close();
}

// A work saved through the add-my-work page is listed before its package is
// uploaded. 打开 of such a work does not show the service's "not found" as a
// transfer that arrived (no full bar, no speed): without a copy of the house
// here the user is told its file is not on the service yet and that 上传户型
// puts it there; on the machine that holds the house, its copy opens as
// 本地打开 opens it.
TEST_F(HouseLibraryWindowTest, AListedWorkWithoutItsPackageSaysHowItGetsThereOrOpensTheCopyHeldHere)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    struct Case {
        const char* stem;
        const char* name;
        bool heldHere;
        const char* box;
    };
    const Case cases[] = {
        {"NoPackageTrial", "没有文件的家", false,
         "下载失败：这个作品的户型文件 NoPackageTrial.zip 还没有上传到服务器。"
         "请在保存这个户型的电脑上打开户型列表，点这个作品的“上传户型”把它放到服务器上。"},
        {"HeldTrial", "本机的家", true,
         "服务器上还没有这个作品的户型文件 HeldTrial.zip，现在打开这台电脑上的这个户型。"
         "点这个作品的“上传户型”可以把它放到服务器上。"},
    };
    Zel::OgreMainWindow* w = signedInWindow();
    ASSERT_NE(w, nullptr);
    ZelCore::OgreEditorSystem* engine = w->engine();
    Zel::HttpDownload* download = w->transfers()->downloadDialog();
    ASSERT_NE(download, nullptr);
    auto* library = qobject_cast<Zel::HouseUnitView*>(w->panel(Zel::ShellPanel::HouseList));
    ASSERT_NE(library, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const QString id = service().addWork("demo", c.stem, QString::fromUtf8(c.name));
        ASSERT_FALSE(id.isEmpty());
        houseFolder = programFolder + "/Module/House/" + c.stem;
        QDir(houseFolder).removeRecursively();
        if (c.heldHere) {
            ASSERT_TRUE(QDir().mkpath(houseFolder));
            for (const char* name : {"DemoHouse.osm", "DemoHouse.zip", "DemoHouse.jpg"})
                ASSERT_TRUE(QFile::copy(programFolder + "/Module/House/DemoHouse/" + name, houseFolder + "/" + name));
            // The house this computer holds as the work's copy (a save as
            // made its folder and listed it).
            recordCopy(*w, id, houseFolder + "/DemoHouse.osm", true);
        }
        if (w->session()->isLoading())
            ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
        w->session()->close();
        library->show();
        library->backToHome();
        ASSERT_TRUE(listsWork(library, id)) << "the work is not listed";

        // What the download window shows while the fetch runs and beside
        // the box.
        bool barFilled = false;
        const QMetaObject::Connection watch =
            QObject::connect(download->progressBar(), &QProgressBar::valueChanged, [&](int value) {
                barFilled = barFilled || (value > 0 && value >= download->progressBar()->maximum());
            });
        QStringList besideTheBox;
        boxes.clear();
        const bool ended = clickUntil(library, id, "打开", [&] {
            return boxes.size() >= (c.heldHere ? 2 : 1) && !w->transfers()->downloadPump()->isDownloading()
                && (!c.heldHere || (!w->session()->isLoading() && engine->getSceneState() == SCENE_LOADED));
        }, c.heldHere ? QMessageBox::Yes : QMessageBox::Ok, 60000, [&](QMessageBox* box) {
            if (box->text() == QString::fromUtf8("该户型文件已经存在，是否覆盖？"))
                return;
            besideTheBox << QStringLiteral("visible=%1 speed=%2 bar=%3/%4")
                                .arg(int(download->isVisible()))
                                .arg(download->speedLabel()->text())
                                .arg(download->progressBar()->value())
                                .arg(download->progressBar()->maximum());
        });
        QObject::disconnect(watch);
        ASSERT_TRUE(ended) << "boxes: " << boxes.join(" | ").toStdString();
        // The copy held here is asked about first: Yes fetches the work again.
        const QStringList expected = c.heldHere
            ? QStringList{QString::fromUtf8("该户型文件已经存在，是否覆盖？"), QString::fromUtf8(c.box)}
            : QStringList{QString::fromUtf8(c.box)};
        EXPECT_EQ(boxes, expected);
        EXPECT_FALSE(barFilled) << "the service's answer filled the bar as if the house had arrived";
        ASSERT_EQ(besideTheBox.size(), 1);
        EXPECT_TRUE(besideTheBox[0].startsWith("visible=0 speed= ")) << besideTheBox[0].toStdString();
        if (c.heldHere) {
            EXPECT_EQ(engine->getSceneLoader()->records().filePath, (houseFolder + "/DemoHouse.osm").toStdString());
            EXPECT_EQ(engine->getCurrentScene(), c.stem);
            EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
            EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8(c.name))) << w->windowTitle().toStdString();
        } else {
            EXPECT_TRUE(engine->getSceneLoader()->records().filePath.empty());
            EXPECT_FALSE(QFileInfo::exists(houseFolder)) << "a folder was made for a house that did not come";
        }
        if (c.heldHere)
            w->session()->close();
        QDir(houseFolder).removeRecursively();
    }
}

// The list was loaded, then the service went away: 上传户型 packs the house,
// its upload cannot reach the service, and the user is told which house did
// not go and why; the package made for the upload does not stay behind.
TEST_F(HouseLibraryWindowTest, AHouseUploadedWhileTheServiceIsDownIsNamedInTheMessage)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString id = service().addWork("demo", "demo_uploaddown", QString::fromUtf8("断网的家"));
    ASSERT_FALSE(id.isEmpty());
    houseFolder = programFolder + "/Module/House/demo_uploaddown";
    const QString package = programFolder + "/Module/House/demo_uploaddown.zip";
    ASSERT_TRUE(QDir().mkpath(houseFolder));
    for (const char* name : {"DemoHouse.osm", "DemoHouse.jpg"})
        ASSERT_TRUE(QFile::copy(programFolder + "/Module/House/DemoHouse/" + name, houseFolder + "/" + name)) << name;

    Zel::OgreMainWindow* w = signedInWindow();
    ASSERT_NE(w, nullptr);
    recordCopy(*w, id, houseFolder + "/DemoHouse.osm");
    Zel::HouseUnitView* library = libraryShown(w);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(listsWork(library, id)) << "the work is not listed";

    stopProgramService();
    boxes.clear();
    ASSERT_TRUE(clickUntil(library, id, "上传户型", [&] {
        return !boxes.isEmpty() && !w->transfers()->uploadDialog()->isRunning();
    })) << "nothing was said; boxes: " << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("上传失败：demo_uploaddown.zip（无法连接服务器）")});
    EXPECT_FALSE(w->transfers()->uploadDialog()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(package); }, zeltest::kPatientWaitMs));
    EXPECT_TRUE(QFileInfo::exists(houseFolder + "/DemoHouse.osm")) << "the house itself went";
}

// 我的网站 opens the user's site in the desktop's browser; without one the
// user is told the address, as the sign-in window's links do.
TEST_F(HouseLibraryWindowTest, MySiteOpensInTheBrowserOrTheUserIsToldTheAddress)
{
    Zel::OgreMainWindow* w = signedInWindow();
    ASSERT_NE(w, nullptr);
    Zel::WindowHouseLibrary* host = w->houseLibraryHost();
    ASSERT_NE(host, nullptr);
    Zel::HouseUnitView* library = libraryShown(w);
    ASSERT_NE(library, nullptr);
    const QString click = QStringLiteral("(function(){ const a = Array.from(document.querySelectorAll('a'))"
                                         ".find(a => a.textContent == '我的网站'); if (!a) return false; a.click(); return true; })()");
    ASSERT_TRUE(waitUntil([&] {
        return runScript(library, "Array.from(document.querySelectorAll('a')).some(a => a.textContent == '我的网站')").toBool();
    }, 30000)) << "the list page has no 我的网站";

    const Zel::BrowserOpener saved = host->desktopBrowser;
    for (const bool browser : {true, false}) {
        SCOPED_TRACE(browser ? "with a browser" : "without a browser");
        QList<QUrl> asked;
        host->desktopBrowser = [&](const QUrl& address) {
            asked << address;
            return browser;
        };
        boxes.clear();
        bool clicked = false;
        zeltest::answerModals(
            [&] {
                clicked = runScript(library, click).toBool()
                    && QTest::qWaitFor([&] { return !asked.isEmpty() && (browser || !boxes.isEmpty()); }, 30000);
            },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box)
                    boxes << box->text();
                if (box && !box->buttons().isEmpty())
                    box->buttons().first()->click();
                else
                    modal->close();
            });
        ASSERT_TRUE(clicked) << "boxes: " << boxes.join(" | ").toStdString();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].toString().startsWith(service().serverUrl())) << asked[0].toString().toStdString();
        EXPECT_TRUE(asked[0].toString().endsWith(QStringLiteral("demo"))) << asked[0].toString().toStdString();
        if (browser)
            EXPECT_EQ(boxes, QStringList()) << "no message when the browser opened";
        else
            EXPECT_EQ(boxes, QStringList{QString::fromUtf8("无法打开浏览器，请在浏览器中打开：") + asked[0].toString()});
    }
    host->desktopBrowser = saved;
}

// A work's command links break between links, never inside one ("截图:卫
// 生间" split over two lines).
TEST_F(HouseLibraryWindowTest, AWorksCommandLinksNeverBreakInsideALink)
{
    const QString id = service().addWork("demo", "demo_wraptrial", QString::fromUtf8("换行的家"));
    ASSERT_FALSE(id.isEmpty());
    Zel::OgreMainWindow* w = signedInWindow();
    ASSERT_NE(w, nullptr);
    Zel::HouseUnitView* library = libraryShown(w);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(listsWork(library, id)) << "the work is not listed";
    const QString links = "Array.from(document.querySelectorAll('#house-" + id + " a'))";
    EXPECT_GE(runScript(library, links + ".length").toInt(), 10);
    EXPECT_EQ(runScript(library, links + ".filter(a => a.getClientRects().length != 1).map(a => a.textContent).join(' | ')")
                  .toString(),
              QString());
}
