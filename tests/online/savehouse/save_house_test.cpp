// The save-house dialog in a real QtWebEngine view on the real stand-in
// service, on an engine that never starts OGRE: the add-my-work page has
// its name field focused and Enter submits it; the page's report runs the
// save of the mode the window set (in place, save as with the house moved
// to a new folder, a generated house), and every failure leaves the files
// and the engine's names as they were.
#include "CMyWebBrowser.h"
#include "OgreEditorSystem.h"
#include "PageScript.h"
#include "SaveHouseHost.h"
#include "SaveHouseInfoView.h"
#include "SceneSession.h"
#include "StandInService.h"
#include "TransferTestSupport.h"
#include "ViewTestSupport.h"
#include "ZelFileAccess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <functional>
#include <map>
#include <memory>

namespace {

struct SaveHost : Zel::SaveHouseHost {
    QTemporaryDir program;
    QString server;
    ZelCore::OgreEditorSystem* engineUnderTest = nullptr;
    QString listed;
    bool open = false;
    QStringList titles;
    QList<QPair<bool, QString>> skinSaves;
    QStringList notes;
    bool skinAnswer = true;
    QList<QPair<QString, QString>> exports;
    bool exportAnswer = true;
    QList<QStringList> packageMoves;
    QStringList errors, logs;

    QString serverUrl() const override { return server; }
    QString userName() const override { return QStringLiteral("alice"); }
    QString programFolder() const override { return program.path(); }
    QString listedHouseFileName() const override { return listed; }
    ZelCore::OgreEditorSystem* engine() const override { return engineUnderTest; }
    void setSceneOpen(bool on) override { open = on; }
    void setSceneTitle(const QString& name) override { titles << name; }
    bool saveSkin(bool ask, const QString& path, const QString& note) override
    {
        skinSaves.append({ask, path});
        notes << note;
        return skinAnswer;
    }
    bool exportGeneratedHouse(const QString& name, const QString& zip) override
    {
        exports.append({name, zip});
        if (!exportAnswer)
            return false;
        QFile file(zip);
        return file.open(QIODevice::WriteOnly) && file.write("package") == 7;
    }
    void removeHouseEntities(const std::vector<std::string>&,
                             std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>&) override
    {
    }
    bool movePackage(const std::string& group, const std::string& from, const std::string& to, std::string*) override
    {
        packageMoves.append({QString::fromStdString(group), QString::fromStdString(from), QString::fromStdString(to)});
        return true;
    }
    bool createHouseEntity(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return false;
    }
    void restoreEffects(const std::string&, const std::vector<ZelCore::ZelEntityEffect>&) override {}
    void registerEntitySkins(const std::map<std::string, std::vector<ZelCore::ZelEntityEffect>>&) override {}
    void reportError(const QString& text) override { errors << text; }
    void logLine(const QString& line) override { logs << line; }

    QString house(const QString& name) const { return program.path() + "/Module/House/" + name; }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

class SaveHouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(service.addUser("alice", "secret1", 20, &error)) << error.toStdString();
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        host.server = service.serverUrl();
        session = std::make_unique<Zel::SceneSession>(&porter);
        engine = &session->engine();
        host.engineUnderTest = engine;
        dialog = std::make_unique<Zel::SaveHouseInfoView>(host);
    }

    ZelCore::ZelFileAccess& scene() { return *engine->getSceneLoader(); }

    // The house "Old" with its scene "H.osm", package, pictures and a note.
    void makeOldHouse()
    {
        writeFile(host.house("Old") + "/H.zip", "old package");
        writeFile(host.house("Old") + "/H.osm",
                  "<oe_scene verison=\"1.0\"><resourcesgroup><resource name=\"H.zip\" path=\"Module/House/Old/\">"
                  "<entity name=\"house_house\" mesh=\"H.mesh\"/></resource></resourcesgroup></oe_scene>");
        writeFile(host.house("Old") + "/Old.jpg", "house picture");
        writeFile(host.house("Old") + "/Old_blue.jpg", "blue scheme");
        writeFile(host.house("Old") + "/notes.txt", "not a picture");
        scene().records().filePath = (host.house("Old") + "/H.osm").toStdString();
        scene().records().sceneName = "H";
        engine->setCurrentScene("Old");
    }

    QVariant runScript(const QString& script) { return runPageScript(dialog->browser(), script, 10000); }

