// The main window's layout: the floating panels placed from the screen size,
// the central area with the 3D view over the 2D plan view, the floating tool
// buttons, the frame-stats panel and the transfer windows.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "DiagramScene.h"
#include "GraphicsSettingsWidget.h"
#include "HttpDownload.h"
#include "HttpUpload.h"
#include "HouseUnitView.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "QImageButtonP.h"
#include "RecentFloorWallSkin.h"
#include "SceneDocument.h"
#include "SceneSession.h"
#include "SceneViewWidget.h"
#include "ShellLayout.h"
#include "StatusLine.h"
#include "TransferCommands.h"
#include "ShellResources.h"
#include "CSpreadSheet.h"
#include "WindowHouseLibrary.h"
#include "WindowPanels.h"
#include "WindowViewHost.h"
#include "ZelPorter.h"

#include <IZelEffectManager.h>

#include <QApplication>
#include <QStatusBar>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QLayout>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace Zel {

void OgreMainWindow::placePanel(ShellPanel which, QWidget* panel)
{
    m_ui.panels[static_cast<int>(which)] = panel;
    const PanelPlace p = panelPlace(which, m_screenSize.width(), m_screenSize.height());
    if (p.title)
        panel->setWindowTitle(QString::fromUtf8(p.title));
    if (!p.geometry.isNull())
        panel->setGeometry(p.geometry);
}

void OgreMainWindow::createPanels()
{
    // The main panels (mainPanels) go with the teardown; the others with the window.
    WindowPanels& panels = m_hosts->panels;
    placePanel(ShellPanel::GraphicsSettings, m_children.graphicsSettings);
    // The scene tree: a floating panel, kept hidden; its question is the window's.
    auto* sceneTree = new SceneViewWidget(
        *session(), [this](const QString& text) { return m_hosts->commands.showMessage(text, 1) == 0; }, this);
    sceneTree->setWindowFlags(Qt::Tool);
    sceneTree->setObjectName(QStringLiteral("sceneView"));
    m_parts->mainPanels[1].reset(sceneTree);
    placePanel(ShellPanel::SceneTree, sceneTree);
    m_parts->lightList = std::make_unique<ObjectViewWidget>(*session(), this);
    ObjectViewWidget* lights = m_parts->lightList.get();
    lights->setObjectName(QStringLiteral("objectView"));
    placePanel(ShellPanel::LightList, lights);
    panels.setLightList(lights);
    createPropertyPanels();
    // The shopping list: the scene's products priced by the service.
    m_parts->shoppingListHost = std::make_unique<WindowShoppingList>(m_hosts->account);
    auto* shoppingList = new CSpreadSheet(*session(), *m_parts->shoppingListHost, this);
    shoppingList->setObjectName(QStringLiteral("spreadSheet"));
    m_parts->mainPanels[3].reset(shoppingList);
    panels.setShoppingList(shoppingList);
    placePanel(ShellPanel::ShoppingList, shoppingList);
    // The product panel: the user's own folders and the catalogue products.
    m_parts->productPanel = std::make_unique<EntityViewWidget>(*session(), this);
    EntityViewWidget* products = m_parts->productPanel.get();
    products->setObjectName(QStringLiteral("entityView"));
    products->setWindowFlags(Qt::Tool);
    placePanel(ShellPanel::ProductPanel, products);
    panels.setProductPanel(products);
    products->initPanel();
    products->initMenu();
    auto* skins = new RecentFloorWallSkin(*session(), this);
    skins->setObjectName(QStringLiteral("recentSkins"));
    m_parts->mainPanels[0].reset(skins);
    placePanel(ShellPanel::RecentSkins, skins);
    skins->setupView();
    connect(skins, &RecentFloorWallSkin::statusMessage, this,
            [this](const QString& text) { m_hosts->commands.showStatus(text); });
    panels.setRecentSkins(skins);
    // The house library: the user's houses on the service's list page.
    m_parts->houseLibraryHost = std::make_unique<WindowHouseLibrary>(
        m_hosts->account, *session(), *sceneFiles(), *transfers(), *screenshots(), m_hosts->commands);
    auto* houseLibrary = new HouseUnitView(*m_parts->houseLibraryHost, this);
    houseLibrary->setObjectName(QStringLiteral("houseUnitView"));
    m_parts->mainPanels[2].reset(houseLibrary);
    panels.setHouseLibrary(houseLibrary);
    placePanel(ShellPanel::HouseList, houseLibrary);
    // A saved house is a new or changed work on the service: the list
    // shows it without the user going home.
    connect(&session()->document(), &SceneDocument::saved, houseLibrary, &HouseUnitView::backToHome);
    // A listed house whose package the service does not have opens from its
    // copy on this machine, when there is one.
    // A house the download window unpacked opens through the house library,
    // as the work it fetched into that folder.
    if (TransferCommands* t = transfers()) {
        t->setHeldHouseOpener([library = QPointer<HouseUnitView>(houseLibrary)](const QString& packageName) {
            return library && library->openHeldCopy(packageName);
        });
        t->setFetchedHouseOpener([library = QPointer<HouseUnitView>(houseLibrary)](const QString& sceneFile,
                                                                                  const QString& houseFolder) {
            if (library)
                library->houseFetched(sceneFile, houseFolder);
        });
    }
    // A house named on the add-my-work page is listed once it is saved.
    connect(sceneSaves(), &SceneSaveCommands::houseSaveEnded, houseLibrary, [houseLibrary](bool saved) {
        if (saved)
            houseLibrary->backToHome();
    });
    createWebPanels();
    // The save-house dialog: the service's add-my-work page.
    m_parts->saveHouseHost = std::make_unique<WindowSaveHouse>(m_hosts->account, *session(), houseLibrary);
    m_parts->saveHouse = std::make_unique<SaveHouseInfoView>(*m_parts->saveHouseHost, this);
    m_parts->saveHouse->setObjectName(QStringLiteral("saveHouseInfoView"));
    placePanel(ShellPanel::SaveHouse, m_parts->saveHouse.get());
    // The dialog names the house and lists the saved work; the scene
    // commands save it.
    SaveHouseInfoView* saveHouse = m_parts->saveHouse.get();
    SceneSaveCommands* saves = sceneSaves();
    connect(saveHouse, &SaveHouseInfoView::nameChosen, saves, &SceneSaveCommands::saveNamedHouse);
    connect(saveHouse, &SaveHouseInfoView::nameAbandoned, saves, &SceneSaveCommands::houseNameAbandoned);
    connect(saveHouse, &SaveHouseInfoView::registrationEnded, saves, &SceneSaveCommands::workRegistrationEnded);
    m_parts->logView = std::make_unique<ZelLogView>(this);
    placePanel(ShellPanel::Log, m_parts->logView.get());
}

