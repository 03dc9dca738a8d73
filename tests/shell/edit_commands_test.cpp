// The editing and view commands of the signed-in main window, on the demo
// house opened through the 3D view's loading thread: each command reaches
// the editing controller, the 3D view or the panel it names, the label
// texts follow the toggles, the view's keys reach the same commands, and
// nothing changes while a scene load runs.
#include "ShellWindowFixture.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "SceneFileCommands.h"

#include "CameraPose.h"
#include "EditorSession.h"
#include "EffectCopyView.h"
#include "EntityViewWidget.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OperateObject.h"
#include "PanelContent.h"
#include "PClickedLabel.h"
#include "PFXSSAO.h"
#include "PropertiesView.h"
#include "ThumbnailLoader.h"
#include "ViewHost.h"
#include "ViewPanels.h"
#include "ZelFileAccess.h"
#include "ZelLogin.h"

#include <OgreCamera.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <qtvariantproperty.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QSlider>

#include <functional>
#include <string>
#include <vector>

namespace {

using Zel::ShellPanel;

// Records what the commands ask of the panels' content.
class RecordingPanels : public Zel::PanelContent
{
public:
    // Names of the content calls in the order they came. Tests read back() for the last request or
    // compare the whole list when order and number matter. setPageType writes to pages instead, so
    // this list can be empty although a page type was set.
    std::vector<std::string> calls;
    std::vector<Zel::PropertyPage> pages;
    // Borrowed pointers, kept just to be compared with the engine's own. entity and subIndex are
    // written by both buildObjectPage and showProduct, so a check of them says little unless
    // calls.back() is checked too: the later call overwrites what the earlier one left.
    Ogre::Camera* camera = nullptr;
    Ogre::SceneManager* scene = nullptr;
    Ogre::Entity* entity = nullptr;
    int subIndex = -1;

    void setPageType(Zel::PropertyPage page) override { pages.push_back(page); }
    void buildCameraPage(Ogre::Camera* c) override
    {
        calls.push_back("buildCameraPage");
        camera = c;
    }
    void buildScenePage(Ogre::SceneManager* s) override
    {
        calls.push_back("buildScenePage");
        scene = s;
    }
    void buildObjectPage(Ogre::Entity* e, int index) override
    {
        calls.push_back("buildObjectPage");
        entity = e;
        subIndex = index;
    }
    void showLightProperties(Ogre::Light*) override { calls.push_back("showLightProperties"); }
    void showProduct(Ogre::Entity* e, int index) override
    {
        calls.push_back("showProduct");
        entity = e;
        subIndex = index;
    }
    void openNet() override { calls.push_back("openNet"); }
    void webProductsBackToHome() override { calls.push_back("webProductsBackToHome"); }
    void houseListBackToHome() override { calls.push_back("houseListBackToHome"); }
    void requestQuote() override { calls.push_back("requestQuote"); }
    void scanUserFolders() override { calls.push_back("scanUserFolders"); }
};

// Fixture for the commands of one main window that is shared between tests, so whatever a test
// leaves on that window (cursor, labels, busy mark, panels) is still there for the next one. The
// helpers are public because the case tables call them through an EditCommandsTest reference, and
// a class derived by TEST_F may not reach protected members through a reference to its base.
class EditCommandsTest : public ::testing::Test {
public:
    // The order matters: the window must have started and have an engine before a scene can be
    // opened, and the recorder goes in after the load, so requests made while the demo house opens
    // do not reach it. GoogleTest skips the test body when a fatal assertion fails in here, and
    // TearDown still runs.
    void SetUp() override
    {
        shell = &zeltest::ShellWindow::get();
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        // Set after the start check, so w stays null when the window could not start; TearDown
        // relies on that.
        w = shell->window();
        engine = w->engine();
        ASSERT_NE(engine, nullptr);
        openDemoHouse();
        w->commandHost().setPanelContent(&panels);
    }

    void TearDown() override
    {
        // The recorder is a member of this fixture and dies with it, while the window lives on.
        // Passing null takes the recorder's pointer out of the host and gives the window its own
        // panels back.
        if (w)
            w->commandHost().setPanelContent(nullptr);
    }

    // The demo house asked of the scene session, as the open command asks;
    // then the frame runs until the loading thread has handed the scene back.
    void requestDemoHouse()
    {
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("Module/House/DemoHouse/DemoHouse.osm"));
        ASSERT_TRUE(QFile::exists(path)) << "the demo library is built into the program folder";
        // Asks for the load without waiting for it. That lets a test connect to loadStarted first,
        // call this, and run its checks in the middle of the load before it waits for the end.
        ASSERT_TRUE(w->session()->open(path));
    }

    // Request and wait in one step. The two checks at the end carry the rest of the fixture: ctl()
    // is dereferenced without a null test throughout the tests, and the house part is what shows
    // that the scene was really filled.
    void openDemoHouse()
    {
        requestDemoHouse();
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
        ASSERT_NE(ctl(), nullptr);
        ASSERT_TRUE(scene()->hasEntity("house_house"));
    }

    // Asked of the session on each call and not kept in a member, because tests open the scene
    // again midway and should not depend on the controller being the same object afterwards. The
    // scene and the camera are fetched from the engine in the same way.
    ZelCore::OperateObject* ctl() const { return w->session()->controller(); }
    Ogre::SceneManager* scene() const { return engine->getOgreSceneManager(); }
    Ogre::Camera* camera() const { return engine->getOgreCamera(); }
    QAction* action(const char* name) const { return w->action(QString::fromLatin1(name)); }
    // A null action gives an empty text here, so a label comparison fails in an orderly way. Code
    // that writes action(name)->trigger() has no such cushion, so the name must be one the window
    // knows.
    QString text(const char* name) const { return action(name) ? action(name)->text() : QString(); }
    QWidget* panel(ShellPanel which) const { return w->panel(which); }
    bool shown(ShellPanel which) const { return panel(which) && panel(which)->isVisible(); }

    // The first of the scene's products (no house part, no light).
    Ogre::Entity* product() const
    {
        // Walks the load records in file order, so the same scene gives the same product each
        // time. A name such as "light_1" is passed over by its first five letters and
        // "house_house" by the controller's own test, while "20003_2" qualifies. hasEntity comes
        // before getEntity because OGRE throws for a name it does not hold, as after a product has
        // been removed.
        for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities) {
            const std::string name = node->entity->name;
            if (name.compare(0, 5, "light") != 0 && !ctl()->objects().isHouseEntity(name) && scene()->hasEntity(name))
                return scene()->getEntity(name);
        }
        return nullptr;
    }

    // Makes the entity the selection, as a click on it does.
    void select(Ogre::Entity* entity, int subIndex = 0)
    {
        // A fatal assertion leaves just this helper, not the test that called it. product()
        // returns null when it finds nothing, and this check keeps that null away from the
        // selection.
        ASSERT_NE(entity, nullptr);
        ctl()->selection().selectPart(entity, subIndex);
    }

    // Runs the command; every modal box it opens is closed and its text kept.
    QStringList answering(const std::function<void()>& run)
    {
        // The text is copied before close(), since the box may be gone once its modal loop ends.
        // Modal windows that are not message boxes are closed as well but leave no text, so the
        // length of the list is the number of message boxes.
        QStringList texts;
        zeltest::answerModals(run, [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                texts << box->text();
            modal->close();
        });
        return texts;
    }

    // The first part of the scene whose first pass has a texture.
    Ogre::Pass* texturedPart(Ogre::Entity*& entity, int& index) const
    {
        // Looks at the first pass of the first technique of each part, and steps over parts
        // without a material or a pass. Both outputs are written together just before the return;
        // when nothing is found they keep the caller's values and the result is null.
        for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities) {
            const std::string name = node->entity->name;
            if (!scene()->hasEntity(name))
                continue;
            Ogre::Entity* candidate = scene()->getEntity(name);
            for (unsigned i = 0; i < candidate->getNumSubEntities(); ++i) {
                const Ogre::MaterialPtr& material = candidate->getSubEntity(i)->getMaterial();
                Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
                Ogre::Pass* pass = technique && technique->getNumPasses() ? technique->getPass(0) : nullptr;
                if (pass && pass->getNumTextureUnitStates() > 0) {
                    entity = candidate;
                    index = static_cast<int>(i);
                    return pass;
                }
            }
        }
        return nullptr;
    }

    ZelCore::ZelCamera* cameraRecord(const char* name) const
    {
        // The first record of that name, or null when there is none, which is how tests see that a
        // record was deleted. The null test on the entry must come before its name is read. The
        // pointer belongs to the scene loader's records, so look the record up again after a
        // command that may delete it.
        for (ZelCore::ZelCamera* record : engine->getSceneLoader()->records().cameras)
            if (record && std::string(record->name) == name)
                return record;
        return nullptr;
    }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    RecordingPanels panels;
};

