// Letting go of a resource group with everything OGRE made for it. OGRE's
// own clearing drops only the resources its group lists: a resource made
// for the autodetected group keeps its name in the manager's pool of global
// names after it found its group, and a texture that a material of a
// closed house loads again after the house's group went is made for a
// group that no longer exists. Both would be found by name later (an old
// house mesh, or OGRE's yellow-and-black stand-in for a picture that could
// not be loaded) instead of the resource of the house opened next.
#pragma once

#include <string>

namespace ZelCore {

// Unloads and removes every resource made for the group, names included,
// and clears the group (its locations stay), or destroys it. A destroyed
// group's archives that no other group reads are unloaded too: OGRE keeps
// an archive open by its name, and a package read again under that name
// would otherwise come from the file as it was when first opened, not as
// it is on disk now.
void purgeResourceGroup(const std::string& group, bool destroy);

// Unloads and removes every resource whose group no longer exists, names
// included.
void purgeOrphanResources();

} // namespace ZelCore
