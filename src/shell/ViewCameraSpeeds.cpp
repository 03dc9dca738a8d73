/*
 * Passes camera speeds to and from the view, which is fetched on each call and not kept; without
 * one the getters give 1.0 and 6.0.
 */
#include "ViewCameraSpeeds.h"

#include "ViewControls.h"

namespace Zel {

float ViewCameraSpeeds::moveSpeed() const
{
    ViewControls* view = m_view();
    return view ? view->moveSpeed() : 1.0f;
}

float ViewCameraSpeeds::rotateSpeed() const
{
    ViewControls* view = m_view();
    return view ? view->rotateSpeed() : 6.0f;
}

void ViewCameraSpeeds::setMoveSpeed(float speed)
{
    if (ViewControls* view = m_view())
        view->setMoveSpeed(speed);
}

void ViewCameraSpeeds::setRotateSpeed(float speed)
{
    if (ViewControls* view = m_view())
        view->setRotateSpeed(speed);
}

} // namespace Zel
