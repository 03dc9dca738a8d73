// The download window against a real stand-in service on a free port.
#include "HttpDownload.h"
#include "StandInService.h"
#include "SmallDisk.h"
#include "TransferTestSupport.h"
#include "PatientWait.h"
#include "ChildProcesses.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        host.server = service.serverUrl();
        dialog = std::make_unique<Zel::HttpDownload>(&host);
    }
    // Puts a file into the stand-in's downloadable files.
    void serve(const QString& relative, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeBytes(service.dataFolder() + "/UploadFiles/" + relative, bytes));
    }
    QUrl url(const QString& path) const { return QUrl(service.serverUrl() + path); }
    // Waits until the download has ended one way or the other.
    bool finished(int timeoutMs = 30000)
    {
        return waitUntil([&] {
            return !dialog->isRunning() && (!host.arrived.isEmpty() || !host.failed.isEmpty() || !host.openedHouses.isEmpty());
        }, timeoutMs);
    }

    StandInService service;
    RecordingHost host;
    std::unique_ptr<Zel::HttpDownload> dialog;
};

TEST_F(DownloadTest, AProductPackageArrivesInModuleMeshUnderItsTemporaryNameFirst)
{
    const QByteArray bytes = zipBytes({{"sofa01.mesh", patternBytes(6 << 20, 1)}});
    ASSERT_GT(bytes.size(), 6 << 20);
    serve("Products/file/12/sofa01.zip", bytes);
    const QString temporary = host.path("Module/Mesh/sofa01.zip_tmp");
    const QString final = host.path("Module/Mesh/sofa01.zip");
    QList<int> values;
    QStringList speeds;
    bool onlyTemporaryWhileRunning = true;
    QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged, [&](int value) {
        values.append(value);
        speeds.append(dialog->speedLabel()->text());
        onlyTemporaryWhileRunning = onlyTemporaryWhileRunning && QFileInfo::exists(temporary) && !QFileInfo::exists(final);
    });
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Products/file/12/sofa01.zip"), "Module/Mesh/"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->fileLabel()->text(), "sofa01.zip");
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.arrived, QStringList{"Module/Mesh/sofa01.zip"});
    EXPECT_TRUE(host.failed.isEmpty());
    EXPECT_EQ(readAll(final), bytes);
    EXPECT_FALSE(QFileInfo::exists(temporary));
    ASSERT_FALSE(values.isEmpty()) << "no progress was shown";
    EXPECT_TRUE(onlyTemporaryWhileRunning) << "the final name appeared before the download was complete";
    EXPECT_EQ(values.last(), bytes.size());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    const QRegularExpression speedText("^\\d+(\\.\\d)?KB / S$");
    for (const QString& s : speeds)
        EXPECT_TRUE(speedText.match(s).hasMatch()) << s.toStdString();
}

TEST_F(DownloadTest, APictureFromAnotherFolderIsFoundThroughTheFileCheck)
{
    const QByteArray bytes = patternBytes(50000, 2);
    serve("Products/pic/2011/wood.jpg", bytes);
    BoxAnswerer boxes;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Products/pic/7/wood.jpg"), "Module/Pic/"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(dialog->queriedName, "wood.jpg");
    EXPECT_EQ(host.arrived, QStringList{"Module/Pic/wood.jpg"});
    ASSERT_EQ(host.resPaths.size(), 1);
    EXPECT_EQ(host.resPaths[0].first, "Module/Pic/wood.jpg");
    EXPECT_EQ(host.resPaths[0].second, "2011");
    EXPECT_EQ(readAll(host.path("Module/Pic/wood.jpg")), bytes);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(DownloadTest, AFileTheServiceDoesNotHoldIsReportedAndDropped)
{
    BoxAnswerer boxes;
    // The service's "Not Found" text is no part of the file: it never moves
    // the bar or makes a speed, and the box stands alone.
    QList<int> values;
    QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged, [&](int value) { values.append(value); });
    QStringList besideTheBox;
    boxes.seen = [&](QMessageBox*) {
        besideTheBox << QStringLiteral("visible=%1 speed=%2").arg(int(dialog->isVisible())).arg(dialog->speedLabel()->text());
    };
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Products/file/12/missing.zip"), "Module/Mesh/"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.failed, QStringList{"Module/Mesh/missing.zip"});
    EXPECT_TRUE(host.arrived.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs));
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("下载")});
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("下载失败：missing.zip 不存在。")});
    EXPECT_TRUE(host.files().isEmpty()) << host.files().join(", ").toStdString();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(std::none_of(values.begin(), values.end(), [](int v) { return v > 0; }))
        << "the bar moved for the service's answer";
    EXPECT_EQ(besideTheBox, QStringList{QStringLiteral("visible=0 speed=")});
}