// ---- Edit tools ------------------------------------------------------------------------------

struct ToolCase {
    const char* action;
    bool withSelection;
    unsigned tool;
    int axes; // engaged and highlighted gizmo axes afterwards; -1: as before
    // Property page afterwards; Light (which no tool gives): as before.
    Zel::PropertyPage page;
};

TEST_F(EditCommandsTest, ToolActionsSetTheControllersToolAndTheGizmoAxes)
{
    // The first row is the one that resets the page to None; the others must leave it alone. With
    // a selection the move row must end at tool 2 with axes 5 and the rotate row at tool 3 with
    // axes 2; without one, the tool changes and the axes stay as they were.
    const ToolCase cases[] = {
        {"selectAction", false, 1, -1, Zel::PropertyPage::None},
        {"moveAction", true, 2, 5, Zel::PropertyPage::Light},
        {"rotateAction", true, 3, 2, Zel::PropertyPage::Light},
        // No selection: only the tool changes.
        {"moveAction", false, 2, -1, Zel::PropertyPage::Light},
        {"rotateAction", false, 3, -1, Zel::PropertyPage::Light},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.withSelection ? " with a selection" : " without a selection"));
        // Each row starts from the same state, whatever the row before it did: nothing selected,
        // no current node or entity, tool 1, axis 0. The engaged axis is therefore known to be 0,
        // which is what a row with -1 is compared with below.
        ctl()->selection().clear();
        ctl()->selection().setCurrentNode(nullptr);
        ctl()->selection().setCurrentEntity(nullptr);
        ctl()->SetEditorTool(1);
        ctl()->setEditorAxis(0);
        if (c.withSelection)
            select(product());
        // Read after the selection is made and before the action runs. Nothing above sets the
        // highlight to a fixed value, so the rows marked -1 can only be held against what it was
        // at this moment.
        const int highlighted = ctl()->gizmo().highlightedAxes();
        // Light serves as a marker. No tool gives this page, so finding it afterwards proves the
        // command did not touch the page, which a starting value of None could not show for the
        // select row.
        w->editCommands()->setPropertyPage(Zel::PropertyPage::Light);
        action(c.action)->trigger();
        EXPECT_EQ(ctl()->GetEditorTool(), c.tool);
        EXPECT_EQ(ctl()->getEditorAxis(), c.axes < 0 ? 0 : c.axes);
        EXPECT_EQ(ctl()->gizmo().highlightedAxes(), c.axes < 0 ? highlighted : c.axes);
        EXPECT_EQ(w->editCommands()->state().propertyPage, c.page);
    }
}

TEST_F(EditCommandsTest, ColourPanelToolTogglesAndUnlocksTheView)
{
    // The object is locked and the panel shown beforehand so that unlocking and hiding are visible
    // changes. If both were already in their final state, the expectations below would hold even
    // for a command that did nothing.
    ctl()->setIsLockObject(true);
    panel(ShellPanel::Properties)->show();
    w->editCommands()->setToolPanel();
    EXPECT_EQ(ctl()->GetEditorTool(), 13u);
    EXPECT_FALSE(shown(ShellPanel::Properties));
    EXPECT_FALSE(ctl()->getIsLockObject());
    EXPECT_EQ(w->view()->cursor().shape(), Qt::ArrowCursor);
    // Chosen again: back to the select tool, panel closed.
    w->editCommands()->setToolPanel();
    EXPECT_EQ(ctl()->GetEditorTool(), 1u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::None);
    EXPECT_FALSE(shown(ShellPanel::Properties));
}

// ---- Property panel pages ----------------------------------------------------------------------

TEST_F(EditCommandsTest, MaterialPropertiesTwiceOpensThenClosesTheMaterialPage)
{
    Ogre::Entity* entity = product();
    select(entity, 0);
    ctl()->setIsLockObject(true);
    // The first trigger opens the page: tool 0, page Object, the panel titled and filled for the
    // selected part. The second trigger below must undo this and end at tool 1, page None, with
    // the panel hidden.
    action("materialPropertiesAction")->trigger();
    EXPECT_EQ(ctl()->GetEditorTool(), 0u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::Object);
    EXPECT_EQ(panels.pages.back(), Zel::PropertyPage::Object);
    EXPECT_TRUE(shown(ShellPanel::Properties));
    EXPECT_EQ(panel(ShellPanel::Properties)->windowTitle(), QString::fromUtf8("材质属性"));
    ASSERT_FALSE(panels.calls.empty());
    EXPECT_EQ(panels.calls.back(), "buildObjectPage");
    EXPECT_EQ(panels.entity, entity);
    EXPECT_EQ(panels.subIndex, 0);
    EXPECT_FALSE(ctl()->getIsLockObject());

    action("materialPropertiesAction")->trigger();
    EXPECT_EQ(ctl()->GetEditorTool(), 1u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::None);
    EXPECT_FALSE(shown(ShellPanel::Properties));
}

TEST_F(EditCommandsTest, MaterialPropertiesWithNothingSelectedLeavesThePanelAsItWas)
{
    ctl()->selection().setCurrentEntity(nullptr);
    ctl()->SetEditorTool(1);
    panel(ShellPanel::Properties)->hide();
    // A title of the test's own, so that the new one can be recognised as written by this command.
    // Without a current entity the command still changes tool, page and title, but neither shows
    // the panel nor asks for its content.
    panel(ShellPanel::Properties)->setWindowTitle(QStringLiteral("before"));
    action("materialPropertiesAction")->trigger();
    EXPECT_EQ(ctl()->GetEditorTool(), 0u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::Object);
    EXPECT_EQ(panel(ShellPanel::Properties)->windowTitle(), QString::fromUtf8("材质属性"));
    EXPECT_FALSE(shown(ShellPanel::Properties));
    // Holds even if the page type was announced, because the recorder keeps setPageType apart in
    // pages. What must not happen here is a request to build an object page for an entity that
    // does not exist.
    EXPECT_TRUE(panels.calls.empty());
}

// The panel's own closing has to reach the commands, otherwise tool 0 and page Object would
// outlive the panel they belong to. The test opens the page through the action first and then
// rejects the dialog by slot name, since panel() hands out a plain QWidget.
TEST_F(EditCommandsTest, ClosingThePropertyPanelGivesTheSelectToolBack)
{
    select(product(), 0);
    action("materialPropertiesAction")->trigger();
    ASSERT_EQ(ctl()->GetEditorTool(), 0u);
    ASSERT_TRUE(shown(ShellPanel::Properties));
    // The panel's close button.
    ASSERT_TRUE(QMetaObject::invokeMethod(panel(ShellPanel::Properties), "reject"));
    EXPECT_FALSE(shown(ShellPanel::Properties));
    EXPECT_EQ(ctl()->GetEditorTool(), 1u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::None);
    EXPECT_EQ(panels.pages.back(), Zel::PropertyPage::None);
}

