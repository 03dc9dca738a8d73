// The floating tool buttons over the 3D view, named by what each runs. The
// numbers are the buttons' ids as the layout and the pictures count them
// (button n shows the pictures ":/button/<n+1>-*.png").
#pragma once

namespace Zel {
namespace ToolButton {

enum Id : int {
    SaveScene = 1,
    SaveSceneAs = 2,
    SaveSkins = 3,
    Undo = 4,
    Redo = 5,
    Select = 6,
    Move = 7,
    Rotate = 8,
    MaterialPick = 9, // keeps the material copy mode on after the click
    FullScreen = 10,
    NextViewpoint = 11,
    HouseList = 12,
    PriceList = 13,
    WebProducts = 14,
    RecentSkins = 15,
    StatsPanel = 16, // the frame-stats panel: pictures and labels, no command
    CustomerService = 17,
};

} // namespace ToolButton
} // namespace Zel
