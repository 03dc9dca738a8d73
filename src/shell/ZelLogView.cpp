#include "ZelLogView.h"

#include <OgreLogManager.h>

#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Zel {

PendingLogLines& pendingLogLines()
{
    static PendingLogLines queue;
    return queue;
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
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_list->setStyleSheet(QStringLiteral("QListWidget#logWidget { background: black;  color: white }"));
    auto* tabs = new QTabWidget;
    tabs->addTab(m_list, QString::fromUtf8("日志"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
}

ZelLogView::~ZelLogView()
{
    Ogre::LogManager* manager = Ogre::LogManager::getSingletonPtr();
    if (m_attached && manager && manager->getDefaultLog() == m_attached)
        m_attached->removeListener(this);
}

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
    int level = 2;
    if (lml == Ogre::LML_TRIVIAL)
        level = 1;
    else if (lml == Ogre::LML_CRITICAL)
        level = 3;
    if (level != 3
        && (text.contains(QLatin1String("WARNING")) || text.contains(QLatin1String("Compiler error"))
            || text.contains(QLatin1String("NORMAL"))))
        level = 4;
    return level;
}

QString ZelLogView::colourOf(int level)
{
    switch (level) {
    case 1:
    case 2:
        return QStringLiteral("#C0C0C0");
    case 3:
        return QStringLiteral("#EE1100");
    case 4:
        return QStringLiteral("#FFCC00");
    default:
        return QString();
    }
}

void ZelLogView::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml, bool, const Ogre::String&,
                               bool&)
{
    const QString text = QString::fromStdString(message);
    const int level = levelOf(text, lml);
    PendingLogLines& queue = pendingLogLines();
    QMutexLocker lock(&queue.lock);
    queue.entries.append(std::make_pair(level, text));
}

void ZelLogView::flushMessages()
{
    QVector<std::pair<int, QString>> taken;
    {
        PendingLogLines& queue = pendingLogLines();
        QMutexLocker lock(&queue.lock);
        taken.swap(queue.entries);
    }
    for (const auto& entry : taken) {
        auto* item = new QListWidgetItem(entry.second, nullptr, entry.first);
        m_list->addItem(item);
        const QString colour = colourOf(entry.first);
        if (!colour.isEmpty())
            item->setForeground(QColor(colour));
    }
    if (!taken.isEmpty())
        m_list->scrollToBottom();
}

} // namespace Zel
