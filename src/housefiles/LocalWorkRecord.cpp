/*
 * Keeps a JSON list that ties works of the service to scene files on this computer, and answers
 * questions from it. No entry stays in memory between calls: a question goes through current(),
 * which reads the file afresh and first renames a damaged one aside, without creating a record.
 * Changes go through change(), which locks, reads again, lets a caller's function edit the list
 * and replaces the file whole. Both sides share readFile(), so old and new entry forms look alike
 * to the rest. Paths are compared with sameFile and sameFolder, which see through links, and the
 * reason for a failed change stays in m_failure.
 */
#include "LocalWorkRecord.h"

#include "PlainFileName.h"
#include "WriterProcess.h"
#include "ZelAtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Zel {

namespace {

// How long a change waits for another program's change of the record.
constexpr int kLockWaitMs = 5000;
// A lock file whose program no longer runs is taken over at once; one whose
// program cannot be told (another computer's) after this long.
constexpr int kStaleLockMs = 30000;
// A record is small; a file far larger is no record.
constexpr qint64 kLargestRecord = 64LL << 20;

// setAside builds names with this mark and keptAside searches by it, so records kept aside under
// another mark would no longer be found.
const char* const kAsideMark = ".unreadable-";

// Works on the text of the path: a relative one is taken from the working directory and ".." is
// folded, so "/lib/x/../a.xml" becomes "/lib/a.xml". Links are not resolved, and the file need not
// exist.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The same file, also when one of the two paths goes through a link.
bool sameFile(const QString& a, const QString& b)
{
    // Without this two empty paths would compare equal below and pass for one file.
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The textual comparison comes first because it also works for a scene file that no longer
    // exists, which has no canonical path.
    if (cleanAbsolute(a) == cleanAbsolute(b))
        return true;
    // canonicalFilePath is empty for a missing file, so an empty result must not count as a match:
    // two different missing files would otherwise be the same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The folder as the path spells it, links unresolved; sameFolder deals with those.
QString folderOfFile(const QString& sceneFile)
{
    return QFileInfo(sceneFile).absolutePath();
}

// Unlike sameFile this makes nothing absolute, so callers pass whole paths. cleanPath drops a
// trailing slash, so "/lib/A/" and "/lib/A" match even when the folder is gone.
bool sameFolder(const QString& a, const QString& b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Sorts an errno into the reasons a caller can tell the user apart. A full quota counts as a full
// disk, and a read-only file system as a missing permission.
LocalWorkRecord::Failure failureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return LocalWorkRecord::Failure::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return LocalWorkRecord::Failure::NotWritable;
    default:
        return LocalWorkRecord::Failure::Other;
    }
}

// `entries` with `entry` recorded as the copy of its work (see record()).
void recordIn(QVector<LocalWorkRecord::Entry>& entries, LocalWorkRecord::Entry kept)
{
    // Cleaned before it is compared and stored, so the record holds one spelling of a path.
    kept.sceneFile = cleanAbsolute(kept.sceneFile);
    const QString folder = folderOfFile(kept.sceneFile);
    // This runs before the removal below, since the entry about to go may be the one that knows
    // whether the folder was made for its work. Saving again into a folder recorded with
    // madeForWork false keeps it false, even if the new entry says true.
    for (const LocalWorkRecord::Entry& e : entries)
        if (sameFolder(folderOfFile(e.sceneFile), folder))
            kept.madeForWork = e.madeForWork;
    // Goes backwards so that a removal does not shift the entries still to be looked at.
    for (int i = entries.size() - 1; i >= 0; --i) {
        const LocalWorkRecord::Entry& e = entries[i];
        // With work 7 of user A and work 3 of user B both recorded for one scene file, recording
        // A's work 9 there removes 7 and leaves 3. An older entry of work 9 goes too, wherever its
        // file lies.
        if (e.work == kept.work || (e.work.owner == kept.work.owner && sameFile(e.sceneFile, kept.sceneFile)))
            entries.remove(i);
    }
    entries.push_back(kept);
}

} // namespace

