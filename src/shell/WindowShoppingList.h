// What the shopping list asks of the main window: the service's address.
#pragma once

#include "OgreMainWindow.h"
#include "ShoppingListHost.h"

namespace Zel {

class WindowShoppingList : public ShoppingListHost
{
public:
    explicit WindowShoppingList(const OgreMainWindow& window) : m_window(window) {}
    QString serverUrl() const override { return m_window.serverUrl(); }

private:
    const OgreMainWindow& m_window;
};

} // namespace Zel