// A house package is only ever where its work's address says. When the
// service does not have it (a work saved, its package never uploaded) the
// fetch ends at once, without a file check, and without showing the
// service's answer as a transfer; the host may open its own copy of the
// house instead, else the user is told how the package gets there.
TEST_F(DownloadTest, AHousePackageTheServiceDoesNotHaveSaysHowItGetsThereUnlessACopyHereOpens)
{
    // The same name elsewhere on the service is not the house.
    serve("Products/file/3/DemoHouse.zip", "a product, not the house");
    struct Case {
        const char* what;
        bool heldHere;
        QStringList boxes;
    };
    const Case cases[] = {
        {"no copy here", false,
         {QStringLiteral("下载失败：这个作品的户型文件 DemoHouse.zip 还没有上传到服务器。"
                         "请在保存这个户型的电脑上打开户型列表，点这个作品的“上传户型”把它放到服务器上。")}},
        {"a copy here", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.failed.clear();
        host.heldAsked.clear();
        host.holdsHouse = c.heldHere;
        BoxAnswerer boxes;
        QList<int> values;
        const auto watch =
            QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged, [&](int value) { values.append(value); });
        QStringList besideTheBox;
        boxes.seen = [&](QMessageBox*) {
            besideTheBox << QStringLiteral("visible=%1 speed=%2").arg(int(dialog->isVisible())).arg(dialog->speedLabel()->text());
        };
        dialog->houseDownload = true;
        ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/9/DemoHouse.zip"), "Module/House/", Zel::TransferKind::House));
        // The host is asked once the fetch has ended; a box comes within the
        // same step, so it has been answered when this holds.
        ASSERT_TRUE(waitUntil([&] { return !host.heldAsked.isEmpty() && !dialog->isRunning(); }, 30000));
        QObject::disconnect(watch);
        EXPECT_EQ(host.failed, QStringList{"Module/House/DemoHouse.zip"});
        EXPECT_EQ(host.heldAsked, QStringList{"Module/House/DemoHouse.zip"});
        EXPECT_EQ(boxes.texts, c.boxes);
        EXPECT_EQ(besideTheBox, c.heldHere ? QStringList() : QStringList{QStringLiteral("visible=0 speed=")});
        EXPECT_TRUE(dialog->queriedName.isEmpty()) << "the file check was asked for a house";
        EXPECT_TRUE(std::none_of(values.begin(), values.end(), [](int v) { return v > 0; }));
        EXPECT_FALSE(dialog->houseDownload);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(host.openedHouses.isEmpty());
        EXPECT_TRUE(host.arrived.isEmpty());
        EXPECT_TRUE(host.files().isEmpty()) << host.files().join(", ").toStdString();
    }
}

TEST_F(DownloadTest, AFailedOrEmptyFileCheckEndsTheDownloadWithAMessage)
{
    // A service that answers every request, the file check too, with 404.
    ScriptedServer notFound("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot Found");
    host.server = notFound.serverUrl();
    BoxAnswerer boxes;
    ASSERT_TRUE(dialog->startDownload(QUrl(notFound.serverUrl() + "UploadFiles/Products/file/1/a.zip"), "Module/Mesh/"));
    ASSERT_TRUE(finished(15000)) << "the download waits forever";
    EXPECT_EQ(notFound.requestCount(), 2); // the download and the file check
    EXPECT_EQ(host.failed, QStringList{"Module/Mesh/a.zip"});
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs));
    EXPECT_EQ(boxes.texts.first(), QStringLiteral("下载失败：a.zip。"));

    // An empty answer to the file check.
    ScriptedServer empty("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    host.server = empty.serverUrl();
    host.failed.clear();
    ASSERT_TRUE(dialog->startDownload(QUrl(empty.serverUrl() + "UploadFiles/Products/file/1/b.zip"), "Module/Mesh/"));
    ASSERT_TRUE(finished(15000)) << "the download waits forever";
    EXPECT_EQ(host.failed, QStringList{"Module/Mesh/b.zip"});
    EXPECT_TRUE(host.files().isEmpty());
}

