/*
 * Swaps a skin's records in on construction and back on destruction: a skin that existed gets its
 * moved-out records again, one that did not is erased.
 */
#include "TemporarySkin.h"

#include <utility>

namespace ZelCore {

TemporarySkin::TemporarySkin(CHouseSkin& skins, const std::string& name, OwnedList<FloorWallSkin> records)
    : m_skins(skins)
    , m_name(name)
    , m_current(skins.m_currentSkinName)
{
    auto& it = skins.getSkinInfo(name.c_str());
    m_existed = it != skins.m_houseInfo.end();
    if (m_existed)
        m_previous = std::move((*it)->skins);
    skins.writeSkinInfo(name.c_str(), std::move(records));
}

TemporarySkin::~TemporarySkin()
{
    auto& it = m_skins.getSkinInfo(m_name.c_str());
    if (it != m_skins.m_houseInfo.end()) {
        if (m_existed)
            (*it)->skins = std::move(m_previous);
        else
            m_skins.m_houseInfo.erase(it);
    }
    // Erasing can invalidate iterators into the list, so the stored one is reset to the end.
    m_skins.m_skinIter = m_skins.m_houseInfo.end();
    m_skins.m_currentSkinName = m_current;
}

} // namespace ZelCore
