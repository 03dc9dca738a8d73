// The upload window against a real stand-in service on a free port.
#include "HttpUpload.h"
#include "ShellServices.h"
#include "StandInService.h"
#include "TransferFailure.h"
#include "TransferTestSupport.h"
#include "ZelLogin.h"
#include "PatientWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Uploads real files through one dialog and judges each result by the files in the service's data
// folder, the fate of the local file and the message boxes a BoxAnswerer collected. The recording
// host supplies the server address, user and session; tests change those fields between uploads to
// send the next one elsewhere or as somebody else. An upload runs in the background, so a test
// starts it and waits with ended() before it looks at the outcome. Failures found before sending
// are checked through the dialog's signal or its box instead.
class UploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // The service takes uploads for its own users only; the host signs
        // in as alice.
        ASSERT_TRUE(service.addUser(host.user, QStringLiteral("secret1"), 10, &error)) << error.toStdString();
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        // The session is asked for once the service is up. The dialog gets only a pointer to host,
        // so a test that changes host.server, host.user or host.session later affects the next
        // upload without building a new dialog.
        host.server = service.serverUrl();
        host.session = service.sessionOf(host.user);
        ASSERT_FALSE(host.session.isEmpty()) << "alice could not sign in";
        dialog = std::make_unique<Zel::HttpUpload>(&host);
        // A work of alice's: files stored under a work's id need the work.
        work = service.addWork(host.user, QStringLiteral("alice_0101"), QStringLiteral("alice's"));
        // Tests put this id into request queries and expected folders alike. A fatal failure here
        // keeps the test body from running, where an empty id would make paths such as "Max/" +
        // work + "/model.max" name no work's folder.
        ASSERT_FALSE(work.isEmpty());
    }
    QString stored(const QString& relative) const { return service.dataFolder() + "/UploadFiles/" + relative; }
    // Tells only that the dialog stopped running within the wait, not that the upload succeeded.
    // Before upload() is called it would be true at once, so the order matters.
    bool ended() { return waitUntil([&] { return !dialog->isRunning(); }, 30000); }

    // Members are destroyed in reverse order: the dialog goes before the host it points to, and
    // the host before the service. Keep the dialog declared after both.
    StandInService service;
    RecordingHost host;
    std::unique_ptr<Zel::HttpUpload> dialog;
    QString work;
};

TEST_F(UploadTest, TheFileLandsByteIdenticalUnderItsUtf8NameWithoutWindowOrMessage)
{
    // 3 << 20 is 3145728 bytes, so the comparison below covers a body of 3 MB and not just a few
    // bytes.
    const QByteArray bytes = patternBytes(3 << 20, 11);
    ASSERT_TRUE(writeBytes(host.path("shot.jpg"), bytes));
    BoxAnswerer boxes;
    // Path and query read together as id=<work>&fangjian=1&yanse=2. The values 1 and 2 return as
    // the ending of alice_0101_1_2.jpg, which replaces the name given here; without those two
    // parameters the given name is kept, as the screenshot test at the end shows.
    dialog->upload(QStringLiteral("客厅 全景.jpg"), host.path("shot.jpg"), "/home/UpPicList?id=", work + "&fangjian=1&yanse=2", false);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(ended());
    // Named after the work's package, in the room and colour asked for.
    EXPECT_EQ(readAll(stored(QStringLiteral("Pic/list/") + work + QStringLiteral("/alice_0101_1_2.jpg"))), bytes);
    EXPECT_TRUE(QFileInfo::exists(host.path("shot.jpg"))) << "the local file was removed";
    EXPECT_TRUE(boxes.texts.isEmpty());
    // The end of an upload puts both labels back to their idle state, so the reused dialog does
    // not show the previous file or speed.
    EXPECT_EQ(dialog->speedLabel()->text(), "0KB / S");
    EXPECT_TRUE(dialog->fileLabel()->text().isEmpty());
}

