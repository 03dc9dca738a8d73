// The add-my-work page of the service and what it says back. The page talks
// to the program only through the address it moves to: once the work is
// recorded it moves to an address with "#home/UpHousePic" and the house's
// name after "&HousesName=", the work's id after "&HousesID=" before it.
// Plain text work, checked on its own.
#pragma once

#include "HousePageCommand.h"

#include <QString>

namespace Zel {

// serverUrl + "softapp/works_x/AddMywork?UserName=" + user + "&housepic=" +
// house + ".jpg" + "&housename=" + listedHouse; the values percent-encoded.
QString addWorkPageAddress(const QString& serverUrl, const QString& userName, const QString& houseName,
                           const QString& listedHouse);

// What one loaded address of the page reports.
struct SaveHouseReport {
    // The address carries "#home/UpHousePic": the work was added.
    bool workAdded = false;
    // The name after the first "&HousesName=", percent-decoded, when it is a
    // work name (empty when there is none, or it is no work name).
    QString houseName;
    // That name as given, and whether it was refused.
    ListedWorkName listedName;
    // The id of the work the page added: the digits after "&HousesID=" up
    // to the next "&" (empty when there are none, or anything else).
    QString workId;
};
SaveHouseReport parseSaveHouseReport(const QString& address);

} // namespace Zel
