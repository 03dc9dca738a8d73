// The house library dialog in a real QtWebEngine view on the real stand-in
// service: the list shows the signed-in user's works, the page's links run
// the house operations on a program folder of the test's own, uploads go
// through the real upload window, and hostile page addresses change nothing
// on disk.
#include "CMyWebBrowser.h"
#include "HouseFolderPacker.h"
#include "HouseLibraryHost.h"
#include "HouseUnitView.h"
#include "LocalWorkRecord.h"
#include "HttpUpload.h"
#include "PageScript.h"
#include "StandInService.h"
#include "TransferTestSupport.h"
#include "PatientWait.h"
#include "PageLoadGuard.h"

#include <QSignalSpy>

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
// answered as the test says; the works on this computer are a real record
// in the program folder of the test's own; uploads go through a real
// upload window.
struct LibraryHost : Zel::HouseLibraryHost {
    QTemporaryDir program;
    QString server;
    QString user = QStringLiteral("alice");
    bool loaded = false;
    // The open scene's file (empty: none) and the work it is the copy of.
    QString current;
    Zel::ListedWork workOpen;
    bool open = false;
    bool houseDownload = false;
    // The copies opened and the works fetched, in turn.
    struct Opened {
        QString sceneFile;
        Zel::ListedWork work;
        QString listedName;
    };
    QList<Opened> opened;
    struct Fetch {
        QString address;
        Zel::ListedWork work;
        QString listedName;
        QString folder;
    };
    QList<Fetch> fetches;
    // The houses fetches brought, opened as their works or, asked by no
    // fetch of the library, as downloads (scene file and folder).
    QList<Opened> fetchedOpened;
    QList<QStringList> downloadedOpened;
    QStringList queue;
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
    mutable std::unique_ptr<Zel::LocalWorkRecord> record;

    QString library() const { return program.path() + "/Module/House"; }
    Zel::LocalWorkRecord& works() const
    {
        if (!record)
            record = std::make_unique<Zel::LocalWorkRecord>(Zel::LocalWorkRecord::fileOf(library()), library());
        return *record;
    }
    // The scene file `scene` is this computer's copy of `work` (a work of
    // any user of the computer).
    void keepWork(const Zel::ListedWork& work, const QString& scene, bool madeForWork)
    {
        Zel::LocalWorkRecord::Entry e;
        e.sceneFile = scene;
        e.work = work;
        e.madeForWork = madeForWork;
        ASSERT_TRUE(works().record(e)) << scene.toStdString();
    }
    // The scene file `scene` is this computer's copy of the user's work `id`.
    void keep(const QString& id, const QString& scene, bool madeForWork) { keepWork({id, user}, scene, madeForWork); }

