/*
 * Fills an icon list with the user's own files or with catalogue products, and writes the chosen
 * one into productToPlace() of the session's controller. User files pass through scanUserFolders,
 * openCategory and showUserFolder, and listItemClicked derives the resource from the item's text
 * and folder. Products come in through addProductItem, and selectionChanged finds their record
 * again by number. Qt::UserRole therefore holds a folder for a user file but a number for a
 * product. Thumbnails are matched by order alone: m_workItems and the loader's queue are filled
 * side by side, and takeThumbnail walks the items with m_nextToShow.
 */
#include "EntityViewWidget.h"

#include "CommandKeys.h"
#include "ImageButton.h"
#include "DialogPictures.h"
#include "MessageBoxes.h"
#include "OperateObject.h"
#include "ProductPictures.h"
#include "SceneSession.h"
#include "ShellResources.h"
#include "UserFolderNames.h"

#include <PlainFileName.h>
#include <ZelPlatform.h>

#include <QActionGroup>
#include <QBitmap>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace Zel {

namespace {

const char* const kMissingPicture = ":/icons/picError.png";
const char* const kThumbnailFolder = "User/UserScalePic/";

struct CategoryInfo {
    const char* menuName;
    const char* folder;
    const char* extension;
    DataAttribute kind;
};

// The index is the Category value (Module 0, Picture 1, Model 2) and also the index into
// m_folderFiles, so the rows must keep the order of that enum.
const CategoryInfo kCategories[3] = {
    {"常用模块", "User/UserOsm/", ".osm", DATA_MODULE},
    {"常用图片", "User/UserPic/", ".jpg", DATA_PICTURE},
    {"常用模型", "User/UserZip/", ".zip", DATA_MODEL},
};

// Gives nullptr for NoCategory (-1) and other values outside 0 to 2, so callers test the result
// before using it.
const CategoryInfo* categoryInfo(int category)
{
    return category >= 0 && category < 3 ? &kCategories[category] : nullptr;
}

// The text up to the first occurrence of `separator` (all of it when none).
QString upTo(const QString& text, const QString& separator)
{
    const int at = text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

// A catalogue folder in the form the editing controller opens: forward
// slashes, without a leading "./".
std::string controllerFolder(QString folder)
{
    // The backslashes go first so that a leading ".\" is also caught by the loop:
    // ".\User\UserPic\" becomes "./User/UserPic/" and then "User/UserPic/".
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.startsWith(QLatin1String("./")))
        folder.remove(0, 2);
    return folder.toStdString();
}

// The icon of an item whose thumbnail is still being decoded.
const QIcon& waitingIcon()
{
    // Built on first use, not at program start, because a QPixmap needs the GUI application to
    // exist. All waiting items share this one icon.
    static const QIcon icon = [] {
        QPixmap blank(128, 128);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    return icon;
}

} // namespace

// m_programFolder is declared before m_infoDialog and m_loader in the class, so it is already set
// when both are built from it. Moving those members would break this.
EntityViewWidget::EntityViewWidget(SceneSession& session, QWidget* parent, const QString& programFolder)
    : QDialog(parent),
      m_session(session),
      m_programFolder(programFolder.isEmpty() ? QString::fromStdString(ZelPlatform::programFolder()) : programFolder),
      m_infoDialog(session, m_programFolder),
      m_loader(m_programFolder)
{
    initProductResources();
    initDialogPictures();
    initShellResources();
    setWindowTitle(QString::fromUtf8("产品列表"));
    m_background = QPixmap::fromImage(QImage(QStringLiteral(":/bdzy.png")),
                                      Qt::ThresholdDither | Qt::AvoidDither);
    if (!m_background.isNull()) {
        setFixedSize(m_background.size());
        // The picture's transparent parts are cut out of the window's shape. Without the picture
        // the panel stays a plain rectangle of a set size.
        setMask(m_background.mask());
    } else {
        setFixedSize(488, 557);
    }

    m_closeButton = addCloseButton(this, QPoint(465, 3));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("productList"));
    m_list->setGeometry(3, 60, 480, 490);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setViewMode(QListView::IconMode);
    m_list->setResizeMode(QListView::Adjust);
    // The list is 480 pixels wide, so three cells of 144 (432 pixels) fit in a row and leave room
    // for a scroll bar.
    m_list->setGridSize(QSize(144, 144));
    // A long product list is laid out over several passes of the event loop.
    m_list->setLayoutMode(QListView::Batched);
    // A list of 1000 items is thus laid out in ten steps, with other events handled in between.
    m_list->setBatchSize(100);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setIconSize(QSize(128, 128));
    // Setting the view mode also changes the list's drag behaviour, so the drag mode is chosen
    // after it. Items can be dragged out, but the list takes no drops.
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setWordWrap(true);
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->setStyleSheet(productListStyle());
    connect(m_list, &QListWidget::itemSelectionChanged, this, &EntityViewWidget::listItemClicked);
    connect(m_list, &QListWidget::currentRowChanged, this, &EntityViewWidget::listcurrentRow);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &EntityViewWidget::listItemDClicked);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setGeometry(2, 35, 400, 25);
    auto* group = new QActionGroup(this);
    m_libraryAction = new QAction(QString::fromUtf8("本地产品库 >>"), group);
    m_pathAction = new QAction(QStringLiteral("\t\t\t"), group);
    m_menuBar->addAction(m_libraryAction);
    m_menuBar->addAction(m_pathAction);
    m_menuBar->addSeparator();
    // The group reports both actions through one signal, and clickAction tells them apart by
    // pointer.
    connect(group, &QActionGroup::triggered, this, &EntityViewWidget::clickAction);
    m_menuBar->setStyleSheet(QStringLiteral(
        "QMenuBar{background: #FFFFFF;}QMenuBar::item:selected {background: rgba(100, 100, 100, 100);color: rgb(10, "
        "10, 10);}QMenuBar::item:pressed {background: #888888;}"));
}

