// Whether a scene file can be opened, found out before the open scene is
// given up for it: the file is read and checked the way the load reads it,
// into a model of its own. Nothing of the engine's scene changes.
#pragma once

#include <string>

namespace ZelCore {

// True when the file at path is a scene the load would read: a scene file
// (.osm, or any document with a "verison" attribute on its root) whose
// model is read whole, or a dotScene document (root "scene"). False with
// the reason otherwise: missing, not a regular file, unreadable, too large,
// not a text document, not well-formed, nested too deep, or refused by the
// scene reader.
bool checkSceneFile(const std::string& path, std::string* reason);

} // namespace ZelCore
