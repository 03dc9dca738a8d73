// Which folder of the house library holds this machine's copy of which
// listed work: the record the house library and the save keep, so that a
// work opened again reuses its folder and a deletion, upload or export acts
// on the folder of that one work. Kept in one file of the program's data
// folder for every user of the machine (each entry names its owner), so
// that no user's deletion takes a folder another user's work uses.
//
// Folders are library folder names ("Module/House/<folder>"), each one
// plain name; an entry that is not is dropped when the file is read.
#pragma once

#include "ListedWork.h"

#include <QString>
#include <QVector>

namespace Zel {

class LocalWorkRecord {
public:
    struct Entry {
        QString folder;
        ListedWork work;
        // The program made the folder for this work (a fetch unpacked it
        // there, or a save as created it): it holds nothing else.
        bool madeForWork = false;
    };

    // The record kept in `file` (read at once; a missing file is an empty
    // record).
    explicit LocalWorkRecord(QString file);

    // The record file in the program's data folder `dataFolder`.
    static QString fileIn(const QString& dataFolder);

    // The folder recorded for `work`; empty when none.
    QString folderOf(const ListedWork& work) const;
    // The entry of `work`, null when none.
    const Entry* entryOf(const ListedWork& work) const;
    // The works recorded in `folder`.
    QVector<ListedWork> worksIn(const QString& folder) const;

    // `folder` holds the copy of `work`: any other entry of the work goes;
    // other works recorded in the folder stay (the folder is then shared,
    // and deleting it as one work's copy is refused). `madeForWork` counts
    // only for a folder not recorded before; a folder already recorded
    // keeps whether it was made for its work. Written at once; false with
    // `error` when the file could not be written.
    bool record(const QString& folder, const ListedWork& work, bool madeForWork, QString* error = nullptr);
    // The work's entry goes (its folder was deleted).
    bool forget(const ListedWork& work, QString* error = nullptr);

    // Why the folder of `work` may not be deleted as its copy: empty when it
    // may (recorded for that one work, made for it by the program, and
    // used by no other work of the record).
    enum class Deletion { Allowed, NotRecorded, NotMadeForWork, Shared };
    Deletion mayDelete(const ListedWork& work) const;

    const QVector<Entry>& entries() const { return m_entries; }

private:
    void load();
    bool save(QString* error) const;

    QString m_file;
    QVector<Entry> m_entries;
};

} // namespace Zel
