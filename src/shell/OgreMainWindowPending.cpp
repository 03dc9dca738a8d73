// Commands of the main window whose work comes with later parts of the
// program: each says so in the log and changes nothing.
#include "OgreMainWindow.h"

#include "NotAvailable.h"
#include "ZelLogView.h"

#include <QAction>

namespace Zel {

void OgreMainWindow::notAvailable(const char* what)
{
    ZelCore::notAvailableYet(what);
    // A check action toggled itself before the command ran: put it back.
    if (auto* a = qobject_cast<QAction*>(sender()))
        if (a->isCheckable())
            a->setChecked(!a->isChecked());
}

void OgreMainWindow::saveSkin(bool, QString) { notAvailable("saving a colour scheme"); }
void OgreMainWindow::saveSkin(bool) { notAvailable("saving a colour scheme"); }
void OgreMainWindow::saveSkin() { notAvailable("saving a colour scheme"); }
void OgreMainWindow::saveScene(bool) { notAvailable("saving the scene"); }
void OgreMainWindow::saveScene() { notAvailable("saving the scene"); }
void OgreMainWindow::saveAsScene() { notAvailable("saving the scene under a new name"); }
void OgreMainWindow::saveAsModel() { notAvailable("saving a group module"); }
void OgreMainWindow::saveSingleEffect() { notAvailable("saving a model's effect"); }

void OgreMainWindow::saveCustomScene() { notAvailable("saving a designed house"); }

} // namespace Zel
