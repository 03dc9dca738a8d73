#include "ThumbnailLoader.h"

#include "ProductPictures.h"
#include "EngineLog.h"


#include <QDir>
#include <QFile>

#include <system_error>

namespace Zel {

namespace {

const char* const kMissingPicture = ":/icons/picError.png";

QImage decodeBytes(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}

std::thread startStdThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

} // namespace

ThumbnailLoader::ThumbnailLoader(const QString& programFolder)
    : m_programFolder(programFolder), m_decoder(decodeBytes), m_startThread(startStdThread), m_log([](const std::string& line) { ZelCore::logLine(line); })
{
    initProductResources();
}

ThumbnailLoader::~ThumbnailLoader()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

void ThumbnailLoader::addWork(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_workPaths.push_back(path);
}

bool ThumbnailLoader::start()
{
    State before;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_state == Running)
            return false;
        before = m_state;
    }
    // The worker of the last run has left its loop; let its thread go.
    if (m_thread.joinable())
        m_thread.join();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_state = Running;
        m_stopRequested = false;
    }
    try {
        m_thread = m_startThread([this] { loadThumbnails(); });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_state = before;
        return false;
    }
    return true;
}

void ThumbnailLoader::stop()
{
    {
        std::unique_lock<std::mutex> lock(m_queueLock);
        if (m_state == Running) {
            m_stopRequested = true;
            m_workerDone.wait(lock, [this] { return m_state != Running; });
        }
        m_workPaths.clear();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_resultLock);
    m_results.clear();
}

bool ThumbnailLoader::takeResult(QImage& image)
{
    std::lock_guard<std::mutex> lock(m_resultLock);
    if (m_results.empty())
        return false;
    image = std::move(m_results.front());
    m_results.pop_front();
    return true;
}

ThumbnailLoader::State ThumbnailLoader::state() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_state;
}

bool ThumbnailLoader::stopPending() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_stopRequested;
}

int ThumbnailLoader::workCount() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return static_cast<int>(m_workPaths.size());
}

int ThumbnailLoader::resultCount() const
{
    std::lock_guard<std::mutex> lock(m_resultLock);
    return static_cast<int>(m_results.size());
}

void ThumbnailLoader::loadThumbnails()
{
    for (;;) {
        QString path;
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            if (m_stopRequested || m_nextToLoad >= static_cast<int>(m_workPaths.size()))
                break;
            path = m_workPaths[static_cast<std::size_t>(m_nextToLoad)];
        }
        QImage image = readPicture(path);
        {
            std::lock_guard<std::mutex> lock(m_resultLock);
            m_results.push_back(std::move(image));
        }
        ++m_nextToLoad;
    }
    bool stopped;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        stopped = m_stopRequested;
        m_nextToLoad = 0;
        m_state = Finished;
        m_stopRequested = false;
    }
    if (stopped) {
        // What a stopped run decoded is never shown.
        std::lock_guard<std::mutex> lock(m_resultLock);
        m_results.clear();
    }
    m_workerDone.notify_all();
}

QImage ThumbnailLoader::readPicture(const QString& path) const
{
    if (!path.startsWith(QLatin1Char(':'))) {
        const QString full = QDir::fromNativeSeparators(m_programFolder + QLatin1Char('/') + path);
        if (m_log)
            m_log(full.toStdString());
        QFile file(full);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            file.close();
            return m_decoder(bytes);
        }
    }
    return QImage(QString::fromLatin1(kMissingPicture));
}

} // namespace Zel
