// Screenshots and the export to a stand-alone viewer, in the signed-in
// window on a copy of the demo house (the export saves the scene first, and
// the demo house itself stays as it was built): the screenshot's picture
// against a frame of the view, the panels brought back also when the
// picture cannot be written; the export's messages, the finished program
// and the skins it records.
#include "FolderFiles.h"
#include "ShellWindowFixture.h"
#include "EnglishWords.h"

#include "EditorSession.h"

#include "CameraPose.h"
#include "EditCommands.h"

#include "CHouseSkin.h"
#include "ExportPlan.h"
#include "HttpUpload.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "SceneFileCommands.h"
#include "PanelContent.h"
#include "PictureCompare.h"
#include "StandInService.h"
#include "TransferCommands.h"
#include "TransferTestSupport.h"
#include "ZelExeResources.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"
#include "SmallDisk.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QStatusBar>
#include <QProgressDialog>
#include <QMessageBox>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>

namespace {

using zeltest::readFile;
using zeltest::folderContents;

// The panels a screenshot hides, in their order.
const Zel::ShellPanel kPanels[] = {
    Zel::ShellPanel::ProductPanel, Zel::ShellPanel::SceneTree,    Zel::ShellPanel::LightList,       Zel::ShellPanel::Properties,
    Zel::ShellPanel::HouseList,    Zel::ShellPanel::RecentSkins,  Zel::ShellPanel::ShoppingList,    Zel::ShellPanel::GraphicsSettings,
    Zel::ShellPanel::SaveHouse,    Zel::ShellPanel::MaterialCopy, Zel::ShellPanel::CustomerService, Zel::ShellPanel::ProductDetail,
    Zel::ShellPanel::WebProducts,
};

// The house library's page asked for a picture of the living room.
struct LivingRoomRequest : Zel::PanelContent {
    QString workId; // the work on the service the picture is for
    Zel::HousePictureRequest housePictureRequest() const override
    {
        return {workId, QString::fromUtf8("客厅"), QString::fromUtf8("米色")};
    }
};

class PictureExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shell = &zeltest::ShellWindow::get();
        if (!shell->startError().isEmpty())
            return;
        // The demo house under a name of its own.
        house = QStringLiteral("ExportTrial%1").arg(::getpid());
        const QDir program(QCoreApplication::applicationDirPath());
        folder = program.filePath(QStringLiteral("Module/House/") + house);
        QDir().mkpath(folder);
        const QString demo = program.filePath(QStringLiteral("Module/House/DemoHouse/"));
        QFile::copy(demo + QStringLiteral("DemoHouse.osm"), folder + QLatin1Char('/') + house + QStringLiteral(".osm"));
        QFile::copy(demo + QStringLiteral("DemoHouse.zip"), folder + QStringLiteral("/DemoHouse.zip"));
    }
    static void TearDownTestSuite() { QDir(folder).removeRecursively(); }

    void SetUp() override
    {
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        ASSERT_TRUE(tmp.isValid());
        w = shell->window();
        engine = w->engine();
        ASSERT_TRUE(QFile::exists(scenePath())) << "the demo library is missing";
        if (engine->getSceneLoader()->records().filePath != scenePath().toStdString())
            openCopy();
        const Zel::SaveFileDialog dialog = [this](QWidget*, const QString& caption, const QString& start,
                                                  const QString& filter) {
            asked << caption + QLatin1Char('|') + start + QLatin1Char('|') + filter;
            return answer;
        };
        w->screenshots()->setSaveFileDialog(dialog);
        w->exporter()->setSaveFileDialog(dialog);
        shell->takeLog();
    }
    void TearDown() override
    {
        if (w) {
            w->screenshots()->setSaveFileDialog(Zel::runSaveFileDialog);
            w->exporter()->setSaveFileDialog(Zel::runSaveFileDialog);
            w->commandHost().setPanelContent(nullptr);
            w->transfers()->setDeleteUploadedThumb(false);
        }
    }

    static QString scenePath() { return folder + QLatin1Char('/') + house + QStringLiteral(".osm"); }

    void openCopy()
    {
        ASSERT_TRUE(w->session()->open(scenePath()));
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
        ASSERT_EQ(engine->getCurrentScene(), house.toStdString());
        ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    }

    // Runs a command; every message box is answered with OK. Their texts.
    QStringList runAnswering(const std::function<void()>& command)
    {
        QStringList texts;
        zeltest::answerModals(command, [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                texts << box->text();
            modal->close();
        });
        return texts;
    }

    // Runs a command; a question gets `button` (else OK). Their texts.
    QStringList runAnsweringWith(const std::function<void()>& command, QMessageBox::StandardButton button)
    {
        return zeltest::answerBoxesWith(command, button);
    }

    // The view as it shows now, read back from the render window.
    QImage viewFrame()
    {
        w->view()->renderFrame();
        return zeltest::targetPicture(engine->getOgreRenderWindow());
    }

    // Shows the panels whose bit is set, hides the others.
    void arrangePanels(unsigned shownBits)
    {
        for (std::size_t i = 0; i < std::size(kPanels); ++i)
            if (QWidget* p = w->panel(kPanels[i]))
                p->setVisible(shownBits & (1u << i));
    }
    unsigned panelBits() const
    {
        unsigned bits = 0;
        for (std::size_t i = 0; i < std::size(kPanels); ++i)
            if (QWidget* p = w->panel(kPanels[i]))
                bits |= p->isVisible() ? 1u << i : 0u;
        return bits;
    }
    bool anyToolButtonShown() const
    {
        for (Zel::QImageButtonP* b : w->ui().toolButtons)
            if (b->isVisible())
                return true;
        return false;
    }

    // The stand-in service started with the host's user signed in, a work
    // of that user's named `work` for the house, which the living room's
    // request names (the window's panels answer with it), and an upload
    // window of the host's.
    struct RoomService {
        StandInService service;
        RecordingHost host;
        LivingRoomRequest request;
        std::unique_ptr<Zel::HttpUpload> upload;
    };
    void startRoomService(RoomService& room, const char* work)
    {
        QString error;
        // The service takes uploads for its own users only.
        ASSERT_TRUE(room.service.addUser(room.host.user, QStringLiteral("secret1"), 10, &error)) << error.toStdString();
        ASSERT_TRUE(room.service.start(&error)) << error.toStdString();
        room.host.server = room.service.serverUrl();
        room.host.session = room.service.sessionOf(room.host.user);
        ASSERT_FALSE(room.host.session.isEmpty()) << "the user could not sign in";
        room.request.workId = room.service.addWork(room.host.user, house, QString::fromUtf8(work));
        ASSERT_FALSE(room.request.workId.isEmpty());
        w->commandHost().setPanelContent(&room.request);
        room.upload = std::make_unique<Zel::HttpUpload>(&room.host, w);
    }

    // Requests a screenshot and lets the frames run until it is taken.
    bool takeScreenshot()
    {
        w->action(QStringLiteral("printScreenAction"))->trigger();
        return QTest::qWaitFor([&] { return !w->screenshots()->screenshotPending(); }, zeltest::kPatientWaitMs);
    }

    static zeltest::ShellWindow* shell;
    static QString house;
    static QString folder;
    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    QTemporaryDir tmp;
    QString answer;
    QStringList asked;
};