    QString serverUrl() const override { return server; }
    QString userName() const override { return user; }
    QString houseLibrary() const override { return library(); }
    bool sceneFileLoaded() const override { return loaded; }
    Zel::HouseIdentity openHouse() const override { return Zel::HouseIdentity::ofSceneFile(current, library()); }
    Zel::ListedWork openWork() const override { return workOpen; }
    bool sceneOpen() const override { return open; }
    bool askSaveAndReset(std::function<void()> retry) override
    {
        ++saveQuestions;
        retryAfterSave = std::move(retry);
        return saveAnswer;
    }
    Zel::HouseIdentity workCopy(const QString& id) const override { return works().houseOf({id, user}); }
    Zel::LocalWorkRecord::Deletion workCopyHold(const QString& id) const override
    {
        return works().mayDelete({id, user});
    }
    QString forgetWorkCopy(const QString& id) override
    {
        return works().forget({id, user}) ? QString() : QStringLiteral("not forgotten");
    }
    void openWorkCopy(const Zel::HouseIdentity& copy, const Zel::ListedWork& work, const QString& listed) override
    {
        opened.append({copy.sceneFile(), work, listed});
        open = true;
    }
    void fetchWork(const QString& address, const Zel::ListedWork& work, const QString& listed,
                   const QString& folder) override
    {
        fetches.append({address, work, listed, folder});
        queue.append(address);
    }
    void openFetchedWork(const QString& sceneFile, const Zel::ListedWork& work, const QString& listed) override
    {
        fetchedOpened.append({sceneFile, work, listed});
        open = true;
    }
    void openDownloadedHouse(const QString& sceneFile, const QString& folder) override
    {
        downloadedOpened.append({sceneFile, folder});
    }
    void setHouseDownload(bool on) override { houseDownload = on; }
    void removeLocalRes(const QString& name) override { removedRes.append(name); }
    void releaseArchive(const QString& path) override { released.append(path); }
    bool houseFetchUnderWay() const override { return houseDownload; }
    void upload(const QString& name, const QString& file, const QString& path, const QString& query, bool remove,
                std::function<void(bool)> ended) override
    {
        transfer.server = server;
        uploadedFrom = file;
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
    QString uploadedFrom;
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

    QString house(const QString& name) const { return library() + "/" + name; }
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
    // The fetch names the work it brings, its title and the folder of its own
    // it goes into (named after the package, as no house has that name).
    ASSERT_EQ(host.fetches.size(), 1);
    EXPECT_EQ(host.fetches[0].work, Zel::ListedWork(aliceHome, "alice"));
    EXPECT_EQ(host.fetches[0].work.pictureName, "alice_0101.jpg");
    EXPECT_EQ(host.fetches[0].listedName, QString::fromUtf8("我的家"));
    EXPECT_EQ(host.fetches[0].folder, "alice_0101");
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

// The house a fetch brings opens as the work the list fetched into that
// folder, titled as the list named it, once; a house unpacked into any
// other folder, or into that folder again, opens as a plain download.
TEST_F(HouseLibraryTest, AFetchedHouseOpensAsTheWorkFetchedIntoItsFolderOnce)
{
    click(aliceHome, "打开");
    ASSERT_EQ(host.fetches.size(), 1);
    const QString folder = host.fetches[0].folder;
    ASSERT_EQ(folder, "alice_0101");
    const QString library = host.houseLibrary();
    const struct {
        const char* what;
        QString sceneFile;
        QString folder;
        bool asTheWork;
    } arrivals[] = {
        {"another folder", library + "/demo_0101/demo.osm", "demo_0101", false},
        {"the folder fetched into", library + "/alice_0101/alice_0101.osm", folder, true},
        {"that folder again", library + "/alice_0101/alice_0101.osm", folder, false},
    };
    for (const auto& arrival : arrivals) {
        SCOPED_TRACE(arrival.what);
        host.fetchedOpened.clear();
        host.downloadedOpened.clear();
        dialog->houseFetched(arrival.sceneFile, arrival.folder);
        if (arrival.asTheWork) {
            ASSERT_EQ(host.fetchedOpened.size(), 1);
            EXPECT_EQ(host.fetchedOpened[0].sceneFile, arrival.sceneFile);
            EXPECT_EQ(host.fetchedOpened[0].work, Zel::ListedWork(aliceHome, "alice"));
            EXPECT_EQ(host.fetchedOpened[0].work.pictureName, "alice_0101.jpg");
            EXPECT_EQ(host.fetchedOpened[0].listedName, QString::fromUtf8("我的家"));
            EXPECT_TRUE(host.downloadedOpened.isEmpty());
        } else {
            EXPECT_TRUE(host.fetchedOpened.isEmpty());
            EXPECT_EQ(host.downloadedOpened, (QList<QStringList>{{arrival.sceneFile, arrival.folder}}));
        }
    }
    // The fetch has ended with its house: the service's word that it has no
    // package opens nothing more.
    EXPECT_FALSE(dialog->openHeldCopy("alice_0101.zip"));
}

// The list cannot be loaded again (the service went away after a work was
// opened from it, and a save asks for the list again): the failure page
// comes, and the command the list's address carried last is not run again.
TEST_F(HouseLibraryTest, AListThatCannotBeLoadedAgainRunsNoCommandAgain)
{
    click(aliceHome, "打开");
    ASSERT_EQ(host.queue.size(), 1);
    host.workOpen = Zel::ListedWork(aliceHome, "alice");
    const int commands = reported.size();
    service.stop();
    // The failed load of the list, then the failure page's own load: what
    // the browser reports between the two has been reported by then.
    QSignalSpy loads(dialog->browser()->view(), &QWebEngineView::loadFinished);
    dialog->backToHome();
    ASSERT_TRUE(waitUntil([&] {
        return dialog->loadGuard()->failed() && dialog->browser()->view()->url().scheme() == "data" && loads.count() >= 2;
    }, zeltest::kPatientWaitMs)) << "the failure page never came";
    EXPECT_EQ(host.queue.size(), 1);
    EXPECT_TRUE(host.said().isEmpty()) << host.said().join(" | ").toStdString();
    for (const QString& address : reported.mid(commands))
        EXPECT_FALSE(address.contains("ClassID=")) << address.toStdString();
    QString error;
    ASSERT_TRUE(service.restart(&error)) << error.toStdString();
}

// A 保存 on the save question that must first name the house stops the
// open; once that save succeeds, the open the user asked for goes on: the
// listed house is fetched, the copy on disk of the house asked for opens
// (even after another house's link was clicked meanwhile).
TEST_F(HouseLibraryTest, AnOpenWaitingForTheHouseToBeNamedAndSavedGoesOnOnceItIs)
{
    const QString flat = host.house("alice_0202");
    ASSERT_TRUE(writeBytes(flat + "/alice_0202.osm", "<scene/>"));
    host.keep(aliceFlat, flat + "/alice_0202.osm", true);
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
    EXPECT_EQ(host.opened[0].sceneFile, flat + "/alice_0202.osm");
    EXPECT_EQ(host.opened[0].work.id, aliceFlat);
    EXPECT_EQ(host.opened[0].listedName, QString::fromUtf8("小公寓"));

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

// The house opened last is opened again once its fetch has ended without
// it or it has closed; while it is on its way or is the open work, the list
// only says it is there.
TEST_F(HouseLibraryTest, OpeningTheSameHouseAgainFetchesItOnceItsFetchEndedOrItClosed)
{
    const QString address = service.serverUrl() + "UploadFiles/Pic/file/" + aliceHome + "/alice_0101.zip";
    const QString open = "#?ClassID=" + aliceHome + "&filename=alice_0101.zip&HousesName=x&HousesID=" + aliceHome;
    struct Step {
        const char* what;
        bool fetching;     // the host's fetch is still under way
        QString openWork;  // the id of the work the open scene is a copy of
        int queued;        // packages queued after the step
        bool told;         // "该户型已经加载！"
    };
    const Step steps[] = {
        {"first open", false, QString(), 1, false},
        {"while it is fetched", true, QString(), 1, true},
        {"its fetch failed", false, QString(), 2, false},
        {"it is the open work", false, aliceHome, 2, true},
        {"it was closed", false, QString(), 3, false},
        {"another work is open", false, aliceFlat, 4, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        host.houseDownload = step.fetching;
        host.workOpen = step.openWork.isEmpty() ? Zel::ListedWork() : Zel::ListedWork(step.openWork, "alice");
        host.infos.clear();
        pageMovesTo(open);
        EXPECT_EQ(host.queue.size(), step.queued);
        EXPECT_EQ(host.queue.last(), address);
        EXPECT_EQ(host.infos, step.told ? QStringList{QString::fromUtf8("该户型已经加载！")} : QStringList());
    }
}

TEST_F(HouseLibraryTest, TheRecordedCopyOfAnOwnWorkIsAskedAboutBeforeItIsFetchedAgain)
{
    const QString folder = host.house("alice_1217");
    ASSERT_TRUE(writeBytes(folder + "/DemoHouse.osm", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/b.scene", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/wall.mesh", "mesh"));
    host.keep(aliceHome, folder + "/DemoHouse.osm", true);

    // Cancel: nothing happens and the address is not remembered.
    host.answers = {2};
    click(aliceHome, "打开");
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("该户型文件已经存在，是否覆盖？")});
    EXPECT_TRUE(host.queue.isEmpty() && host.opened.isEmpty());
    EXPECT_TRUE(dialog->lastOpenedUrl().isEmpty());

    // No: the recorded copy opens as the work, titled as the list shows it.
    host.answers = {1};
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened[0].sceneFile, folder + "/DemoHouse.osm");
    EXPECT_EQ(host.opened[0].work, Zel::ListedWork(aliceHome, "alice"));
    EXPECT_EQ(host.opened[0].listedName, QString::fromUtf8("我的家"));
    EXPECT_TRUE(host.queue.isEmpty());

    // Yes (another address of the same house): its files leave the resource
    // map and the package is fetched again into the folder made for it; the
    // files stay until the fetch replaces them.
    host.answers = {0};
    pageMovesTo("#?ClassID=" + aliceHome + "&filename=alice_0101.zip&HousesName=again&HousesID=" + aliceHome);
    EXPECT_EQ(host.removedRes, (QStringList{"DemoHouse.osm", "b.scene", "wall.mesh"}));
    ASSERT_EQ(host.fetches.size(), 1);
    EXPECT_EQ(host.fetches[0].folder, "alice_1217");
    EXPECT_TRUE(QFileInfo::exists(folder + "/wall.mesh"));
}

// A house folder is never taken for a work's copy by its name: a folder
// named like the work's package (another house, the shipped demo house, or
// another user's) is left as it is, and the work is fetched into a folder of
// its own.
TEST_F(HouseLibraryTest, AWorkIsNeverOpenedOrFetchedIntoTheFolderOfAnotherHouse)
{
    const QString named = host.house("alice_0101");
    ASSERT_TRUE(writeBytes(named + "/alice_0101.osm", "<scene name=\"another house\"/>"));
    ASSERT_TRUE(writeBytes(host.house("bob_0303") + "/bob_0303.osm", "<scene/>"));
    const auto before = fileBytesBelow(host.program.path());

    click(aliceHome, "打开");
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join(" | ").toStdString();
    EXPECT_TRUE(host.opened.isEmpty());
    ASSERT_EQ(host.fetches.size(), 1);
    EXPECT_EQ(host.fetches[0].folder, "alice_0101_2");

    pageMovesTo("#?ClassID=" + bobHouse + "&filename=bob_0303.zip&HousesName=x&HousesID=" + bobHouse);
    EXPECT_TRUE(host.questions.isEmpty());
    ASSERT_EQ(host.fetches.size(), 2);
    EXPECT_EQ(host.fetches[1].address, service.serverUrl() + "UploadFiles/Pic/file/" + bobHouse + "/bob_0303.zip");
    EXPECT_EQ(host.fetches[1].folder, "bob_0303_2");

    // 本地打开 of a work with no copy recorded opens no folder of that name.
    host.answers = {1};
    click(aliceHome, "本地打开");
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("该户型文件不存在，是否重新下载？")});
    EXPECT_EQ(fileBytesBelow(host.program.path()), before);
}

