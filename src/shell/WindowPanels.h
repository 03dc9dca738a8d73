// What the commands ask of the window's panels (PanelContent), forwarded to
// the panel that shows it. The window creates its panels in createPanels and
// gives each one here as it comes; an operation whose panel does not exist
// yet keeps PanelContent's stand-in, which logs "not available yet".
#pragma once

#include "HouseUnitView.h"
#include "PanelContent.h"

#include <QPointer>

namespace Zel {

class WindowPanels : public PanelContent
{
public:
    WindowPanels() = default;
    WindowPanels(const WindowPanels&) = delete;
    WindowPanels& operator=(const WindowPanels&) = delete;

    // House library.
    void setHouseLibrary(HouseUnitView* library) { m_houseLibrary = library; }
    void houseListBackToHome() override;
    HousePictureRequest housePictureRequest() const override;

private:
    QPointer<HouseUnitView> m_houseLibrary;
};

} // namespace Zel
