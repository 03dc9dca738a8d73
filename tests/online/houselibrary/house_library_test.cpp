// The house library dialog in a real QtWebEngine view on the real stand-in
// service: the list shows the signed-in user's works, the page's links run
// the house operations on a program folder of the test's own, uploads go
// through the real upload window, and hostile page addresses change nothing
// on disk.
#include "CMyWebBrowser.h"
#include "HouseFolderPacker.h"
#include "HouseLibraryHost.h"
#include "HouseUnitView.h"
#include "HttpUpload.h"
#include "PageScript.h"
#include "StandInService.h"
#include "TransferTestSupport.h"
#include "PatientWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <map>
#include <memory>

namespace {

// The program around the dialog: what the dialog asks is recorded and
// answered as the test says; uploads go through a real upload window.
struct LibraryHost : Zel::HouseLibraryHost {
    QTemporaryDir program;
    QString server;
    QString user = QStringLiteral("alice");
    bool loaded = false;
    QString current;
    bool open = false;
    QString sceneName;
    QStringList queue;
    bool houseDownload = false;
    QList<QPair<QString, QString>> opened;
    QStringList removedRes, released;
    QStringList questions, infos, errors, logs;
    QList<int> answers; // given in turn; 0 once they are used up
    QString folderAnswer, fileAnswer;
    int screenshots = 0;
    QList<QUrl> browsed;
    int saveQuestions = 0;
    bool saveAnswer = true;
    // What the last save question was told to do once a house named first is saved.
    std::function<void()> retryAfterSave;
    RecordingHost transfer;
    std::unique_ptr<Zel::HttpUpload> uploader;

    QString serverUrl() const override { return server; }
    QString userName() const override { return user; }
    QString programFolder() const override { return program.path(); }
    bool sceneFileLoaded() const override { return loaded; }
    QString currentSceneName() const override { return current; }
    bool sceneOpen() const override { return open; }
    void setSceneOpen(bool on) override { open = on; }
    void setSceneName(const QString& name) override { sceneName = name; }
    bool askSaveAndReset(std::function<void()> retry) override
    {
        ++saveQuestions;
        retryAfterSave = std::move(retry);
        return saveAnswer;
    }
    void openLocalScene(const QString& path, const QString& house, const QString&) override { opened.append({path, house}); }
    void onSceneOpened(const QString& path, const QString& house) override { opened.append({path, house}); }
    void queueHouseDownload(const QString& address, const QString& folder) override
    {
        queue.append(address);
        queuedInto.append(folder);
    }
    // The copies of the user's works here, as the program records them:
    // the folder of each work and whether the program made it for the work.
    std::map<QString, std::pair<QString, bool>> works;
    QStringList queuedInto;
    QString workFolder(const QString& id) const override
    {
        const auto it = works.find(id);
        return it == works.end() ? QString() : it->second.first;
    }
    QString workFolderKept(const QString& id) const override
    {
        const auto it = works.find(id);
        return it != works.end() && it->second.second ? QString() : QStringLiteral("kept: ") + workFolder(id);
    }
    void forgetWorkFolder(const QString& id) override { works.erase(id); }
    void setHouseDownload(bool on) override { houseDownload = on; }
    void removeLocalRes(const QString& name) override { removedRes.append(name); }
    void releaseArchive(const QString& path) override { released.append(path); }
    bool houseFetchUnderWay() const override { return houseDownload; }
    // The works the dialog said it opens, in turn, and the work the test
    // says the open scene is a copy of.
    QList<Zel::ListedHouse> opening;
    Zel::ListedHouse workOpen;
    void openingWork(const Zel::ListedHouse& work) override { opening.append(work); }
    Zel::ListedHouse openWork() const override { return workOpen; }
    void upload(const QString& name, const QString& file, const QString& path, const QString& query, bool remove,
                std::function<void(bool)> ended) override
    {
        transfer.server = server;
        if (!uploader)
            uploader = std::make_unique<Zel::HttpUpload>(&transfer);
        if (ended) {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(uploader.get(), &Zel::HttpUpload::ended, [connection, ended](bool sent) {
                QObject::disconnect(*connection);
                ended(sent);
            });
        }
        uploader->upload(name, file, path, query, false, remove);
    }
    void requestScreenshot() override { ++screenshots; }
    void openInDesktopBrowser(const QUrl& address) override { browsed.append(address); }
    int ask(const QString& text, int) override
    {
        questions.append(text);
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
    void inform(const QString& text) override { infos.append(text); }
    void reportError(const QString& text) override { errors.append(text); }
    QString chooseFolder() override { return folderAnswer; }
    QString chooseFile() override { return fileAnswer; }
    void logLine(const QString& line) override { logs.append(line); }

    QString house(const QString& name) const { return program.path() + "/Module/House/" + name; }
    // Everything the dialog or the user was told or asked.
    QStringList said() const { return questions + infos + errors; }
};

class HouseLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(service.addUser("alice", "secret1", 20, &error)) << error.toStdString();
        ASSERT_TRUE(service.addUser("bob", "secret2", 10, &error)) << error.toStdString();
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        host.server = service.serverUrl();
        // The uploads go as alice, signed in.
        host.transfer.session = service.sessionOf(host.transfer.user);
        ASSERT_FALSE(host.transfer.session.isEmpty()) << "alice could not sign in";
        aliceHome = service.addWork("alice", "alice_0101", QString::fromUtf8("我的家"));
        aliceFlat = service.addWork("alice", "alice_0202", QString::fromUtf8("小公寓"));
        bobHouse = service.addWork("bob", "bob_0303", QString::fromUtf8("鲍勃的房子"));
        ASSERT_FALSE(aliceHome.isEmpty() || aliceFlat.isEmpty() || bobHouse.isEmpty());