    // Opens the page for `name` and waits until its form is there.
    void openPage(const QString& name)
    {
        dialog->loadAddWorkPage(name);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return runScript("document.getElementById('name') !== null").toBool(); }, 30000))
            << "the add-my-work page never showed its form";
    }

    // Fills in the house name and submits the form as the page's own
    // button would.
    void submit(const QString& name)
    {
        runScript(QStringLiteral("document.getElementById('name').value = '%1'; "
                                 "document.getElementById('save').click(); true")
                      .arg(name));
    }

    // A save as to "alice_0314153000" under the work name 新家 that must
    // fail: it ends with one error and no skin save.
    void expectSaveAsRefused()
    {
        dialog->saveAsMode = true;
        openPage(QStringLiteral("alice_0314153000"));
        submit(QString::fromUtf8("新家"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.errors.isEmpty() || !host.skinSaves.isEmpty(); }, 30000));
        EXPECT_EQ(host.errors.size(), 1);
        EXPECT_TRUE(host.skinSaves.isEmpty());
    }

    zeltest::TestPorter porter;
    StandInService service;
    SaveHost host;
    std::unique_ptr<Zel::SceneSession> session;
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::SaveHouseInfoView> dialog;
};

TEST_F(SaveHouseTest, TheNameFieldHasFocusAndEnterSavesTheOpenHouseInPlace)
{
    makeOldHouse();
    const auto before = fileBytesBelow(host.house("Old"));
    host.listed = QStringLiteral("alice_0101.zip");
    EXPECT_EQ(dialog->savedHouseName(), QString::fromUtf8("未命名场景"));
    // The 3D view's window has the keyboard when the dialog opens.
    QWidget mainWindow;
    mainWindow.show();
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    openPage(QStringLiteral("Old"));
    EXPECT_EQ(dialog->pageAddress(), service.serverUrl()
                                         + "softapp/works_x/AddMywork?UserName=alice&housepic=Old.jpg"
                                           "&housename=alice_0101.zip");
    EXPECT_EQ(dialog->saveAsName(), QString()) << "only a save as names a new house";
    EXPECT_EQ(runScript("document.activeElement ? document.activeElement.id : ''").toString(), QStringLiteral("name"));
    EXPECT_TRUE(host.skinSaves.isEmpty()) << "loading the page saves nothing";

    // Typed where the keyboard is, then Enter: the dialog took it.
    QWidget* keys = dialog->browser()->view()->focusProxy();
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->isActiveWindow() && QApplication::focusWidget() == keys; }, 15000))
        << "the dialog did not take the keyboard: active " << dialog->isActiveWindow() << ", keyboard at "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    QTest::keyClicks(keys, QStringLiteral("Flat 1"));
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.skinSaves.isEmpty(); }, 30000)) << "the page never reported";

    EXPECT_EQ(host.skinSaves, (QList<QPair<bool, QString>>{{false, QString()}}));
    EXPECT_TRUE(host.open);
    EXPECT_EQ(host.titles, QStringList{QStringLiteral("Flat 1")});
    EXPECT_EQ(dialog->savedHouseName(), QStringLiteral("Flat 1"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->sceneFileName(), QString());
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();
    // The work is recorded with its picture; the house keeps its files.
    EXPECT_EQ(service.query("SELECT name, picture, package FROM houses"),
              QStringList{QStringLiteral("Flat 1\tOld.jpg\tOld.zip")});
    EXPECT_EQ(scene().records().filePath, (host.house("Old") + "/H.osm").toStdString());
    EXPECT_EQ(engine->getCurrentScene(), "Old");
    EXPECT_EQ(fileBytesBelow(host.house("Old")), before);
}

TEST_F(SaveHouseTest, ClosingTheDialogBeforeThePageReportsSavesNothing)
{
    makeOldHouse();
    dialog->saveAsMode = true;
    dialog->generatedHouseMode = true;
    openPage(QStringLiteral("alice_0314153000"));
    dialog->closeButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    // Another page of the service loads meanwhile: no report, no save.
    dialog->browser()->navigate(service.serverUrl() + "softapp/home_x/fam?UserName=alice#list");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->browser()->currentAddress().fragment() == "list"; }, 10000));
    EXPECT_TRUE(host.skinSaves.isEmpty());
    EXPECT_TRUE(host.exports.isEmpty());
    EXPECT_TRUE(dialog->saveAsMode);
    EXPECT_TRUE(dialog->generatedHouseMode);
    EXPECT_FALSE(QFileInfo::exists(host.house("alice_0314153000")));
}

