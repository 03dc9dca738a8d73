// The property panel on the demo house: a started 3D view, the real effects
// library and the editing controller, and the panel built on the session.
#pragma once

#include "ViewFixture.h"

#include "CameraSpeeds.h"
#include "Operate.h"
#include "OperateObject.h"
#include "PropertiesView.h"

#include <IZelEffectManager.h>
#include <qttreepropertybrowser.h>
#include <qtvariantproperty.h>

#include <OgreSubEntity.h>

#include <QTreeWidget>

namespace zeltest {

// The 3D view's speeds as the camera page sees them.
class ViewSpeeds : public Zel::CameraSpeeds
{
public:
    // Binds to the fixture's pointer variable, not to the widget. The fixture builds this object
    // while that pointer is still null, and each call reads whatever it holds by then, so no speed
    // may be asked for before SetUp has filled it.
    explicit ViewSpeeds(Zel::EventHandlingOgreWidget*& view) : m_view(view) {}
    float moveSpeed() const override { return m_view->moveSpeed(); }
    float rotateSpeed() const override { return m_view->rotateSpeed(); }
    void setMoveSpeed(float speed) override { m_view->setMoveSpeed(speed); }
    void setRotateSpeed(float speed) override { m_view->setRotateSpeed(speed); }

private:
    Zel::EventHandlingOgreWidget*& m_view;
};

class PropertiesPanel : public DemoHouseView
{
protected:
    void SetUp() override
    {
        DemoHouseView::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the panel would be built on a view that never started.
        if (HasFatalFailure())
            return;
        // Set before the panel receives the speeds, which read through this pointer.
        view = widget.get();
        panel = std::make_unique<Zel::PropertiesView>(*session);
        panel->setCameraSpeeds(&speeds);
        panel->resize(300, 700);
        panel->show();
    }
    void TearDown() override
    {
        // The panel works on the session, so it goes before the base class takes the view down.
        panel.reset();
        DemoHouseView::TearDown();
    }

    Ogre::Entity* entity(const std::string& name) const
    {
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        // Ogre throws when asked for an unknown entity, so the name is checked first and a missing
        // one gives null.
        return scene->hasEntity(name) ? scene->getEntity(name) : nullptr;
    }
    Ogre::SubEntity* subEntity(const std::string& name, int index) const
    {
        // The name must exist and the index must be that of a sub-entity; neither is checked here.
        return entity(name)->getSubEntity(static_cast<unsigned>(index));
    }
    EffectAttribInfo attributes(const std::string& name, int index) const
    {
        EffectAttribInfo info;
        engine->getEffectsManager()->getEffectAttrib(subEntity(name, index), &info);
        return info;
    }
    int flags(const std::string& name, int index) const
    {
        return engine->getEffectsManager()->getEffectFlags(subEntity(name, index));
    }
    void showObject(const std::string& name, int index)
    {
        Ogre::Entity* e = entity(name);
        ASSERT_NE(e, nullptr) << name;
        panel->buildObjectPage(e, index);
    }
    // Takes Latin-1 keys only; a row with a Chinese key has to be looked up on the panel itself.
    QtVariantProperty* row(const char* key) const { return panel->propertyOfKey(QString::fromLatin1(key)); }
    // Lets a page that an edit asked to rebuild come back.
    static void settle()
    {
        // Several passes, because an event handled in one pass can post further work for the next.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::size_t undoCount() const { return session->controller()->undoList().records().size(); }
    const Operate* lastRecord() const { return session->controller()->undoList().cursorRecord(); }
    void undoByKey() { pressAndRelease(Qt::Key_Z, Qt::ControlModifier); }
    // The undo list's size once one more record joins: the records an undo
    // took back leave, the oldest goes beyond twenty.
    std::size_t sizeAfterOneRecord() const
    {
        const ZelCore::OperateObject* ctl = session->controller();
        const auto& list = ctl->undoList().records();
        const Operate* cursor = ctl->undoList().cursorRecord();
        std::size_t size = 0;
        bool past = false;
        // Counts the records that survive up to the cursor. With records A, B, C and the cursor on
        // B, an undo as the last step keeps only A and the result is 2; otherwise A and B stay and
        // the result is 3.
        for (const auto& record : list) {
            if (record.get() == cursor) {
                past = true;
                if (!ctl->undoList().lastWasUndo())
                    ++size; // kept: everything after it goes
                continue;
            }
            if (!past)
                ++size;
        }
        // No cursor after an undo means every record was taken back, so the new one stands alone.
        if (ctl->undoList().lastWasUndo() && !cursor)
            size = 0;
        if (!ctl->undoList().lastWasUndo() && !cursor)
            size = list.size();
        // A full list of twenty loses its oldest record to the new one, so the size stays at
        // twenty.
        if (size >= 20)
            size = 19;
        return size + 1;
    }

    // The tree row of a browser item.
    QTreeWidgetItem* treeRow(QtBrowserItem* item) const
    {
        QList<int> path;
        // Climbs from the item to its top-level ancestor, collecting its position at each level.
        // The second child of the third top-level item gives the path 2, 1, which is then followed
        // down the tree widget, whose rows stand in the same order.
        for (QtBrowserItem* at = item; at; at = at->parent()) {
            const QList<QtBrowserItem*> siblings =
                at->parent() ? at->parent()->children() : at->browser()->topLevelItems();
            path.prepend(siblings.indexOf(at));
        }
        QTreeWidget* tree = panel->propertyBrowser()->findChild<QTreeWidget*>();
        QTreeWidgetItem* r = tree->topLevelItem(path.takeFirst());
        for (int i : path)
            r = r ? r->child(i) : nullptr;
        return r;
    }
    bool editable(QtProperty* property) const
    {
        // Only a top-level property is found here; a nested one gives no item and counts as not
        // editable.
        QtBrowserItem* item = panel->propertyBrowser()->topLevelItem(property);
        QTreeWidgetItem* r = item ? treeRow(item) : nullptr;
        return r && (r->flags() & Qt::ItemIsEditable);
    }

    Zel::EventHandlingOgreWidget* view = nullptr;
    ViewSpeeds speeds{view};
    // Declared last and so destroyed first, ahead of the speeds it was given a pointer to.
    std::unique_ptr<Zel::PropertiesView> panel;
};

} // namespace zeltest
