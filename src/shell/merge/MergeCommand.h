// The merge command, from the user's "合并场景" up to the request the frame
// serves: the open scene is saved (so that its file lists the house as it
// stands), the merge file is chosen, the copy palette is emptied. Plain
// logic over the services the main window lends it.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace Zel {

struct MergeCommandServices {
    // The open scene's file; empty when no scene file is open.
    std::function<std::string()> sceneFile;
    // Writes the open scene to its file.
    std::function<void()> saveScene;
    // The scene-file open dialog; an empty text when it was cancelled.
    std::function<QString()> chooseMergeFile;
    // Empties the material copy palette and ends a copy or paste.
    std::function<void()> clearCopies;
    std::function<void(const QString&)> showError;
};

struct MergeRequest {
    std::string sceneFile;
    std::string mergeFile;
};

// Nothing when no scene file is open ("未打开任何场景！", nothing saved) or
// the dialog was cancelled (the scene saved all the same).
std::optional<MergeRequest> requestMerge(const MergeCommandServices& services);

} // namespace Zel
