// What the house library needs of the program around it: the service and
// the user, the open scene, the main window's scene commands, the download
// queue, the upload window, the screenshot, the local-resource map and the
// user's answers. The main window implements it; tests give their own.
#pragma once

#include "HousePageCommand.h"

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
    // The program folder, without a trailing "/"; houses live in its
    // "Module/House/".
    virtual QString programFolder() const = 0;

    // ---- The open scene --------------------------------------------------------
    // A scene file is loaded (the scene loader holds a file name).
    virtual bool sceneFileLoaded() const = 0;
    // The engine's name of the open scene (empty when none).
    virtual QString currentSceneName() const = 0;
    // The open scene is a house that needs no save question.
    virtual bool sceneOpen() const = 0;
    virtual void setSceneOpen(bool on) = 0;
    // The name the window shows for the scene.
    virtual void setSceneName(const QString& name) = 0;
    // The save question before the scene is replaced: false when the user
    // cancelled, or when a 保存 must first name the house: then `retry`
    // runs once that save has succeeded (never when it failed or was
    // cancelled).
    virtual bool askSaveAndReset(std::function<void()> retry) = 0;

    // ---- Opening houses --------------------------------------------------------
    // A house folder's scene file opened from the library: it goes first in
    // the recent files, the per-scene interface starts over and the scene
    // loads under houseName, titled displayName.
    virtual void openLocalScene(const QString& scenePath, const QString& houseName, const QString& displayName) = 0;
    // The copy on disk of a listed house reopened (the hand-over the
    // download window also uses).
    virtual void onSceneOpened(const QString& scenePath, const QString& houseName) = 0;
    // A house package queued for the download pump, marked as a house
    // download; setHouseDownload(false) takes the mark away. The package is
    // unpacked into the library folder `folder` (empty: a folder the
    // download names).
    virtual void queueHouseDownload(const QString& address, const QString& folder) = 0;
    virtual void setHouseDownload(bool on) = 0;
    // A house package the library queued is still waiting or being fetched
    // (false once its fetch has ended, with its house or without).
    virtual bool houseFetchUnderWay() const = 0;

    // ---- The listed work of the open scene ----------------------------------------
    // The house the library opens next (the scene of a copy on disk, or the
    // package it queues) is the copy of the listed work `work`. Told just
    // before that open or fetch is asked for.
    virtual void openingWork(const ListedHouse& work) = 0;
    // The listed work whose copy is the open scene: the library opened it
    // (fetched, reopened or opened as the copy on disk) and it is still the
    // open scene. Without an id when the open scene is no such copy.
    virtual ListedHouse openWork() const = 0;

    // ---- The user's works on this machine ---------------------------------------------
    // The library folder ("Module/House/<folder>") recorded as holding the
    // copy of the user's work `houseId`; empty when none is.
    virtual QString workFolder(const QString& houseId) const = 0;
    // Why the recorded folder of the user's work `houseId` may not be
    // deleted as its copy, in the user's words; empty when it may (the
    // program made it for that work and no other work or house uses it).
    virtual QString workFolderKept(const QString& houseId) const = 0;
    // The copy of the user's work `houseId` is gone with its folder.
    virtual void forgetWorkFolder(const QString& houseId) = 0;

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
