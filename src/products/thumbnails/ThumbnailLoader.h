// The thumbnail loader of the product panel. The GUI thread queues picture
// paths (relative to the program folder) and starts a run; one worker
// thread reads and decodes every queued file in order and keeps the images
// until the GUI thread takes them, one at a time, in the same order.
//
// Two locks: `queueLock` guards the work list, the run state and the stop
// request; `resultLock` guards the decoded images. They are never held
// together. A stop raises the request under `queueLock` and waits on
// `workerDone` until the worker has left its run; the worker ends its run
// under the same lock, so a stop never waits for a worker that has gone.
//
// Only one worker exists at a time: a start while a run goes on does
// nothing, a start after a finished run joins the old thread first, and the
// destructor stops and joins. A thread that cannot be started leaves the
// loader as it was, so a stop after it returns at once.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Zel {

class ThumbnailLoader
{
public:
    enum State { Idle = 0, Running = 1, Finished = 2 };

    // Turns the bytes of a picture file into an image (a null image when no
    // reader understands them). Called on the worker thread.
    using Decoder = std::function<QImage(const QByteArray& bytes)>;
    // Starts a thread running `body`; throws std::system_error when it cannot.
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;
    // A line for the engine log (called on the worker thread).
    using LogLine = std::function<void(const std::string& line)>;

    // programFolder: the folder the work paths are relative to.
    explicit ThumbnailLoader(const QString& programFolder);
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }
    void setThreadStarter(ThreadStarter starter) { m_startThread = std::move(starter); }
    void setLogLine(LogLine log) { m_log = std::move(log); }
    QString programFolder() const { return m_programFolder; }

    // ---- GUI thread ----------------------------------------------------------
    // Queues one picture: a path relative to the program folder, or a
    // resource path (":/...") that stands for a missing picture.
    void addWork(const QString& path);
    // Starts a run over the queued pictures from the first. False when a run
    // is already going (no second thread) or the thread could not start.
    bool start();
    // Stops a running worker and waits until it has finished the file it
    // reads; then drops the queued work and every image not taken yet.
    void stop();
    // The next decoded image in work order; false when none is ready.
    bool takeResult(QImage& image);

    State state() const;
    int workCount() const;
    int resultCount() const;
    // Whether a worker thread exists that has not been joined.
    bool hasThread() const { return m_thread.joinable(); }
    // A stop waits for the worker to see its request.
    bool stopPending() const;

    // ---- Worker thread -------------------------------------------------------
    // The worker's body: decodes the queued pictures from the first until all
    // are done or a stop is requested.
    void loadThumbnails();

private:
    QImage readPicture(const QString& path) const;

    const QString m_programFolder;
    Decoder m_decoder;
    ThreadStarter m_startThread;
    LogLine m_log;

    mutable std::mutex m_queueLock;
    std::condition_variable m_workerDone;
    std::vector<QString> m_workPaths;
    State m_state = Idle;
    bool m_stopRequested = false;
    int m_nextToLoad = 0;

    mutable std::mutex m_resultLock;
    std::deque<QImage> m_results;

    std::thread m_thread;
};

} // namespace Zel
