// Services the 3D view's frame calls, and the jobs commands leave for it.
#include "OgreMainWindow.h"

#include "OgreEditorSystem.h"

#include "EntityViewWidget.h"
#include "LoadingOverlay.h"
#include "NotAvailable.h"
#include "OgreWidget.h"
#include "ZelLogView.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace Zel {

void OgreMainWindow::timerLoop()
{
    // No frame runs while a modal dialog is up: its event loop would run the
    // paint path from inside the command that opened it. The timer pauses and
    // resumes once the dialog is gone.
    if (frameTimer && QApplication::activeModalWidget()) {
        frameTimer->stop();
        QTimer::singleShot(50, this, &OgreMainWindow::resumeFrames);
        return;
    }
    if (ogreWidget)
        ogreWidget->update();
}

void OgreMainWindow::resumeFrames()
{
    if (!frameTimer || frameTimer->isActive())
        return;
    if (QApplication::activeModalWidget())
        QTimer::singleShot(50, this, &OgreMainWindow::resumeFrames);
    else
        frameTimer->start();
}

void OgreMainWindow::onLoadStarted()
{
    setShadowUpdate(true);
    showLoading();
}

void OgreMainWindow::onSceneLoaded()
{
    hideLoading();
    // Shadows keep updating until every download of the scene is in.
    setShadowUpdate(true);
    transfers.downloadsPending = true;
}

void OgreMainWindow::setShadowUpdate(bool on)
{
    view.shadowUpdate = on;
    if (engine())
        engine()->setShadowUpdate(on);
}

void OgreMainWindow::runDeferredJobs()
{
    // A job that opens a dialog lets the event loop run; no second round of
    // jobs starts from inside it.
    if (m_runningDeferredJobs)
        return;
    m_runningDeferredJobs = true;
    if (view.screenshotPending)
        saveScreenshot();
    if (scene.mergePending) {
        scene.mergePending = false;
        runPendingMerge();
    }
    if (scene.skinSavePending) {
        ZelCore::notAvailableYet("saving the scene with its skins");
        scene.skinSavePending = false;
        scene.skinSaveScenePath.clear();
        scene.skinSaveName.clear();
        scene.skinSaveAccepted = false;
    }
    m_runningDeferredJobs = false;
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