// 打开 of a work whose copy here the program may not replace (the user's
// own folder, or a folder of the library another user's work is recorded
// in) says so and asks whether to open that copy: 是 opens it as the work,
// 否 does nothing; nothing is fetched, no file changes, and the copy stays
// the work's (its next save is no second work).
TEST_F(HouseLibraryTest, OpeningAWorkWhoseCopyMayNotBeReplacedOffersToOpenItAndFetchesNothing)
{
    QTemporaryDir own;
    const QString mine = own.path() + "/Designs/Flat/Flat.osm";
    ASSERT_TRUE(writeBytes(mine, "<scene name=\"mine\"/>"));
    const QString shared = host.house("alice_1217") + "/DemoHouse.osm";
    ASSERT_TRUE(writeBytes(shared, "<scene/>"));
    struct Case {
        const char* what;
        QString scene;
        bool made;
        bool othersWork;
        QString question;
    };
    const Case cases[] = {
        {"the user's own folder", mine, false, false,
         QString::fromUtf8("这个作品的本地户型“%1”是您自己的文件夹，不是程序为这个作品下载或创建的，"
                           "程序不会用服务器上的户型覆盖它。\n要打开这个户型吗？")
             .arg(own.path() + "/Designs/Flat")},
        {"a library folder another user's work is recorded in", shared, true, true,
         QString::fromUtf8("这个作品的本地户型“%1”里还保存着其他作品的户型（可能是这台电脑上其他用户的），"
                           "程序不会用服务器上的户型覆盖它。\n要打开这个户型吗？")
             .arg(host.house("alice_1217"))},
    };
    const Zel::ListedWork bobs(bobHouse, "bob");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.forgetWorkCopy(aliceFlat);
        ASSERT_TRUE(host.works().forget(bobs));
        host.keep(aliceFlat, c.scene, c.made);
        // Another user of this computer saved the house as a work of his.
        if (c.othersWork)
            host.keepWork(bobs, c.scene, false);
        const auto before = fileBytesBelow(host.program.path());
        const QByteArray mineBefore = readAll(mine);
        for (const int answer : {1, 0}) {
            host.questions.clear();
            host.opened.clear();
            host.answers = {answer};
            pageMovesTo("#?ClassID=" + aliceFlat + "&filename=alice_0202.zip&HousesName=x&HousesID=" + aliceFlat);
            EXPECT_EQ(host.questions, QStringList{c.question});
            EXPECT_TRUE(host.fetches.isEmpty()) << "fetched";
            EXPECT_TRUE(host.queue.isEmpty());
            if (answer == 0) {
                ASSERT_EQ(host.opened.size(), 1);
                EXPECT_EQ(host.opened[0].sceneFile, c.scene);
                EXPECT_EQ(host.opened[0].work, Zel::ListedWork(aliceFlat, "alice"));
            } else {
                EXPECT_TRUE(host.opened.isEmpty());
            }
            EXPECT_EQ(host.workCopy(aliceFlat).sceneFile(), c.scene) << "the work's copy moved";
            EXPECT_EQ(fileBytesBelow(host.program.path()), before);
            EXPECT_EQ(readAll(mine), mineBefore);
        }
    }
}