EntityViewWidget::~EntityViewWidget()
{
    // The worker is stopped here while the members are all still alive.
    stopThumbnailWork(false);
}

void EntityViewWidget::initPanel()
{
}

// An index out of range gives a shared empty list, so the returned reference is valid for any
// argument. The next scanUserFolders replaces the contents behind it.
const std::vector<UserFolderFile>& EntityViewWidget::folderFiles(int category) const
{
    static const std::vector<UserFolderFile> none;
    return category >= 0 && category < 3 ? m_folderFiles[static_cast<std::size_t>(category)] : none;
}

void EntityViewWidget::emptyList()
{
    // clear() deletes the items, so the pointers to them are dropped first. A remembered
    // m_lastItem could otherwise equal a new item at the same address and bring back the wrong
    // record.
    m_workItems.clear();
    m_nextToShow = 0;
    m_lastItem = nullptr;
    m_lastRecord = nullptr;
    m_list->clear();
}

void EntityViewWidget::clearList()
{
    emptyList();
}

QListWidgetItem* EntityViewWidget::addItem(const QIcon& icon, const QString& text, const QString& tip,
                                           const QString& status, const QString& whatsThis, const QString& data)
{
    auto* item = new QListWidgetItem(icon, text);
    item->setToolTip(tip);
    item->setStatusTip(status);
    item->setWhatsThis(whatsThis);
    item->setData(Qt::UserRole, data);
    // The list owns the item from here on. The returned pointer, which addProductItem keeps in
    // m_workItems, is valid only until the list is cleared.
    m_list->addItem(item);
    return item;
}

void EntityViewWidget::initMenu()
{
    emptyList();
    const QIcon folder(QStringLiteral(":/folder.png"));
    for (const char* name : {"常用图片", "常用模型", "常用模块"}) {
        const QString text = QString::fromUtf8(name);
        addItem(folder, text, text, text, text, text);
    }
    m_pathAction->setText(QString());
}

void EntityViewWidget::clickAction(QAction* action)
{
    if (!action)
        return;
    const QString name = upTo(action->text(), QStringLiteral(">>"));
    if (action == m_libraryAction) {
        initMenu();
        // The pause lasts until stopThumbnailWork lifts it; no other method sets the flag back to
        // false.
        m_handOffPaused = true;
    } else {
        openCategory(name);
    }
}

// text() returns a copy, so the name outlives the item, which openCategory deletes when it empties
// the list.
void EntityViewWidget::listItemDClicked(QListWidgetItem* item)
{
    if (item)
        openCategory(item->text());
}

void EntityViewWidget::openCategory(const QString& name)
{
    m_handOffPaused = true;
    emptyList();
    // A name that matches no category leaves m_currentCategory as it was, so the category opened
    // before is shown again, or nothing if there was none.
    for (int c = 0; c < 3; ++c)
        if (name == QString::fromUtf8(kCategories[c].menuName))
            m_currentCategory = c;
    m_pathAction->setText(name);
    showUserFolder(m_currentCategory);
}

