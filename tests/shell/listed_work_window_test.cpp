// A listed work is the house it was made from, wherever that house lies,
// however it is opened, in the signed-in window against a real stand-in
// service: a house kept in a folder of the user's own and saved as a work
// is that work when opened again with the open dialog, from the recent
// files or from the house library (本地打开, not the library's house of the
// same name), and is saved in place there; 上传户型 sends its files and
// 删除本地 keeps the user's folder. A save as always makes a new house and
// leaves the one it was opened from as it was.
#include "SaveWindowFixture.h"

#include "DownloadPump.h"
#include "HttpUpload.h"
#include "OperateObject.h"
#include "TransferTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {


// lin keeps a copy of the demo house in a folder of his own named like the
// library's house, and saves it as the work "LinWork". The work is that
// house from then on: opened with the open dialog, from the recent files or
// with 本地打开 of the house library it is titled LinWork and saved in place
// there (no page, no second work, its own listing updated); the library's
// DemoHouse is never opened or written. 上传户型 sends lin's files; 删除本地
// keeps lin's folder and says why; 打开 says lin's folder is not
// overwritten and opens it as the work, fetching nothing.
TEST_F(SaveWindowTest, AWorkMadeFromAHouseOfTheUsersOwnIsThatHouseWhereverItIsOpenedFrom)
{
    const auto shippedBefore = fileBytesBelow(house("DemoHouse"));
    ASSERT_TRUE(useSessionOf(w->account(), QStringLiteral("lin"))) << "lin could not sign in";
    QTemporaryDir home;
    const QString folder = home.path() + QString::fromUtf8("/Documents/My Designs/DemoHouse");
    const QString scene = copyDemoHouse(folder);
    const QStringList linBefore = worksOf("lin");

    openWithDialog(scene);
    w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_TRUE(ctrlS());
    ASSERT_TRUE(formShown()) << "the page was not offered for a house not listed yet";
    ASSERT_TRUE(submitName("LinWork")) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    const QStringList linWorks = worksOf("lin");
    ASSERT_EQ(linWorks.size(), linBefore.size() + 1);
    const QString id = linWorks.last();
    const QString listedPicture = service().dataFolder() + "/UploadFiles/Pic/house/" + id + "/DemoHouse.jpg";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->transfers()->uploadDialog()->isRunning(); }, 30000));

    // Opened again with the open dialog, then from the recent files: the
    // same work, saved in place.
    struct Reopen {
        const char* how;
        std::function<void()> open;
        const char* removed;
    };
    const Reopen reopens[] = {
        {"the open dialog", [&] { openWithDialog(scene); }, "20002_2"},
        {"the recent files",
         [&] {
             ASSERT_TRUE(runUntil([&] { w->sceneFiles()->openRecentFile(scene); }, [&] { return sceneOpen(scene); }));
         },
         nullptr},
    };
    for (const Reopen& r : reopens) {
        SCOPED_TRACE(r.how);
        w->session()->close();
        r.open();
        ASSERT_TRUE(sceneOpen(scene));
        EXPECT_TRUE(w->windowTitle().endsWith("LinWork")) << w->windowTitle().toStdString();
        EXPECT_EQ(w->session()->document().work(), Zel::ListedWork(id, "lin"));
        if (r.removed)
            w->session()->controller()->removeSelectObj({r.removed});
        else
            w->session()->document().panelEdited();
        ASSERT_TRUE(ctrlS()) << boxes.join(" | ").toStdString();
        EXPECT_FALSE(dialog->isVisible()) << "the add-my-work page was offered for a listed work";
        dialog->hide();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
        EXPECT_EQ(worksOf("lin"), linWorks) << "a second work was made";
        EXPECT_EQ(readAll(listedPicture), readAll(folder + "/DemoHouse.jpg")) << "the work's listing was not updated";
    }
    EXPECT_EQ(readScene(scene)->records().findEntity("20002_2"), nullptr) << "the save did not reach lin's house";

    // 本地打开 in the house library opens lin's house, not the library's
    // house of the same name, and a save goes there.
    w->session()->close();
    Zel::HouseUnitView* library = libraryListing(id);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(clickInLibrary(library, id, QString::fromUtf8("本地打开"), [&] { return sceneOpen(scene); }))
        << "lin's house did not open; boxes: " << boxes.join(" | ").toStdString()
        << "; open: " << w->session()->document().file().toStdString();
    EXPECT_EQ(boxes, QStringList());
    EXPECT_TRUE(w->windowTitle().endsWith("LinWork")) << w->windowTitle().toStdString();
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity("20005_2")) << "another house opened";
    library->hide();
    w->session()->document().panelEdited();
    ASSERT_TRUE(ctrlS());
    EXPECT_FALSE(dialog->isVisible());
    dialog->hide();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
    EXPECT_EQ(worksOf("lin"), linWorks);
    EXPECT_EQ(fileBytesBelow(house("DemoHouse")), shippedBefore) << "the library's DemoHouse was changed";
    w->session()->close();

    // 上传户型 sends lin's house under the work's package name.
    library = libraryListing(id);
    ASSERT_NE(library, nullptr);
    const QString onService = service().dataFolder() + "/UploadFiles/Pic/file/" + id + "/DemoHouse.zip";
    ASSERT_TRUE(clickInLibrary(library, id, QString::fromUtf8("上传户型"), [&] {
        return QFileInfo::exists(onService) && !w->transfers()->uploadDialog()->isRunning();
    })) << boxes.join(" | ").toStdString();
    const auto sent = readZip(onService);
    ASSERT_EQ(sent.count("DemoHouse.osm"), 1u);
    EXPECT_EQ(sent.at("DemoHouse.osm"), readAll(scene));
    EXPECT_NE(sent.at("DemoHouse.osm"), shippedBefore.at("DemoHouse.osm"));

    // 删除本地 keeps a folder the program did not make for the work, and
    // says so.
    ASSERT_TRUE(clickInLibrary(library, id, QString::fromUtf8("删除本地"), [&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("本地户型“%1”是您自己的文件夹，不是程序为这个作品下载或创建的，"
                                                   "程序不会删除它。")
                                     .arg(folder)});
    EXPECT_TRUE(QFileInfo::exists(scene));
    EXPECT_EQ(fileBytesBelow(house("DemoHouse")), shippedBefore) << "the library's DemoHouse was changed";

    // 打开 says lin's folder is not overwritten and offers to open it: 是
    // opens it as the work; nothing is fetched, and it stays the work's
    // copy (its save is no second work).
    const QStringList libraryFolders = QDir(program + "/Module/House").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const auto linsBefore = fileBytesBelow(folder);
    boxes = zeltest::answerBoxesWith(
        [&] {
            libraryScript(library, QStringLiteral("Array.from(document.querySelectorAll('#house-%1 a'))"
                                                  ".find(a => a.textContent == '打开').click(); true")
                                       .arg(id));
            EXPECT_TRUE(QTest::qWaitFor([&] { return sceneOpen(scene); }, 60000));
        },
        QMessageBox::Yes);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("这个作品的本地户型“%1”是您自己的文件夹，不是程序为这个作品下载或创建的，"
                                                   "程序不会用服务器上的户型覆盖它。\n要打开这个户型吗？")
                                     .arg(folder)});
    EXPECT_TRUE(w->windowTitle().endsWith("LinWork")) << w->windowTitle().toStdString();
    EXPECT_EQ(QDir(program + "/Module/House").entryList(QDir::Dirs | QDir::NoDotAndDotDot), libraryFolders)
        << "a folder was made for a fetch";
    EXPECT_FALSE(w->transfers()->downloadPump()->isDownloading());
    EXPECT_EQ(fileBytesBelow(folder), linsBefore);
    EXPECT_EQ(w->session()->workRecord().houseOf({id, "lin"}).sceneFile(), scene);
    library->hide();
    w->session()->document().panelEdited();
    ASSERT_TRUE(ctrlS());
    EXPECT_FALSE(dialog->isVisible()) << "the add-my-work page was offered for the listed work";
    dialog->hide();
    EXPECT_EQ(worksOf("lin"), linWorks);
}

