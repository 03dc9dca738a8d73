// What the user reads about an undo step: the kind of edit and the object it
// touched, e.g. "移动", "删除物体 chair_2", "灯光属性 light1".
#pragma once

#include <QString>

struct Operate;

namespace Zel {

// The step a record stands for (empty for no record).
QString undoStepName(const Operate* record);

} // namespace Zel
