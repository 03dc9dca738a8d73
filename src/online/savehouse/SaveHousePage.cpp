#include "SaveHousePage.h"

#include "HousePageCommand.h"

#include <QUrl>

namespace Zel {

QString addWorkPageAddress(const QString& serverUrl, const QString& userName, const QString& houseName,
                           const QString& listedHouse)
{
    return serverUrl + QStringLiteral("softapp/works_x/AddMywork?UserName=") + addressValue(userName)
           + QStringLiteral("&housepic=") + addressValue(houseName + QStringLiteral(".jpg"))
           + QStringLiteral("&housename=") + addressValue(listedHouse);
}

SaveHouseReport parseSaveHouseReport(const QString& address)
{
    SaveHouseReport report;
    if (!address.contains(QLatin1String("#home/UpHousePic")))
        return report;
    report.workAdded = true;
    const QString marker = QStringLiteral("&HousesName=");
    const int at = address.indexOf(marker);
    if (at >= 0)
        report.houseName = QUrl::fromPercentEncoding(address.mid(at + marker.size()).toUtf8());
    return report;
}

} // namespace Zel
