// The web shop in the signed-in window against a real stand-in service, as
// a user goes through it: the demo house open, the shop opened from its
// floating button, a product only the service has dragged from the page
// into the 3D view (a real drag), fetched and standing where it was
// dropped, undone; the detail page of the selected object; the
// customer-service page from its button and its setting.
#include "CMyWebBrowser.h"
#include "CSpreadSheet.h"
#include "CustomerServiceView.h"
#include "DownloadPump.h"
#include "EditCommands.h"
#include "EditorSession.h"
#include "GraphicsSettingsWidget.h"
#include "HouseUnitView.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "PageLoadGuard.h"
#include "PageScript.h"
#include "ProductDetailWebView.h"
#include "ProgramServiceSuite.h"
#include "SceneSession.h"
#include "ShellWindowFixture.h"
#include "TransferCommands.h"
#include "WebViewer.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>


namespace {

using Zel::ShellPanel;

class WebShopWindowTest : public ProgramServiceSuite {
protected:
    static void SetUpTestSuite() { startProgramService({{"demo", "demo123", 20}}, demoCatalogue()); }

    void SetUp() override
    {
        ProgramServiceSuite::SetUp();
        if (HasFatalFailure())
            return;
        package = QCoreApplication::applicationDirPath() + "/Module/Mesh/20101.zip";
        QFile::remove(package);
        zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
        ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
        w = shell.window();
        engine = w->engine();
        shop = qobject_cast<Zel::WebViewer*>(w->panel(ShellPanel::WebProducts));
        ASSERT_NE(shop, nullptr) << "the web products panel is not the web shop";
    }

    // The pages load before the house: while a house is drawn under Xvfb the
    // frames leave the pages little time.
    void openDemoHouse()
    {
        const QString demo = QCoreApplication::applicationDirPath() + "/Module/House/DemoHouse/DemoHouse.osm";
        ASSERT_TRUE(QFile::exists(demo)) << "the demo library is built into the program folder";
        ASSERT_TRUE(w->session()->open(demo));
        ASSERT_TRUE(zeltest::waitForSceneLoaded(*w->session(), w->view()));
    }
    void TearDown() override
    {
        // A test that stopped the service leaves it running again.
        QString error;
        EXPECT_TRUE(restartProgramService(&error)) << error.toStdString();
        QFile::remove(package);
        QFile::remove(QCoreApplication::applicationDirPath() + "/Module/Mesh/20102.zip");
        if (w)
            w->graphicsSettings()->store().remove(QStringLiteral("CustomerService/url"));
    }

    ZelCore::OperateObject* ctl() const { return w->session()->controller(); }
    Ogre::SceneManager* scene() const { return engine->getOgreSceneManager(); }

    // Runs a script in the page; its result, or an invalid value when none
    // came in time (a late result goes nowhere).
    QVariant runScript(Zel::CMyWebBrowser* browser, const QString& script)
    {
        return runPageScript(browser, script, 30000);
    }

    // The page shows `address` completely loaded.
    bool pageShows(Zel::CMyWebBrowser* browser, const QString& address)
    {
        return runScript(browser, "document.readyState + ' ' + location.href").toString() == "complete " + address;
    }

    // The program's failure page as it stands in the browser: its title, its
    // text and where its retry link goes; empty while another page shows.
    QStringList failurePage(Zel::CMyWebBrowser* browser)
    {
        return runScript(browser, "(function(){ var r = document.getElementById('retry');"
                                  " return r && document.readyState == 'complete' ?"
                                  " [document.title, document.body.innerText, r.href] : []; })()")
            .toStringList();
    }

    // The first product of the open scene.
    Ogre::Entity* firstProduct() const
    {
        for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities) {
            const std::string name = node->entity->name;
            if (!ctl()->objects().isHouseEntity(name) && name.compare(0, 5, "light") != 0 && scene()->hasEntity(name))
                return scene()->getEntity(name);
        }
        return nullptr;
    }

    std::map<std::string, std::string> entityMeshes() const
    {
        std::map<std::string, std::string> out;
        for (const auto& entry : scene()->getMovableObjects("Entity")) {
            auto* entity = static_cast<Ogre::Entity*>(entry.second);
            out[entry.first] = entity->getMesh() ? entity->getMesh()->getName() : std::string();
        }
        return out;
    }

