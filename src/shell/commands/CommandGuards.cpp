#include "CommandGuards.h"

#include "CommandWindow.h"
#include "ViewControls.h"
#include "SceneSession.h"
#include "ZelLogView.h"

namespace Zel {

bool viewIdle(const CommandWindow& window)
{
    ViewControls* view = window.view();
    return view && !view->isBusy();
}

bool refuseWhileLoading(const CommandWindow& window, const SceneSession& session, const char* command)
{
    ViewControls* view = window.view();
    const bool loading = (view && view->isBusy()) || session.isLoading();
    if (loading)
        logLine(QStringLiteral("A scene is loading: %1 is refused until it is done").arg(QLatin1String(command)),
                LogWarning);
    return loading;
}

bool sceneNeedsSaving(const SceneDocument& document)
{
    // A scene read from a file, or a house generated from the plan that
    // has no file yet; an empty scene has nothing to save.
    const bool sceneFileLoaded = !document.records().filePath.empty();
    return (sceneFileLoaded || document.isGeneratedHouse()) && document.isModified();
}

} // namespace Zel
