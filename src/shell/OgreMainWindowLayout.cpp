// The main window's layout: the floating panels placed from the screen size,
// the central area with the 3D view over the 2D plan view, the floating tool
// buttons, the frame-stats panel, the transfer windows and the full-screen
// modes.
#include "OgreMainWindow.h"

#include "DiagramScene.h"

#include "EntityViewWidget.h"
#include "GraphicsSettingsWidget.h"
#include "LoadingOverlay.h"
#include "NotAvailable.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "SceneSession.h"
#include "OperateObject.h"
#include "QImageButtonP.h"
#include "ShellResources.h"
#include "WindowViewCommands.h"
#include "ZelLogView.h"
#include "ZelPorter.h"

#include <IZelEffectManager.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QLayout>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace Zel {

namespace {

// A floating panel whose content its own subsystem brings: a tool window
// with its title, ready to be filled.
QWidget* panelFrame(QWidget* parent, const char* name)
{
    auto* frame = new QDialog(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

} // namespace

void OgreMainWindow::createPanels()
{
    const int W = view.screenWidth, H = view.screenHeight;
    auto place = [&](ShellPanel which, QWidget* panel) {
        ui.panels[static_cast<int>(which)] = panel;
        const PanelPlace p = panelPlace(which, W, H);
        if (p.title)
            panel->setWindowTitle(QString::fromUtf8(p.title));
        if (!p.geometry.isNull())
            panel->setGeometry(p.geometry);
    };
    place(ShellPanel::GraphicsSettings, graphicsSettings);
    place(ShellPanel::SceneTree, panelFrame(this, "sceneView"));
    place(ShellPanel::LightList, panelFrame(this, "objectView"));
    place(ShellPanel::Properties, panelFrame(this, "propertiesView"));
    // Closing the property panel gives the select tool back.
    connect(static_cast<QDialog*>(ui.panels[static_cast<int>(ShellPanel::Properties)].data()), &QDialog::rejected,
            this, &OgreMainWindow::resetPropertyPanel);
    place(ShellPanel::ShoppingList, panelFrame(this, "spreadSheet"));
    entityView = new EntityViewWidget(this);
    entityView->setWindowFlags(Qt::Tool);
    place(ShellPanel::ProductPanel, entityView);
    place(ShellPanel::RecentSkins, panelFrame(this, "recentSkins"));
    place(ShellPanel::HouseList, panelFrame(this, "houseUnitView"));
    place(ShellPanel::WebProducts, panelFrame(this, "webViewer"));
    place(ShellPanel::SaveHouse, panelFrame(this, "saveHouseInfoView"));
    place(ShellPanel::MaterialCopy, panelFrame(this, "effectCopyView"));
    place(ShellPanel::CustomerService, panelFrame(this, "customerServiceView"));
    place(ShellPanel::ProductDetail, panelFrame(this, "productDetailView"));
    logView = new ZelLogView(this);
    place(ShellPanel::Log, logView);
}

void OgreMainWindow::createViews()
{
    initShellResources();
    ui.centralArea = new QWidget(this);

    ui.viewModeBox = new QComboBox;
    ui.viewModeBox->setFixedSize(100, 20);
    for (const char* mode : {"自由", "前视图", "顶视图", "左视图"})
        ui.viewModeBox->addItem(QIcon(), QString::fromUtf8(mode), QVariant());
    ui.viewModeBox->setCurrentIndex(0);
    ui.viewModeBox->setMaxVisibleItems(5);
    connect(ui.viewModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OgreMainWindow::viewModeIndexChanged);

    ui.colourMenu = new QMenu;
    ui.colourMenu->setIcon(QIcon(QStringLiteral(":/icons/polymode.svg")));
    QSlider** sliders[] = {&ui.hueSlider, &ui.saturationSlider, &ui.brightnessSlider};
    const char* texts[] = {"Hue", "Saturation", "Brightness"};
    void (OgreMainWindow::*handlers[])(int) = {&OgreMainWindow::HueValueChanged,
                                               &OgreMainWindow::SaturationValueChanged,
                                               &OgreMainWindow::BrightnessValueChanged};
    for (int i = 0; i < 3; ++i) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(1, 100);
        slider->setTickInterval(5);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setMaximumWidth(100);
        *sliders[i] = slider;
        auto* action = new QWidgetAction(this);
        action->setDefaultWidget(slider);
        action->setText(QString::fromLatin1(texts[i]));
        ui.sliderActions[i] = action;
        ui.colourMenu->addAction(action);
        connect(slider, &QSlider::valueChanged, this, handlers[i]);
    }

    ogreWidget = new EventHandlingOgreWidget(*m_session, ui.centralArea);
    // The view's keys and clicks run this window's commands.
    ogreWidget->setCommands(m_viewCommands.get());

    // The 2D plan: the floor-plan editor's scene and its drawing toolbox.
    createPlanScene();
    ui.diagramScene->setSceneRect(0, 0, 5000, 5000);
    ui.planView = new QGraphicsView(ui.diagramScene);
    planScene()->view = ui.planView;
    ui.planView->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                | QPainter::SmoothPixmapTransform | QPainter::HighQualityAntialiasing);
    ui.planView->setDragMode(QGraphicsView::RubberBandDrag);
    ui.planToolbox->setObjectName(QStringLiteral("planToolbox"));