TEST_F(EditCommandsTest, GlobalSettingsTwiceOpensThenClosesTheScenePage)
{
    // Tool 1 to begin with, so that the first trigger opens the page and does not close one left
    // over from before. The tool then goes 1, 11, 1 and the page None, Scene, None.
    ctl()->SetEditorTool(1);
    action("globalSettingsAction")->trigger();
    EXPECT_EQ(ctl()->GetEditorTool(), 11u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::Scene);
    EXPECT_TRUE(shown(ShellPanel::Properties));
    EXPECT_EQ(panel(ShellPanel::Properties)->windowTitle(), QString::fromUtf8("全局属性"));
    EXPECT_EQ(panels.scene, scene());

    action("globalSettingsAction")->trigger();
    EXPECT_EQ(ctl()->GetEditorTool(), 1u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::None);
    EXPECT_FALSE(shown(ShellPanel::Properties));
}

TEST_F(EditCommandsTest, CameraSceneAndProductPagesAreFilledFromTheEngine)
{
    ctl()->setIsLockObject(true);
    action("cameraPropertiesAction")->trigger();
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::Camera);
    EXPECT_EQ(panel(ShellPanel::Properties)->windowTitle(), QString::fromUtf8("摄像机设置"));
    EXPECT_EQ(panels.camera, camera());
    EXPECT_TRUE(shown(ShellPanel::Properties));
    EXPECT_FALSE(ctl()->getIsLockObject());

    // Hidden again because the camera page has just opened the same panel; otherwise the
    // visibility check after the next command would be satisfied by the previous one.
    panel(ShellPanel::Properties)->hide();
    // This slot and globalSettingsAction both lead to the Scene page and hand over the same scene
    // manager, but they give the panel different titles. Keep the two strings apart when changing
    // either command.
    ASSERT_TRUE(QMetaObject::invokeMethod(w->editCommands(), "setScenemanger"));
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::Scene);
    EXPECT_EQ(panel(ShellPanel::Properties)->windowTitle(), QString::fromUtf8("全局设置"));
    EXPECT_EQ(panels.scene, scene());
    EXPECT_TRUE(shown(ShellPanel::Properties));

    Ogre::Entity* entity = product();
    select(entity, 0);
    action("productPropertiesAction")->trigger();
    EXPECT_EQ(panels.calls.back(), "showProduct");
    EXPECT_EQ(panels.entity, entity);
    EXPECT_EQ(panels.subIndex, 0);
}

TEST_F(EditCommandsTest, PanelCommandsShowTheirPanels)
{
    // The window is shared, so any of these panels may still be open from an earlier test. Hiding
    // them first makes each later visibility check speak for the command just run.
    for (ShellPanel p : {ShellPanel::LightList, ShellPanel::ProductPanel, ShellPanel::Properties,
                         ShellPanel::WebProducts})
        panel(p)->hide();
    ctl()->setIsLockObject(true);
    action("lightManagerAction")->trigger();
    EXPECT_TRUE(shown(ShellPanel::LightList));
    EXPECT_FALSE(ctl()->getIsLockObject());

    // Gives the resources command something to put away: an open property panel and tool 2.
    // Opening the product panel must close the first and bring the tool back to 1, besides having
    // the user folders read.
    panel(ShellPanel::Properties)->show();
    ctl()->SetEditorTool(2);
    action("resourcesAction")->trigger();
    EXPECT_TRUE(shown(ShellPanel::ProductPanel));
    EXPECT_FALSE(shown(ShellPanel::Properties));
    EXPECT_EQ(ctl()->GetEditorTool(), 1u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::None);
    EXPECT_EQ(panels.calls.back(), "scanUserFolders");

    ASSERT_TRUE(QMetaObject::invokeMethod(w->editCommands(), "openNetProducts"));
    EXPECT_TRUE(shown(ShellPanel::WebProducts));
    EXPECT_EQ(panels.calls.back(), "openNet");
}

