// The scene merge command and the frame's merge job: the command saves the
// open scene, asks for the merge file and leaves a request; the next
// rendered frame runs the merge with its progress dialog shown.
#include "OgreMainWindow.h"

#include "CombineScene.h"
#include "MergeCommand.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "ZelFileAccess.h"

#include <QCoreApplication>

namespace Zel {

void OgreMainWindow::combineScene()
{
    // Saving while the loading thread builds the scene would write a half
    // made scene over its file.
    if (refuseWhileLoading("combineScene"))
        return;
    MergeCommandServices services;
    services.sceneFile = [this] {
        const ZelCore::ZelFileAccess* loader = engine() ? engine()->getSceneLoader() : nullptr;
        return loader ? loader->sceneInfo.filePath : std::string();
    };
    services.saveScene = [this] {
        if (ogreWidget)
            ogreWidget->saveSceneFile(std::string(), false);
    };
    services.chooseMergeFile = [this] {
        return QString::fromStdString(
            openSceneDialog(QStringLiteral("Open"), {std::string("Osm File"), std::string("*.osm *.scene")}));
    };
    services.clearCopies = [this] { endMaterialCopy(); };
    services.showError = showErrorMessage;
    const std::optional<MergeRequest> request = requestMerge(services);
    if (!request)
        return;
    // A dialog of an earlier merge is never used again.
    delete scene.mergeDialog;
    scene.mergeDialog = new CombineScene(this);
    scene.mergeDialog->setMergeFiles(request->sceneFile, request->mergeFile);
    scene.mergePending = true;
}

void OgreMainWindow::runPendingMerge()
{
    if (!scene.mergeDialog)
        return;
    MergeSetup setup;
    if (ZelCore::OgreEditorSystem* e = engine()) {
        setup.scene.sceneManager = e->getOgreSceneManager();
        setup.scene.records = e->getSceneLoader();
        setup.scene.skins = e->getHouseSkin();
        setup.scene.effects = e->getEffectsManager();
        setup.scene.addLocalResource = [e](const std::string& name) { e->addLocalResource(name); };
        setup.currentScene = e->getCurrentScene();
    }
    setup.scene.dropSelection = [this] {
        if (ZelCore::OperateObject* ctl = controller())
            ctl->clearVector();
    };
    setup.programFolder = QCoreApplication::applicationDirPath().toStdString();
    setup.showMessage = [this](const QString& text) { showMessage(text, 0); };
    setup.markSkinOnlyChange = [this] { scene.skinOnlyChange = true; };
    scene.mergeDialog->setSetup(setup);
    scene.mergeDialog->show();
    scene.mergeDialog->runMerge();
    scene.mergeDialog->hide();
}

} // namespace Zel
