// The install of a scene file with its house package, and the finish of
// one a crash cut short (see HousePairInstall.h).
#include "HousePairInstall.h"

#include "EngineLog.h"
#include "HouseIdentity.h"
#include "ZelAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Zel {

namespace {

const QString readyList = QStringLiteral("ready");

struct PairNames {
    explicit PairNames(const QString& sceneFile)
    {
        const QFileInfo scene(sceneFile);
        folder = scene.absolutePath();
        base = sceneFileBaseName(sceneFile);
        sceneName = scene.fileName();
        packageName = packageOfHouse(base);
        extension = scene.suffix().isEmpty() ? QString() : QLatin1Char('.') + scene.suffix();
    }
    QString inFolder(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // ".<base>-install-", the base cut at its end when the folder's name
    // (the prefix and six letters) would pass the 255 bytes a folder entry
    // holds.
    QString installPrefix() const
    {
        QString head = base;
        const auto prefix = [&] { return QLatin1Char('.') + head + QStringLiteral("-install-"); };
        while (!head.isEmpty() && QFile::encodeName(prefix()).size() + 6 > 255) {
            head.chop(1);
            if (!head.isEmpty() && QChar(head.back()).isHighSurrogate())
                head.chop(1);
        }
        return prefix();
    }

    QString folder;
    QString base;
    QString sceneName;
    QString packageName;
    QString extension;
};

bool renameOver(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const int number = errno;
    *error = QStringLiteral("%1 → %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(number)));
    errno = number;
    return false;
}

// Copies a file whole (written in full and flushed to disk before it takes
// its name).
bool copyWhole(const QString& from, const QString& to, QString* error, int* errorNumber)
{
    std::string why;
    if (ZelCore::copyFileAtomically(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), &why,
                                    errorNumber))
        return true;
    *error = QStringLiteral("%1 → %2: %3").arg(from, to, QString::fromStdString(why));
    return false;
}

// The house folder held while a pair is installed or finished: a lock of
// the system's on the folder itself, which goes with the program holding it
// however that program ends, and leaves no file behind.
class FolderLock
{
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0)
            m_error = errno;
        else if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            m_error = errno;
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return m_fd >= 0 && m_error == 0; }
    // Another program holds it.
    bool busy() const { return m_error == EWOULDBLOCK; }
    QString error() const { return QString::fromLocal8Bit(std::strerror(m_error)); }
    int errorNumber() const { return m_error; }

private:
    int m_fd;
    int m_error = 0;
};

// The folder an install writes in, removed with what it holds when the
// install ends (a program that ends in the middle leaves it).
class InstallFolder
{
public:
    explicit InstallFolder(QString path) : m_path(std::move(path)) {}
    ~InstallFolder() { QDir(m_path).removeRecursively(); }
    InstallFolder(const InstallFolder&) = delete;
    InstallFolder& operator=(const InstallFolder&) = delete;
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
};

// The list of names to move in, written whole or not at all.
bool writeReadyList(const QString& folder, const QStringList& names, QString* error, int* errorNumber)
{
    const QString path = folder + QLatin1Char('/') + readyList;
    const QByteArray bytes = names.join(QLatin1Char('\n')).toUtf8() + '\n';
    std::string why;
    if (ZelCore::writeFileAtomically(QFile::encodeName(path).toStdString(), bytes.constData(),
                                     static_cast<std::size_t>(bytes.size()), &why, errorNumber))
        return true;
    *error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(why));
    return false;
}

// A folder an install of this house made: the prefix and mkdtemp's
// six letters or digits (a house whose name starts like this one's has a
// longer folder name).
bool isInstallFolder(const QString& name, const PairNames& names)
{
    if (!name.startsWith(names.installPrefix()) || name.size() != names.installPrefix().size() + 6)
        return false;
    for (const QChar c : name.mid(names.installPrefix().size()))
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            return false;
    return true;
}

// A name of the list: one file of the house folder, nothing else.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Moves in what the list of a cut-short install names and is still in its
// folder; false with the reason when the list or a move fails.
bool finishMoves(const QString& installFolder, const PairNames& names, QString* error)
{
    QFile list(installFolder + QLatin1Char('/') + readyList);
    if (!list.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(list.fileName(), list.errorString());
        return false;
    }
    const QStringList listed = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& name : listed) {
        if (!isPlainName(name)) {
            *error = QStringLiteral("%1 names \"%2\", which is no file of the house folder").arg(list.fileName(), name);
            return false;
        }
    }
    for (const QString& name : listed) {
        const QString written = installFolder + QLatin1Char('/') + name;
        if (QFileInfo(written).isFile() && !renameOver(written, names.inFolder(name), error))
            return false;
    }
    return true;
}

} // namespace