    loadingOverlay = new LoadingOverlay(ogreWidget);
    loadingOverlay->hide();

    auto* layout = new QVBoxLayout(ui.centralArea);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ogreWidget, 1);
    auto* planRow = new QHBoxLayout;
    planRow->addWidget(ui.planView, 0);
    planRow->addWidget(ui.planToolbox, 0);
    layout->addLayout(planRow, 2);
    layout->setStretchFactor(ogreWidget, 0);
    layout->setStretchFactor(planRow, 0);
    ui.planView->hide();
    ui.planToolbox->hide();

    hideToolWindows(false);
    setCentralWidget(ui.centralArea);

    // OGRE needs the view's native window to exist with a real size: the
    // window's first size, laid out.
    resize(1024, 768);
    layout->activate();
    if (QLayout* main = this->layout())
        main->activate();
    ogreWidget->winId();
    ogreWidget->initOgre();
}

void OgreMainWindow::hidePanels()
{
    for (QWidget* panel : {static_cast<QWidget*>(entityView), ui.panels[int(ShellPanel::SceneTree)].data(),
                           ui.panels[int(ShellPanel::LightList)].data(), ui.panels[int(ShellPanel::Properties)].data(),
                           ui.panels[int(ShellPanel::HouseList)].data(), ui.panels[int(ShellPanel::RecentSkins)].data(),
                           static_cast<QWidget*>(logView)}) {
        if (panel)
            panel->hide();
    }
    createToolButtons();
}

void OgreMainWindow::createToolButtons()
{
    initShellResources();
    for (const ToolButtonPlace& place : toolButtonPlaces(view.screenWidth, view.screenHeight)) {
        QString pictures[3];
        for (int state = 0; state < 3; ++state)
            pictures[state] = place.pictureNumber
                ? QStringLiteral(":/button/%1-%2.png").arg(place.pictureNumber).arg(state + 1)
                : QStringLiteral(":/kefu.png");
        auto* button = new QImageButtonP(pictures[0], pictures[1], pictures[2], this);
        button->setHost(this);
        ui.toolButtons.insert(place.id, button);
        button->setVisible(true);
        button->setUp(place.geometry, place.edge, place.id);
    }
}