TEST_F(SaveHouseTest, SaveAsCopiesTheHouseIntoTheNewFolderAndLeavesTheOldOneAlone)
{
    makeOldHouse();
    const auto before = fileBytesBelow(host.house("Old"));
    dialog->saveAsMode = true;
    openPage(QStringLiteral("alice_0314153000"));
    EXPECT_EQ(dialog->saveAsName(), QStringLiteral("alice_0314153000"));
    submit(QString::fromUtf8("新家"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.skinSaves.isEmpty() || !host.errors.isEmpty(); }, 30000));
    ASSERT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();

    const QString copy = host.house("alice_0314153000");
    const auto copied = fileBytesBelow(copy);
    std::map<QString, QByteArray> expected{{"H.zip", "old package"},
                                           {"H.osm", before.at("H.osm")},
                                           {"alice_0314153000.jpg", "house picture"},
                                           {"alice_0314153000_blue.jpg", "blue scheme"}};
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(fileBytesBelow(host.house("Old")), before);
    // The engine points at the copy; the skin save writes the copied scene.
    EXPECT_EQ(scene().records().filePath, (copy + "/H.osm").toStdString());
    EXPECT_EQ(scene().records().sceneName, "H");
    EXPECT_EQ(engine->getCurrentScene(), "alice_0314153000");
    EXPECT_TRUE(engine->isDownloaded("H.zip"));
    EXPECT_EQ(host.skinSaves, (QList<QPair<bool, QString>>{{false, copy + "/H.osm"}}));
    EXPECT_EQ(host.packageMoves,
              (QList<QStringList>{{"H", "Module/House/Old/H.zip", "Module/House/alice_0314153000/H.zip"}}));
    EXPECT_TRUE(host.open);
    EXPECT_EQ(host.titles.value(host.titles.size() - 1), QString::fromUtf8("新家"));
}

// The files of a folder by their names on disk, as bytes (a GB2312 name
// too), with their contents.
std::map<std::string, std::string> diskFiles(const QString& folder)
{
    std::map<std::string, std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(folder).toStdString(), error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        out[entry.path().filename().native()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
}

// A house of the program's Windows days keeps a scheme picture under a
// GB2312 name ("Old_蓝色.jpg", 蓝色 as C0B6 C9AB); the save as copies it
// under the new house name, its name still spelt in GB2312.
TEST_F(SaveHouseTest, SaveAsCopiesAPictureStoredUnderAGb2312NameUnderItsNewName)
{
    makeOldHouse();
    const std::string blueGb = "\xc0\xb6\xc9\xab";
    std::ofstream(QFile::encodeName(host.house("Old")).toStdString() + "/Old_" + blueGb + ".jpg", std::ios::binary)
        << "blue scheme in GB2312";
    const auto before = diskFiles(host.house("Old"));
    dialog->saveAsMode = true;
    openPage(QStringLiteral("alice_0314153000"));
    submit(QString::fromUtf8("新家"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.skinSaves.isEmpty() || !host.errors.isEmpty(); }, 30000));
    ASSERT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();

    const std::map<std::string, std::string> expected{
        {"H.zip", "old package"},
        {"H.osm", before.at("H.osm")},
        {"alice_0314153000.jpg", "house picture"},
        {"alice_0314153000_blue.jpg", "blue scheme"},
        {"alice_0314153000_" + blueGb + ".jpg", "blue scheme in GB2312"}};
    EXPECT_EQ(diskFiles(host.house("alice_0314153000")), expected);
    EXPECT_EQ(diskFiles(host.house("Old")), before);
}