// The upload goes as the signed-in user: one the service does not know is
// refused and leaves no file there.
TEST_F(UploadTest, TheUploadGoesAsTheSignedInUser)
{
    struct Case {
        QString user;
        bool stored;
    };
    const Case cases[] = {{QStringLiteral("mallory"), false}, {QStringLiteral("alice"), true}};
    BoxAnswerer boxes;
    for (const Case& c : cases) {
        // Only the user changes; the session stays the one alice got in SetUp. The refusal of
        // mallory therefore comes from the user name, and alice's turn afterwards shows that a
        // refused upload does not block the next.
        host.user = c.user;
        const QString name = c.user + QStringLiteral(".jpg");
        ASSERT_TRUE(writeBytes(host.path(name), "picture"));
        // With no id and an empty query the picture belongs to no work and lands directly in
        // Pic/house/. The file is named after the user, so one case's result cannot pass for the
        // other's.
        dialog->upload(name, host.path(name), "/home/UpHousePic", "", false);
        ASSERT_TRUE(ended()) << c.user.toStdString();
        EXPECT_EQ(QFileInfo::exists(stored("Pic/house/" + name)), c.stored) << c.user.toStdString();
    }
    // Sent without its window: the refusal goes to the log, no box.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
}

// A change of a work that is another user's is refused by the service: the
// user is told so in their own words, the program keeps why, and nothing
// lands.
TEST_F(UploadTest, AnUploadForAnotherUsersWorkIsRefusedAndTheUserIsToldSo)
{
    QString error;
    // bob is added while the service is already running. host still signs in as alice, which makes
    // bob's work a foreign one for each case below.
    ASSERT_TRUE(service.addUser(QStringLiteral("bob"), QStringLiteral("secret2"), 10, &error)) << error.toStdString();
    const QString bobs = service.addWork(QStringLiteral("bob"), QStringLiteral("bob_0101"), QStringLiteral("bob's"));
    ASSERT_FALSE(bobs.isEmpty());
    ASSERT_TRUE(writeBytes(host.path("alice_0101.zip"), "alice's house"));
    const QString refusal = QString::fromUtf8("服务器拒绝了这个请求：只能更改自己的作品（错误 403）");
    struct Case {
        const char* path;
        QString query;
    };
    // The three requests store under different roots (Pic/file, Pic/house and Max), so the
    // ownership rule is checked for each. The first takes the work's id as a path segment, the
    // other two as the id parameter.
    const Case cases[] = {{"/home/UpHouseFile/", bobs}, {"/home/UpHousePic?id=", bobs}, {"/home/UpMax?id=", bobs}};
    for (const Case& c : cases) {
        // A new answerer per case starts with empty lists, so the size of 1 below counts this
        // upload's boxes alone.
        BoxAnswerer boxes;
        dialog->upload(QStringLiteral("alice_0101.zip"), host.path("alice_0101.zip"), c.path, c.query, true);
        ASSERT_TRUE(ended()) << c.path;
        EXPECT_EQ(dialog->failureReason(), refusal) << c.path;
        ASSERT_EQ(boxes.texts.size(), 1) << c.path;
        // The box is compared with contains because it may say more than the reason, while
        // failureReason() must equal the reason exactly.
        EXPECT_TRUE(boxes.texts[0].contains(refusal)) << boxes.texts[0].toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(stored("Pic/file/" + bobs + "/alice_0101.zip")));
    EXPECT_FALSE(QFileInfo::exists(stored("Pic/house/" + bobs + "/alice_0101.zip")));
    EXPECT_FALSE(QFileInfo::exists(stored("Max/" + bobs + "/alice_0101.zip")));
}

// An upload the user watched that cannot reach the service tells the user
// which file did not go and why; one sent without its window says nothing.
// The package made for the upload still goes, the user's own file stays.
TEST_F(UploadTest, AnUploadThatCannotReachTheServiceNamesTheFileAndWhy)
{
    // Only the address the host hands out changes; the service from SetUp keeps running but is not
    // the one contacted.
    host.server = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    struct Case {
        const char* what;
        QString name;
        bool show;
        // Passing true gives the local file to the upload, which deletes it at the end even when
        // nothing was sent. With false the file remains the caller's.
        bool removeWhenDone;
    };
    const Case cases[] = {
        {"a house package from the house list", QStringLiteral("户型1.zip"), true, true},
        {"the user's file", QStringLiteral("plan.max"), true, false},
        {"a picture sent without the window", QStringLiteral("house.jpg"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString local = host.path("out/" + c.name);
        ASSERT_TRUE(writeBytes(local, "bytes"));
        BoxAnswerer boxes;
        dialog->upload(c.name, local, "/home/UpHouseFile/", "5", c.show, c.removeWhenDone);
        // A box the end opens is up, and answered, before the upload counts
        // as ended.
        ASSERT_TRUE(ended());
        EXPECT_EQ(QFileInfo::exists(local), !c.removeWhenDone);
        EXPECT_FALSE(dialog->isVisible());
        if (!c.show) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(" | ").toStdString();
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing was said";
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("错误")});
        // For the first case this is 上传失败：户型1.zip（无法连接服务器）. Comparing whole lists also proves that
        // exactly one box appeared.
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("上传失败：") + c.name + QStringLiteral("（无法连接服务器）")});
    }
}

