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

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The same file, also when one of the two paths goes through a link.
bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (cleanAbsolute(a) == cleanAbsolute(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QString folderOfFile(const QString& sceneFile)
{
    return QFileInfo(sceneFile).absolutePath();
}

bool sameFolder(const QString& a, const QString& b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

LocalWorkRecord::LocalWorkRecord(QString file, QString library) : m_file(std::move(file)), m_library(std::move(library))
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
            if (!ZelPlatform::isPlainFileName(folder.toStdString()) || m_library.isEmpty())
                continue;
            const QString place = libraryHouseFolder(m_library, folder);
            entry.sceneFile = houseSceneFileIn(place, folder);
            // A folder without a scene file is still the work's copy (a
            // deletion finds it; an open says the house's file is missing).
            if (entry.sceneFile.isEmpty())
                entry.sceneFile = place + QLatin1Char('/') + folder + QStringLiteral(".osm");
        }
        m_entries.push_back(entry);
    }
}

bool LocalWorkRecord::save(QString* error) const
{
    QJsonArray works;
    for (const Entry& e : m_entries)
        works.append(QJsonObject{{QStringLiteral("scene"), e.sceneFile},
                                 {QStringLiteral("id"), e.work.id},
                                 {QStringLiteral("owner"), e.work.owner},
                                 {QStringLiteral("picture"), e.work.pictureName},
                                 {QStringLiteral("name"), e.listedName},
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

HouseIdentity LocalWorkRecord::houseOf(const ListedWork& work) const
{
    const Entry* e = entryOf(work);
    return e ? HouseIdentity::ofSceneFile(e->sceneFile, m_library) : HouseIdentity();
}

const LocalWorkRecord::Entry* LocalWorkRecord::entryOfHouse(const QString& sceneFile, const QString& owner) const
{
    if (owner.isEmpty())
        return nullptr;
    for (const Entry& e : m_entries)
        if (e.work.owner == owner && sameFile(e.sceneFile, sceneFile))
            return &e;
    return nullptr;
}

QVector<ListedWork> LocalWorkRecord::worksIn(const QString& folder) const
{
    QVector<ListedWork> works;
    for (const Entry& e : m_entries)
        if (sameFolder(folderOfFile(e.sceneFile), folder))
            works.push_back(e.work);
    return works;
}

bool LocalWorkRecord::record(const Entry& entry, QString* error)
{
    if (entry.work.isNull() || entry.sceneFile.isEmpty() || !QDir::isAbsolutePath(entry.sceneFile)) {
        if (error)
            *error = QStringLiteral("no work, or no whole path of its house");
        return false;
    }
    Entry kept = entry;
    kept.sceneFile = cleanAbsolute(entry.sceneFile);
    const QString folder = folderOfFile(kept.sceneFile);
    for (const Entry& e : m_entries)
        if (sameFolder(folderOfFile(e.sceneFile), folder))
            kept.madeForWork = e.madeForWork;
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        const Entry& e = m_entries[i];
        if (e.work == kept.work || (e.work.owner == kept.work.owner && sameFile(e.sceneFile, kept.sceneFile)))
            m_entries.remove(i);
    }
    m_entries.push_back(kept);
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
    const QString folder = folderOfFile(e->sceneFile);
    // Only a folder of the library the program made for the work: never a
    // folder of the user's own, whatever the record says.
    if (!e->madeForWork || m_library.isEmpty() || !sameFolder(QFileInfo(folder).absolutePath(), m_library))
        return Deletion::NotMadeForWork;
    if (worksIn(folder).size() > 1)
        return Deletion::Shared;
    return Deletion::Allowed;
}

} // namespace Zel
