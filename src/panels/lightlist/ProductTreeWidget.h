// The light list's tree: the fixed top row "灯光列表" with its two command
// rows and one row per light. It accepts no drop and shows no menu; its
// double-click and Delete key go to the panel through signals.
#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace Zel {

class ProductTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ProductTreeWidget(QWidget* parent = nullptr);

    // The top row, or null when the tree is empty.
    QTreeWidgetItem* topRow() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    // True for the top row and its two command rows, which stay whatever is deleted.
    bool isFixedRow(const QTreeWidgetItem* item) const;

signals:
    // The current row was double-clicked.
    void rowDoubleClicked(QTreeWidgetItem* item);
    // Delete took these light rows off the tree (their names, in order).
    void rowsDeleted(const QStringList& names);

public slots:
    void contextMenu(int) {}
    void pasteFromClipboardBuffer(int) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent*) override {}
    void dragMoveEvent(QDragMoveEvent*) override {}
    void dropEvent(QDropEvent*) override {}
    void contextMenuEvent(QContextMenuEvent*) override {}
};

} // namespace Zel
