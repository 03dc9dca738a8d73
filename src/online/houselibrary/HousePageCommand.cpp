/*
 * Turns the address of a loaded page into a HousePageCommand, and encodes values for the addresses
 * the program builds itself. parseHousePageCommand finds the kind by searching the whole address
 * for a marker, then reads that command's values from the text after the first "#". Plain values
 * go through value, which decodes them; a work's title goes still encoded to readListedWorkName,
 * which takes it whole or refuses it. No function here keeps state between calls.
 */
#include "HousePageCommand.h"

#include "ServiceAddresses.h"
#include "WorkName.h"

#include <QByteArray>
#include <QUrl>

namespace Zel {

namespace {

// The command part of a page address: the text after its first "#".
QString commandPart(const QString& u)
{
    const int mark = u.indexOf(QLatin1Char('#'));
    return mark < 0 ? QString() : u.mid(mark + 1);
}

// The value the command part `part` gives under `name`, as it is written
// (percent-encoded): from the first "name=" that begins the part or follows
// "?" or "&", to the next "&" or the end. Empty when none is given.
QString rawValue(const QString& part, const QString& name)
{
    const QString key = name + QLatin1Char('=');
    for (int at = part.indexOf(key); at >= 0; at = part.indexOf(key, at + 1)) {
        // Without this test a short name would match inside a longer one: in "?HousesID=7&ID=9"
        // the first "ID=" is the tail of "HousesID=", preceded by "s", so the search goes on and
        // gives 9.
        if (at > 0 && part[at - 1] != QLatin1Char('?') && part[at - 1] != QLatin1Char('&'))
            continue;
        const int from = at + key.size();
        const int end = part.indexOf(QLatin1Char('&'), from);
        return part.mid(from, end < 0 ? -1 : end - from);
    }
    return QString();
}

QString value(const QString& part, const char* name)
{
    // Decoding comes after the cut, so an encoded "&" does not end a value early: "a%26b" is read
    // whole and becomes "a&b". A "+" stays a plus sign.
    return QUrl::fromPercentEncoding(rawValue(part, QLatin1String(name)).toUtf8());
}

// Control characters of a name as the log shows them.
QString forLog(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

ListedWorkName readListedWorkName(const QString& encoded)
{
    ListedWorkName name;
    // The rule is asked of the bytes the page sent: UTF-8 that is not
    // well-formed is refused, not shown with its bad bytes replaced.
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.toUtf8());
    const QString text = QString::fromUtf8(bytes);
    name.logText = QLatin1Char('"') + forLog(text) + QLatin1Char('"');
    // A missing name is not a refusal: the title stays empty and refused stays false, so the user
    // is told nothing.
    if (bytes.isEmpty())
        return name;
    switch (ZelPlatform::workNameFault(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    case ZelPlatform::WorkNameFault::None:
        name.title = text;
        return name;
    case ZelPlatform::WorkNameFault::Empty:
        name.logText += QStringLiteral(", white space only");
        break;
    case ZelPlatform::WorkNameFault::Invisible:
        name.logText += QStringLiteral(", nothing of it shows (white space and invisible characters only)");
        break;
    case ZelPlatform::WorkNameFault::DirectionControl:
        name.logText += QStringLiteral(", with a character that turns the direction of the text");
        break;
    case ZelPlatform::WorkNameFault::TooLong:
        // Counted in code points: a character outside the basic plane is one here, though
        // text.size() would count two UTF-16 units.
        name.logText += QStringLiteral(", %1 characters (at most %2)")
                            .arg(text.toUcs4().size())
                            .arg(ZelPlatform::kWorkNameMaxChars);
        break;
    case ZelPlatform::WorkNameFault::BadCharacter:
        name.logText += QStringLiteral(", with a control character or bytes that are not UTF-8");
        break;
    }
    name.refused = true;
    return name;
}

QString unshownWorkNameText()
{
    return QStringLiteral("服务器给出的作品名称无法显示（名称为空或看不见、超过%1个字，或含有不能使用的字符）")
        .arg(ZelPlatform::kWorkNameMaxChars);
}

HousePageCommand parseHousePageCommand(const QString& u)
{
    HousePageCommand c;
    if (!u.contains(QLatin1Char('#')))
        return c;
    c.hasCommandMark = true;
    const QString part = commandPart(u);
    // Searches the whole address rather than part, because some markers include the "#" itself:
    // "#?ID=" could not match in part, which starts after it.
    auto has = [&](const char* marker) { return u.contains(QLatin1String(marker)); };

    // The command is known by its marker, in the table's order; its values
    // are the ones its link gives.
    if (has("&btn=houseinfo")) {
        c.kind = HouseCommand::HouseInfo;
    } else if (has("ClassID=") || has("&local")) {
        c.kind = has("&local") ? HouseCommand::OpenLocal : HouseCommand::OpenListed;
        c.packageName = value(part, "filename");
        c.houseId = value(part, "ClassID");
        // Passed on undecoded: value would replace malformed bytes before they could be refused,
        // and readListedWorkName would then decode a second time.
        c.listedName = readListedWorkName(rawValue(part, QStringLiteral("HousesName")));
        c.displayName = c.listedName.title;
    } else if (has("&delworks")) {
        // Tested before "#?HousesName=": an address such as
        // "#?HousesName=a.jpg&HousesID=7&delworks" holds both markers and is a deletion, not an
        // export.
        c.kind = HouseCommand::DeleteLocal;
        c.pictureName = value(part, "HousesName");
        c.houseId = value(part, "HousesID");
    } else if (has("&Upload=Piclist&HousesName=")) {
        c.kind = HouseCommand::RoomScreenshot;
        c.houseId = value(part, "ID");
        c.packageName = value(part, "HousesName");
        c.room = value(part, "fangjian");
        c.colour = value(part, "yanse");
    } else if (has("home/UpHouseFile?ID=")) {
        c.kind = HouseCommand::UploadPackage;
        c.houseId = value(part, "ID");
        c.packageName = value(part, "filename");
    } else if (has("#?HousesName=")) {
        c.kind = HouseCommand::ExportPackage;
        c.pictureName = value(part, "HousesName");
        c.houseId = value(part, "HousesID");
    } else if (has("#?ID=")) {
        c.kind = HouseCommand::UploadMax;
        c.houseId = value(part, "ID");
    } else if (has("&btn=mysite")) {
        c.kind = HouseCommand::MySite;
        c.role = value(part, "RoleName");
    }
    return c;
}

QString personalSitePath(const QString& role)
{
    // Each path ends in "/" because openPersonalSite appends the user name directly.
    if (role == QLatin1String("20"))
        return QStringLiteral("designer/detail/");
    if (role == QLatin1String("30"))
        return QStringLiteral("com/zx/");
    if (role == QLatin1String("40"))
        return QStringLiteral("myshop/index/");
    return QString();
}

QString addressValue(const QString& value)
{
    // A "/" becomes "%2F", so a value stays within one path segment or parameter. The result is
    // pure ASCII, which fromLatin1 keeps unchanged.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString workPackageAddress(const QString& serverUrl, const QString& houseId, const QString& packageName)
{
    return serverUrl + QLatin1String(ZelService::kWorkPackages) + addressValue(houseId) + QLatin1Char('/')
        + addressValue(packageName);
}

} // namespace Zel
