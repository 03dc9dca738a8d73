#include "WindowHouseLibrary.h"

#include "HousePageCommand.h"
#include "HttpDownload.h"
#include "HttpUpload.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "OgreMainWindow.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "TransferCommands.h"
#include "ZelLogView.h"

#include <OgreArchiveManager.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace Zel {

WindowHouseLibrary::WindowHouseLibrary(OgreMainWindow& window) : m_window(window)
{
    folderDialog = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, QString(), QString(), QFileDialog::ShowDirsOnly);
    };
    fileDialog = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent, QString(), QString(), QString()); };
    if (SceneSession* session = m_window.session())
        connect(session, &SceneSession::titleChanged, this, &WindowHouseLibrary::titleFollows);
}

WindowHouseLibrary::~WindowHouseLibrary() = default;

QString WindowHouseLibrary::serverUrl() const
{
    return m_window.serverUrl();
}

QString WindowHouseLibrary::userName() const
{
    return m_window.userName();
}

QString WindowHouseLibrary::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

bool WindowHouseLibrary::sceneFileLoaded() const
{
    const Zel::SceneSession* session = m_window.session();
    return session && !session->document().records().filePath.empty();
}

QString WindowHouseLibrary::currentSceneName() const
{
    const ZelCore::OgreEditorSystem* engine = m_window.engine();
    return engine ? QString::fromStdString(engine->getCurrentScene()) : QString();
}

bool WindowHouseLibrary::sceneOpen() const
{
    // The house library asks the save question only of a scene that
    // changed since it was opened or saved.
    return !m_window.sceneFiles() || !m_window.sceneFiles()->sceneNeedsSaving();
}

void WindowHouseLibrary::setSceneOpen(bool on)
{
    if (m_window.sceneFiles())
        m_window.sceneFiles()->setSceneOpen(on);
}

void WindowHouseLibrary::setSceneName(const QString& name)
{
    m_sceneName = name;
}

bool WindowHouseLibrary::askSaveAndReset(std::function<void()> retry)
{
    SceneFileCommands* files = m_window.sceneFiles();
    if (!files)
        return false;
    // A No discards the open scene only when the house that replaces it
    // opens: a house that cannot be fetched or opened leaves it as it was.
    bool discardLater = false;
    if (!files->askSaveAndReset(&discardLater, std::move(retry)))
        return false;
    if (discardLater)
        files->discardWhenNextOpens();
    return true;
}

void WindowHouseLibrary::openLocalScene(const QString& scenePath, const QString& houseName, const QString&)
{
    if (!m_window.sceneFiles())
        return;
    m_titledHouse = houseName;
    // A copy on disk opened in place of a fetch: no fetched house comes.
    m_awaitingFetch = false;
    m_fetchMakesFolder = false;
    m_window.sceneFiles()->openDownloadedHouse(scenePath, houseName);
}

void WindowHouseLibrary::onSceneOpened(const QString& scenePath, const QString& houseName)
{
    if (!m_window.sceneFiles())
        return;
    m_titledHouse = houseName;
    m_awaitingFetch = false;
    m_fetchMakesFolder = false;
    m_window.sceneFiles()->onSceneOpened(scenePath, houseName);
}

void WindowHouseLibrary::openingWork(const ListedHouse& work)
{
    m_pendingWork = work;
    m_pendingOwner = userName();
}

ListedHouse WindowHouseLibrary::openWork() const
{
    // Still the open scene: nothing has replaced the copy since.
    if (!m_openWorkScene.isEmpty() && currentSceneName() == m_openWorkScene)
        return m_openWork;
    // A house the save listed is that work too.
    if (const SceneSession* session = m_window.session()) {
        const ListedWork& work = session->document().work();
        if (!work.isNull())
            return ListedHouse{QString(), work.id, session->document().listedName()};
    }
    return ListedHouse();
}

