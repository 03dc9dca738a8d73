/*
 * Collects log lines from OGRE and from the shell and shows them as coloured rows. Both routes end
 * in enqueue, which fills a shared queue under its lock; flushMessages later takes the whole queue
 * and builds the rows on the GUI thread. A line sent through OGRE comes back by way of
 * messageLogged, so it reaches the queue only once attachToOgreLog has registered the view. The
 * queue does not belong to the view, so lines queued directly wait there until a view flushes
 * them.
 */
#include "ZelLogView.h"

#include <OgreLogManager.h>

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Zel {

PendingLogLines& pendingLogLines()
{
    // Built on the first call, so lines can be queued before a log window exists.
    static PendingLogLines queue;
    return queue;
}

namespace {

void enqueue(int level, const QString& text)
{
    PendingLogLines& queue = pendingLogLines();
    QMutexLocker lock(&queue.lock);
    // A full queue of 5000 entries loses its oldest 2500, and the append below leaves 2501.
    if (queue.entries.size() >= ZelLogView::kMaxRows) {
        // Drop the older half at once, so a burst costs one move per
        // kMaxRows / 2 lines instead of one per line.
        const int drop = queue.entries.size() - ZelLogView::kMaxRows / 2;
        queue.entries.erase(queue.entries.begin(), queue.entries.begin() + drop);
        queue.dropped += drop;
    }
    queue.entries.append(std::make_pair(level, text));
}

} // namespace

// Takes one route or the other, since a line given to both would show twice. By way of OGRE the
// level is worked out again in levelOf, so a normal line containing "WARNING" ends up as a
// warning; a line queued directly keeps its level.
void logLine(const QString& text, int level)
{
    if (Ogre::LogManager* manager = Ogre::LogManager::getSingletonPtr()) {
        if (manager->getDefaultLog()) {
            const Ogre::LogMessageLevel lml = level == LogCritical ? Ogre::LML_CRITICAL
                : level == LogWarning                              ? Ogre::LML_WARNING
                : level == LogTrivial                              ? Ogre::LML_TRIVIAL
                                                                   : Ogre::LML_NORMAL;
            manager->logMessage(text.toStdString(), lml);
            return;
        }
    }
    enqueue(level, text);
}

ZelLogView::ZelLogView(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("日志信息"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("logWidget"));
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setWordWrap(true);
    // Wrapped rows differ in height, so the list must not assume one size for all.
    m_list->setUniformItemSizes(false);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_list->setStyleSheet(QStringLiteral("QListWidget#logWidget { background: black;  color: white }"));
    auto* tabs = new QTabWidget;
    tabs->addTab(m_list, QString::fromUtf8("日志"));
    m_droppedLabel = new QLabel;
    m_droppedLabel->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(m_droppedLabel);
}

// The stored log is touched only while it is still OGRE's default log; otherwise it may already be
// destroyed and the pointer must not be followed.
ZelLogView::~ZelLogView()
{
    Ogre::LogManager* manager = Ogre::LogManager::getSingletonPtr();
    if (m_attached && manager && manager->getDefaultLog() == m_attached)
        m_attached->removeListener(this);
}

// Can be called repeatedly: it returns while there is no default log and when the view is already
// registered with it, so a message is not queued twice.
void ZelLogView::attachToOgreLog()
{
    Ogre::LogManager* manager = Ogre::LogManager::getSingletonPtr();
    if (!manager || !manager->getDefaultLog() || m_attached == manager->getDefaultLog())
        return;
    m_attached = manager->getDefaultLog();
    m_attached->addListener(this);
}

int ZelLogView::levelOf(const QString& text, Ogre::LogMessageLevel lml)
{
    switch (lml) {
    case Ogre::LML_CRITICAL:
        return LogCritical;
    case Ogre::LML_WARNING:
        return LogWarning;
    default:
        break;
    }
    // The text is searched only when OGRE's level has not decided, and upper and lower case count:
    // a trivial "WARNING: x" gives 4, a normal "Warning: x" stays 2.
    if (text.contains(QLatin1String("WARNING")) || text.contains(QLatin1String("Compiler error"))
        || text.contains(QLatin1String("NORMAL")))
        return LogWarning;
    return lml == Ogre::LML_TRIVIAL ? LogTrivial : LogNormal;
}

QString ZelLogView::colourOf(int level)
{
    switch (level) {
    case LogTrivial:
    case LogNormal:
        return QStringLiteral("#C0C0C0");
    case LogCritical:
        return QStringLiteral("#EE1100");
    case LogWarning:
        return QStringLiteral("#FFCC00");
    default:
        return QString();
    }
}

// Runs on the logging thread, so it touches the queue and no widget.
void ZelLogView::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool, const Ogre::String&,
                               bool&)
{
    const QString text = QString::fromStdString(message);
    enqueue(levelOf(text, lml), text);
}

