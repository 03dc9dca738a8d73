#include "WindowSaveHouse.h"

#include "HouseUnitView.h"
#include "MessageBoxes.h"
#include "OgreMainWindow.h"
#include "WindowShellServices.h"
#include "SceneSession.h"
#include "SceneFileNames.h"
#include "ZelLogView.h"

#include <QCoreApplication>

namespace Zel {

QString WindowSaveHouse::serverUrl() const { return m_window.account().serverUrl(); }
QString WindowSaveHouse::userName() const { return m_window.account().userName(); }
QByteArray WindowSaveHouse::sessionToken() const { return m_window.account().sessionToken(); }
QString WindowSaveHouse::houseLibrary() const
{
    const SceneSession* session = m_window.session();
    return session ? session->document().houseLibrary() : houseLibraryFolder(QCoreApplication::applicationDirPath());
}

QString WindowSaveHouse::listedHouseFileName() const
{
    auto* library = qobject_cast<HouseUnitView*>(m_window.panel(ShellPanel::HouseList));
    return library ? library->houseFileName() : QString();
}

bool WindowSaveHouse::acceptsHouseName(const QString& name) const { return isPortableFileName(name); }

void WindowSaveHouse::reportError(const QString& text) { showErrorMessage(text); }

void WindowSaveHouse::logLine(const QString& line) { Zel::logLine(line, LogWarning); }

} // namespace Zel
