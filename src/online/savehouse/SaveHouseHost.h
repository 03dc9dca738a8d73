// What the save-house dialog needs of the program around it: the service
// and the user, the house list's last requested house, the house library's
// folder, the rule for a house name and the messages. It asks nothing of
// the scene: the dialog only supplies the name the house is saved under, and
// the save itself is the scene commands' (through the scene's document).
// The main window implements it; tests give their own.
#pragma once

#include "PlainFileName.h"

#include <QByteArray>
#include <QString>

namespace Zel {

class SaveHouseHost {
public:
    virtual ~SaveHouseHost() = default;

    // "http://" + server + "/".
    virtual QString serverUrl() const = 0;
    virtual QString userName() const = 0;
    // The signed-in user's session token (empty when none): the add-my-work
    // page gets it as its session cookie.
    virtual QByteArray sessionToken() const = 0;
    // The program's house library ("<program>/Module/House"): a house named
    // here gets a folder of its own there.
    virtual QString houseLibrary() const = 0;
    // Package file name of the house last requested from the house
    // library's list (empty when none).
    virtual QString listedHouseFileName() const = 0;

    // ---- Names ----------------------------------------------------------------------
    // True when a name the user typed may name a house folder: a plain file
    // name by the program's rule (the main window also refuses the
    // characters other systems refuse).
    virtual bool acceptsHouseName(const QString& name) const
    {
        return ZelPlatform::isPlainFileName(name.toStdString());
    }

    // ---- Messages -----------------------------------------------------------------
    virtual void reportError(const QString& text) = 0;
    virtual void logLine(const QString& line) = 0;
};

} // namespace Zel
