// The scene tree's tree: one column of object names. It accepts no drop,
// shows no menu and ignores double-clicks; its Delete key asks the panel
// to delete the object selected in the 3D view.
#pragma once

#include <QTreeWidget>

namespace Zel {

class SceneTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit SceneTreeWidget(QWidget* parent = nullptr);

signals:
    // Delete was released on the tree.
    void deleteRequested();

public slots:
    void contextMenu(int) {}
    void pasteFromClipboardBuffer(int) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void dragEnterEvent(QDragEnterEvent*) override {}
    void dragMoveEvent(QDragMoveEvent*) override {}
    void dropEvent(QDropEvent*) override {}
    void contextMenuEvent(QContextMenuEvent*) override {}
};

} // namespace Zel