// A file larger than the service takes is said to be so, with the limit
// when the service gives it; nothing lands on the service.
TEST_F(UploadTest, AFileLargerThanTheServiceTakesIsSaidToBeSoWithTheLimit)
{
    QString error;
    // The limit is a start option, so the service has to be stopped and started again. The cases
    // below read serverUrl() only after this, and the loop copies it into host.server, replacing
    // the address SetUp stored.
    service.stop();
    ASSERT_TRUE(service.start(&error, {QStringLiteral("--max-upload-mb"), QStringLiteral("1")})) << error.toStdString();
    // A server that refuses the same way without naming its limit.
    ScriptedServer silent("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\n\r\n", 0, true);
    struct Case {
        const char* what;
        QString server;
        QString said;
    };
    const Case cases[] = {
        {"the stand-in with its limit", service.serverUrl(),
         QStringLiteral("上传失败：户型1.zip（文件大于服务器接受的大小，上限 1 MB）")},
        {"a service that gives no limit", silent.serverUrl(), QStringLiteral("上传失败：户型1.zip（文件大于服务器接受的大小）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.server = c.server;
        const QString local = host.path(QStringLiteral("户型1.zip"));
        // 2 << 20 is 2097152 bytes, twice the 1 MB the service was started with. The scripted
        // server answers 413 with an empty body, so there is no limit for the message to quote.
        ASSERT_TRUE(writeBytes(local, patternBytes(2 << 20, 5)));
        BoxAnswerer boxes;
        dialog->upload(QStringLiteral("户型1.zip"), local, "/home/UpHouseFile/", work, true);
        ASSERT_TRUE(ended());
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing was said";
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("错误")});
        EXPECT_EQ(boxes.texts, QStringList{c.said});
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_FALSE(QFileInfo::exists(stored(QStringLiteral("Pic/file/") + work + QStringLiteral("/户型1.zip"))));
}

// Sizes as the messages give them.
TEST(UploadLimit, SizesAreGivenInTheUnitAUserReads)
{
    // Each size is shown in the largest unit that gives at least 1, without a needless decimal: 5
    // << 29 is 2684354560, or 2.5 times 2^30, hence "2.5 GB", while 1023 << 20 stays in MB. The ll
    // suffix matters, since 3 << 30 does not fit a 32-bit int.
    const std::pair<qint64, const char*> cases[] = {
        {3ll << 30, "3 GB"},     {5ll << 29, "2.5 GB"}, {1023ll << 20, "1023 MB"},
        {512ll << 20, "512 MB"}, {3ll << 19, "1.5 MB"}, {1ll << 20, "1 MB"}, {64 << 10, "64 KB"},
        {1536, "1.5 KB"},        {900, "900 字节"},    {0, "0 字节"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Zel::byteSizeText(bytes), QString::fromUtf8(text)) << bytes;
}

// A shown upload says when it is done. An empty file is never sent: the
// upload ends at once saying so, and what the service holds under that name
// stays as it was.
TEST_F(UploadTest, AShownUploadSaysWhenItIsDoneAndAnEmptyFileIsNeverSent)
{
    ASSERT_TRUE(writeBytes(host.path("model.max"), "model bytes"));
    {
        // The block ends this answerer before the cases below create their own, so its "done" text
        // cannot mix with theirs.
        BoxAnswerer boxes;
        dialog->upload("model.max", host.path("model.max"), "/home/UpMax?id=", work, true);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_TRUE(ended());
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs));
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("上传完成！")});
        // This stored file is also the starting point of the first empty case, which sends an
        // empty model.max to the same place.
        EXPECT_EQ(readAll(stored("Max/" + work + "/model.max")), QByteArray("model bytes"));
        EXPECT_FALSE(dialog->isVisible());
    }

    struct Case {
        const char* what;
        QString name;
        QString path;
        QString stored;
        bool show;
        bool removeWhenDone;
    };
    const Case cases[] = {
        {"a model the user picked", "model.max", "/home/UpMax?id=", "Max/" + work + "/model.max", true, false},
        {"a house package", "alice_0101.zip", "/home/UpHouseFile/", "Pic/file/" + work + "/alice_0101.zip", true, true},
        {"a picture sent without the window", "alice_0101.jpg", "/home/UpHousePic?id=", "Pic/house/" + work + "/alice_0101.jpg",
         false, false},
    };
    // The other two earlier files are written straight into the service's folder. Without them the
    // comparison at the end of the loop would hold for a missing file too.
    ASSERT_TRUE(writeBytes(stored("Pic/file/" + work + "/alice_0101.zip"), "the package stored before"));
    ASSERT_TRUE(writeBytes(stored("Pic/house/" + work + "/alice_0101.jpg"), "the picture stored before"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = readAll(stored(c.stored));
        ASSERT_TRUE(writeBytes(host.path("empty/" + c.name), QByteArray()));
        BoxAnswerer refused;
        QSignalSpy endings(dialog.get(), &Zel::HttpUpload::ended);
        dialog->upload(c.name, host.path("empty/" + c.name), c.path, work, c.show, c.removeWhenDone);
        // No event loop runs between upload() and this check, so the signal must have been emitted
        // before upload() returned. Its first argument is the success flag, false here.
        ASSERT_EQ(endings.count(), 1) << "the upload did not end at once";
        EXPECT_FALSE(endings.at(0).at(0).toBool());
        EXPECT_FALSE(dialog->isRunning());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->failureReason(), QStringLiteral("文件是空的"));
        if (c.show) {
            // The box can come after the ended signal, so it needs its own wait.
            ASSERT_TRUE(waitUntil([&] { return !refused.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing was said";
            EXPECT_EQ(refused.texts, QStringList{QStringLiteral("上传失败：") + c.name + QStringLiteral("（文件是空的）")});
        } else {
            EXPECT_TRUE(refused.texts.isEmpty());
        }
        EXPECT_EQ(QFileInfo::exists(host.path("empty/" + c.name)), !c.removeWhenDone);
        EXPECT_EQ(readAll(stored(c.stored)), before);
    }
}

// Signed in through the program's login dialog, an upload goes with the
// session that sign-in gave, and lands. Without a session the service
// refuses it: the user is told to sign in again, and it is no success. The
// session lives in memory only: the remembered logins never hold it.
TEST_F(UploadTest, AnUploadAfterTheLoginDialogsSignInCarriesItsSession)
{
    QTemporaryDir program;
    const QString remembered = program.filePath(QStringLiteral("halvorinth.db"));
    // This shell, not the fixture's host, receives the sign-in. The loop below copies its user and
    // session into host, which is where the upload dialog looks.
    Zel::BasicShellServices shell(service.serverUrl());
    Zel::ZelLogin login(&shell, nullptr, remembered);
    login.show();
    auto* combo = login.findChild<QComboBox*>(QStringLiteral("comboBoxUserID"));
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("lineEditPassword"));
    auto* remember = login.findChild<QCheckBox*>(QStringLiteral("checkBoxRecordPwd"));
    auto* button = login.findChild<QPushButton*>(QStringLiteral("pushButtonLogin"));
    ASSERT_TRUE(combo && password && remember && button);
    combo->setEditText(QStringLiteral("alice"));
    password->setText(QStringLiteral("secret1"));
    remember->setChecked(true);
    button->click();
    // Both conditions are needed: the dialog must have closed and its request must be finished
    // before the result and the session are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login.isVisible() && !login.isBusy(); }, zeltest::kPatientWaitMs));
    ASSERT_EQ(login.result(), int(QDialog::Accepted));
    ASSERT_EQ(shell.userName(), QStringLiteral("alice"));
    const QByteArray session = shell.sessionToken();
    ASSERT_EQ(session.size(), 64) << session.toStdString();
    const QByteArray file = readAll(remembered);
    // An empty or missing file would contain no session either, so the next check means something
    // only once the login is known to be stored.
    ASSERT_FALSE(file.isEmpty()) << "the login was not remembered";
    EXPECT_FALSE(file.contains(session));

    const struct {
        const char* what;
        QByteArray session;
        bool lands;
    } cases[] = {{"the sign-in's session", session, true}, {"no session", QByteArray(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.user = shell.userName();
        host.session = c.session;
        // The flag becomes 1 or 0, giving signed_1.jpg and signed_0.jpg. The refused upload thus
        // cannot find the accepted one's file under its own name.
        const QString name = QStringLiteral("signed_%1.jpg").arg(c.lands);
        ASSERT_TRUE(writeBytes(host.path(name), "signed picture"));
        BoxAnswerer boxes;
        dialog->upload(name, host.path(name), "/home/UpHousePic", "", true);
        ASSERT_TRUE(ended());
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs));
        EXPECT_EQ(QFileInfo::exists(stored("Pic/house/" + name)), c.lands);
        if (c.lands) {
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("上传完成！")});
            // A successful upload leaves no reason behind; a caller can tell success from refusal
            // by this being empty.
            EXPECT_TRUE(dialog->failureReason().isEmpty());
            continue;
        }
        const QString refusal = QString::fromUtf8("服务器拒绝了这个请求：登录已失效，请重新登录后再试（错误 403）");
        EXPECT_EQ(dialog->failureReason(), refusal);
        EXPECT_EQ(boxes.texts, QStringList{Zel::uploadFailureText(name, refusal)});
    }
}

