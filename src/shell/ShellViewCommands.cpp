/*
 * Forwards the view's scene requests straight to the main window, which must outlive this object.
 */
#include "ShellViewCommands.h"

#include "OgreMainWindow.h"

namespace Zel {

void ShellViewCommands::openScene()
{
    m_window->openScene();
}

void ShellViewCommands::closeScene()
{
    m_window->closeScene();
}

int ShellViewCommands::sceneSource() const
{
    return m_window->scene.sceneSource;
}

} // namespace Zel
