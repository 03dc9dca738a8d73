#pragma once

#include <QString>

namespace Zel {
// Registers the compiled-in pictures of the product library (panel and
// shopping-list backgrounds, the missing-picture icon, the buy and cart
// buttons) and the shared ":/Qss/treeview.qss". Safe to call repeatedly.
void initProductResources();
// The whole text of the shared list style sheet ":/Qss/treeview.qss".
QString productListStyle();
} // namespace Zel
