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

// What one page address asks for. Values are cut from the address as the
// page builds it and then percent-decoded.
struct HousePageCommand {
    HouseCommand kind = HouseCommand::None;
    // The address carried "#" (only such addresses are commands).
    bool hasCommandMark = false;
    QString houseName;
    QString houseId;
    QString displayName;
    QString room;
    QString colour;
    QString role;
};

// Reads the command of one loaded page address (the first marker in the
// table order wins).
HousePageCommand parseHousePageCommand(const QString& address);

// What a list address of an "open" command names.
struct ListedHouse {
    // Package file name ("demo_0101.zip"), the house id and the name to show.
    QString fileName;
    QString houseId;
    QString sceneName;
};
ListedHouse parseListedHouse(const QString& address);

// The path below the server of a user's personal site for the account
// code: "designer/detail/" (20), "com/zx/" (30), "myshop/index/" (40),
// empty for any other code.
QString personalSitePath(const QString& role);

// A value put into an address, percent-encoded.
QString addressValue(const QString& value);

} // namespace Zel
