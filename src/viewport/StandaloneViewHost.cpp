#include "StandaloneViewHost.h"

#include "OgreWidget.h"

#include "MessageBoxes.h"

#include <QString>

namespace Zel {

void StandaloneViewHost::runCommand(KeyCommand command)
{
    if (!m_view)
        return;
    switch (command) {
    case KeyCommand::Collision:
        if (!m_view->isBusy())
            m_view->setCollision(!m_view->collision());
        break;
    case KeyCommand::IndoorPlay:
        if (m_view->isTrackPlaying())
            m_view->stopCameraAnimation(true);
        else
            m_view->startCameraAnimation(true);
        break;
    default:
        break;
    }
}

void StandaloneViewHost::showInfo(const QString& text)
{
    showTitledInfo(QStringLiteral("信息"), text);
}

void StandaloneViewHost::showMessage(const QString& text, int)
{
    showTitledInfo(QStringLiteral("信息"), text);
}

} // namespace Zel
