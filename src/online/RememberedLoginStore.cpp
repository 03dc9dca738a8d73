/*
 * Keeps login records in one file and moves them over from an older location on the first load.
 * Both load and save clear the error state and then go through write, which makes the folder if
 * needed and replaces the file. The old file is removed only after that write succeeds, so a
 * failure leaves the records where they were.
 */
#include "RememberedLoginStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace Zel {

namespace {

const char* const kFileName = "halvorinth.db";

} // namespace

RememberedLoginStore::RememberedLoginStore(QString file, QString oldProgramFolder)
    : m_file(std::move(file)), m_oldProgramFolder(std::move(oldProgramFolder))
{
}

QString RememberedLoginStore::defaultFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QLatin1String(kFileName));
}

QStringList RememberedLoginStore::oldFiles(const QString& programFolder)
{
    const QDir folder(programFolder);
    return {folder.filePath(QStringLiteral("Media/") + QLatin1String(kFileName)),
            folder.filePath(QStringLiteral("media/") + QLatin1String(kFileName))};
}

RememberedLoginList RememberedLoginStore::load()
{
    m_error.clear();
    m_errorNumber = 0;
    // Once the new file exists it wins, even if it holds no records, so a leftover old file cannot
    // bring back deleted logins.
    if (QFileInfo::exists(m_file) || m_oldProgramFolder.isEmpty())
        return readRememberedLoginFile(m_file);
    // The first old file found ends the search, even when it decodes to nothing; a second one is
    // neither read nor removed.
    for (const QString& old : oldFiles(m_oldProgramFolder)) {
        if (!QFileInfo(old).isFile())
            continue;
        const RememberedLoginList records = readRememberedLoginFile(old);
        if (!write(records))
            return records; // the old file stays until the records are safe
        // A failed removal still returns the records. It sets the error text but leaves the error
        // number at 0.
        if (!QFile::remove(old))
            m_error = QStringLiteral("the old file %1 could not be removed").arg(old);
        return records;
    }
    return {};
}

bool RememberedLoginStore::save(const RememberedLoginList& records)
{
    m_error.clear();
    m_errorNumber = 0;
    return write(records);
}

// Does not clear the error fields itself; both callers do so beforehand.
bool RememberedLoginStore::write(const RememberedLoginList& records)
{
    const QFileInfo info(m_file);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        std::error_code made;
        // The error_code overload reports a failure through made instead of throwing, and makes
        // missing parent folders as well.
        std::filesystem::create_directories(QFile::encodeName(folder.absolutePath()).toStdString(), made);
        if (made) {
            m_errorNumber = made.value();
            m_error = QStringLiteral("the folder %1 could not be made: %2")
                          .arg(folder.absolutePath(), QString::fromStdString(made.message()));
            return false;
        }
        // A folder made for the credentials is its owner's alone.
        QFile::setPermissions(folder.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Passing the member lets the writer's system error number reach errorNumber() and the message
    // below.
    if (!writeRememberedLoginFile(m_file, records, &m_errorNumber)) {
        m_error = QStringLiteral("%1 could not be written: %2")
                      .arg(m_file, QString::fromLocal8Bit(std::strerror(m_errorNumber)));
        return false;
    }
    return true;
}

} // namespace Zel
