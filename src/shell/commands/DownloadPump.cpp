/*
 * Fetches house packages and products and hands arrived products to the scene's loader. Repeated
 * calls of installDownloads drive it: a call starts at most one transfer, and only while
 * m_downloading is false, with houses ahead of products. The arrival and failure handlers close
 * the matching request in m_queue; an arrived product waits in m_arrived until installDownloads
 * delivers it. Starts that fail are tried again by later calls, after a delay kept for each key in
 * m_retries.
 */
#include "DownloadPump.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "ShellServices.h"
#include "CHouseSkin.h"
#include "ZelSceneRecords.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>

#include <QCoreApplication>
#include <QUrl>

namespace Zel {

DownloadPump::DownloadPump(DownloadPumpLinks links, QWidget* windowParent) : m_links(std::move(links))
{
    // Retry times are measured on this clock, so it runs before a request can fail.
    m_clock.start();
    m_download = std::make_unique<HttpDownload>(this, windowParent);
    m_upload = std::make_unique<HttpUpload>(this, windowParent);
    m_download->hide();
    m_upload->hide();
}

DownloadPump::~DownloadPump() = default;

// Keeps the controller's flag equal to the pump's own; without a controller only the pump's
// changes.
void DownloadPump::setDownloading(bool on)
{
    m_downloading = on;
    if (ZelCore::OperateObject* operate = m_links.controller())
        operate->downloads().setDownloading(on);
}

// A key without a failed start may go at once; others wait until their time is reached.
bool DownloadPump::mayStart(const std::string& key) const
{
    const auto it = m_retries.find(key);
    return it == m_retries.end() || m_clock.elapsed() >= it->second.notBeforeMs;
}

void DownloadPump::startFailed(const std::string& key)
{
    Retry& retry = m_retries[key];
    // The wait doubles with each failure in a row: d, 2d, 4d and so on for a first delay d, never
    // above maxRetryDelayMs.
    retry.delayMs = retry.delayMs == 0 ? firstRetryDelayMs : std::min(retry.delayMs * 2, maxRetryDelayMs);
    retry.notBeforeMs = m_clock.elapsed() + retry.delayMs;
}

bool DownloadPump::start(const TransferRequest& request, const std::string& retryKey)
{
    // A downloadFailed call that comes while startDownload is still running sees this flag and
    // leaves the request in its place.
    m_starting = true;
    const bool started = m_download->startDownload(QUrl(request.url), request.folder, request.kind);
    m_starting = false;
    if (!started) {
        // Not started: the request keeps its place and is tried again once
        // its delay has passed.
        startFailed(retryKey);
        return false;
    }
    // Success forgets earlier failures, so a later one begins with the shortest delay again.
    m_retries.erase(retryKey);
    m_queue.started(request);
    setDownloading(true);
    return true;
}

void DownloadPump::installDownloads()
{
    ZelCore::OperateObject* operate = m_links.controller();
    if (!operate)
        return;

    // House packages first, one at a time.
    if (m_download->houseDownload && !m_downloading) {
        if (const std::optional<TransferRequest> house = m_queue.nextHouse()) {
            // The prefix keeps house entries apart from product keys in the shared retry map.
            const std::string retryKey = "house:" + house->url.toStdString();
            if (mayStart(retryKey))
                start(*house, retryKey);
            // Leaves even when the house was not started: products wait while a house is next in
            // line.
            return;
        }
    }

    // A copy of the list, so the key taken from it stays valid whatever the start does to the
    // controller's own list.
    const std::map<std::string, SDownLoadedQueue*> pending = operate->downloads().entries();
    if (!m_downloading && !pending.empty()) {
        // The first entry in key order; one whose start failed keeps its
        // place and is tried again once its delay has passed.
        const std::string& key = pending.begin()->first;
        const SDownLoadedQueue* entry = pending.begin()->second;
        if (!key.empty() && entry && mayStart(key)) {
            const QString qkey = QString::fromStdString(key);
            m_download->show();
            if (start(TransferQueue::product(qkey, QString::fromStdString(entry->url), downloadFolderOf(qkey)), key))
                if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
                    log->logMessage("NORMAL:\nStart Download " + key, Ogre::LML_NORMAL);
        }
    } else {
        // Reached while a transfer runs or when no product is pending.
        applyHouseSkin();
    }
    deliver();
}

void DownloadPump::applyHouseSkin()
{
    ZelCore::OgreEditorSystem* engine = m_links.engine();
    const ZelCore::ZelSceneInfo* records = m_links.records();
    // Tried again on later calls until the engine, its house skin and a named scene are all there.
    if (m_links.houseSkinApplied() || !engine || !records || !engine->getHouseSkin())
        return;
    if (records->sceneName.empty())
        return;
    // Marked before the schemes are read, so a house without any is not asked again on each call.
    m_links.markHouseSkinApplied();
    const std::vector<std::string> schemes = engine->getHouseSkin()->getSkinAlias();
    // The last scheme in the list is the one applied.
    if (!schemes.empty())
        engine->getHouseSkin()->replaceFloorWall(schemes.back());
}

void DownloadPump::deliver()
{
    ZelCore::OperateObject* operate = m_links.controller();
    if (!operate || m_arrived.empty())
        return;
    const std::string key = std::move(m_arrived);
    // Emptied before the loader is called, so the same arrival cannot be delivered twice; a
    // moved-from string is not certain to be empty.
    m_arrived.clear();
    // The entry may have left the list since the package arrived; then only the transfer state is
    // reset.
    if (operate->downloads().entries().count(key))
        operate->loader().downloadComplete(key, false);
    // A house package still on its way keeps its transfer and its window.
    if (!m_download->isRunning()) {
        setDownloading(false);
        m_download->hide();
    }
}

// Counts product entries only; waiting houses are in m_queue.
int DownloadPump::pendingDownloadCount() const
{
    ZelCore::OperateObject* operate = m_links.controller();
    return operate ? static_cast<int>(operate->downloads().entries().size()) : 0;
}

QString DownloadPump::serverUrl() const
{
    return m_links.account->serverUrl();
}

QString DownloadPump::userName() const
{
    return m_links.account->userName();
}

QByteArray DownloadPump::sessionToken() const
{
    return m_links.account->sessionToken();
}

QString DownloadPump::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

bool DownloadPump::houseQueueEmpty() const
{
    return m_queue.houses().empty();
}

void DownloadPump::downloadArrived(const QString& name)
{
    const std::optional<TransferRequest> request = m_queue.ended(name);
    if (!request || request->kind != TransferKind::Product) {
        logStray("arrived", name);
        return;
    }
    // m_downloading stays true until deliver has handed the product over, so no other transfer
    // starts in between. Without a controller nothing can be delivered, and the flag is cleared at
    // once.
    if (m_links.controller())
        m_arrived = name.toStdString();
    else
        setDownloading(false);
}

void DownloadPump::houseDownloadDone(const QString& key)
{
    const std::optional<TransferRequest> request = m_queue.ended(key);
    if (!request || request->kind != TransferKind::House)
        logStray("arrived", key);
    // Cleared for a stray key too, since installDownloads starts nothing while the flag is set.
    setDownloading(false);
}

void DownloadPump::downloadFailed(const QString& key)
{
    ZelCore::OperateObject* operate = m_links.controller();
    // The temporary entity goes on a failed start as well, hence its place before the m_starting
    // test.
    if (operate) {
        std::string temporary = "temp_module_entity";
        operate->objects().remove(temporary);
    }
    if (m_starting) {
        // Not started: the entry stays and is tried again after a while.
        return;
    }
    // Only the request of this transfer is dropped: a product that cannot
    // be had leaves the houses the user asked for in their queue.
    const std::optional<TransferRequest> request = m_queue.ended(key);
    if (!request) {
        logStray("failed", key);
        return;
    }
    if (request->kind == TransferKind::Product && operate) {
        // The placeholders are found through the pending entry, so they are removed before the
        // loader hears of the failure.
        removeUnrecordedPlaceholders(*operate, key.toStdString());
        operate->loader().downloadFailed(key.toStdString());
    }
    setDownloading(false);
}

void DownloadPump::logStray(const char* what, const QString& key)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(std::string("ERROR:download ") + what + " for no running request: " + key.toStdString(),
                        Ogre::LML_CRITICAL);
}

