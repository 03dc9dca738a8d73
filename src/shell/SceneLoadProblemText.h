// What the user is told after a scene loaded without some of its resources:
// one Chinese message naming the files, or an empty text when the load met
// no problem. OGRE's own words stay in the log.
#pragma once

#include "SceneLoadProblem.h"

#include <QString>

#include <vector>

namespace Zel {

QString sceneLoadProblemText(const std::vector<ZelCore::SceneLoadProblem>& problems);

} // namespace Zel
