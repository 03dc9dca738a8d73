// The house-design side of the main window: the plan scene and its drawing
// toolbox, and the commands that show the plan, put a house-plan picture
// under it and build the 3D house from it.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "DiagramScene.h"
#include "OgreWidget.h"
#include "PlanDesignCommands.h"
#include "PlanToolbox.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"

#include <QAction>
#include <QFileDialog>
#include <QGraphicsView>
#include <QToolBox>

namespace Zel {

DiagramScene* OgreMainWindow::planScene() const
{
    return qobject_cast<DiagramScene*>(m_ui.diagramScene);
}

void OgreMainWindow::createPlanScene()
{
    auto* scene = new DiagramScene(engine(), menu(QStringLiteral("fileMenu")), this);
    scene->setBackgroundBrush(planPicture(PlanToolbox::startBackground()));
    // The question box answers 0 for Yes.
    scene->confirm = [this](const QString& question) { return m_hosts->commands.showMessage(question, 1) == 0; };
    m_ui.diagramScene = scene;
    m_children.planToolbox = new PlanToolbox(scene, this);
    m_ui.planToolbox = m_children.planToolbox->toolBox();
    PlanDesignCommands::Host host;
    host.showPlan = [this](bool on) {
        if (m_ui.planView)
            m_ui.planView->setVisible(on);
        if (m_ui.planToolbox)
            m_ui.planToolbox->setVisible(on);
        // 动手设计 is checked while the plan is on screen: chosen again, it
        // goes back to the 3D view.
        if (QAction* a = action(QStringLiteral("manualDesignAction")))
            a->setChecked(on);
    };
    host.planShown = [this] { return m_ui.planView && !m_ui.planView->isHidden(); };
    host.hideToolWindows = [this](bool hide) { m_hosts->toolButtons.hideToolWindows(hide); };
    host.enableGenerate = [this](bool on) {
        if (QAction* a = action(QStringLiteral("generateHouseAction")))
            a->setEnabled(on);
    };
    host.setSceneSource = [this](SceneSource source) {
        if (SceneFileCommands* files = sceneFiles())
            files->setSceneSource(source);
    };
    host.choosePlanPicture = [this] {
        return QFileDialog::getOpenFileName(this, tr("户型图"), QStringLiteral("."), tr("Image Files(*.jpg *.png)"));
    };
    // Without the 3D view (after the teardown) there is no scene to build into.
    host.busy = [this] { return !view() || view()->isBusy(); };
    // The generated house is built into a fresh scene: the open one is
    // saved or left first, through the scene commands and the session.
    host.freshScene = [this] {
        SceneFileCommands* files = sceneFiles();
        // A house named in the save-house dialog first is saved before the
        // plan is built: the generation runs again then.
        return files && files->closeForGeneratedHouse([this] {
            if (m_children.planCommands)
                m_children.planCommands->generateH();
        });
    };
    // The generated house is the user's work from here: leaving it asks
    // to save it first.
    host.houseGenerated = [this] {
        if (SceneSession* s = session())
            s->document().houseGenerated();
    };
    host.tellUser = [this](const QString& text) { m_hosts->commands.showMessage(text, 0); };
    m_children.planCommands = new PlanDesignCommands(scene, host, this);
    // A scene opened, imported or closed shows its own 3D view; the plan
    // drawn for the scene before goes with it.
    if (SceneFileCommands* files = sceneFiles())
        connect(files, &SceneFileCommands::sceneReplaced, this, [this] {
            if (m_children.planToolbox)
                m_children.planToolbox->startOver();
            if (m_children.planCommands)
                m_children.planCommands->sceneReplaced();
        });
}

} // namespace Zel
