// The 3D view's camera move and rotate speeds as the camera page sees them;
// the window hands the panel an implementation over its view.
#pragma once

namespace Zel {

class CameraSpeeds
{
public:
    virtual ~CameraSpeeds() = default;
    virtual float moveSpeed() const = 0;
    virtual float rotateSpeed() const = 0;
    virtual void setMoveSpeed(float speed) = 0;
    virtual void setRotateSpeed(float speed) = 0;
};

} // namespace Zel