zeltest::ShellWindow* PictureExportTest::shell = nullptr;
QString PictureExportTest::house;
QString PictureExportTest::folder;

} // namespace

TEST_F(PictureExportTest, ScreenshotIsTheViewWithEveryPanelBackAsItWas)
{
    // Some panels shown, some hidden.
    const unsigned shown = 0b0000000001011;   // product panel, scene tree, property panel
    arrangePanels(shown);
    ASSERT_EQ(panelBits(), shown);
    answer = tmp.filePath(QStringLiteral("shot.png"));
    {
        QFile old(answer);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older picture");
    }

    w->action(QStringLiteral("printScreenAction"))->trigger();
    // The request hides everything at once and leaves the picture to the frame.
    EXPECT_TRUE(w->screenshots()->screenshotPending());
    EXPECT_EQ(panelBits(), 0u);
    EXPECT_FALSE(anyToolButtonShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->screenshots()->screenshotPending(); }, zeltest::kPatientWaitMs));

    EXPECT_EQ(asked, QStringList{QString::fromUtf8("截图保存|.|截图保存 (*.png)")});
    const QByteArray bytes = readFile(answer);
    ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << "a .png file holds a PNG picture";
    EXPECT_EQ(w->statusBar()->currentMessage(),
              QString::fromUtf8("截图已保存到 ") + QDir::toNativeSeparators(answer));
    QImage shot;
    ASSERT_TRUE(shot.loadFromData(bytes, "PNG"));
    Ogre::RenderWindow* window = engine->getOgreRenderWindow();
    EXPECT_EQ(shot.size(), QSize(static_cast<int>(window->getWidth()), static_cast<int>(window->getHeight())));
    const QImage frame = viewFrame();
    shot = shot.convertToFormat(QImage::Format_RGB888);
    EXPECT_GT(zeltest::greySpread(frame), 10.0) << "the view shows nothing to compare";
    EXPECT_LT(zeltest::meanDifference(shot, frame), 4.0) << "the picture is not the view's frame";
    QDir().mkpath(QString::fromUtf8(ZEL_TEST_BUILD_DIR) + QStringLiteral("/gallery"));
    shot.save(QString::fromUtf8(ZEL_TEST_BUILD_DIR) + QStringLiteral("/gallery/screenshot_demo_house.png"));

    EXPECT_EQ(panelBits(), shown);
    EXPECT_TRUE(anyToolButtonShown());
    EXPECT_FALSE(QFileInfo::exists(w->screenshots()->screenshotPath())) << "the temporary picture stayed";
    EXPECT_EQ(w->screenshots()->screenshotPath(),
              QCoreApplication::applicationDirPath() + QLatin1Char('/') + house + QStringLiteral(".jpg"));

    // Cancelled: nothing saved, the temporary picture gone all the same.
    answer.clear();
    QFile::remove(tmp.filePath(QStringLiteral("shot.png")));
    arrangePanels(0b1000000000100);   // light list and web shop
    ASSERT_TRUE(takeScreenshot());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(panelBits(), 0b1000000000100u);
    EXPECT_FALSE(QFileInfo::exists(w->screenshots()->screenshotPath()));
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    arrangePanels(0);
}

