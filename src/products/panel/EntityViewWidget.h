// The product panel. What the 3D view's frame uses of it: the thumbnail
// queue filled by the panel's loader thread, the list of items that receive
// the thumbnails, and the panel's flags.
#pragma once

#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QWidget>

class QImage;
class QListWidget;

namespace Zel {

class EntityViewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EntityViewWidget(QWidget* parent = nullptr);
    ~EntityViewWidget() override;

    int itemCount() const;
    void setItemIcon(int index, const QPixmap& pixmap);

    // Thumbnail hand-over (guarded by m_queueLock; the items by m_listLock).
    QList<QImage*> m_thumbQueue;
    QMutex m_queueLock;
    QMutex m_listLock;
    int m_thumbCursor = 0;
    bool m_categoryMenuShown = false;
    bool m_dragUnderWay = false;

private:
    QListWidget* m_items = nullptr;
};

} // namespace Zel
