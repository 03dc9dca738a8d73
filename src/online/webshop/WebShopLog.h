// One line for the program's log from the web shop dialogs (OGRE's log when
// one exists, else the standard error stream): a refused link or request
// says why there.
#pragma once

#include <QString>

namespace Zel {
void webShopLog(const QString& line);
} // namespace Zel
