#include "SceneTreeWidget.h"

#include <QKeyEvent>

namespace Zel {

SceneTreeWidget::SceneTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setDragDropOverwriteMode(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void SceneTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F || event->key() == Qt::Key_Delete)
        return;
    QTreeWidget::keyPressEvent(event);
}

void SceneTreeWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F)
        return;
    if (event->key() == Qt::Key_Delete) {
        emit deleteRequested();
        return;
    }
    QTreeWidget::keyReleaseEvent(event);
}

} // namespace Zel
