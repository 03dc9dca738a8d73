// What the house library needs of the program around it: the service and
// the user, the open scene and its work, the record of the user's works on
// this machine, the main window's scene commands, the download queue, the
// upload window, the screenshot, the local-resource map and the user's
// answers. The main window implements it; tests give their own.
#pragma once

#include "HousePageCommand.h"
#include "HouseIdentity.h"
#include "ListedWork.h"
#include "LocalWorkRecord.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace Zel {

class HouseLibraryHost {
public:
    virtual ~HouseLibraryHost() = default;

    // "http://" + server + "/".
    virtual QString serverUrl() const = 0;
    virtual QString userName() const = 0;
    // The program's house library ("<program>/Module/House"): a fetched
    // house is unpacked into a folder of its own there.
    virtual QString houseLibrary() const = 0;

    // ---- The open scene --------------------------------------------------------
    // A scene file is loaded (the scene loader holds a file name).
    virtual bool sceneFileLoaded() const = 0;
    // The open scene's house (null when none) and the listed work it is
    // the copy of (null when it is none): the scene's document's.
    virtual HouseIdentity openHouse() const = 0;
    virtual ListedWork openWork() const = 0;
    // The open scene is a house that needs no save question.
    virtual bool sceneOpen() const = 0;
    // The save question before the scene is replaced: false when the user
    // cancelled, or when a 保存 must first name the house: then `retry`
    // runs once that save has succeeded (never when it failed or was
    // cancelled).
    virtual bool askSaveAndReset(std::function<void()> retry) = 0;

    // ---- The user's works on this machine ---------------------------------------------
    // The house recorded as this machine's copy of the signed-in user's work
    // `houseId`, wherever it lies; null when none is.
    virtual HouseIdentity workCopy(const QString& houseId) const = 0;
    // Whether the copy of the user's work `houseId` may be deleted or
    // replaced by a fetch (Allowed: the program made its folder in the
    // library for that one work and no other work of any user of this
    // computer is recorded in it), and when not, why.
    virtual LocalWorkRecord::Deletion workCopyHold(const QString& houseId) const = 0;
    // The copy of the user's work `houseId` is gone with its folder; what
    // the user is told besides when the record could not be changed (empty
    // when it was).
    virtual QString forgetWorkCopy(const QString& houseId) = 0;

    // ---- Opening works -----------------------------------------------------------
    // The copy `copy` of the listed work `work` opens as that work, titled
    // `listedName` (the callers asked the save question already); it goes
    // first in the recent files.
    virtual void openWorkCopy(const HouseIdentity& copy, const ListedWork& work, const QString& listedName) = 0;
    // The work's package at `address` queued for the download pump, marked
    // as a house download, to be unpacked into the library folder `folder`
    // (a folder the program makes, or made before, for this work alone).
    // setHouseDownload(false) takes the mark away.
    virtual void fetchWork(const QString& address, const ListedWork& work, const QString& listedName,
                           const QString& folder) = 0;
    // The house a fetch unpacked into a folder the program made for the work
    // `work` opens as that work, titled `listedName`.
    virtual void openFetchedWork(const QString& sceneFile, const ListedWork& work, const QString& listedName) = 0;
    // A house the download window unpacked into the library folder
    // `houseFolder` that no fetch of the library asked for opens as the
    // download's house.
    virtual void openDownloadedHouse(const QString& sceneFile, const QString& houseFolder) = 0;
    virtual void setHouseDownload(bool on) = 0;
    // A house package the library queued is still waiting or being fetched
    // (false once its fetch has ended, with its house or without).
    virtual bool houseFetchUnderWay() const = 0;

    // ---- Files ------------------------------------------------------------------
    // The file leaves the engine's local-resource map.
    virtual void removeLocalRes(const QString& fileName) = 0;
    // An archive the engine loaded from `path` lets go of the file.
    virtual void releaseArchive(const QString& path) = 0;
    // Sends a file to serverUrl + path + query through the upload window
    // (shown); with removeWhenDone the file goes when the upload has ended.
    // `ended`, when given, is told once the upload has ended, whether the
    // service took the file.
    virtual void upload(const QString& displayName, const QString& localFile, const QString& path,
                        const QString& query, bool removeWhenDone,
                        std::function<void(bool sent)> ended = {}) = 0;
    // A screenshot taken after the next frame and uploaded to the house's
    // picture list (what the picture is for comes from the dialog).
    virtual void requestScreenshot() = 0;
    // An address opened in the desktop's own browser.
    virtual void openInDesktopBrowser(const QUrl& address) = 0;

    // ---- The user ---------------------------------------------------------------
    // Question box: 0 for Yes or OK, 1 for No, 2 for Cancel (kind 1: Yes and
    // No; kind 2: Yes, No and Cancel; otherwise OK alone).
    virtual int ask(const QString& text, int kind) = 0;
    virtual void inform(const QString& text) = 0;
    virtual void reportError(const QString& text) = 0;
    // A folder or a file the user picks; empty when cancelled.
    virtual QString chooseFolder() = 0;
    virtual QString chooseFile() = 0;
    // A line for the program's log (a refused page command says why).
    virtual void logLine(const QString& line) = 0;
};

} // namespace Zel
