// The house library dialog ("户型列表"): the service's house list page of
// the signed-in user in the embedded browser. The page talks back only
// through the addresses it moves to; each loaded service address with "#"
// carries one command (HousePageCommand) whose values the dialog keeps and
// whose house operation it runs: open a listed house (fetch it or reopen
// the copy on disk), open the copy on disk, delete it, pack and upload it,
// export its package, upload a file to the house, ask for a screenshot of
// it, show the open scene's information page, or open the personal site in
// the desktop's browser.
//
// Spread over HouseUnitView.cpp (the window and the command table) and
// HouseUnitViewOperations.cpp (the house operations).
#pragma once

#include "HouseIdentity.h"
#include "HousePageCommand.h"
#include "ListedWork.h"

#include "PageFrameDialog.h"

#include <QString>

#include <vector>

class QPushButton;

namespace Zel {

class CMyWebBrowser;
class PageLoadGuard;
class HouseLibraryHost;

class HouseUnitView : public PageFrameDialog {
    Q_OBJECT
public:
    HouseUnitView(HouseLibraryHost& host, QWidget* parent = nullptr);
    ~HouseUnitView() override;

    // Package file name of the house last requested from the list; emptied
    // by every page command (the save-house dialog sends it).
    QString houseFileName() const { return m_state.houseFileName; }
    // What the last picture-list command asked for.
    QString getHouseId() const { return m_state.houseId; }
    QString getRoom() const { return m_state.room; }
    QString getColour() const { return m_state.colour; }
    QString displayName() const { return m_state.displayName; }
    QString lastOpenedUrl() const { return m_state.lastOpenedUrl; }
    QString homeUrl() const { return m_homeUrl; }

    CMyWebBrowser* browser() const { return m_browser; }
    // Puts the program's own page in place of a page that cannot be loaded.
    PageLoadGuard* loadGuard() const { return m_loadGuard; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* homeButton() const { return m_homeButton; }

    // ---- House operations (run by the page's commands) --------------------------
    // 打开 of the list address `url`, whose command (read once) is `command`.
    void openListedHouse(const QString& url, const HousePageCommand& command);
    // Queues the package's download or reopens the copy on disk of one of
    // the user's own houses; true when it did either. A sceneName that is not
    // null becomes the window's scene name when it goes ahead.
    bool downloadHouse(const QString& fileName, const QString& houseId, const QString& sceneName = QString());
    void openLocalHouse();
    void deleteLocalHouse();
    // Packs the folder of the copy here of the work houseId into zipPath;
    // false (and said so) when it could not, or when no copy is recorded.
    bool packHouseFolder(const QString& zipPath);
    void uploadHousePackage();
    void exportHousePackage();
    void uploadMaxFile();
    void requestRoomScreenshot();
    // The service has no package for `packageName`, the package the list
    // asked for last: the copy of that house on this machine, when there is
    // one, opens as 本地打开 opens it, and the user is told the service does
    // not have it yet. False (nothing done) otherwise.
    bool openHeldCopy(const QString& packageName);
    // A house package the download window unpacked into the library folder
    // `houseFolder`: the work the library fetched into that folder opens as
    // that work; any other house opens as the download's house.
    void houseFetched(const QString& sceneFile, const QString& houseFolder);

public slots:
    // Runs the command of a loaded page address.
    void getHouseName(const QString& address);
    // The user's house list again (after a new sign-in: the new user's).
    void backToHome();

protected:

private:
    // The values the page's commands leave for the operations.
    struct State {
        QString houseFileName;
        QString houseId;
        // The work's package and picture as the last command's link named
        // them.
        QString packageName;
        QString pictureName;
        QString room;
        QString colour;
        QString displayName;
        // The list address whose house the list opened or fetched last:
        // opened again while a fetch runs or while it is the open scene, it
        // only says so.
        QString lastOpenedUrl;
    };

    // A work whose package the library queued, until its house arrives or
    // the service turns out not to have it: the package as the link named
    // it, the library folder it is unpacked into, and the work and title it
    // opens as.
    struct Fetch {
        QString packageName;
        QString folder;
        ListedWork work;
        QString listedName;
    };

    // The save question when a scene file is loaded that needs one: false
    // when the user cancelled, or when the house is named first: `retry`
    // then asks again once it is saved.
    bool passSaveQuestion(std::function<void()> retry);
    // The work the list opened last is still on its way or is the open
    // scene.
    bool stillOpening(const QString& houseId) const;
    // The open scene is the copy of the work `houseId`.
    bool isOpenWork(const QString& houseId) const;
    // Queues the work's package, unpacked into `folder` of the library (made
    // for this work before) or else into a new folder of its own.
    bool fetchWork(const QString& address, const ListedWork& work, const QString& fileName, const QString& listedName,
                   const QString& folder);
    // The copy recorded here of the user's work `houseId` (null when none,
    // or when the id is no plain name).
    HouseIdentity recordedCopy(const QString& houseId) const;
    // The recorded copy of the work the last command named; when there is
    // none the user is told so and the log says what was `done` (nothing).
    HouseIdentity copyToActOn(const char* done);
    // Packs the folder of `copy` into zipPath; false (and said so) when not.
    bool packHouse(const HouseIdentity& copy, const QString& zipPath);
    void showHouseInfo();
    void openPersonalSite(const QString& role);
    // A name from the page that may not go into a path: logged, false.
    bool acceptName(const QString& what, const QString& name) const;

    HouseLibraryHost& m_host;
    State m_state;
    // The fetches under way, in the order they were asked for.
    std::vector<Fetch> m_fetches;
    CMyWebBrowser* m_browser = nullptr;
    PageLoadGuard* m_loadGuard = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_homeButton = nullptr;
    QString m_homeUrl;
};

} // namespace Zel
