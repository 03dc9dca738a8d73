// The 3D view's camera speeds as the property panel's camera page edits
// them: the window's view at the time of each call (none: the defaults
// are shown and edits change nothing).
#pragma once

#include "CameraSpeeds.h"

namespace Zel {

class OgreMainWindow;

class ViewCameraSpeeds : public CameraSpeeds
{
public:
    explicit ViewCameraSpeeds(OgreMainWindow& window) : m_window(window) {}

    float moveSpeed() const override;
    float rotateSpeed() const override;
    void setMoveSpeed(float speed) override;
    void setRotateSpeed(float speed) override;

private:
    OgreMainWindow& m_window;
};

} // namespace Zel
