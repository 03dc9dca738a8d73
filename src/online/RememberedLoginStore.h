// Where the remembered logins live: halvorinth.db in the user's own data
// folder (QStandardPaths' application data location), readable by its owner
// only. A file that an earlier version kept in the program folder
// (Media/halvorinth.db, or media/ where that folder was made) is read once
// and moved there. The file's format is RememberedLogins.h's.
#pragma once

#include "RememberedLogins.h"

#include <QString>
#include <QStringList>

namespace Zel {

class RememberedLoginStore {
public:
    // The records live in `file`; `oldProgramFolder`, when not empty, is
    // where a file of an earlier version may still be.
    explicit RememberedLoginStore(QString file, QString oldProgramFolder = QString());

    // <application data location>/halvorinth.db.
    static QString defaultFile();
    // The places an earlier version kept the file in a program folder.
    static QStringList oldFiles(const QString& programFolder);

    const QString& file() const { return m_file; }

    // The records. When `file` does not exist yet, an old file's records
    // are taken instead and written to `file`; the old file goes once they
    // are there (it stays when they could not be written: see error()).
    RememberedLoginList load();
    // Replaces the file's records (its folder made, owner-only, when
    // missing). False when they could not be written; error() says why.
    bool save(const RememberedLoginList& records);

    // Why the last load or save could not write, or could not remove the old
    // file; empty when all went well.
    const QString& error() const { return m_error; }
    // The system's error number of that failure (0: none; WriteFailure.h
    // words it for the user).
    int errorNumber() const { return m_errorNumber; }

private:
    bool write(const RememberedLoginList& records);

    QString m_file;
    QString m_oldProgramFolder;
    QString m_error;
    int m_errorNumber = 0;
};

} // namespace Zel