TEST_F(HouseLibraryTest, OpeningTheLocalCopyOpensTheRecordedHouseWhereverItLiesOrOffersTheDownload)
{
    // The work's copy lies in a folder of the user's own, named otherwise
    // than the package, with spaces and Chinese in its path.
    QTemporaryDir own;
    const QString scene = own.path() + QString::fromUtf8("/My Designs/我的 公寓/Flat.osm");
    ASSERT_TRUE(writeBytes(scene, "<scene/>"));
    host.keep(aliceFlat, scene, false);
    // A library folder of the package's name holds another house.
    ASSERT_TRUE(writeBytes(host.house("alice_0202") + "/alice_0202.osm", "<scene/>"));
    click(aliceFlat, "本地打开");
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened[0].sceneFile, scene);
    EXPECT_EQ(host.opened[0].work, Zel::ListedWork(aliceFlat, "alice"));
    EXPECT_EQ(host.opened[0].work.pictureName, "alice_0202.jpg");
    EXPECT_EQ(host.opened[0].listedName, QString::fromUtf8("小公寓"));
    EXPECT_FALSE(dialog->isVisible());

    // A house with no copy on disk: No shows the list again, Yes fetches it
    // into a folder of its own.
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
    ASSERT_EQ(host.fetches.size(), 1);
    EXPECT_EQ(host.fetches[0].folder, "alice_0101");
    EXPECT_EQ(host.fetches[0].listedName, QString::fromUtf8("我的家"));

    // A recorded copy whose scene file is gone is offered again too.
    ASSERT_TRUE(QFile::remove(scene));
    host.answers = {1};
    host.questions.clear();
    dialog->show();
    click(aliceFlat, "本地打开");
    EXPECT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("该户型文件不存在，是否重新下载？")});
}

