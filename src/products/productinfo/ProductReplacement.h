// Puts the current product of the editing controller in the place of each
// selected model: the model leaves with an undo record of its own and the
// product is placed where it stood, turned and scaled as it was.
#pragma once

namespace ZelCore {
class OperateObject;
}
namespace Ogre {
class SceneManager;
}

namespace Zel {

// Returns how many objects were replaced. Nothing happens unless the
// current product is a model; objects still waiting for their download
// (shown by the download box) stay.
int replaceSelectedByCurrentProduct(ZelCore::OperateObject& controller, Ogre::SceneManager& scene);

} // namespace Zel