LocalWorkRecord& WindowHouseLibrary::workRecord() const
{
    if (!m_workRecord)
        m_workRecord = std::make_unique<LocalWorkRecord>(
            LocalWorkRecord::fileIn(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    return *m_workRecord;
}

void WindowHouseLibrary::recordWorkFolder(const QString& folder, const ListedWork& work, bool madeForWork)
{
    QString error;
    if (!workRecord().record(folder, work, madeForWork, &error))
        logLine(QStringLiteral("The folder \"%1\" of the work %2 could not be recorded: %3").arg(folder, work.id, error));
}

QString WindowHouseLibrary::workFolder(const QString& houseId) const
{
    return workRecord().folderOf({houseId, userName()});
}

QString WindowHouseLibrary::workFolderKept(const QString& houseId) const
{
    const ListedWork work{houseId, userName()};
    const QString folder = workRecord().folderOf(work);
    switch (workRecord().mayDelete(work)) {
    case LocalWorkRecord::Deletion::Allowed:
        return QString();
    case LocalWorkRecord::Deletion::NotRecorded:
        return QStringLiteral("该户型没有本地文件。");
    case LocalWorkRecord::Deletion::NotMadeForWork:
        return QStringLiteral("本地户型“%1”是这台电脑上原有的户型文件夹，不只属于这个作品，没有删除。").arg(folder);
    case LocalWorkRecord::Deletion::Shared:
        return QStringLiteral("本地户型“%1”还保存着其他作品，没有删除。").arg(folder);
    }
    return QString();
}

void WindowHouseLibrary::forgetWorkFolder(const QString& houseId)
{
    QString error;
    if (!workRecord().forget({houseId, userName()}, &error))
        logLine(QStringLiteral("The record of the work %1 could not be written: %2").arg(houseId, error));
}

void WindowHouseLibrary::titleFollows(const QString&)
{
    SceneSession* session = m_window.session();
    if (!session)
        return;
    const QString opened = session->sceneName();
    // The open scene closing on the way to the house asked for (the save
    // question's No) is no other house.
    if (opened.isEmpty())
        return;
    if (m_awaitingFetch) {
        // A fetched package whose name is not its owner's goes into a
        // folder of the download's own naming ("<user>_<time>"): the house
        // it brought is the one the download window unpacked last.
        const TransferCommands* transfers = m_window.transfers();
        const HttpDownload* download = transfers ? transfers->downloadDialog() : nullptr;
        if (download && opened == download->houseFolder) {
            m_titledHouse = opened;
            m_awaitingFetch = false;
        } else if (!houseFetchUnderWay()) {
            m_awaitingFetch = false;
        }
    }
    if (m_titledHouse.isEmpty())
        return;
    if (opened != m_titledHouse) {
        m_titledHouse.clear();
        return;
    }
    // The house asked for has opened: the copy of the work the library
    // named, whatever its folder is called. The document knows it as that
    // work, and this folder is recorded as its copy here.
    if (!m_pendingWork.houseId.isEmpty()) {
        m_openWork = std::exchange(m_pendingWork, ListedHouse());
        m_openWorkScene = opened;
        const ListedWork work{m_openWork.houseId, m_pendingOwner,
                              houseOfPackage(m_openWork.fileName) + QStringLiteral(".jpg")};
        session->document().setWork(work);
        setSceneOpen(true);
        const HouseIdentity& house = session->document().house();
        if (house.inLibrary())
            recordWorkFolder(QFileInfo(house.folder()).fileName(), work, std::exchange(m_fetchMakesFolder, false));
    }
    // A house of the library is titled with the name its list shows: the
    // document takes it as the house's listed name.
    if (!m_sceneName.isEmpty())
        session->document().setListedName(m_sceneName);
}

void WindowHouseLibrary::queueHouseDownload(const QString& address, const QString& folder)
{
    if (TransferCommands* transfers = m_window.transfers()) {
        // The folder the package goes into is the one given, else named
        // after the package when it is the user's own, else by the
        // download: the title follows once it has loaded.
        m_titledHouse = folder.isEmpty() ? houseOfPackage(address.section(QLatin1Char('/'), -1)) : folder;
        m_awaitingFetch = true;
        const QString place = programFolder() + QStringLiteral("/Module/House/") + m_titledHouse;
        m_fetchMakesFolder = !QFileInfo::exists(place) || QDir(place).isEmpty();
        if (HttpDownload* download = transfers->downloadDialog())
            download->houseTargetFolder = folder;
        transfers->houseDownloadQueue().push_back(address);
    }
}

void WindowHouseLibrary::setHouseDownload(bool on)
{
    if (TransferCommands* transfers = m_window.transfers())
        if (HttpDownload* download = transfers->downloadDialog())
            download->houseDownload = on;
}

bool WindowHouseLibrary::houseFetchUnderWay() const
{
    const TransferCommands* transfers = m_window.transfers();
    if (!transfers)
        return false;
    const HttpDownload* download = transfers->downloadDialog();
    return !transfers->houseDownloadQueue().empty() || (download && download->houseDownload);
}

void WindowHouseLibrary::removeLocalRes(const QString& fileName)
{
    if (ZelCore::OgreEditorSystem* engine = m_window.engine())
        engine->removeLocalRes(fileName.toStdString());
}

void WindowHouseLibrary::releaseArchive(const QString& path)
{
    if (Ogre::ArchiveManager* archives = Ogre::ArchiveManager::getSingletonPtr())
        archives->unload(path.toStdString());
}

void WindowHouseLibrary::upload(const QString& displayName, const QString& localFile, const QString& path,
                                const QString& query, bool removeWhenDone, std::function<void(bool sent)> ended)
{
    TransferCommands* transfers = m_window.transfers();
    HttpUpload* window = transfers ? transfers->uploadDialog() : nullptr;
    if (!window) {
        logLine(QStringLiteral("program error: the house library has no upload window"));
        return;
    }
    if (ended) {
        // Told once, at the end of this upload (the window's next end).
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(window, &HttpUpload::ended, this, [connection, ended](bool sent) {
            QObject::disconnect(*connection);
            ended(sent);
        });
    }
    window->upload(displayName, localFile, path, query, true, removeWhenDone);
}

void WindowHouseLibrary::requestScreenshot()
{
    if (TransferCommands* transfers = m_window.transfers())
        transfers->setDeleteUploadedThumb(true);
    m_window.readyPrintScreen();
}

void WindowHouseLibrary::openInDesktopBrowser(const QUrl& address)
{
    Zel::openInDesktopBrowser(address, desktopBrowser);
}

int WindowHouseLibrary::ask(const QString& text, int kind)
{
    return m_window.showMessage(text, kind);
}

void WindowHouseLibrary::inform(const QString& text)
{
    showInfoMessage(text);
}

void WindowHouseLibrary::reportError(const QString& text)
{
    showErrorMessage(text);
}

QString WindowHouseLibrary::chooseFolder()
{
    return folderDialog(m_window.dialogParent());
}

QString WindowHouseLibrary::chooseFile()
{
    return fileDialog(m_window.dialogParent());
}

void WindowHouseLibrary::logLine(const QString& line)
{
    Zel::logLine(line, LogWarning);
}

} // namespace Zel
