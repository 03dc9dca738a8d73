#include "LocalWorkRecord.h"

#include "PlainFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <utility>

namespace Zel {

namespace {

bool plain(const QString& name)
{
    return ZelPlatform::isPlainFileName(name.toStdString());
}

} // namespace

LocalWorkRecord::LocalWorkRecord(QString file) : m_file(std::move(file))
{
    load();
}

QString LocalWorkRecord::fileIn(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/listed-works.json");
}

void LocalWorkRecord::load()
{
    m_entries.clear();
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(4 << 20));
    for (const QJsonValue& value : document.object().value(QStringLiteral("works")).toArray()) {
        const QJsonObject o = value.toObject();
        Entry entry;
        entry.folder = o.value(QStringLiteral("folder")).toString();
        entry.work.id = o.value(QStringLiteral("id")).toString();
        entry.work.owner = o.value(QStringLiteral("owner")).toString();
        entry.madeForWork = o.value(QStringLiteral("made")).toBool();
        // A folder name that would lead out of the library is never used.
        if (plain(entry.folder) && !entry.work.isNull())
            m_entries.push_back(entry);
    }
}

bool LocalWorkRecord::save(QString* error) const
{
    QJsonArray works;
    for (const Entry& e : m_entries)
        works.append(QJsonObject{{QStringLiteral("folder"), e.folder},
                                 {QStringLiteral("id"), e.work.id},
                                 {QStringLiteral("owner"), e.work.owner},
                                 {QStringLiteral("made"), e.madeForWork}});
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("works"), works}}).toJson());
        if (file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

const LocalWorkRecord::Entry* LocalWorkRecord::entryOf(const ListedWork& work) const
{
    for (const Entry& e : m_entries)
        if (e.work == work)
            return &e;
    return nullptr;
}

QString LocalWorkRecord::folderOf(const ListedWork& work) const
{
    const Entry* e = entryOf(work);
    return e ? e->folder : QString();
}

QVector<ListedWork> LocalWorkRecord::worksIn(const QString& folder) const
{
    QVector<ListedWork> works;
    for (const Entry& e : m_entries)
        if (e.folder == folder)
            works.push_back(e.work);
    return works;
}

bool LocalWorkRecord::record(const QString& folder, const ListedWork& work, bool madeForWork, QString* error)
{
    if (!plain(folder) || work.isNull()) {
        if (error)
            *error = QStringLiteral("not a library folder or no work");
        return false;
    }
    bool made = madeForWork;
    for (const Entry& e : m_entries)
        if (e.folder == folder)
            made = e.madeForWork;
    for (int i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries[i].work == work)
            m_entries.remove(i);
    m_entries.push_back({folder, work, made});
    return save(error);
}

bool LocalWorkRecord::forget(const ListedWork& work, QString* error)
{
    bool changed = false;
    for (int i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries[i].work == work) {
            m_entries.remove(i);
            changed = true;
        }
    return !changed || save(error);
}

LocalWorkRecord::Deletion LocalWorkRecord::mayDelete(const ListedWork& work) const
{
    const Entry* e = entryOf(work);
    if (!e)
        return Deletion::NotRecorded;
    if (!e->madeForWork)
        return Deletion::NotMadeForWork;
    if (worksIn(e->folder).size() > 1)
        return Deletion::Shared;
    return Deletion::Allowed;
}

} // namespace Zel