// A save as that fails after it copied a picture stored under a GB2312 name
// takes the folder it made away whole. The copy that fails is a further
// picture whose name grows too long for the disk under the new house name
// (252 bytes under "Old", 265 under "alice_0314153000"); it comes after
// "Old_蓝色.jpg" in name order.
TEST_F(SaveHouseTest, ASaveAsThatFailsAfterCopyingAGb2312NamedPictureLeavesNoFolder)
{
    makeOldHouse();
    const std::string old = QFile::encodeName(host.house("Old")).toStdString();
    const std::string blueGb = "\xc0\xb6\xc9\xab";
    std::ofstream(old + "/Old_" + blueGb + ".jpg", std::ios::binary) << "blue scheme in GB2312";
    std::ofstream(old + "/Old_" + blueGb + std::string(240, 'x') + ".jpg", std::ios::binary) << "long name";
    const auto before = diskFiles(host.house("Old"));
    ASSERT_EQ(before.size(), 7u);
    expectSaveAsRefused();
    EXPECT_FALSE(std::filesystem::exists(QFile::encodeName(host.house("alice_0314153000")).toStdString()))
        << "no half-made house folder";
    EXPECT_EQ(diskFiles(host.house("Old")), before);
    EXPECT_EQ(engine->getCurrentScene(), "Old");
}

TEST_F(SaveHouseTest, ASaveAsThatCannotCopyTheHouseChangesNothing)
{
    struct Case {
        const char* what;
        std::function<void(SaveHost&)> prepare;
    };
    const Case cases[] = {
        // A file stands where the new folder would go.
        {"folder blocked", [](SaveHost& h) { writeFile(h.house("alice_0314153000"), "a file"); }},
        // The package the scene names is gone.
        {"package missing", [](SaveHost& h) { QFile::remove(h.house("Old") + "/H.zip"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(host.house("alice_0314153000")).removeRecursively();
        QFile::remove(host.house("alice_0314153000"));
        makeOldHouse();
        c.prepare(host);
        const auto before = fileBytesBelow(host.house("Old"));
        const bool blocked = QFileInfo(host.house("alice_0314153000")).isFile();
        host.errors.clear();
        host.skinSaves.clear();
        host.open = false;
        expectSaveAsRefused();
        EXPECT_FALSE(host.open);
        EXPECT_EQ(fileBytesBelow(host.house("Old")), before);
        EXPECT_EQ(QFileInfo(host.house("alice_0314153000")).isFile(), blocked);
        EXPECT_FALSE(QFileInfo(host.house("alice_0314153000")).isDir()) << "no half-made house folder";
        EXPECT_EQ(scene().records().filePath, (host.house("Old") + "/H.osm").toStdString());
        EXPECT_EQ(engine->getCurrentScene(), "Old");
    }
}

TEST_F(SaveHouseTest, AGeneratedHouseIsExportedAsMyHouseInTheFolderOfItsNewName)
{
    for (const bool exported : {false, true}) {
        SCOPED_TRACE(exported ? "exported" : "export failed");
        host.exportAnswer = exported;
        host.exports.clear();
        host.errors.clear();
        host.skinSaves.clear();
        scene().records().filePath.clear();
        scene().records().sceneName.clear();
        engine->setCurrentScene("alice_0314153000");
        dialog->generatedHouseMode = true;
        openPage(QStringLiteral("alice_0314153000"));
        submit(QString::fromUtf8("画的房"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.exports.isEmpty(); }, 30000));
        const QString folder = host.house("alice_0314153000");
        EXPECT_EQ(host.exports, (QList<QPair<QString, QString>>{{"MyHouse", folder + "/MyHouse.zip"}}));
        EXPECT_FALSE(dialog->generatedHouseMode);
        if (!exported) {
            EXPECT_EQ(host.errors.size(), 1);
            EXPECT_TRUE(host.skinSaves.isEmpty());
            EXPECT_EQ(scene().records().filePath, "");
            EXPECT_FALSE(QFileInfo::exists(folder)) << "the folder made for the house goes again";
            continue;
        }
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();
        EXPECT_EQ(scene().records().filePath, (folder + "/MyHouse.osm").toStdString());
        EXPECT_EQ(scene().records().sceneName, "MyHouse");
        EXPECT_EQ(host.skinSaves, (QList<QPair<bool, QString>>{{false, QString()}}));
        EXPECT_TRUE(host.open);
        EXPECT_EQ(host.titles.value(host.titles.size() - 1), QString::fromUtf8("画的房"));
    }
}

TEST_F(SaveHouseTest, AReportedNameThatIsNoPlainNameNeverBecomesTheTitle)
{
    makeOldHouse();
    openPage(QStringLiteral("Old"));
    dialog->browser()->navigate(service.serverUrl()
                                + "softapp/works_x/AddMywork?UserName=alice&housepic=Old.jpg&housename=&done=1"
                                  "#home/UpHousePic&HousesName=..%2F..%2Fevil");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.skinSaves.isEmpty(); }, 30000));
    EXPECT_EQ(dialog->savedHouseName(), QString::fromUtf8("未命名场景"));
    EXPECT_EQ(host.titles, QStringList{QString::fromUtf8("未命名场景")});
    EXPECT_FALSE(host.logs.isEmpty());
}

} // namespace