// The property panel's label above the page hands over to the product panel:
// its list emptied, the thumbnail worker running, the user folders read, the
// property panel closed with the select tool back.
TEST_F(EditCommandsTest, ClickingThePropertyPanelsLabelOpensTheProductPanel)
{
    auto* properties = qobject_cast<Zel::PropertiesView*>(panel(ShellPanel::Properties));
    Zel::EntityViewWidget* products = w->productPanel();
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(products, nullptr);
    products->hide();
    // The worker is stopped and a stale row added so that the click has something to do in each
    // respect: the list must be emptied and a thread must exist again. The property page is opened
    // next, for the same reason.
    products->thumbnailLoader().stop();
    products->listWidget()->addItem(QStringLiteral("left over"));
    select(product(), 0);
    action("materialPropertiesAction")->trigger();
    ASSERT_TRUE(shown(ShellPanel::Properties));
    ASSERT_EQ(ctl()->GetEditorTool(), 0u);
    // Drops the calls made by opening the material page. The comparison after the click is with
    // the whole list, so a single older entry would make it fail.
    panels.calls.clear();

    QTest::mouseClick(properties->productLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_TRUE(shown(ShellPanel::ProductPanel));
    EXPECT_FALSE(shown(ShellPanel::Properties));
    EXPECT_EQ(products->listWidget()->count(), 0);
    EXPECT_TRUE(products->thumbnailLoader().hasThread());
    EXPECT_EQ(panels.calls, std::vector<std::string>{"scanUserFolders"});
    EXPECT_EQ(ctl()->GetEditorTool(), 1u);
    EXPECT_EQ(w->editCommands()->state().propertyPage, Zel::PropertyPage::None);
    EXPECT_EQ(panels.pages.back(), Zel::PropertyPage::None);

    // Once a scene load has started the label opens nothing.
    products->hide();
    // Shows that the handler below was called at all. Its expectations sit inside the lambda, and
    // without this flag the test would pass unnoticed if the signal never came.
    bool ran = false;
    const QMetaObject::Connection started =
        QObject::connect(w->session(), &Zel::SceneSession::loadStarted, [&] {
            ran = true;
            panels.calls.clear();
            QTest::mouseClick(properties->productLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            EXPECT_FALSE(shown(ShellPanel::ProductPanel));
            EXPECT_TRUE(panels.calls.empty());
        });
    requestDemoHouse();
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    // The lambda refers to local variables of this test, while the session belongs to the shared
    // window and goes on to load scenes for later tests. Left connected, it would touch variables
    // that no longer exist.
    QObject::disconnect(started);
    EXPECT_TRUE(ran);
}

TEST_F(EditCommandsTest, PanelTogglesShowAHiddenPanelAndHideAShownOne)
{
    const struct {
        ShellPanel panel;
        std::function<void()> toggle;
    } cases[] = {
        {ShellPanel::WebProducts, [this] { w->editCommands()->toggleWebViewer(); }},
        {ShellPanel::RecentSkins, [this] { w->editCommands()->toggleRecentSkins(); }},
        {ShellPanel::HouseList, [this] { w->editCommands()->toggleHouseUnitView(); }},
        // The floating buttons reach the same toggles.
        {ShellPanel::WebProducts, [this] { w->toolButtons().runToolButtonCommand(Zel::ToolButton::WebProducts); }},
        {ShellPanel::RecentSkins, [this] { w->toolButtons().runToolButtonCommand(Zel::ToolButton::RecentSkins); }},
        {ShellPanel::HouseList, [this] { w->toolButtons().runToolButtonCommand(Zel::ToolButton::HouseList); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(panel(c.panel)->objectName().toStdString());
        // Starting from hidden, two calls of the same toggle must show the panel and hide it
        // again. The first three rows call the slots, the last three go through the floating
        // buttons, so both ways are held to the same behaviour.
        panel(c.panel)->hide();
        c.toggle();
        EXPECT_TRUE(shown(c.panel));
        c.toggle();
        EXPECT_FALSE(shown(c.panel));
    }
}

// A 1280 by 984 usable screen asks for a list of 853 by 656 (two thirds,
// truncated); the popup keeps its own fixed size (725 by 364, its picture)
// and is centred on the screen's available area with that size.
TEST_F(EditCommandsTest, ShoppingListIsSizedFromTheScreenAndCentred)
{
    ASSERT_TRUE(engine->getInitScene());
    // The window's screen size is replaced for this one command and put back before the checks, so
    // that the made-up screen does not reach later tests.
    const QSize saved = w->screenSize();
    w->setScreenSize(QSize(1280, 984));
    QWidget* list = panel(ShellPanel::ShoppingList);
    list->hide();
    w->editCommands()->showPriceList();
    w->setScreenSize(saved);
    EXPECT_EQ(list->size(), QSize(725, 364));
    const QRect area = w->screen()->availableGeometry();
    // QRect::right() is left + width - 1, so the centre is taken between the edge pixels, and the
    // halves are cut to whole numbers. On an available area of 1920 by 1080 at the origin the
    // centre is (959, 539), and the popup's corner lands at (959 - 362, 539 - 182) = (597, 357).
    const QPoint centre((area.left() + area.right()) / 2, (area.top() + area.bottom()) / 2);
    EXPECT_EQ(list->pos(), centre - QPoint(725 / 2, 364 / 2));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(panels.calls.back(), "requestQuote");

    // No complete scene: nothing happens.
    list->hide();
    panels.calls.clear();
    // Clears the engine's flag for one command and sets it again before the checks, because the
    // engine is shared. The list was hidden and the calls cleared above, so both must stay that
    // way.
    engine->setInitScene(false);
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::PriceList);
    engine->setInitScene(true);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(panels.calls.empty());
}

// ---- Undo and redo ------------------------------------------------------------------------------

TEST_F(EditCommandsTest, UndoAndRedoStepTheControllersUndoList)
{
    Ogre::Entity* entity = product();
    ASSERT_NE(entity, nullptr);
    // A copy of the name, because removing the object takes the entity out of the scene and the
    // pointer must not be used after that. The undo brings an entity back under this name, so the
    // remaining checks go by name.
    const std::string name = entity->getName();
    ctl()->removeSelectObj({name});
    ASSERT_FALSE(scene()->hasEntity(name));
    action("undoAction")->trigger();
    EXPECT_TRUE(scene()->hasEntity(name));
    EXPECT_TRUE(ctl()->undoList().lastWasUndo());
    action("redoAction")->trigger();
    EXPECT_FALSE(scene()->hasEntity(name));
    // The floating buttons: undo (4), redo (5).
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::Undo);
    EXPECT_TRUE(scene()->hasEntity(name));
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::Redo);
    EXPECT_FALSE(scene()->hasEntity(name));
}

// ---- Camera, labels and toggles ----------------------------------------------------------------

struct ToggleCase {
    const char* action;
    // Takes the fixture as an argument instead of capturing it, which allows the struct to stand
    // outside the test. It is called anew for each comparison, so it gives the flag as it is at
    // that moment.
    std::function<bool(EditCommandsTest&)> state;
    const char* onText;
    const char* offText;
};

TEST_F(EditCommandsTest, ToggleCommandsFlipTheirFlagAndRewriteTheirLabel)
{
    // The two label pairs work in opposite senses. The axis label names the space in force, so
    // world space reads as world space, whereas the collision label names what a click would do,
    // so with collision on it offers to switch it off.
    const ToggleCase cases[] = {
        {"axisSpaceAction", [](EditCommandsTest& t) { return t.ctl()->gizmo().worldSpace(); }, "世界坐标系    F5",
         "本地坐标系    F5"},
        {"collisionAction", [](EditCommandsTest& t) { return t.w->view()->collision(); }, "关闭碰撞",
         "开启碰撞"},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.action);
        // The starting value is read, not assumed, since the window is shared. Two triggers lead
        // back to it, so the test leaves flag and label as a pair that fits.
        const bool before = c.state(*this);
        action(c.action)->trigger();
        EXPECT_NE(c.state(*this), before);
        EXPECT_EQ(text(c.action), QString::fromUtf8(c.state(*this) ? c.onText : c.offText));
        action(c.action)->trigger();
        EXPECT_EQ(c.state(*this), before);
        EXPECT_EQ(text(c.action), QString::fromUtf8(before ? c.onText : c.offText));
    }
}

TEST_F(EditCommandsTest, MeasurementActionsFollowTheirCheckMark)
{
    const struct {
        const char* action;
        // A pointer to the const getter, so one loop can serve both measurements. Where it is
        // used, the parentheses around selection().*c.state are required, because a call binds
        // tighter than the .* operator.
        bool (ZelCore::Selection::*state)() const;
    } cases[] = {
        {"showSizeAction", &ZelCore::Selection::showSize},
        {"showDistanceAction", &ZelCore::Selection::showDistance},
    };
    select(product());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        action(c.action)->trigger();
        EXPECT_TRUE(action(c.action)->isChecked());
        EXPECT_TRUE((ctl()->selection().*c.state)());
        action(c.action)->trigger();
        EXPECT_FALSE(action(c.action)->isChecked());
        EXPECT_FALSE((ctl()->selection().*c.state)());
    }
}

TEST_F(EditCommandsTest, ShadowSwitchFlipsTheControllersFlagAndTheScenesUpdating)
{
    // The flag lives in two places, the controller and the command host, and the switch must move
    // both together. The second call returns them to the value found at the start, whichever that
    // was.
    const bool before = ctl()->getIsUpdateShadow();
    ASSERT_TRUE(QMetaObject::invokeMethod(w->cameraCommands(), "setShadow"));
    EXPECT_EQ(ctl()->getIsUpdateShadow(), !before);
    EXPECT_EQ(w->commandHost().shadowUpdate(), !before);
    ASSERT_TRUE(QMetaObject::invokeMethod(w->cameraCommands(), "setShadow"));
    EXPECT_EQ(ctl()->getIsUpdateShadow(), before);
    EXPECT_EQ(w->commandHost().shadowUpdate(), before);
}

// Switching the camera mode from the box and back to the free camera puts
// the camera back where it was.
TEST_F(EditCommandsTest, ViewModeBoxSwitchesTheCameraModeAndBack)
{
    const Ogre::Vector3 start(1.5f, 1.6f, 2.5f);
    ZelCore::setCameraPosition(camera(), start);
    // The order of the rows is part of the test. It passes through the three orthographic modes
    // and ends at 0, since the position check after the loop is about the return to the free
    // camera. Neighbouring rows also differ, because a combo box reports no change when it is set
    // to the index it already has.
    const struct {
        int index;
        Ogre::ProjectionType projection;
    } cases[] = {{2, Ogre::PT_ORTHOGRAPHIC}, {1, Ogre::PT_ORTHOGRAPHIC}, {3, Ogre::PT_ORTHOGRAPHIC},
                 {0, Ogre::PT_PERSPECTIVE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        w->ui().viewModeBox->setCurrentIndex(c.index);
        EXPECT_EQ(w->view()->cameraMode(), c.index);
        EXPECT_EQ(camera()->getProjectionType(), c.projection);
    }
    EXPECT_LT(ZelCore::cameraPosition(camera()).distance(start), 1e-3f);
}

TEST_F(EditCommandsTest, NextViewPointReturnsToTheFreeCameraAndMovesToTheFirstViewpoint)
{
    ZelCore::ZelCamera* record = cameraRecord("CameraViewPoint");
    ASSERT_NE(record, nullptr) << "the demo house carries recorded viewpoints";
    ASSERT_TRUE(record->animation && !record->animation->keys.empty());
    // Starts from mode 2 so that the return to mode 0 and to perspective is a real change. The
    // rewind below makes the first recorded key the next one to be shown, whatever was shown
    // before.
    w->ui().viewModeBox->setCurrentIndex(2);
    ASSERT_EQ(w->view()->cameraMode(), 2);
    w->view()->rewindViewPoints();
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::NextViewpoint);
    EXPECT_EQ(w->view()->cameraMode(), 0);
    EXPECT_EQ(camera()->getProjectionType(), Ogre::PT_PERSPECTIVE);
    EXPECT_LT(ZelCore::cameraPosition(camera()).distance(record->animation->keys.front().translate), 1e-3f);
    // Leaves the shared window's box at the free camera for the tests that follow; it does nothing
    // if the box is already there.
    w->ui().viewModeBox->setCurrentIndex(0);
}

