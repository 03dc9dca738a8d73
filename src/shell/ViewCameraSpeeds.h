// The 3D view's camera speeds as the property panel's camera page edits
// them: the window's view at the time of each call (none: the defaults
// are shown and edits change nothing).
#pragma once

#include "CameraSpeeds.h"

#include <functional>

namespace Zel {

class ViewControls;

class ViewCameraSpeeds : public CameraSpeeds
{
public:
    // view: the window's 3D view at the time of the call (null: none).
    explicit ViewCameraSpeeds(std::function<ViewControls*()> view) : m_view(std::move(view)) {}

    float moveSpeed() const override;
    float rotateSpeed() const override;
    void setMoveSpeed(float speed) override;
    void setRotateSpeed(float speed) override;

private:
    std::function<ViewControls*()> m_view;
};

} // namespace Zel