TEST_F(HouseLibraryTest, DeletingTheLocalCopyAsksFirstAndNoKeepsIt)
{
    const QString folder = host.house("alice_1217");
    ASSERT_TRUE(writeBytes(folder + "/DemoHouse.osm", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/tex/a.jpg", "jpg"));
    host.keep(aliceHome, folder + "/DemoHouse.osm", true);
    host.answers = {1};
    click(aliceHome, "删除本地");
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].contains("alice_1217"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/tex/a.jpg"));
    EXPECT_TRUE(host.infos.isEmpty()) << "a kept house was reported deleted";

    host.answers = {0};
    pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("删除成功！")});
    EXPECT_TRUE(host.workCopy(aliceHome).isNull()) << "the deleted copy is still recorded";
    // The house's own package lets go of its file: named after its scene
    // file, not after the folder.
    EXPECT_EQ(host.removedRes, QStringList{"DemoHouse.zip"});
    EXPECT_EQ(host.released, QStringList{folder + "/DemoHouse.zip"});

    // The open scene is never deleted: neither the open work nor a scene
    // open from that folder.
    for (int asOpenWork = 0; asOpenWork < 2; ++asOpenWork) {
        ASSERT_TRUE(writeBytes(folder + "/DemoHouse.osm", "<scene/>"));
        host.keep(aliceHome, folder + "/DemoHouse.osm", true);
        host.current = asOpenWork ? QString() : folder + "/DemoHouse.osm";
        host.workOpen = asOpenWork ? Zel::ListedWork(aliceHome, "alice") : Zel::ListedWork();
        pageMovesTo(reported.last().mid(reported.last().indexOf('#')));
        EXPECT_TRUE(QFileInfo::exists(folder + "/DemoHouse.osm"));
        EXPECT_EQ(host.infos.last(), QString::fromUtf8("请先关闭场景再删除！"));
    }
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
        QString scene;      // the copy recorded for the work ("" for none)
        bool made;
        bool othersWork;    // bob's work is recorded in the same folder
        QString told;       // what the user is told ("" for the question)
        QStringList kept;   // folders that stay
    };
    const Case cases[] = {
        {"no copy recorded", QString(), false, false, QString::fromUtf8("该户型没有本地文件。"), {named, copy}},
        {"a folder that was there before", named + "/alice_0101.osm", false, false,
         QString::fromUtf8("本地户型“%1”是您自己的文件夹，不是程序为这个作品下载或创建的，程序不会删除它。").arg(named),
         {named, copy}},
        {"a folder another user's work is recorded in", copy + "/DemoHouse.osm", true, true,
         QString::fromUtf8("本地户型“%1”里还保存着其他作品的户型（可能是这台电脑上其他用户的），程序不会删除它。").arg(copy),
         {named, copy}},
        {"the copy made for the work", copy + "/DemoHouse.osm", true, false, QString(), {named}},
    };
    const Zel::ListedWork bobs(bobHouse, "bob");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.forgetWorkCopy(aliceHome);
        ASSERT_TRUE(host.works().forget(bobs));
        if (!c.scene.isEmpty())
            host.keep(aliceHome, c.scene, c.made);
        // Another user of this computer saved the house as a work of his.
        if (c.othersWork)
            host.keepWork(bobs, c.scene, false);
        host.questions.clear();
        host.infos.clear();
        host.answers = {0};
        click(aliceHome, "删除本地");
        if (!c.told.isEmpty()) {
            EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join(" | ").toStdString();
            EXPECT_EQ(host.infos, QStringList{c.told});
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
    host.keep(aliceHome, folder + "/alice_0101.osm", true);
    host.answers = {0};
    click(aliceHome, "删除本地");
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_FALSE(std::filesystem::exists(onDisk)) << "the whole folder went";
    EXPECT_EQ(host.infos, QStringList{QString::fromUtf8("删除成功！")});
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();
}

// 上传户型 packs the work's copy here, wherever it lies and whatever its
// folder is called, under the package name the service lists the work by,
// in a folder of its own: nothing is written beside the house.
TEST_F(HouseLibraryTest, PackAndUploadSendsTheWorksCopyByteForByteWithoutItsBackups)
{
    QTemporaryDir own;
    const QString folder = own.path() + QString::fromUtf8("/Designs/我的家");
    ASSERT_TRUE(writeBytes(folder + "/DemoHouse.osm", "<scene name=\"DemoHouse\"/>"));
    ASSERT_TRUE(writeBytes(folder + "/wall.mesh", patternBytes(400000, 5)));
    ASSERT_TRUE(writeBytes(folder + "/tex/oak.jpg", patternBytes(90000, 6)));
    std::map<QString, QByteArray> expected = fileBytesBelow(folder);
    ASSERT_TRUE(writeBytes(folder + "/DemoHouse_bak.osm", "<old/>"));
    host.keep(aliceHome, folder + "/DemoHouse.osm", false);
    // Another house where the library would name the work's folder.
    ASSERT_TRUE(writeBytes(host.house("alice_0101") + "/alice_0101.osm", "<scene name=\"another\"/>"));
    const auto besideBefore = fileBytesBelow(own.path() + "/Designs");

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
    EXPECT_TRUE(QFileInfo::exists(folder + "/DemoHouse_bak.osm"));
    // The package made for the upload goes, with its folder, once the upload
    // has ended; nothing was written beside the house or in the library.
    ASSERT_FALSE(host.uploadedFrom.isEmpty());
    EXPECT_FALSE(host.uploadedFrom.startsWith(own.path()));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QFileInfo(host.uploadedFrom).absolutePath()); },
                          zeltest::kPatientWaitMs));
    EXPECT_EQ(fileBytesBelow(own.path() + "/Designs"), besideBefore);
    EXPECT_FALSE(QFileInfo::exists(host.house("alice_0101.zip")));
    EXPECT_TRUE(host.said().isEmpty()) << host.said().join(" | ").toStdString();
}