void EntityViewWidget::showUserFolder(int category)
{
    const CategoryInfo* info = categoryInfo(category);
    if (!info)
        return;
    const QString folder = QString::fromUtf8(info->folder);
    const std::string base = m_programFolder.toStdString() + "/" + info->folder;
    // Shows what the last scanUserFolders found; the folder itself is not listed again here, so
    // files added since then do not appear.
    for (const UserFolderFile& file : m_folderFiles[static_cast<std::size_t>(category)]) {
        const QString name = upTo(file.name, QStringLiteral("."));
        QImage picture = userFilePicture(base, file.diskName, category == Picture);
        if (picture.isNull())
            picture.load(QString::fromLatin1(kMissingPicture));
        // The quick first step limits the work of the smooth one: a 4000x3000 photo drops from 12
        // million pixels to 307,200 before it is filtered. Both steps ignore the aspect ratio, so
        // each icon fills the whole square.
        picture = picture.scaled(640, 480, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      .scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The folder stored as data contains "User", which is how listItemClicked recognises a
        // local file.
        addItem(QIcon(QPixmap::fromImage(picture)), name, name, name, name, folder);
    }
}

void EntityViewWidget::scanUserFolders()
{
    for (int c = 0; c < 3; ++c) {
        const CategoryInfo& info = kCategories[c];
        m_folderFiles[static_cast<std::size_t>(c)] =
            listUserFolder(m_programFolder.toStdString() + "/" + info.folder, QString::fromLatin1(info.extension));
    }
}

void EntityViewWidget::addProductItem(const std::vector<CatalogProduct*>& products)
{
    // Replaces the earlier records rather than adding to them. Only the pointers are copied, so
    // the records must stay alive while selectionChanged can search them.
    m_products = products;
    for (CatalogProduct* record : products) {
        if (!record)
            continue;
        const QString fileName = QString::fromUtf8(record->FileName);
        // Without a backslash lastIndexOf gives -1, so mid(0) keeps the whole text;
        // ".\User\UserPic\rose.jpg" gives "rose.jpg".
        const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('\\')) + 1);
        const QString thumbnail = QString::fromUtf8(record->Thumbnail);
        // The error picture stays in place when the thumbnail name is refused by isPlainFileName
        // or its file does not exist.
        QString thumb = QString::fromLatin1(kMissingPicture);
        if (ZelPlatform::isPlainFileName(thumbnail.toStdString())) {
            const QString relative = QString::fromLatin1(kThumbnailFolder) + thumbnail;
            if (QFileInfo::exists(m_programFolder + QLatin1Char('/') + relative))
                thumb = relative;
        }
        // Until its thumbnail arrives an item shows an empty picture: the
        // file itself would be decoded on this thread when the list lays
        // its items out.
        const QIcon icon = thumb.startsWith(QLatin1Char(':')) ? QIcon(thumb) : waitingIcon();
        QListWidgetItem* item = addItem(icon, name, name, QString::fromUtf8(record->Specifications), thumbnail,
                                        QString::fromUtf8(record->Numbers));
        // Item and work are added as a pair, even for the error picture. Skipping one of the two
        // would shift the later thumbnails onto the wrong items.
        m_workItems.append(item);
        m_loader.addWork(thumb);
    }
}

void EntityViewWidget::startThumbnailThread()
{
    m_loader.start();
}

void EntityViewWidget::stopThumbnailWork(bool)
{
    // The loader stops before its items are forgotten. The items stay in the list with the icons
    // they have.
    m_loader.stop();
    m_workItems.clear();
    m_handOffPaused = false;
    m_nextToShow = 0;
}

