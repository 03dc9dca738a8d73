// The engine and its editing controller as the 3D view's handlers reach
// them (null before the engine exists or between scenes).
#pragma once

#include "OgreEditorSystem.h"
#include "OperateObject.h"

namespace Zel {

inline ZelCore::OgreEditorSystem* engine()
{
    return ZelCore::OgreEditorSystem::getSingletonPtr();
}

inline ZelCore::OperateObject* controller()
{
    return engine() ? engine()->getOperateObject() : nullptr;
}

} // namespace Zel
