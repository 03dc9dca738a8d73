// The merge command, from the user's "合并场景" up to the request the frame
// serves: the merge file is chosen and the copy palette emptied. The open
// scene is saved by the merge itself, once the merge file has passed its
// checks (a refused or cancelled merge changes no file). Plain logic over
// the services the main window lends it.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace Zel {

struct MergeCommandServices {
    // The open scene's file; empty when no scene file is open.
    std::function<std::string()> sceneFile;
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

// Nothing when no scene file is open ("未打开任何场景！") or the dialog was
// cancelled.
std::optional<MergeRequest> requestMerge(const MergeCommandServices& services);

} // namespace Zel
