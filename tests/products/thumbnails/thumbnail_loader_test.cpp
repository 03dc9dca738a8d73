// The thumbnail loader: one worker at a time whatever the order of starts
// and stops, every picture decoded in work order, a stop that waits for the
// file being read and drops what was decoded, and a loader that goes away
// while it reads.
#include "ThumbnailLoader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Zel::ThumbnailLoader;
using namespace std::chrono_literals;

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "thumbnail_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* instance = nullptr;
    if (!instance) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        instance = new QGuiApplication(argc, argv);
    }
    return *instance;
}

// A decoder the test holds: every call waits until the test opens the gate,
// counting the calls that arrived.
class HeldDecoder
{
public:
    QImage operator()(const QByteArray& bytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        return QImage::fromData(bytes);
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    // Waits until `count` calls have arrived; false after the time-out.
    bool waitForCalls(int count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_arrived >= count; });
    }
    int calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrived;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};

// Waits until `done` holds, yielding; false after the time-out.
template <typename F>
bool waitFor(F done, std::chrono::milliseconds timeout = 10s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs f on a thread of its own; true when it returned within the time-out.
// A call that hangs is left behind (the test has failed anyway).
template <typename F>
bool returnsWithin(F f, std::chrono::milliseconds timeout = 10s)
{
    auto task = std::make_shared<std::packaged_task<void()>>(f);
    std::future<void> done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    return done.wait_for(timeout) == std::future_status::ready;
}

// Stops a loader whose worker may be held in the decoder: the gate opens
// once the stop waits for the worker; true when the stop returned in time.
bool stopHeld(ThumbnailLoader& loader, HeldDecoder& decoder)
{
    std::atomic<bool> returned{false};
    std::thread opener([&] {
        waitFor([&] { return loader.stopPending() || returned.load(); }, 10s);
        decoder.open();
    });
    const bool inTime = returnsWithin([&] {
        loader.stop();
        returned = true;
    });
    decoder.open();
    opener.join();
    return inTime;
}

class ThumbnailLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(folder.isValid());
    }

    // A picture of w x h filled with one colour, written as PNG.
    QString writePicture(const QString& name, int w, int h, QColor colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(folder.path() + "/" + name, "PNG"));
        return name;
    }
    // Counts the threads the loader starts.
    void countStarts(ThumbnailLoader& loader)
    {
        loader.setThreadStarter([this](std::function<void()> body) {
            ++starts;
            return std::thread(std::move(body));
        });
    }
    std::vector<QImage> takeAll(ThumbnailLoader& loader, int count)
    {
        std::vector<QImage> images;
        EXPECT_TRUE(waitFor([&] {
            QImage image;
            while (loader.takeResult(image))
                images.push_back(image);
            return static_cast<int>(images.size()) >= count;
        })) << images.size() << " of " << count;
        return images;
    }

    QTemporaryDir folder;
    std::atomic<int> starts{0};
};

