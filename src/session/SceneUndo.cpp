/*
 * Takes one undo or redo step and works out which light it added or removed by comparing the
 * scene's light names before and after. The session supplies the controller, whose undo list does
 * the step, and the engine's loader, whose records are compared.
 */
#include "SceneUndo.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Zel {

namespace {

// The names are copied, so the earlier list stays usable after the step has changed the light
// records.
std::vector<std::string> lightNames(const ZelCore::ZelFileAccess& loader)
{
    std::vector<std::string> names;
    for (const ZelCore::ZelLight* light : loader.records().lights)
        names.push_back(light->name);
    return names;
}

} // namespace

std::optional<UndoStepTaken> takeUndoStep(SceneSession& session, bool redo)
{
    ZelCore::OperateObject* controller = session.controller();
    ZelCore::ZelFileAccess* loader = session.engine().getSceneLoader();
    if (!controller || !loader)
        return std::nullopt;
    const std::vector<std::string> before = lightNames(*loader);
    UndoStepTaken taken;
    ZelCore::UndoList& list = controller->undoList();
    // Asked for before the step, which moves the list's position on.
    taken.step = redo ? list.nextRedoRecord() : list.nextUndoRecord();
    if (redo)
        list.redo();
    else
        list.undo();
    const std::vector<std::string> after = lightNames(*loader);
    // A light brought back is read from the end of the records: {a} becoming {a, b} gives b.
    if (after.size() > before.size()) {
        taken.lightAdded = QString::fromStdString(after.back());
    } else if (after.size() < before.size()) {
        // The light that is gone, and only that one.
        for (const std::string& name : before)
            if (std::find(after.begin(), after.end(), name) == after.end()) {
                taken.lightRemoved = QString::fromStdString(name);
                break;
            }
    }
    return taken;
}

} // namespace Zel