// A transfer that ends with an error of the network or the server tells the
// user which file failed and why, in Chinese, and leaves nothing behind.
TEST_F(DownloadTest, ADownloadTheServerCannotGiveNamesTheFileAndWhy)
{
    ScriptedServer broken("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close\r\n\r\noops!");
    const QString nothingListens = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    struct Case {
        const char* what;
        QString server;
        QString path;
        QString folder;
        Zel::TransferKind kind;
        QString key;
        QString message;
    };
    const Case cases[] = {
        {"product, nothing listens", nothingListens, "UploadFiles/Products/file/12/sofa01.zip", "Module/Mesh/",
         Zel::TransferKind::Product, "Module/Mesh/sofa01.zip", QStringLiteral("下载失败：sofa01.zip（无法连接服务器）")},
        {"picture, server error", broken.serverUrl(), "UploadFiles/Products/pic/7/wood.jpg", "Module/Pic/",
         Zel::TransferKind::Product, "Module/Pic/wood.jpg", QStringLiteral("下载失败：wood.jpg（服务器返回错误 500）")},
        {"house, nothing listens", nothingListens, "UploadFiles/Pic/file/9/alice_h.zip", "Module/House/",
         Zel::TransferKind::House, "Module/House/alice_h.zip", QStringLiteral("下载失败：alice_h.zip（无法连接服务器）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.server = c.server;
        host.failed.clear();
        BoxAnswerer boxes;
        ASSERT_TRUE(dialog->startDownload(QUrl(c.server + c.path), c.folder, c.kind));
        ASSERT_TRUE(waitUntil([&] { return !dialog->isRunning() && !host.failed.isEmpty(); }, 30000));
        EXPECT_EQ(host.failed, QStringList{c.key});
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing was said";
        EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("下载")});
        EXPECT_EQ(boxes.texts, QStringList{c.message});
        EXPECT_TRUE(host.arrived.isEmpty());
        EXPECT_TRUE(host.openedHouses.isEmpty());
        EXPECT_TRUE(host.files().isEmpty()) << host.files().join(", ").toStdString();
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(DownloadTest, AFileCheckAnswerThatLeavesTheServiceRootIsNeverFollowed)
{
    // The download is not found; the file check answers with a path that
    // climbs out of the service root, starts at its top or holds a "\\".
    const QByteArray answers[] = {"UploadFiles/../../secret/x.zip", "/etc/x.zip", "//elsewhere.example/x.zip",
                                  "UploadFiles\\..\\x.zip"};
    for (const QByteArray& path : answers) {
        ScriptedServer server;
        QByteArrayList lines;
        server.answerFor = [&](const QByteArray& line) {
            lines << line;
            if (line.startsWith("GET "))
                return QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot Found");
            return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(path.size()) + "\r\nConnection: close\r\n\r\n"
                + path;
        };
        host.server = server.serverUrl();
        host.failed.clear();
        BoxAnswerer boxes;
        ASSERT_TRUE(dialog->startDownload(QUrl(server.serverUrl() + "UploadFiles/Products/file/1/x.zip"), "Module/Mesh/"))
            << path.toStdString();
        ASSERT_TRUE(waitUntil([&] { return !dialog->isRunning() && !host.failed.isEmpty(); }, zeltest::kPatientWaitMs)) << path.toStdString();
        // Only the download and the file check went out: nothing followed.
        EXPECT_EQ(lines.size(), 2) << path.toStdString() << ": " << lines.join(" | ").toStdString();
        EXPECT_EQ(host.failed, QStringList{"Module/Mesh/x.zip"}) << path.toStdString();
        EXPECT_TRUE(host.resPaths.isEmpty()) << path.toStdString();
        EXPECT_TRUE(host.arrived.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing said for " << path.toStdString();
        EXPECT_TRUE(boxes.texts.first().contains("x.zip")) << boxes.texts.first().toStdString();
        EXPECT_TRUE(host.files().isEmpty()) << host.files().join(", ").toStdString();
    }
}

TEST_F(DownloadTest, CancellingHalfWayLeavesNoTemporaryOrPartialFile)
{
    // A service that sends the first megabyte of a 40 MB file and then
    // nothing more: the download is half way for as long as the test needs.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: "
        + QByteArray::number(40 << 20) + "\r\n\r\n";
    ScriptedServer stalled(head + patternBytes(1 << 20, 3), 0, true);
    host.server = stalled.serverUrl();
    bool cancelledHalfWay = false;
    QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged, [&](int value) {
        if (!cancelledHalfWay && value > 0 && value < dialog->progressBar()->maximum()) {
            cancelledHalfWay = true;
            dialog->cancelDownload();
        }
    });
    ASSERT_TRUE(dialog->startDownload(QUrl(stalled.serverUrl() + "UploadFiles/Products/file/12/big.zip"), "Module/Mesh/"));
    ASSERT_TRUE(finished());
    ASSERT_TRUE(cancelledHalfWay) << "the download finished before it could be cancelled";
    EXPECT_EQ(host.failed, QStringList{"Module/Mesh/big.zip"});
    EXPECT_TRUE(host.arrived.isEmpty());
    EXPECT_TRUE(host.files().isEmpty()) << host.files().join(", ").toStdString();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DownloadTest, ARedirectionOnTheServiceIsOfferedAndFollowed)
{
    const QByteArray bytes = zipBytes({{"moved.mesh", patternBytes(100000, 4)}});
    serve("Products/file/12/moved.zip", bytes);
    BoxAnswerer yes(QMessageBox::Yes);
    ASSERT_TRUE(dialog->startDownload(url("moved/UploadFiles/Products/file/12/moved.zip"), "Module/Mesh/"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(yes.texts, QStringList{QStringLiteral("要转到 ") + service.serverUrl() + QStringLiteral("UploadFiles/Products/file/12/moved.zip 下载吗？")});
    EXPECT_EQ(host.arrived, QStringList{"Module/Mesh/moved.zip"});
    EXPECT_EQ(readAll(host.path("Module/Mesh/moved.zip")), bytes);
}

TEST_F(DownloadTest, ADeclinedRedirectionDropsTheDownload)
{
    serve("Products/file/12/moved.zip", "x");
    BoxAnswerer no(QMessageBox::No);
    ASSERT_TRUE(dialog->startDownload(url("moved/UploadFiles/Products/file/12/moved.zip"), "Module/Mesh/"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(no.texts.size(), 1);
    EXPECT_EQ(host.failed, QStringList{"Module/Mesh/moved.zip"});
    EXPECT_TRUE(host.files().isEmpty());
}

TEST_F(DownloadTest, ARedirectionToAnotherHostIsRefusedWithoutAQuestion)
{
    serve("Products/file/12/sofa01.zip", "bytes");
    const QByteArray answer = "HTTP/1.1 302 Found\r\nLocation: http://localhost:" + QByteArray::number(service.port())
        + "/UploadFiles/Products/file/12/sofa01.zip\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ScriptedServer redirecting(answer);
    host.server = redirecting.serverUrl();
    BoxAnswerer yes(QMessageBox::Yes);
    ASSERT_TRUE(dialog->startDownload(QUrl(redirecting.serverUrl() + "UploadFiles/Products/file/12/sofa01.zip"),
                                      "Module/Mesh/"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.failed, QStringList{"Module/Mesh/sofa01.zip"});
    EXPECT_TRUE(host.arrived.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !yes.texts.isEmpty(); }, zeltest::kPatientWaitMs));
    EXPECT_TRUE(yes.texts.first().startsWith(QStringLiteral("下载失败：sofa01.zip"))) << yes.texts.first().toStdString();
    EXPECT_FALSE(yes.texts.first().startsWith("Redirect"));
    EXPECT_TRUE(host.files().isEmpty());
}

TEST_F(DownloadTest, NamesThatLeaveTheTargetFolderAreNotDownloaded)
{
    for (const QString& path : {QStringLiteral("UploadFiles/"), QStringLiteral("UploadFiles/.."), QStringLiteral("a%5Cb.zip")}) {
        host.failed.clear();
        EXPECT_FALSE(dialog->startDownload(url(path), "Module/Mesh/")) << path.toStdString();
        EXPECT_EQ(host.failed.size(), 1) << path.toStdString();
    }
    EXPECT_TRUE(host.files().isEmpty());
}

// A house package goes into the folder the house library named for it; a
// package named after its owner gets no folder of that name by its name
// alone: without a folder named for it, it goes into a new one, and the
// house already in a folder of the package's name stays as it was.
TEST_F(DownloadTest, AHousePackageIsUnpackedIntoTheFolderNamedForItAndOpened)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(writeZip(scratch.path() + "/p.zip", {{"Scene.OSM", "<scene/>"}, {"Tex/A.JPG", "jpeg"}}));
    serve("Pic/file/7/alice_house1.zip", readAll(scratch.path() + "/p.zip"));
    dialog->houseTargetFolder = "alice_house1";
    dialog->houseDownload = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/7/alice_house1.zip"), "Module/House/", Zel::TransferKind::House));
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.housesDone, 1);
    EXPECT_FALSE(dialog->houseDownload);
    EXPECT_EQ(dialog->houseFolder, "alice_house1");
    // The files keep the names the package gives them.
    EXPECT_EQ(host.saved, QStringList{"Scene.zip"});
    ASSERT_EQ(host.openedHouses.size(), 1);
    EXPECT_EQ(host.openedHouses[0].first, host.path("Module/House/alice_house1/Scene.OSM"));
    EXPECT_EQ(host.openedHouses[0].second, "alice_house1");
    EXPECT_EQ(host.files(), (QStringList{"Module/House/alice_house1/Scene.OSM", "Module/House/alice_house1/Tex/A.JPG"}));
    EXPECT_TRUE(host.arrived.isEmpty());

    // Again, with no folder named for it: the house in "alice_house1" is
    // another house now, and stays.
    ASSERT_TRUE(writeBytes(host.path("Module/House/alice_house1/Scene.OSM"), "<scene name=\"kept\"/>"));
    host.openedHouses.clear();
    dialog->houseDownload = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/7/alice_house1.zip"), "Module/House/", Zel::TransferKind::House));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(dialog->houseFolder.startsWith("alice_")) << dialog->houseFolder.toStdString();
    EXPECT_NE(dialog->houseFolder, "alice_house1");
    ASSERT_EQ(host.openedHouses.size(), 1);
    EXPECT_EQ(host.openedHouses[0].first, host.path("Module/House/" + dialog->houseFolder + "/Scene.OSM"));
    EXPECT_EQ(readAll(host.path("Module/House/alice_house1/Scene.OSM")), QByteArray("<scene name=\"kept\"/>"));
}

// A house whose name holds "osm" or "scene" is packed with pictures and a
// package named like it: the scene file that opens is the house's own, by
// its extension, wherever it stands among the members.
TEST_F(DownloadTest, AHouseNamedLikeItsPicturesOpensItsSceneFileAndNoPicture)
{
    const struct {
        const char* house;
        const char* scene;
    } cases[] = {{"Blossom", "Blossom.osm"}, {"Cosmos", "Cosmos.osm"}, {"MyScene", "MyScene.scene"}};
    for (const auto& c : cases) {
        const QString house = QString::fromLatin1(c.house);
        QTemporaryDir scratch;
        ASSERT_TRUE(writeZip(scratch.path() + "/p.zip", {{QString::fromLatin1(c.scene), "<scene/>"},
                                                         {house + ".jpg", "house picture"},
                                                         {house + "_s.jpg", "scheme picture"},
                                                         {house + QString::fromUtf8(u8"_演示皮肤.jpg"), "scheme picture"},
                                                         {house + ".zip", "the house's package"},
                                                         {house + "_bak.osm", "<old/>"}}));
        serve("Pic/file/5/" + house + ".zip", readAll(scratch.path() + "/p.zip"));
        host.openedHouses.clear();
        host.saved.clear();
        // The copy of this work here goes into a folder of its own.
        dialog->houseTargetFolder = "copy_" + house;
        dialog->houseDownload = true;
        ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/5/" + house + ".zip"), "Module/House/",
                                          Zel::TransferKind::House));
        ASSERT_TRUE(finished()) << c.house;
        ASSERT_EQ(host.openedHouses.size(), 1) << c.house;
        EXPECT_EQ(host.openedHouses[0].first, host.path("Module/House/copy_" + house + "/" + c.scene)) << c.house;
        EXPECT_EQ(host.openedHouses[0].second, "copy_" + house) << c.house;
        EXPECT_EQ(host.saved, QStringList{house + ".zip"}) << c.house;
        EXPECT_EQ(readAll(host.path("Module/House/copy_" + house + "/" + c.scene)), QByteArray("<scene/>")) << c.house;
    }
}

// Names with dots in them lose only their last extension: the house
// "alice_house.v2" in its folder of that name, its scene "a.v2.osm" with the
// package "a.v2.zip".
TEST_F(DownloadTest, AnOwnHouseWhoseNamesHoldDotsKeepsThemWhole)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(writeZip(scratch.path() + "/p.zip", {{"a.v2.osm", "<scene/>"}}));
    serve("Pic/file/7/alice_house.v2.zip", readAll(scratch.path() + "/p.zip"));
    dialog->houseTargetFolder = "alice_house.v2";
    dialog->houseDownload = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/7/alice_house.v2.zip"), "Module/House/",
                                      Zel::TransferKind::House));
    ASSERT_TRUE(finished());
    EXPECT_EQ(dialog->houseFolder, "alice_house.v2");
    EXPECT_EQ(host.saved, QStringList{"a.v2.zip"});
    ASSERT_EQ(host.openedHouses.size(), 1);
    EXPECT_EQ(host.openedHouses[0].first, host.path("Module/House/alice_house.v2/a.v2.osm"));
    EXPECT_EQ(host.files(), QStringList{"Module/House/alice_house.v2/a.v2.osm"});
}