        dialog = std::make_unique<Zel::HouseUnitView>(host);
        QObject::connect(dialog->browser(), &Zel::CMyWebBrowser::documentComplete,
                         [this](const QString& url) { reported.append(url); });
        dialog->show();
        ASSERT_TRUE(waitUntil([&] { return reported.contains(dialog->homeUrl()); }, 30000)) << "the list never loaded";
        ASSERT_TRUE(waitUntil([&] { return houseNames().size() == 2; }, zeltest::kPatientWaitMs));
    }

    QVariant runScript(const QString& script) { return runPageScript(dialog->browser(), script, 10000); }

    // The names of the works the page lists.
    QStringList houseNames()
    {
        return runScript("Array.from(document.querySelectorAll('.house b')).map(b => b.textContent)").toStringList();
    }

    // Clicks the link of the work `id` whose text is `text`; waits until its
    // address has been reported.
    void click(const QString& id, const QString& text)
    {
        const int before = reported.size();
        const QVariant found = runScript(QStringLiteral("(function(){ const a = Array.from(document.querySelectorAll("
                                                        "'#house-%1 a')).find(a => a.textContent == '%2');"
                                                        " if (!a) return false; a.click(); return true; })()")
                                             .arg(id, text));
        ASSERT_TRUE(found.toBool()) << "no link " << text.toStdString() << " for house " << id.toStdString();
        ASSERT_TRUE(waitUntil([&] { return reported.size() > before; }, zeltest::kPatientWaitMs)) << "the click was not reported";
    }

    // Loads the list page with `fragment` as if the page had moved there.
    void pageMovesTo(const QString& fragment)
    {
        // Each command comes after a neutral address, so a repeated command
        // is a navigation of its own.
        for (const QString& address : {dialog->homeUrl() + "#idle" + QString::number(++idle), dialog->homeUrl() + fragment}) {
            const int before = reported.size();
            dialog->browser()->navigate(address);
            ASSERT_TRUE(waitUntil([&] { return reported.size() > before; }, zeltest::kPatientWaitMs)) << address.left(200).toStdString();
        }
    }

    QString stored(const QString& relative) const { return service.dataFolder() + "/UploadFiles/" + relative; }

    StandInService service;
    LibraryHost host;
    std::unique_ptr<Zel::HouseUnitView> dialog;
    QStringList reported;
    QString aliceHome, aliceFlat, bobHouse;
    int idle = 0;
};

TEST_F(HouseLibraryTest, TheListShowsTheSignedInUsersWorksOnly)
{
    EXPECT_EQ(houseNames(), (QStringList{QString::fromUtf8("小公寓"), QString::fromUtf8("我的家")}));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("户型列表"));
    // Another user signs in: the home page lists that user's works.
    host.user = "bob";
    dialog->backToHome();
    ASSERT_TRUE(waitUntil([&] { return houseNames() == QStringList{QString::fromUtf8("鲍勃的房子")}; }, zeltest::kPatientWaitMs))
        << houseNames().join(",").toStdString();
    EXPECT_EQ(dialog->homeUrl(), service.serverUrl() + "softapp/home_x/fam?UserName=bob");
}

TEST_F(HouseLibraryTest, OpeningAListedHouseThatIsNotOnDiskQueuesItsPackageOnce)
{
    host.loaded = true;
    click(aliceHome, "打开");
    EXPECT_EQ(host.saveQuestions, 1);
    EXPECT_EQ(host.queue, QStringList{service.serverUrl() + "UploadFiles/Pic/file/" + aliceHome + "/alice_0101.zip"});
    EXPECT_TRUE(host.houseDownload);
    EXPECT_FALSE(host.open);
    EXPECT_EQ(host.sceneName, QString::fromUtf8("我的家"));
    EXPECT_EQ(dialog->houseFileName(), "alice_0101.zip");
    // The same address again: already on its way, no second question.
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    EXPECT_EQ(host.queue.size(), 1);
    EXPECT_EQ(host.saveQuestions, 1);
    EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("该户型已经加载！")});
    // Any later command empties the remembered package name.
    pageMovesTo("#?p=1&btn=houseinfo");
    EXPECT_TRUE(dialog->houseFileName().isEmpty());
}