    // A real drag of `link` started in the shop's page and let go over the
    // 3D view at `at`: the pointer moves over the view, then the button is
    // released there.
    void dragLinkIntoView(const QUrl& link, const QPoint& at)
    {
        QWidget* source = shop->browser()->view()->focusProxy();
        ASSERT_NE(source, nullptr);
        QWidget* view = w->view();
        auto* data = new QMimeData;
        data->setUrls({link});
        data->setText(link.toString());
        QDrag drag(source);
        drag.setMimeData(data);
        const QPoint entry = view->mapToGlobal(QPoint(view->width() / 2, 10));
        const QPoint drop = view->mapToGlobal(at);
        // The drag reads the pointer from the application's mouse events;
        // they go to a widget of their own, so nothing else acts on them.
        // The pointer enters the view, moves to the drop point and stays
        // there until the product being placed follows it; then the button
        // is let go.
        QWidget sink;
        int step = 0;
        int settled = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer pointer;
        pointer.setInterval(50);
        QObject::connect(&pointer, &QTimer::timeout, [&] {
            ++step;
            if (step > 2 && followsPointer(at))
                ++settled;
            const bool release = settled > 3 || clock.elapsed() > 60000;
            const QPoint global = step <= 2 ? entry : drop;
            const QEvent::Type type = release ? QEvent::MouseButtonRelease : QEvent::MouseMove;
            QMouseEvent event(type, QPointF(0, 0), global, Qt::LeftButton,
                              type == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&sink, &event);
            if (release)
                pointer.stop();
        });
        pointer.start();
        drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        pointer.stop();
    }

    // The pixel of the 3D view where a world point shows.
    QPointF shownAt(const Ogre::Vector3& world) const
    {
        Ogre::Camera* camera = engine->getOgreCamera();
        const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        return QPointF((clip.x * 0.5f + 0.5f) * w->view()->width(), (0.5f - clip.y * 0.5f) * w->view()->height());
    }

    // The product being placed stands under the view's point `at`.
    bool followsPointer(const QPoint& at) const
    {
        ZelCore::OperateObject* controller = ctl();
        const std::string name = controller ? controller->getLastNodeName() : std::string();
        if (name.empty() || !scene()->hasEntity(name))
            return false;
        const QPointF shown = shownAt(scene()->getEntity(name)->getParentSceneNode()->_getDerivedPosition());
        return std::abs(shown.x() - at.x()) < 3 && std::abs(shown.y() - at.y()) < 3;
    }

    // The shop's home button clicked: true once the home page is reported
    // as the shop's document again.
    bool reloadShopHome()
    {
        // The list is this call's: the connection ends with it.
        QStringList reported;
        QObject listening;
        QObject::connect(shop->browser(), &Zel::CMyWebBrowser::serviceDocumentComplete, &listening,
                         [&](const QString& url) { reported << url; });
        shop->homeButton()->click();
        return waitUntil([&] { return reported.contains(shop->homeUrl()); }, 60000);
    }

    Zel::OgreMainWindow* w = nullptr;
    ZelCore::OgreEditorSystem* engine = nullptr;
    Zel::WebViewer* shop = nullptr;
    QString package;
};

