/*
 * Ties tree rows to the 3D view by object name: a row's text is looked up in the scene manager to
 * toggle that entity in the controller's selection. Deletion starts from the controller's
 * selection instead and goes through the question to the scene, the tree and the undo list. The
 * controller is fetched from the session at each use, and without one both paths do nothing.
 */
#include "SceneViewWidget.h"

#include "OgreEditorSystem.h"
#include "Operate.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "SceneTreeWidget.h"
#include "ZelFileAccess.h"

#include <OgreSceneManager.h>

#include <QVBoxLayout>

#include <memory>

namespace Zel {

SceneViewWidget::SceneViewWidget(SceneSession& scene, Question question, QWidget* parent)
    : QWidget(parent)
    , session(scene)
    , ask(std::move(question))
{
    // Made without a parent; addWidget gives it to this panel, which then deletes it.
    tree = new SceneTreeWidget;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &SceneViewWidget::selectionChanged);
    connect(tree, &SceneTreeWidget::deleteRequested, this, &SceneViewWidget::deleteSelectedObject);
}

void SceneViewWidget::selectionChanged()
{
    Ogre::SceneManager* scene = session.engine().getOgreSceneManager();
    ZelCore::OperateObject* controller = session.controller();
    if (!scene || !controller)
        return;
    for (QTreeWidgetItem* row : tree->selectedItems()) {
        const std::string name = row->text(0).toStdString();
        // The check comes first because getMovableObject throws for a name the scene does not
        // hold.
        if (!name.empty() && scene->hasMovableObject(name, "Entity"))
            controller->selection().toggle(scene->getMovableObject(name, "Entity"));
    }
}

void SceneViewWidget::removeSceneItem(const QString& name)
{
    QTreeWidgetItem* top = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
    if (!top)
        return;
    for (int i = 0; i < top->childCount(); ++i)
        if (top->child(i)->text(0) == name) {
            // takeChild gives up ownership, so the row is deleted here.
            delete top->takeChild(i);
            return;
        }
}

void SceneViewWidget::deleteSelectedObject()
{
    ZelCore::OperateObject* controller = session.controller();
    if (!controller)
        return;
    const std::vector<std::string> names = controller->getAllSelVector();
    if (names.empty())
        return;
    std::string name = names.front();
    // An unset question counts as No; calling an empty std::function would throw.
    const QString shown = QString::fromStdString(name);
    // Only a Yes deletes, and only a deletion leaves an undo record.
    if (!ask || !ask(tr("确定要删除") + shown + tr("吗?")))
        return;
    auto record = std::make_unique<OperateEntities>();
    record->name = OPERATE_GROUP_NAME;
    record->removed = true;
    // Filled before the object is removed, so the undo data does not depend on what the removal
    // leaves of the entry. Without a loader, entry or fix it keeps its initial values and the
    // deletion still goes on.
    OSM_Entity_Info snapshot;
    if (ZelCore::ZelFileAccess* loader = session.engine().getSceneLoader())
        if (ZelCore::ZelEntityNode* entry = loader->records().findEntity(name))
            if (const ZelCore::ZelEntityFix* fix = entry->entity.get()) {
                snapshot.visible = fix->visible;
                snapshot.castShadows = fix->castShadows;
                snapshot.meshName = fix->meshFile;
                snapshot.position = fix->position;
                snapshot.orientation = fix->orientation;
                snapshot.scale = fix->scale;
            }
    record->entities[name] = snapshot;
    controller->objects().remove(name);
    removeSceneItem(shown);
    controller->undoList().add(std::move(record));
}

} // namespace Zel