// The house opened last is opened again once its fetch has ended without
// it or it has closed; while it is on its way or open, the list only says
// it is there.
// A 保存 on the save question that must first name the house stops the
// open; once that save succeeds, the open the user asked for goes on: the
// listed house is fetched, the copy on disk of the house asked for opens
// (even after another house's link was clicked meanwhile).
TEST_F(HouseLibraryTest, AnOpenWaitingForTheHouseToBeNamedAndSavedGoesOnOnceItIs)
{
    const QString flat = host.house("alice_0202");
    ASSERT_TRUE(writeBytes(flat + "/alice_0202.osm", "<scene/>"));
    host.loaded = true;
    host.open = false;
    host.saveAnswer = false;

    click(aliceHome, "打开");
    EXPECT_EQ(host.saveQuestions, 1);
    EXPECT_TRUE(host.queue.isEmpty());
    ASSERT_TRUE(host.retryAfterSave) << "the open left nothing to do after the save";
    // The save named and wrote the house: it is a saved house of the library.
    host.open = true;
    std::function<void()> fetch = std::move(host.retryAfterSave);
    fetch();
    EXPECT_EQ(host.queue, QStringList{service.serverUrl() + "UploadFiles/Pic/file/" + aliceHome + "/alice_0101.zip"});
    EXPECT_EQ(host.saveQuestions, 1);

    host.open = false;
    host.retryAfterSave = {};
    click(aliceFlat, "本地打开");
    EXPECT_EQ(host.saveQuestions, 2);
    EXPECT_TRUE(host.opened.isEmpty());
    ASSERT_TRUE(host.retryAfterSave);
    std::function<void()> openCopy = std::move(host.retryAfterSave);
    // Another work's link meanwhile (its copy is not here: No keeps the list).
    host.answers = {1};
    host.saveAnswer = true;
    click(aliceHome, "本地打开");
    host.open = true;
    openCopy();
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened[0].first, flat + "/alice_0202.osm");
    EXPECT_EQ(host.sceneName, QString::fromUtf8("小公寓"));

    // A dialog that is gone when the save ends does nothing.
    host.open = false;
    host.saveAnswer = false;
    host.retryAfterSave = {};
    dialog->show();
    click(aliceFlat, "本地打开");
    ASSERT_TRUE(host.retryAfterSave);
    std::function<void()> late = std::move(host.retryAfterSave);
    dialog.reset();
    host.open = true;
    late();
    EXPECT_EQ(host.opened.size(), 1);
}

TEST_F(HouseLibraryTest, OpeningTheSameHouseAgainFetchesItOnceItsFetchEndedOrItClosed)
{
    const QString address = service.serverUrl() + "UploadFiles/Pic/file/" + aliceHome + "/alice_0101.zip";
    const QString open = "#?ClassID=" + aliceHome + "&filename=alice_0101.zip&HousesName=x&HousesID=" + aliceHome;
    struct Step {
        const char* what;
        bool fetching;      // the host's fetch is still under way
        const char* scene;  // the open scene's name
        int queued;         // packages queued after the step
        bool told;          // "该户型已经加载！"
    };
    const Step steps[] = {
        {"first open", false, "", 1, false},
        {"while it is fetched", true, "", 1, true},
        {"its fetch failed", false, "", 2, false},
        {"it is the open scene", false, "alice_0101", 2, true},
        {"it was closed", false, "", 3, false},
        {"another scene is open", false, "other", 4, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        host.houseDownload = step.fetching;
        host.current = QString::fromUtf8(step.scene);
        host.infos.clear();
        pageMovesTo(open);
        EXPECT_EQ(host.queue.size(), step.queued);
        EXPECT_EQ(host.queue.last(), address);
        EXPECT_EQ(host.infos, step.told ? QStringList{QString::fromUtf8("该户型已经加载！")} : QStringList());
    }
}

TEST_F(HouseLibraryTest, AnOwnHouseOnDiskAsksBeforeItIsFetchedAgain)
{
    const QString folder = host.house("alice_0101");
    ASSERT_TRUE(writeBytes(folder + "/alice_0101.osm", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/b.scene", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/c_bak.osm", "<old/>"));
    ASSERT_TRUE(writeBytes(folder + "/wall.mesh", "mesh"));

    // Cancel: nothing happens and the address is not remembered.
    host.answers = {2};
    click(aliceHome, "打开");
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("该户型文件已经存在，是否覆盖？")});
    EXPECT_TRUE(host.queue.isEmpty() && host.opened.isEmpty());
    EXPECT_TRUE(dialog->lastOpenedUrl().isEmpty());
    EXPECT_TRUE(host.sceneName.isEmpty());

    // No: the copy on disk opens, its last scene file in name order that
    // is not a backup.
    host.answers = {1};
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened[0], qMakePair(folder + "/b.scene", QStringLiteral("alice_0101")));
    EXPECT_TRUE(host.open);
    EXPECT_TRUE(host.queue.isEmpty());

    // Yes (another address of the same house): its files leave the
    // resource map and the package is fetched again; the files stay.
    host.answers = {0};
    pageMovesTo("#?ClassID=" + aliceHome + "&filename=alice_0101.zip&HousesName=again&HousesID=" + aliceHome);
    EXPECT_EQ(host.removedRes, (QStringList{"alice_0101.osm", "b.scene", "c_bak.osm", "wall.mesh"}));
    EXPECT_EQ(host.queue.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/wall.mesh"));
}