// 另存为 of a house opened with the open dialog and changed, never saved
// here: a new house in a new folder of the library, named through the page;
// the house it was opened from keeps every byte, the change only in the new
// one.
TEST_F(SaveWindowTest, SaveAsOfAnOpenedHouseMakesANewHouseAndLeavesItAsItWas)
{
    QTemporaryDir home;
    struct Case {
        const char* what;
        QString folder;
    };
    const Case cases[] = {
        {"a folder of the user's own", home.path() + "/Designs/Keep"},
        {"a folder of the library", house("SaveAsSource")},
    };
    made << house("SaveAsSource");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString scene = copyDemoHouse(c.folder);
        const auto before = fileBytesBelow(c.folder);
        openWithDialog(scene);
        w->session()->controller()->removeSelectObj({"20005_2"});
        boxes.clear();
        QTest::keyClick(w->view(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(formShown()) << "the page was not offered; boxes: " << boxes.join(" | ").toStdString();
        EXPECT_TRUE(dialog->saveAsMode);
        const QString name = dialog->saveAsName();
        ASSERT_TRUE(name.startsWith("demo_")) << name.toStdString();
        made << house(name);
        ASSERT_TRUE(submitName("KeepOriginal")) << boxes.join(" | ").toStdString();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});
        EXPECT_EQ(fileBytesBelow(c.folder), before) << "the house it was opened from was written";
        const QString copy = house(name) + "/DemoHouse.osm";
        EXPECT_EQ(w->session()->document().file(), copy);
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(readScene(copy)->records().findEntity("20005_2"), nullptr);
        EXPECT_NE(readScene(scene)->records().findEntity("20005_2"), nullptr);
        w->session()->close();
    }
}

