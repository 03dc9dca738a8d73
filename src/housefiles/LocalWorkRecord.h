// Which house on this computer is the copy of which listed work: the record
// the house library and the save keep, so that a work is known as itself
// however its house is opened (from the house library, the open dialog or
// the recent files), a work opened again from the library opens that house,
// and a deletion, upload or export acts on that one house. A house is kept
// by its scene file, wherever it lies (a folder of the library or one of
// the user's own).
//
// The record is one file for every user of the computer, kept in the house
// library ("<program>/Module/House/listed-works.json", fileOf), where the
// copies the program makes for works lie, for every user alike: each entry
// names the work's owner, so that no user's deletion takes a folder another
// user's work is recorded in, and a house that is another user's copy is
// known as such. Every question reads the file as it is then, and every
// change is made under a lock to the record as it is on disk at that moment
// and written whole (ZelAtomicFile: a temporary file, checked writes and
// flush, a rename): two programs on the computer (two users, or two copies
// of the program on one home) never drop each other's entries, and a write
// that fails (a full disk, a folder that cannot be written) leaves the old
// record as it was and says so.
//
// A record file that cannot be read as a record (cut short, garbage) is
// kept aside, renamed "listed-works.json.unreadable-<time>" and never
// overwritten, and the record starts afresh; the program that found it
// tells the user once (setAsideHandler).
//
// Entries of earlier versions are read too: library folder names
// ("folder": "DemoHouse"), read as the scene file the folder holds and
// written back in the present form; and a record an earlier version kept
// for one user in that user's data folder is merged in once (adopt).
#pragma once

#include "HouseIdentity.h"
#include "ListedWork.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace Zel {

class LocalWorkRecord {
public:
    struct Entry {
        // The copy's scene file, absolute.
        QString sceneFile;
        ListedWork work;
        // The name the work is listed under on the service (its title here).
        QString listedName;
        // The program made the copy's folder for this work (a fetch unpacked
        // it there, or a save as created it): it holds nothing else.
        bool madeForWork = false;
    };

    // Why a change of the record was not written.
    enum class Failure {
        None,
        NoSpace,     // the disk (or the user's quota) is full
        NotWritable, // the folder or the file may not be written
        Busy,        // another program held the record too long
        Unreadable,  // the record there could not be read: it is not written over
        Other,
    };

    // The record kept in `file`. `library` is the program's house library:
    // an entry of an earlier version names a folder of it, and only a folder
    // of it is ever deleted as a work's copy. Nothing is read until asked.
    LocalWorkRecord(QString file, QString library);

    // The record of the house library `library`: the file in it.
    static QString fileOf(const QString& library);
    // Where an earlier version kept one user's record: the user's data
    // folder `dataFolder`.
    static QString userFileIn(const QString& dataFolder);

    // ---- Questions (each reads the record as it is now) --------------------------
    // The entry of `work`, none when there is none.
    std::optional<Entry> entryOf(const ListedWork& work) const;
    // The house recorded as the copy of `work` (null when none).
    HouseIdentity houseOf(const ListedWork& work) const;
    // The entry of `owner`'s work whose copy is the scene file `sceneFile`
    // (the same file, also when one of the two paths goes through a link);
    // none when that house is no listed work of `owner`.
    std::optional<Entry> entryOfHouse(const QString& sceneFile, const QString& owner) const;
    // The works whose copies lie in the folder `folder`, of every user.
    QVector<ListedWork> worksIn(const QString& folder) const;
    // The works of users other than `owner` whose copies lie in `folder`.
    QVector<ListedWork> othersWorksIn(const QString& folder, const QString& owner) const;

    // Whether the folder of `work`'s copy may be deleted or replaced as that
    // copy: Allowed when it may (recorded for that one work, made for it by
    // the program as a folder of the library, and used by no other work of
    // any user). NotMadeForWork: the folder is the user's own (or was there
    // before the work); Shared: other works are recorded in it.
    enum class Deletion { Allowed, NotRecorded, NotMadeForWork, Shared };
    Deletion mayDelete(const ListedWork& work) const;

    QVector<Entry> entries() const;

    // ---- Changes (each made to the record on disk, under its lock) -------------
    // `entry.sceneFile` is the copy of `entry.work`: any other entry of the
    // work goes, and any other work of the same owner recorded for that
    // scene file (a house is one work of a user); other users' works
    // recorded in the folder stay (the folder is then shared, and deleting
    // it as one work's copy is refused). `madeForWork` counts only for a
    // folder not recorded before; a folder already recorded keeps whether
    // it was made for its work. False with `error` (and lastFailure()) when
    // the record was not written: it is then as it was.
    bool record(const Entry& entry, QString* error = nullptr);
    // The work's entry goes (its copy was deleted).
    bool forget(const ListedWork& work, QString* error = nullptr);
    // Merges the record an earlier version kept for one user in `userFile`
    // (a work already recorded here keeps its entry) and renames that file
    // "<file>.merged", so that it is merged once. True when there was
    // none, or it was merged; a file that cannot be read stays as it is.
    bool adopt(const QString& userFile, QString* error = nullptr);
    // Why the last change failed (None after one that was written).
    Failure lastFailure() const { return m_failure; }

    // ---- What programs cut short left ---------------------------------------------
    // Removes the temporary files of writes of the record whose writer is
    // gone (a program killed while it wrote); gives the files removed.
    QStringList sweepLeftovers() const;
    // Told with the name of the file a record that could not be read was
    // renamed to, once, when this object set it aside.
    void setAsideHandler(std::function<void(const QString& keptAs)> told) { m_setAsideTold = std::move(told); }
    // The newest record kept aside beside this one because it could not be
    // read (by this program or another, at any time): the works recorded in
    // it are not known. Empty when there is none.
    QString keptAside() const;

    const QString& file() const { return m_file; }

private:
    enum class ReadState { Missing, Read, CannotOpen, Damaged };
    struct Read {
        ReadState state = ReadState::Missing;
        QVector<Entry> entries;
        QString error;
    };
    Read readFile(const QString& file) const;
    // The record as it is on disk now; a damaged one is set aside first.
    QVector<Entry> current() const;
    // Renames a damaged record aside (under the lock the caller holds, or
    // takes one); false when it could not.
    bool setAside(QString* error) const;
    bool change(const std::function<void(QVector<Entry>&)>& edit, QString* error);
    bool fail(Failure failure, const QString& why, QString* error);
    QByteArray text(const QVector<Entry>& entries) const;

    QString m_file;
    QString m_library;
    Failure m_failure = Failure::None;
    std::function<void(const QString&)> m_setAsideTold;
};

} // namespace Zel
