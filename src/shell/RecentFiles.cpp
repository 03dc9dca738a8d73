/*
 * Keeps a list of paths in memory, read from the settings on construction. Adding and removing
 * change only that list; save must be called to store it.
 */
#include "RecentFiles.h"

#include "ZelLogView.h"

#include <QFileInfo>
#include <QSettings>

namespace Zel {

namespace {

const char* const kCountKey = "Recentfiles/count";

QString entryKey(int i)
{
    return QStringLiteral("Recentfiles/entry%1").arg(i);
}

} // namespace

RecentFiles::RecentFiles(QSettings& store) : m_store(store)
{
    load();
}

void RecentFiles::load()
{
    const QString countKey = QString::fromLatin1(kCountKey);
    bool ok = false;
    int count = m_store.value(countKey, 0).toInt(&ok);
    if (!ok || count < 0 || count > kMaxFiles) {
        if (m_store.contains(countKey))
            logLine(QStringLiteral("settings.cfg: the recent-file count \"%1\" is not 0 to %2; at most %2 are read")
                        .arg(m_store.value(countKey).toString())
                        .arg(kMaxFiles),
                    LogWarning);
        // A number out of range is bounded, 9 to 5 and -2 to 0; text that is no number gives 0.
        count = ok ? qBound(0, count, kMaxFiles) : 0;
    }
    m_files.clear();
    for (int i = 0; i < count; ++i) {
        const QString path = m_store.value(entryKey(i)).toString();
        if (!path.isEmpty() && QFileInfo(path).isFile())
            m_files.append(path);
    }
}

void RecentFiles::save()
{
    const int n = qMin(m_files.size(), kMaxFiles);
    m_store.setValue(QString::fromLatin1(kCountKey), n);
    // Older entries beyond n stay in the store, but load never reads past the count.
    for (int i = 0; i < n; ++i)
        m_store.setValue(entryKey(i), m_files.at(i));
    m_store.sync();
}

void RecentFiles::add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Removing first moves a known path to the front instead of listing it twice. The list is not
    // cut here, so it can exceed kMaxFiles.
    m_files.removeAll(path);
    m_files.prepend(path);
}

bool RecentFiles::remove(const QString& path)
{
    return m_files.removeAll(path) > 0;
}

} // namespace Zel
