// Catalogue thumbnails: decoded off the GUI thread, handed to their items
// one per frame in list order, never to items of another view, and a GUI
// thread that keeps answering while the decoder is held.
#include "ProductPanelFixture.h"
#include "PatientWait.h"

#include <QAction>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zeltest {
namespace {

class ThumbnailHandOff : public ProductPanel
{
protected:
    void SetUp() override
    {
        ProductPanel::SetUp();
        if (HasFatalFailure())
            return;
        writeBytes(root + "User/UserScalePic/wide.jpg", pictureBytes(200, 100, Qt::blue));
        writeBytes(root + "User/UserScalePic/tall.png", pictureBytes(50, 100, Qt::yellow, "PNG"));
    }
    // What the 3D view's frame does while the hand-off is not paused, until
    // `count` items have their thumbnail or the time is up.
    bool handOver(int count)
    {
        int given = 0;
        return QTest::qWaitFor([&] {
            if (!panel->handOffPaused() && panel->thumbnailLoader().resultCount() > 0) {
                panel->takeThumbnail();
                ++given;
            }
            return given >= count;
        }, zeltest::kPatientWaitMs);
    }
    QImage errorPicture() const { return QImage(":/icons/picError.png").convertToFormat(QImage::Format_ARGB32); }

    Record wide{".\\Module\\Mesh\\w.zip", "W", DATA_MODEL, "wide.jpg"};
    Record missing{".\\Module\\Mesh\\m.zip", "M", DATA_MODEL, "missing.jpg"};
    Record tall{".\\Module\\Mesh\\t.zip", "T", DATA_MODEL, "tall.png"};
    Record escaping{".\\Module\\Mesh\\e.zip", "E", DATA_MODEL, "../UserPic/broken.jpg"};
};

TEST_F(ThumbnailHandOff, EachItemGetsItsOwnThumbnailKeepingItsAspectAndMissingOnesTheErrorPicture)
{
    panel->clearList();
    panel->stopThumbnailWork(false);
    panel->addProductItem({&wide.product, &missing.product, &tall.product, &escaping.product});
    ASSERT_EQ(list()->count(), 4);
    // Before the hand-off a missing thumbnail already shows the error picture.
    EXPECT_EQ(icon(1), errorPicture().scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    panel->startThumbnailThread();
    ASSERT_TRUE(handOver(4));

    const QSize wideSize = list()->item(0)->icon().availableSizes().value(0);
    EXPECT_EQ(wideSize, QSize(128, 64));
    const QColor wideCentre = icon(0).pixelColor(64, 32);
    EXPECT_GT(wideCentre.blue(), 200);
    EXPECT_LT(wideCentre.red() + wideCentre.green(), 60);
    EXPECT_EQ(list()->item(2)->icon().availableSizes().value(0), QSize(64, 128));
    const QColor tallCentre = icon(2).pixelColor(32, 64);
    EXPECT_GT(tallCentre.red(), 200);
    EXPECT_GT(tallCentre.green(), 200);
    const QImage error = errorPicture().scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(icon(1), error);
    // A thumbnail name that leaves its folder is never opened.
    EXPECT_EQ(icon(3), error);
}

TEST_F(ThumbnailHandOff, OpeningACategoryWhileThumbnailsArriveLeavesTheNewItemsAlone)
{
    panel->scanUserFolders();
    panel->clearList();
    panel->stopThumbnailWork(false);
    panel->addProductItem({&wide.product, &tall.product});
    panel->startThumbnailThread();
    panel->openCategory(QString::fromUtf8("常用图片"));
    ASSERT_TRUE(panel->handOffPaused());
    const QImage before0 = icon(0), before1 = icon(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->thumbnailLoader().state() == Zel::ThumbnailLoader::Finished; },
                                zeltest::kPatientWaitMs));
    // The frame does not hand over while paused; a hand-off forced anyway
    // finds no item of the old view.
    panel->takeThumbnail();
    panel->takeThumbnail();
    EXPECT_EQ(icon(0), before0);
    EXPECT_EQ(icon(1), before1);
    // The next stop drops what waited.
    panel->stopThumbnailWork(false);
    EXPECT_EQ(panel->thumbnailLoader().resultCount(), 0);
    EXPECT_FALSE(panel->handOffPaused());
}

TEST_F(ThumbnailHandOff, TheGuiThreadKeepsAnsweringWhileTheDecoderIsHeld)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::atomic<int> calls{0};
    std::atomic<bool> decodedOnGuiThread{false};
    const std::thread::id gui = std::this_thread::get_id();
    panel->thumbnailLoader().setDecoder([&](const QByteArray& bytes) {
        if (std::this_thread::get_id() == gui)
            decodedOnGuiThread = true;
        ++calls;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return open; });
        return QImage::fromData(bytes);
    });
    auto release = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    };
    panel->clearList();
    panel->stopThumbnailWork(false);
    panel->addProductItem({&wide.product, &tall.product});
    panel->startThumbnailThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.load() == 1; }, zeltest::kPatientWaitMs)) << "the worker is in the decoder";

    // The panel still answers: a timer fires, a hide and show go through,
    // a category opens and a click sets the current resource.
    bool fired = false;
    QTimer::singleShot(0, panel.get(), [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, zeltest::kPatientWaitMs));
    panel->hide();
    panel->show();
    EXPECT_TRUE(zeltest::waitExposed(panel.get()));
    panel->scanUserFolders();
    panel->openCategory(QString::fromUtf8("常用模型"));
    click(0);
    EXPECT_EQ(controller().productToPlace().fileName, "a.zip");
    EXPECT_EQ(calls.load(), 1) << "still held";

    release();
    panel->stopThumbnailWork(false);
    EXPECT_FALSE(decodedOnGuiThread.load());
}

TEST_F(ThumbnailHandOff, ClosingThePanelWhileThumbnailsLoadEndsItsWorker)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::atomic<int> calls{0};
    panel->thumbnailLoader().setDecoder([&](const QByteArray& bytes) {
        ++calls;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return open; });
        return QImage::fromData(bytes);
    });
    panel->addProductItem({&wide.product, &tall.product, &wide.product});
    panel->startThumbnailThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.load() == 1; }, zeltest::kPatientWaitMs));
    Zel::ThumbnailLoader* loader = &panel->thumbnailLoader();
    std::thread opener([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!loader->stopPending() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    });
    panel.reset();
    opener.join();
    EXPECT_EQ(calls.load(), 1) << "the worker stopped after the file it read";
}

} // namespace
} // namespace zeltest
