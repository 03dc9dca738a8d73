/*
 * Builds the light list dialog and keeps its tree, the scene's light records and the 3D view's
 * selection in step. A click on a light row selects the light through the session's controller and
 * passes it to showLightProperties; a double-click goes to the view or to switchListedLights.
 * Deletions start from the 3D selection (the button) or from the tree's rows, and both remove the
 * objects through the controller before removeLightItem runs. Rows are matched by their text,
 * which is the light's name, and light rows follow the two command rows of resetLightTree.
 */
#include "ObjectViewWidget.h"

#include "MainLight.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "PanelPictures.h"
#include "ProductTreeWidget.h"
#include "PropertiesView.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <IZelEffectManager.h>
#include <qtpropertybrowser.h>
#include <qttreepropertybrowser.h>
#include <qtvariantproperty.h>

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreSceneManager.h>

#include <QBitmap>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace Zel {

namespace {

const QColor kOnColour(0, 255, 0);
const QColor kOffColour(255, 0, 0);

void setButtonImages(QPushButton* button, const char* normal, const char* hover, const char* pressed)
{
    // The last rule names no state, so the button stays without a border while hovered or pressed
    // too.
    button->setStyleSheet(QStringLiteral("QPushButton{background-image: url(%1);}"
                                         "QPushButton:hover{background-image: url(%2);}"
                                         "QPushButton:pressed{background-image: url(%3);}"
                                         "QPushButton{border: 0;}")
                              .arg(QLatin1String(normal), QLatin1String(hover), QLatin1String(pressed)));
    button->setFlat(true);
    button->setAutoFillBackground(true);
}

// Colours a row by the light's on state; the font is left alone unless setWeight is true. Updates
// must pass true, or a row that was bold would stay bold after its shadows are switched off.
void styleLightRow(QTreeWidgetItem* row, bool bold, bool on, bool setWeight)
{
    if (setWeight) {
        QFont font = row->font(0);
        // On QFont's weight scale 75 is bold and 50 is normal.
        font.setWeight(bold ? 75 : 50);
        row->setFont(0, font);
    }
    row->setForeground(0, QBrush(on ? kOnColour : kOffColour));
}

} // namespace

ObjectViewWidget::ObjectViewWidget(SceneSession& scene, QWidget* parent)
    : QDialog(parent)
    , session(scene)
{
    initPanelPictures();
    background = QPixmap(QStringLiteral(":/dggl.png"),
                         nullptr, Qt::ThresholdDither | Qt::AvoidDither);
    // The window takes the size and outline of its background. If the picture did not load, both
    // stay at Qt's defaults and the dialog still works as a plain rectangle.
    if (!background.isNull()) {
        setFixedSize(background.size());
        setMask(background.mask());
    }

    closeButton = new QPushButton(this);
    closeButton->setGeometry(421, 5, 15, 15);
    setButtonImages(closeButton, ":/OpenButton/btn_close.png", ":/OpenButton/btn_close2.png",
                    ":/OpenButton/btn_close3.png");
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);

    deleteButton = new QPushButton(this);
    deleteButton->setGeometry(58, 213, 74, 26);
    setButtonImages(deleteButton, ":/scdg_1.png", ":/scdg_2.png", ":/scdg_3.png");
    connect(deleteButton, &QPushButton::clicked, this, &ObjectViewWidget::delLight);

    lightIconList = new QListWidget(this);
    lightIconList->setViewMode(QListView::IconMode);
    lightIconList->setGridSize(QSize(50, 50));
    lightIconList->setResizeMode(QListView::Adjust);
    lightIconList->setFocusPolicy(Qt::NoFocus);
    lightIconList->setIconSize(QSize(48, 48));
    // The list gives its icon to a drag but accepts no drops.
    lightIconList->setDragDropMode(QAbstractItemView::DragOnly);
    lightIconList->setWordWrap(false);
    lightIconList->setAutoScroll(false);
    lightIconList->setDefaultDropAction(Qt::MoveAction);
    lightIconList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lightIconList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lightIconList->setFrameStyle(QFrame::NoFrame);
    lightIconList->addItem(new QListWidgetItem(QIcon(QStringLiteral(":/icons/light.png")), QString()));
    lightIconList->setGeometry(306, 220, 55, 47);

    propertyManager = new QtVariantPropertyManager(this);
    editorFactory = new QtVariantEditorFactory(this);
    propertyBrowser = new QtTreePropertyBrowser(this);
    // The browser shows a manager's properties read-only until a factory is set for that manager,
    // so without this call no row could be edited.
    propertyBrowser->setFactoryForManager(propertyManager, editorFactory);
    propertyBrowser->setResizeMode(QtTreePropertyBrowser::Interactive);
    connect(propertyManager, &QtVariantPropertyManager::valueChanged, this, &ObjectViewWidget::lightChanged);
    // A property that goes (cleared here or by the property panel) takes its key along.
    connect(propertyManager, &QtVariantPropertyManager::propertyDestroyed, this,
            &ObjectViewWidget::forgetProperty);
    propertyBrowser->setGeometry(196, 47, 238, 165);

    lightTree = new ProductTreeWidget(this);
    connect(lightTree, &QTreeWidget::itemClicked, this, &ObjectViewWidget::treeItemClicked);
    connect(lightTree, &ProductTreeWidget::rowDoubleClicked, this, &ObjectViewWidget::rowDoubleClicked);
    connect(lightTree, &ProductTreeWidget::rowsDeleted, this, &ObjectViewWidget::rowsDeleted);
    lightTree->setFrameStyle(QFrame::NoFrame);
    lightTree->setGeometry(9, 48, 186, 160);
    resetLightTree();
}

