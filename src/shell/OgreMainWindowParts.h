// The parts of the main window. Parts: what its teardown (closeWindow)
// releases, in reverse order of declaration: the frame timer's timer first
// (no frame runs any more), the view-mode box and colour sliders, the
// product panel, the main panels, the log window, the command objects, the
// scene session with the engine, and last the 3D view. Hosts: what the
// parts and the 3D view hold on to, which lives as long as the window.
#pragma once

#include "CameraCommands.h"
#include "CustomerServiceView.h"
#include "EditCommands.h"
#include "EffectCopyView.h"
#include "EntityViewWidget.h"
#include "ExportCommands.h"
#include "FrameStatsLabels.h"
#include "FrameTimer.h"
#include "LoadingOverlay.h"
#include "ObjectViewWidget.h"
#include "OgreMainWindow.h"
#include "OgreWidget.h"
#include "ProductDetailWebView.h"
#include "ProgramCommands.h"
#include "PropertiesView.h"
#include "QuitCommand.h"
#include "RecentFiles.h"
#include "SaveHouseInfoView.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ScreenshotCommands.h"
#include "TransferCommands.h"
#include "ViewCameraSpeeds.h"
#include "WebViewer.h"
#include "WindowCommandHost.h"
#include "WindowCommands.h"
#include "WindowHouseLibrary.h"
#include "WindowMenus.h"
#include "WindowPanels.h"
#include "WindowSaveHouse.h"
#include "WindowScreenModes.h"
#include "WindowShellServices.h"
#include "WindowShoppingList.h"
#include "WindowToolButtons.h"
#include "WindowFrameServices.h"
#include "WindowViewDrags.h"
#include "WindowViewHost.h"
#include "WindowViewPanels.h"
#include "ZelLogView.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include "CommandShortcuts.h"

#include <memory>

namespace Zel {

struct OgreMainWindow::Parts {
    std::unique_ptr<EventHandlingOgreWidget> view;
    // A child of the view.
    QPointer<LoadingOverlay> loadingOverlay;
    std::unique_ptr<SceneSession> session;
    // The recent scene files, kept in the display settings' store.
    std::unique_ptr<RecentFiles> recentFiles;
    // The commands work on the session.
    std::unique_ptr<SceneFileCommands> sceneFiles;
    std::unique_ptr<EditCommands> editing;
    std::unique_ptr<CameraCommands> camera;
    std::unique_ptr<TransferCommands> transfers;
    std::unique_ptr<ScreenshotCommands> screenshots;
    std::unique_ptr<ExportCommands> exporter;
    std::unique_ptr<ZelLogView> logView;
    // What the house library asks of the window; it outlives the library.
    std::unique_ptr<WindowHouseLibrary> houseLibraryHost;
    // What the save-house dialog asks of the window; it outlives the dialog.
    std::unique_ptr<WindowSaveHouse> saveHouseHost;
    std::unique_ptr<SaveHouseInfoView> saveHouse;
    // What the shopping list asks of the window; it outlives the list.
    std::unique_ptr<WindowShoppingList> shoppingListHost;
    // Recent skins, scene tree, house list and shopping list.
    std::unique_ptr<QWidget> mainPanels[4];
    // The web pages: the detail page hands its links to the shop, and both
    // work on the session, so they go before either.
    std::unique_ptr<WebViewer> webShop;
    std::unique_ptr<ProductDetailWebView> productDetail;
    std::unique_ptr<CustomerServiceView> customerService;
    std::unique_ptr<EntityViewWidget> productPanel;
    // The property panel edits the 3D view's camera speeds through this.
    std::unique_ptr<ViewCameraSpeeds> cameraSpeeds;
    std::unique_ptr<PropertiesView> properties;
    std::unique_ptr<EffectCopyView> copyPalette;
    // The light list; its property set shows on the property panel's light page.
    std::unique_ptr<ObjectViewWidget> lightList;
    std::unique_ptr<QMenu> colourMenu;
    std::unique_ptr<QWidgetAction> sliderActions[3];
    std::unique_ptr<QComboBox> viewModeBox;
    // The menu commands' keys outside the 3D view (the shortcuts are the window's).
    std::unique_ptr<CommandShortcuts> commandShortcuts;
};

struct OgreMainWindow::Hosts {
    explicit Hosts(OgreMainWindow& window);

    // The service, the user and the session token (the sign-in dialog and
    // the online panels hold on to it).
    WindowShellServices account;
    // What the panels show, forwarded to the panels the layout makes.
    WindowPanels panels;
    // The command table's rows run on the window's command objects.
    WindowCommands commandTable;
    WindowMenus menus;
    // What the commands ask of the window.
    WindowCommandHost commands;
    WindowScreenModes screenModes;
    WindowToolButtons toolButtons;
    ProgramCommands programCommands;
    QuitCommand quit;
    // The 3D view's host and the parts of the window it gives the view.
    WindowViewPanels viewPanels;
    WindowViewDrags viewDrags;
    WindowFrameServices frameServices;
    WindowViewHost viewHost;
    // The frame timer: its timer goes with the teardown.
    FrameTimer frames;
    // The labels of the frame-stats panel (made with the panel).
    std::unique_ptr<FrameStatsLabels> frameStats;
};

} // namespace Zel