bool installHousePair(const HousePair& pair, const HouseFileMove& fileMove, QString* error, int* errorNumber)
{
    int ignored = 0;
    int& number = errorNumber ? *errorNumber : ignored;
    number = 0;
    const HouseFileMove renamed = fileMove ? fileMove : HouseFileMove(renameOver);
    // A move that fails keeps the system's reason.
    const auto move = [&](const QString& from, const QString& to) {
        errno = 0;
        if (renamed(from, to, error))
            return true;
        number = errno;
        return false;
    };
    const PairNames names(pair.sceneFile);
    const QString housePackage = names.inFolder(names.packageName);
    const QString packageBackup = names.inFolder(names.base + QStringLiteral("_bak.zip"));
    const QString sceneBackup = names.inFolder(names.base + QStringLiteral("_bak") + names.extension);

    const FolderLock lock(names.folder);
    if (!lock.held()) {
        *error = lock.busy() ? QStringLiteral("%1: another program is saving a house here").arg(names.folder)
                             : QStringLiteral("%1: %2").arg(names.folder, lock.error());
        number = lock.busy() ? 0 : lock.errorNumber();
        return false;
    }
    // Both parts are written whole beside their places first (in a folder
    // of their own, under their own names: the scene file names its house
    // package after its own name).
    QByteArray pattern = QFile::encodeName(names.inFolder(names.installPrefix() + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data())) {
        number = errno;
        *error = QStringLiteral("%1: %2").arg(QFile::decodeName(pattern), QString::fromLocal8Bit(std::strerror(number)));
        return false;
    }
    const InstallFolder install(QFile::decodeName(pattern));
    const QString newScene = install.filePath(names.sceneName);
    const QString newPackage = install.filePath(names.packageName);
    if (!pair.writeScene(newScene, error, &number) || !copyWhole(pair.package, newPackage, error, &number))
        return false;

    // What is replaced is kept, each backup written whole before it moves in.
    const bool hadPackage = QFileInfo(housePackage).isFile();
    const struct {
        QString from;
        QString to;
        QString staged;
    } backups[] = {{housePackage, packageBackup, install.filePath(QStringLiteral("package_bak"))},
                   {pair.sceneFile, sceneBackup, install.filePath(QStringLiteral("scene_bak"))}};
    for (const auto& backup : backups)
        if (QFileInfo(backup.from).isFile()
            && (!copyWhole(backup.from, backup.staged, error, &number) || !move(backup.staged, backup.to)))
            return false;

    // From here a program that ends before the moves are done leaves the
    // list behind, and the next open of the house moves in the rest.
    if (!writeReadyList(install.path(), {names.packageName, names.sceneName}, error, &number))
        return false;

    // The pair goes in: the package, then the scene file; the old package
    // comes back when the scene file cannot follow it.
    if (!move(newPackage, housePackage)) {
        QFile::remove(install.filePath(readyList));
        return false;
    }
    if (!move(newScene, pair.sceneFile)) {
        // No later open may finish an install that failed here.
        QFile::remove(install.filePath(readyList));
        QString undoError;
        int undoNumber = 0;
        const QString restored = install.filePath(QStringLiteral("restored"));
        const bool undone = hadPackage ? copyWhole(packageBackup, restored, &undoError, &undoNumber)
                                             && renameOver(restored, housePackage, &undoError)
                                       : QFile::remove(housePackage);
        if (!undone)
            ZelCore::logError("the house package \"" + housePackage.toStdString()
                              + "\" could not be put back after its scene file failed: " + undoError.toStdString());
        return false;
    }
    return true;
}

InterruptedInstall finishInterruptedInstall(const QString& sceneFile, QString* error)
{
    const PairNames names(sceneFile);
    QDir folder(names.folder);
    // Oldest first, should more than one have been left.
    QStringList left;
    for (const QString& name :
         folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed))
        if (isInstallFolder(name, names))
            left << name;
    if (left.isEmpty())
        return InterruptedInstall::None;

    const FolderLock lock(names.folder);
    if (lock.busy())
        return InterruptedInstall::Busy;
    if (!lock.held()) {
        *error = QStringLiteral("%1: %2").arg(names.folder, lock.error());
        return InterruptedInstall::Failed;
    }
    bool finished = false;
    for (const QString& name : left) {
        const QString installFolder = names.inFolder(name);
        const bool listed = QFileInfo(installFolder + QLatin1Char('/') + readyList).isFile();
        if (listed && !finishMoves(installFolder, names, error))
            return InterruptedInstall::Failed;
        finished = finished || listed;
        if (!QDir(installFolder).removeRecursively()) {
            *error = QStringLiteral("%1 could not be removed").arg(installFolder);
            return InterruptedInstall::Failed;
        }
    }
    return finished ? InterruptedInstall::Finished : InterruptedInstall::Dropped;
}

} // namespace Zel