TEST_F(WebShopWindowTest, AProductDraggedFromTheShopIsFetchedPlacedWhereDroppedAndUndone)
{
    // The floating button shows the shop with the service's products.
    if (shop->isVisible())
        w->toolButtons().runToolButtonCommand(Zel::ToolButton::WebProducts);
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::WebProducts);
    ASSERT_TRUE(shop->isVisible());
    EXPECT_EQ(shop->windowTitle(), QString::fromUtf8("网络产品列表"));
    EXPECT_EQ(shop->homeUrl(), service().serverUrl() + "softapp/home_x/index?UserName=demo");
    // The home page again, reported as the shop's document.
    ASSERT_TRUE(reloadShopHome());
    const QString script = "(function(){ const a = document.querySelector('.product[data-file=\"20101.zip\"] a.drag');"
                           " return a ? a.href : ''; })()";
    const QString href = runScript(shop->browser(), script).toString();
    ASSERT_FALSE(href.isEmpty()) << "the shop does not list 20101.zip";
    ASSERT_FALSE(QFile::exists(package));
    ASSERT_NO_FATAL_FAILURE(openDemoHouse());

    const auto before = entityMeshes();
    const QPoint at(w->view()->width() / 2, w->view()->height() * 3 / 4);
    dragLinkIntoView(QUrl(href), at);
    if (HasFatalFailure())
        return;
    // Dropped: the shop is back, the product placed as the placeholder and fetched.
    EXPECT_TRUE(shop->isVisible());
    EXPECT_FALSE(shop->dragFromWeb());
    std::string placed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& [name, mesh] : entityMeshes())
                if (!before.count(name) && mesh == "20101.mesh")
                    placed = name;
            return !placed.empty();
        },
        60000))
        << "the dragged product never stood in the scene";
    EXPECT_TRUE(QFile::exists(package));
    EXPECT_EQ(entityMeshes().size(), before.size() + 1);
    // It stands where it was dropped: its place shows at the drop point.
    const Ogre::Vector3 world = scene()->getEntity(placed)->getParentSceneNode()->_getDerivedPosition();
    const QPointF shown = shownAt(world);
    EXPECT_NEAR(shown.x(), at.x(), 3.0);
    EXPECT_NEAR(shown.y(), at.y(), 3.0);

    // Replaced from the shop by a product on disk: the removal and the
    // placement are one step back, named as a replacement.
    const QStringList local = service().query("SELECT package FROM products WHERE package LIKE '2000%.zip'");
    ASSERT_FALSE(local.isEmpty());
    const std::string replacement = local.first().section('.', 0, 0).toStdString() + ".mesh";
    Ogre::Entity* entity = scene()->getEntity(placed);
    ctl()->selection().toggle(entity);
    ctl()->selection().setCurrentEntity(entity);
    const auto withProduct = entityMeshes();
    ASSERT_TRUE(runScript(shop->browser(), "(function(){ const a = document.querySelector('.product[data-file=\""
                                               + local.first() + "\"] a.replace'); if (!a) return false; a.click(); return true; })()")
                    .toBool());
    std::string added;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& [name, mesh] : entityMeshes())
                if (!withProduct.count(name) && mesh == replacement)
                    added = name;
            return !added.empty() && !scene()->hasEntity(placed);
        },
        zeltest::kPatientWaitMs))
        << "the replace link did not replace the selected product";
    EXPECT_TRUE(scene()->getEntity(added)->getParentSceneNode()->_getDerivedPosition().positionEquals(world, 1e-3f));
    EXPECT_TRUE(w->editCommands()->undoToolTip().startsWith(QString::fromUtf8("撤销动作：替换")))
        << w->editCommands()->undoToolTip().toStdString();
    w->editCommands()->undoOperate();
    EXPECT_EQ(entityMeshes(), withProduct);
    EXPECT_TRUE(scene()->getEntity(placed)->getParentSceneNode()->_getDerivedPosition().positionEquals(world, 1e-3f));

    // Undo takes the dragged product away again.
    w->editCommands()->undoOperate();
    EXPECT_FALSE(scene()->hasEntity(placed));
    EXPECT_EQ(entityMeshes(), before);
}