TEST_F(PictureExportTest, TheSavedScreenshotIsInTheFormatItsNameSays)
{
    struct Case {
        const char* chosen;
        const char* saved;
        QByteArray magic;
    };
    const Case cases[] = {
        {"a.png", "a.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"b.PNG", "b.PNG", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"c.jpg", "c.jpg", QByteArray("\xff\xd8\xff", 3)},
        {"d.jpeg", "d.jpeg", QByteArray("\xff\xd8\xff", 3)},
        {"e", "e.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"f.txt", "f.txt.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
    };
    for (const Case& c : cases) {
        answer = tmp.filePath(QString::fromLatin1(c.chosen));
        const QString saved = tmp.filePath(QString::fromLatin1(c.saved));
        ASSERT_TRUE(takeScreenshot()) << c.chosen;
        EXPECT_TRUE(readFile(saved).startsWith(c.magic)) << c.chosen << " saved as " << c.saved;
        EXPECT_FALSE(QImage(saved).isNull()) << c.saved;
        EXPECT_EQ(w->statusBar()->currentMessage(),
                  QString::fromUtf8("截图已保存到 ") + QDir::toNativeSeparators(saved));
    }
    // A folder that cannot be written, a full disk and a read-only one: the
    // user is told why, nothing claims success, and a picture saved there
    // before stays as it was.
    enum class Place { Missing, Full, ReadOnly };
    const struct {
        const char* what;
        Place place;
        const char* why;
    } places[] = {
        {"missing folder", Place::Missing, "文件夹不存在或无法写入"},
        {"full disk", Place::Full, "磁盘已满"},
        {"read-only disk", Place::ReadOnly, "文件夹无法写入"},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        w->statusBar()->clearMessage();
        std::unique_ptr<zeltest::SmallDisk> disk;
        QByteArray before;
        if (place.place == Place::Missing) {
            answer = tmp.filePath(QStringLiteral("missing/folder/g.png"));
        } else {
            disk = std::make_unique<zeltest::SmallDisk>(QFile::encodeName(tmp.filePath(QStringLiteral("disk"))).toStdString(),
                                                        64);
            ASSERT_TRUE(disk->mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
            answer = tmp.filePath(QStringLiteral("disk/g.png"));
            before = "an earlier picture";
            QFile earlier(answer);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write(before) == before.size());
            earlier.close();
            ASSERT_TRUE(place.place == Place::Full ? disk->fill() : disk->makeReadOnly());
        }
        QStringList told;
        zeltest::answerModals([&] { ASSERT_TRUE(takeScreenshot()); }, [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                told << box->text();
            modal->close();
        });
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front().startsWith(QString::fromUtf8("截图保存失败："))) << told.front().toStdString();
        EXPECT_TRUE(told.front().contains(QString::fromUtf8(place.why))) << told.front().toStdString();
        // Why, in Chinese; Qt's and the system's own words for it are in the log.
        EXPECT_EQ(zeltest::englishWordsIn(QString(told.front()).remove(QDir::toNativeSeparators(answer))),
                  QStringList())
            << told.front().toStdString();
        EXPECT_FALSE(shell->takeLog().filter(QStringLiteral("g.png was not written")).isEmpty());
        EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
        EXPECT_EQ(readFile(answer), before);
    }
}

TEST_F(PictureExportTest, PanelsComeBackWhenThePictureCannotBeWritten)
{
    const unsigned shown = 0b0100000010001;   // product panel, graphics settings, product detail
    arrangePanels(shown);
    // A folder where the picture would go.
    ASSERT_TRUE(QDir().mkpath(w->screenshots()->screenshotPath()));
    answer = tmp.filePath(QStringLiteral("never.png"));
    const bool taken = takeScreenshot();
    QDir().rmdir(w->screenshots()->screenshotPath());
    ASSERT_TRUE(taken);
    EXPECT_EQ(panelBits(), shown);
    EXPECT_TRUE(anyToolButtonShown());
    EXPECT_TRUE(asked.isEmpty()) << "no name is asked for a picture that was not taken";
    EXPECT_FALSE(QFileInfo::exists(answer));
    EXPECT_FALSE(shell->takeLog().filter(QStringLiteral("screenshot could not be written")).isEmpty());
    arrangePanels(0);
}

TEST_F(PictureExportTest, AScreenshotTheHouseLibraryAskedForIsUploadedToTheService)
{
    // The screenshot is for a work of the user's, listed with the house's
    // package.
    RoomService room;
    startRoomService(room, "客厅的家");
    ASSERT_FALSE(HasFatalFailure());
    StandInService& service = room.service;
    const LivingRoomRequest& request = room.request;
    Zel::HttpUpload& upload = *room.upload;
    Zel::HttpUpload* placeholder = w->screenshots()->uploadWindow();
    w->screenshots()->setUploadWindow(&upload);
    const unsigned shown = 0b0000000100110;   // scene tree, light list, recent skins
    arrangePanels(shown);

    BoxAnswerer boxes;
    w->transfers()->setDeleteUploadedThumb(true);
    answer = tmp.filePath(QStringLiteral("never.png"));
    const bool taken = takeScreenshot();
    const bool ended = taken && QTest::qWaitFor([&] { return !upload.isRunning() && !boxes.texts.isEmpty(); }, 30000);
    w->screenshots()->setUploadWindow(placeholder);
    ASSERT_TRUE(taken);
    ASSERT_TRUE(ended) << "the upload did not end";

    EXPECT_TRUE(asked.isEmpty()) << "an uploaded screenshot asks for no file name";
    EXPECT_EQ(panelBits(), shown);
    EXPECT_TRUE(anyToolButtonShown());
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("上传完成！")});
    // The picture is in the service's folder of the work, under the name of
    // its package, the room and the colour.
    const QByteArray stored = readFile(service.dataFolder() + QStringLiteral("/UploadFiles/Pic/list/") + request.workId
                                       + QLatin1Char('/') + house + QString::fromUtf8("_客厅_米色.jpg"));
    EXPECT_TRUE(stored.startsWith("\xff\xd8\xff")) << stored.size();
    EXPECT_EQ(stored, readFile(w->screenshots()->screenshotPath()));
    // The window is not yet the upload's host, which removes the picture once
    // it is sent: this test does.
    QFile::remove(w->screenshots()->screenshotPath());

    // With the service gone the upload fails; the panels are back all the same.
    service.stop();
    arrangePanels(shown);
    w->screenshots()->setUploadWindow(&upload);
    w->transfers()->setDeleteUploadedThumb(true);
    const bool takenAgain = takeScreenshot();
    const bool failed = takenAgain && QTest::qWaitFor([&] { return !upload.isRunning(); }, 30000);
    w->screenshots()->setUploadWindow(placeholder);
    ASSERT_TRUE(takenAgain);
    ASSERT_TRUE(failed);
    // The user is told which picture did not go and why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 2; }, zeltest::kPatientWaitMs)) << boxes.texts.join(" | ").toStdString();
    EXPECT_EQ(boxes.texts.last(), QString::fromUtf8("上传失败：") + house + QString::fromUtf8(".jpg（无法连接服务器）"));
    EXPECT_FALSE(upload.isVisible());
    EXPECT_EQ(panelBits(), shown);
    EXPECT_TRUE(anyToolButtonShown());
    QFile::remove(w->screenshots()->screenshotPath());
}

