/*
 * Shows a house's colour schemes as a grid of pictures, lays the double-clicked one on the open
 * house and removes the current one on the delete key. setupView has to run before fillSkins,
 * because it fixes the icon size to which pictures are decoded and placeholders drawn. An item's
 * text is the scheme's name and serves as the key for finding its picture, applying it and
 * removing it. To report whether a scheme changed anything, the materials and textures in the
 * scene are compared before and after.
 */
#include "RecentFloorWallSkin.h"

#include "CHouseSkin.h"
#include "CommandKeys.h"
#include "OgreEditorSystem.h"
#include "PanelPictures.h"
#include "SceneSession.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPolygonF>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Zel {

namespace {

// Room above and below a scheme's name in its cell.
constexpr int kNameMargin = 8;

} // namespace

// The list is made without a parent; it gets one only when setupView puts it into the layout.
RecentFloorWallSkin::RecentFloorWallSkin(SceneSession& scene, QWidget* parent)
    : QDialog(parent)
    , session(scene)
{
    initPanelPictures();
    skinList = new QListWidget;
}

RecentFloorWallSkin::~RecentFloorWallSkin()
{
    // Deleting both here covers a dialog whose setupView never ran, where the list has no parent
    // to delete it. If it did run, each takes itself out of its parent first, so the base class
    // does not delete it again.
    delete layout;
    delete skinList;
}

// Half the view less 20 pixels each way, so about two cells fit across and two down: a view of 800
// by 600 gives 380 by 280.
QSize RecentFloorWallSkin::cellSize() const
{
    return QSize(viewWidth / 2 - 20, viewHeight / 2 - 20);
}

QSize RecentFloorWallSkin::gridSize() const
{
    // The scheme's name goes on a line of its own below its picture.
    return cellSize() + QSize(0, skinList->fontMetrics().height() + kNameMargin);
}

void RecentFloorWallSkin::setupView()
{
    // Taken first, because cellSize and gridSize compute from these two values.
    viewWidth = width();
    viewHeight = height();
    skinList->setViewMode(QListView::IconMode);
    skinList->setGridSize(gridSize());
    skinList->setIconSize(cellSize());
    skinList->setFrameStyle(QFrame::NoFrame);
    skinList->setResizeMode(QListView::Adjust);
    skinList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    skinList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    skinList->setWordWrap(false);
    skinList->setAutoScroll(true);
    skinList->setDragDropMode(QAbstractItemView::DragOnly);
    skinList->setDefaultDropAction(Qt::MoveAction);
    // The unique connection lets setupView run again without a double click being handled twice;
    // the layout below is likewise made only once.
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
    // The scheme's picture lies beside the open house's scene file.
    return session.document().house().existingSchemePicture(skin);
}

QPixmap RecentFloorWallSkin::schemePicture(const QString& path) const
{
    // A house picture is as large as the 3D view; only a cell's worth of it
    // is decoded (the JPEG reader scales while it decodes).
    QImageReader reader(path);
    const QSize cell = skinList->iconSize();
    const QSize stored = reader.size();
    // Only shrinks, never enlarges, and keeps the proportions: 1600 by 900 in a cell of 380 by 280
    // is read as 380 by 213. A file that cannot be read has no valid size and skips this.
    if (cell.isValid() && stored.isValid() && (stored.width() > cell.width() || stored.height() > cell.height()))
        reader.setScaledSize(stored.scaled(cell, Qt::KeepAspectRatio));
    // A failed read yields a null pixmap, which fillSkins takes as the sign to draw the
    // placeholder.
    return QPixmap::fromImage(reader.read());
}

QPixmap RecentFloorWallSkin::placeholderPicture() const
{
    // Before setupView the list has no icon size of its own, so a fixed size is used.
    QSize cell = skinList->iconSize();
    if (!cell.isValid() || cell.isEmpty())
        cell = QSize(180, 130);
    QPixmap picture(cell);
    picture.fill(QColor(236, 236, 236));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(170, 170, 170), 2));
    // Inset by one pixel because the pen is two wide and straddles its line; drawn at the edge,
    // half of it would be cut off.
    painter.drawRect(QRectF(1, 1, cell.width() - 2, cell.height() - 2));
    // A house outline above the words.
    const qreal w = cell.width(), h = cell.height();
    // For a cell of 180 by 130 the side is 41.6: the walls stand on y 67.6, the eaves lie near
    // 42.6 and the ridge at 26. drawPolygon closes the floor line.
    const qreal side = std::min(w, h) * 0.32;
    const QPointF base(w / 2, h * 0.52);
    QPolygonF house;
    house << QPointF(base.x() - side / 2, base.y()) << QPointF(base.x() - side / 2, base.y() - side * 0.6)
          << QPointF(base.x(), base.y() - side) << QPointF(base.x() + side / 2, base.y() - side * 0.6)
          << QPointF(base.x() + side / 2, base.y());
    painter.drawPolygon(house);
    painter.setPen(QColor(120, 120, 120));
    painter.drawText(QRectF(0, base.y() + 4, w, h - base.y() - 6), Qt::AlignHCenter | Qt::AlignTop,
                     tr("暂无预览图"));
    return picture;
}