TEST_F(DownloadTest, AnotherUsersHouseGoesIntoANewFolderAndAQueuedHouseStaysPacked)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(writeZip(scratch.path() + "/p.zip", {{"bob.osm", "<scene/>"}}));
    serve("Pic/file/8/bob_house.zip", readAll(scratch.path() + "/p.zip"));
    dialog->houseDownload = true;
    host.queueEmpty = false; // another house waits behind this one
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/8/bob_house.zip"), "Module/House/", Zel::TransferKind::House));
    ASSERT_TRUE(waitUntil([&] { return host.housesDone == 1 && !dialog->isRunning(); }, 30000));
    EXPECT_TRUE(dialog->houseDownload);
    EXPECT_EQ(host.files(), QStringList{"Module/House/bob_house.zip"});
    EXPECT_TRUE(host.openedHouses.isEmpty());

    host.queueEmpty = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/8/bob_house.zip"), "Module/House/", Zel::TransferKind::House));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(QRegularExpression("^alice_\\d{10}$").match(dialog->houseFolder).hasMatch()) << dialog->houseFolder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(host.path("Module/House/" + dialog->houseFolder + "/bob.osm")));
}

TEST_F(DownloadTest, AHostileHousePackageIsRefusedWhole)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(writeZip(scratch.path() + "/p.zip", {{"scene.osm", "<scene/>"}, {"../../escape.txt", "evil"}}));
    serve("Pic/file/9/alice_evil.zip", readAll(scratch.path() + "/p.zip"));
    BoxAnswerer boxes;
    dialog->houseDownload = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/9/alice_evil.zip"), "Module/House/", Zel::TransferKind::House));
    ASSERT_TRUE(waitUntil([&] { return !host.failed.isEmpty(); }, 30000));
    EXPECT_TRUE(host.openedHouses.isEmpty());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("下载失败：alice_evil.zip（包含不安全的文件名“../../escape.txt”）")});
    EXPECT_TRUE(host.files().isEmpty()) << host.files().join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(host.folder.path() + "/escape.txt"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(host.folder.path()).absolutePath() + "/escape.txt"));
}