// The picture of a room the house library asks for (截图:客厅) is the scene
// as the house picture shows it, without the editor's marks: neither the
// selected chair's box and gizmo nor the lights' markers, which the view
// shows meanwhile.
TEST_F(PictureExportTest, ARoomPictureForTheHouseLibraryLeavesOutTheEditorsMarks)
{
    RoomService room;
    startRoomService(room, "有标记的家");
    ASSERT_FALSE(HasFatalFailure());
    Zel::HttpUpload& upload = *room.upload;
    Zel::HttpUpload* placeholder = w->screenshots()->uploadWindow();
    arrangePanels(0);

    // From the room's front corner, the chair at the table's end and the
    // ceiling light's marker in sight.
    Ogre::Camera* camera = engine->getOgreCamera();
    if (Ogre::SceneNode* node = camera->getParentSceneNode()) {
        node->setPosition(Ogre::Vector3::ZERO);
        node->setOrientation(Ogre::Quaternion::IDENTITY);
    }
    ZelCore::setCameraPosition(camera, Ogre::Vector3(-2.4f, 1.7f, 2.3f));
    ZelCore::lookCameraAt(camera, Ogre::Vector3(0.0f, 1.4f, 0.2f));
    ZelCore::OperateObject* ctl = w->session()->controller();
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    ASSERT_TRUE(scene->hasEntity("light_2"));
    Ogre::Entity* marker = scene->getEntity("light_2");
    ctl->selectObjects({});
    marker->setVisible(false);
    const QImage plain = viewFrame();
    marker->setVisible(true);
    ctl->selectObjects({"20002_2"});
    w->editCommands()->setToolMove();
    const QImage marked = viewFrame();
    const int marks = zeltest::clearlyChanged(plain, marked);
    ASSERT_GT(marks, 300) << "the view shows no marks to leave out";

    BoxAnswerer boxes;
    w->screenshots()->setUploadWindow(&upload);
    w->transfers()->setDeleteUploadedThumb(true);
    const bool taken = takeScreenshot();
    const bool ended = taken && QTest::qWaitFor([&] { return !upload.isRunning() && !boxes.texts.isEmpty(); }, 30000);
    w->screenshots()->setUploadWindow(placeholder);
    ASSERT_TRUE(taken);
    ASSERT_TRUE(ended) << "the upload did not end";
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8("上传完成！")});
    QFile::remove(w->screenshots()->screenshotPath());

    QImage picture;
    ASSERT_TRUE(picture.loadFromData(readFile(room.service.dataFolder() + QStringLiteral("/UploadFiles/Pic/list/")
                                              + room.request.workId + QLatin1Char('/') + house
                                              + QString::fromUtf8("_客厅_米色.jpg"))));
    const QString gallery = QString::fromUtf8(ZEL_TEST_BUILD_DIR) + QStringLiteral("/gallery/");
    QDir().mkpath(gallery);
    picture.save(gallery + QStringLiteral("room_picture_without_marks.png"));
    marked.save(gallery + QStringLiteral("room_picture_view_with_marks.png"));
    const zeltest::SameFraming plainPart = zeltest::sameFraming(plain, picture);
    const zeltest::SameFraming markedPart = zeltest::sameFraming(marked, picture);
    const int framedMarks = zeltest::clearlyChanged(plainPart.view, markedPart.view);
    ASSERT_GT(framedMarks, 100) << "the part the picture shows has no marks to leave out";
    EXPECT_LT(zeltest::marksShown(plainPart.view, markedPart.view, plainPart.picture), framedMarks / 10)
        << "the room picture shows the editor's marks";
    EXPECT_LT(zeltest::meanDifference(plainPart.view, plainPart.picture), 12.0)
        << "the room picture does not show the view's scene";

    // The view shows its marks again.
    EXPECT_EQ(ctl->getAllSelVector(), std::vector<std::string>{"20002_2"});
    EXPECT_TRUE(marker->isVisible());
    EXPECT_GT(zeltest::marksShown(plain, marked, viewFrame()), marks / 2) << "the marks did not come back";
    w->editCommands()->setToolSelect();
    ctl->selectObjects({});
}

