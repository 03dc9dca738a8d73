#include "CommandGuards.h"

#include "CommandWindow.h"
#include "OgreWidget.h"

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

} // namespace Zel
