// What the commands ask of the window's panels (PanelContent), forwarded to
// the panel that shows it. The window creates its panels in createPanels and
// gives each one here as it comes; an operation whose panel does not exist
// yet keeps PanelContent's stand-in, which logs "not available yet".
#pragma once

#include "PanelContent.h"

namespace Zel {

class WindowPanels : public PanelContent
{
public:
    WindowPanels() = default;
    WindowPanels(const WindowPanels&) = delete;
    WindowPanels& operator=(const WindowPanels&) = delete;
};

} // namespace Zel