TEST_F(HouseLibraryTest, AnotherUsersHouseIsAlwaysFetched)
{
    ASSERT_TRUE(writeBytes(host.house("bob_0303") + "/bob_0303.osm", "<scene/>"));
    pageMovesTo("#?ClassID=" + bobHouse + "&filename=bob_0303.zip&HousesName=x&HousesID=" + bobHouse);
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_EQ(host.queue, QStringList{service.serverUrl() + "UploadFiles/Pic/file/" + bobHouse + "/bob_0303.zip"});
}

TEST_F(HouseLibraryTest, OpeningTheLocalCopyLoadsItsSceneOrOffersTheDownload)
{
    const QString folder = host.house("alice_0202");
    ASSERT_TRUE(writeBytes(folder + "/Alice_0202.OSM.txt", "x"));
    ASSERT_TRUE(writeBytes(folder + "/alice_0202.osm", "<scene/>"));
    click(aliceFlat, "本地打开");
    ASSERT_EQ(host.opened.size(), 1);
    // The first name in case-insensitive order that holds ".osm".
    EXPECT_EQ(host.opened[0].first, folder + "/alice_0202.osm");
    EXPECT_EQ(host.opened[0].second, "alice_0202");
    EXPECT_EQ(host.sceneName, QString::fromUtf8("小公寓"));
    EXPECT_TRUE(host.open);
    EXPECT_FALSE(dialog->isVisible());

    // A house with no copy on disk: No shows the list again, Yes fetches it.
    dialog->show();
    host.answers = {1};
    click(aliceHome, "本地打开");
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("该户型文件不存在，是否重新下载？")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(host.houseDownload);
    EXPECT_TRUE(host.queue.isEmpty());
    host.answers = {0};
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    EXPECT_EQ(host.queue, QStringList{service.serverUrl() + "UploadFiles/Pic/file/" + aliceHome + "/alice_0101.zip"});
    EXPECT_TRUE(host.houseDownload);
    EXPECT_TRUE(QFileInfo(host.house("alice_0101")).isDir());
}

TEST_F(HouseLibraryTest, DeletingTheLocalCopyAsksFirstAndNoKeepsIt)
{
    const QString folder = host.house("alice_0101");
    host.works[aliceHome] = {"alice_0101", true};
    ASSERT_TRUE(writeBytes(folder + "/alice_0101.osm", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/tex/a.jpg", "jpg"));
    host.answers = {1};
    click(aliceHome, "删除本地");
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].contains("alice_0101"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/tex/a.jpg"));
    EXPECT_TRUE(host.infos.isEmpty()) << "a kept house was reported deleted";

    host.answers = {0};
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("删除成功！")});
    EXPECT_EQ(host.works.count(aliceHome), 0u) << "the deleted copy is still recorded";
    EXPECT_EQ(host.removedRes, QStringList{"alice_0101.zip"});
    EXPECT_EQ(host.released, (QStringList{"Module/House/alice_0101/alice_0101.zip", folder + "/alice_0101.zip"}));

    // The open scene is never deleted.
    ASSERT_TRUE(writeBytes(folder + "/alice_0101.osm", "<scene/>"));
    host.works[aliceHome] = {"alice_0101", true};
    host.current = "alice_0101";
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    EXPECT_TRUE(QFileInfo::exists(folder + "/alice_0101.osm"));
    EXPECT_EQ(host.infos.last(), QString::fromUtf8("请先关闭场景再删除！"));
}

// 删除本地 deletes the folder this machine holds for that one work, found
// by the work's id, whatever the package is called: a folder named like the
// package that is not recorded as the work's copy (a house of the user's
// own, the demo house), or one that was there before the work (the house
// the user saved as the work), or one that no copy of the work is in, is
// kept and the user is told why.
TEST_F(HouseLibraryTest, DeletingTheLocalCopyTakesOnlyTheFolderMadeForThatWork)
{
    const QString named = host.house("alice_0101");
    ASSERT_TRUE(writeBytes(named + "/alice_0101.osm", "<scene/>"));
    const QString copy = host.house("alice_1217");
    ASSERT_TRUE(writeBytes(copy + "/DemoHouse.osm", "<scene/>"));
    struct Case {
        const char* what;
        std::map<QString, std::pair<QString, bool>> works;
        const char* told;         // what the user is told ("" for the question)
        QStringList kept;         // folders that stay
    };
    const Case cases[] = {
        {"no copy recorded", {}, "该户型没有本地文件。", {named, copy}},
        {"a folder that was there before", {{aliceHome, {"alice_0101", false}}}, "kept: alice_0101", {named, copy}},
        {"the copy made for the work", {{aliceHome, {"alice_1217", true}}}, "", {named}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.works = c.works;
        host.questions.clear();
        host.infos.clear();
        host.answers = {0};
        click(aliceHome, "删除本地");
        if (*c.told) {
            EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join(" | ").toStdString();
            EXPECT_EQ(host.infos, QStringList{QString::fromUtf8(c.told)});
        } else {
            EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("确定删除本地户型“alice_1217”吗？")});
            EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("删除成功！")});
        }
        for (const QString& folder : {named, copy})
            EXPECT_EQ(QFileInfo::exists(folder), c.kept.contains(folder)) << folder.toStdString();
        pageMovesTo("#idle");
    }
}

