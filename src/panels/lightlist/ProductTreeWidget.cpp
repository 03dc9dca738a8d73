/*
 * Gives the light list its selection, double-click and Delete behaviour on top of QTreeWidget.
 * Keys that the key table lists for it are swallowed on press and handled at release, while other
 * keys take the normal Qt path. Deleting takes the light rows off the tree first and reports them
 * by name afterwards, so a receiver can no longer find the items themselves.
 */
#include "ProductTreeWidget.h"

#include "CommandKeys.h"
#include "PanelPictures.h"

#include <QFile>
#include <QKeyEvent>

namespace Zel {

ProductTreeWidget::ProductTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    initPanelPictures();
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setDragDropOverwriteMode(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    QFile style(QStringLiteral(":/Qss/treeview.qss"));
    if (style.open(QIODevice::ReadOnly)) {
        setStyleSheet(QString::fromUtf8(style.readAll()));
        style.close();
    }
}

bool ProductTreeWidget::isFixedRow(const QTreeWidgetItem* item) const
{
    const QTreeWidgetItem* top = topRow();
    if (!item || !top)
        return false;
    // Below the top row only child indexes 0 and 1 are fixed, so light rows start at index 2.
    return item == top || (item->parent() == top && top->indexOfChild(const_cast<QTreeWidgetItem*>(item)) < 2);
}

void ProductTreeWidget::keyPressEvent(QKeyEvent* event)
{
    // The lists' keys of the key table act as they are let go.
    if (listKeyFor(event->key()))
        return;
    QTreeWidget::keyPressEvent(event);
}

void ProductTreeWidget::keyReleaseEvent(QKeyEvent* event)
{
    const KeyRow* row = listKeyFor(event->key());
    if (!row) {
        QTreeWidget::keyReleaseEvent(event);
        return;
    }
    if (row->does != KeyAction::ListDeletes)
        return;
    QStringList names;
    QTreeWidgetItem* top = topRow();
    for (QTreeWidgetItem* item : selectedItems()) {
        // The top row and its command rows are never deleted.
        if (!top || isFixedRow(item) || item->parent() != top)
            continue;
        // The name has to be read before the item is deleted on the next line.
        names << item->text(0);
        delete top->takeChild(top->indexOfChild(item));
    }
    // Sent even with an empty list, for instance when only fixed rows were selected.
    emit rowsDeleted(names);
}

void ProductTreeWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    // Sends null when no row is current.
    emit rowDoubleClicked(currentItem());
    clearSelection();
}

} // namespace Zel