TEST_F(EditCommandsTest, ViewpointsAreRecordedAndAllDeleted)
{
    ZelCore::ZelCamera* record = cameraRecord("CameraViewPoint");
    ASSERT_NE(record, nullptr);
    // Both counts are taken beforehand because recording must add one key to the record and one to
    // the view's own count. If the view had 3 viewpoints, it must report 4 afterwards and the
    // message must say 4.
    const std::size_t keys = record->animation->keys.size();
    const int count = w->view()->viewpointCount();
    QStringList said = answering([&] { action("recordViewPointAction")->trigger(); });
    EXPECT_EQ(w->view()->viewpointCount(), count + 1);
    EXPECT_EQ(record->animation->keys.size(), keys + 1);
    EXPECT_EQ(said, QStringList{QString::fromUtf8("已经录制视点 %1个").arg(count + 1)});

    // N has shown two viewpoints.
    w->view()->rewindViewPoints();
    w->view()->nextViewPoint();
    w->view()->nextViewPoint();
    // The cursor has to be away from 0 before the deletion, or its reset to 0 could not be seen.
    ASSERT_EQ(w->view()->viewpoints().cursor, 2);
    said = answering([&] { action("deleteViewPointsAction")->trigger(); });
    // Looked up again by name. The record pointer from the start of the test refers to what has
    // just been deleted and must not be used from here on.
    EXPECT_EQ(cameraRecord("CameraViewPoint"), nullptr);
    EXPECT_EQ(w->view()->viewpointCount(), 0);
    EXPECT_EQ(w->view()->viewpoints().cursor, 0);
    EXPECT_EQ(said, QStringList{QString::fromUtf8("已经删除所有录制视点")});
    // Also said when there was nothing to delete.
    said = answering([&] { action("deleteViewPointsAction")->trigger(); });
    EXPECT_EQ(said, QStringList{QString::fromUtf8("已经删除所有录制视点")});
}

TEST_F(EditCommandsTest, TrackRecordingStartsANewCameraTrack)
{
    // Just the number of messages is checked here. The track has to exist as soon as recording
    // starts, with an animation that holds no keys yet; the demo house itself brings no such
    // record, so the one found was made by this command.
    const QStringList said = answering([&] { action("recordTrackAction")->trigger(); });
    EXPECT_EQ(said.size(), 1);
    EXPECT_TRUE(w->view()->isRecordingTrack());
    ZelCore::ZelCamera* track = cameraRecord("CameraTrack");
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->animation, nullptr);
    EXPECT_TRUE(track->animation->keys.empty());
}

// ---- Camera-track play -------------------------------------------------------------------------

TEST_F(EditCommandsTest, IndoorPlayWithoutATrackStillTogglesItsLabel)
{
    ASSERT_EQ(cameraRecord("CameraTrack"), nullptr) << "the demo house has no camera track";
    QAction* indoor = action("indoorPlayAction");
    QAction* outdoor = action("outdoorPlayAction");
    // Switched on beforehand so that the play command can be seen to switch it off.
    ctl()->selection().setMultiSelect(true);
    indoor->trigger();
    EXPECT_EQ(indoor->text(), QString::fromUtf8("室内停止播放   F1"));
    EXPECT_EQ(outdoor->text(), QString::fromUtf8("室外播放"));
    // Three states have to be kept apart here. The commands' playing flag and the label flip with
    // each trigger, while the check mark and the view's own track state follow what was really
    // started. With no track the first two say playing and the other two do not.
    EXPECT_TRUE(w->cameraCommands()->animationPlaying());
    // Nothing was started: no check mark.
    EXPECT_FALSE(indoor->isChecked());
    EXPECT_FALSE(w->view()->isTrackPlaying());
    EXPECT_FALSE(ctl()->selection().multiSelect());

    indoor->trigger();
    EXPECT_EQ(indoor->text(), QString::fromUtf8("室内播放   F1"));
    EXPECT_FALSE(w->cameraCommands()->animationPlaying());
    EXPECT_FALSE(indoor->isChecked());
}

TEST_F(EditCommandsTest, OutdoorPlayCirclesTheSceneAndStopsOnTheSecondTrigger)
{
    QAction* indoor = action("indoorPlayAction");
    QAction* outdoor = action("outdoorPlayAction");
    // Circling needs no recorded track, so unlike indoor play without one, the view's state, the
    // check mark, the label and the playing flag agree: all on after the first trigger, all off
    // after the second. The indoor action must stay as it was.
    outdoor->trigger();
    EXPECT_TRUE(w->view()->isOrbiting());
    EXPECT_TRUE(outdoor->isChecked());
    EXPECT_FALSE(indoor->isChecked());
    EXPECT_EQ(outdoor->text(), QString::fromUtf8("室外停止播放"));
    EXPECT_EQ(indoor->text(), QString::fromUtf8("室内播放   F1"));
    EXPECT_TRUE(w->cameraCommands()->animationPlaying());

    outdoor->trigger();
    EXPECT_FALSE(w->view()->isOrbiting());
    EXPECT_EQ(outdoor->text(), QString::fromUtf8("室外播放"));
    EXPECT_FALSE(outdoor->isChecked());
    EXPECT_FALSE(w->cameraCommands()->animationPlaying());
}

TEST_F(EditCommandsTest, PlaySlotsCheckOnlyWhatTheViewStarted)
{
    QAction* indoor = action("indoorPlayAction");
    QAction* outdoor = action("outdoorPlayAction");
    const QString indoorText = indoor->text(), outdoorText = outdoor->text();
    // Kind 2 is no kind.
    ASSERT_TRUE(QMetaObject::invokeMethod(w->cameraCommands(), "playAnimation", Q_ARG(int, 2)));
    EXPECT_FALSE(w->view()->isOrbiting());
    EXPECT_FALSE(indoor->isChecked() || outdoor->isChecked());
    // Indoor without a track: nothing starts, nothing checked.
    ASSERT_TRUE(QMetaObject::invokeMethod(w->cameraCommands(), "playAnimation", Q_ARG(int, 0)));
    EXPECT_FALSE(indoor->isChecked());
    // Outdoor starts the flight around the scene.
    ASSERT_TRUE(QMetaObject::invokeMethod(w->cameraCommands(), "playAnimation", Q_ARG(int, 1)));
    EXPECT_TRUE(w->view()->isOrbiting());
    EXPECT_TRUE(outdoor->isChecked());
    // The labels are the play actions' own business.
    EXPECT_EQ(indoor->text(), indoorText);
    EXPECT_EQ(outdoor->text(), outdoorText);
    // The flag stays false even though the view is circling: the slot drives the view and the
    // check marks, and the flag, like the labels, is left to the play actions.
    EXPECT_FALSE(w->cameraCommands()->animationPlaying());
    // Stopping indoor play that never ran reports nothing stopped: labels stay.
    indoor->setText(QStringLiteral("kept"));
    ASSERT_TRUE(QMetaObject::invokeMethod(w->cameraCommands(), "stopAnimation"));
    EXPECT_EQ(indoor->text(), QStringLiteral("kept"));
    // The action belongs to the shared window, so the marker text has to be replaced by the real
    // label again.
    indoor->setText(indoorText);
}