namespace {

// What the house shows: the material and first picture of every sub-entity.
QStringList shownLook(Ogre::SceneManager* scene)
{
    // Each line reads entity, material and, if there is one, texture, joined by bars. Only the
    // first unit of the first pass of the first technique is read, so changes elsewhere in a
    // material go unnoticed by DoubleClick.
    QStringList look;
    if (!scene)
        return look;
    for (const auto& entry : scene->getMovableObjects("Entity")) {
        auto* entity = static_cast<Ogre::Entity*>(entry.second);
        for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
            Ogre::SubEntity* sub = entity->getSubEntity(i);
            QString line = QString::fromStdString(entity->getName() + "|" + sub->getMaterialName());
            const Ogre::MaterialPtr& material = sub->getMaterial();
            Ogre::Technique* technique = material && material->getNumTechniques() ? material->getTechnique(0) : nullptr;
            Ogre::Pass* pass = technique && technique->getNumPasses() ? technique->getPass(0) : nullptr;
            if (pass && pass->getNumTextureUnitStates())
                line += QString::fromStdString("|" + pass->getTextureUnitState(0)->getTextureName());
            look << line;
        }
    }
    return look;
}

} // namespace

void RecentFloorWallSkin::fillSkins(std::vector<std::string> skins)
{
    skinList->clear();
    for (const std::string& skin : skins) {
        const QString name = QString::fromStdString(skin);
        const QPixmap shown = schemePicture(picturePath(name));
        const QIcon picture(shown.isNull() ? placeholderPicture() : shown);
        // Giving the list as parent adds the item to it and makes the list its owner.
        auto* item = new QListWidgetItem(picture, name, skinList);
        item->setToolTip(name);
        item->setStatusTip(name);
    }
}

// Works on the list's current item and not on the one passed in. It gives up silently while no
// house is ready, and otherwise reports the outcome through statusMessage.
void RecentFloorWallSkin::DoubleClick(QListWidgetItem*)
{
    QListWidgetItem* item = skinList->currentItem();
    if (!item)
        return;
    ZelCore::OgreEditorSystem& engine = session.engine();
    // Nothing is laid on a scene that is still loading.
    if (session.isLoading() || !engine.getIsInitialised())
        return;
    ZelCore::CHouseSkin* skins = engine.getHouseSkin();
    if (!skins)
        return;
    const QString name = item->text();
    // Must be taken before replaceFloorWall, as the comparison below needs the look from before
    // the change.
    const QStringList before = shownLook(engine.getOgreSceneManager());
    if (!skins->replaceFloorWall(name.toStdString())) {
        emit statusMessage(tr("配色方案“%1”无法应用：户型中没有这个方案的记录").arg(name));
        return;
    }
    // The document is told as soon as the scheme has been laid, even if the picture turns out the
    // same; a failed scheme returns above and does not reach this.
    session.document().skinsLaid();
    if (shownLook(engine.getOgreSceneManager()) == before)
        emit statusMessage(tr("配色方案“%1”已应用，画面没有变化：户型现在就是这个方案的样子").arg(name));
    else
        emit statusMessage(tr("已应用配色方案“%1”").arg(name));
}

void RecentFloorWallSkin::keyReleaseEvent(QKeyEvent* event)
{
    // The key table decides which key deletes; a release that does not map to SkinDeletes is
    // dropped here.
    const KeyRow* row = keyFor(KeyScope::RecentSkins, event->key(), KeyMoment::Release);
    if (!row || row->does != KeyAction::SkinDeletes)
        return;
    QListWidgetItem* item = skinList->currentItem();
    if (!item)
        return;
    if (ZelCore::CHouseSkin* skins = session.engine().getHouseSkin())
        skins->removeHouseSkin(item->text().toStdString());
    // takeItem hands ownership back to the caller, so the item has to be deleted here. This comes
    // last because its text names the scheme to remove.
    delete skinList->takeItem(skinList->row(item));
}

void RecentFloorWallSkin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The check keeps the grid from being computed before setupView has stored the view's size.
    if (viewWidth > 0)
        skinList->setGridSize(gridSize());
}

} // namespace Zel
