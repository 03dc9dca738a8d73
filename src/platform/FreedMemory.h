// Memory the program has freed goes back to the system.
#pragma once

namespace ZelPlatform {

// Hands the pages of freed heap memory back to the system (the allocator
// otherwise keeps them for later allocations, so a large scene that went
// stays in the process's resident memory). Cheap enough to call once per
// scene; does nothing where the allocator offers no such call.
void returnFreedMemory();

} // namespace ZelPlatform
