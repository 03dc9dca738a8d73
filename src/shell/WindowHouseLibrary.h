// The main window as the house library sees it: the service and the user,
// the open scene and its work through the session, the record of the
// user's works on this machine, the scene-file commands that open a work's
// copy, the download queue and the transfer windows of the transfer
// commands, the screenshot, and the window's message boxes and file
// dialogs.
#pragma once

#include "DesktopBrowser.h"
#include "HouseLibraryHost.h"
#include "ListedWork.h"

#include <QObject>

#include <functional>
#include <vector>

namespace Zel {

class CommandWindow;
class SceneFileCommands;
class SceneSession;
class ScreenshotCommands;
class ShellServices;
class TransferCommands;

class WindowHouseLibrary : public QObject, public HouseLibraryHost {
    Q_OBJECT
public:
    // The service and the user (account), the open scene and the record of
    // listed works (session), the commands that open a work's copy (files),
    // fetch and upload (transfers) and take the screenshot, and the
    // commands' window for its message boxes and dialogs.
    WindowHouseLibrary(const ShellServices& account, SceneSession& session, SceneFileCommands& files,
                       TransferCommands& transfers, ScreenshotCommands& screenshots, CommandWindow& window);
    ~WindowHouseLibrary() override;

    QString serverUrl() const override;
    QString userName() const override;
    QString houseLibrary() const override;
    bool sceneFileLoaded() const override;
    HouseIdentity openHouse() const override;
    ListedWork openWork() const override;
    bool sceneOpen() const override;
    bool askSaveAndReset(std::function<void()> retry) override;
    HouseIdentity workCopy(const QString& houseId) const override;
    LocalWorkRecord::Deletion workCopyHold(const QString& houseId) const override;
    QString forgetWorkCopy(const QString& houseId) override;
    void openWorkCopy(const HouseIdentity& copy, const ListedWork& work, const QString& listedName) override;
    void fetchWork(const QString& address, const ListedWork& work, const QString& listedName,
                   const QString& folder) override;
    void openFetchedWork(const QString& sceneFile, const ListedWork& work, const QString& listedName) override;
    void openDownloadedHouse(const QString& sceneFile, const QString& houseFolder) override;
    void setHouseDownload(bool on) override;
    bool houseFetchUnderWay() const override;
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

    // The dialogs and the desktop browser; tests answer in their place.
    std::function<QString(QWidget* parent)> folderDialog;
    std::function<QString(QWidget* parent)> fileDialog;
    // The desktop browser answers whether it took the address; when it did
    // not, the user is told the address.
    BrowserOpener desktopBrowser = openWithDesktopServices;

private:
    const ShellServices& m_account;
    SceneSession& m_session;
    SceneFileCommands& m_files;
    TransferCommands& m_transfers;
    ScreenshotCommands& m_screenshots;
    CommandWindow& m_window;
};

} // namespace Zel