void ZelLogView::noteDropped(long long count)
{
    if (count <= 0)
        return;
    m_dropped += count;
    m_droppedLabel->setText(QStringLiteral("%1 older lines dropped").arg(m_dropped));
    m_droppedLabel->show();
}

void ZelLogView::flushMessages()
{
    QVector<std::pair<int, QString>> taken;
    long long droppedInQueue = 0;
    {
        PendingLogLines& queue = pendingLogLines();
        QMutexLocker lock(&queue.lock);
        // The swap keeps the lock short; rows are built after it is released. The drop count is
        // read and zeroed under the same lock, so each drop is reported once.
        taken.swap(queue.entries);
        droppedInQueue = queue.dropped;
        queue.dropped = 0;
    }
    if (taken.isEmpty() && droppedInQueue == 0)
        return;
    // Only the newest kMaxRows entries can stay in the list.
    const int skip = qMax(0, taken.size() - kMaxRows);
    // With 4800 rows and 300 new entries, overflow is 100, and that many rows leave the top.
    // takeItem gives up ownership, hence the delete.
    const int overflow = m_list->count() + (taken.size() - skip) - kMaxRows;
    if (overflow > 0) {
        m_list->setUpdatesEnabled(false);
        for (int i = 0; i < overflow; ++i)
            delete m_list->takeItem(0);
        m_list->setUpdatesEnabled(true);
    }
    noteDropped(droppedInQueue + skip + qMax(0, overflow));
    for (int i = skip; i < taken.size(); ++i) {
        const auto& entry = taken[i];
        // The level is kept as the item's type, which setLevelsShown reads back.
        auto* item = new QListWidgetItem(entry.second, nullptr, entry.first);
        const QString colour = colourOf(entry.first);
        if (!colour.isEmpty())
            item->setForeground(QColor(colour));
        m_list->addItem(item);
        // Hiding works only on an item that is already in a list, so it follows addItem.
        if (!isLevelShown(entry.first))
            item->setHidden(true);
    }
    if (!taken.isEmpty())
        m_list->scrollToBottom();
}

bool ZelLogView::isLevelShown(int level) const
{
    // The range tests come first and keep the index inside m_shown; rows of an unknown level are
    // shown.
    return level < 1 || level > 4 || m_shown[level];
}

void ZelLogView::setLevelsShown(bool debug, bool info, bool error, bool warning)
{
    m_shown[LogTrivial] = debug;
    m_shown[LogNormal] = info;
    m_shown[LogCritical] = error;
    m_shown[LogWarning] = warning;
    // Hidden rows stay in the list: they count towards kMaxRows and reappear when their level is
    // switched on again.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const int type = item->type();
        if (type >= LogTrivial && type <= LogWarning)
            item->setHidden(!m_shown[type]);
    }
}

int ZelLogView::selectNextMatch(const QString& keyword)
{
    if (keyword.isEmpty())
        return -1;
    const QList<QListWidgetItem*> found = m_list->findItems(keyword, Qt::MatchContains);
    if (found.isEmpty())
        return -1;
    const int current = m_list->currentRow();
    QListWidgetItem* chosen = found.first();
    // Matches come in row order. With matches on rows 2, 7 and 9 and row 7 current, row 9 is
    // chosen, and the next call wraps to row 2. Without a current row the index is -1, so the
    // first match wins.
    for (QListWidgetItem* item : found) {
        if (m_list->row(item) > current) {
            chosen = item;
            break;
        }
    }
    m_list->setCurrentItem(chosen, QItemSelectionModel::ClearAndSelect);
    m_list->scrollToItem(chosen);
    return m_list->row(chosen);
}

} // namespace Zel
