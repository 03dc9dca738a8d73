// The install of a scene file with its house package, and the finish of
// one a crash cut short (see HousePairInstall.h).
#include "HousePairInstall.h"

#include "EngineLog.h"
#include "HouseIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
        packageName = base + QStringLiteral(".zip");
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
    *error = QStringLiteral("%1 → %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Copies a file whole to a name that is not taken yet.
bool copyWhole(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    if (source.copy(to))
        return true;
    *error = QStringLiteral("%1 → %2: %3").arg(from, to, source.errorString());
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

private:
    int m_fd;
    int m_error = 0;
};

// The list of names to move in, written whole or not at all.
bool writeReadyList(const QString& folder, const QStringList& names, QString* error)
{
    QSaveFile list(folder + QLatin1Char('/') + readyList);
    if (list.open(QIODevice::WriteOnly) && list.write(names.join(QLatin1Char('\n')).toUtf8() + '\n') >= 0
        && list.commit())
        return true;
    *error = QStringLiteral("%1: %2").arg(list.fileName(), list.errorString());
    return false;
}

// A folder an install of this house made: the prefix and QTemporaryDir's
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

bool installHousePair(const HousePair& pair, const HouseFileMove& fileMove, QString* error)
{
    const HouseFileMove move = fileMove ? fileMove : HouseFileMove(renameOver);
    const PairNames names(pair.sceneFile);
    const QString housePackage = names.inFolder(names.packageName);
    const QString packageBackup = names.inFolder(names.base + QStringLiteral("_bak.zip"));
    const QString sceneBackup = names.inFolder(names.base + QStringLiteral("_bak") + names.extension);

    const FolderLock lock(names.folder);
    if (!lock.held()) {
        *error = lock.busy() ? QStringLiteral("%1: another program is saving a house here").arg(names.folder)
                             : QStringLiteral("%1: %2").arg(names.folder, lock.error());
        return false;
    }
    // Both parts are written whole beside their places first (in a folder
    // of their own, under their own names: the scene file names its house
    // package after its own name).
    QTemporaryDir install(names.inFolder(names.installPrefix() + QStringLiteral("XXXXXX")));
    if (!install.isValid()) {
        *error = install.errorString();
        return false;
    }
    const QString newScene = install.filePath(names.sceneName);
    const QString newPackage = install.filePath(names.packageName);
    if (!pair.writeScene(newScene, error) || !copyWhole(pair.package, newPackage, error))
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
            && (!copyWhole(backup.from, backup.staged, error) || !move(backup.staged, backup.to, error)))
            return false;

    // From here a program that ends before the moves are done leaves the
    // list behind, and the next open of the house moves in the rest.
    if (!writeReadyList(install.path(), {names.packageName, names.sceneName}, error))
        return false;

    // The pair goes in: the package, then the scene file; the old package
    // comes back when the scene file cannot follow it.
    if (!move(newPackage, housePackage, error)) {
        QFile::remove(install.filePath(readyList));
        return false;
    }
    if (!move(newScene, pair.sceneFile, error)) {
        // No later open may finish an install that failed here.
        QFile::remove(install.filePath(readyList));
        QString undoError;
        const QString restored = install.filePath(QStringLiteral("restored"));
        const bool undone = hadPackage ? copyWhole(packageBackup, restored, &undoError)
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