// A house package that arrives damaged is said to be so; nothing of it is
// left and nothing opens.
TEST_F(DownloadTest, ADamagedHousePackageIsSaidToBeDamaged)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(writeZip(scratch.path() + "/p.zip", {{"alice_bad.osm", patternBytes(40000, 3)}}));
    const QByteArray whole = readAll(scratch.path() + "/p.zip");
    ASSERT_GT(whole.size(), 1000);
    QByteArray badData = whole;
    // Past the member's local header and name, inside its data.
    for (int i = 200; i < 260; ++i)
        badData[i] = static_cast<char>(badData[i] ^ 0x5a);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut short", whole.left(whole.size() / 2)},
        {"a member's data broken", badData},
        {"no zip at all", QByteArray("<html><body>not a package</body></html>")},
    };
    int failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve("Pic/file/9/alice_bad.zip", c.bytes);
        BoxAnswerer boxes;
        dialog->houseDownload = true;
        ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/9/alice_bad.zip"), "Module/House/",
                                          Zel::TransferKind::House));
        ASSERT_TRUE(waitUntil([&] { return host.failed.size() > failures && !dialog->isRunning(); }, 30000));
        failures = host.failed.size();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("下载失败：alice_bad.zip（文件已损坏）")});
        EXPECT_TRUE(host.openedHouses.isEmpty());
        EXPECT_TRUE(host.files().isEmpty()) << host.files().join(", ").toStdString();
    }
}