// The product a 替换 link names is the one placed, also on a product's
// detail page, whose own address names the product it details: the sofa
// clicked in the shop's list, 替换 under another product of its class
// replaces the selected chair with that product, not with the sofa. With
// nothing selected, 替换 says so and changes nothing.
TEST_F(WebShopWindowTest, AReplaceLinkOnADetailPagePlacesTheProductItNamesAndWithoutASelectionSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(openDemoHouse());
    if (!shop->isVisible())
        w->toolButtons().runToolButtonCommand(Zel::ToolButton::WebProducts);
    ASSERT_TRUE(shop->isVisible());
    ASSERT_TRUE(reloadShopHome());
    const QString sofa = QStringLiteral("20003.zip");
    const QString sofaClass = service().query("SELECT class_id FROM products WHERE package = '" + sofa + "'").value(0);
    ASSERT_FALSE(sofaClass.isEmpty()) << "the shop does not sell the demo sofa";
    // The rug: of the sofa's class, and only the service has it (no other
    // test places it: the engine does not know it yet).
    const QString rug = QStringLiteral("20102.zip");
    ASSERT_EQ(service().query("SELECT class_id FROM products WHERE package = '" + rug + "'").value(0), sofaClass);
    const QString rugPackage = QCoreApplication::applicationDirPath() + "/Module/Mesh/" + rug;
    ASSERT_FALSE(QFile::exists(rugPackage));

    // The sofa clicked in the list: its detail page comes up in the shop.
    ASSERT_TRUE(runScript(shop->browser(), "(function(){ const a = document.querySelector('.product[data-file=\"" + sofa
                                               + "\"] a.drag'); if (!a) return false; a.click(); return true; })()")
                    .toBool());
    const QString rugLink = "document.querySelector('.detail .product[data-file=\"" + rug + "\"] a.replace')";
    ASSERT_TRUE(waitUntil(
        [&] {
            return shop->browser()->currentAddress().toString().contains("Sourcefiles=" + sofa)
                && runScript(shop->browser(), "document.readyState == 'complete' && !!" + rugLink).toBool();
        },
        60000))
        << "the sofa's detail page offers no 替换 for " << rug.toStdString();
    // Clicked once: the click's own result may come back only after the box
    // it opens has closed.
    const QString replaceRug = rugLink + ".click(); true";

    // Nothing selected: 替换 says so; the scene and the product being
    // placed stay as they were.
    ctl()->selection().clear();
    ctl()->productToPlace().fileName = "untouched.zip";
    const auto before = entityMeshes();
    const std::size_t records = ctl()->undoList().records().size();
    QStringList boxes;
    zeltest::answerModals(
        [&] {
            runScript(shop->browser(), replaceRug);
            waitUntil([&] { return !boxes.isEmpty(); }, 30000);
        },
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxes << box->text();
            modal->close();
        });
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("请先在场景中选中要替换的模型，再点替换。")});
    EXPECT_EQ(ctl()->productToPlace().fileName, "untouched.zip");
    EXPECT_EQ(entityMeshes(), before);
    EXPECT_EQ(ctl()->undoList().records().size(), records);

    // A chair selected: 替换 under the rug puts the rug in its place.
    Ogre::Entity* chair = scene()->getEntity("20002_2");
    const Ogre::Vector3 at = chair->getParentSceneNode()->_getDerivedPosition();
    ctl()->selection().toggle(chair);
    ctl()->selection().setCurrentEntity(chair);
    ASSERT_TRUE(runScript(shop->browser(), replaceRug).toBool());
    ASSERT_TRUE(waitUntil([&] { return !scene()->hasEntity("20002_2"); }, 60000)) << "the chair was not replaced";
    std::vector<std::string> added;
    for (const auto& [name, mesh] : entityMeshes())
        if (!before.count(name))
            added.push_back(mesh);
    EXPECT_EQ(added, std::vector<std::string>{"20102.mesh"});
    EXPECT_EQ(QString::fromStdString(ctl()->productToPlace().fileName), rug);
    bool standsThere = false;
    for (const auto& [name, mesh] : entityMeshes())
        if (mesh == "20102.mesh" && scene()->getEntity(name)->getParentSceneNode()->_getDerivedPosition().positionEquals(at, 1e-3f))
            standsThere = true;
    EXPECT_TRUE(standsThere) << "the rug does not stand where the chair stood";
    EXPECT_TRUE(QFile::exists(rugPackage));
}