void OgreMainWindow::createStatsAndTransferWindows()
{
    const QString fps = QStringLiteral(":/button/fps.png");
    ui.statsPanel = new QImageButtonP(fps, fps, fps, this);
    ui.statsPanel->setHost(this);
    ui.statsPanel->setUp(statsPanelGeometry(view.screenWidth, view.screenHeight), QImageButtonP::Bottom,
                         QImageButtonP::StatsPanelId);
    porter->noOperation();
    fpsLabel = new QLabel(QStringLiteral("FPS : "), ui.statsPanel);
    fpsLabel->setGeometry(10, 0, 90, 20);
    trianglesLabel = new QLabel(QStringLiteral("Triangles : %1").arg(0), ui.statsPanel);
    trianglesLabel->setGeometry(100, 0, 90, 20);
    for (QLabel* label : {fpsLabel, trianglesLabel})
        label->setStyleSheet(QStringLiteral("color: white;"));
    ui.statsPanel->show();

    createDownloadPump();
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

void OgreMainWindow::activateView()
{
    if (ogreWidget)
        ogreWidget->activateWindow();
}

void OgreMainWindow::hideToolWindows(bool hide)
{
    for (QImageButtonP* button : qAsConst(ui.toolButtons))
        button->setVisible(!hide);
    activateView();
}

void OgreMainWindow::toggleToolPanel()
{
    if (ui.statsPanel)
        ui.statsPanel->setVisible(ui.statsPanel->isHidden());
    activateView();
}

void OgreMainWindow::refreshShadows()
{
    if (engine())
        if (IZelEffectManager* effects = engine()->getEffectsManager())
            effects->refreshShadows(0);
}

void OgreMainWindow::toggleSuperFullScreen()
{
    refreshShadows();
    if (!ui.superFullScreen) {
        if (!isFullScreen())
            showFullScreen();
        ui.superFullScreen = isFullScreen() || windowState().testFlag(Qt::WindowFullScreen);
        menuBar()->hide();
    } else {
        showNormal();
        ui.superFullScreen = false;
        setWindowState(Qt::WindowMaximized);
        menuBar()->show();
    }
}

void OgreMainWindow::toggleFullScreen()
{
    // Plain full screen on and off, menu bar kept; the panel-free mode is
    // toggleSuperFullScreen.
    if (ui.superFullScreen)
        return;
    if (windowState().testFlag(Qt::WindowFullScreen))
        setWindowState(Qt::WindowMaximized);
    else
        setWindowState(Qt::WindowFullScreen);
}

// Floating buttons.

void OgreMainWindow::runToolButtonCommand(int id)
{
    switch (id) {
    case 1:
        saveScene(true);
        break;
    case 2:
        saveAsScene();
        break;
    case 3:
        saveSkin(true, QString());
        break;
    case 4:
        undoOperate();
        break;
    case 5:
        redoOperate();
        break;
    case 6:
        setToolSelect();
        break;
    case 7:
        setToolMove();
        break;
    case 8:
        setToolRotate();
        break;
    case 9:
        startMaterialCopy();
        break;
    case 10:
        toggleSuperFullScreen();
        break;
    case 11:
        showNextViewPoint();
        break;
    case 12:
        toggleHouseUnitView();
        break;
    case 13:
        showPriceList();
        break;
    case 14:
        toggleWebViewer();
        break;
    case 15:
        toggleRecentSkins();
        break;
    case 17:
        ZelCore::notAvailableYet("customer service");
        break;
    default:
        break;
    }
}

void OgreMainWindow::restoreViewEditingState()
{
    ZelCore::OperateObject* controller = m_session ? m_session->controller() : nullptr;
    if (ui.resumeMultiSelect) {
        if (controller)
            controller->setMuliSelect(true);
        ui.resumeMultiSelect = false;
    }
    if (ui.resumeLock) {
        if (controller)
            controller->setIsLockObject(true);
        if (ogreWidget)
            ogreWidget->setCursor(Qt::ClosedHandCursor);
        ui.resumeLock = false;
    }
}

void OgreMainWindow::endMaterialCopy()
{
    view.paintMode = 0;
    setCursor(Qt::ArrowCursor);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (QWidget* palette = ui.panels[int(ShellPanel::MaterialCopy)])
        palette->hide();
}

} // namespace Zel