// ---- Colour sliders --------------------------------------------------------------------------

TEST_F(EditCommandsTest, ColourSlidersRecolourOnlyWhileArmed)
{
    // The colour panel recolours textured parts.
    Ogre::Entity* entity = nullptr;
    int index = -1;
    Ogre::Pass* pass = texturedPart(entity, index);
    ASSERT_NE(pass, nullptr) << "the demo house has a textured part";
    select(entity, index);
    // Tool 13 is the one setToolPanel chooses for the colour panel. With tool and textured part
    // both in place, the missing arming is the one thing left that can hold the recolouring back.
    ctl()->SetEditorTool(13);
    w->editCommands()->setColourSlidersArmed(false);
    const Ogre::ColourValue before = pass->getAmbient();
    // Picks whichever of 40 and 60 differs from the present value. A slider sends valueChanged
    // only when its value changes, so setting the same number would leave the colour alone without
    // testing anything.
    w->ui().hueSlider->setValue(w->ui().hueSlider->value() == 40 ? 60 : 40);
    EXPECT_EQ(pass->getAmbient(), before);

    // Putting the sliders at a colour recolours once and arms them.
    w->editCommands()->setColourSliders(0.25f, 0.5f, 0.75f);
    EXPECT_TRUE(w->editCommands()->state().colourSlidersArmed);
    // Components from 0 to 1 appear on the sliders as hundredths, so 0.25, 0.5 and 0.75 become 25,
    // 50 and 75. The colour is stored as RGB and converted back below, hence the tolerance of
    // 0.01, one slider step.
    EXPECT_EQ(w->ui().hueSlider->value(), 25);
    EXPECT_EQ(w->ui().saturationSlider->value(), 50);
    EXPECT_EQ(w->ui().brightnessSlider->value(), 75);
    float h = 0, s = 0, b = 0;
    pass->getAmbient().getHSB(&h, &s, &b);
    EXPECT_NEAR(h, 0.25f, 0.01f);
    EXPECT_NEAR(s, 0.5f, 0.01f);
    EXPECT_NEAR(b, 0.75f, 0.01f);

    // Armed: each slider sets its own component.
    w->ui().saturationSlider->setValue(20);
    pass->getAmbient().getHSB(&h, &s, &b);
    EXPECT_NEAR(h, 0.25f, 0.01f);
    EXPECT_NEAR(s, 0.2f, 0.01f);
    EXPECT_NEAR(b, 0.75f, 0.01f);
}

// ---- Material copy, frame statistics, signing in again ---------------------------------------------

TEST_F(EditCommandsTest, MaterialCopyButtonStartsThePickModeWithTheCopyCursor)
{
    panel(ShellPanel::MaterialCopy)->hide();
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::MaterialPick);
    EXPECT_EQ(w->editCommands()->state().paintMode, Zel::PaintMode::Pick);
    EXPECT_TRUE(shown(ShellPanel::MaterialCopy));
    // Checked for null before it is dereferenced: Qt returns no cursor when none is set. The
    // picture's size and centre identify it as the copy cursor; the hot spot uses whole-number
    // halves, so a picture 33 wide would have it at 16.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    const QCursor cursor = *QApplication::overrideCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QPixmap picture(QStringLiteral(":/copy.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(cursor.pixmap().size(), picture.size());
    EXPECT_EQ(cursor.hotSpot(), QPoint(picture.width() / 2, picture.height() / 2));
    EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
    // The view's clicks read the same mode.
    EXPECT_EQ(w->view()->host().paintMode(), Zel::PaintMode::Pick);
    // The override cursor applies to the whole application, not to this window alone, so the mode
    // has to be ended here or the copy cursor would stay on during later tests.
    w->commandHost().endMaterialCopy();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(EditCommandsTest, TheWindowsPanelsShowThePagesAndTheCopyPaletteServesTheView)
{
    // Takes the recorder away, so that from here on the commands fill the window's real panels.
    // The presence or absence of the FOV row then tells whether the camera page was built or
    // cleared.
    w->commandHost().setPanelContent(nullptr);
    auto* properties = qobject_cast<Zel::PropertiesView*>(panel(ShellPanel::Properties));
    auto* palette = qobject_cast<Zel::EffectCopyView*>(panel(ShellPanel::MaterialCopy));
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(palette, nullptr);
    w->editCommands()->setCameraProperties();
    EXPECT_TRUE(shown(ShellPanel::Properties));
    EXPECT_EQ(properties->getPageType(), Zel::PropertiesView::CameraPage);
    ASSERT_NE(properties->propertyOfKey(QStringLiteral("FOV")), nullptr);

    // The view's pick reaches the palette; the chosen copy its paste.
    ASSERT_NE(w->view()->host().panels(), nullptr);
    Zel::ViewPanels& host = *w->view()->host().panels();
    // A copied material is identified by the entity's name and the part's index, and these two
    // must come back from paletteCurrent once the item has been clicked. Adding it does not start
    // pasting; the click on the item does.
    ZelCore::ZelEntityEffect floor;
    floor.name = "house_house";
    floor.index = 0;
    host.addMaterialToPalette(floor);
    ASSERT_EQ(palette->copyCount(), 1);
    palette->listItemClicked(palette->itemAt(0));
    EXPECT_EQ(w->editCommands()->state().paintMode, Zel::PaintMode::Paste);
    QString name;
    int index = -1;
    ASSERT_TRUE(host.paletteCurrent(name, index));
    EXPECT_EQ(name, QStringLiteral("house_house"));
    EXPECT_EQ(index, 0);
    host.removeFromPalette(QStringLiteral("house_house"));
    // With its entry removed by name, the palette has no current copy. The call then returns
    // false, and that result must be tested before name and index are used, as both still hold the
    // earlier answer.
    EXPECT_FALSE(host.paletteCurrent(name, index));

    host.clearProperties();
    EXPECT_EQ(properties->propertyOfKey(QStringLiteral("FOV")), nullptr);

    // Opening a scene empties the palette and ends the paste mode.
    host.addMaterialToPalette(floor);
    palette->listItemClicked(palette->itemAt(0));
    // Reached with a copy in the palette and the paste mode on. A copy refers to an entity of the
    // scene by name, so it must not be carried over into the scene that is opened next.
    openDemoHouse();
    EXPECT_EQ(palette->copyCount(), 0);
    EXPECT_EQ(w->editCommands()->state().paintMode, Zel::PaintMode::None);
    w->commandHost().endMaterialCopy();
}

// An undo or redo changes the object the property panel shows: the page
// shows it as it is afterwards.
TEST_F(EditCommandsTest, UndoAndRedoBringTheObjectPageUpToDate)
{
    w->commandHost().setPanelContent(nullptr);
    auto* properties = qobject_cast<Zel::PropertiesView*>(panel(ShellPanel::Properties));
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(scene()->hasEntity("20003_2"));
    Ogre::Entity* sofa = scene()->getEntity("20003_2");
    ctl()->selection().selectPart(sofa);
    w->editCommands()->setToolSelMaterial();
    // The view's pick of the sofa's first part shows its page.
    ASSERT_NE(w->view()->host().panels(), nullptr);
    w->view()->host().panels()->buildObjectPage(sofa, 0);
    // Searches for the row on each call and keeps no pointer to it, because bringing the page up
    // to date may replace its rows. A missing row gives an invalid value, which is not the same as
    // an unticked one.
    auto halo = [&] {
        QtVariantProperty* row = properties->propertyOfKey(QStringLiteral("halo"));
        return row ? row->value() : QVariant();
    };
    ASSERT_EQ(halo(), QVariant(false));

    // The user ticks the halo row, then takes it back and gives it again.
    properties->propertyOfKey(QStringLiteral("halo"))->setValue(true);
    ASSERT_EQ(halo(), QVariant(true));
    w->editCommands()->undoOperate();
    EXPECT_EQ(halo(), QVariant(false)) << "the page still shows the undone halo";
    w->editCommands()->redoOperate();
    EXPECT_EQ(halo(), QVariant(true)) << "the page does not show the redone halo";
    // The last redo left the halo on, so one more undo takes it off the sofa again before the
    // panel is closed.
    w->editCommands()->undoOperate();

    w->editCommands()->closeProerDialog();
    ctl()->selection().clear();
}

