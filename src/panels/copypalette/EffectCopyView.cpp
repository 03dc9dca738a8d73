/*
 * Keeps a short row of copied materials and lets a click on one start pasting. addMaterial makes
 * an icon with iconOf, then appends the record to copies and its list item to copyItems; both
 * lists share positions, so they must grow and shrink together. A click sets currentIndex, asks
 * for paste mode by signal and changes the cursor, after which currentCopy gives the chosen
 * record. Closing or emptying the palette ends the paint mode and puts the arrow cursor back.
 */
#include "EffectCopyView.h"

#include "OgreEditorSystem.h"
#include "PaletteIcon.h"
#include "PanelPictures.h"
#include "SceneSession.h"

#include <IZelEffectManager.h>

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace Zel {

namespace {

constexpr int kMaxCopies = 4;
constexpr int kGlassLike = 0x4 | 0x8 | 0x8000;

// Two records match when they name the same sub-entity; material values are not compared. ("Box",
// 0) and ("Box", 1) are separate copies.
bool sameMaterial(const ZelCore::ZelEntityEffect& a, const ZelCore::ZelEntityEffect& b)
{
    return a.name == b.name && a.index == b.index;
}

} // namespace

EffectCopyView::EffectCopyView(SceneSession& scene, QWidget* parent)
    : QDialog(parent)
    , session(scene)
{
    initPanelPictures();
    background = QPixmap(QStringLiteral(":/czlb.png"));
    if (!background.isNull()) {
        setFixedSize(background.size());
        setMask(background.mask());
    }
    setWindowOpacity(0.9);

    closeButton = new QPushButton(this);
    closeButton->setGeometry(250, 2, 15, 15);
    setButtonImages(closeButton, QStringLiteral(":/OpenButton/btn_close.png"),
                    QStringLiteral(":/OpenButton/btn_close2.png"), QStringLiteral(":/OpenButton/btn_close3.png"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);

    copyList = new QListWidget(this);
    copyList->setFrameStyle(QFrame::NoFrame);
    copyList->setGeometry(3, 21, 265, 80);
    copyList->setResizeMode(QListView::Adjust);
    // Four cells of 66 take 264 of the list's 265 pixels, so a full palette fits in one row
    // without scroll bars.
    copyList->setGridSize(QSize(66, 70));
    copyList->setIconSize(QSize(64, 64));
    copyList->setWrapping(false);
    copyList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    copyList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    copyList->setViewMode(QListView::IconMode);
    copyList->setWordWrap(false);
    copyList->setAutoScroll(false);
    copyList->setFocusPolicy(Qt::NoFocus);
    copyList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(copyList, &QListWidget::itemClicked, this, &EffectCopyView::listItemClicked);
    copyList->setStyleSheet(QStringLiteral("QListView::item:selected {border: 2px solid rgb(0,100,240);}"));

    defaultIcon = QPixmap(QStringLiteral(":/bolicaizhi11.jpg"));
}

EffectCopyView::~EffectCopyView() = default;

void EffectCopyView::setButtonImages(QPushButton* button, const QString& normal, const QString& hover,
                                     const QString& pressed)
{
    button->setStyleSheet(QStringLiteral("QPushButton{background-image: url(") + normal
                          + QStringLiteral(");}QPushButton:hover{background-image: url(") + hover
                          + QStringLiteral(");}QPushButton:pressed{background-image: url(") + pressed
                          + QStringLiteral(");}QPushButton{border: 0;}"));
    button->setFlat(true);
    button->setAutoFillBackground(true);
}

// The result has three forms: nullopt makes addMaterial refuse the record, a null pixmap gives an
// entry without a picture, and otherwise it is the scaled texture or the default icon.
std::optional<QPixmap> EffectCopyView::iconOf(const ZelCore::ZelEntityEffect& record) const
{
    Ogre::SceneManager* scene = session.engine().getOgreSceneManager();
    IZelEffectManager* effects = session.engine().getEffectsManager();
    // OGRE throws when asked for an unknown entity, so the name is tested first.
    if (!scene || !scene->hasEntity(record.name))
        return std::nullopt;
    Ogre::Entity* entity = scene->getEntity(record.name);
    if (record.index < 0 || static_cast<unsigned>(record.index) >= entity->getNumSubEntities())
        return std::nullopt;
    Ogre::SubEntity* sub = entity->getSubEntity(static_cast<unsigned>(record.index));
    const int flags = effects ? effects->getEffectFlags(sub) : 0;
    if (flags & kGlassLike)
        return defaultIcon;
    const Ogre::MaterialPtr& material = sub->getMaterial();
    if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0)
        return QPixmap();
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    if (pass->getNumTextureUnitStates() == 0)
        return QPixmap();
    const std::string texture = pass->getTextureUnitState(0)->getTextureName();
    if (texture.empty())
        return std::nullopt;
    if (!textureShownAsPicture(texture))
        return defaultIcon;
    const QImage picture = texturePicture(texture);
    if (picture.isNull())
        return defaultIcon;
    return QPixmap::fromImage(picture.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void EffectCopyView::addMaterial(const ZelCore::ZelEntityEffect& record)
{
    for (size_t i = 0; i < copies.size(); ++i) {
        if (sameMaterial(copies[i], record) && !copyItems.isEmpty()) {
            copyList->setCurrentItem(copyItems.value(static_cast<int>(i)));
            return;
        }
    }
    if (copies.size() >= static_cast<size_t>(kMaxCopies))
        removeAt(0);
    const std::optional<QPixmap> icon = iconOf(record);
    if (!icon)
        return;
    copies.push_back(record);
    auto* item = new QListWidgetItem(QIcon(*icon), QString());
    item->setWhatsThis(QString::fromStdString(record.name));
    copyList->addItem(item);
    copyItems.append(item);
    // Selecting from code does not emit itemClicked, so the new copy is only highlighted;
    // currentIndex and the paint mode wait for a click.
    copyList->setCurrentItem(item);
}

void EffectCopyView::removeAt(int position)
{
    if (position < 0 || position >= static_cast<int>(copies.size()))
        return;
    copies.erase(copies.begin() + position);
    delete copyItems.takeAt(position);
    // Keeps the choice on the same copy: with 2 chosen, removing 0 makes it 1, and removing 2
    // itself leaves none (-1).
    if (currentIndex == position)
        currentIndex = -1;
    else if (currentIndex > position)
        --currentIndex;
}

void EffectCopyView::removeCopy(const QString& entityName)
{
    const std::string name = entityName.toStdString();
    // Runs from the back because removeAt shifts later positions down; for entities A, B, A it
    // removes 2, then 0.
    for (int i = static_cast<int>(copies.size()) - 1; i >= 0; --i)
        if (copies[static_cast<size_t>(i)].name == name)
            removeAt(i);
}

void EffectCopyView::clearCopies()
{
    // The pointers go first, since copyList->clear() deletes the items. The signal goes out once
    // everything is empty, so a receiver finds no current copy.
    copyItems.clear();
    copyList->clear();
    copies.clear();
    currentIndex = -1;
    emit paintModeRequested(PaintMode::None);
    setArrowCursor();
    hide();
}

const ZelCore::ZelEntityEffect* EffectCopyView::currentCopy() const
{
    // The pointer leads into the vector, so it must not be kept once a copy is added or removed.
    return currentIndex >= 0 && currentIndex < static_cast<int>(copies.size())
        ? &copies[static_cast<size_t>(currentIndex)]
        : nullptr;
}

void EffectCopyView::listItemClicked(QListWidgetItem* item)
{
    const int position = copyItems.indexOf(item);
    if (position < 0)
        return;
    currentIndex = position;
    emit paintModeRequested(PaintMode::Paste);
    const QPixmap picture(QStringLiteral(":/paste.png"));
    const QCursor paste(picture, picture.width() / 2, picture.height() / 2);
    setCursor(paste);
    // An override cursor applies to the whole application, thus also over the 3D view. Changing
    // the top one instead of pushing another keeps Qt's cursor stack from growing with each click.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(paste);
    else
        QApplication::setOverrideCursor(paste);
}

void EffectCopyView::setArrowCursor()
{
    setCursor(Qt::ArrowCursor);
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::ArrowCursor);
    else
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

void EffectCopyView::closeEvent(QCloseEvent* event)
{
    // Unlike clearCopies, closing keeps the copies and the chosen index.
    emit paintModeRequested(PaintMode::None);
    setArrowCursor();
    event->accept();
}

void EffectCopyView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::HighQualityAntialiasing);
    painter.drawPixmap(0, 0, background);
}

void EffectCopyView::mousePressEvent(QMouseEvent* event)
{
    // With the window at (100, 100) and a press at (130, 110) the offset is (30, 10); a move to
    // (150, 115) then puts the window at (120, 105).
    dragOffset = event->globalPos() - pos();
}

void EffectCopyView::mouseMoveEvent(QMouseEvent* event)
{
    move(event->globalPos() - dragOffset);
}

} // namespace Zel
