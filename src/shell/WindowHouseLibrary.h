// The main window as the house library sees it: the service and the user,
// the open scene through the session and the scene-file commands, the
// download queue and the transfer windows of the transfer commands, the
// screenshot, and the window's message boxes and file dialogs.
#pragma once

#include "DesktopBrowser.h"
#include "HouseLibraryHost.h"
#include "ListedWork.h"
#include "LocalWorkRecord.h"

#include <QObject>

#include <functional>
#include <memory>

namespace Zel {

class OgreMainWindow;

class WindowHouseLibrary : public QObject, public HouseLibraryHost {
    Q_OBJECT
public:
    explicit WindowHouseLibrary(OgreMainWindow& window);
    ~WindowHouseLibrary() override;

    QString serverUrl() const override;
    QString userName() const override;
    QString programFolder() const override;
    bool sceneFileLoaded() const override;
    QString currentSceneName() const override;
    bool sceneOpen() const override;
    void setSceneOpen(bool on) override;
    void setSceneName(const QString& name) override;
    bool askSaveAndReset(std::function<void()> retry) override;
    void openLocalScene(const QString& scenePath, const QString& houseName, const QString& displayName) override;
    void onSceneOpened(const QString& scenePath, const QString& houseName) override;
    void queueHouseDownload(const QString& address, const QString& folder) override;
    void setHouseDownload(bool on) override;
    bool houseFetchUnderWay() const override;
    void openingWork(const ListedHouse& work) override;
    ListedHouse openWork() const override;
    QString workFolder(const QString& houseId) const override;
    QString workFolderKept(const QString& houseId) const override;
    void forgetWorkFolder(const QString& houseId) override;
    void removeLocalRes(const QString& fileName) override;
    void releaseArchive(const QString& path) override;
    void upload(const QString& displayName, const QString& localFile, const QString& path, const QString& query,
                bool removeWhenDone, std::function<void(bool sent)> ended) override;
    void requestScreenshot() override;
    void openInDesktopBrowser(const QUrl& address) override;
    int ask(const QString& text, int kind) override;
    void inform(const QString& text) override;
    void reportError(const QString& text) override;
    QString chooseFolder() override;
    QString chooseFile() override;
    void logLine(const QString& line) override;

    // The library folder `folder` holds the copy of the listed work `work`
    // (made for it by the program, or a folder that was there before).
    void recordWorkFolder(const QString& folder, const ListedWork& work, bool madeForWork);
    // The record of which folder holds which work, in the program's data
    // folder (read when first asked for).
    LocalWorkRecord& workRecord() const;

    // The dialogs and the desktop browser; tests answer in their place.
    std::function<QString(QWidget* parent)> folderDialog;
    std::function<QString(QWidget* parent)> fileDialog;
    // The desktop browser answers whether it took the address; when it did
    // not, the user is told the address.
    BrowserOpener desktopBrowser = openWithDesktopServices;

private:
    // The title a house of the library shows once its scene has loaded.
    void titleFollows(const QString& title);

    OgreMainWindow& m_window;
    QString m_sceneName;
    // The house folder whose scene is titled m_sceneName.
    QString m_titledHouse;
    // A fetched house is still to come: the folder it goes into is known
    // once it has been unpacked.
    bool m_awaitingFetch = false;
    // The work of the house the library asked for last, until its scene
    // opens; then the work whose copy opened, and that copy's scene name
    // (the folder it opened from).
    ListedHouse m_pendingWork;
    ListedHouse m_openWork;
    QString m_openWorkScene;
    // The user the work asked for last belongs to (the list shows the
    // signed-in user's own works).
    QString m_pendingOwner;
    // The fetch asked for last unpacks into a folder it makes.
    bool m_fetchMakesFolder = false;
    mutable std::unique_ptr<LocalWorkRecord> m_workRecord;
};

} // namespace Zel