TEST_F(DownloadTest, AHouseDownloadThatFailsOrIsCancelledIsNoLongerMarkedAsOne)
{
    // Not on the service.
    BoxAnswerer boxes;
    dialog->houseDownload = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/9/alice_gone.zip"), "Module/House/", Zel::TransferKind::House));
    ASSERT_TRUE(waitUntil([&] { return !host.failed.isEmpty() && !dialog->isRunning(); }, 30000));
    EXPECT_FALSE(dialog->houseDownload) << "the next product would be taken for a house";

    // Cancelled half way.
    serve("Pic/file/9/alice_big.zip", patternBytes(40 << 20, 4));
    host.failed.clear();
    dialog->houseDownload = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/9/alice_big.zip"), "Module/House/", Zel::TransferKind::House));
    bool cancelled = false;
    QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged, [&](int value) {
        if (!cancelled && value > 0) {
            cancelled = true;
            dialog->cancelDownload();
        }
    });
    ASSERT_TRUE(waitUntil([&] { return !host.failed.isEmpty() && !dialog->isRunning(); }, 30000));
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(dialog->houseDownload);
    EXPECT_TRUE(host.openedHouses.isEmpty());
}

TEST_F(DownloadTest, AProductThatEndsWhileAHouseIsQueuedIsHandedOverAsTheProduct)
{
    // The user asked for a house while a product's transfer ran.
    const QByteArray bytes = zipBytes({{"lamp.mesh", patternBytes(40000, 5)}});
    serve("Products/file/12/lamp.zip", bytes);
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Products/file/12/lamp.zip"), "Module/Mesh/"));
    dialog->houseDownload = true;
    host.queueEmpty = false;
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.arrived, QStringList{"Module/Mesh/lamp.zip"});
    EXPECT_EQ(host.housesDone, 0) << "the product was taken for the house";
    EXPECT_TRUE(host.openedHouses.isEmpty());
    EXPECT_EQ(readAll(host.path("Module/Mesh/lamp.zip")), bytes);
    EXPECT_TRUE(dialog->houseDownload) << "the house the user asked for is still to come";

    // With no house left in the queue the product is not unpacked as one.
    host.arrived.clear();
    host.queueEmpty = true;
    serve("Products/file/12/desk.zip", bytes);
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Products/file/12/desk.zip"), "Module/Mesh/"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.arrived, QStringList{"Module/Mesh/desk.zip"});
    EXPECT_TRUE(host.openedHouses.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(host.path("Module/Mesh/desk.zip")));
}