// `library` may be empty: entries that give a bare folder name are then skipped, and mayDelete
// never answers Allowed.
LocalWorkRecord::LocalWorkRecord(QString file, QString library) : m_file(std::move(file)), m_library(std::move(library))
{
}

QString LocalWorkRecord::fileOf(const QString& library)
{
    return library + QStringLiteral("/listed-works.json");
}

// The file name is the same as in fileOf and the folder alone differs, which is why adopt first
// checks that the two paths are not one file.
QString LocalWorkRecord::userFileIn(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/listed-works.json");
}

// Takes no lock and changes nothing on disk. The state it returns decides what callers do: Missing
// counts as an empty record in change(), Damaged lets the file be renamed aside, and CannotOpen
// leaves it where it is.
LocalWorkRecord::Read LocalWorkRecord::readFile(const QString& path) const
{
    Read read;
    QFile file(path);
    if (!QFileInfo::exists(path))
        return read;
    // The file exists but does not open, which says nothing about its content, so it must not be
    // reported as Damaged and moved away.
    if (!file.open(QIODevice::ReadOnly)) {
        read.state = ReadState::CannotOpen;
        read.error = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return read;
    }
    // Checked before readAll, so that a huge file is not loaded into memory. The limit is 64 << 20
    // = 67108864 bytes; a file of exactly that size is still read.
    if (file.size() > kLargestRecord) {
        read.state = ReadState::Damaged;
        read.error = QStringLiteral("\"%1\" is %2 bytes long, no record").arg(path).arg(file.size());
        return read;
    }
    const QByteArray bytes = file.readAll();
    // A read that broke off leaves partial bytes which would fail to parse. Reporting CannotOpen
    // here keeps a passing disk error from getting a whole record set aside.
    if (file.error() != QFileDevice::NoError) {
        read.state = ReadState::CannotOpen;
        read.error = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return read;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    // After a parse error the document is null and its object empty, so this gives an undefined
    // value and the test below can look at everything together.
    const QJsonValue works = document.object().value(QStringLiteral("works"));
    // An empty file is a parse error and therefore Damaged, while an empty "works" list is a valid
    // record with no entries.
    if (parse.error != QJsonParseError::NoError || !document.isObject() || !works.isArray()) {
        read.state = ReadState::Damaged;
        read.error = parse.error != QJsonParseError::NoError
                         ? QStringLiteral("\"%1\" is no record: %2 at byte %3").arg(path, parse.errorString()).arg(parse.offset)
                         : QStringLiteral("\"%1\" is no record: no list of works").arg(path);
        return read;
    }
    read.state = ReadState::Read;
    for (const QJsonValue& value : works.toArray()) {
        const QJsonObject o = value.toObject();
        // Absent fields, or fields of another type, turn into empty strings and false. An entry
        // without an id is skipped, and since change() writes back what was read here, it is gone
        // from the file after the next change.
        Entry entry;
        entry.work.id = o.value(QStringLiteral("id")).toString();
        entry.work.owner = o.value(QStringLiteral("owner")).toString();
        entry.work.pictureName = o.value(QStringLiteral("picture")).toString();
        entry.listedName = o.value(QStringLiteral("name")).toString();
        entry.madeForWork = o.value(QStringLiteral("made")).toBool();
        if (entry.work.isNull())
            continue;
        const QString scene = o.value(QStringLiteral("scene")).toString();
        if (!scene.isEmpty()) {
            // Only a whole path names a house.
            if (!QDir::isAbsolutePath(scene))
                continue;
            entry.sceneFile = cleanAbsolute(scene);
        } else {
            // An earlier version's entry: a folder of the library, by name.
            // A name that would lead out of the library is never used.
            const QString folder = o.value(QStringLiteral("folder")).toString();
            // The name is joined to the library path below, so it has to be a single file name;
            // with no library there is nothing to join it to.
            if (!ZelPlatform::isPlainFileName(folder.toStdString()) || m_library.isEmpty())
                continue;
            const QString place = libraryHouseFolder(m_library, folder);
            entry.sceneFile = houseSceneFileIn(place, folder);
            // A folder without a scene file is still the work's copy (a
            // deletion finds it; an open says the house's file is missing).
            if (entry.sceneFile.isEmpty())
                entry.sceneFile = place + QLatin1Char('/') + sceneFileOfHouse(folder);
        }
        read.entries.push_back(entry);
    }
    return read;
}

// Although const, this can rename the file on disk and call the set-aside handler, since every
// question passes through here.
QVector<LocalWorkRecord::Entry> LocalWorkRecord::current() const
{
    Read read = readFile(m_file);
    if (read.state == ReadState::Damaged) {
        // The result is not needed: the second read shows what is there now, be it nothing, a
        // record another program wrote meanwhile, or the same damaged file.
        setAside(nullptr);
        read = readFile(m_file);
    }
    // A record that cannot be read (or was not set aside) knows no work.
    return read.state == ReadState::Read ? read.entries : QVector<Entry>();
}

// Takes the record's lock itself, so a caller must not hold it: a second QLockFile on the same
// file would wait out kLockWaitMs and fail. True means that no damaged record is in the way any
// more, whether or not this call moved it.
bool LocalWorkRecord::setAside(QString* error) const
{
    // The lock is a file of its own because the record is replaced by renames and could not carry
    // a lock across them.
    QLockFile lock(m_file + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs)) {
        if (error)
            *error = QStringLiteral("the record \"%1\" is held by another program").arg(m_file);
        return false;
    }
    // Another program may have set it aside, or written a whole record,
    // meanwhile.
    const Read read = readFile(m_file);
    if (read.state != ReadState::Damaged)
        return true;
    // The stamp runs from year down to second, so the sort by name in keptAside follows the clock.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = m_file + QLatin1String(kAsideMark) + stamp;
    // rename replaces an existing target without asking, so a free name is sought first: a second
    // damaged record within the same second gets "-2" after the stamp, the next "-3".
    for (int n = 2; QFileInfo::exists(aside) && n < 1000; ++n)
        aside = m_file + QLatin1String(kAsideMark) + stamp + QStringLiteral("-%1").arg(n);
    if (::rename(QFile::encodeName(m_file).constData(), QFile::encodeName(aside).constData()) != 0) {
        if (error)
            *error = QStringLiteral("%1; it cannot be kept aside as \"%2\": %3")
                         .arg(read.error, aside, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The lock is still held while the handler runs. A handler that changes this record would wait
    // kLockWaitMs and get Busy.
    if (m_setAsideTold)
        m_setAsideTold(aside);
    return true;
}

// Looks in the folder itself and not at anything this object remembers, so it also finds files set
// aside in earlier runs. The last name in the sorted list is the one with the latest stamp.
QString LocalWorkRecord::keptAside() const
{
    const QFileInfo record(m_file);
    const QStringList aside =
        record.dir().entryList(QStringList{record.fileName() + QLatin1String(kAsideMark) + QLatin1Char('*')},
                               QDir::Files | QDir::Hidden, QDir::Name);
    return aside.isEmpty() ? QString() : record.dir().filePath(aside.last());
}

// Returns false in every case, so that a change can note the reason, fill `error` (which may be
// null) and leave in one statement.
bool LocalWorkRecord::fail(Failure failure, const QString& why, QString* error)
{
    m_failure = failure;
    if (error)
        *error = why;
    return false;
}

// Writes the whole path under "scene" for each entry, so an entry read by its "folder" name is in
// the new form after the first change. The keys must match those in readFile.
QByteArray LocalWorkRecord::text(const QVector<Entry>& entries) const
{
    QJsonArray works;
    for (const Entry& e : entries)
        works.append(QJsonObject{{QStringLiteral("scene"), e.sceneFile},
                                 {QStringLiteral("id"), e.work.id},
                                 {QStringLiteral("owner"), e.work.owner},
                                 {QStringLiteral("picture"), e.work.pictureName},
                                 {QStringLiteral("name"), e.listedName},
                                 {QStringLiteral("made"), e.madeForWork}});
    return QJsonDocument(QJsonObject{{QStringLiteral("works"), works}}).toJson();
}

// The one way a record gets written. `edit` runs at most once, under the lock, on the list just
// read from disk, so it must not rely on entries seen earlier. The lock goes when the function
// returns, after the new file is in place or the attempt has failed.
bool LocalWorkRecord::change(const std::function<void(QVector<Entry>&)>& edit, QString* error)
{
    m_failure = Failure::None;
    // The result is not checked: if the folder cannot be made, taking the lock fails in it and
    // gives the reason.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QLockFile lock(m_file + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    // Cleared so that a value found after tryLock comes from that call and not from older work.
    errno = 0;
    if (!lock.tryLock(kLockWaitMs)) {
        // Saved at once, because the calls that build the message may change errno.
        const int why = errno;
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            return fail(Failure::Busy, QStringLiteral("the record \"%1\" is held by another program").arg(m_file), error);
        case QLockFile::PermissionError:
            return fail(Failure::NotWritable,
                        QStringLiteral("cannot lock the record \"%1\": the folder cannot be written").arg(m_file), error);
        default:
            // Errors QLockFile does not name are sorted by errno: ENOSPC while the lock file is
            // created becomes NoSpace, and no errno at all becomes Other.
            return fail(why ? failureOf(why) : Failure::Other,
                        QStringLiteral("cannot lock the record \"%1\": %2")
                            .arg(m_file, why ? QString::fromLocal8Bit(std::strerror(why)) : QStringLiteral("unknown error")),
                        error);
        }
    }
    // The record as it is now: what another program wrote meanwhile stays.
    Read now = readFile(m_file);
    if (now.state == ReadState::Damaged) {
        // Kept aside, never written over.
        QString why;
        // setAside takes the same lock, so it has to be let go here. Another program can write in
        // the gap, which is why the record is read once more after the lock is back.
        lock.unlock();
        if (!setAside(&why))
            return fail(Failure::Unreadable, why, error);
        if (!lock.tryLock(kLockWaitMs))
            return fail(Failure::Busy, QStringLiteral("the record \"%1\" is held by another program").arg(m_file), error);
        now = readFile(m_file);
    }
    // Missing passes: the list is then empty and the write below creates the record.
    if (now.state == ReadState::CannotOpen || now.state == ReadState::Damaged)
        return fail(Failure::Unreadable, now.error, error);
    QVector<Entry> entries = now.entries;
    edit(entries);

    // A record made read-only is left as it is (the rename below would
    // replace it whatever its mode says).
    const QByteArray path = QFile::encodeName(m_file);
    // Kept for later: it also decides whether the new file needs its mode set.
    const bool exists = QFileInfo::exists(m_file);
    if (exists && ::access(path.constData(), W_OK) != 0)
        return fail(failureOf(errno), QStringLiteral("the record \"%1\" may not be written: %2")
                                          .arg(m_file, QString::fromLocal8Bit(std::strerror(errno))),
                    error);
    const QByteArray bytes = text(entries);
    ZelCore::AtomicFile out(path.toStdString());
    const int fd = out.create();
    if (fd < 0)
        return fail(failureOf(errno), QString::fromStdString(out.error()), error);
    // Every user of the library reads the record, and whoever may write
    // the library may write it: a new one is readable by all and writable
    // by those the folder lets write (a replaced one keeps its mode).
    if (!exists) {
        // A folder of mode 0775 gives 0775 & 0022 = 0020 and so a record of 0664; 0755 gives 0644
        // and 0777 gives 0666. fchmod is used because it is not cut down by the umask. If stat
        // fails, the file keeps the mode it was created with.
        struct stat folder {};
        if (::stat(QFile::encodeName(QFileInfo(m_file).absolutePath()).constData(), &folder) == 0)
            ::fchmod(fd, 0644 | (folder.st_mode & 0022));
    }
    qint64 written = 0;
    // write may take fewer bytes than asked, so the loop goes on from `written`; a call
    // interrupted by a signal is simply repeated.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno. It is treated as a full disk, since trying again
            // could loop for ever.
            const int why = n < 0 ? errno : ENOSPC;
            return fail(failureOf(why),
                        QStringLiteral("cannot write \"%1\": %2")
                            .arg(QString::fromStdString(out.tempPath()), QString::fromLocal8Bit(std::strerror(why))),
                        error);
        }
        written += n;
    }
    // Until this succeeds the bytes are in the temporary file alone and readers still see the old
    // record.
    if (!out.commit())
        return fail(failureOf(errno), QString::fromStdString(out.error()), error);
    return true;
}

