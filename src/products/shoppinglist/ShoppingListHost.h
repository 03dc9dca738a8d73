#pragma once

#include <QString>

namespace Zel {

// What the shopping list needs of the window: the service's address,
// "http://<server>/".
class ShoppingListHost
{
public:
    virtual ~ShoppingListHost() = default;
    virtual QString serverUrl() const = 0;
};

} // namespace Zel
