#include "ViewCameraSpeeds.h"

#include "OgreMainWindow.h"
#include "OgreWidget.h"

namespace Zel {

float ViewCameraSpeeds::moveSpeed() const
{
    EventHandlingOgreWidget* view = m_window.view();
    return view ? view->moveSpeed() : 1.0f;
}

float ViewCameraSpeeds::rotateSpeed() const
{
    EventHandlingOgreWidget* view = m_window.view();
    return view ? view->rotateSpeed() : 6.0f;
}

void ViewCameraSpeeds::setMoveSpeed(float speed)
{
    if (EventHandlingOgreWidget* view = m_window.view())
        view->setMoveSpeed(speed);
}

void ViewCameraSpeeds::setRotateSpeed(float speed)
{
    if (EventHandlingOgreWidget* view = m_window.view())
        view->setRotateSpeed(speed);
}

} // namespace Zel