// A house folder holding files of the program's Windows days under GB2312
// names ("椅子" as D2CE D7D3) goes whole, and the deletion is reported done.
TEST_F(HouseLibraryTest, DeletingTheLocalCopyRemovesFilesStoredUnderGb2312Names)
{
    const QString folder = host.house("alice_0101");
    ASSERT_TRUE(writeBytes(folder + "/alice_0101.osm", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/tex/a.jpg", "jpg"));
    const std::string onDisk = QFile::encodeName(folder).toStdString();
    std::ofstream(onDisk + "/\xd2\xce\xd7\xd3.mesh", std::ios::binary) << "chair";
    std::ofstream(onDisk + "/tex/\xd2\xce\xd7\xd3.jpg", std::ios::binary) << "chair picture";
    ASSERT_TRUE(std::filesystem::exists(onDisk + "/tex/\xd2\xce\xd7\xd3.jpg"));
    host.works[aliceHome] = {"alice_0101", true};
    host.answers = {0};
    click(aliceHome, "删除本地");
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_FALSE(std::filesystem::exists(onDisk)) << "the whole folder went";
    EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("删除成功！")});
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();
}

TEST_F(HouseLibraryTest, PackAndUploadSendsTheFolderByteForByteWithoutItsBackups)
{
    const QString folder = host.house("alice_0101");
    ASSERT_TRUE(writeBytes(folder + "/alice_0101.osm", "<scene name=\"alice_0101\"/>"));
    ASSERT_TRUE(writeBytes(folder + "/wall.mesh", patternBytes(400000, 5)));
    ASSERT_TRUE(writeBytes(folder + "/tex/oak.jpg", patternBytes(90000, 6)));
    std::map<QString, QByteArray> expected = fileBytesBelow(folder);
    ASSERT_TRUE(writeBytes(folder + "/alice_0101_bak.osm", "<old/>"));

    // A mark on the page the list shows now: a reloaded list has none.
    ASSERT_TRUE(runScript("window.zelListMark = 1; true").toBool());
    click(aliceHome, "上传户型");
    const QString onService = stored("Pic/file/" + aliceHome + "/alice_0101.zip");
    ASSERT_TRUE(waitUntil([&] { return host.uploader && !host.uploader->isRunning() && QFileInfo::exists(onService); }, 30000));
    // The list is loaded again once the package is in.
    EXPECT_TRUE(waitUntil([&] {
        return runScript("typeof window.zelListMark === 'undefined' && document.querySelectorAll('.house').length == 2")
            .toBool();
    }, zeltest::kPatientWaitMs)) << "the list was not loaded again after the upload";
    EXPECT_EQ(readZip(onService), expected);
    EXPECT_TRUE(QFileInfo::exists(folder + "/alice_0101_bak.osm"));
    // The package made for the upload goes when the upload has ended.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(host.house("alice_0101.zip")); }, zeltest::kPatientWaitMs));
    EXPECT_TRUE(host.said().isEmpty()) << host.said().join(" | ").toStdString();
}

TEST_F(HouseLibraryTest, AFailedPackIsNeverUploadedAndSaysSo)
{
    const QString folder = host.house("alice_0101");
    ASSERT_TRUE(writeBytes(folder + "/alice_0101.osm", "<scene/>"));
    // A file whose reading fails (chmod does not stop a root user).
    ASSERT_TRUE(QFile::link("/proc/self/mem", folder + "/gone.jpg"));
    click(aliceHome, "上传户型");
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("文件压缩错误！\n出错的部分：文件 ") + folder + "/gone.jpg"});
    EXPECT_FALSE(host.uploader) << "a failed package was sent";
    EXPECT_FALSE(QFileInfo::exists(host.house("alice_0101.zip")));
    EXPECT_FALSE(QFileInfo::exists(Zel::packingTemporaryPath(host.house("alice_0101.zip"))));
    EXPECT_FALSE(QFileInfo::exists(stored("Pic/file/" + aliceHome)));
}

