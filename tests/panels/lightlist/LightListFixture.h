// The light list and the recent skins on the demo house: a started 3D view
// whose host hands the view's panel calls to the panels, the property
// panel showing the light page, and the house opened through the session's
// loading thread as the open command does.
#pragma once

#include "EditorSession.h"
#include "ViewFixture.h"

#include "MainLight.h"
#include "ObjectViewWidget.h"
#include "Operate.h"
#include "OperateObject.h"
#include "ProductTreeWidget.h"
#include "PropertiesView.h"
#include "RecentFloorWallSkin.h"
#include "ZelFileAccess.h"

#include <qtvariantproperty.h>

#include <OgreLight.h>

#include <QListWidget>
#include <QTreeWidget>

namespace zeltest {

// The window's side of the view: panel calls reach the panels.
class PanelHost : public RecordingCommands
{
public:
    Zel::ObjectViewWidget* lights = nullptr;
    Zel::RecentFloorWallSkin* skins = nullptr;

    void fillLightTree(const std::vector<ZelCore::ZelLight*>& records) override
    {
        calls.push_back("fillLightTree");
        if (lights)
            lights->fillLightTree(records);
    }
    void addLightItem(const QString& name, bool bold, bool on) override
    {
        RecordingCommands::addLightItem(name, bold, on);
        if (lights)
            lights->addLightItem(name, bold, on);
    }
    void deleteLightItem(const QString& name) override
    {
        RecordingCommands::deleteLightItem(name);
        if (lights)
            lights->removeLightItem(name);
    }
    void showLightProperties(Ogre::Light* light) override
    {
        if (lights)
            lights->showLightProperties(light);
    }
    void fillSkins(const std::vector<std::string>& names) override
    {
        calls.push_back("fillSkins");
        if (skins)
            skins->fillSkins(names);
    }
};

class LightListPanel : public DemoView
{
public:
    void SetUp() override
    {
        DemoView::SetUp();
        if (HasFatalFailure())
            return;
        properties = std::make_unique<Zel::PropertiesView>(*session);
        lights = std::make_unique<Zel::ObjectViewWidget>(*session);
        skins = std::make_unique<Zel::RecentFloorWallSkin>(*session);
        properties->setLightPropertyManager(lights->lightPropertyManager());
        lights->setPropertiesView(properties.get());
        lights->setView(widget.get());
        // The view's own commands (undo among them) act on this view.
        host.setView(widget.get());
        host.lights = lights.get();
        host.skins = skins.get();
        skins->resize(400, 300);
        skins->setupView();
        lights->show();
        properties->resize(300, 600);
        properties->show();
        openHouse();
    }
    void TearDown() override
    {
        host.lights = nullptr;
        host.skins = nullptr;
        skins.reset();
        lights.reset();
        properties.reset();
        DemoView::TearDown();
    }

    std::unique_ptr<Zel::EventHandlingOgreWidget> makeWidget(Zel::SceneSession& scene, Zel::ViewHost*) override
    {
        return std::make_unique<Zel::EventHandlingOgreWidget>(scene, &host);
    }

    // The open command's way: the request, then frames until the load is back.
    void openHouse()
    {
        scanLocalLibrary(*engine);
        ASSERT_TRUE(session->open(QStringLiteral("Module/House/DemoHouse/DemoHouse.osm")));
        ASSERT_TRUE(waitForSceneLoaded(*session, widget.get()));
        ASSERT_TRUE(engine->getOgreSceneManager()->hasLight("light_2"));
    }

    // ---- The tree -------------------------------------------------------------
    QTreeWidgetItem* top() const { return lights->tree()->topLevelItem(0); }
    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; top() && i < top()->childCount(); ++i)
            names << top()->child(i)->text(0);
        return names;
    }
    QTreeWidgetItem* row(const QString& name) const
    {
        for (int i = 0; top() && i < top()->childCount(); ++i)
            if (top()->child(i)->text(0) == name)
                return top()->child(i);
        return nullptr;
    }
    // Double-clicks a row the way the user does: the first click of it is
    // a click on the row.
    void doubleClick(QTreeWidgetItem* item)
    {
        Zel::ProductTreeWidget* tree = lights->tree();
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void click(QTreeWidgetItem* item)
    {
        Zel::ProductTreeWidget* tree = lights->tree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }
    void pressDeleteOnTree()
    {
        QTest::keyPress(lights->tree(), Qt::Key_Delete);
        QTest::keyRelease(lights->tree(), Qt::Key_Delete);
    }

    // ---- The scene ------------------------------------------------------------
    Ogre::SceneManager* scene() const { return engine->getOgreSceneManager(); }
    Ogre::Light* light(const std::string& name) const
    {
        return scene()->hasLight(name) ? scene()->getLight(name) : nullptr;
    }
    OSM_Light_Info stateOf(const std::string& name) const
    {
        OSM_Light_Info info;
        engine->getSceneLoader()->records().getLightInfo(light(name), &info);
        return info;
    }
    std::vector<std::string> lightRecords() const
    {
        std::vector<std::string> names;
        for (const ZelCore::ZelLight* l : engine->getSceneLoader()->records().lights)
            names.push_back(l->name);
        return names;
    }
    const Operate* lastRecord() const { return session->controller()->undoList().cursorRecord(); }
    std::size_t recordCount() const { return session->controller()->undoList().records().size(); }

    // ---- The property set -----------------------------------------------------
    // Shows the light's set as a click on its row does.
    void showLight(const char* name)
    {
        QTreeWidgetItem* r = row(QString::fromLatin1(name));
        ASSERT_NE(r, nullptr) << name;
        lights->treeItemClicked(r, 0);
        ASSERT_EQ(lights->shownLight(), light(name));
    }
    QtVariantProperty* setRow(const char* key) const { return lights->propertyOfKey(QString::fromLatin1(key)); }
    // Lets a set that an edit asked to rebuild come back.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    PanelHost host;
    std::unique_ptr<Zel::PropertiesView> properties;
    std::unique_ptr<Zel::ObjectViewWidget> lights;
    std::unique_ptr<Zel::RecentFloorWallSkin> skins;
};

// Field by field: every part of a light's state that the undo record keeps.
inline void expectSameLight(const OSM_Light_Info& a, const OSM_Light_Info& b)
{
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.castShadows, b.castShadows);
    EXPECT_EQ(a.diffuse, b.diffuse);
    EXPECT_EQ(a.specular, b.specular);
    EXPECT_DOUBLE_EQ(a.range, b.range);
    EXPECT_DOUBLE_EQ(a.constant, b.constant);
    EXPECT_DOUBLE_EQ(a.linear, b.linear);
    EXPECT_DOUBLE_EQ(a.quadratic, b.quadratic);
    EXPECT_FLOAT_EQ(a.innerAngle, b.innerAngle);
    EXPECT_FLOAT_EQ(a.outerAngle, b.outerAngle);
}

} // namespace zeltest
