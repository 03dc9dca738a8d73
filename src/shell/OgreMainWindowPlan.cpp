// The house-design side of the main window: the plan scene and its drawing
// toolbox, and the commands that show the plan, put a house-plan picture
// under it and build the 3D house from it.
#include "OgreMainWindow.h"

#include "DiagramScene.h"
#include "OgreWidget.h"
#include "PlanDesignCommands.h"
#include "PlanToolbox.h"

#include <QAction>
#include <QFileDialog>
#include <QGraphicsView>
#include <QMessageBox>
#include <QToolBox>

namespace Zel {

DiagramScene* OgreMainWindow::planScene() const
{
    return qobject_cast<DiagramScene*>(ui.diagramScene);
}

void OgreMainWindow::createPlanScene()
{
    auto* scene = new DiagramScene(engine(), menu(QStringLiteral("fileMenu")), this);
    scene->setBackgroundBrush(planPicture(QStringLiteral(":/2Ddraw/background2.png")));
    // The question box answers 0 for Yes.
    scene->confirm = [this](const QString& question) { return showMessage(question, 1) == 0; };
    ui.diagramScene = scene;
    m_planToolbox = new PlanToolbox(scene, this);
    ui.planToolbox = m_planToolbox->toolBox();
    PlanDesignCommands::Host host;
    host.showPlan = [this](bool on) {
        if (ui.planView)
            ui.planView->setVisible(on);
        if (ui.planToolbox)
            ui.planToolbox->setVisible(on);
    };
    host.hideToolWindows = [this](bool hide) { hideToolWindows(hide); };
    host.enableGenerate = [this](bool on) {
        if (QAction* a = action(QStringLiteral("generateHouseAction")))
            a->setEnabled(on);
    };
    host.setSceneSource = [this](int source) { this->scene.sceneSource = source; };
    host.choosePlanPicture = [this] {
        return QFileDialog::getOpenFileName(this, tr("户型图"), QStringLiteral("."), tr("Image Files(*.jpg *.png)"));
    };
    host.busy = [this] { return ogreWidget && ogreWidget->isBusy(); };
    m_planCommands = new PlanDesignCommands(scene, host, this);
}

void OgreMainWindow::itemInserted(DiagramItems* item)
{
    if (m_planToolbox)
        m_planToolbox->itemInserted(item);
}

void OgreMainWindow::buttonGroupClicked(int id)
{
    if (m_planToolbox)
        m_planToolbox->buttonGroupClicked(id);
}

void OgreMainWindow::backgroundButtonGroupClicked(QAbstractButton* button)
{
    if (m_planToolbox)
        m_planToolbox->backgroundButtonGroupClicked(button);
}

void OgreMainWindow::manualCreate()
{
    if (m_planCommands)
        m_planCommands->manualCreate();
}

void OgreMainWindow::importUnitMap()
{
    if (m_planCommands)
        m_planCommands->importUnitMap();
}

void OgreMainWindow::generateH()
{
    if (m_planCommands)
        m_planCommands->generateH();
}

} // namespace Zel