TEST_F(HouseLibraryTest, AWorkWithoutACopyHereIsNeitherUploadedNorExported)
{
    // A library folder of the package's name is another house.
    ASSERT_TRUE(writeBytes(host.house("alice_0101") + "/alice_0101.osm", "<scene/>"));
    QTemporaryDir chosen;
    host.folderAnswer = chosen.path();
    click(aliceHome, "上传户型");
    click(aliceHome, "导出");
    EXPECT_EQ(host.infos, (QStringList{QString::fromUtf8("该户型没有本地文件。"), QString::fromUtf8("该户型没有本地文件。")}));
    EXPECT_FALSE(host.uploader) << "another house was sent";
    EXPECT_TRUE(QDir(chosen.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stored("Pic/file/" + aliceHome)));
}

// The work's copy was recorded, then its folder renamed by hand: 上传户型
// and 导出 say the house's file is not there, as 本地打开 does, and send or
// write nothing.
TEST_F(HouseLibraryTest, AWorkWhoseCopyWasMovedIsNeitherUploadedNorExportedAndSaysSo)
{
    const QString folder = host.house("alice_1217");
    ASSERT_TRUE(writeBytes(folder + "/DemoHouse.osm", "<scene/>"));
    host.keep(aliceHome, folder + "/DemoHouse.osm", true);
    ASSERT_TRUE(QDir().rename(folder, folder + "_moved"));
    QTemporaryDir chosen;
    host.folderAnswer = chosen.path();
    click(aliceHome, "上传户型");
    click(aliceHome, "导出");
    const QString missing = QString::fromUtf8("该户型文件不存在：%1\n它可能已被移动、改名或删除，").arg(folder + "/DemoHouse.osm");
    EXPECT_EQ(host.infos, (QStringList{missing + QString::fromUtf8("没有上传。"), missing + QString::fromUtf8("没有导出。")}));
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join(" | ").toStdString();
    EXPECT_FALSE(host.uploader) << "something was sent";
    EXPECT_TRUE(QDir(chosen.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stored("Pic/file/" + aliceHome)));
    // The record still names the copy where it was (it may come back).
    EXPECT_EQ(host.workCopy(aliceHome).sceneFile(), folder + "/DemoHouse.osm");
}

// A house may be called "a.v2": its work's package on the service is
// "a.v2.zip" and its picture "a.v2.jpg". Every command of the list acts on
// the names its link gives as they stand: 上传户型 replaces "a.v2.zip" on
// the service (never a second package "a.zip"), 导出 writes "a.v2.zip",
// 本地打开 without a copy fetches "a.v2.zip", and 截图 and 删除本地 act on
// that work.
TEST_F(HouseLibraryTest, EveryCommandActsOnTheNamesItsLinkGivesAsTheyStand)
{
    const QString dotted = service.addWork("alice", "a.v2", QString::fromUtf8("点号的家"));
    ASSERT_FALSE(dotted.isEmpty());
    dialog->backToHome();
    ASSERT_TRUE(waitUntil([&] { return houseNames().size() == 3; }, zeltest::kPatientWaitMs));
    QTemporaryDir own;
    const QString folder = own.path() + "/a.v2";
    ASSERT_TRUE(writeBytes(folder + "/a.v2.osm", "<scene name=\"a.v2\"/>"));
    ASSERT_TRUE(writeBytes(folder + "/wall.jpg", patternBytes(3000, 4)));
    const std::map<QString, QByteArray> expected = fileBytesBelow(folder);
    host.keep(dotted, folder + "/a.v2.osm", false);

    click(dotted, "上传户型");
    const QString onService = stored("Pic/file/" + dotted + "/a.v2.zip");
    ASSERT_TRUE(waitUntil([&] { return host.uploader && !host.uploader->isRunning() && QFileInfo::exists(onService); },
                          30000))
        << host.said().join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(host.uploadedFrom).fileName(), "a.v2.zip");
    EXPECT_EQ(readZip(onService), expected);
    EXPECT_EQ(QDir(stored("Pic/file/" + dotted)).entryList(QDir::Files), QStringList{"a.v2.zip"});

    QTemporaryDir chosen;
    host.folderAnswer = chosen.path();
    click(dotted, "导出");
    EXPECT_EQ(QDir(chosen.path()).entryList(QDir::Files), QStringList{"a.v2.zip"});
    EXPECT_EQ(readZip(chosen.path() + "/a.v2.zip"), expected);

    host.workOpen = Zel::ListedWork(dotted, "alice");
    click(dotted, QString::fromUtf8("截图:厨房"));
    EXPECT_EQ(host.screenshots, 1);
    EXPECT_EQ(dialog->getHouseId(), dotted);
    host.workOpen = Zel::ListedWork();

    // No copy here any more: offered again, the package the link names.
    host.forgetWorkCopy(dotted);
    host.answers = {0};
    click(dotted, "本地打开");
    EXPECT_EQ(host.queue, QStringList{service.serverUrl() + "UploadFiles/Pic/file/" + dotted + "/a.v2.zip"});
    ASSERT_EQ(host.fetches.size(), 1);
    EXPECT_EQ(host.fetches[0].work.pictureName, "a.v2.jpg");
    EXPECT_EQ(host.fetches[0].folder, "a.v2");
}

