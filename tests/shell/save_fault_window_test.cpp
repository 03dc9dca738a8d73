// What a save as and a save leave and say when they are cut short or the
// disk will not take them, in the signed-in window against a real stand-in
// service: a save as never shows a house folder half made (the folder comes
// whole, by a rename, and what a save as cut short left goes with the next
// one); a full or read-only library is named as such and left as it was;
// and a save whose work the service refuses says what the refusal means
// for the user.
#include "SaveWindowFixture.h"

#include "ChildProcesses.h"
#include "OperateObject.h"
#include "SmallDisk.h"
#include "TransferTestSupport.h"

#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace {

// The folders that came into a folder while it was watched: by creation or
// by a rename into it (files, such as the record of listed works the
// library keeps, are not houses).
class FolderArrivals {
public:
    explicit FolderArrivals(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderArrivals()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0 && m_watch >= 0; }
    // The folders that came since the watch began or the last call: the name, and
    // whether it was created there (false: renamed into it).
    std::vector<std::pair<QString, bool>> take()
    {
        std::vector<std::pair<QString, bool>> came;
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got = 0;
        while ((got = ::read(m_fd, buffer, sizeof(buffer))) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && (event->mask & IN_ISDIR) != 0)
                    came.emplace_back(QFile::decodeName(event->name), (event->mask & IN_CREATE) != 0);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return came;
    }

private:
    int m_fd;
    int m_watch = -1;
};

QString leftoverName(const QString& house, long pid)
{
    return QStringLiteral(".%1.tmp%2.0").arg(house).arg(pid);
}

} // namespace

// Ctrl+A: the new house's folder arrives in the library by a rename, holding
// whole copies of the house's files at that moment: a program that ends
// before leaves no folder of the house's name, one that ends after leaves
// the whole house. What a save as cut short left (a hidden folder whose
// writer is gone) goes with this one; one another run of the program may
// still be writing stays.
TEST_F(SaveWindowTest, ASaveAsNeverShowsAHalfMadeHouseAndSweepsWhatOneCutShortLeft)
{
    openCopy(QStringLiteral("AsWhole"));
    const auto original = fileBytesBelow(house("AsWhole"));
    w->sceneSaves()->setSceneOpen(true);
    const QString library = program + "/Module/House";
    zeltest::ChildProcess sibling = zeltest::ChildProcess::ofThisProgram();
    ASSERT_GT(sibling.pid(), 0);
    const QString ended = leftoverName(QStringLiteral("demo_0101010101"), zeltest::ChildProcess::endedId());
    const QString running = leftoverName(QStringLiteral("demo_0101010102"), sibling.pid());
    for (const QString& left : {ended, running}) {
        ASSERT_TRUE(writeBytes(library + "/" + left + "/DemoHouse.zip", QByteArray(1000, 'h')));
        made << library + "/" + left;
    }

    // The moment before the folder takes its name: what a program that
    // ends there leaves.
    struct Moment {
        QString from;
        QString to;
        bool targetThere = true;
        std::map<QString, QByteArray> held;
    };
    std::vector<Moment> moments;
    w->session()->document().setFileMove([&](const QString& from, const QString& to, QString* error) {
        moments.push_back({from, to, QFileInfo::exists(to), fileBytesBelow(from)});
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
            return true;
        *error = QStringLiteral("rename failed");
        return false;
    });
    FolderArrivals arrivals(library);
    ASSERT_TRUE(arrivals.watching());

    QTest::keyClick(w->view(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(formShown());
    const QString second = dialog->saveAsName();
    made << house(second);
    ASSERT_TRUE(submitName(QString::fromUtf8("整个的家"))) << boxes.join(" | ").toStdString();
    w->session()->document().setFileMove({});
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("成功保存当前场景!")});

    // The house's name came once, by a rename: never created empty and
    // filled while it could be seen.
    std::vector<std::pair<QString, bool>> came;
    for (const auto& [name, created] : arrivals.take())
        if (!name.startsWith(QLatin1Char('.')))
            came.emplace_back(name, created);
    EXPECT_EQ(came, (std::vector<std::pair<QString, bool>>{{second, false}}));
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments[0].to, house(second));
    EXPECT_FALSE(moments[0].targetThere);
    EXPECT_TRUE(QFileInfo(moments[0].from).fileName().startsWith(QLatin1Char('.'))) << moments[0].from.toStdString();
    EXPECT_EQ(moments[0].held, original) << "the copies were not whole when the folder took its name";
    EXPECT_EQ(fileBytesBelow(house("AsWhole")), original) << "the first house changed";
    EXPECT_EQ(engine->getSceneLoader()->records().filePath, (house(second) + "/DemoHouse.osm").toStdString());

    EXPECT_FALSE(QFileInfo::exists(library + "/" + ended)) << "the leftover of an ended save as stayed";
    EXPECT_TRUE(QFileInfo::exists(library + "/" + running)) << "a running save as lost its folder";
    QStringList hidden;
    for (const QString& name : QDir(library).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1Char('.')))
            hidden << name;
    EXPECT_EQ(hidden, QStringList{running}) << "the save as left a folder behind";
}