TEST_F(PictureExportTest, ExportMakesAProgramWithTheSceneItsFilesAndTheIndex)
{
    // A changed floor: the export records the skins as "tempSkin" in the
    // scene it packs.
    ZelCore::CHouseSkin* skins = engine->getHouseSkin();
    ASSERT_TRUE(skins->saveChangePic("house_house", "DemoOakFloor.jpg", 0));
    const std::vector<std::string> aliases = skins->getSkinAlias();
    const std::string currentSkin = skins->getCurrentSkinName();
    const QByteArray before = readFile(scenePath());
    ASSERT_FALSE(before.contains("tempSkin"));
    answer = tmp.filePath(QStringLiteral("Villa.exe"));

    const QStringList boxes = runAnswering([&] { w->exporter()->exportSceneToExe(); });
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功导出!")});
    // The export is a Linux program: the filter names it, and asks for no
    // extension of Windows.
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("导出场景|.|Linux 可执行程序 (*)")});
    EXPECT_FALSE(w->exporter()->progress()->isVisible());
    EXPECT_EQ(w->exporter()->progress()->value(), 100);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Villa.exe")});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(answer).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    // The open scene's skins and its file are as they were.
    EXPECT_EQ(skins->getSkinAlias(), aliases);
    EXPECT_EQ(skins->getCurrentSkinName(), currentSkin);
    EXPECT_EQ(readFile(scenePath()), before);

    ZelPlatform::ExeResourceFile program;
    std::string error;
    ASSERT_TRUE(program.open(QFile::encodeName(answer).toStdString(), &error)) << error;
    EXPECT_TRUE(readFile(answer).startsWith(readFile(QStringLiteral("Velmoor.dat")).left(4096)));
    std::string bytes;
    const ZelPlatform::ExeResource* osm = program.find("OSM", 30003);
    ASSERT_NE(osm, nullptr);
    ASSERT_TRUE(program.read(*osm, bytes, &error));
    const QByteArray packed = QByteArray::fromStdString(bytes);
    EXPECT_TRUE(packed.contains("tempSkin")) << "the packed scene lacks its current skins";
    EXPECT_TRUE(packed.contains("DemoOakFloor.jpg"));
    const ZelPlatform::ExeResource* index = program.find("DAT", 60000);
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(program.read(*index, bytes, &error));
    EXPECT_TRUE(QByteArray::fromStdString(bytes).startsWith("50000-DemoHouse.zip\r\n50001-20001.zip\r\n")) << bytes;
    // The house's own package comes from the house's folder, byte for byte.
    const ZelPlatform::ExeResource* package = program.find("ZIP", 50000);
    ASSERT_NE(package, nullptr);
    ASSERT_TRUE(program.read(*package, bytes, &error));
    EXPECT_EQ(QByteArray::fromStdString(bytes), readFile(folder + QStringLiteral("/DemoHouse.zip")));
}