// A product package is loaded from where it lands: one that would expand
// past the program's limits, or that cannot be read whole, is refused saying
// why; nothing of it is left, and an older file of that name stays.
TEST_F(DownloadTest, AProductPackagePastTheLimitsOrDamagedIsRefusedSayingWhyAndTheOlderFileStays)
{
    const QByteArray bomb = zipBytes({{"bomb.mesh", QByteArray(64 << 20, '\0')}});
    ASSERT_FALSE(bomb.isEmpty());
    QByteArray large = zipBytes({{"large.mesh", "small"}});
    ASSERT_TRUE(setDeclaredSize(large, "large.mesh", 3u << 30));
    QByteArray longer = zipBytes({{"longer.mesh", patternBytes(100000, 6)}});
    ASSERT_TRUE(setDeclaredSize(longer, "longer.mesh", 1000));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString said;
    };
    const Case cases[] = {
        {"bomb.zip", bomb,
         QStringLiteral("下载失败：bomb.zip（解压后有 64 MB，是文件本身的 %1 倍，超过程序允许的 100 倍）")
             .arg((qint64(64) << 20) / bomb.size())},
        {"large.zip", large, QStringLiteral("下载失败：large.zip（解压后有 3 GB，超过程序允许的 2 GB）")},
        {"longer.zip", longer, QStringLiteral("下载失败：longer.zip（文件已损坏）")},
        {"page.zip", "<html><body>not a package</body></html>", QStringLiteral("下载失败：page.zip（文件已损坏）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        serve("Products/file/12/" + name, c.bytes);
        ASSERT_TRUE(writeBytes(host.path("Module/Mesh/" + name), "older bytes"));
        host.failed.clear();
        BoxAnswerer boxes;
        ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Products/file/12/" + name), "Module/Mesh/"));
        ASSERT_TRUE(finished());
        EXPECT_EQ(host.failed, QStringList{"Module/Mesh/" + name});
        EXPECT_TRUE(host.arrived.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing was said";
        EXPECT_EQ(boxes.texts, QStringList{c.said});
        EXPECT_EQ(readAll(host.path("Module/Mesh/" + name)), QByteArray("older bytes"));
        EXPECT_FALSE(QFileInfo::exists(host.path("Module/Mesh/" + name + "_tmp")));
        QFile::remove(host.path("Module/Mesh/" + name));
    }
    EXPECT_TRUE(host.files().isEmpty()) << host.files().join(", ").toStdString();
}

// A house package refused for its members says why: a name that leaves the
// house folder, members that expand past the program's limits, members that
// clash, no scene file of the house. Nothing opens, nothing of it is left,
// and the copy of the house that was there stays.
TEST_F(DownloadTest, AHousePackageRefusedForItsMembersSaysWhyAndTheOldCopyStays)
{
    const QByteArray bomb = zipBytes({{"alice_h.osm", "<scene/>"}, {"zeros.jpg", QByteArray(64 << 20, '\0')}});
    ASSERT_FALSE(bomb.isEmpty());
    struct Case {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    const Case cases[] = {
        {"a member above the folder", zipBytes({{"alice_h.osm", "<scene/>"}, {"../x.osm", "evil"}}),
         QStringLiteral("包含不安全的文件名“../x.osm”")},
        {"a link", zipBytes({{"alice_h.osm", "<scene/>"}, {"tex.jpg", "/etc/passwd", true}}),
         QStringLiteral("包含不安全的文件名“tex.jpg”")},
        {"64 MiB of zeros", bomb,
         QStringLiteral("解压后有 64 MB，是文件本身的 %1 倍，超过程序允许的 100 倍").arg(((qint64(64) << 20) + 8) / bomb.size())},
        {"members that clash", zipBytes({{"alice_h.osm", "<scene/>"}, {"Tex", "x"}, {"Tex/a.jpg", "y"}}),
         QStringLiteral("文件已损坏")},
        {"no scene file", zipBytes({{"alice_h.jpg", "jpeg"}}), QStringLiteral("户型文件里没有场景文件")},
    };
    ASSERT_TRUE(writeBytes(host.path("Module/House/alice_h/alice_h.osm"), "<old/>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        serve("Pic/file/9/alice_h.zip", c.bytes);
        host.failed.clear();
        BoxAnswerer boxes;
        dialog->houseTargetFolder = "alice_h";
        dialog->houseDownload = true;
        ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/9/alice_h.zip"), "Module/House/", Zel::TransferKind::House));
        ASSERT_TRUE(waitUntil([&] { return !host.failed.isEmpty() && !dialog->isRunning(); }, 60000));
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing was said";
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("下载失败：alice_h.zip（") + c.reason + QStringLiteral("）")});
        EXPECT_TRUE(host.openedHouses.isEmpty());
        EXPECT_EQ(host.files(), QStringList{"Module/House/alice_h/alice_h.osm"});
        EXPECT_EQ(readAll(host.path("Module/House/alice_h/alice_h.osm")), QByteArray("<old/>"));
    }
}

// A download whose writing fails on a full disk says the disk is full (not
// that the file is damaged), takes no cut-off file for the package and
// leaves nothing of it; an older file of that name stays.
TEST_F(DownloadTest, ADownloadOntoAFullDiskSaysSoAndLeavesNothing)
{
    const QByteArray product = zipBytes({{"big.mesh", patternBytes(3 << 20, 7)}});
    const QByteArray house = zipBytes({{"alice_big.osm", "<scene/>"}, {"tex.jpg", patternBytes(3 << 20, 8)}});
    serve("Products/file/12/big.zip", product);
    serve("Pic/file/9/alice_big.zip", house);
    struct Case {
        const char* what;
        QString folder;
        QString path;
        Zel::TransferKind kind;
        QString name;
    };
    const Case cases[] = {
        {"a product", "Module/Mesh", "UploadFiles/Products/file/12/big.zip", Zel::TransferKind::Product, "big.zip"},
        {"a house", "Module/House", "UploadFiles/Pic/file/9/alice_big.zip", Zel::TransferKind::House, "alice_big.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::SmallDisk disk(QFile::encodeName(host.path(c.folder)).toStdString(), 1024);
        ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
        ASSERT_TRUE(writeBytes(host.path(c.folder + "/" + c.name), "older bytes"));
        host.failed.clear();
        BoxAnswerer boxes;
        dialog->houseDownload = c.kind == Zel::TransferKind::House;
        ASSERT_TRUE(dialog->startDownload(url(c.path), c.folder + "/", c.kind));
        ASSERT_TRUE(waitUntil([&] { return !host.failed.isEmpty() && !dialog->isRunning(); }, 60000));
        ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing was said";
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("下载失败：") + c.name + QStringLiteral("（磁盘已满）")});
        EXPECT_EQ(host.failed, QStringList{c.folder + "/" + c.name});
        EXPECT_TRUE(host.arrived.isEmpty());
        EXPECT_TRUE(host.openedHouses.isEmpty());
        EXPECT_EQ(fileBytesBelow(host.path(c.folder)), (std::map<QString, QByteArray>{{c.name, "older bytes"}}));
    }
}

// A house whose members need more room than its disk has free is refused
// before anything is unpacked, saying how much it needs; the copy that was
// there stays.
TEST_F(DownloadTest, AHouseLargerThanTheFreeSpaceOfItsDiskIsRefusedSayingSo)
{
    zeltest::SmallDisk disk(QFile::encodeName(host.path("Module/House")).toStdString(), 3072);
    ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
    ASSERT_TRUE(writeBytes(host.path("Module/House/alice_big/alice_big.osm"), "<old/>"));
    serve("Pic/file/9/alice_big.zip", zipBytes({{"alice_big.osm", "<scene/>"}, {"tex.jpg", patternBytes(2 << 20, 9)}}));
    BoxAnswerer boxes;
    dialog->houseTargetFolder = "alice_big";
    dialog->houseDownload = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/9/alice_big.zip"), "Module/House/", Zel::TransferKind::House));
    ASSERT_TRUE(waitUntil([&] { return !host.failed.isEmpty() && !dialog->isRunning(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }, zeltest::kPatientWaitMs)) << "nothing was said";
    ASSERT_EQ(boxes.texts.size(), 1);
    // 2 MiB and a few blocks, on a disk with less than 1 MiB free once the
    // package is on it.
    const QRegularExpression said(QStringLiteral("^下载失败：alice_big\\.zip（磁盘空间不足：解压需要 2 MB，只剩 \\d+(\\.\\d)? (KB|MB)）$"));
    EXPECT_TRUE(said.match(boxes.texts.first()).hasMatch()) << boxes.texts.first().toStdString();
    EXPECT_TRUE(host.openedHouses.isEmpty());
    EXPECT_EQ(fileBytesBelow(host.path("Module/House")), (std::map<QString, QByteArray>{{"alice_big/alice_big.osm", "<old/>"}}));
}

// A fetch first sweeps what fetches cut short left beside the house
// folders, once the process that left them is gone.
TEST_F(DownloadTest, AFetchSweepsWhatAFetchCutShortLeft)
{
    const QString ended = QString::number(zeltest::ChildProcess::endedId());
    ASSERT_TRUE(writeBytes(host.path("Module/House/.unpack-" + ended + "-AbC123/part.mesh"), patternBytes(100000, 1)));
    ASSERT_TRUE(writeBytes(host.path("Module/House/.unpack-x1Y2z3/part.mesh"), "an earlier version's"));
    serve("Pic/file/9/alice_h.zip", zipBytes({{"alice_h.osm", "<scene/>"}}));
    dialog->houseTargetFolder = "alice_h";
    dialog->houseDownload = true;
    ASSERT_TRUE(dialog->startDownload(url("UploadFiles/Pic/file/9/alice_h.zip"), "Module/House/", Zel::TransferKind::House));
    ASSERT_TRUE(finished());
    ASSERT_EQ(host.openedHouses.size(), 1);
    EXPECT_EQ(host.files(), QStringList{"Module/House/alice_h/alice_h.osm"});
    EXPECT_EQ(QDir(host.path("Module/House")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"alice_h"});
}

} // namespace