// The frame rate with one decimal (never six digits that run into the
// triangle count), the triangles in base 10.
TEST_F(EditCommandsTest, FrameStatisticsRoundTheRateToOneDecimal)
{
    // 20.5177 must be shown as 20.5 and 59.5 unchanged. The last row guards against a general
    // number format with six digits, which would turn 1234567 into 1.23457e+06 instead of
    // 1234567.0.
    const struct {
        float fps;
        int triangles;
        const char* fpsText;
        const char* trianglesText;
    } cases[] = {
        {60.0f, 1234, "FPS : 60.0", "Triangles : 1234"},
        {59.5f, 0, "FPS : 59.5", "Triangles : 0"},
        {20.5177f, 48123, "FPS : 20.5", "Triangles : 48123"},
        {1234567.0f, 7, "FPS : 1234567.0", "Triangles : 7"},
    };
    for (const auto& c : cases) {
        w->frameStats()->showStats(c.fps, c.triangles);
        EXPECT_EQ(w->frameStats()->fpsLabel()->text(), QString::fromLatin1(c.fpsText));
        EXPECT_EQ(w->frameStats()->trianglesLabel()->text(), QString::fromLatin1(c.trianglesText));
    }
}

// The glow compositor on the viewport leaves only its full-screen quad (two
// triangles) in the window; the label counts what the scene drew.
TEST_F(EditCommandsTest, FrameStatisticsCountTheTrianglesOfTheScene)
{
    Ogre::Entity* house = scene()->getEntity("house_house");
    size_t houseTriangles = 0;
    for (unsigned i = 0; i < house->getNumSubEntities(); ++i)
        houseTriangles += house->getSubEntity(i)->getSubMesh()->indexData->indexCount / 3;
    // Secures the threshold used further down. The label must exceed 100 to prove it is not
    // counting the two triangles of the full-screen quad, which makes sense only if the house has
    // more than that itself.
    ASSERT_GT(houseTriangles, 100u);
    // Stand in the middle of the room, looking at the floor: every floor
    // triangle is drawn.
    const auto lookAtTheFloor = [&] {
        w->view()->clearFocus();
        camera()->getParentSceneNode()->setPosition(Ogre::Vector3::ZERO);
        ZelCore::setCameraPosition(camera(), house->getWorldBoundingBox(true).getCenter());
        // A camera looks along its negative Z axis, so turning it by -60 degrees about X points it
        // steeply down, along (0, -0.87, -0.5). The middle of the house's bounding box serves as
        // the place to stand.
        ZelCore::setCameraOrientation(camera(), Ogre::Quaternion(Ogre::Degree(-60), Ogre::Vector3::UNIT_X));
        w->view()->renderFrame();
    };
    lookAtTheFloor();
    const QString text = w->frameStats()->trianglesLabel()->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Triangles : "))) << text.toStdString();
    // The prefix "Triangles : " is 12 characters long, so mid(12) leaves the number. Text that is
    // no number converts to 0 and fails the comparison below.
    const unsigned long shown = text.mid(12).toULong();
    EXPECT_GT(shown, 100u) << "the label counts the compositor's quad, not the scene";

    // The ambient occlusion adds its own compositor after the glow.
    QTest::keyClick(w->view(), Qt::Key_J);
    ASSERT_TRUE(w->view()->ssao() && w->view()->ssao()->isEnabled());
    lookAtTheFloor();
    lookAtTheFloor();
    EXPECT_GT(w->frameStats()->trianglesLabel()->text().mid(12).toULong(), 100u) << "with ambient occlusion on";
    // The same key switches the occlusion off again. This restores the shared view and also makes
    // the next measurement comparable with the first one, which was taken without it.
    QTest::keyClick(w->view(), Qt::Key_J);
    ASSERT_FALSE(w->view()->ssao()->isEnabled());

    // From the same pose and with the same compositors as the first measurement, hiding the house
    // must lower the count. It is shown again at the end.
    house->setVisible(false);
    lookAtTheFloor();
    EXPECT_LT(w->frameStats()->trianglesLabel()->text().mid(12).toULong(), shown) << "the hidden house is still counted";
    house->setVisible(true);
}

TEST_F(EditCommandsTest, SigningInAgainReloadsBothServicePages)
{
    const int answered = zeltest::answerModals([&] { ASSERT_TRUE(QMetaObject::invokeMethod(&w->programCommands(), "relogin")); },
                                               [](QWidget* modal) {
                                                   // Accepts the sign-in dialog directly, without
                                                   // filling in its fields, so the command goes on as
                                                   // after a successful sign-in. The result of
                                                   // answerModals, the number of windows it answered,
                                                   // must be 1.
                                                   if (auto* dialog = qobject_cast<QDialog*>(modal))
                                                       dialog->accept();
                                               });
    EXPECT_EQ(answered, 1);
    // The whole list is compared, so both pages must go back to their start page once, the web
    // products first, and no other content may be asked for.
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"webProductsBackToHome", "houseListBackToHome"}));
    EXPECT_TRUE(engine->getIsInitialised());
    EXPECT_TRUE(w->isVisible());
}

// Refusing the sign-in ends the program: every window closes, without the
// question about leaving.
TEST_F(EditCommandsTest, RefusingTheSignInClosesEveryWindow)
{
    int questions = 0;
    zeltest::answerModals([&] { ASSERT_TRUE(QMetaObject::invokeMethod(&w->programCommands(), "relogin")); },
                          [&](QWidget* modal) {
                              // The sign-in window is closed here too, which refuses it, but it is
                              // not a message box. Any box that does appear would be a question,
                              // and none is expected.
                              if (qobject_cast<QMessageBox*>(modal))
                                  ++questions;
                              modal->close();
                          });
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(w->isVisible());
    // The window object still exists but has given up its engine. A test that runs after this one
    // depends on ShellWindow::get() for a window with an engine, which SetUp checks.
    EXPECT_EQ(w->engine(), nullptr);
    shell->restoreSettings();
}

// ---- The 3D view's keys reach the same commands ------------------------------------------------

TEST_F(EditCommandsTest, ViewKeysRunTheWindowsCommands)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool(EditCommandsTest&)> done;
    } cases[] = {
        {Qt::Key_F5, Qt::NoModifier,
         [](EditCommandsTest& t) { return t.text("axisSpaceAction") == QString::fromUtf8("世界坐标系    F5"); }},
        {Qt::Key_K, Qt::ControlModifier,
         [](EditCommandsTest& t) { return t.text("collisionAction") == QString::fromUtf8("关闭碰撞"); }},
        {Qt::Key_Y, Qt::AltModifier, [](EditCommandsTest& t) { return t.ctl()->GetEditorTool() == 2u; }},
        {Qt::Key_I, Qt::AltModifier, [](EditCommandsTest& t) { return t.w->editCommands()->state().propertyPage == Zel::PropertyPage::Scene; }},
        {Qt::Key_F1, Qt::NoModifier, [](EditCommandsTest& t) { return t.w->cameraCommands()->animationPlaying(); }},
        {Qt::Key_F3, Qt::NoModifier, [](EditCommandsTest& t) { return t.shown(ShellPanel::WebProducts); }},
    };
    // The panel is hidden and the tool set to 1 so that F3 and Alt+Y have something to change.
    panel(ShellPanel::WebProducts)->hide();
    ctl()->SetEditorTool(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(int(c.modifiers) | int(c.key)).toString().toStdString());
        // Each key must find its effect absent, or the check after the press would prove nothing.
        // The rows share one scene and run in order, so a new row must not expect something an
        // earlier key has already brought about.
        ASSERT_FALSE(c.done(*this));
        QTest::keyClick(w->view(), c.key, c.modifiers);
        EXPECT_TRUE(c.done(*this));
    }
}

