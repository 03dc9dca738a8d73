// The product panel: the window from which the user picks something to
// place in the 3D scene. It shows one of three views: the three categories
// of the user's own library (pictures, models, modules), the files of one
// category, or the catalogue products handed to addProductItem. Choosing an
// item makes it the current resource of the scene's editing controller;
// dragging it from the list into the 3D view places it there (the view
// recognises the list as the drag's source).
//
// Catalogue thumbnails are decoded by the panel's thumbnail loader on its
// own thread; the 3D view's frame calls takeThumbnail, which gives one
// decoded picture to its item, while the hand-off is not paused.
#pragma once

#include "ShowProductInfoDialog.h"
#include "ThumbnailLoader.h"

#include <ZelDataInterface.h>

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <array>
#include <string>
#include <vector>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenuBar;
class QPushButton;
class QTreeWidgetItem;

namespace Zel {

class SceneSession;

// One file of a user folder: the name shown (decoded from its stored
// encoding) and its name as stored on disk.
struct UserFolderFile {
    QString name;
    std::string diskName;
};

class EntityViewWidget : public QDialog
{
    Q_OBJECT
public:
    // The categories of the user's own library.
    enum Category { Module = 0, Picture = 1, Model = 2, NoCategory = -1 };

    // programFolder: where "User/..." lies (empty: the program's own folder).
    explicit EntityViewWidget(SceneSession& session, QWidget* parent = nullptr,
                              const QString& programFolder = QString());
    ~EntityViewWidget() override;

    // Called once by the window before initMenu; there is nothing to prepare.
    void initPanel();
    // Empties the list.
    void clearList();
    // Lists the files of User/UserOsm, User/UserPic and User/UserZip.
    void scanUserFolders();
    // Shows catalogue products (the records stay the catalogue's) and queues
    // their thumbnails; the list is not emptied and the loader not started.
    void addProductItem(const std::vector<CatalogProduct*>& products);
    void openCategory(const QString& name);
    void showUserFolder(int category);

    // ---- Thumbnail loader --------------------------------------------------
    void startThumbnailThread();
    // Stops the worker, waits for it and drops all work and undelivered
    // pictures (keepQueue is kept for the callers' form; every caller passes false).
    void stopThumbnailWork(bool keepQueue);
    // Hands one decoded picture to its item (GUI thread; called by the 3D
    // view's frame while the hand-off is not paused).
    void takeThumbnail();
    bool handOffPaused() const { return m_handOffPaused; }
    ThumbnailLoader& thumbnailLoader() { return m_loader; }

    // ---- Dragging into the 3D view -----------------------------------------
    // The list the drags start from.
    QListWidget* listWidget() const { return m_list; }
    bool dragEntered() const { return m_dragEntered; }
    void setDragEntered(bool on) { m_dragEntered = on; }

    // ---- State -------------------------------------------------------------
    int currentCategory() const { return m_currentCategory; }
    QAction* libraryAction() const { return m_libraryAction; }
    QAction* pathAction() const { return m_pathAction; }
    const std::vector<UserFolderFile>& folderFiles(int category) const;
    ShowProductInfoDialog& infoDialog() { return m_infoDialog; }

public slots:
    void selectionChanged(QListWidgetItem* item, bool showInfo);
    void selectionChanged(QListWidgetItem* item);
    // These three do nothing and nothing connects them (the panel has no
    // filter box and no tree); they stay because the panel's documented
    // slots name them.
    void filterBoxTextChanged();
    void ProductTreeSelChanged();
    void treeItemClicked(QTreeWidgetItem* item, int column);
    void listItemClicked();
    void listItemDClicked(QListWidgetItem* item);
    void listcurrentRow(int row);
    void clickAction(QAction* action);
    void initMenu();
    // Says "请选择查询条件": the panel keeps no search conditions. Nothing
    // calls it; it stays because the panel's documented slots name it.
    void searchProduct();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    // Empties the list widget; the items waiting for a thumbnail go with it.
    void emptyList();
    QListWidgetItem* addItem(const QIcon& icon, const QString& text, const QString& tip, const QString& status,
                             const QString& whatsThis, const QString& data);

    SceneSession& m_session;
    QString m_programFolder;

    QListWidgetItem* m_lastItem = nullptr;
    CatalogProduct* m_lastRecord = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPoint m_dragOffset;
    ShowProductInfoDialog m_infoDialog;
    bool m_dragEntered = false;
    std::vector<CatalogProduct*> m_products;

    // Thumbnail hand-off: the items waiting, in work order, and the next one
    // to receive a picture.
    ThumbnailLoader m_loader;
    QList<QListWidgetItem*> m_workItems;
    int m_nextToShow = 0;
    bool m_handOffPaused = false;

    QMenuBar* m_menuBar = nullptr;
    QAction* m_libraryAction = nullptr;
    QAction* m_pathAction = nullptr;
    int m_currentCategory = NoCategory;
    std::array<std::vector<UserFolderFile>, 3> m_folderFiles;
    QPixmap m_background;
};

} // namespace Zel