// The add-my-work page cannot be loaded: a refused connection, an error
// status, a service that never answers. The dialog goes, the local dialog
// asks for the house's name (the house's own name first) and the house is
// saved in place with the note that the work is not listed on the service.
TEST(SaveHouseWithoutPage, APageThatDoesNotLoadLeadsToTheLocalDialogAndTheSaveWithItsNote)
{
    ScriptedServer failing("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nContent-Length: 21\r\n"
                           "Connection: close\r\n\r\n<p>service broken</p>");
    ScriptedServer silent;
    const struct {
        const char* what;
        QString server;
    } cases[] = {
        {"refused connection", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())},
        {"error status", failing.serverUrl()},
        {"no answer", silent.serverUrl()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::TestPorter porter;
        SaveHost host;
        host.server = c.server;
        Zel::SceneSession session(&porter);
        host.engineUnderTest = &session.engine();
        ZelCore::ZelFileAccess& scene = *session.engine().getSceneLoader();
        writeFile(host.house("Old") + "/H.osm", "<oe_scene verison=\"1.0\"/>");
        scene.records().filePath = (host.house("Old") + "/H.osm").toStdString();
        scene.records().sceneName = "H";
        session.engine().setCurrentScene("Old");
        Zel::SaveHouseInfoView dialog(host);
        // Long enough for the browser to reach the silent server on a busy
        // machine (the refused and the failing page end at once).
        dialog.pageTimeoutMs = 8000;
        dialog.loadAddWorkPage(QStringLiteral("Old"));
        dialog.show();

        // The local dialog runs its own event loop: answered from a timer.
        QString label, suggested;
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QInputDialog* local = dialog.localNameDialog();
            if (!local || !local->isVisible())
                return;
            label = local->labelText();
            suggested = local->textValue();
            answered = true;
            local->accept();
        });
        poll.start(20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000)) << "the local dialog never came";
        EXPECT_FALSE(dialog.isVisible()) << "the page's dialog stays up";
        EXPECT_TRUE(label.startsWith(QString::fromUtf8("无法连接服务器"))) << label.toStdString();
        EXPECT_EQ(suggested, QStringLiteral("Old"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.skinSaves.isEmpty() || !host.errors.isEmpty(); }, 10000));
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();
        EXPECT_EQ(host.skinSaves, (QList<QPair<bool, QString>>{{false, QString()}}));
        EXPECT_EQ(host.notes, QStringList{QString::fromUtf8("户型已保存在本地，尚未登记为网上作品（无法连接服务器）。")});
        EXPECT_TRUE(host.open);
        EXPECT_EQ(host.titles, QStringList{QStringLiteral("Old")});
        EXPECT_EQ(scene.records().filePath, (host.house("Old") + "/H.osm").toStdString());
    }
    EXPECT_GE(failing.requestCount(), 1);
    EXPECT_GE(silent.requestCount(), 1);
}

// Closed before its page failed: no local dialog comes, nothing is saved.
TEST(SaveHouseWithoutPage, ADialogClosedBeforeThePageFailedAsksNothing)
{
    ScriptedServer silent;
    zeltest::TestPorter porter;
    SaveHost host;
    host.server = silent.serverUrl();
    Zel::SceneSession session(&porter);
    host.engineUnderTest = &session.engine();
    session.engine().setCurrentScene("Old");
    Zel::SaveHouseInfoView dialog(host);
    dialog.pageTimeoutMs = 1000;
    dialog.loadAddWorkPage(QStringLiteral("Old"));
    dialog.show();
    dialog.closeButton()->click();
    bool asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QInputDialog* local = dialog.localNameDialog()) {
            asked = true;
            local->reject();
        }
    });
    poll.start(20);
    // Well past the page's time.
    QTest::qWaitFor([&] { return asked; }, 3000);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(host.skinSaves.isEmpty());
}