TEST_F(HouseLibraryTest, ExportPacksIntoTheChosenFolderAndCancelLeavesNothing)
{
    const QString folder = host.house("alice_0202");
    ASSERT_TRUE(writeBytes(folder + "/alice_0202.osm", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/floor.jpg", patternBytes(20000, 9)));
    const std::map<QString, QByteArray> expected = fileBytesBelow(folder);
    QTemporaryDir chosen;

    // Cancelled: no package anywhere, no message.
    host.folderAnswer.clear();
    click(aliceFlat, "导出");
    EXPECT_TRUE(host.said().isEmpty());
    EXPECT_TRUE(QDir(chosen.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists("/alice_0202.zip"));

    host.folderAnswer = chosen.path();
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    EXPECT_EQ(readZip(chosen.path() + "/alice_0202.zip"), expected);
    EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("导出成功！")});

    // A folder that cannot be written (not even by a root user): the
    // error names it, no success.
    host.folderAnswer = QStringLiteral("/proc");
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("文件压缩错误！\n出错的部分：文件夹 /proc")});
    EXPECT_EQ(host.infos.size(), 1) << "a failed export was reported a success";
    EXPECT_FALSE(QFileInfo::exists("/proc/alice_0202.zip"));
    host.questions.clear();

    // A file that cannot be read: the error names it, no success, the
    // earlier package as it was.
    host.folderAnswer = chosen.path();
    const QByteArray before = readAll(chosen.path() + "/alice_0202.zip");
    ASSERT_TRUE(QFile::link("/proc/self/mem", folder + "/gone.jpg"));
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("文件压缩错误！\n出错的部分：文件 ") + folder + "/gone.jpg"});
    EXPECT_EQ(host.infos.size(), 1) << "a failed export was reported a success";
    EXPECT_EQ(readAll(chosen.path() + "/alice_0202.zip"), before);
}

TEST_F(HouseLibraryTest, AFileForTheHouseGoesToItsUpMaxEndpoint)
{
    QTemporaryDir own;
    ASSERT_TRUE(writeBytes(own.path() + "/plan.max", "max file"));
    host.fileAnswer = own.path() + "/plan.max";
    click(aliceHome, "上传模型");
    const QString onService = stored("Max/" + aliceHome + "/plan.max");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(onService) && !host.uploader->isRunning(); }, 30000));
    EXPECT_EQ(readAll(onService), QByteArray("max file"));
    EXPECT_TRUE(QFileInfo::exists(own.path() + "/plan.max")) << "the user's own file was removed";
}

TEST_F(HouseLibraryTest, AScreenshotIsAskedForOnlyOfTheOpenHouse)
{
    click(aliceHome, "截图:客厅");
    EXPECT_EQ(host.screenshots, 0);
    EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("请打开此场景后再截图！")});
    host.current = "alice_0101";
    click(aliceHome, "截图:卧室");
    EXPECT_EQ(host.screenshots, 1);
    EXPECT_EQ(dialog->getHouseId(), aliceHome);
    EXPECT_EQ(dialog->getRoom(), QString::fromUtf8("卧室"));
    EXPECT_EQ(dialog->getColour(), QString::fromUtf8("白色"));
}

