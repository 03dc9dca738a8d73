// The log window: every message of OGRE's default log, one coloured row each.
// Messages may arrive on any thread; they are queued and moved into the list
// by the 3D view's frame on the GUI thread.
#pragma once

#include <OgreLog.h>

#include <QDialog>
#include <QMutex>
#include <QString>
#include <QVector>

#include <utility>

class QListWidget;

namespace Zel {

// One program-wide queue of (level, text) entries in arrival order.
struct PendingLogLines {
    QMutex lock;
    QVector<std::pair<int, QString>> entries;
};
PendingLogLines& pendingLogLines();

class ZelLogView : public QDialog, public Ogre::LogListener
{
    Q_OBJECT
public:
    explicit ZelLogView(QWidget* parent = nullptr);
    ~ZelLogView() override;

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool maskDebug,
                       const Ogre::String& logName, bool& skipThisMessage) override;

    void attachToOgreLog();
    void flushMessages();

    // Row level of a message: 1 trivial, 2 normal, 3 critical, 4 a
    // non-critical message that is a warning, compiler error or "NORMAL" line.
    static int levelOf(const QString& text, Ogre::LogMessageLevel lml);
    static QString colourOf(int level);

    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
    Ogre::Log* m_attached = nullptr;
};

} // namespace Zel
