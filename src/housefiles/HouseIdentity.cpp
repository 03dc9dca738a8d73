/*
 * Works out from a scene file's path which folder a house lives in, what it is called and whether
 * the library holds it. ofSceneFile alone fills the fields, and an empty scene file marks no
 * house, for which names and paths come back empty. The other members build their answers at each
 * call from the stored values, through the free functions here. The disk is consulted only to
 * compare folders, find a free name, choose a scene file and look for scheme pictures.
 */
#include "HouseIdentity.h"

#include "HouseFileNames.h"
#include "HouseSceneFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace Zel {

namespace {

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The same folder, also when one of them is reached through a link.
bool sameFolder(const QString& a, const QString& b)
{
    if (cleanAbsolute(a) == cleanAbsolute(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; without the first test two
    // missing folders would count as the same.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The longest name a folder holds, in bytes as the disk spells it.
constexpr int kLongestFileName = 255;

// "<folder>/<house>_<scheme>.jpg". A house name so long that the picture's
// name would pass the longest a folder holds is cut at its end until the
// name fits (the scene file of such a house has a name the system allows;
// its scheme pictures must have one too).
QString schemePictureIn(const QString& folder, const QString& house, const QString& scheme)
{
    const QString tail = QLatin1Char('_') + scheme + QStringLiteral(".jpg");
    QString head = house;
    // The limit counts encoded bytes, tail included: in UTF-8 "_red.jpg" takes 8, leaving 247, so
    // a name of three-byte characters keeps 82 of them.
    while (!head.isEmpty() && QFile::encodeName(head + tail).size() > kLongestFileName) {
        head.chop(1);
        // chop takes one UTF-16 unit; when that was the second half of a pair, the first half must
        // go too.
        if (!head.isEmpty() && QChar(head.back()).isHighSurrogate())
            head.chop(1);
    }
    return folder + QLatin1Char('/') + head + tail;
}

} // namespace

QString sceneFileBaseName(const QString& sceneFile)
{
    return QString::fromStdString(ZelPlatform::sceneNameOfPath(sceneFile.toStdString()));
}

QString houseLibraryFolder(const QString& programFolder)
{
    return QDir::cleanPath(programFolder + QStringLiteral("/Module/House"));
}

QString libraryHouseFolder(const QString& library, const QString& name)
{
    return library + QLatin1Char('/') + name;
}

QString packageOfHouse(const QString& houseName)
{
    return QString::fromStdString(ZelPlatform::packageOfHouse(houseName.toStdString()));
}

QString pictureOfHouse(const QString& houseName)
{
    return houseName + QStringLiteral(".jpg");
}

QString sceneFileOfHouse(const QString& houseName)
{
    return houseName + QStringLiteral(".osm");
}

QString houseOfFileName(const QString& fileName)
{
    return QString::fromStdString(ZelPlatform::groupOfResourceName(fileName.toStdString()));
}

bool isPictureOfHouse(const QString& fileName, const QString& house)
{
    if (!fileName.startsWith(house) || !fileName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return false;
    return fileName.size() == house.size() + 4 || fileName.at(house.size()) == QLatin1Char('_');
}

QString timeStampedHouseName(const QString& userName, const QDateTime& when)
{
    // Without year or fraction of a second, two houses of one user made in the same second get the
    // same name.
    return userName + QLatin1Char('_') + when.toString(QStringLiteral("MMddhhmmss"));
}

QString freeLibraryName(const QString& library, const QString& name)
{
    QString free = name;
    // exists is false for a dangling link, so isSymLink keeps that name taken too. With "a" and
    // "a_2" there, the answer is "a_3".
    for (int n = 2; QFileInfo::exists(libraryHouseFolder(library, free)) || QFileInfo(libraryHouseFolder(library, free)).isSymLink(); ++n)
        free = name + QLatin1Char('_') + QString::number(n);
    return free;
}

QString houseSceneFileIn(const QString& folder, const QString& houseName)
{
    const std::string chosen =
        ZelPlatform::houseSceneFileIn(QFile::encodeName(folder).toStdString(), houseName.toStdString());
    return chosen.empty() ? QString() : folder + QLatin1Char('/') + QString::fromStdString(chosen);
}

HouseIdentity HouseIdentity::ofSceneFile(const QString& sceneFile, const QString& library)
{
    HouseIdentity house;
    if (sceneFile.isEmpty())
        return house;
    house.m_sceneFile = cleanAbsolute(sceneFile);
    const QFileInfo file(house.m_sceneFile);
    house.m_folder = file.absolutePath();
    const QString above = QFileInfo(house.m_folder).absolutePath();
    // With library "/lib", "/lib/villa/a.osm" is named "villa", but "/lib/a.osm" and
    // "/lib/x/villa/a.osm" are both named "a". The root folder is its own parent, hence the test
    // against above.
    house.m_inLibrary = !library.isEmpty() && house.m_folder != above && sameFolder(above, library);
    house.m_name = house.m_inLibrary ? QFileInfo(house.m_folder).fileName() : sceneFileBaseName(file.fileName());
    return house;
}

HouseIdentity HouseIdentity::inLibraryFolder(const QString& library, const QString& name,
                                             const QString& sceneFileName)
{
    // Works before the folder exists, since the cleaned paths already match as text; name must be
    // a single path step.
    return ofSceneFile(library + QLatin1Char('/') + name + QLatin1Char('/') + sceneFileName, library);
}

QString HouseIdentity::packageName() const
{
    return isNull() ? QString() : packageOfHouse(sceneFileBaseName(m_sceneFile));
}

QString HouseIdentity::packageFile() const
{
    return isNull() ? QString() : m_folder + QLatin1Char('/') + packageName();
}

QString HouseIdentity::pictureName() const
{
    return isNull() ? QString() : pictureOfHouse(sceneFileBaseName(m_sceneFile));
}

QString HouseIdentity::listedPictureName() const
{
    return isNull() ? QString() : pictureOfHouse(m_name);
}

QString HouseIdentity::picture() const
{
    return isNull() ? QString() : m_folder + QLatin1Char('/') + pictureName();
}

QString HouseIdentity::schemePicture(const QString& scheme) const
{
    return isNull() ? QString() : schemePictureIn(m_folder, sceneFileBaseName(m_sceneFile), scheme);
}

QString HouseIdentity::existingSchemePicture(const QString& scheme) const
{
    const QString own = schemePicture(scheme);
    // With equal names the second path would be the same one. When neither picture exists the
    // caller still gets schemePicture's path, so a result does not prove a file.
    if (isNull() || QFileInfo::exists(own) || m_name == sceneFileBaseName(m_sceneFile))
        return own;
    const QString earlier = schemePictureIn(m_folder, m_name, scheme);
    return QFileInfo::exists(earlier) ? earlier : own;
}

bool HouseIdentity::operator==(const HouseIdentity& other) const
{
    // m_folder follows from m_sceneFile and needs no comparison; name and library flag also depend
    // on the library given.
    return m_sceneFile == other.m_sceneFile && m_name == other.m_name && m_inLibrary == other.m_inLibrary;
}

} // namespace Zel