// The open scene is the house a room picture is asked for when it is the
// house's own folder, or the copy the library opened of that work, whatever
// folder the copy went into ("alice_<time>" for a package not named after
// its owner). Another work's copy, or a copy since replaced, is not.
TEST_F(HouseLibraryTest, ARoomPictureIsTakenOfTheCopyOpenedOfTheWork)
{
    const QString other = service.addWork("alice", "AliceHouse", QString::fromUtf8("另一个家"));
    ASSERT_FALSE(other.isEmpty());
    dialog->backToHome();
    ASSERT_TRUE(waitUntil([&] { return houseNames().size() == 3; }, zeltest::kPatientWaitMs));
    struct Case {
        const char* what;
        const char* current;    // the open scene's name
        QString workId;         // the work the open scene is a copy of
        bool taken;
    };
    const Case cases[] = {
        {"nothing open", "", QString(), false},
        {"a copy in a folder of its own naming", "alice_0910101010", aliceHome, true},
        {"the copy of another work", "alice_0910101010", other, false},
        {"another scene, no work", "alice_0910101010", QString(), false},
        {"the house's own folder", "alice_0101", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.current = QString::fromUtf8(c.current);
        host.workOpen = Zel::ListedHouse();
        host.workOpen.houseId = c.workId;
        host.infos.clear();
        const int before = host.screenshots;
        click(aliceHome, "截图:厨房");
        EXPECT_EQ(host.screenshots - before, c.taken ? 1 : 0);
        EXPECT_EQ(host.infos, c.taken ? QStringList() : QStringList{QString::fromUtf8("请打开此场景后再截图！")});
    }
    // 当前户型信息 shows the work of the copy, by its id, not the folder's
    // name.
    host.current = "alice_0910101010";
    host.workOpen = {QStringLiteral("AliceHouse.zip"), other, QString::fromUtf8("另一个家")};
    const int before = reported.size();
    ASSERT_TRUE(runScript("Array.from(document.querySelectorAll('a')).find(a => a.textContent == '当前户型信息').click(); true").toBool());
    const QString info = service.serverUrl() + "softapp/Works_x/hxshow?housename=AliceHouse.zip&UserName=alice&PicID="
        + "&HousesID=" + other;
    ASSERT_TRUE(waitUntil([&] { return reported.mid(before).contains(info); }, zeltest::kPatientWaitMs)) << reported.join("\n").toStdString();
}

// The work the dialog opens is told before each open or fetch, so that the
// copy that opens is known as that work.
TEST_F(HouseLibraryTest, EachOpenNamesTheWorkItOpens)
{
    // Fetched: not on disk.
    click(aliceHome, "打开");
    ASSERT_EQ(host.opening.size(), 1);
    EXPECT_EQ(host.opening.last().houseId, aliceHome);
    EXPECT_EQ(host.opening.last().fileName, "alice_0101.zip");
    EXPECT_EQ(host.opening.last().sceneName, QString::fromUtf8("我的家"));
    // The copy on disk: 本地打开, and 打开 answered No (open the copy).
    const QString folder = host.house("alice_0202");
    ASSERT_TRUE(writeBytes(folder + "/alice_0202.osm", "<scene/>"));
    click(aliceFlat, "本地打开");
    ASSERT_EQ(host.opening.size(), 2);
    EXPECT_EQ(host.opening.last().houseId, aliceFlat);
    EXPECT_EQ(host.opening.last().fileName, "alice_0202.zip");
    host.answers = {1};
    click(aliceFlat, "打开");
    ASSERT_EQ(host.opening.size(), 3);
    EXPECT_EQ(host.opening.last().houseId, aliceFlat);
    ASSERT_EQ(host.opened.size(), 2);
    // Cancelled: nothing opens, no work is named.
    host.answers = {2};
    pageMovesTo("#?ClassID=" + aliceFlat + "&filename=alice_0202.zip&HousesName=again&HousesID=" + aliceFlat);
    EXPECT_EQ(host.opening.size(), 3);
}

// The name a work is listed under becomes the opened house's title,
// quotes and slashes included; a name the program cannot show (a service
// that lists it) gives no title: the house keeps its own name, and the user
// is told.
TEST_F(HouseLibraryTest, AListedNameIsTheTitleOnlyWhenTheProgramCanShowIt)
{
    const QString quoted = QString::fromUtf8("\"阁楼\" <2>/../x");
    const QString attic = service.addWork("alice", "alice_0404", quoted);
    ASSERT_FALSE(attic.isEmpty());
    dialog->backToHome();
    ASSERT_TRUE(waitUntil([&] { return houseNames().contains(quoted); }, zeltest::kPatientWaitMs)) << "the list was not reloaded";
    click(attic, "打开");
    EXPECT_EQ(host.sceneName, quoted);
    ASSERT_FALSE(host.opening.isEmpty());
    EXPECT_EQ(host.opening.last().sceneName, quoted);
    EXPECT_TRUE(host.infos.isEmpty()) << host.infos.join(" | ").toStdString();
    ASSERT_TRUE(writeBytes(host.house("alice_0404") + "/alice_0404.osm", "<scene/>"));
    click(attic, "本地打开");
    EXPECT_EQ(host.sceneName, quoted);

    QString hundredAndOne;
    for (int i = 0; i < 101; ++i)
        hundredAndOne += QString::fromUtf8("家");
    const struct {
        const char* what;
        QString fragment;
    } refused[] = {
        {"a listed open, 101 characters", "#?ClassID=" + attic + "&filename=alice_0404.zip&HousesName="
                                              + Zel::addressValue(hundredAndOne) + "&HousesID=" + attic},
        {"a local open, a control character", "#?ClassID=" + attic + "&filename=alice_0404.zip&IsUP=1&local=1&HousesID="
                                                  + attic + "&HousesName=a%01b"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        host.sceneName = QStringLiteral("earlier title");
        host.infos.clear();
        host.logs.clear();
        host.answers = {1}; // the copy on disk opens
        pageMovesTo(c.fragment);
        EXPECT_EQ(host.sceneName, QString()) << "the title is not the house's own";
        EXPECT_FALSE(host.sceneName.isNull());
        ASSERT_FALSE(host.infos.isEmpty());
        EXPECT_TRUE(host.infos[0].startsWith(QString::fromUtf8("服务器给出的作品名称无法显示"))) << host.infos[0].toStdString();
        EXPECT_TRUE(host.logs.join(' ').contains("which is no work name")) << host.logs.join(" | ").toStdString();
    }
}

// A listed work whose package the service does not have (saved, never
// uploaded): when this machine holds the house, its copy opens as 本地打开
// opens it and the user is told the service does not have it yet; once,
// and only for the package the list asked for. The house's name holds a dot:
// only the package's last extension goes.
TEST_F(HouseLibraryTest, AHouseTheServiceDoesNotHaveOpensFromTheCopyHeldHere)
{
    const QString held = service.addWork("alice", "AliceHouse.v2", QString::fromUtf8("本机的家"));
    ASSERT_FALSE(held.isEmpty());
    dialog->backToHome();
    ASSERT_TRUE(waitUntil([&] { return houseNames().size() == 3; }, zeltest::kPatientWaitMs));
    const QString folder = host.house("AliceHouse.v2");
    ASSERT_TRUE(writeBytes(folder + "/AliceHouse.v2.OSM", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/wall.mesh", "mesh"));

    click(held, "打开");
    ASSERT_EQ(host.queue.size(), 1) << "a package not named after its owner is fetched";
    EXPECT_FALSE(dialog->openHeldCopy("alice_0101.zip")) << "another package";
    EXPECT_TRUE(host.opened.isEmpty());
    // The fetch found nothing; the copy here opens in its place.
    host.houseDownload = false;
    host.open = false;
    ASSERT_TRUE(dialog->openHeldCopy("AliceHouse.v2.zip"));
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened[0], qMakePair(folder + "/AliceHouse.v2.OSM", QStringLiteral("AliceHouse.v2")));
    EXPECT_TRUE(host.open);
    EXPECT_EQ(host.sceneName, QString::fromUtf8("本机的家"));
    EXPECT_EQ(host.opening.last().houseId, held);
    ASSERT_EQ(host.infos.size(), 1);
    EXPECT_TRUE(host.infos[0].contains("AliceHouse.v2.zip")) << host.infos[0].toStdString();
    EXPECT_TRUE(host.infos[0].contains(QString::fromUtf8("上传户型"))) << host.infos[0].toStdString();
    // Told once: a second word about the same fetch opens nothing more.
    EXPECT_FALSE(dialog->openHeldCopy("AliceHouse.v2.zip"));
    EXPECT_EQ(host.opened.size(), 1);

    // No copy here: nothing opens and nothing is said (the download tells).
    host.infos.clear();
    host.current = "AliceHouse.v2";
    click(aliceFlat, "打开");
    EXPECT_FALSE(dialog->openHeldCopy("alice_0202.zip"));
    EXPECT_EQ(host.opened.size(), 1);
    EXPECT_TRUE(host.infos.isEmpty()) << host.infos.join(" | ").toStdString();
}

TEST_F(HouseLibraryTest, TheSiteAndInformationLinksOpenTheirPages)
{
    ASSERT_TRUE(runScript("Array.from(document.querySelectorAll('a')).find(a => a.textContent == '我的网站').click(); true").toBool());
    ASSERT_TRUE(waitUntil([&] { return !host.browsed.isEmpty(); }, zeltest::kPatientWaitMs));
    EXPECT_EQ(host.browsed, QList<QUrl>{QUrl(service.serverUrl() + "designer/detail/alice")});

    // With no scene open there is no house to show: the user is told so
    // and the list stays.
    const int untouched = reported.size();
    ASSERT_TRUE(runScript("Array.from(document.querySelectorAll('a')).find(a => a.textContent == '当前户型信息').click(); true").toBool());
    ASSERT_TRUE(waitUntil([&] { return !host.infos.isEmpty(); }, zeltest::kPatientWaitMs));
    EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("当前没有打开的户型。")});
    EXPECT_FALSE(reported.mid(untouched).join('\n').contains("hxshow")) << reported.join("\n").toStdString();

    host.current = "alice_0101";
    const int before = reported.size();
    ASSERT_TRUE(runScript("Array.from(document.querySelectorAll('a')).find(a => a.textContent == '当前户型信息').click(); true").toBool());
    const QString info = service.serverUrl() + "softapp/Works_x/hxshow?housename=alice_0101.zip&UserName=alice&PicID=";
    ASSERT_TRUE(waitUntil([&] { return reported.mid(before).contains(info); }, zeltest::kPatientWaitMs)) << reported.join("\n").toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return runScript("document.body ? document.body.innerText : ''").toString().contains(QString::fromUtf8("我的家"));
    }, zeltest::kPatientWaitMs));
}