// A library on a full disk, and on a read-only one: Ctrl+A says the save as
// failed and why, in the words every write of the program uses; the library
// stays byte for byte as it was and the open house stays what it was.
TEST_F(SaveWindowTest, ASaveAsOnAFullOrReadOnlyLibrarySaysWhyAndLeavesItAsItWas)
{
    QTemporaryDir demo;
    for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
        ASSERT_TRUE(QFile::copy(house("DemoHouse") + "/" + file, demo.filePath(QLatin1String(file)))) << file;
    const struct {
        const char* what;
        bool full;
        const char* told;
    } cases[] = {
        {"full disk", true, "另存失败：无法复制 "},
        {"read-only disk", false, "另存失败：无法创建户型文件夹 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString library = program + "/Module/House";
        zeltest::SmallDisk disk(QFile::encodeName(library).toStdString(), 512);
        ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
        ASSERT_TRUE(QDir().mkpath(house("OnSmallDisk")));
        for (const char* file : {"DemoHouse.osm", "DemoHouse.zip"})
            ASSERT_TRUE(QFile::copy(demo.filePath(QLatin1String(file)), house("OnSmallDisk") + "/" + file)) << file;
        w->sceneFiles()->onSceneOpened(house("OnSmallDisk") + "/DemoHouse.osm", QStringLiteral("OnSmallDisk"));
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
        w->sceneSaves()->setSceneOpen(true);
        w->session()->controller()->removeSelectObj({"20005_2"});
        ASSERT_TRUE(c.full ? disk.fill() : disk.makeReadOnly());
        const auto before = fileBytesBelow(library);

        boxes.clear();
        QTest::keyClick(w->view(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(formShown());
        ASSERT_TRUE(submitName(QString::fromUtf8("放不下的家"))) << boxes.join(" | ").toStdString();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
        EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8(c.told))) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith(QString::fromUtf8(c.full ? "（磁盘已满）" : "（文件夹无法写入）")))
            << boxes[0].toStdString();
        EXPECT_EQ(fileBytesBelow(library), before);
        EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  c.full ? 2 : 1)
            << "the failed save as left something in the library";
        EXPECT_EQ(w->session()->document().file(), house("OnSmallDisk") + "/DemoHouse.osm");
        EXPECT_TRUE(w->session()->document().isModified());
        EXPECT_TRUE(service().query("SELECT name FROM houses WHERE name = '放不下的家'").isEmpty())
            << "the failed save as's work is listed";
        w->session()->close();
    }
}

// Ctrl+S on a listed work the service refuses the picture for: a work this
// copy records as the user's own but that the service knows as another
// user's is told as not the user's (no save of the user's can change it:
// another Ctrl+S would not help), a session the service no longer knows as
// a sign-in to make again. The house is saved here either way.
TEST_F(SaveWindowTest, ASaveWhoseWorkTheServiceRefusesSaysWhatTheRefusalMeans)
{
    const QString linsWork = service().addWork(QStringLiteral("lin"), QStringLiteral("LinHouse"), QStringLiteral("林的家"));
    ASSERT_FALSE(linsWork.isEmpty());
    const struct {
        const char* what;
        bool signedOut;
        const char* says;
        const char* advice;
    } cases[] = {
        {"another user's work", false, "网上的这个作品不是你的", "另存文件"},
        {"a session the service does not know", true, "登录已失效", "请重新登录后再保存一次（Ctrl+S）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openCopy(QStringLiteral("RefusedWork"));
        w->sceneSaves()->setSceneOpen(true);
        // The record here says the work is demo's own.
        w->session()->document().setWork({linsWork, QStringLiteral("demo"), QStringLiteral("LinHouse.jpg")});
        if (c.signedOut)
            w->account().setSessionToken("a session the service never gave");
        w->session()->controller()->removeSelectObj({"20005_2"});
        const auto listedBefore = fileBytesBelow(service().dataFolder() + "/UploadFiles/Pic/house");

        boxes.clear();
        ASSERT_TRUE(runUntil([&] { QTest::keyClick(w->view(), Qt::Key_S, Qt::ControlModifier); },
                             [&] { return boxes.size() >= 2 && !w->transfers()->uploadDialog()->isRunning(); }))
            << boxes.join(" | ").toStdString();
        ASSERT_EQ(boxes.size(), 2) << boxes.join(" | ").toStdString();
        EXPECT_EQ(boxes[0], QString::fromUtf8("成功保存当前场景!"));
        EXPECT_TRUE(boxes[1].contains(QString::fromUtf8(c.says))) << boxes[1].toStdString();
        EXPECT_TRUE(boxes[1].contains(QString::fromUtf8(c.advice))) << boxes[1].toStdString();
        if (!c.signedOut)
            EXPECT_FALSE(boxes[1].contains(QStringLiteral("Ctrl+S"))) << "another save cannot help: "
                                                                      << boxes[1].toStdString();
        EXPECT_FALSE(w->session()->document().isModified()) << "the house was not saved here";
        EXPECT_EQ(fileBytesBelow(service().dataFolder() + "/UploadFiles/Pic/house"), listedBefore);
        ASSERT_TRUE(useSessionOf(w->account(), QStringLiteral("demo")));
        w->sceneSaves()->setSceneOpen(true);
        w->session()->close();
    }
}