TEST_F(HouseLibraryTest, AFailedPackIsNeverUploadedAndSaysSo)
{
    const QString folder = host.house("alice_0101");
    ASSERT_TRUE(writeBytes(folder + "/alice_0101.osm", "<scene/>"));
    host.keep(aliceHome, folder + "/alice_0101.osm", true);
    // A file whose reading fails (chmod does not stop a root user).
    ASSERT_TRUE(QFile::link("/proc/self/mem", folder + "/gone.jpg"));
    click(aliceHome, "上传户型");
    EXPECT_EQ(host.questions, QStringList{QString::fromUtf8("文件压缩错误！\n出错的部分：文件 ") + folder + "/gone.jpg"});
    EXPECT_FALSE(host.uploader) << "a failed package was sent";
    EXPECT_FALSE(QFileInfo::exists(host.house("alice_0101.zip")));
    EXPECT_FALSE(QFileInfo::exists(stored("Pic/file/" + aliceHome)));
}

TEST_F(HouseLibraryTest, ExportPacksIntoTheChosenFolderAndCancelLeavesNothing)
{
    const QString folder = host.house("alice_1217");
    ASSERT_TRUE(writeBytes(folder + "/Flat.osm", "<scene/>"));
    ASSERT_TRUE(writeBytes(folder + "/floor.jpg", patternBytes(20000, 9)));
    host.keep(aliceFlat, folder + "/Flat.osm", true);
    const std::map<QString, QByteArray> expected = fileBytesBelow(folder);
    QTemporaryDir chosen;

    // Cancelled: no package anywhere, no message.
    host.folderAnswer.clear();
    click(aliceFlat, "导出");
    EXPECT_TRUE(host.said().isEmpty());
    EXPECT_TRUE(QDir(chosen.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists("/alice_0202.zip"));

    // The package goes by the work's name on the service.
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

// A room picture is asked for only of the open work: the copy the library
// opened of it, or the house saved as it, whatever folder it lies in.
// Another work's copy, or a scene that is no work, is not.
TEST_F(HouseLibraryTest, ARoomPictureIsTakenOnlyOfTheOpenWork)
{
    const QString other = service.addWork("alice", "AliceHouse", QString::fromUtf8("另一个家"));
    ASSERT_FALSE(other.isEmpty());
    dialog->backToHome();
    ASSERT_TRUE(waitUntil([&] { return houseNames().size() == 3; }, zeltest::kPatientWaitMs));
    struct Case {
        const char* what;
        QString scene;   // the open scene's file
        QString workId;  // the work the open scene is a copy of
        bool taken;
    };
    const Case cases[] = {
        {"nothing open", QString(), QString(), false},
        {"its copy in a folder of its own naming", host.house("alice_0910101010") + "/DemoHouse.osm", aliceHome, true},
        {"the copy of another work", host.house("alice_0910101010") + "/DemoHouse.osm", other, false},
        {"a house of the package's name that is no work", host.house("alice_0101") + "/alice_0101.osm", QString(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.current = c.scene;
        host.workOpen = c.workId.isEmpty() ? Zel::ListedWork() : Zel::ListedWork(c.workId, "alice");
        host.infos.clear();
        const int before = host.screenshots;
        click(aliceHome, "截图:厨房");
        EXPECT_EQ(host.screenshots - before, c.taken ? 1 : 0);
        EXPECT_EQ(host.infos, c.taken ? QStringList() : QStringList{QString::fromUtf8("请打开此场景后再截图！")});
    }
    EXPECT_EQ(dialog->getHouseId(), aliceHome);
    EXPECT_EQ(dialog->getRoom(), QString::fromUtf8("厨房"));
    EXPECT_EQ(dialog->getColour(), QString::fromUtf8("白色"));
    // 当前户型信息 shows the open work by its id and the package the service
    // keeps it under, not by its folder's or scene file's name.
    host.current = host.house("alice_0910101010") + "/DemoHouse.osm";
    host.workOpen = {other, "alice", "AliceHouse.jpg"};
    const int before = reported.size();
    ASSERT_TRUE(runScript("Array.from(document.querySelectorAll('a')).find(a => a.textContent == '当前户型信息').click(); true").toBool());
    const QString info = service.serverUrl() + "softapp/Works_x/hxshow?housename=AliceHouse.zip&UserName=alice&PicID="
        + "&HousesID=" + other;
    ASSERT_TRUE(waitUntil([&] { return reported.mid(before).contains(info); }, zeltest::kPatientWaitMs)) << reported.join("\n").toStdString();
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
    ASSERT_FALSE(host.fetches.isEmpty());
    EXPECT_EQ(host.fetches.last().listedName, quoted);
    EXPECT_TRUE(host.infos.isEmpty()) << host.infos.join(" | ").toStdString();
    ASSERT_TRUE(writeBytes(host.house("alice_0404") + "/alice_0404.osm", "<scene/>"));
    host.keep(attic, host.house("alice_0404") + "/alice_0404.osm", true);
    dialog->show();
    click(attic, "本地打开");
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened.last().listedName, quoted);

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
        host.infos.clear();
        host.logs.clear();
        host.workOpen = Zel::ListedWork();
        host.answers = {1}; // the copy on disk opens
        const int before = host.opened.size();
        dialog->show();
        pageMovesTo(c.fragment);
        ASSERT_EQ(host.opened.size(), before + 1);
        EXPECT_EQ(host.opened.last().listedName, QString()) << "the title is not the house's own";
        ASSERT_FALSE(host.infos.isEmpty());
        EXPECT_TRUE(host.infos[0].startsWith(QString::fromUtf8("服务器给出的作品名称无法显示"))) << host.infos[0].toStdString();
        EXPECT_TRUE(host.logs.join(' ').contains("which is no work name")) << host.logs.join(" | ").toStdString();
    }
}

// A listed work whose package the service does not have (saved, never
// uploaded): when this machine holds its copy, the copy opens as 本地打开
// opens it and the user is told the service does not have it yet; once,
// and only for the package the list asked for. The house's name holds a dot:
// only the package's last extension goes.
TEST_F(HouseLibraryTest, AHouseTheServiceDoesNotHaveOpensFromTheCopyHeldHere)
{
    const QString held = service.addWork("alice", "AliceHouse.v2", QString::fromUtf8("本机的家"));
    ASSERT_FALSE(held.isEmpty());
    dialog->backToHome();
    ASSERT_TRUE(waitUntil([&] { return houseNames().size() == 3; }, zeltest::kPatientWaitMs));
    const QString scene = host.house("AliceHouse.v2") + "/AliceHouse.v2.OSM";
    ASSERT_TRUE(writeBytes(scene, "<scene/>"));
    host.keep(held, scene, true);
    // Recorded, but the user fetches it anew into its folder.
    host.answers = {0};
    click(held, "打开");
    ASSERT_EQ(host.fetches.size(), 1);
    EXPECT_FALSE(dialog->openHeldCopy("alice_0101.zip")) << "another package";
    EXPECT_TRUE(host.opened.isEmpty());
    // The fetch found nothing; the copy here opens in its place.
    host.houseDownload = false;
    host.open = false;
    ASSERT_TRUE(dialog->openHeldCopy("AliceHouse.v2.zip"));
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_EQ(host.opened[0].sceneFile, scene);
    EXPECT_EQ(host.opened[0].work, Zel::ListedWork(held, "alice"));
    EXPECT_EQ(host.opened[0].work.pictureName, "AliceHouse.v2.jpg");
    EXPECT_EQ(host.opened[0].listedName, QString::fromUtf8("本机的家"));
    ASSERT_EQ(host.infos.size(), 1);
    EXPECT_TRUE(host.infos[0].contains("AliceHouse.v2.zip")) << host.infos[0].toStdString();
    EXPECT_TRUE(host.infos[0].contains(QString::fromUtf8("上传户型"))) << host.infos[0].toStdString();
    // Told once: a second word about the same fetch opens nothing more.
    EXPECT_FALSE(dialog->openHeldCopy("AliceHouse.v2.zip"));
    EXPECT_EQ(host.opened.size(), 1);

    // No copy here: nothing opens and nothing is said (the download tells),
    // whatever the library holds under the package's name.
    ASSERT_TRUE(writeBytes(host.house("alice_0202") + "/alice_0202.osm", "<scene/>"));
    host.infos.clear();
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

    // A house that is no work is shown by its own name.
    host.current = host.house("alice_0101") + "/alice_0101.osm";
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
    EXPECT_TRUE(host.fetches.isEmpty());
    EXPECT_FALSE(host.uploader);
    EXPECT_EQ(host.screenshots, 0);
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join(" | ").toStdString();
    EXPECT_FALSE(host.logs.isEmpty());
}

} // namespace
