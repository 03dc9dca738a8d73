#include "CommandGuards.h"

#include "CommandWindow.h"
#include "OgreWidget.h"
#include "SceneSession.h"
#include "ZelLogView.h"

#include <QAction>
#include <QActionGroup>

namespace Zel {

bool viewIdle(const CommandWindow& window)
{
    EventHandlingOgreWidget* view = window.view();
    return view && !view->isBusy();
}

bool commandIdle(const CommandWindow& window, QObject* sender)
{
    if (viewIdle(window))
        return true;
    if (auto* a = qobject_cast<QAction*>(sender))
        if (a->isCheckable() && a->actionGroup() == nullptr)
            a->setChecked(!a->isChecked());
    return false;
}

bool refuseWhileLoading(const CommandWindow& window, const SceneSession& session, const char* command)
{
    EventHandlingOgreWidget* view = window.view();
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
