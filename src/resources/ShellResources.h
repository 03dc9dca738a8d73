// The main window's compiled-in pictures, icons and style sheets.
#pragma once

#include <QString>

namespace Zel {
// Registers the main window's resources. Safe to call repeatedly.
void initShellResources();
// The style sheet of the menu bar and the one every menu gets.
QString menuBarStyleSheet();
QString menuStyleSheet();
} // namespace Zel
