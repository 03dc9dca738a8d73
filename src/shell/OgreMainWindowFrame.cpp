// Services the 3D view's frame calls, and the jobs commands leave for it.
#include "OgreMainWindow.h"

#include "EntityViewWidget.h"
#include "LoadingOverlay.h"
#include "NotAvailable.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "ZelLogView.h"

#include <QLabel>

namespace Zel {

void OgreMainWindow::timerLoop()
{
    if (ogreWidget)
        ogreWidget->update();
}

void OgreMainWindow::showFrameStats(float fps, int triangles)
{
    if (fpsLabel)
        fpsLabel->setText(QStringLiteral("FPS : %1").arg(fps));
    if (trianglesLabel)
        trianglesLabel->setText(QStringLiteral("Triangles : %1").arg(triangles));
}

void OgreMainWindow::setShadowUpdate(bool on)
{
    view.shadowUpdate = on;
    if (m_engine)
        m_engine->setShadowUpdate(on);
}

void OgreMainWindow::hideToolWindows(bool hide)
{
    if (entityView && hide)
        entityView->hide();
}

void OgreMainWindow::runDeferredJobs()
{
    if (view.screenshotPending) {
        view.screenshotPending = false;
        ZelCore::notAvailableYet("saving a screenshot");
    }
    if (scene.mergePending) {
        scene.mergePending = false;
        ZelCore::notAvailableYet("merging a scene");
    }
    if (scene.skinSavePending) {
        ZelCore::notAvailableYet("saving the scene with its skins");
        scene.skinSavePending = false;
        scene.skinSaveScenePath.clear();
        scene.skinSaveName.clear();
        scene.skinSaveAccepted = false;
    }
}

QWidget* OgreMainWindow::viewWidget() const
{
    return ogreWidget;
}

void OgreMainWindow::attachLogWindow()
{
    if (logView)
        logView->attachToOgreLog();
}

void OgreMainWindow::flushLogWindow()
{
    if (logView)
        logView->flushMessages();
}

bool OgreMainWindow::isLoadingShown() const
{
    return loadingOverlay && !loadingOverlay->isHidden();
}

void OgreMainWindow::showLoading()
{
    if (loadingOverlay)
        loadingOverlay->show();
}

void OgreMainWindow::hideLoading()
{
    if (loadingOverlay)
        loadingOverlay->hide();
}

void OgreMainWindow::resizeLoading(const QSize& size)
{
    if (loadingOverlay)
        loadingOverlay->resize(size);
}

void OgreMainWindow::callLoading(const QString& request)
{
    if (loadingOverlay)
        loadingOverlay->callFunction(request);
}

} // namespace Zel
