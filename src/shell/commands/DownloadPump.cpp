#include "DownloadPump.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "ShellServices.h"
#include "CHouseSkin.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>

#include <QCoreApplication>
#include <QUrl>

namespace Zel {

DownloadPump::DownloadPump(DownloadPumpLinks links, QWidget* windowParent) : m_links(std::move(links))
{
    m_clock.start();
    m_download = std::make_unique<HttpDownload>(this, windowParent);
    m_upload = std::make_unique<HttpUpload>(this, windowParent);
    m_download->hide();
    m_upload->hide();
}

DownloadPump::~DownloadPump() = default;

void DownloadPump::setDownloading(bool on)
{
    m_downloading = on;
    if (ZelCore::OperateObject* operate = m_links.controller())
        operate->setIsDowningState(on);
}

bool DownloadPump::mayStart(const std::string& key) const
{
    const auto it = m_retries.find(key);
    return it == m_retries.end() || m_clock.elapsed() >= it->second.notBeforeMs;
}

void DownloadPump::startFailed(const std::string& key)
{
    Retry& retry = m_retries[key];
    retry.delayMs = retry.delayMs == 0 ? firstRetryDelayMs : std::min(retry.delayMs * 2, maxRetryDelayMs);
    retry.notBeforeMs = m_clock.elapsed() + retry.delayMs;
}

void DownloadPump::installDownloads()
{
    ZelCore::OperateObject* operate = m_links.controller();
    if (!operate)
        return;
    std::list<QString>& houses = *m_links.houseDownloadQueue;

    // House packages first, one at a time.
    if (m_download->houseDownload && !m_downloading && !houses.empty()) {
        const std::string key = "house:" + houses.front().toStdString();
        if (mayStart(key)) {
            m_starting = true;
            const bool started = m_download->startDownload(QUrl(houses.front()), QStringLiteral("Module/House/"));
            m_starting = false;
            if (started) {
                m_retries.erase(key);
                setDownloading(true);
                houses.pop_front();
            } else {
                startFailed(key);
            }
        }
        return;
    }

    const std::map<std::string, SDownLoadedQueue*> pending = operate->getDownLoadList();
    if (!m_downloading && !pending.empty()) {
        // The first entry in key order; one whose start failed keeps its
        // place and is tried again once its delay has passed.
        const std::string& key = pending.begin()->first;
        const SDownLoadedQueue* entry = pending.begin()->second;
        if (!key.empty() && entry && mayStart(key)) {
            m_download->show();
            m_starting = true;
            const bool started = m_download->startDownload(QUrl(QString::fromStdString(entry->url)),
                                                           downloadFolderOf(QString::fromStdString(key)));
            m_starting = false;
            if (!started) {
                startFailed(key);
                return;
            }
            m_retries.erase(key);
            setDownloading(true);
            if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
                log->logMessage("NORMAL:\nStart Download " + key, Ogre::LML_NORMAL);
        }
    } else {
        applyHouseSkin();
    }
    deliver();
}

void DownloadPump::applyHouseSkin()
{
    ZelCore::OgreEditorSystem* engine = m_links.engine();
    if (m_links.houseSkinApplied() || !engine || !engine->getSceneLoader() || !engine->getHouseSkin())
        return;
    if (engine->getSceneLoader()->sceneInfo.sceneName.empty())
        return;
    m_links.markHouseSkinApplied();
    const std::vector<std::string> schemes = engine->getHouseSkin()->getSkinAlias();
    if (!schemes.empty())
        engine->getHouseSkin()->replaceFloorWall(schemes.back());
}

void DownloadPump::deliver()
{
    ZelCore::OperateObject* operate = m_links.controller();
    if (!operate || operate->getDowningName().empty())
        return;
    const std::string name = operate->getDowningName();
    const auto pending = operate->getDownLoadList();
    if (pending.count(name))
        operate->CallBackDownloadComplete(name, false);
    operate->setDowningName(std::string());
    // A house package still on its way keeps its transfer and its window.
    if (!m_download->isRunning()) {
        setDownloading(false);
        m_download->hide();
    }
}

int DownloadPump::pendingDownloadCount() const
{
    ZelCore::OperateObject* operate = m_links.controller();
    return operate ? static_cast<int>(operate->getDownLoadList().size()) : 0;
}

QString DownloadPump::serverUrl() const
{
    return m_links.account->serverUrl();
}

QString DownloadPump::userName() const
{
    return m_links.account->userName();
}

QString DownloadPump::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

bool DownloadPump::houseQueueEmpty() const
{
    return m_links.houseDownloadQueue->empty();
}

void DownloadPump::downloadArrived(const QString& name)
{
    if (ZelCore::OperateObject* operate = m_links.controller())
        operate->setDowningName(name.toStdString());
    else
        setDownloading(false);
}

void DownloadPump::houseDownloadDone()
{
    setDownloading(false);
}

void DownloadPump::downloadFailed(const QString& key)
{
    ZelCore::OperateObject* operate = m_links.controller();
    if (operate) {
        std::string temporary = "temp_module_entity";
        operate->removeEntity(temporary);
    }
    if (m_starting) {
        // Not started: the entry stays and is tried again after a while.
        return;
    }
    if (operate) {
        removeUnrecordedPlaceholders(*operate, key.toStdString());
        operate->clearDowning(key.toStdString());
    }
    m_links.houseDownloadQueue->clear();
    setDownloading(false);
}

void DownloadPump::removeUnrecordedPlaceholders(ZelCore::OperateObject& operate, const std::string& key)
{
    // A model just dropped into the scene is recorded only when its package
    // has arrived: when the package cannot be had, its placeholders go and
    // the scene is as it was before the drop. Placeholders of the scene's
    // own records stay (the scene still names the product).
    ZelCore::OgreEditorSystem* engine = m_links.engine();
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    ZelCore::ZelFileAccess* loader = engine ? engine->getSceneLoader() : nullptr;
    const auto pending = operate.getDownLoadList();
    const auto entry = pending.find(key);
    if (!scene || entry == pending.end() || !entry->second || entry->second->kind != DATA_MODEL)
        return;
    for (std::string name : entry->second->entityNames) {
        if ((loader && loader->sceneInfo.findEntity(name)) || !scene->hasEntity(name))
            continue;
        const Ogre::MeshPtr& mesh = scene->getEntity(name)->getMesh();
        if (mesh && mesh->getName() == "DownLoadBox.mesh")
            operate.removeEntity(name);
    }
}

void DownloadPump::setResPath(const QString& key, const QString& serverFolder)
{
    if (ZelCore::OperateObject* operate = m_links.controller())
        operate->setResPath(key.toStdString(), serverFolder.toStdString());
}

void DownloadPump::saveDownloaded(const QString& name)
{
    if (ZelCore::OperateObject* operate = m_links.controller())
        operate->saveDownloaded(name.toStdString());
}

void DownloadPump::openDownloadedHouse(const QString& sceneFile, const QString& houseFolder)
{
    if (m_links.openHouse)
        m_links.openHouse(sceneFile, houseFolder);
}

bool DownloadPump::takeDeleteUploadedThumb()
{
    const bool was = *m_links.deleteUploadedThumb;
    *m_links.deleteUploadedThumb = false;
    return was;
}

QString DownloadPump::sceneGroupName() const
{
    ZelCore::OgreEditorSystem* engine = m_links.engine();
    const ZelCore::ZelFileAccess* loader = engine ? engine->getSceneLoader() : nullptr;
    return loader ? QString::fromStdString(loader->sceneInfo.sceneName) : QString();
}

} // namespace Zel