// The record of listed works as the program keeps it for every user of
// the computer: the file in the program's house library, read by hand.
// The works it names: "owner id scene" each.
QStringList recordedWorks(const QString& program)
{
    QFile file(program + "/Module/House/listed-works.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList works;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object().value("works").toArray())
        works << v["owner"].toString() + " " + v["id"].toString() + " " + v["scene"].toString();
    return works;
}

// Two users of one computer (one program folder, each with a home of his
// own): lin's copy of her work is recorded where every user's program
// reads it, the program folder's house library, not in lin's home. demo
// opens lin's copy with Ctrl+O and saves it as a work of his: the save
// writes a new house of demo's in a new folder of the library, says so, and
// lin's copy keeps every byte; demo's work is that new house.
TEST_F(SaveWindowTest, AnotherUsersCopyOfAWorkIsKnownToEveryUserAndASaveOfItWritesElsewhere)
{
    ASSERT_TRUE(useSessionOf(w->account(), QStringLiteral("lin"))) << "lin could not sign in";
    const QString linFolder = house("LinCopyTrial");
    QDir(linFolder).removeRecursively();
    made << linFolder;
    const QString linScene = copyDemoHouse(linFolder);
    const QStringList linBefore = worksOf("lin");
    openWithDialog(linScene);
    ASSERT_TRUE(ctrlS());
    ASSERT_TRUE(formShown()) << "the page was not offered for lin's house";
    ASSERT_TRUE(submitName("LinWork")) << boxes.join(" | ").toStdString();
    ASSERT_EQ(worksOf("lin").size(), linBefore.size() + 1);
    const QString linWork = worksOf("lin").last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->transfers()->uploadDialog()->isRunning(); }, 30000));
    EXPECT_TRUE(recordedWorks(program).contains("lin " + linWork + " " + linScene))
        << recordedWorks(program).join(" | ").toStdString();
    w->session()->close();

    // demo, on the same computer.
    ASSERT_TRUE(useSessionOf(w->account(), QStringLiteral("demo"))) << "demo could not sign in";
    const auto linsBytes = fileBytesBelow(linFolder);
    const QStringList demoBefore = worksOf("demo");
    openWithDialog(linScene);
    EXPECT_FALSE(w->windowTitle().endsWith("LinWork")) << "lin's work opened as demo's";
    w->session()->controller()->removeSelectObj({"20005_2"});
    ASSERT_TRUE(ctrlS());
    ASSERT_TRUE(formShown()) << "the page was not offered; boxes: " << boxes.join(" | ").toStdString();
    EXPECT_TRUE(dialog->saveAsMode) << "lin's copy is saved in place";
    const QString name = dialog->saveAsName();
    ASSERT_TRUE(name.startsWith("demo_")) << name.toStdString();
    made << house(name);
    ASSERT_TRUE(submitName("DemoOnLin")) << boxes.join(" | ").toStdString();
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!\n打开的户型是这台电脑上另一位用户（lin）的作品的本地副本，"
                                                   "它没有改动：保存的是另存出的新户型。")});
    EXPECT_EQ(fileBytesBelow(linFolder), linsBytes) << "lin's copy was written";
    const QString demoScene = house(name) + "/DemoHouse.osm";
    EXPECT_EQ(w->session()->document().file(), demoScene);
    EXPECT_EQ(readScene(demoScene)->records().findEntity("20005_2"), nullptr);
    ASSERT_EQ(worksOf("demo").size(), demoBefore.size() + 1);
    const QString demoWork = worksOf("demo").last();
    EXPECT_EQ(w->session()->workRecord().houseOf({demoWork, "demo"}).sceneFile(), demoScene);
    EXPECT_EQ(w->session()->workRecord().houseOf({linWork, "lin"}).sceneFile(), linScene);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->transfers()->uploadDialog()->isRunning(); }, 30000));
}

