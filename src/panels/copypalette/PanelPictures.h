// The panels' compiled-in pictures (the copy palette's background, glass
// icon and paste cursor).
#pragma once

namespace Zel {
// Registers the panels' pictures. Safe to call repeatedly.
void initPanelPictures();
} // namespace Zel
