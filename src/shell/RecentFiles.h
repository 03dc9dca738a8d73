// The recent scene files of the File menu, newest first, kept in the
// program's settings store ("settings.cfg": "Recentfiles/count" and
// "Recentfiles/entry<i>").
#pragma once

#include <QStringList>

class QSettings;

namespace Zel {

class RecentFiles {
public:
    // Most recent files kept.
    static constexpr int kMaxFiles = 5;

    // Reads the list from store, which outlives it.
    explicit RecentFiles(QSettings& store);
    RecentFiles(const RecentFiles&) = delete;
    RecentFiles& operator=(const RecentFiles&) = delete;

    // Reads the stored list again; entries that are no longer files are left
    // out, a count out of range is bounded and logged.
    void load();
    // Writes the newest kMaxFiles entries to the store.
    void save();
    // Puts path first (once); an empty path is ignored.
    void add(const QString& path);
    // Drops path from the list; true when it was there.
    bool remove(const QString& path);
    const QStringList& files() const { return m_files; }

private:
    QSettings& m_store;
    QStringList m_files;
};

} // namespace Zel
