// A skin recorded for one written copy of the scene only: the skins and the
// current skin's name are put back as they were when it goes, and nothing
// is laid on the scene either way (an export writes the scene with its
// current finishes without changing the open scene).
#pragma once

#include "CHouseSkin.h"

#include <string>

namespace ZelCore {

class TemporarySkin {
public:
    // Records `records` as the skin `name` (replacing the records of a skin
    // of that name for as long as this lives).
    TemporarySkin(CHouseSkin& skins, const std::string& name, OwnedList<FloorWallSkin> records);
    ~TemporarySkin();
    TemporarySkin(const TemporarySkin&) = delete;
    TemporarySkin& operator=(const TemporarySkin&) = delete;

private:
    CHouseSkin& m_skins;
    std::string m_name;
    std::string m_current;
    bool m_existed = false;
    OwnedList<FloorWallSkin> m_previous;
};

} // namespace ZelCore
