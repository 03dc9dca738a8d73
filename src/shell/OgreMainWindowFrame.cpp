// The frame timer, the window's part of the frame, and what it does around
// a scene load the session runs.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace Zel {

void OgreMainWindow::timerLoop()
{
    QTimer* timer = frameTimer();
    // No frame runs while a modal dialog is up: its event loop would run the
    // paint path from inside the command that opened it. The timer pauses and
    // resumes once the dialog is gone.
    if (timer && QApplication::activeModalWidget()) {
        timer->stop();
        resumeFrames();
        return;
    }
    if (EventHandlingOgreWidget* v = view())
        if (v->frameDue())
            v->update();
}

void OgreMainWindow::resumeFrames()
{
    QTimer* timer = frameTimer();
    if (!timer || timer->isActive())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        m_pausedUnder = nullptr;
        timer->start();
        return;
    }
    // What a closed menu or an earlier dialog uncovered is drawn again from
    // the scene as it stands, once for each dialog that comes up.
    if (modal != m_pausedUnder) {
        m_pausedUnder = modal;
        if (EventHandlingOgreWidget* v = view())
            v->redrawScene();
    }
    QTimer::singleShot(50, this, &OgreMainWindow::resumeFrames);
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
    if (TransferCommands* t = transfers())
        t->setDownloadsPending(true);
}

void OgreMainWindow::setShadowUpdate(bool on)
{
    m_shadowUpdate = on;
    if (SceneSession* s = session())
        if (ZelCore::OperateObject* controller = s->controller())
            controller->setIsUpdateShadow(on);
    if (ZelCore::OgreEditorSystem* e = engine())
        e->setShadowUpdate(on);
}

void OgreMainWindow::runDeferredJobs()
{
    // A job that opens a dialog lets the event loop run; no second round of
    // jobs starts from inside it.
    if (m_runningDeferredJobs)
        return;
    m_runningDeferredJobs = true;
    if (m_deferred.screenshot)
        saveScreenshot();
    if (SceneFileCommands* files = sceneFiles())
        files->runPendingMerge();
    m_runningDeferredJobs = false;
}

bool OgreMainWindow::isLoadingShown() const
{
    LoadingOverlay* overlay = loadingOverlay();
    return overlay && !overlay->isHidden();
}

void OgreMainWindow::showLoading()
{
    if (LoadingOverlay* overlay = loadingOverlay())
        overlay->show();
}

void OgreMainWindow::hideLoading()
{
    if (LoadingOverlay* overlay = loadingOverlay())
        overlay->hide();
}

void OgreMainWindow::showFrameStats(float fps, int triangles)
{
    // One decimal of the frame rate; each label as wide as its text, the
    // triangles a gap after the frame rate.
    constexpr int kStatsGap = 12;
    if (m_fpsLabel) {
        m_fpsLabel->setText(QStringLiteral("FPS : %1").arg(static_cast<double>(fps), 0, 'f', 1));
        m_fpsLabel->adjustSize();
    }
    if (m_trianglesLabel) {
        m_trianglesLabel->setText(QStringLiteral("Triangles : %1").arg(triangles));
        m_trianglesLabel->adjustSize();
        if (m_fpsLabel)
            m_trianglesLabel->move(m_fpsLabel->geometry().right() + 1 + kStatsGap, m_trianglesLabel->y());
    }
}

} // namespace Zel