// The record file is found unreadable (garbage in it): it is kept aside,
// byte for byte, and the user is told once; a house listed before, opened
// with Ctrl+O, is then not known, and its Ctrl+S asks before it lists it
// again: 否 saves it here only, and no second work is made.
TEST_F(SaveWindowTest, AnUnreadableRecordIsKeptAsideToldOnceAndListsNoHouseTwice)
{
    QTemporaryDir home;
    const QString scene = copyDemoHouse(home.path() + "/Designs/Kept");
    openWithDialog(scene);
    ASSERT_TRUE(ctrlS());
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(submitName("KeptWork")) << boxes.join(" | ").toStdString();
    const QStringList works = worksOf("demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->transfers()->uploadDialog()->isRunning(); }, 30000));
    w->session()->close();

    const QString record = program + "/Module/House/listed-works.json";
    const QByteArray garbage("\x89PNG\r\n\x1a\n\0\0not a record", 22);
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(garbage), garbage.size());
    }
    struct RemoveKept {
        QString library;
        ~RemoveKept()
        {
            QDir dir(library);
            for (const QString& name : dir.entryList(QStringList{"listed-works.json.unreadable-*"}, QDir::Files))
                dir.remove(name);
        }
    } removeKept{program + "/Module/House"};

    boxes.clear();
    openWithDialog(scene);
    const QString keptAside = QString::fromUtf8("这台电脑的作品记录 %1 无法读取，已改名保留为 ").arg(record);
    ASSERT_TRUE(runUntil([] {}, [&] { return told(keptAside); }, 30000)) << boxes.join(" | ").toStdString();
    const QStringList kept = QDir(program + "/Module/House").entryList(QStringList{"listed-works.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(program + "/Module/House/" + kept[0]);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), garbage);
    EXPECT_FALSE(w->windowTitle().endsWith("KeptWork"));

    // Ctrl+S asks first; 否: saved here, not listed.
    w->session()->controller()->removeSelectObj({"20005_2"});
    boxes = zeltest::answerBoxesWith(
        [&] {
            QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier);
            QTest::qWaitFor([&] { return !w->session()->document().isModified() || dialog->isVisible(); }, 60000);
        },
        QMessageBox::No);
    EXPECT_FALSE(dialog->isVisible()) << "the page was offered";
    dialog->hide();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("这个户型可能已经登记为网上作品"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(program + "/Module/House/" + kept[0])) << boxes[0].toStdString();
    EXPECT_EQ(boxes[1], QString::fromUtf8("成功保存当前场景!\n户型只保存在本地，没有登记为网上作品。"));
    EXPECT_EQ(readScene(scene)->records().findEntity("20005_2"), nullptr) << "not saved";
    EXPECT_EQ(worksOf("demo"), works) << "listed again";
    // Told once: opened again, nothing more is said.
    w->session()->close();
    boxes.clear();
    openWithDialog(scene);
    EXPECT_FALSE(told(QString::fromUtf8("这台电脑的作品记录"))) << boxes.join(" | ").toStdString();
}

// The record cannot be written (another program holds it past the wait):
// a listed save says the house was saved and listed but not recorded here,
// and what that means.
TEST_F(SaveWindowTest, AListedSaveWhoseRecordCannotBeWrittenSaysSo)
{
    QTemporaryDir home;
    const QString scene = copyDemoHouse(home.path() + "/Designs/Unrecorded");
    const QString lock = program + "/Module/House/listed-works.json.lock";
    ASSERT_TRUE(QDir().mkpath(lock));
    struct RemoveLock {
        QString lock;
        ~RemoveLock() { QDir(lock).removeRecursively(); }
    } removeLock{lock};
    const QStringList works = worksOf("demo");
    openWithDialog(scene);
    ASSERT_TRUE(ctrlS());
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(submitName("UnrecordedWork")) << boxes.join(" | ").toStdString();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("成功保存当前场景!\n户型已保存并登记为网上作品，但没能记入这台电脑的作品记录（作品记录 ")
                                    + program + "/Module/House/listed-works.json"))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("再保存会把它登记为另一个作品"))) << boxes[0].toStdString();
    EXPECT_EQ(worksOf("demo").size(), works.size() + 1);
    EXPECT_TRUE(w->session()->workRecord().entryOfHouse(scene, "demo") == std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->transfers()->uploadDialog()->isRunning(); }, 30000));
}

} // namespace
