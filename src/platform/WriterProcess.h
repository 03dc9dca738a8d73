// Whether a process that left a file behind may still be writing it: the
// file's name gives the process id, and ids are used again once a process
// is gone. The answer leans to "yes" whenever it cannot be told.
#pragma once

#include <ctime>

namespace ZelPlatform {

// True when the process `pid` may still be writing a file last changed at
// `fileChanged`: it is this process; or it runs, is this program (the same
// executable, or one of the same name) and started before the file was last
// changed; or it runs and what it is cannot be read (another user's).
// False when no process has that id, when the process with that id is
// another program, or when it started after the file was last changed (the
// id was given again to a later process).
bool mayStillWrite(long pid, std::time_t fileChanged);

// The same for a file whose writer's id is not known (a name an earlier
// version gave it): true when any other process of this program (by its
// name, which every user may read) may still be writing it, by the rule
// above.
bool anotherCopyMayStillWrite(std::time_t fileChanged);

} // namespace ZelPlatform
