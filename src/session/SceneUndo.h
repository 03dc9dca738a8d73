// One step back (undo) or forth (redo) on the open scene's undo list, with
// the light the step brought back or took away, which a light list
// follows. The editing commands take their steps here, and so does a 3D
// view that runs without a window.
#pragma once

#include <QString>

#include <optional>

struct Operate;

namespace Zel {

class SceneSession;

struct UndoStepTaken {
    // The record taken back or applied again; null when there was none.
    const Operate* step = nullptr;
    // A light the step brought back, or took away (empty: none).
    QString lightAdded;
    QString lightRemoved;
};

// Nothing is taken (and nothing is told) while the session has no scene
// to edit.
std::optional<UndoStepTaken> takeUndoStep(SceneSession& session, bool redo);

} // namespace Zel
