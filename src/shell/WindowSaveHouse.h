// The main window as the save-house dialog sees it: the service and the
// user, the house list's last requested house, the program folder, the
// window's rule for a house name and its message boxes.
#pragma once

#include "SaveHouseHost.h"

namespace Zel {

class OgreMainWindow;

class WindowSaveHouse : public SaveHouseHost {
public:
    explicit WindowSaveHouse(OgreMainWindow& window) : m_window(window) {}

    QString serverUrl() const override;
    QString userName() const override;
    QByteArray sessionToken() const override;
    QString houseLibrary() const override;
    QString listedHouseFileName() const override;
    bool acceptsHouseName(const QString& name) const override;
    void reportError(const QString& text) override;
    void logLine(const QString& line) override;

private:
    OgreMainWindow& m_window;
};

} // namespace Zel
