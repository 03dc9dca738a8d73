// The main window's side of what the 3D view's keys and mouse reach: each
// command the window has built goes to its slot; the others keep the view's
// default, which says in the log that they are not available yet.
#pragma once

#include "ViewCommands.h"

namespace Zel {

class OgreMainWindow;

class ShellViewCommands : public ViewCommands
{
public:
    explicit ShellViewCommands(OgreMainWindow* window) : m_window(window) {}

    void openScene() override;
    void closeScene() override;
    int sceneSource() const override;

private:
    OgreMainWindow* m_window;
};

} // namespace Zel
