// What the shopping list asks of the main window: the service's address.
#pragma once

#include "ShellServices.h"
#include "ShoppingListHost.h"

namespace Zel {

class WindowShoppingList : public ShoppingListHost
{
public:
    explicit WindowShoppingList(const ShellServices& account) : m_account(account) {}
    QString serverUrl() const override { return m_account.serverUrl(); }

private:
    const ShellServices& m_account;
};

} // namespace Zel