TEST_F(UploadTest, OnlyThePackageMadeForTheUploadIsRemovedEvenAfterAnError)
{
    struct Case {
        const char* what;
        QString path;
        QString query;
        bool removeWhenDone;
        bool survives;
    };
    // Accepted and refused requests are paired for both kinds of file. An empty id and ".." name
    // no work, so those two are refused, yet the local file's fate follows removeWhenDone alone.
    const Case cases[] = {
        {"the user's own file named like a package", "/home/UpMax?id=", work, false, true},
        {"the user's own file, refused by the service", "/home/UpMax?id=", "", false, true},
        {"the package made for the upload", "/home/UpHouseFile/", work, true, false},
        {"the package made for the upload, refused", "/home/UpHouseFile/", "..", true, false},
    };
    BoxAnswerer boxes;
    const QByteArray package = zipBytes({{"house.osm", "<scene/>"}});
    for (const Case& c : cases) {
        // Folder and file both carry ".zip", so a removal decided by the look of the path would
        // also take the user's file. The file is written anew each turn because some cases delete
        // it.
        const QString local = host.path("models.zip.d/house.zip");
        ASSERT_TRUE(writeBytes(local, package));
        dialog->upload("house.zip", local, c.path, c.query, false, c.removeWhenDone);
        ASSERT_TRUE(ended()) << c.what;
        EXPECT_EQ(QFileInfo::exists(local), c.survives) << c.what;
    }
    // The first and third cases stored these two files. Reading them after the loop also shows
    // that the refused uploads in between and afterwards left them whole.
    EXPECT_EQ(readAll(stored("Max/" + work + "/house.zip")), package);
    EXPECT_EQ(readAll(stored("Pic/file/" + work + "/house.zip")), package);
}

