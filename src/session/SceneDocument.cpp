/*
 * Keeps the open scene's house, title and changed state in step. Whatever may alter the title
 * takes title() first and hands it to noteTitle afterwards, which signals only a difference unless
 * told to signal regardless. The changed state joins two flags, for panel edits and for scenes
 * never saved, with the undo list's saved position; markSaved settles all three together.
 */
#include "SceneDocument.h"

#include "HouseLeftovers.h"
#include "OgreEditorSystem.h"
#include "UndoList.h"
#include "ZelFileAccess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Zel {

extern const char* const kUntitledSceneName;

SceneDocument::SceneDocument(QObject* parent)
    : QObject(parent), m_library(houseLibraryFolder(QCoreApplication::applicationDirPath()))
{
}

SceneDocument::~SceneDocument() = default;

QString SceneDocument::title() const
{
    if (!m_listedName.isEmpty())
        return m_listedName;
    // An untitled scene hides its file's name even when it has one, until markSaved makes it
    // Named.
    return name().isEmpty() || m_naming == Naming::Untitled ? QString::fromUtf8(kUntitledSceneName) : name();
}

void SceneDocument::setListedName(const QString& name)
{
    if (name == m_listedName)
        return;
    const QString before = title();
    m_listedName = name;
    noteTitle(before);
}

bool SceneDocument::isModified() const
{
    // Undo does not clear these flags: after a panel edit, undoing back to the saved position
    // still leaves the scene changed.
    if (m_panelChanged || m_neverSaved)
        return true;
    return m_undo && !m_undo->atSaved();
}

void SceneDocument::panelEdited()
{
    m_panelChanged = true;
}

void SceneDocument::lightsEdited()
{
    panelEdited();
}

void SceneDocument::skinsLaid()
{
    panelEdited();
}

void SceneDocument::houseGenerated()
{
    m_generated = true;
    m_neverSaved = true;
}

void SceneDocument::markSaved()
{
    const QString before = title();
    m_panelChanged = false;
    m_neverSaved = false;
    // Saved, the scene is named by its house from here.
    m_naming = Naming::Named;
    if (m_undo)
        m_undo->markSaved();
    // Sent after the flags and the undo position are settled, so a directly connected slot already
    // finds the scene unchanged.
    emit saved(file());
    noteTitle(before);
}

void SceneDocument::reset(const QString& file, Naming naming)
{
    m_house = HouseIdentity::ofSceneFile(file, m_library);
    m_naming = naming;
    m_listedName.clear();
    m_work = ListedWork();
    m_panelChanged = false;
    m_generated = false;
    // Closing passes an empty path, and that must not count as an unsaved scene.
    m_neverSaved = naming == Naming::Untitled && !file.isEmpty();
    // A merge's package that was never saved goes with its scene.
    dropStagedPackage();
    // What a save of this house that was cut short left behind goes.
    removeHouseLeftovers(m_house);
    if (m_engine)
        m_engine->setCurrentScene(name().toStdString());
    // Every scene that comes or goes gives the window its title.
    noteTitle(QString(), true);
}

// Leaves the changed flags, the naming and the undo list alone: a moved scene stays as changed as
// it was until markSaved.
void SceneDocument::pointAt(const HouseIdentity& house)
{
    const QString before = title();
    m_house = house;
    m_listedName.clear();
    m_work = ListedWork();
    if (m_engine) {
        if (ZelCore::ZelFileAccess* loader = m_engine->getSceneLoader()) {
            loader->records().filePath = file().toStdString();
            loader->records().sceneName = sceneFileBaseName(file()).toStdString();
        }
        m_engine->setFilePath(file().toStdString());
        m_engine->setCurrentScene(name().toStdString());
    }
    noteTitle(before);
}

ZelCore::UndoList& SceneDocument::startUndoList()
{
    // Destroys any list from an earlier call, so references to that one must be gone by now.
    m_undo = std::make_unique<ZelCore::UndoList>(ZelCore::UndoList::Apply());
    return *m_undo;
}

void SceneDocument::endUndoList()
{
    m_undo.reset();
}

void SceneDocument::noteTitle(const QString& before, bool always)
{
    const QString now = title();
    if (always || now != before)
        emit titleChanged(now);
}

} // namespace Zel