void OgreMainWindow::createWebPanels()
{
    // The web shop, the product detail page that hands its replace links to
    // the shop, and the customer-service page whose address is a setting.
    m_parts->webShop = std::make_unique<WebViewer>(m_hosts->account, *session(), this);
    WebViewer* shop = m_parts->webShop.get();
    shop->setObjectName(QStringLiteral("webViewer"));
    placePanel(ShellPanel::WebProducts, shop);
    m_hosts->panels.setWebShop(shop);

    m_parts->productDetail = std::make_unique<ProductDetailWebView>(*shop, m_hosts->account, *session(), this);
    ProductDetailWebView* detail = m_parts->productDetail.get();
    detail->setObjectName(QStringLiteral("productDetailView"));
    placePanel(ShellPanel::ProductDetail, detail);
    m_hosts->panels.setProductDetail(detail);

    m_parts->customerService =
        std::make_unique<CustomerServiceView>([this] { return m_hosts->programCommands.customerServiceUrl(); }, this);
    m_parts->customerService->setObjectName(QStringLiteral("customerServiceView"));
    placePanel(ShellPanel::CustomerService, m_parts->customerService.get());
}

void OgreMainWindow::createPropertyPanels()
{
    SceneSession* scene = session();
    m_parts->cameraSpeeds = std::make_unique<ViewCameraSpeeds>([this]() -> ViewControls* { return view(); });
    m_parts->properties = std::make_unique<PropertiesView>(*scene, this);
    PropertiesView* properties = m_parts->properties.get();
    properties->setObjectName(QStringLiteral("propertiesView"));
    properties->setCameraSpeeds(m_parts->cameraSpeeds.get());
    placePanel(ShellPanel::Properties, properties);
    m_hosts->panels.setPropertiesView(properties);
    // The light list's property set is the property panel's light page.
    if (ObjectViewWidget* lights = m_parts->lightList.get()) {
        properties->setLightPropertyManager(lights->lightPropertyManager());
        lights->setPropertiesView(properties);
    }
    // Closing the property panel gives the select tool back; its label
    // hands over to the product panel.
    connect(properties, &QDialog::rejected, editCommands(), &EditCommands::resetPropertyPanel);
    connect(properties, &PropertiesView::productPanelRequested, this, [this] {
        if (EntityViewWidget* products = productPanel()) {
            products->clearList();
            products->stopThumbnailWork(false);
            products->addProductItem({});
            products->startThumbnailThread();
        }
        editCommands()->setResources();
    });

    m_parts->copyPalette = std::make_unique<EffectCopyView>(*scene, this);
    EffectCopyView* palette = m_parts->copyPalette.get();
    palette->setObjectName(QStringLiteral("effectCopyView"));
    placePanel(ShellPanel::MaterialCopy, palette);
    m_hosts->panels.setCopyPalette(palette);
    connect(palette, &EffectCopyView::paintModeRequested, editCommands(), &EditCommands::setPaintMode);

    // A scene that goes takes the pages and the copies of its objects along.
    for (auto signal : {&SceneSession::loadRequested, &SceneSession::sceneClosed})
        connect(scene, signal, this, [this] {
            m_hosts->panels.clearProperties();
            m_hosts->panels.clearCopies();
            m_hosts->panels.resetLightTree();
        });
}

