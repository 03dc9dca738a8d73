// Codes of the editor's state that the window, the 3D view and the panels
// share: how the open scene came about, the material copy mode and the page
// the property panel shows. The numbers are the ones the program has always
// used for them.
#pragma once

namespace Zel {

// How the open scene came about.
enum class SceneSource {
    Imported = 0,     // a foreign scene imported as a new house
    Opened = 1,       // a scene file opened
    None = 2,         // nothing opened yet
    ManualDesign = 3, // built from the drawn floor plan
};

// The material copy mode of the 3D view's clicks.
enum class PaintMode {
    None = 0,  // clicks select
    Pick = 1,  // the next click picks a material to copy
    Paste = 2, // clicks paste the copied material
};

// The page the property panel shows.
enum class PropertyPage {
    Object = 0,  // the selected object and its material
    None = 1,    // no page
    Camera = 10, // the main camera
    Scene = 11,  // the scene's settings
    Light = 12,  // a light of the light list
};

} // namespace Zel
