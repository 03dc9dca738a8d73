// The house list page talks to the program through the addresses it moves
// to: an address with "#" carries one command and its values. Reading them
// is plain text work, kept apart from the dialog so it can be checked on
// its own.
#pragma once

#include <QString>

namespace Zel {

enum class HouseCommand {
    None,           // no "#", or no marker the program knows
    HouseInfo,      // "&btn=houseinfo": the information page of the open scene
    OpenListed,     // "ClassID=" without "&local": open or fetch a listed house
    OpenLocal,      // "&local": open the copy on disk
    DeleteLocal,    // "&delworks": delete the copy on disk
    RoomScreenshot, // "&Upload=Piclist&HousesName=": a picture for the house
    UploadPackage,  // "home/UpHouseFile?ID=": pack and upload the house
    ExportPackage,  // "#?HousesName=": pack the house into a chosen folder
    UploadMax,      // "#?ID=": upload a file the user picks
    MySite,         // "&btn=mysite": the personal site in the desktop browser
};

// A work's name as a page address carries it (percent-encoded UTF-8). The
// name is a title and nothing else; the program shows it only when it is a
// work name by the rule the service takes names by (WorkName.h).
struct ListedWorkName {
    // The title the name gives: the name, or empty (never null) when the
    // address gave none or one that is no work name.
    QString title = QStringLiteral("");
    // The address gave a name (not empty) that is no work name.
    bool refused = false;
    // For the log: the name given, control characters as \uXXXX, and when
    // refused why.
    QString logText;
};
ListedWorkName readListedWorkName(const QString& encoded);
// What the user is told when the service reported a work name the program
// cannot show (the caller adds what the title is instead).
QString unshownWorkNameText();

// What one page address asks for. Each value is the one the command's
// link gives under its name (the text after "#": a name's value runs to the
// next "&"), percent-decoded and taken as it stands: a name is never cut
// out of another or rebuilt from a part of one.
struct HousePageCommand {
    HouseCommand kind = HouseCommand::None;
    // The address carried "#" (only such addresses are commands).
    bool hasCommandMark = false;
    // The work's package as the link names it ("a.v2.zip"): 打开, 本地打开,
    // 上传户型 and 截图 give it.
    QString packageName;
    // The work's picture as the link names it ("a.v2.jpg"): 导出 and 删除本地
    // give it.
    QString pictureName;
    QString houseId;
    // The work's name of an 打开 or "&local" command (its title: empty when
    // the name given is no work name, see listedName).
    QString displayName;
    ListedWorkName listedName;
    QString room;
    QString colour;
    QString role;
};

// Reads the command of one loaded page address (the first marker in the
// table order wins).
HousePageCommand parseHousePageCommand(const QString& address);

// The path below the server of a user's personal site for the account
// code: "designer/detail/" (20), "com/zx/" (30), "myshop/index/" (40),
// empty for any other code.
QString personalSitePath(const QString& role);

// A value put into an address, percent-encoded.
QString addressValue(const QString& value);

// The address of a listed work's package on the service at serverUrl
// ("http://" + server + "/"): "UploadFiles/Pic/file/<id>/<package>", the id
// and the package name percent-encoded.
QString workPackageAddress(const QString& serverUrl, const QString& houseId, const QString& packageName);

} // namespace Zel
