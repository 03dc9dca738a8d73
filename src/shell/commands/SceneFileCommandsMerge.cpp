// The scene merge command and the frame's merge job: the command asks for
// the merge file and leaves a request; the next rendered frame runs the
// merge with its progress dialog shown (the event loop, while the 3D view
// is off screen). The merge changes the open scene
// only: a new house package waits with the scene document for the save.
#include "SceneFileCommands.h"

#include "CombineScene.h"
#include "CommandGuards.h"
#include "CommandWindow.h"
#include "MergeCommand.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "PanelContent.h"
#include "SceneDocument.h"
#include "ViewControls.h"
#include "OperateObject.h"
#include "ZelFileAccess.h"

#include <QCoreApplication>
#include <QTimer>

namespace Zel {

void SceneFileCommands::combineScene()
{
    // Saving while the loading thread builds the scene would write a half
    // made scene over its file.
    if (refuseWhileLoading(m_window, m_session, "combineScene"))
        return;
    MergeCommandServices services;
    services.sceneFile = [this] { return m_session.document().records().filePath; };
    services.chooseMergeFile = [this] {
        return QString::fromStdString(
            openSceneDialog(QStringLiteral("Open"), {std::string("Osm File"), std::string("*.osm *.scene")}));
    };
    services.clearCopies = [this] {
        m_window.panelContent().clearCopies();
        m_window.endMaterialCopy();
    };
    services.showError = showErrorMessage;
    const std::optional<MergeRequest> request = requestMerge(services);
    if (!request)
        return;
    // A dialog of an earlier merge is never used again.
    m_mergeDialog = std::make_unique<CombineScene>(m_window.dialogParent());
    m_mergeDialog->setMergeFiles(request->sceneFile, request->mergeFile);
    m_mergePending = true;
    // With the 3D view off screen (the plan editor takes its place) no frame
    // comes: the merge runs once the event loop is back instead of when the
    // plan goes.
    ViewControls* view = m_window.view();
    if (!view || !view->isOnScreen())
        QTimer::singleShot(0, this, [this] { runPendingMerge(); });
}

void SceneFileCommands::runPendingMerge()
{
    if (!m_mergePending)
        return;
    m_mergePending = false;
    if (!m_mergeDialog)
        return;
    ZelCore::OgreEditorSystem& e = m_session.engine();
    MergeSetup setup;
    setup.scene.sceneManager = e.getOgreSceneManager();
    setup.scene.records = e.getSceneLoader();
    setup.scene.skins = e.getHouseSkin();
    setup.scene.effects = e.getEffectsManager();
    setup.scene.addLocalResource = [&e](const std::string& name) { e.addLocalResource(name); };
    setup.scene.dropSelection = [this] {
        if (ZelCore::OperateObject* ctl = m_session.controller())
            ctl->selection().clear();
    };
    setup.showMessage = [this](const QString& text) { m_window.showMessage(text, 0); };
    setup.writeScene = [this](const std::string& path) { return m_session.document().writeSceneFile(path); };
    setup.stagedPackage = m_session.document().stagedHousePackage().toStdString();
    setup.stagePackage = [this](const std::string& package, std::string* error) {
        QString why;
        SceneDocument& document = m_session.document();
        if (!document.stageHousePackage(QString::fromStdString(package), &why)) {
            *error = why.toStdString();
            return std::string();
        }
        return document.stagedHousePackage().toStdString();
    };
    setup.reportDone = [this](const QString& text) { m_window.showStatus(text); };
    m_mergeDialog->setSetup(setup);
    m_mergeDialog->show();
    m_mergeDialog->runMerge();
    m_mergeDialog->hide();
    // The merge is no step of the undo list: a merge that changed the scene
    // needs saving; a refused one changed nothing and asks nothing.
    if (m_mergeDialog->sceneChanged())
        m_session.document().panelEdited();
}

} // namespace Zel