// ---- Nothing changes while a scene load runs -------------------------------------------------

// What the commands could change, on the window's side and the view's.
struct WindowState {
    QStringList texts;
    QList<bool> checks;
    QList<bool> panelsShown;
    Zel::PropertyPage propertyPage;
    bool animationPlaying;
    bool armed;
    bool collision;
    int viewMode;
    int viewpoints;
    bool orbiting;
    QString propertiesTitle;

    // Compares each field of the struct. A field added above has to be added here and filled in
    // windowState as well, otherwise a change in it goes unseen. The plain fields have no starting
    // values, so states should come from windowState.
    bool operator==(const WindowState& o) const
    {
        return texts == o.texts && checks == o.checks && panelsShown == o.panelsShown
               && propertyPage == o.propertyPage && animationPlaying == o.animationPlaying && armed == o.armed
               && collision == o.collision && viewMode == o.viewMode && viewpoints == o.viewpoints
               && orbiting == o.orbiting && propertiesTitle == o.propertiesTitle;
    }
};

WindowState windowState(Zel::OgreMainWindow* w)
{
    WindowState s;
    for (QAction* a : w->ui().actions) {
        s.texts << a->text();
        s.checks << a->isChecked();
    }
    // One entry per panel in the order of the enum, with a panel that was never made counted as
    // not shown. Both snapshots therefore have the same length and can be compared directly.
    for (int i = 0; i < static_cast<int>(ShellPanel::Count); ++i)
        s.panelsShown << (w->ui().panels[i] && w->ui().panels[i]->isVisible());
    s.propertyPage = w->editCommands()->state().propertyPage;
    s.animationPlaying = w->cameraCommands()->animationPlaying();
    s.armed = w->editCommands()->state().colourSlidersArmed;
    s.collision = w->view()->collision();
    s.viewMode = w->view()->cameraMode();
    s.viewpoints = w->view()->viewpointCount();
    s.orbiting = w->view()->isOrbiting();
    s.propertiesTitle = w->panel(ShellPanel::Properties)->windowTitle();
    return s;
}

// The editing and view commands, by the way the user reaches them.
const char* const kGuardedActions[] = {
    "selectAction", "moveAction", "rotateAction", "undoAction", "redoAction", "axisSpaceAction",
    "collisionAction", "deleteViewPointsAction", "recordViewPointAction", "recordTrackAction",
    "indoorPlayAction", "outdoorPlayAction", "cameraPropertiesAction", "globalSettingsAction",
    "materialPropertiesAction", "productPropertiesAction", "showSizeAction", "showDistanceAction",
    "lightManagerAction", "resourcesAction",
};
// Slots that are called by name at run time, so the compiler does not notice when one is renamed;
// change the text here along with the slot.
const char* const kGuardedEditSlots[] = {"setScenemanger", "setToolPanel", "closeProerDialog", "showPriceList",
                                         "displayHouse"};
const char* const kGuardedCameraSlots[] = {"setShadow", "stopAnimation", "pauseAnimation"};

void runEveryGuardedCommand(Zel::OgreMainWindow* w)
{
    // Run under answerModals because some of these commands open a message box when they are not
    // held back. Such a box would otherwise stop the test; here it is closed and the comparison of
    // states reports the change.
    zeltest::answerModals(
        [&] {
            for (const char* name : kGuardedActions)
                w->action(QString::fromLatin1(name))->trigger();
            for (const char* slot : kGuardedEditSlots)
                QMetaObject::invokeMethod(w->editCommands(), slot);
            for (const char* slot : kGuardedCameraSlots)
                QMetaObject::invokeMethod(w->cameraCommands(), slot);
            // Kind 1 is the flight around the scene. It needs no recorded track, so a command that
            // is not held back would show as orbiting, whereas kind 0 starts nothing in a scene
            // without a track.
            QMetaObject::invokeMethod(w->cameraCommands(), "playAnimation", Q_ARG(int, 1));
            // The box itself does move to 2; what must not follow is the view's camera mode, which
            // is the value the snapshot reads.
            w->ui().viewModeBox->setCurrentIndex(2);
            w->cameraCommands()->showNextViewPoint();
            w->editCommands()->resetPropertyPanel();
            w->ui().hueSlider->setValue(w->ui().hueSlider->value() == 30 ? 70 : 30);
        },
        [](QWidget* modal) { modal->close(); });
}

TEST_F(EditCommandsTest, NoCommandChangesAnythingWhileASceneLoads)
{
    // Prepares the state in which the commands would have an effect: a selected product, tool 1,
    // armed sliders, and the mode box at 0 so that setting it to 2 is a change and sends its
    // signal.
    select(product());
    ctl()->SetEditorTool(1);
    w->editCommands()->setColourSlidersArmed(true);
    w->ui().viewModeBox->setCurrentIndex(0);
    // Every command runs once the load has started and the view is busy.
    bool ran = false;
    const QMetaObject::Connection started =
        QObject::connect(w->session(), &Zel::SceneSession::loadStarted, [&] {
            ran = true;
            EXPECT_TRUE(w->view()->isBusy());
            EXPECT_TRUE(w->session()->isLoading());
            // Taken inside the handler, after the load has begun, so that what the start of the
            // load itself changes is not blamed on the commands.
            const WindowState before = windowState(w);
            runEveryGuardedCommand(w);
            EXPECT_TRUE(windowState(w) == before);
        });
    requestDemoHouse();
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    QObject::disconnect(started);
    EXPECT_TRUE(ran);
}

// The busy mark alone (no thread): the controller keeps its tool, axes,
// flags and undo list too.
TEST_F(EditCommandsTest, TheBusyMarkKeepsTheControllerAsItWas)
{
    Ogre::Entity* entity = product();
    const std::string name = entity->getName();
    // Puts an entry on the undo list, so that undoAction has something to bring back. Whether the
    // product is still missing at the end then tells if the undo was held back. Its name was
    // copied first, since the entity goes with the removal.
    ctl()->removeSelectObj({name});
    ctl()->SetEditorTool(1);
    ctl()->setEditorAxis(0);
    const bool world = ctl()->gizmo().worldSpace(), shadow = ctl()->getIsUpdateShadow();
    w->view()->setBusy(true);
    const WindowState before = windowState(w);
    runEveryGuardedCommand(w);
    // Taken while the view is still marked busy, so it shows what the commands did and nothing
    // that may follow when the mark is lifted.
    const WindowState after = windowState(w);
    // Lifted before the checks, because the view belongs to the shared window and a mark left on
    // would hold back the commands of later tests.
    w->view()->setBusy(false);
    EXPECT_EQ(ctl()->GetEditorTool(), 1u);
    EXPECT_EQ(ctl()->getEditorAxis(), 0);
    EXPECT_EQ(ctl()->gizmo().worldSpace(), world);
    EXPECT_EQ(ctl()->getIsUpdateShadow(), shadow);
    EXPECT_FALSE(ctl()->selection().showSize());
    EXPECT_FALSE(scene()->hasEntity(name)) << "the undo ran";
    // Play is no scene load: the busy mark of a playing track does not stop
    // the play commands, so only they may have changed the window's side.
    EXPECT_EQ(after.propertyPage, before.propertyPage);
    EXPECT_EQ(after.collision, before.collision);
    EXPECT_EQ(after.viewMode, before.viewMode);
    EXPECT_EQ(after.panelsShown, before.panelsShown);
    EXPECT_EQ(after.viewpoints, before.viewpoints);
}

} // namespace