void DownloadPump::removeUnrecordedPlaceholders(ZelCore::OperateObject& operate, const std::string& key)
{
    // A model just dropped into the scene is recorded only when its package
    // has arrived: when the package cannot be had, its placeholders go and
    // the scene is as it was before the drop. Placeholders of the scene's
    // own records stay (the scene still names the product).
    ZelCore::OgreEditorSystem* engine = m_links.engine();
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    const ZelCore::ZelSceneInfo* records = m_links.records();
    const auto pending = operate.downloads().entries();
    const auto entry = pending.find(key);
    if (!scene || entry == pending.end() || !entry->second || entry->second->kind != DATA_MODEL)
        return;
    for (std::string name : entry->second->entityNames) {
        // hasEntity is asked before getEntity, which throws for an unknown name.
        if ((records && records->findEntity(name)) || !scene->hasEntity(name))
            continue;
        // Only an entity that still shows the box mesh is a placeholder; one with another mesh
        // stays.
        const Ogre::MeshPtr& mesh = scene->getEntity(name)->getMesh();
        if (mesh && mesh->getName() == "DownLoadBox.mesh")
            operate.objects().remove(name);
    }
}

void DownloadPump::setResPath(const QString& key, const QString& serverFolder)
{
    if (ZelCore::OperateObject* operate = m_links.controller())
        operate->downloads().setServerFolder(key.toStdString(), serverFolder.toStdString());
}

void DownloadPump::saveDownloaded(const QString& name)
{
    ZelCore::OperateObject* operate = m_links.controller();
    ZelCore::OgreEditorSystem* engine = m_links.engine();
    // An empty name falls back to the file name of the product to place.
    if (operate && engine)
        engine->addLocalResource(name.isEmpty() ? operate->productToPlace().fileName : name.toStdString());
}

void DownloadPump::openDownloadedHouse(const QString& sceneFile, const QString& houseFolder)
{
    if (m_links.openHouse)
        m_links.openHouse(sceneFile, houseFolder);
}

bool DownloadPump::openHeldHouse(const QString& key)
{
    // Only the part after the last slash is passed on: "a/b/h12" gives "h12", and a key without a
    // slash goes whole. Without the link the answer is false.
    return m_links.openHeldHouse && m_links.openHeldHouse(key.section(QLatin1Char('/'), -1));
}

bool DownloadPump::takeDeleteUploadedThumb()
{
    // Read and reset together, so one request is answered with true only once; the linked flag
    // must exist.
    const bool was = *m_links.deleteUploadedThumb;
    *m_links.deleteUploadedThumb = false;
    return was;
}

QString DownloadPump::sceneGroupName() const
{
    const ZelCore::ZelSceneInfo* records = m_links.records();
    return records ? QString::fromStdString(records->sceneName) : QString();
}

} // namespace Zel