ObjectViewWidget::~ObjectViewWidget()
{
    // The properties go before the browsers that show them.
    disconnect(propertyManager, nullptr, this, nullptr);
    // With the connections cut first, destroying the rows here no longer calls forgetProperty on
    // this half-finished object.
    propertyManager->clear();
}

void ObjectViewWidget::setPropertiesView(PropertiesView* panel)
{
    properties = panel;
}

void ObjectViewWidget::setView(EventHandlingOgreWidget* shown)
{
    view = shown;
}

// ---- The tree ----------------------------------------------------------------

void ObjectViewWidget::resetLightTree()
{
    // The order of the two child rows is a contract: rowDoubleClicked knows them by index 0 and 1,
    // and updateLightItem and removeLightItem start at index 2. A further fixed row would need
    // changes in those three places.
    lightTree->clear();
    addTopItem(tr("灯光列表"));
    addChildItem(0, tr("灯光(显示/隐藏)"));
    addChildItem(0, tr("灯光(开/关)"));
    lightTree->expandItem(lightTree->topRow());
}

void ObjectViewWidget::addTopItem(const QString& text)
{
    auto* row = new QTreeWidgetItem(lightTree);
    row->setText(0, text);
    QFont font = row->font(0);
    font.setBold(true);
    row->setFont(0, font);
    row->setIcon(0, QIcon(QStringLiteral(":/icons/fileopen.svg")));
}

QTreeWidgetItem* ObjectViewWidget::addChildItem(int topIndex, const QString& text)
{
    QTreeWidgetItem* top = lightTree->topLevelItem(topIndex);
    if (!top)
        return nullptr;
    auto* row = new QTreeWidgetItem(top);
    row->setText(0, text);
    row->setIcon(0, QIcon(QStringLiteral(":/icons/light.png")));
    return row;
}

void ObjectViewWidget::addLightItem(const QString& name, bool bold, bool on)
{
    QTreeWidgetItem* row = addChildItem(0, name);
    if (!row)
        return;
    // A row that does not cast shadows keeps the tree's own weight.
    styleLightRow(row, bold, on, bold);
    lightTree->expandItem(lightTree->topRow());
}

void ObjectViewWidget::updateLightItem(const QString& name, bool bold, bool on)
{
    QTreeWidgetItem* top = lightTree->topRow();
    if (!top)
        return;
    // Starts behind the two command rows, so a light whose name equals a command's text cannot
    // restyle that row.
    for (int i = 2; i < top->childCount(); ++i)
        if (top->child(i)->text(0) == name)
            styleLightRow(top->child(i), bold, on, true);
}

void ObjectViewWidget::removeLightItem(const QString& name)
{
    if (QTreeWidgetItem* top = lightTree->topRow()) {
        for (int i = 2; i < top->childCount(); ++i)
            if (top->child(i)->text(0) == name) {
                // takeChild hands the row's ownership to the caller, so it has to be deleted here.
                // The loop ends at the first match, as the indexes behind it have shifted.
                delete top->takeChild(i);
                // The set is emptied whichever light it showed. currentLight keeps its old
                // pointer, which is why edits go through liveLight first.
                propertyManager->clear();
                break;
            }
    }
    ZelCore::OgreEditorSystem& engine = session.engine();
    ZelCore::ZelFileAccess* loader = engine.getSceneLoader();
    if (!loader)
        return;
    // Runs even when no row matched, because rowsDeleted calls this after the tree has dropped its
    // rows. Without a scene loader there are no records to update and the method has returned by
    // now.
    loader->records().removeLight(name.toStdString());
    Ogre::SceneManager* scene = engine.getOgreSceneManager();
    if (loader->records().lights.empty() && scene && scene->hasLight(ZelCore::kMainLightName))
        scene->getLight(ZelCore::kMainLightName)->setVisible(true);
}

void ObjectViewWidget::fillLightTree(std::vector<ZelCore::ZelLight*> lights)
{
    // Starting from the fixed rows makes a repeated call replace the light rows instead of
    // doubling them. Null entries in the list are skipped.
    resetLightTree();
    for (const ZelCore::ZelLight* light : lights)
        if (light)
            addLightItem(QString::fromStdString(light->name), light->castShadows, light->on);
    lightTree->expandItem(lightTree->topRow());
}

