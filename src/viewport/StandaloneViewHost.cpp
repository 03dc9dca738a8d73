/*
 * Turns key commands into direct calls on a 3D view and its session, passes lights changed by undo
 * or redo on to a light list if there is one, and shows messages in titled boxes.
 */
#include "StandaloneViewHost.h"

#include "OgreWidget.h"

#include "MessageBoxes.h"
#include "SceneUndo.h"
#include "ViewPanels.h"

#include <QString>

namespace Zel {

void StandaloneViewHost::runCommand(KeyCommand command)
{
    if (!m_view)
        return;
    switch (command) {
    case KeyCommand::Collision:
        // A busy view keeps its collision setting; the key press is dropped, not queued.
        if (!m_view->isBusy())
            m_view->setCollision(!m_view->collision());
        break;
    case KeyCommand::IndoorPlay:
        if (m_view->isTrackPlaying())
            m_view->stopCameraAnimation(true);
        else
            m_view->startCameraAnimation(true);
        break;
    case KeyCommand::RecordViewPoint:
        m_view->recordViewPoint();
        break;
    case KeyCommand::DeleteViewPoints:
        m_view->rewindViewPoints();
        m_view->deleteAllViewPoints();
        break;
    case KeyCommand::RecordTrack:
        m_view->startTrackRecording();
        break;
    case KeyCommand::Undo:
    case KeyCommand::Redo: {
        const std::optional<UndoStepTaken> taken = takeUndoStep(m_view->session(), command == KeyCommand::Redo);
        // A light list of the host's own follows a light that came or went.
        ViewPanels* lights = panels();
        // The undo step is already taken here, so leaving early skips only the list. This class's
        // own panels() returns null; the lines below serve a derived host that has panels.
        if (!taken || !lights)
            break;
        if (!taken->lightAdded.isEmpty())
            lights->addLightItem(taken->lightAdded, false, true);
        if (!taken->lightRemoved.isEmpty())
            lights->deleteLightItem(taken->lightRemoved);
        break;
    }
    default:
        break;
    }
}

void StandaloneViewHost::showInfo(const QString& text)
{
    showTitledInfo(QStringLiteral("信息"), text);
}

// The kind is ignored: the box is the same as showInfo()'s.
void StandaloneViewHost::showMessage(const QString& text, int)
{
    showTitledInfo(QStringLiteral("信息"), text);
}

} // namespace Zel
