// The question before the program quits with a scene that changed since it
// was saved: 保存 / 不保存 / 取消.
#pragma once

#include <QString>

class QWidget;

namespace Zel {

enum class QuitAnswer { Save, Discard, Cancel };

// The modal box over parent; closing it any other way is 取消.
QuitAnswer askSaveBeforeQuit(QWidget* parent);

} // namespace Zel