std::optional<LocalWorkRecord::Entry> LocalWorkRecord::entryOf(const ListedWork& work) const
{
    // ListedWork compares id and owner but not pictureName, so a work is found even when its
    // picture name has changed.
    for (const Entry& e : current())
        if (e.work == work)
            return e;
    return std::nullopt;
}

HouseIdentity LocalWorkRecord::houseOf(const ListedWork& work) const
{
    const std::optional<Entry> e = entryOf(work);
    return e ? HouseIdentity::ofSceneFile(e->sceneFile, m_library) : HouseIdentity();
}

std::optional<LocalWorkRecord::Entry> LocalWorkRecord::entryOfHouse(const QString& sceneFile, const QString& owner) const
{
    // An entry may have been stored with an empty owner, and a caller without a user must not
    // match it.
    if (owner.isEmpty())
        return std::nullopt;
    for (const Entry& e : current())
        if (e.work.owner == owner && sameFile(e.sceneFile, sceneFile))
            return e;
    return std::nullopt;
}

// Goes by the folder that directly holds the scene file; a house in a subfolder does not count. A
// work appears for each entry, whoever owns it.
QVector<ListedWork> LocalWorkRecord::worksIn(const QString& folder) const
{
    QVector<ListedWork> works;
    for (const Entry& e : current())
        if (sameFolder(folderOfFile(e.sceneFile), folder))
            works.push_back(e.work);
    return works;
}

