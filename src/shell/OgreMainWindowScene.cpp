// The open scene's title and the local library the scenes draw on.
#include "OgreMainWindow.h"
#include "OgreMainWindowText.h"

#include "OgreEditorSystem.h"
#include "OgreWidget.h"

#include <QDir>
#include <QDirIterator>

namespace Zel {

// Walks the folder with all its subfolders and registers each file by its bare name, without the
// path, so equally named files in different subfolders are passed on alike. The engine must
// already exist when this runs.
void OgreMainWindow::scanLocalLibrary(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        engine()->addLocalResource(it.fileName().toStdString());
    }
}

bool OgreMainWindow::viewReady() const
{
    return ogreWidget != nullptr;
}

bool OgreMainWindow::viewIdle() const
{
    return ogreWidget != nullptr && !ogreWidget->isBusy();
}

// A missing view or session also counts as loading, so true does not prove that a load is running.
bool OgreMainWindow::loadUnderWay() const
{
    return !ogreWidget || !m_session || m_session->isLoading();
}

void OgreMainWindow::setSceneTitle(const QString& name)
{
    setWindowTitle(QString::fromLatin1(kWindowTitle) + QStringLiteral("        ") + name);
}

} // namespace Zel
