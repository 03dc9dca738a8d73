// Which house on this machine is the copy of which listed work: the record
// the house library and the save keep, so that a work is known as itself
// however its house is opened (from the house library, the open dialog or
// the recent files), a work opened again from the library opens that house,
// and a deletion, upload or export acts on that one house. A house is kept
// by its scene file, wherever it lies (a folder of the library or one of
// the user's own); the record is one file of the program's data folder for
// every user of the machine (each entry names its owner), so that no user's
// deletion takes a folder another user's work uses.
//
// An earlier version kept library folder names ("folder": "DemoHouse"):
// such an entry is read as the scene file the folder holds and written back
// in the present form.
#pragma once

#include "HouseIdentity.h"
#include "ListedWork.h"

#include <QString>
#include <QVector>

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

    // The record kept in `file` (read at once; a missing file is an empty
    // record). `library` is the program's house library: an entry of an
    // earlier version names a folder of it, and only a folder of it is ever
    // deleted as a work's copy.
    LocalWorkRecord(QString file, QString library);

    // The record file in the program's data folder `dataFolder`.
    static QString fileIn(const QString& dataFolder);

    // The entry of `work`, null when none.
    const Entry* entryOf(const ListedWork& work) const;
    // The house recorded as the copy of `work` (null when none).
    HouseIdentity houseOf(const ListedWork& work) const;
    // The entry of `owner`'s work whose copy is the scene file `sceneFile`
    // (the same file, also when one of the two paths goes through a link);
    // null when that house is no listed work of `owner`.
    const Entry* entryOfHouse(const QString& sceneFile, const QString& owner) const;
    // The works whose copies lie in the folder `folder`.
    QVector<ListedWork> worksIn(const QString& folder) const;

    // `entry.sceneFile` is the copy of `entry.work`: any other entry of the
    // work goes, and any other work of the same owner recorded for that
    // scene file (a house is one work of a user); other users' works
    // recorded in the folder stay (the folder is then shared, and deleting
    // it as one work's copy is refused). `madeForWork` counts only for a
    // folder not recorded before; a folder already recorded keeps whether
    // it was made for its work. Written at once; false with `error` when the
    // file could not be written.
    bool record(const Entry& entry, QString* error = nullptr);
    // The work's entry goes (its copy was deleted).
    bool forget(const ListedWork& work, QString* error = nullptr);

    // Why the folder of `work`'s copy may not be deleted as that copy:
    // Allowed when it may (recorded for that one work, made for it by the
    // program as a folder of the library, and used by no other work of the
    // record).
    enum class Deletion { Allowed, NotRecorded, NotMadeForWork, Shared };
    Deletion mayDelete(const ListedWork& work) const;

    const QVector<Entry>& entries() const { return m_entries; }

private:
    void load();
    bool save(QString* error) const;

    QString m_file;
    QString m_library;
    QVector<Entry> m_entries;
};

} // namespace Zel
