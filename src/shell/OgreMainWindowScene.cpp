// The open scene's title and the local library the scenes draw on.
#include "OgreMainWindow.h"
#include "OgreMainWindowText.h"

#include "OgreEditorSystem.h"

#include <QDir>
#include <QDirIterator>

namespace Zel {

void OgreMainWindow::scanLocalLibrary(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        m_engine->addLocalResource(it.fileName().toStdString());
    }
}

void OgreMainWindow::setSceneTitle(const QString& name)
{
    setWindowTitle(QString::fromLatin1(kWindowTitle) + QStringLiteral("        ") + name);
}

} // namespace Zel