TEST_F(WebShopWindowTest, AProductTheServiceCannotGiveLeavesTheSceneAsItWasAndTellsTheUser)
{
    if (!shop->isVisible())
        w->toolButtons().runToolButtonCommand(Zel::ToolButton::WebProducts);
    ASSERT_TRUE(shop->isVisible());
    const QString ghost = QCoreApplication::applicationDirPath() + "/Module/Mesh/ghost01.zip";
    ASSERT_FALSE(QFile::exists(ghost));
    ASSERT_NO_FATAL_FAILURE(openDemoHouse());
    const QUrl link(service().serverUrl()
                    + "softapp/pro/detail?UserName=demo&w=ghost01.zip&ClassID=15&Sourcefiles=ghost01.zip&spec=0x0");
    const auto before = entityMeshes();
    const std::size_t records = ctl()->undoList().records().size();
    QStringList boxes;
    zeltest::answerModals(
        [&] {
            dragLinkIntoView(link, QPoint(w->view()->width() / 2, w->view()->height() * 3 / 4));
            // The placeholder stands until the service has said no.
            QTest::qWaitFor([&] { return !boxes.isEmpty() && ctl()->downloads().entries().empty(); }, 60000);
        },
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxes << box->text();
            modal->close();
        });
    ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(boxes.first().contains("ghost01.zip")) << boxes.first().toStdString();
    EXPECT_TRUE(ctl()->downloads().entries().empty());
    EXPECT_EQ(entityMeshes(), before);
    EXPECT_EQ(ctl()->undoList().records().size(), records);
    EXPECT_FALSE(QFile::exists(ghost));
}

// The service cannot be reached: the product dragged from the shop is
// placed as its placeholder, its download fails, the user is told which
// product and why, and the scene is as it was.
TEST_F(WebShopWindowTest, AProductDraggedWhileTheServiceIsDownIsNamedInTheMessage)
{
    if (!shop->isVisible())
        w->toolButtons().runToolButtonCommand(Zel::ToolButton::WebProducts);
    ASSERT_TRUE(shop->isVisible());
    ASSERT_TRUE(reloadShopHome());
    // A product no other test of the program has placed: the engine does not
    // know it yet.
    const QString href = runScript(shop->browser(), "(function(){ const a = document.querySelector("
                                                    "'.product[data-file=\"20103.zip\"] a.drag'); return a ? a.href : ''; })()")
                             .toString();
    ASSERT_FALSE(href.isEmpty()) << "the shop does not list 20103.zip";
    const QString cabinet = QCoreApplication::applicationDirPath() + "/Module/Mesh/20103.zip";
    ASSERT_FALSE(QFile::exists(cabinet));
    ASSERT_NO_FATAL_FAILURE(openDemoHouse());
    const auto before = entityMeshes();
    const std::size_t records = ctl()->undoList().records().size();

    stopProgramService();
    QStringList boxes;
    zeltest::answerModals(
        [&] {
            dragLinkIntoView(QUrl(href), QPoint(w->view()->width() / 2, w->view()->height() * 3 / 4));
            QTest::qWaitFor([&] { return !boxes.isEmpty() && ctl()->downloads().entries().empty(); }, 60000);
        },
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxes << box->text();
            modal->close();
        });
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8("下载失败：20103.zip（无法连接服务器）")});
    EXPECT_TRUE(ctl()->downloads().entries().empty());
    EXPECT_EQ(entityMeshes(), before);
    EXPECT_EQ(ctl()->undoList().records().size(), records);
    EXPECT_FALSE(QFile::exists(cabinet));
}

