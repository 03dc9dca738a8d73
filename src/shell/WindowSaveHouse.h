// The main window as the save-house dialog sees it: the service and the
// user, the house list's last requested house, the program folder, the
// window's rule for a house name and its message boxes.
#pragma once

#include "SaveHouseHost.h"

#include <QPointer>

namespace Zel {

class HouseUnitView;
class SceneSession;
class ShellServices;

class WindowSaveHouse : public SaveHouseHost {
public:
    // houseList: the house library whose last requested house the dialog
    // names (it may go first).
    WindowSaveHouse(const ShellServices& account, const SceneSession& session, HouseUnitView* houseList);

    QString serverUrl() const override;
    QString userName() const override;
    QByteArray sessionToken() const override;
    QString houseLibrary() const override;
    QString listedHouseFileName() const override;
    bool acceptsHouseName(const QString& name) const override;
    void reportError(const QString& text) override;
    void logLine(const QString& line) override;

private:
    const ShellServices& m_account;
    const SceneSession& m_session;
    QPointer<HouseUnitView> m_houseList;
};

} // namespace Zel