void ObjectViewWidget::treeItemClicked(QTreeWidgetItem* item, int column)
{
    if (!item)
        return;
    const std::string name = item->text(column).toStdString();
    Ogre::SceneManager* scene = session.engine().getOgreSceneManager();
    ZelCore::OperateObject* controller = session.controller();
    // A light is expected to have an entity of the same name, which is what gets selected. The
    // command rows normally end here too, since no light bears their text.
    if (!scene || !controller || name.empty() || !scene->hasLight(name) || !scene->hasEntity(name))
        return;
    Ogre::Light* light = scene->getLight(name);
    Ogre::Entity* entity = scene->getEntity(name);
    controller->selection().setCurrentNode(entity->getParentSceneNode());
    controller->selection().setCurrentEntity(entity);
    // toggle would take an already selected object out again. Emptying the selection first means
    // that clicking the same row twice leaves the light selected.
    controller->selection().clear();
    controller->selection().toggle(scene->getMovableObject(name, "Entity"));
    controller->Update();
    showLightProperties(light);
}

void ObjectViewWidget::delLight()
{
    ZelCore::OperateObject* controller = session.controller();
    if (!controller)
        return;
    // A local copy of the names, because the removal on the next line changes what is selected and
    // the loop still needs them.
    const std::vector<std::string> names = controller->getAllSelVector();
    controller->removeSelectObj(names);
    // Selected objects of other kinds have no row or light record. The prefix tells them apart:
    // "light3" passes, while "mainlight" does not, as it merely ends in the word.
    for (const std::string& name : names)
        if (name.compare(0, 5, "light") == 0)
            removeLightItem(QString::fromStdString(name));
    controller->Update();
}

void ObjectViewWidget::rowDoubleClicked(QTreeWidgetItem* item)
{
    QTreeWidgetItem* top = lightTree->topRow();
    if (!item || !top)
        return;
    // Indexes 0 and 1 under the top row are the commands, show or hide and switch on or off. The
    // parent is compared as well, because the top row itself can be double-clicked.
    if (item->parent() == top && top->indexOfChild(item) == 0) {
        if (view)
            view->toggleLights();
        return;
    }
    if (item->parent() == top && top->indexOfChild(item) == 1) {
        switchListedLights();
        return;
    }
    Ogre::SceneManager* scene = session.engine().getOgreSceneManager();
    const std::string name = item->text(0).toStdString();
    // The camera target is the scene node that bears the light's name; a row without such a node
    // does nothing.
    if (view && scene && !name.empty() && scene->hasSceneNode(name))
        view->focusOnNode(scene->getSceneNode(name), true);
}

void ObjectViewWidget::switchListedLights()
{
    Ogre::SceneManager* scene = session.engine().getOgreSceneManager();
    if (!scene)
        return;
    // The selection serves as the list of rows to visit, so the tree's selection mode must allow
    // several rows. The top row and the command rows come along and drop out at the hasLight test.
    lightTree->selectAll();
    for (QTreeWidgetItem* row : lightTree->selectedItems()) {
        const std::string name = row->text(0).toStdString();
        if (name.empty() || !scene->hasLight(name))
            continue;
        Ogre::Light* light = scene->getLight(name);
        // Each light is flipped by itself, not set to a common state: on, off, on becomes off, on,
        // off.
        light->setVisible(!light->getVisible());
        updateLightItem(row->text(0), light->getCastShadows(), light->getVisible());
    }
    // One refresh after the loop covers all the lights switched in it.
    refreshShadows();
    // No step of the undo list: the scene needs saving.
    session.document().lightsEdited();
}

void ObjectViewWidget::rowsDeleted(const QStringList& names)
{
    if (ZelCore::OperateObject* controller = session.controller()) {
        Ogre::StringVector objects;
        for (const QString& name : names)
            objects.push_back(name.toStdString());
        // The objects leave the scene before removeLightItem runs, which is the same order as in
        // delLight.
        controller->removeSelectObj(objects);
        // As the delete button: with the last light gone the scene's own
        // light shines again (the rows are gone already).
        for (const QString& name : names)
            removeLightItem(name);
        // The view, which has not the keyboard, moves no gizmo meanwhile:
        // the axes leave with the light now.
        controller->Update();
    }
    // Needed although removeLightItem can clear the set: it does so just when it finds a row, and
    // here the tree has already removed them.
    propertyManager->clear();
    refreshShadows();
}

void ObjectViewWidget::refreshShadows()
{
    if (IZelEffectManager* effects = session.engine().getEffectsManager())
        effects->refreshShadows(0);
}

// ---- Painting and moving --------------------------------------------------------

void ObjectViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPixmap(0, 0, background);
}

void ObjectViewWidget::mousePressEvent(QMouseEvent* event)
{
    // Keeps the distance from the window's corner to the cursor. Pressed at (500, 300) with the
    // window at (400, 250), the offset is (100, 50); a move to (520, 310) then puts the window at
    // (420, 260).
    dragOffset = event->globalPos() - pos();
}

void ObjectViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    move(event->globalPos() - dragOffset);
}

void ObjectViewWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Replaces the 50 x 50 grid of the constructor. Although setFixedSize is called there before
    // the list exists, Qt holds back a hidden widget's resize event until it is shown, so
    // lightIconList is set by then.
    lightIconList->setGridSize(QSize(80, 80));
}

} // namespace Zel