// Every page panel (the shopping list too), its service unreachable, shows
// the program's own page naming it, with 重试; with the service back, the
// retry link and the panel reopened each load the panel's page again.
TEST_F(WebShopWindowTest, EveryPagePanelShowsItsOwnFailurePageAndLoadsAgainWhenRetriedOrReopened)
{
    ASSERT_NO_FATAL_FAILURE(openDemoHouse());
    // The detail page is the selected object's.
    Ogre::Entity* product = firstProduct();
    ASSERT_NE(product, nullptr);
    ctl()->selection().clear();
    ctl()->selection().toggle(product);
    ctl()->selection().setCurrentEntity(product);
    ctl()->selection().setCurrentSubIndex(0);

    auto* library = qobject_cast<Zel::HouseUnitView*>(w->panel(ShellPanel::HouseList));
    auto* detail = qobject_cast<Zel::ProductDetailWebView*>(w->panel(ShellPanel::ProductDetail));
    auto* customerService = qobject_cast<Zel::CustomerServiceView*>(w->panel(ShellPanel::CustomerService));
    auto* shoppingList = qobject_cast<Zel::CSpreadSheet*>(w->panel(ShellPanel::ShoppingList));
    ASSERT_NE(library, nullptr);
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(customerService, nullptr);
    ASSERT_NE(shoppingList, nullptr);

    struct Panel {
        const char* name;
        QWidget* panel;
        Zel::CMyWebBrowser* browser;
        Zel::PageLoadGuard* guard;
        QString what;
        // Opens the panel as the user does, loading its page.
        std::function<void()> open;
        // The page it loads.
        std::function<QString()> address;
    };
    const Panel panels[] = {
        {"web shop", shop, shop->browser(), shop->loadGuard(), QString::fromUtf8("网络产品列表"),
         [&] {
             shop->show();
             shop->homeButton()->click();
         },
         [&] { return shop->homeUrl(); }},
        {"house list", library, library->browser(), library->loadGuard(), QString::fromUtf8("户型列表"),
         [&] {
             library->show();
             library->homeButton()->click();
         },
         [&] { return library->homeUrl(); }},
        {"product detail", detail, detail->browser(), detail->loadGuard(), QString::fromUtf8("产品详情"),
         [&] { w->editCommands()->setProperties(); }, [&] { return detail->detailUrl(); }},
        {"customer service", customerService, customerService->browser(),
         customerService->loadGuard(), QString::fromUtf8("在线客服"),
         [&] { w->toolButtons().runToolButtonCommand(Zel::ToolButton::CustomerService); }, [&] { return w->programCommands().customerServiceUrl(); }},
        {"shopping list", shoppingList, shoppingList->browser(), shoppingList->loadGuard(), QString::fromUtf8("物品清单"),
         [&] { w->toolButtons().runToolButtonCommand(Zel::ToolButton::PriceList); }, [&] { return shoppingList->requestedAddress(); }},
    };
    struct Retry {
        const char* how;
        std::function<void(const Panel&)> run;
    };
    const Retry retries[] = {
        {"the retry link", [&](const Panel& p) { runScript(p.browser, "document.getElementById('retry').click(); 1"); }},
        {"the panel reopened",
         [&](const Panel& p) {
             p.panel->hide();
             p.panel->show();
         }},
    };
    for (const Panel& p : panels) {
        for (const Retry& r : retries) {
            SCOPED_TRACE(std::string(p.name) + ", " + r.how);
            stopProgramService();
            p.open();
            ASSERT_TRUE(p.panel->isVisible());
            QStringList page;
            ASSERT_TRUE(waitUntil([&] { return (page = failurePage(p.browser)).size() == 3; }, 60000))
                << "no failure page; the page shows " << p.browser->currentAddress().toString().toStdString();
            EXPECT_EQ(page[0], QString::fromUtf8("无法打开") + p.what);
            EXPECT_TRUE(page[1].contains(QString::fromUtf8("无法打开") + p.what)) << page[1].toStdString();
            EXPECT_TRUE(page[1].contains(QString::fromUtf8("重试"))) << page[1].toStdString();
            EXPECT_EQ(QUrl(page[2]), QUrl(p.address()));
            ASSERT_NE(p.guard, nullptr);
            EXPECT_TRUE(p.guard->failed());
            EXPECT_EQ(p.guard->failedAddress(), QUrl(p.address()));

            QString error;
            ASSERT_TRUE(restartProgramService(&error)) << error.toStdString();
            r.run(p);
            ASSERT_TRUE(waitUntil(
                [&] {
                    const QStringList shown =
                        runScript(p.browser, "[document.readyState, location.href, document.title]").toStringList();
                    return shown.size() == 3 && shown[0] == "complete" && QUrl(shown[1]) == QUrl(p.address());
                },
                60000))
                << "the page did not load again; it shows " << p.browser->currentAddress().toString().toStdString();
            EXPECT_TRUE(failurePage(p.browser).isEmpty());
            EXPECT_FALSE(p.guard->failed());
        }
        p.panel->hide();
    }
}