QVector<ListedWork> LocalWorkRecord::othersWorksIn(const QString& folder, const QString& owner) const
{
    QVector<ListedWork> works;
    for (const ListedWork& work : worksIn(folder))
        if (work.owner != owner)
            works.push_back(work);
    return works;
}

QVector<LocalWorkRecord::Entry> LocalWorkRecord::entries() const
{
    return current();
}

bool LocalWorkRecord::record(const Entry& entry, QString* error)
{
    // A relative path is refused here because cleanAbsolute would silently complete it with the
    // program's working directory.
    if (entry.work.isNull() || entry.sceneFile.isEmpty() || !QDir::isAbsolutePath(entry.sceneFile))
        return fail(Failure::Other, QStringLiteral("no work, or no whole path of its house"), error);
    return change([&](QVector<Entry>& entries) { recordIn(entries, entry); }, error);
}

bool LocalWorkRecord::forget(const ListedWork& work, QString* error)
{
    // Reset here as well, since the early return below never reaches change() and would leave an
    // older failure showing.
    m_failure = Failure::None;
    // A work with no entry needs no lock and no write, so forgetting it twice succeeds.
    if (!entryOf(work))
        return true;
    return change(
        [&](QVector<Entry>& entries) {
            for (int i = entries.size() - 1; i >= 0; --i)
                if (entries[i].work == work)
                    entries.remove(i);
        },
        error);
}

