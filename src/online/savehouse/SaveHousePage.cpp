/*
 * Joins user and house names into the query that adds a work, and reads a later address back into
 * a report by searching it for fixed markers, with no state kept between the two.
 */
#include "SaveHousePage.h"

#include "HouseIdentity.h"
#include "HousePageCommand.h"

#include <QRegularExpression>
#include <QUrl>

namespace Zel {

QString addWorkPageAddress(const QString& serverUrl, const QString& userName, const QString& houseName,
                           const QString& listedHouse)
{
    return serverUrl + QStringLiteral("softapp/works_x/AddMywork?UserName=") + addressValue(userName)
           + QStringLiteral("&housepic=") + addressValue(pictureOfHouse(houseName))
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
    if (at >= 0) {
        report.listedName = readListedWorkName(address.mid(at + marker.size()));
        report.houseName = report.listedName.title;
    }
    const QString idMarker = QStringLiteral("&HousesID=");
    const int idAt = address.indexOf(idMarker);
    // The id counts only when its marker stands before the name's, so a house name holding such
    // text cannot supply one.
    if (idAt >= 0 && (at < 0 || idAt < at)) {
        const int from = idAt + idMarker.size();
        const int end = address.indexOf(QLatin1Char('&'), from);
        const QString id = address.mid(from, end < 0 ? -1 : end - from);
        // At most 18 digits, so the id fits a signed 64-bit number; "12a" or an empty value leaves
        // workId empty.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
        if (digits.match(id).hasMatch())
            report.workId = id;
    }
    return report;
}

} // namespace Zel