// An export packs the scene as it stands and changes none of the user's
// files: after an edit, an export and a close without saving, the house's
// folder is as it was before the edit.
TEST_F(PictureExportTest, AnExportAfterAnEditThenNotSavingLeavesTheSceneFileAsItWas)
{
    const QMap<QString, QByteArray> houseBefore = folderContents(folder);
    const QByteArray before = readFile(scenePath());
    ASSERT_TRUE(before.contains("\"20005_2\"")) << "the demo house has no chair 20005_2";
    // The edit: a chair deleted (an undo step) and a floor changed.
    ZelCore::OperateObject* controller = w->session()->controller();
    ASSERT_NE(controller, nullptr);
    controller->removeSelectObj({"20005_2"});
    ASSERT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2"));
    ASSERT_TRUE(engine->getHouseSkin()->saveChangePic("house_house", "DemoOakFloor.jpg", 0));
    ASSERT_TRUE(w->session()->document().isModified());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    w->exporter()->setWorkPlace(work.path());
    answer = tmp.filePath(QStringLiteral("Edited.exe"));

    EXPECT_EQ(runAnswering([&] { w->exporter()->exportSceneToExe(); }), QStringList{QString::fromUtf8("成功导出!")});
    w->exporter()->setWorkPlace(QString());
    EXPECT_EQ(folderContents(folder), houseBefore);
    EXPECT_TRUE(w->session()->document().isModified()) << "the export counted as a save";
    // What the export wrote for itself is gone.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The program holds the scene as it stands: without the chair.
    ZelPlatform::ExeResourceFile program;
    std::string error;
    ASSERT_TRUE(program.open(QFile::encodeName(answer).toStdString(), &error)) << error;
    const ZelPlatform::ExeResource* osm = program.find("OSM", 30003);
    ASSERT_NE(osm, nullptr);
    std::string bytes;
    ASSERT_TRUE(program.read(*osm, bytes, &error));
    EXPECT_FALSE(QByteArray::fromStdString(bytes).contains("\"20005_2\""));

    // 不保存: the scene file holds none of the declined edits.
    const QStringList boxes = runAnsweringWith([&] { w->sceneFiles()->closeScene(); }, QMessageBox::No);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("当前场景未保存！需要保存吗？")});
    EXPECT_EQ(engine->getSceneLoader()->records().filePath, "");
    EXPECT_EQ(readFile(scenePath()), before);
    EXPECT_EQ(folderContents(folder), houseBefore);
}

