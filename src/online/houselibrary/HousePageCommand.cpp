#include "HousePageCommand.h"

#include "WorkName.h"

#include <QByteArray>
#include <QUrl>

namespace Zel {

namespace {

// Text cut from a page address the way the page lays it out: from `from`,
// `length` characters, a negative length reaching to the end.
QString cut(const QString& u, int from, int length = -1)
{
    return u.mid(from, length < 0 ? -1 : length);
}

// `value` up to the first `stop`, or all of it.
QString upTo(const QString& value, const QString& stop)
{
    const int at = value.indexOf(stop);
    return at < 0 ? value : value.left(at);
}

QString decoded(const QString& value)
{
    return QUrl::fromPercentEncoding(value.toUtf8());
}

// The id of the house of a "?ID=" command: up to the first "&" of the
// whole address.
QString idAfterLastIdMark(const QString& u)
{
    const int at = u.lastIndexOf(QLatin1String("?ID=")) + 4;
    return decoded(cut(u, at, u.indexOf(QLatin1Char('&')) - at));
}

// The work's id after "&HousesID=", up to the next "&" (empty when the
// address names none).
QString workIdOf(const QString& u)
{
    const int at = u.indexOf(QLatin1String("&HousesID="));
    if (at < 0)
        return QString();
    const int from = at + 10;
    const int end = u.indexOf(QLatin1Char('&'), from);
    return decoded(cut(u, from, end < 0 ? -1 : end - from));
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

ListedWorkName listedHouseName(const QString& u)
{
    const int name = u.indexOf(QLatin1String("&HousesName=")) + 12;
    return readListedWorkName(cut(u, name, u.indexOf(QLatin1String("&HousesID=")) - name));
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
    auto has = [&](const char* marker) { return u.contains(QLatin1String(marker)); };
    auto idx = [&](const char* marker) { return u.indexOf(QLatin1String(marker)); };
    auto last = [&](const char* marker) { return u.lastIndexOf(QLatin1String(marker)); };

    if (has("&btn=houseinfo")) {
        c.kind = HouseCommand::HouseInfo;
    } else if (has("ClassID=") && !has("&local")) {
        c.kind = HouseCommand::OpenListed;
    } else if (has("&local")) {
        c.kind = HouseCommand::OpenLocal;
        const int file = last("&filename=") + 10;
        // The package name without its ".zip".
        c.houseName = decoded(cut(u, file, idx("&IsUP=") - file - 4));
        const int id = idx("ClassID=") + 8;
        c.houseId = decoded(cut(u, id, idx("&filename=") - id));
        c.listedName = readListedWorkName(cut(u, idx("&HousesName=") + 12));
        c.displayName = c.listedName.title;
    } else if (has("&delworks")) {
        c.kind = HouseCommand::DeleteLocal;
        const int name = idx("#?HousesName=") + 13;
        c.houseName = decoded(cut(u, name, last(".jpg") - name));
        c.houseId = workIdOf(u);
    } else if (has("&Upload=Piclist&HousesName=")) {
        c.kind = HouseCommand::RoomScreenshot;
        c.houseId = idAfterLastIdMark(u);
        c.houseName = decoded(upTo(cut(u, last("HousesName=") + 11), QStringLiteral(".")));
        const int room = idx("&fangjian=") + 10;
        c.room = decoded(cut(u, room, idx("&yanse=") - room));
        c.colour = decoded(cut(u, idx("&yanse=") + 7));
    } else if (has("home/UpHouseFile?ID=")) {
        c.kind = HouseCommand::UploadPackage;
        c.houseId = idAfterLastIdMark(u);
        c.houseName = decoded(upTo(cut(u, last("filename=") + 9), QStringLiteral(".")));
    } else if (has("#?HousesName=")) {
        c.kind = HouseCommand::ExportPackage;
        const int name = last("HousesName=") + 11;
        c.houseName = decoded(cut(u, name, idx(".jpg") - name));
        c.houseId = workIdOf(u);
    } else if (has("#?ID=")) {
        c.kind = HouseCommand::UploadMax;
        c.houseId = decoded(cut(u, last("?ID=") + 4));
    } else if (has("&btn=mysite")) {
        c.kind = HouseCommand::MySite;
        const int role = idx("RoleName=") + 9;
        c.role = decoded(cut(u, role, idx("&UserName=") - role));
    }
    return c;
}

ListedHouse parseListedHouse(const QString& u)
{
    ListedHouse h;
    const int file = u.indexOf(QLatin1String("filename=")) + 9;
    h.fileName = QUrl::fromPercentEncoding(cut(u, file, u.indexOf(QLatin1String("&HousesName=")) - file).toUtf8());
    const int id = u.indexOf(QLatin1String("ClassID=")) + 8;
    h.houseId = QUrl::fromPercentEncoding(cut(u, id, u.indexOf(QLatin1String("&filename=")) - id).toUtf8());
    h.sceneName = listedHouseName(u).title;
    return h;
}

QString personalSitePath(const QString& role)
{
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
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace Zel