TEST_F(HouseLibraryTest, HostileAddressesChangeNothingOnDisk)
{
    // A house beside the library that a "../" name would reach, and one
    // inside it.
    const QString outside = host.program.path() + "/Module/victim";
    ASSERT_TRUE(writeBytes(outside + "/keep.osm", "<scene/>"));
    ASSERT_TRUE(writeBytes(host.house("alice_0101") + "/alice_0101.osm", "<scene/>"));
    const auto before = fileBytesBelow(host.program.path());
    QTemporaryDir chosen;
    host.folderAnswer = chosen.path();
    const QString longName(10000, QLatin1Char('x'));
    const QStringList fragments = {
        "#?HousesName=../victim.jpg&delworks=1",
        "#?HousesName=..%2Fvictim.jpg&delworks=1",
        "#?HousesName=...jpg&delworks=1",
        "#?HousesName=" + longName + ".jpg&delworks=1",
        "#?HousesName=../victim.jpg",
        "#?ClassID=1&filename=../victim.zip&IsUP=1&local=1&HousesName=x",
        "#?ClassID=1%2F..%2F..&filename=alice_0101.zip&HousesName=x&HousesID=1",
        "#?ClassID=1&filename=..%2F..%2Fvictim.zip&HousesName=x&HousesID=1",
        "#?ClassID=1&filename=" + longName + ".zip&HousesName=x&HousesID=1",
        "#home/UpHouseFile?ID=1/../2&filename=alice_0101.zip",
        "#home/UpHouseFile?ID=1&filename=../victim.zip",
        "#?ID=7&Upload=Piclist&HousesName=../victim.zip&fangjian=a&yanse=b",
    };
    for (const QString& fragment : fragments)
        pageMovesTo(fragment);
    EXPECT_EQ(fileBytesBelow(host.program.path()), before);
    EXPECT_TRUE(QDir(chosen.path()).isEmpty());
    EXPECT_TRUE(host.queue.isEmpty());
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_FALSE(host.uploader);
    EXPECT_EQ(host.screenshots, 0);
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join(" | ").toStdString();
    EXPECT_FALSE(host.logs.isEmpty());
}

} // namespace
