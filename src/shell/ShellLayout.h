// Where the main window puts its windows, computed from the usable screen
// size (W by H). Every division drops the remainder.
#pragma once

#include "ToolButton.h"

#include <QRect>
#include <QVector>
#include <QString>

namespace Zel {

// The floating panel windows in creation order.
enum class ShellPanel {
    GraphicsSettings,
    SceneTree,
    LightList,
    Properties,
    ShoppingList,
    ProductPanel,
    RecentSkins,
    HouseList,
    WebProducts,
    SaveHouse,
    MaterialCopy,
    CustomerService,
    ProductDetail,
    Log,
    Count
};

struct PanelPlace {
    const char* title; // null: the panel keeps its own
    QRect geometry;    // null rectangle: the panel keeps its own
};

PanelPlace panelPlace(ShellPanel panel, int W, int H);

// Floating tool buttons: every ToolButton but the frame-stats panel.
struct ToolButtonPlace {
    ToolButton::Id id;
    int pictureNumber; // 0 for the customer-service button
    QRect geometry;
    int edge; // 0 bottom, 1 left, 2 right
};

// The sixteen buttons in creation order.
QVector<ToolButtonPlace> toolButtonPlaces(int W, int H);

// The frame-stats panel and the two transfer windows.
QRect statsPanelGeometry(int W, int H);
QRect downloadWindowGeometry(int W, int H);
QRect uploadWindowGeometry(int W, int H);
// The strip of the status bar where its messages are written: right of the
// frame-stats panel and below the row of buttons at the bottom, which both
// stand over the status bar.
QRect statusMessageGeometry(int W, int H);

} // namespace Zel
