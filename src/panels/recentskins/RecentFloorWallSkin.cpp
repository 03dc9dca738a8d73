#include "RecentFloorWallSkin.h"

#include "CHouseSkin.h"
#include "OgreEditorSystem.h"
#include "PanelPictures.h"
#include "SceneSession.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace Zel {

RecentFloorWallSkin::RecentFloorWallSkin(SceneSession& scene, QWidget* parent)
    : QDialog(parent)
    , session(scene)
{
    initPanelPictures();
    skinList = new QListWidget;
}

RecentFloorWallSkin::~RecentFloorWallSkin()
{
    delete layout;
    delete skinList;
}

QSize RecentFloorWallSkin::cellSize() const
{
    return QSize(viewWidth / 2 - 20, viewHeight / 2 - 20);
}

void RecentFloorWallSkin::setupView()
{
    viewWidth = width();
    viewHeight = height();
    skinList->setViewMode(QListView::IconMode);
    skinList->setGridSize(cellSize());
    skinList->setIconSize(cellSize());
    skinList->setFrameStyle(QFrame::NoFrame);
    skinList->setResizeMode(QListView::Adjust);
    skinList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    skinList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    skinList->setWordWrap(false);
    skinList->setAutoScroll(true);
    skinList->setDragDropMode(QAbstractItemView::DragOnly);
    skinList->setDefaultDropAction(Qt::MoveAction);
    connect(skinList, &QListWidget::itemDoubleClicked, this, &RecentFloorWallSkin::DoubleClick,
            Qt::UniqueConnection);
    if (!layout) {
        layout = new QVBoxLayout;
        layout->addWidget(skinList);
        setLayout(layout);
    }
}

QString RecentFloorWallSkin::picturePath(const QString& skin) const
{
    const QString scene = QString::fromStdString(session.engine().getCurrentScene());
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House/") + scene + QLatin1Char('/') + scene
        + QLatin1Char('_') + skin + QStringLiteral(".jpg");
}

QPixmap RecentFloorWallSkin::schemePicture(const QString& path) const
{
    // A house picture is as large as the 3D view; only a cell's worth of it
    // is decoded (the JPEG reader scales while it decodes).
    QImageReader reader(path);
    const QSize cell = skinList->iconSize();
    const QSize stored = reader.size();
    if (cell.isValid() && stored.isValid() && (stored.width() > cell.width() || stored.height() > cell.height()))
        reader.setScaledSize(stored.scaled(cell, Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read());
}

void RecentFloorWallSkin::fillSkins(std::vector<std::string> skins)
{
    skinList->clear();
    for (const std::string& skin : skins) {
        const QString name = QString::fromStdString(skin);
        const QPixmap shown = schemePicture(picturePath(name));
        const QIcon picture(shown.isNull() ? QPixmap(QStringLiteral(":/icons/picError.png")) : shown);
        auto* item = new QListWidgetItem(picture, name, skinList);
        item->setToolTip(name);
        item->setStatusTip(name);
    }
}

void RecentFloorWallSkin::DoubleClick(QListWidgetItem*)
{
    QListWidgetItem* item = skinList->currentItem();
    if (!item)
        return;
    ZelCore::OgreEditorSystem& engine = session.engine();
    // Nothing is laid on a scene that is still loading.
    if (session.isLoading() || !engine.getIsInitialised())
        return;
    if (ZelCore::CHouseSkin* skins = engine.getHouseSkin()) {
        skins->replaceFloorWall(item->text().toStdString());
        session.document().skinsLaid();
    }
}

void RecentFloorWallSkin::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete)
        return;
    QListWidgetItem* item = skinList->currentItem();
    if (!item)
        return;
    if (ZelCore::CHouseSkin* skins = session.engine().getHouseSkin())
        skins->removeHouseSkin(item->text().toStdString());
    delete skinList->takeItem(skinList->row(item));
}

void RecentFloorWallSkin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (viewWidth > 0)
        skinList->setGridSize(cellSize());
}

} // namespace Zel
