// A house as the program knows it: the folder it lives in, its scene file,
// its house package, its pictures and the one name it goes by, worked out
// once from where its scene file lies. Everything that needs one of a
// house's files asks this value; nothing else puts a house's path together.
//
// The rules, in one place:
// - The house lives in the folder of its scene file, wherever that is.
// - A house of the program's library has a folder of its own there
//   ("Module/House/<name>/") and goes by that folder's name, the library's
//   key for it. A house anywhere else (a folder of the user's own, the
//   library folder itself) goes by its scene file's name without the
//   extension. No other part of the path counts: a folder called "House" or
//   "MyHouse" somewhere above changes nothing.
// - Its house package is the scene file's name with ".zip" in place of the
//   last extension, beside the scene file ("a.v2.osm" has "a.v2.zip").
// - Its pictures are named as its package is, after the scene file:
//   "<scene file base>.jpg" and, for each skin scheme,
//   "<scene file base>_<scheme>.jpg" (the base cut at its end when the
//   name would pass the 255 bytes a folder entry holds), beside the scene
//   file too. So the files of one house share one name in whatever folder
//   they lie, also in a library folder of another name (a house copied
//   there by hand, or made by a save as).
// - The service knows the house's picture, and so its listed work and the
//   packed house folder, by the name the house goes by: "<name>.jpg".
#pragma once

#include <QString>

class QDateTime;

namespace Zel {

class HouseIdentity {
public:
    // No house (no scene open, or a house generated from the plan that has
    // no file yet).
    HouseIdentity() = default;

    // The house whose scene file is sceneFile (made absolute). library is
    // the program's house library folder ("<program>/Module/House").
    static HouseIdentity ofSceneFile(const QString& sceneFile, const QString& library);
    // A house about to be made in the library: the folder library/name,
    // holding the scene file sceneFileName ("MyHouse.osm").
    static HouseIdentity inLibraryFolder(const QString& library, const QString& name, const QString& sceneFileName);

    bool isNull() const { return m_sceneFile.isEmpty(); }

    // The scene file, absolute and clean.
    QString sceneFile() const { return m_sceneFile; }
    // The folder the house lives in (no trailing "/").
    QString folder() const { return m_folder; }
    // The name the house goes by (see the rules above).
    QString name() const { return m_name; }
    // The house has a folder of its own in the program's library.
    bool inLibrary() const { return m_inLibrary; }

    // "<scene file base>.zip", and where it lies.
    QString packageName() const;
    QString packageFile() const;
    // "<scene file base>.jpg", and where it lies; the skin scheme's copy of
    // it.
    QString pictureName() const;
    QString picture() const;
    QString schemePicture(const QString& scheme) const;
    // The scheme's picture to show: schemePicture(), or when there is none
    // and the house goes by another name, the "<name>_<scheme>.jpg" an
    // earlier version of the program wrote into a library folder named
    // otherwise than the scene file.
    QString existingSchemePicture(const QString& scheme) const;
    // "<name>.jpg": the name the service keeps the house picture under, from
    // which the house library names the work's folder and package.
    QString listedPictureName() const;

    bool operator==(const HouseIdentity& other) const;
    bool operator!=(const HouseIdentity& other) const { return !(*this == other); }

private:
    QString m_sceneFile;
    QString m_folder;
    QString m_name;
    bool m_inLibrary = false;
};

// The base name of a scene file (or of a path to one): its file name
// without the last extension ("a.v2.osm" gives "a.v2").
QString sceneFileBaseName(const QString& sceneFile);

// ---- The names a house goes by in the library and on the service ---------------------
// Every part of the program that names a house folder of the library, a
// house package or a house picture after a house's name asks here.

// "<program>/Module/House": the program's house library.
QString houseLibraryFolder(const QString& programFolder);
// The folder of the library house `name`: "<library>/<name>".
QString libraryHouseFolder(const QString& library, const QString& name);
// The package and the picture a house of that name travels under:
// "<name>.zip" and "<name>.jpg".
QString packageOfHouse(const QString& houseName);
QString pictureOfHouse(const QString& houseName);
// The scene file a house the program makes is written to: "<name>.osm".
QString sceneFileOfHouse(const QString& houseName);
// The house a package or picture name stands for: the name without its last
// extension ("alice_house.v2.zip" holds the house "alice_house.v2").
QString houseOfFileName(const QString& fileName);
// Whether fileName is a picture of the house `house` (a scene file's base
// name, or the name an earlier version named pictures after): "<house>.jpg"
// or "<house>_<scheme>.jpg", ".jpg" in any letter case.
bool isPictureOfHouse(const QString& fileName, const QString& house);
// The name of a house the program makes for the user: the user's name,
// "_" and the time as "MMddhhmmss" ("demo_1217093000").
QString timeStampedHouseName(const QString& userName, const QDateTime& when);
// `name` when the library has no folder of that name, else `name` with
// "_2", "_3", ... the first that is free: a folder the program makes for a
// house never is the folder of another house.
QString freeLibraryName(const QString& library, const QString& name);

// The scene file of the house folder `folder`, by the program's one rule
// for the scene file of a house (src/platform/HouseSceneFile.h: a ".osm"
// or ".scene" file that is no backup, the one named after the house first);
// empty when it holds none. `houseName` is the name the house goes by (its
// folder's or its package's).
QString houseSceneFileIn(const QString& folder, const QString& houseName);

} // namespace Zel
