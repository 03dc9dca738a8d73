// Export of the open design to a stand-alone viewer program.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "CHouseSkin.h"
#include "ExeExport.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "SceneSession.h"
#include "ZelLogin.h"
#include "EngineLog.h"

#include <OgreSceneManager.h>

#include <QProgressDialog>

namespace Zel {

namespace {

void logLine(const QString& text, Ogre::LogMessageLevel level)
{
    // The qualified name is required: a plain logLine would find this function, which takes a
    // QString.
    ZelCore::logLine(text.toStdString(), level);
}

} // namespace

// Gathers the skins of the entities whose pictures were changed and writes them as one set named
// "tempSkin". With no changes it returns early and writes nothing.
void OgreMainWindow::recordCurrentSkins()
{
    ZelCore::CHouseSkin* skins = engine()->getHouseSkin();
    Ogre::SceneManager* scene = engine()->getOgreSceneManager();
    if (!skins || !scene || skins->changedPics().empty())
        return;
    ZelCore::OwnedList<ZelCore::FloorWallSkin> records;
    // A changed entity may have left the scene since, and Ogre's getEntity throws for a name it
    // does not know.
    for (const auto& changed : skins->changedPics())
        if (scene->hasEntity(changed.first))
            skins->entityToSkin(scene->getEntity(changed.first), records);
    skins->writeSkinInfo("tempSkin", std::move(records));
}

// Runs in a fixed order: checks, target file, skin records, scene save, plan, export. Nothing is
// written before the user has chosen a target, so cancelling leaves the files as they were.
void OgreMainWindow::exportSceneToExe()
{
    if (!viewIdle() || !engine())
        return;
    if (!m_login || !m_login->checkUserKind(true))
        return;
    SceneSession* scene = session();
    if (!scene || scene->document().records().filePath.empty()) {
        showErrorMessage(QString::fromUtf8("未打开任何场景！"));
        return;
    }
    // The dialog is a replaceable function; when none is set the target stays empty, which counts
    // as a cancel.
    const QString target = saveFileDialog ? saveFileDialog(this, QString::fromUtf8("导出场景"), QStringLiteral("."),
                                                           QString::fromUtf8("Linux 可执行程序 (*)"))
                                          : QString();
    if (target.isEmpty())
        return;
    QProgressDialog* progress = m_exportProgress.get();
    progress->setValue(10);
    // Shown explicitly, because a QProgressDialog otherwise waits for its minimum duration before
    // it appears.
    progress->show();

    recordCurrentSkins();
    if (!scene->document().writeSceneFile(std::string()))
        logLine(QStringLiteral("ERROR:the scene could not be saved before the export: %1")
                    .arg(scene->document().lastWriteError()),
                Ogre::LML_CRITICAL);

    // A reference into the document, not a copy, so the scene must stay open until the plan is
    // built.
    const ZelCore::ZelSceneInfo& records = scene->document().records();
    const QString sceneFile = QString::fromStdString(records.filePath);
    std::vector<ExportSource> sources;
    for (const ZelCore::ZelSingleResource* r : records.resources)
        sources.push_back(ExportSource{r->name, r->path, r->noPath});
    // The engine's current scene names the house; the name in the scene records is used only when
    // that is empty.
    std::string house = engine()->getCurrentScene();
    if (house.empty())
        house = records.sceneName;
    const ExportPlan plan = buildExportPlan(sceneFile, sources, userResourceNames(sceneFile), house,
                                           QString::fromStdString(engine()->getExePath()));
    // The callback holds a plain pointer to the dialog, which the window owns; that is why the
    // dialog is hidden afterwards and not deleted.
    const ExportOutcome outcome = exportToExe(plan, QStringLiteral("Velmoor.dat"), target, 10,
                                              [progress](int value) { progress->setValue(value); });
    if (outcome.result != ExportResult::Done) {
        logLine(QStringLiteral("ERROR:export to %1 failed: %2").arg(target, outcome.detail), Ogre::LML_CRITICAL);
        // Hidden before the message, so that the progress dialog does not stay up behind the
        // error.
        progress->hide();
        showErrorMessage(exportMessage(outcome.result));
        return;
    }
    progress->setValue(100);
    progress->hide();
    logLine(QStringLiteral("NORMAL:exported the scene to %1").arg(target), Ogre::LML_NORMAL);
    showInfoMessage(exportMessage(ExportResult::Done));
}

} // namespace Zel
