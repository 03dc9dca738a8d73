// What the user is told when a scene file cannot be opened: one Chinese
// sentence per kind of problem. The reader's own account (English, with
// TinyXML's words, the system's error text) goes to the log instead.
#pragma once

#include "ZelSceneCheck.h"

#include <QString>

namespace Zel {

QString sceneFileProblemText(ZelCore::SceneFileProblem problem);

} // namespace Zel
