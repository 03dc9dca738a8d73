/*
 * Catches the keys listKeyFor knows before QTreeWidget can act on them and answers on release,
 * where a ListDeletes row emits deleteRequested.
 */
#include "SceneTreeWidget.h"

#include "CommandKeys.h"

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
    // The lists' keys of the key table act as they are let go.
    if (listKeyFor(event->key()))
        return;
    QTreeWidget::keyPressEvent(event);
}

void SceneTreeWidget::keyReleaseEvent(QKeyEvent* event)
{
    const KeyRow* row = listKeyFor(event->key());
    if (!row) {
        QTreeWidget::keyReleaseEvent(event);
        return;
    }
    // A list key with another action ends here unanswered: the base class does not get its
    // release, just as it did not get its press.
    if (row->does == KeyAction::ListDeletes)
        emit deleteRequested();
}

} // namespace Zel
