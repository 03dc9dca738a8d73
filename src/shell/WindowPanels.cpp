#include "WindowPanels.h"

#include "HouseUnitView.h"

namespace Zel {

void WindowPanels::houseListBackToHome()
{
    if (!m_houseLibrary)
        return PanelContent::houseListBackToHome();
    m_houseLibrary->backToHome();
}

HousePictureRequest WindowPanels::housePictureRequest() const
{
    if (!m_houseLibrary)
        return PanelContent::housePictureRequest();
    return {m_houseLibrary->getHouseId(), m_houseLibrary->getRoom(), m_houseLibrary->getColour()};
}

} // namespace Zel