TEST_F(UploadTest, AFileThatCannotBeReadIsAnErrorAndNothingIsSent)
{
    BoxAnswerer boxes;
    // The file was never written. Failing to open it gives the general text 上传错误！ without a file
    // name, unlike the failures that carry a reason.
    dialog->upload("gone.jpg", host.path("gone.jpg"), "/home/UpHousePic", "", true);
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs));
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("错误")});
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("上传错误！")});
    EXPECT_FALSE(dialog->isRunning());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists(stored("Pic/house/gone.jpg")));
}

TEST_F(UploadTest, TheScreenshotPictureGoesAfterItsUpload)
{
    ASSERT_TRUE(writeBytes(host.path("MyHouse.jpg"), "picture"));
    // removeWhenDone is not passed here, so the deletion comes from the host's flag, with
    // sceneGroup matching the picture's base name. The flag is cleared afterwards and so covers
    // one upload.
    host.deleteThumb = true;
    host.sceneGroup = "MyHouse";
    dialog->upload("MyHouse.jpg", host.path("MyHouse.jpg"), "/home/UpPicList?id=", work, false);
    ASSERT_TRUE(ended());
    EXPECT_EQ(readAll(stored("Pic/list/" + work + "/MyHouse.jpg")), QByteArray("picture"));
    EXPECT_FALSE(QFileInfo::exists(host.path("MyHouse.jpg")));
    EXPECT_FALSE(host.deleteThumb);
}

} // namespace
