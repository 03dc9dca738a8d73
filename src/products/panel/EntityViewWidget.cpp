#include "EntityViewWidget.h"

#include <QImage>
#include <QListWidget>
#include <QMutexLocker>
#include <QVBoxLayout>

namespace Zel {

EntityViewWidget::EntityViewWidget(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QString::fromUtf8("产品列表"));
    m_items = new QListWidget(this);
    m_items->setViewMode(QListView::IconMode);
    m_items->setIconSize(QSize(128, 128));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_items);
}

EntityViewWidget::~EntityViewWidget()
{
    QMutexLocker lock(&m_queueLock);
    qDeleteAll(m_thumbQueue);
    m_thumbQueue.clear();
}

int EntityViewWidget::itemCount() const
{
    return m_items->count();
}

void EntityViewWidget::setItemIcon(int index, const QPixmap& pixmap)
{
    if (QListWidgetItem* item = m_items->item(index))
        item->setIcon(QIcon(pixmap));
}

} // namespace Zel
