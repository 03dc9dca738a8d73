// The main window's interface parts that its layout, actions and menus
// create: actions and menus by name, the floating panels, the tool buttons,
// the central area with the 3D view over the 2D plan view, and the colour
// sliders and view-mode box that the commands read.
#pragma once

#include "ShellActions.h"
#include "ShellLayout.h"

#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QString>
#include <QWidgetAction>

class QAction;
class QActionGroup;
class QGraphicsScene;
class QGraphicsView;
class QWidget;

namespace Zel {

class HttpDownload;
class HttpUpload;
class QImageButtonP;

struct ShellUi {
    // Actions by member name ("openSceneAction", ...) and the play group.
    QHash<QString, QAction*> actions;
    QActionGroup* animationGroup = nullptr;
    // Menus by member name ("fileMenu", ...), and the recent-files sub-menu.
    QHash<QString, QMenu*> menus;
    QMenu* recentFilesMenu = nullptr;

    // Floating panels whose content comes with their own subsystems: frames
    // with their title and place, hidden until their command shows them.
    QPointer<QWidget> panels[static_cast<int>(ShellPanel::Count)];
    // Transfer windows (download, upload); the download pump owns them.
    HttpDownload* httpDownload = nullptr;
    HttpUpload* httpUpload = nullptr;

    // Central area: the 3D view above the 2D plan view and its toolbox.
    QWidget* centralArea = nullptr;
    QGraphicsScene* diagramScene = nullptr;
    QGraphicsView* planView = nullptr;
    QWidget* planToolbox = nullptr;

    // View-mode box and colour sliders: created and connected, placed in no
    // window (the commands read their values); gone with the teardown.
    QPointer<QComboBox> viewModeBox;
    QPointer<QMenu> colourMenu;
    QPointer<QSlider> hueSlider;
    QPointer<QSlider> saturationSlider;
    QPointer<QSlider> brightnessSlider;

    // Floating tool buttons by id, and the frame-stats panel.
    QHash<int, QImageButtonP*> toolButtons;
    QImageButtonP* statsPanel = nullptr;
};

} // namespace Zel
