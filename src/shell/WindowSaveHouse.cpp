/*
 * Answers the save-house dialog by asking other objects at the moment of each call: the address,
 * user and token come from the account, the house library from the session's document. None of
 * these is copied here, so the account and the session must outlive this object.
 */
#include "WindowSaveHouse.h"

#include "HouseUnitView.h"
#include "MessageBoxes.h"
#include "SceneFileNames.h"
#include "SceneSession.h"
#include "ShellServices.h"
#include "ZelLogView.h"

namespace Zel {

WindowSaveHouse::WindowSaveHouse(const ShellServices& account, const SceneSession& session, HouseUnitView* houseList)
    : m_account(account)
    , m_session(session)
    , m_houseList(houseList)
{
}

QString WindowSaveHouse::serverUrl() const { return m_account.serverUrl(); }
QString WindowSaveHouse::userName() const { return m_account.userName(); }
QByteArray WindowSaveHouse::sessionToken() const { return m_account.sessionToken(); }
QString WindowSaveHouse::houseLibrary() const { return m_session.document().houseLibrary(); }

// The list is held in a QPointer, which turns null once the widget is destroyed; the name is then
// empty.
QString WindowSaveHouse::listedHouseFileName() const
{
    return m_houseList ? m_houseList->houseFileName() : QString();
}

bool WindowSaveHouse::acceptsHouseName(const QString& name) const { return isPortableFileName(name); }

void WindowSaveHouse::reportError(const QString& text) { showErrorMessage(text); }

// The Zel:: prefix is needed: a bare logLine would find this one-argument member and hide the free
// function.
void WindowSaveHouse::logLine(const QString& line) { Zel::logLine(line, LogWarning); }

} // namespace Zel