void EntityViewWidget::takeThumbnail()
{
    QImage image;
    if (!m_loader.takeResult(image))
        return;
    // The proportions are kept here, so a 640x480 picture becomes 128x96. A QPixmap may only be
    // made on the GUI thread, which is why the loader delivers a QImage.
    const QPixmap pixmap = QPixmap::fromImage(image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // After the list was emptied there may be no item for a late picture; it is then dropped and
    // the index returns to 0.
    if (m_nextToShow < m_workItems.size())
        m_workItems[m_nextToShow]->setIcon(QIcon(pixmap));
    ++m_nextToShow;
    if (m_nextToShow >= m_workItems.size())
        m_nextToShow = 0;
}

void EntityViewWidget::listItemClicked()
{
    QListWidgetItem* item = m_list->currentItem();
    ZelCore::OperateObject* ctl = m_session.controller();
    if (!item || !ctl)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    const QString name = item->text();
    if (path.contains(QLatin1String("User")))
        ctl->productToPlace().local = true;
    const CategoryInfo* info = categoryInfo(m_currentCategory);
    ctl->productToPlace().kind = info ? info->kind : DATA_NONE;
    // The item shows its name without extension, so the category's is put back: "rose" under
    // Picture gives "rose.jpg". With no category open the name stays as shown and the kind is
    // DATA_NONE.
    ctl->productToPlace().fileName = (name + QString::fromLatin1(info ? info->extension : "")).toStdString();
    ctl->productToPlace().folder = path.toStdString();
    ctl->productToPlace().number = name.toStdString();
    m_dragEntered = false;
}

void EntityViewWidget::selectionChanged(QListWidgetItem* item)
{
    selectionChanged(item, false);
}

void EntityViewWidget::selectionChanged(QListWidgetItem* item, bool showInfo)
{
    if (!item)
        return;
    const QString number = item->data(Qt::UserRole).toString();
    const QString name = item->text();
    CatalogProduct* record = nullptr;
    // Selecting the same item again skips the search. emptyList clears both pointers, so the pair
    // cannot outlast its item.
    if (item == m_lastItem && m_lastRecord)
        record = m_lastRecord;
    else
        for (CatalogProduct* p : m_products)
            if (p && QString::fromUtf8(p->Numbers) == number) {
                // If several records share a number, the first one in the list is taken.
                record = p;
                break;
            }
    ZelCore::OperateObject* ctl = m_session.controller();
    if (record && ctl) {
        m_lastItem = item;
        m_lastRecord = record;
        QString folder = QString::fromUtf8(record->FileName);
        ctl->productToPlace().local = folder.contains(QLatin1String("User"));
        // Starting at position 10 steps over the first separators: in ".\User\UserPic\rose.jpg"
        // those at 1 and 6 are passed and the one at 14 is found, leaving ".\User\UserPic\". With
        // no backslash from there on, the folder is empty.
        const int cut = folder.indexOf(QLatin1Char('\\'), 10);
        folder = cut < 0 ? QString() : folder.left(cut + 1);
        if (record->Attribute == DATA_PICTURE) {
            const QString size = QString::fromUtf8(record->Specifications);
            // An empty size means 50 by 50. "60x80" gives 60 for sizeU and 80 for sizeV; a text
            // without "x" gives 0 for sizeV.
            float a = 50, b = 50;
            if (!size.isEmpty()) {
                a = upTo(size, QStringLiteral("x")).toFloat();
                const int x = size.indexOf(QLatin1Char('x'));
                b = x < 0 ? 0.0f : size.mid(x + 1).toFloat();
            }
            ctl->productToPlace().sizeV = b;
            ctl->productToPlace().sizeU = a;
        } else if (record->Attribute == DATA_MODULE) {
            // Drops the first two characters whatever they are: ".\User\UserOsm\" becomes
            // "User\UserOsm\", and controllerFolder then only turns the slashes.
            folder.remove(0, 2);
        }
        ctl->productToPlace().kind = static_cast<DataAttribute>(record->Attribute);
        ctl->productToPlace().fileName = name.toStdString();
        ctl->productToPlace().folder = controllerFolder(folder);
        ctl->productToPlace().number = record->Numbers;
        if (showInfo) {
            m_infoDialog.showProducts({record}, 0);
            // show() does nothing to a dialog that is already visible, so it is hidden first to be
            // shown afresh.
            m_infoDialog.hide();
            m_infoDialog.show();
        }
    }
    m_dragEntered = false;
}

void EntityViewWidget::filterBoxTextChanged() {}
void EntityViewWidget::ProductTreeSelChanged() {}
void EntityViewWidget::treeItemClicked(QTreeWidgetItem*, int) {}
void EntityViewWidget::listcurrentRow(int) {}

void EntityViewWidget::searchProduct()
{
    showTitledInfo(QString::fromUtf8("提示"), QString::fromUtf8("请选择查询条件"), this);
}

void EntityViewWidget::mousePressEvent(QMouseEvent* event)
{
    // Remembers where the panel was gripped: a press at (500,300) on a panel at (400,200) stores
    // (100,100), and moving the mouse to (520,310) puts the panel at (420,210).
    m_dragOffset = event->globalPos() - pos();
}

void EntityViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is off by default, so these events come only while a button is held, after
    // mousePressEvent has set the offset.
    move(event->globalPos() - m_dragOffset);
}

void EntityViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    const KeyRow* row = keyFor(KeyScope::ProductPanel, event->key(), KeyMoment::Release);
    if (row && row->does == KeyAction::ProductPanelShowHide)
        setVisible(!isVisible());
}

void EntityViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, m_background);
}

void EntityViewWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // m_list is null until the constructor has created it, and the size is fixed before that, so a
    // resize must not assume a list.
    if (m_list)
        m_list->setGridSize(QSize(144, 144));
}

void EntityViewWidget::dragMoveEvent(QDragMoveEvent*) {}

} // namespace Zel
