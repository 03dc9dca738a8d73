// The products of a scene put in place: a freshly read scene's product
// packages and pictures (each present file at once, each missing one as an
// entry of the download queue), a downloaded file put in place of its
// placeholders (one undo step each, a replacement's old object leaving in
// the same step), a download that failed, and a module file merged at the
// drop position as one step. No Qt.
#pragma once

#include "ZelSceneRecords.h"

#include <OgrePrerequisites.h>

#include <string>
#include <vector>

namespace ZelCore {

class DownloadQueue;
class OgreEditorSystem;
class SceneObjects;
class Selection;
class UndoList;
struct ProductToPlace;

class ProductLoader
{
public:
    ProductLoader(OgreEditorSystem& engine, Ogre::SceneManager* sceneManager, DownloadQueue& downloads,
                  Selection& selection, UndoList& undo, SceneObjects& objects, ProductToPlace& product);
    ProductLoader(const ProductLoader&) = delete;
    ProductLoader& operator=(const ProductLoader&) = delete;

    // Applies a freshly parsed scene: products on disk replace their
    // placeholders, effects and skins are created; missing files wait in the
    // download queue.
    void loadSceneOsm();
    // Resolves the scene's product packages (picturePass false) or pictures
    // (true); true.
    bool createEntityList(std::vector<ZelSingleResource*> resources, bool continueAfterLocal, bool picturePass);
    // A file of the download queue is on disk now: local true when it
    // already was (scene loading), false when it has just been downloaded.
    void downloadComplete(std::string key, bool local);
    // A download ended without a file: drops the pending entry of `key`
    // (only that one; its placeholders stay, except those of replacements,
    // which go: the objects they were to replace stay as they are, with no
    // undo step) and clears the downloading name and state.
    void downloadFailed(const std::string& key);
    // Merges a module file at the drop position, its objects one step.
    void mergeModule(const std::string& path);

private:
    // The house package the scene names beside its file is not there:
    // logged, and noted with the engine for the user.
    void noteMissingHousePackage(const std::string& location);
    // The house package at `location` did not open during the scene's
    // load: logged with OGRE's words, and noted with the engine for the
    // user when the file is there.
    void noteUnreadableHousePackage(const std::string& location, const std::string& why);
    // A picture that was dropped on a surface while it downloaded has come.
    void applyDownloadedPicture(const std::string& key, const SDownLoadedQueue& entry);

    OgreEditorSystem& m_engine;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    DownloadQueue& m_downloads;
    Selection& m_selection;
    UndoList& m_undo;
    SceneObjects& m_objects;
    ProductToPlace& m_product;
};

} // namespace ZelCore
