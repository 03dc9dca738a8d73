// Guards shared by the command classes: a command runs only while the 3D view
// is there and not busy with a load or a save, and a scene is replaced only
// once the question for a scene that needs saving was answered.
#pragma once

namespace Zel {

class CommandWindow;
class SceneDocument;
class SceneSession;

// The window has its view and the view is not busy.
bool viewIdle(const CommandWindow& window);

// A scene load is requested or still running (or the 3D view is busy):
// the command is refused and says so in the log.
bool refuseWhileLoading(const CommandWindow& window, const SceneSession& session, const char* command);

// A scene file is open (or a house generated from the plan that has no file
// yet) and changed since it was opened or last saved.
bool sceneNeedsSaving(const SceneDocument& document);

} // namespace Zel