// A part that cannot be written stops the export with a message that names
// it (the detail goes to the log); nothing is reported as exported and no
// program is left under the chosen name.
TEST_F(PictureExportTest, AnExportThatCannotWriteAPartStopsAndNamesIt)
{
    const QString package = folder + QStringLiteral("/DemoHouse.zip");
    const QByteArray kept = readFile(package);
    const QString notAFolder = tmp.filePath(QStringLiteral("plain-file"));
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a file where the export's folder would go");
    }
    const QString outFolder = tmp.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outFolder));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString target;
        QString message;
        QString logged;
    };
    const Case cases[] = {
        {"no place for the export's own folder", [&] { w->exporter()->setWorkPlace(notAFolder); },
         outFolder + QStringLiteral("/NoPlace.exe"),
         QString::fromUtf8("无法写入，请于管理员联系！\n出错的部分：临时文件夹 ") + notAFolder, notAFolder},
        {"the program's folder missing", [] {}, tmp.filePath(QStringLiteral("nowhere/Missing.exe")),
         QString::fromUtf8("文件丢失，请与管理员联系！\n出错的部分：导出的程序 ") + tmp.filePath(QStringLiteral("nowhere/Missing.exe")),
         QStringLiteral("nowhere")},
        {"the house package gone", [&] { ASSERT_TRUE(QFile::remove(package)); },
         outFolder + QStringLiteral("/Broken.exe"),
         QString::fromUtf8("无法写入，请于管理员联系！\n出错的部分：模型包 DemoHouse.zip"), QStringLiteral("DemoHouse.zip")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray sceneBefore = readFile(scenePath());
        c.arrange();
        answer = c.target;
        shell->takeLog();
        const QStringList boxes = runAnswering([&] { w->exporter()->exportSceneToExe(); });
        w->exporter()->setWorkPlace(QString());
        if (!QFile::exists(package)) {
            QFile restore(package);
            ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
            restore.write(kept);
        }
        EXPECT_EQ(boxes, QStringList{c.message});
        EXPECT_FALSE(w->exporter()->progress()->isVisible());
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_TRUE(QDir(outFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        const QStringList log = shell->takeLog();
        EXPECT_FALSE(log.filter(QStringLiteral("export to")).filter(c.logged).isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(readFile(scenePath()), sceneBefore);
    }
}

TEST_F(PictureExportTest, ExportRefusalsLeaveNoProgram)
{
    // Cancelled: nothing written, nothing said.
    answer.clear();
    EXPECT_TRUE(runAnswering([&] { w->exporter()->exportSceneToExe(); }).isEmpty());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // While the view is busy, nothing at all.
    answer = tmp.filePath(QStringLiteral("Busy.exe"));
    w->view()->setBusy(true);
    EXPECT_TRUE(runAnswering([&] { w->exporter()->exportSceneToExe(); }).isEmpty());
    w->view()->setBusy(false);
    EXPECT_EQ(asked.size(), 1);

    // No scene file: said so before any dialog.
    ASSERT_TRUE(w->session()->close());
    asked.clear();
    EXPECT_EQ(runAnswering([&] { w->exporter()->exportSceneToExe(); }), QStringList{QString::fromUtf8("未打开任何场景！")});
    EXPECT_TRUE(asked.isEmpty());
    openCopy();
}
