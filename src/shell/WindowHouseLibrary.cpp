/*
 * Answers the house library's questions and carries out its requests by handing each to the object
 * concerned: the session's document and work record, the scene-file commands, the transfer dialogs
 * or the screenshot commands. It keeps references to these, so they must outlive it. Fetching a
 * work takes several calls: fetchWork queues the address, houseFetchUnderWay reports from the
 * queue and the download dialog's flag, and openFetchedWork opens the scene file with a fresh
 * record entry. The transfer dialogs can be absent, so they are asked for and tested at each use.
 */
#include "WindowHouseLibrary.h"

#include "HousePageCommand.h"
#include "HttpDownload.h"
#include "HttpUpload.h"
#include "LocalWorkRecord.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "CommandWindow.h"
#include "SceneFileCommands.h"
#include "ScreenshotCommands.h"
#include "SceneSession.h"
#include "TransferCommands.h"
#include "WorkCopyRecord.h"
#include "ShellServices.h"
#include "ZelLogView.h"

#include <OgreArchiveManager.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace Zel {

WindowHouseLibrary::WindowHouseLibrary(const ShellServices& account, SceneSession& session, SceneFileCommands& files,
                                       TransferCommands& transfers, ScreenshotCommands& screenshots,
                                       CommandWindow& window)
    : m_account(account)
    , m_session(session)
    , m_files(files)
    , m_transfers(transfers)
    , m_screenshots(screenshots)
    , m_window(window)
{
    // Both dialogs are function members given their defaults here, so they can be replaced after
    // construction. A cancelled dialog gives a null string, which chooseFolder and chooseFile hand
    // on unchanged.
    folderDialog = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, QString(), QString(), QFileDialog::ShowDirsOnly);
    };
    fileDialog = [](QWidget* parent) { return QFileDialog::getOpenFileName(parent, QString(), QString(), QString()); };
}

WindowHouseLibrary::~WindowHouseLibrary() = default;

QString WindowHouseLibrary::serverUrl() const
{
    return m_account.serverUrl();
}

QString WindowHouseLibrary::userName() const
{
    return m_account.userName();
}

QString WindowHouseLibrary::houseLibrary() const
{
    return m_session.document().houseLibrary();
}

bool WindowHouseLibrary::sceneFileLoaded() const
{
    // An empty path in the document's records counts as no scene file loaded.
    return !m_session.document().records().filePath.empty();
}

HouseIdentity WindowHouseLibrary::openHouse() const
{
    return m_session.document().house();
}

ListedWork WindowHouseLibrary::openWork() const
{
    return m_session.document().work();
}

bool WindowHouseLibrary::sceneOpen() const
{
    // The house library asks the save question only of a scene that
    // changed since it was opened or saved.
    return !m_files.sceneNeedsSaving();
}

// True lets the caller go on with opening a house. False returns before the discard is noted, so
// an open that stops here leaves nothing waiting for a later house.
bool WindowHouseLibrary::askSaveAndReset(std::function<void()> retry)
{
    SceneFileCommands* files = &m_files;
    // A No discards the open scene only when the house that replaces it
    // opens: a house that cannot be fetched or opened leaves it as it was.
    bool discardLater = false;
    if (!files->askSaveAndReset(&discardLater, std::move(retry)))
        return false;
    if (discardLater)
        files->discardWhenNextOpens();
    return true;
}

HouseIdentity WindowHouseLibrary::workCopy(const QString& houseId) const
{
    // A work is looked up by house id and user name together, here as in workCopyHold and
    // forgetWorkCopy, so the same house id under another user is a different key.
    return m_session.workRecord().houseOf({houseId, userName()});
}

LocalWorkRecord::Deletion WindowHouseLibrary::workCopyHold(const QString& houseId) const
{
    return m_session.workRecord().mayDelete({houseId, userName()});
}

// An empty result means the record was changed. On failure the raw error goes to the log, and the
// returned text, meant for the user, describes the failure from the record itself.
QString WindowHouseLibrary::forgetWorkCopy(const QString& houseId)
{
    LocalWorkRecord& record = m_session.workRecord();
    QString error;
    if (record.forget({houseId, userName()}, &error))
        return QString();
    logLine(QStringLiteral("The record of the work %1 could not be written: %2").arg(houseId, error));
    return QStringLiteral("这台电脑的作品记录没有改过来（%1），它还记着这个已删除的户型。").arg(recordFailureText(record));
}