void OgreMainWindow::createViews()
{
    initShellResources();
    m_ui.centralArea = new QWidget(this);

    m_parts->viewModeBox = std::make_unique<QComboBox>();
    QComboBox* modes = m_parts->viewModeBox.get();
    m_ui.viewModeBox = modes;
    modes->setFixedSize(100, 20);
    for (const char* mode : {"自由", "前视图", "顶视图", "左视图"})
        modes->addItem(QIcon(), QString::fromUtf8(mode), QVariant());
    modes->setCurrentIndex(0);
    modes->setMaxVisibleItems(5);
    connect(modes, QOverload<int>::of(&QComboBox::currentIndexChanged), cameraCommands(),
            &CameraCommands::viewModeIndexChanged);

    m_parts->colourMenu = std::make_unique<QMenu>();
    m_ui.colourMenu = m_parts->colourMenu.get();
    m_ui.colourMenu->setIcon(QIcon(QStringLiteral(":/icons/polymode.svg")));
    QPointer<QSlider>* sliders[] = {&m_ui.hueSlider, &m_ui.saturationSlider, &m_ui.brightnessSlider};
    const char* texts[] = {"Hue", "Saturation", "Brightness"};
    void (EditCommands::*handlers[])(int) = {&EditCommands::HueValueChanged, &EditCommands::SaturationValueChanged,
                                             &EditCommands::BrightnessValueChanged};
    for (int i = 0; i < 3; ++i) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(1, 100);
        slider->setTickInterval(5);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setMaximumWidth(100);
        *sliders[i] = slider;
        m_parts->sliderActions[i] = std::make_unique<QWidgetAction>(this);
        QWidgetAction* action = m_parts->sliderActions[i].get();
        action->setDefaultWidget(slider);
        action->setText(QString::fromLatin1(texts[i]));
        m_ui.colourMenu->addAction(action);
        connect(slider, &QSlider::valueChanged, editCommands(), handlers[i]);
    }
    editCommands()->attachColourSliders(m_ui.hueSlider, m_ui.saturationSlider, m_ui.brightnessSlider);

    // The view's keys and clicks run this window's commands.
    m_parts->view = std::make_unique<EventHandlingOgreWidget>(*session(), &m_hosts->viewHost, m_ui.centralArea);
    EventHandlingOgreWidget* view3d = m_parts->view.get();
    if (ObjectViewWidget* lights = m_parts->lightList.get())
        lights->setView(view3d);

    // The 2D plan: the floor-plan editor's scene and its drawing toolbox.
    createPlanScene();
    m_ui.diagramScene->setSceneRect(0, 0, 5000, 5000);
    m_ui.planView = new QGraphicsView(m_ui.diagramScene);
    planScene()->view = m_ui.planView;
    m_ui.planView->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                  | QPainter::SmoothPixmapTransform | QPainter::HighQualityAntialiasing);
    m_ui.planView->setDragMode(QGraphicsView::RubberBandDrag);
    m_ui.planToolbox->setObjectName(QStringLiteral("planToolbox"));

    m_parts->loadingOverlay = new LoadingOverlay(view3d);
    m_parts->loadingOverlay->hide();

    auto* layout = new QVBoxLayout(m_ui.centralArea);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view3d, 1);
    auto* planRow = new QHBoxLayout;
    planRow->addWidget(m_ui.planView, 0);
    planRow->addWidget(m_ui.planToolbox, 0);
    layout->addLayout(planRow, 2);
    layout->setStretchFactor(view3d, 0);
    layout->setStretchFactor(planRow, 0);
    m_ui.planView->hide();
    m_ui.planToolbox->hide();

    m_hosts->toolButtons.hideToolWindows(false);
    setCentralWidget(m_ui.centralArea);
    // The status bar is there from the start: a message that comes or goes
    // never changes the 3D view's size.
    auto* statusLine = new StatusLine(this);
    statusLine->setMessageStrip(statusMessageGeometry(m_screenSize.width(), m_screenSize.height()));
    setStatusBar(statusLine);

    // OGRE needs the view's native window to exist with a real size: the
    // window's first size, laid out.
    resize(1024, 768);
    layout->activate();
    if (QLayout* main = this->layout())
        main->activate();
    view3d->winId();
    view3d->initOgre();
}

