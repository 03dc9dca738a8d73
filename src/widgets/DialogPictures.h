#pragma once

namespace Zel {
// Registers the compiled-in pictures of the skinned dialogs (the sign-in
// window and its buttons, the close and home buttons, the program icon),
// drawn by tools/logingfx. Safe to call repeatedly.
void initDialogPictures();
} // namespace Zel
