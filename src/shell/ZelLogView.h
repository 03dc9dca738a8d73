// The log window: every message of OGRE's default log, one coloured row each.
// Messages may arrive on any thread; they are queued and moved into the list
// by the 3D view's frame on the GUI thread. Both the queue and the list keep
// a bounded number of lines: older lines are dropped and counted, so a burst
// of messages can neither exhaust memory nor stall the frame.
#pragma once

#include <OgreLog.h>

#include <QDialog>
#include <QMutex>
#include <QString>
#include <QVector>

#include <utility>

class QLabel;
class QListWidget;

namespace Zel {

// One program-wide queue of (level, text) entries in arrival order.
struct PendingLogLines {
    QMutex lock;
    QVector<std::pair<int, QString>> entries;
    // Entries dropped because the queue was full, not yet reported.
    long long dropped = 0;
};
PendingLogLines& pendingLogLines();

// Row levels, which are also the rows' item types.
enum LogLevel { LogTrivial = 1, LogNormal = 2, LogCritical = 3, LogWarning = 4 };

// Appends one line to the program's log: through OGRE's default log when it
// exists (so it also reaches Ogre.log), else straight into the queue.
void logLine(const QString& text, int level = LogNormal);

class ZelLogView : public QDialog, public Ogre::LogListener
{
    Q_OBJECT
public:
    // Most rows the list keeps; the queue holds at most as many entries.
    static constexpr int kMaxRows = 5000;

    explicit ZelLogView(QWidget* parent = nullptr);
    ~ZelLogView() override;

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool maskDebug,
                       const Ogre::String& logName, bool& skipThisMessage) override;

    void attachToOgreLog();
    void flushMessages();

    // Row level of a message: 1 trivial, 2 normal, 3 critical, 4 a
    // warning, or a non-critical compiler error or "NORMAL" line.
    static int levelOf(const QString& text, Ogre::LogMessageLevel lml);
    static QString colourOf(int level);

    // Shows or hides the rows of each level; rows added later follow too.
    void setLevelsShown(bool debug, bool info, bool error, bool warning);
    bool isLevelShown(int level) const;

    // Selects the first row containing keyword (any case) below the current
    // row, wrapping to the top. Returns the selected row, -1 when none matches.
    int selectNextMatch(const QString& keyword);

    // Lines dropped so far (from the queue and from the list).
    long long droppedLines() const { return m_dropped; }

    QListWidget* list() const { return m_list; }

private:
    void noteDropped(long long count);

    QListWidget* m_list = nullptr;
    QLabel* m_droppedLabel = nullptr;
    Ogre::Log* m_attached = nullptr;
    bool m_shown[5] = {true, true, true, true, true};
    long long m_dropped = 0;
};

} // namespace Zel