// Merges first and renames afterwards. If the rename fails the call returns false although the
// entries are already in; a later call finds them known, adds nothing and tries the rename again.
bool LocalWorkRecord::adopt(const QString& userFile, QString* error)
{
    m_failure = Failure::None;
    if (userFile.isEmpty() || sameFile(userFile, m_file))
        return true;
    const Read earlier = readFile(userFile);
    if (earlier.state == ReadState::Missing)
        return true;
    // A damaged user file is reported and left in place; unlike this object's own record it is not
    // set aside.
    if (earlier.state != ReadState::Read)
        return fail(Failure::Unreadable, earlier.error, error);
    const bool merged = change(
        [&](QVector<Entry>& entries) {
            for (const Entry& old : earlier.entries) {
                bool known = false;
                // Tests against the list as it grows, so of two old entries for one house of the
                // same owner the first is taken. Because known ones are left out, recordIn never
                // replaces an entry that is already here.
                for (const Entry& e : entries)
                    known = known || e.work == old.work
                            || (e.work.owner == old.work.owner && sameFile(e.sceneFile, old.sceneFile));
                if (!known)
                    recordIn(entries, old);
            }
        },
        error);
    if (!merged)
        return false;
    // Takes the first free name, ".merged", then ".merged-2", so that a file from an earlier merge
    // is not replaced.
    QString done = userFile + QStringLiteral(".merged");
    for (int n = 2; QFileInfo::exists(done) && n < 1000; ++n)
        done = userFile + QStringLiteral(".merged-%1").arg(n);
    if (::rename(QFile::encodeName(userFile).constData(), QFile::encodeName(done).constData()) != 0)
        return fail(failureOf(errno),
                    QStringLiteral("merged \"%1\", but it cannot be renamed \"%2\": %3")
                        .arg(userFile, done, QString::fromLocal8Bit(std::strerror(errno))),
                    error);
    return true;
}

