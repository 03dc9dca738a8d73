// A listed work is the house it was made from, wherever that house lies,
// however it is opened, in the signed-in window against a real stand-in
// service: a house kept in a folder of the user's own and saved as a work
// is that work when opened again with the open dialog, from the recent
// files or from the house library (本地打开, not the library's house of the
// same name), and is saved in place there; 上传户型 sends its files and
// 删除本地 keeps the user's folder. A save as always makes a new house and
// leaves the one it was opened from as it was.
#include "SaveWindowFixture.h"

#include "HttpUpload.h"
#include "OperateObject.h"
#include "TransferTestSupport.h"

#include <QTemporaryDir>

namespace {


// lin keeps a copy of the demo house in a folder of his own named like the
// library's house, and saves it as the work "LinWork". The work is that
// house from then on: opened with the open dialog, from the recent files or
// with 本地打开 of the house library it is titled LinWork and saved in place
// there (no page, no second work, its own listing updated); the library's
// DemoHouse is never opened or written. 上传户型 sends lin's files; 删除本地
// keeps lin's folder and says why.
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

    // 删除本地 keeps a folder the program did not make for the work.
    ASSERT_TRUE(clickInLibrary(library, id, QString::fromUtf8("删除本地"), [&] { return !boxes.isEmpty(); }));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith(QString::fromUtf8("是这台电脑上原有的户型文件夹，不只属于这个作品，没有删除。")))
        << boxes[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(scene));
    EXPECT_EQ(fileBytesBelow(house("DemoHouse")), shippedBefore) << "the library's DemoHouse was changed";
    library->hide();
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

} // namespace