void OgreMainWindow::hidePanels()
{
    for (ShellPanel which : {ShellPanel::ProductPanel, ShellPanel::SceneTree, ShellPanel::LightList,
                             ShellPanel::Properties, ShellPanel::HouseList, ShellPanel::RecentSkins, ShellPanel::Log})
        if (QWidget* p = panel(which))
            p->hide();
    createToolButtons();
}

void OgreMainWindow::createToolButtons()
{
    initShellResources();
    for (const ToolButtonPlace& place : toolButtonPlaces(m_screenSize.width(), m_screenSize.height())) {
        QString pictures[3];
        for (int state = 0; state < 3; ++state)
            pictures[state] = place.pictureNumber
                ? QStringLiteral(":/button/%1-%2.png").arg(place.pictureNumber).arg(state + 1)
                : QStringLiteral(":/kefu.png");
        auto* button = new QImageButtonP(pictures[0], pictures[1], pictures[2], this);
        button->setHost(&m_hosts->toolButtons);
        m_ui.toolButtons.insert(place.id, button);
        button->setVisible(true);
        button->setUp(place.geometry, place.edge, place.id);
    }
}

void OgreMainWindow::createStatsAndTransferWindows()
{
    const QString fps = QStringLiteral(":/button/fps.png");
    m_ui.statsPanel = new QImageButtonP(fps, fps, fps, this);
    m_ui.statsPanel->setHost(&m_hosts->toolButtons);
    m_ui.statsPanel->setUp(statsPanelGeometry(m_screenSize.width(), m_screenSize.height()), QImageButtonP::Bottom,
                           ToolButton::StatsPanel);
    m_hosts->frameStats = std::make_unique<FrameStatsLabels>(m_ui.statsPanel);
    m_ui.statsPanel->show();

    // The transfer windows are the download pump's; they stand at the lower
    // right of the desktop, hidden, their pictures' sizes prevailing over
    // the places' sizes.
    m_ui.httpDownload = transfers()->downloadDialog();
    m_ui.httpUpload = transfers()->uploadDialog();
    m_ui.httpDownload->setGeometry(downloadWindowGeometry(m_screenSize.width(), m_screenSize.height()));
    m_ui.httpUpload->setGeometry(uploadWindowGeometry(m_screenSize.width(), m_screenSize.height()));
    m_ui.httpDownload->hide();
    m_ui.httpUpload->hide();
    // The screenshot the house library asks for goes through it.
    screenshots()->setUploadWindow(m_ui.httpUpload);
}

void OgreMainWindow::showStartWindow()
{
    resize(1024, 768);
    show();
    setWindowState(Qt::WindowMaximized);
    // Without a window manager nobody acts on the maximised state: take the
    // usable screen area directly.
    QCoreApplication::processEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        if (!isFullScreen() && width() < area.width() && height() < area.height())
            setGeometry(area);
    }
}

} // namespace Zel