TEST_F(ThumbnailLoaderTest, DecodesEveryPictureInWorkOrderAndMissingOnesAsTheErrorPicture)
{
    ThumbnailLoader loader(folder.path());
    loader.addWork(writePicture("red.png", 40, 20, Qt::red));
    loader.addWork("nothing-here.png");
    loader.addWork(writePicture("blue.png", 10, 30, Qt::blue));
    loader.addWork(":/icons/picError.png");
    ASSERT_TRUE(loader.start());
    const std::vector<QImage> images = takeAll(loader, 4);
    ASSERT_EQ(images.size(), 4u);
    const QImage error(":/icons/picError.png");
    ASSERT_FALSE(error.isNull()) << "the error picture is compiled in";
    EXPECT_EQ(images[0].size(), QSize(40, 20));
    EXPECT_EQ(images[0].pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(images[1].convertToFormat(QImage::Format_ARGB32), error.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(images[2].size(), QSize(10, 30));
    EXPECT_EQ(images[2].pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(images[3].convertToFormat(QImage::Format_ARGB32), error.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(waitFor([&] { return loader.state() == ThumbnailLoader::Finished; }));
}

TEST_F(ThumbnailLoaderTest, DataNoReaderUnderstandsGivesANullImage)
{
    QFile broken(folder.path() + "/broken.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xff\xd8 this is not a picture");
    broken.close();
    ThumbnailLoader loader(folder.path());
    loader.addWork("broken.jpg");
    ASSERT_TRUE(loader.start());
    const std::vector<QImage> images = takeAll(loader, 1);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].isNull());
}

// The start and stop table: each row a sequence of calls, what each start
// returns, how many threads were started and the state at the end. The
// worker is held in its decoder except while a stop or a wait lets it go.
TEST_F(ThumbnailLoaderTest, StartAndStopInEveryOrderNeverRunTwoWorkersNorHang)
{
    struct Row {
        const char* name;
        const char* calls; // s: start, p: stop, w: let the run finish
        const char* startResults; // one per start: 1 started, 0 refused
        int threads;
        ThumbnailLoader::State end;
    };
    const Row rows[] = {
        {"stop without start", "p", "", 0, ThumbnailLoader::Idle},
        {"stop twice without start", "pp", "", 0, ThumbnailLoader::Idle},
        {"start twice while running", "ss", "10", 1, ThumbnailLoader::Running},
        {"start, stop", "sp", "1", 1, ThumbnailLoader::Finished},
        {"start, stop, stop", "spp", "1", 1, ThumbnailLoader::Finished},
        {"start after a finished run", "sws", "11", 2, ThumbnailLoader::Running},
        {"start, stop, start", "sps", "11", 2, ThumbnailLoader::Running},
        {"start, stop, start, start", "spss", "110", 2, ThumbnailLoader::Running},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HeldDecoder decoder;
        ThumbnailLoader loader(folder.path());
        starts = 0;
        countStarts(loader);
        loader.setDecoder(std::ref(decoder));
        const QString picture = writePicture("a.png", 4, 4, Qt::green);
        std::string results;
        for (char call : std::string(row.calls)) {
            loader.addWork(picture);
            if (call == 's') {
                results += loader.start() ? '1' : '0';
            } else if (call == 'p') {
                EXPECT_TRUE(stopHeld(loader, decoder));
                decoder.close();
            } else {
                decoder.open();
                EXPECT_TRUE(waitFor([&] { return loader.state() == ThumbnailLoader::Finished; }));
                decoder.close();
            }
        }
        EXPECT_EQ(results, row.startResults);
        EXPECT_EQ(starts.load(), row.threads);
        EXPECT_EQ(loader.state(), row.end);
        EXPECT_TRUE(stopHeld(loader, decoder)) << "the loader ends";
    }
}

TEST_F(ThumbnailLoaderTest, AFailedStartLeavesALoaderWhoseStopReturnsAtOnce)
{
    ThumbnailLoader loader(folder.path());
    loader.addWork(writePicture("a.png", 4, 4, Qt::green));
    loader.setThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    EXPECT_FALSE(loader.start());
    EXPECT_EQ(loader.state(), ThumbnailLoader::Idle);
    EXPECT_FALSE(loader.hasThread());
    EXPECT_TRUE(returnsWithin([&] { loader.stop(); }, 5s));
    EXPECT_EQ(loader.workCount(), 0);
}

TEST_F(ThumbnailLoaderTest, AStopWhileAFileIsReadWaitsForItAndDropsTheImage)
{
    HeldDecoder decoder;
    ThumbnailLoader loader(folder.path());
    loader.setDecoder(std::ref(decoder));
    for (const char* name : {"a.png", "b.png", "c.png"})
        loader.addWork(writePicture(name, 8, 8, Qt::yellow));
    ASSERT_TRUE(loader.start());
    ASSERT_TRUE(decoder.waitForCalls(1)) << "the worker reads the first file";
    std::atomic<bool> stopReturned{false};
    std::thread opener([&] {
        waitFor([&] { return loader.stopPending(); }, 10s);
        // The stop is waiting now; it must not have returned before the file is done.
        EXPECT_FALSE(stopReturned.load());
        decoder.open();
    });
    loader.stop();
    stopReturned = true;
    opener.join();
    EXPECT_EQ(decoder.calls(), 1) << "no file after the stop request is read";
    EXPECT_EQ(loader.state(), ThumbnailLoader::Finished);
    EXPECT_EQ(loader.resultCount(), 0);
    EXPECT_EQ(loader.workCount(), 0);
    QImage image;
    EXPECT_FALSE(loader.takeResult(image));
}

TEST_F(ThumbnailLoaderTest, ARefilledLoaderNeverHandsOutAPictureOfThePreviousList)
{
    HeldDecoder decoder;
    ThumbnailLoader loader(folder.path());
    loader.setDecoder(std::ref(decoder));
    loader.addWork(writePicture("old1.png", 8, 8, Qt::red));
    loader.addWork(writePicture("old2.png", 8, 8, Qt::red));
    ASSERT_TRUE(loader.start());
    ASSERT_TRUE(decoder.waitForCalls(1));
    ASSERT_TRUE(stopHeld(loader, decoder));
    loader.addWork(writePicture("new1.png", 6, 6, Qt::blue));
    loader.addWork(writePicture("new2.png", 6, 6, Qt::blue));
    ASSERT_TRUE(loader.start());
    const std::vector<QImage> images = takeAll(loader, 2);
    ASSERT_EQ(images.size(), 2u);
    for (const QImage& image : images)
        EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_TRUE(waitFor([&] { return loader.state() == ThumbnailLoader::Finished; }));
    QImage extra;
    EXPECT_FALSE(loader.takeResult(extra));
}

TEST_F(ThumbnailLoaderTest, ALoaderDestroyedWhileItReadsEndsItsWorkerCleanly)
{
    HeldDecoder decoder;
    auto loader = std::make_unique<ThumbnailLoader>(folder.path());
    loader->setDecoder(std::ref(decoder));
    for (int i = 0; i < 5; ++i)
        loader->addWork(writePicture(QString("p%1.png").arg(i), 8, 8, Qt::cyan));
    ASSERT_TRUE(loader->start());
    ASSERT_TRUE(decoder.waitForCalls(1));
    ThumbnailLoader* raw = loader.get();
    std::thread opener([&] {
        waitFor([&] { return raw->stopPending(); }, 10s);
        decoder.open();
    });
    EXPECT_TRUE(returnsWithin([&] { loader.reset(); }));
    opener.join();
    EXPECT_EQ(decoder.calls(), 1);
}

} // namespace