// Answers from one reading of the record, so the entry and the count of users fit together. The
// tests go from the work to its folder to the other works in it, and the first that fails decides.
LocalWorkRecord::Deletion LocalWorkRecord::mayDelete(const ListedWork& work) const
{
    // `e` points into this list, so it has to live until the end of the function.
    const QVector<Entry> all = current();
    const Entry* e = nullptr;
    for (const Entry& candidate : all)
        if (candidate.work == work)
            e = &candidate;
    if (!e)
        return Deletion::NotRecorded;
    const QString folder = folderOfFile(e->sceneFile);
    // Only a folder of the library the program made for the work: never a
    // folder of the user's own, whatever the record says.
    if (!e->madeForWork || m_library.isEmpty() || !sameFolder(QFileInfo(folder).absolutePath(), m_library))
        return Deletion::NotMadeForWork;
    // The count includes the work's own entry, so 1 means it is alone and 2 or more that another
    // work lies there too. Works of the same owner count as well.
    int users = 0;
    for (const Entry& other : all)
        users += sameFolder(folderOfFile(other.sceneFile), folder) ? 1 : 0;
    return users > 1 ? Deletion::Shared : Deletion::Allowed;
}

// Takes no lock. A file goes when its name marks it as a leftover of this record, it is a regular
// file (lstat does not follow a link), and the process id from its name together with its time
// rules out a writer still at work.
QStringList LocalWorkRecord::sweepLeftovers() const
{
    namespace fs = std::filesystem;
    QStringList removed;
    const QFileInfo record(m_file);
    const std::string target = QFile::encodeName(record.fileName()).toStdString();
    std::error_code error;
    std::vector<fs::path> left;
    // A folder that cannot be listed sets `error` and ends the loop without a word; what was found
    // up to then is still removed.
    for (fs::directory_iterator it(fs::path(QFile::encodeName(record.absolutePath()).toStdString()), error), end;
         !error && it != end; it.increment(error)) {
        long pid = 0;
        struct stat st {};
        if (ZelCore::atomicFileLeftoverOf(target, it->path().filename().native(), &pid)
            && ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)
            && !ZelPlatform::mayStillWrite(pid, st.st_mtime))
            left.push_back(it->path());
    }
    // Removal waits until the listing is over, so the folder does not change under the iterator. A
    // file that cannot be removed, or that is already gone, is left out of the result.
    for (const fs::path& file : left) {
        std::error_code removeError;
        if (fs::remove(file, removeError))
            removed << QFile::decodeName(QByteArray::fromStdString(file.native()));
    }
    return removed;
}

} // namespace Zel