void WindowHouseLibrary::openWorkCopy(const HouseIdentity& copy, const ListedWork& work, const QString& listedName)
{
    SceneFileCommands* files = &m_files;
    const std::optional<LocalWorkRecord::Entry> recorded = m_session.workRecord().entryOf(work);
    LocalWorkRecord::Entry entry;
    entry.sceneFile = copy.sceneFile();
    entry.work = work;
    // The name the list gives now (empty when it gave none the program can
    // show: the house then goes by its own name).
    entry.listedName = listedName;
    // A work without a recorded entry gets false. A mark already recorded is carried over, as the
    // entry built here would otherwise drop it.
    entry.madeForWork = recorded && recorded->madeForWork;
    // The picture name from the list wins and the recorded one only fills a gap: an empty name
    // with a.png recorded gives a.png, while b.png stays b.png.
    if (entry.work.pictureName.isEmpty() && recorded)
        entry.work.pictureName = recorded->work.pictureName;
    files->openWorkCopy(entry);
}

void WindowHouseLibrary::fetchWork(const QString& address, const ListedWork& work, const QString& listedName,
                                   const QString& folder)
{
    TransferCommands* transfers = &m_transfers;
    HttpDownload* download = transfers->downloadDialog();
    if (!download) {
        logLine(QStringLiteral("program error: the house library has no download window to fetch a work with"));
        return;
    }
    // The queue holds bare addresses, so the target folder is set on the download window first,
    // before the address can be taken up.
    download->houseTargetFolder = folder;
    transfers->houseDownloadQueue().push_back(address);
}

void WindowHouseLibrary::openFetchedWork(const QString& sceneFile, const ListedWork& work, const QString& listedName)
{
    // The program made the folder for this work: it holds that work alone.
    LocalWorkRecord::Entry entry;
    entry.sceneFile = sceneFile;
    entry.work = work;
    entry.listedName = listedName;
    entry.madeForWork = true;
    m_files.openWorkCopy(entry);
}

// Unlike openFetchedWork, this passes on no work entry, only the scene file and the house's
// folder.
void WindowHouseLibrary::openDownloadedHouse(const QString& sceneFile, const QString& houseFolder)
{
    m_files.openDownloadedHouse(sceneFile, houseFolder);
}

void WindowHouseLibrary::setHouseDownload(bool on)
{
    // Without a download window there is no flag to set, and houseFetchUnderWay then goes by the
    // queue alone.
    if (HttpDownload* download = m_transfers.downloadDialog())
        download->houseDownload = on;
}

bool WindowHouseLibrary::houseFetchUnderWay() const
{
    const HttpDownload* download = m_transfers.downloadDialog();
    // Either sign is enough: an address still queued counts with the flag off, and an empty queue
    // still counts as a fetch while the flag is on.
    return !m_transfers.houseDownloadQueue().empty() || (download && download->houseDownload);
}

void WindowHouseLibrary::removeLocalRes(const QString& fileName)
{
    m_session.engine().removeLocalRes(fileName.toStdString());
}

void WindowHouseLibrary::releaseArchive(const QString& path)
{
    // OGRE's archive manager may not exist, before OGRE is set up or after it is torn down, and
    // then there is nothing to unload.
    if (Ogre::ArchiveManager* archives = Ogre::ArchiveManager::getSingletonPtr())
        archives->unload(path.toStdString());
}

// With no upload window this logs and returns without calling ended. An empty ended is allowed and
// simply connects nothing.
void WindowHouseLibrary::upload(const QString& displayName, const QString& localFile, const QString& path,
                                const QString& query, bool removeWhenDone, std::function<void(bool sent)> ended)
{
    HttpUpload* window = m_transfers.uploadDialog();
    if (!window) {
        logLine(QStringLiteral("program error: the house library has no upload window"));
        return;
    }
    if (ended) {
        // Told once, at the end of this upload (the window's next end).
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(window, &HttpUpload::ended, this, [connection, ended](bool sent) {
            // The handle is shared because the lambda needs it while connect has yet to return it.
            // Disconnecting comes before the call, so an upload started from within ended does not
            // report to this listener again.
            QObject::disconnect(*connection);
            ended(sent);
        });
    }
    // Started only after the connection is made, so even an end signalled during this call reaches
    // ended.
    window->upload(displayName, localFile, path, query, true, removeWhenDone);
}

void WindowHouseLibrary::requestScreenshot()
{
    // Set before the screenshot is asked for, so the flag already stands whenever the picture is
    // taken.
    m_transfers.setDeleteUploadedThumb(true);
    m_screenshots.readyPrintScreen();
}

void WindowHouseLibrary::openInDesktopBrowser(const QUrl& address)
{
    // The qualifier is needed: the member of the same name hides the free function. The same holds
    // for logLine below.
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