TEST_F(WebShopWindowTest, TheDetailPageOpensForTheSelectedObjectOnly)
{
    auto* detail = qobject_cast<Zel::ProductDetailWebView*>(w->panel(ShellPanel::ProductDetail));
    ASSERT_NE(detail, nullptr) << "the product detail panel is not the detail page";
    detail->hide();
    ASSERT_NO_FATAL_FAILURE(openDemoHouse());
    // Nothing selected: nothing opens.
    ctl()->selection().clear();
    ctl()->selection().setCurrentEntity(nullptr);
    w->editCommands()->setProperties();
    EXPECT_FALSE(detail->isVisible());

    Ogre::Entity* entity = nullptr;
    for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities) {
        const std::string name = node->entity->name;
        if (!entity && !ctl()->objects().isHouseEntity(name) && name.compare(0, 5, "light") != 0 && scene()->hasEntity(name))
            entity = scene()->getEntity(name);
    }
    ASSERT_NE(entity, nullptr);
    ctl()->selection().toggle(entity);
    ctl()->selection().setCurrentEntity(entity);
    ctl()->selection().setCurrentSubIndex(0);
    w->editCommands()->setProperties();
    EXPECT_TRUE(detail->isVisible());
    const QString stem = QString::fromStdString(entity->getMesh()->getName()).section('.', 0, 0);
    EXPECT_TRUE(detail->detailUrl().startsWith(service().serverUrl()
                                               + "softapp/pro/detail?UserName=demo&w=" + stem + ".zip"))
        << detail->detailUrl().toStdString();
    EXPECT_EQ(detail->browser()->currentAddress(), QUrl(detail->detailUrl()));
    detail->hide();
}

TEST_F(WebShopWindowTest, TheCustomerServiceButtonLoadsTheConfiguredPage)
{
    auto* customerService = qobject_cast<Zel::CustomerServiceView*>(w->panel(ShellPanel::CustomerService));
    ASSERT_NE(customerService, nullptr) << "the customer-service panel is not the customer-service page";
    // Without the setting: the page of the service the program signed in to
    // (the one serInfo.ini names, not the build's default server).
    const QString page = service().serverUrl() + "duihua.aspx";
    ASSERT_FALSE(w->graphicsSettings()->store().contains(QStringLiteral("CustomerService/url")));
    EXPECT_EQ(w->programCommands().customerServiceUrl(), page);
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::CustomerService);
    EXPECT_TRUE(customerService->isVisible());
    ASSERT_TRUE(waitUntil([&] { return pageShows(customerService->browser(), page); }, 60000));
    EXPECT_EQ(runScript(customerService->browser(), "document.title").toString(), QString::fromUtf8("在线客服"));

    const QString other = service().serverUrl() + "member/reg";
    w->graphicsSettings()->store().setValue(QStringLiteral("CustomerService/url"), other);
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::CustomerService);
    ASSERT_TRUE(waitUntil([&] { return pageShows(customerService->browser(), other); }, 60000));
    EXPECT_EQ(runScript(customerService->browser(), "document.title").toString(), QString::fromUtf8("注册账号"));

    // A setting that is no web address opens nothing.
    w->graphicsSettings()->store().setValue(QStringLiteral("CustomerService/url"), QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(w->programCommands().customerServiceUrl().isEmpty());
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::CustomerService);
    EXPECT_EQ(customerService->browser()->currentAddress().toString(), other);
    customerService->hide();
}

} // namespace

namespace {

// The embedded browser speaks Chinese as the program does: its own texts,
// such as a form field's "fill me in", come in the Chinese locale.
TEST_F(WebShopWindowTest, TheBrowserSpeaksChinese)
{
    auto* customerService = qobject_cast<Zel::CustomerServiceView*>(w->panel(ShellPanel::CustomerService));
    ASSERT_NE(customerService, nullptr);
    w->toolButtons().runToolButtonCommand(Zel::ToolButton::CustomerService);
    const QString page = w->programCommands().customerServiceUrl();
    ASSERT_TRUE(waitUntil([&] { return pageShows(customerService->browser(), page); }, 60000));
    const QString message = runScript(customerService->browser(),
                                      "(function(){ const i = document.createElement('input'); i.required = true;"
                                      " document.body.appendChild(i); const m = i.validationMessage; i.remove(); return m; })()")
                                .toString();
    EXPECT_EQ(message, QString::fromUtf8("请填写此字段。"));
    EXPECT_EQ(runScript(customerService->browser(), "navigator.language").toString(), QStringLiteral("zh-CN"));
    customerService->hide();
}

} // namespace
