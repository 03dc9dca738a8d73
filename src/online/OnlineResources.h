#pragma once

namespace Zel {
// Registers the compiled-in pictures of the sign-in (login window, its
// buttons, the close button, the program icon). Safe to call repeatedly.
void initOnlineResources();
} // namespace Zel
