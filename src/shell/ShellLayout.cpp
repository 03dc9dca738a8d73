/*
 * Computes where panels, buttons and small windows go from the width W and height H alone. It
 * keeps no state, so the places must be asked for again after a resize. The pixel offsets of the
 * bottom row, the stats panel and the transfer windows depend on each other across functions.
 */
#include "ShellLayout.h"

#include <QVector>

namespace Zel {

// Fractions use integer division and round down. A null title or an empty rectangle means that
// this table sets none.
PanelPlace panelPlace(ShellPanel panel, int W, int H)
{
    switch (panel) {
    case ShellPanel::GraphicsSettings:
        return {nullptr, QRect(W / 10, H / 8, W / 3, H / 5)};
    case ShellPanel::SceneTree:
    case ShellPanel::ShoppingList:
        return {nullptr, QRect()};
    case ShellPanel::LightList:
        return {"灯光管理", QRect(W / 10, H / 8, W / 5, H / 2)};
    case ShellPanel::Properties:
        // Dividing by 1.5 gives two thirds of the height, cut to whole pixels: 720 for H 1080.
        return {"产品属性", QRect(W / 6, H / 5, W / 4, static_cast<int>(H / 1.5))};
    case ShellPanel::ProductPanel:
        return {"产品列表", QRect(W / 6, H / 4, 480, 530)};
    case ShellPanel::RecentSkins:
        return {"配色方案", QRect(W / 15, H / 8, 5 * (W / 6), 3 * (H / 4))};
    case ShellPanel::HouseList:
        return {"户型列表", QRect(W / 2 - 300, H / 2 - 200, 500, 400)};
    case ShellPanel::WebProducts:
        return {"网络产品列表", QRect(W / 8, H / 6, 430, 650)};
    case ShellPanel::SaveHouse:
        return {"保存户型", QRect(W / 6, H / 4, 305, 395)};
    case ShellPanel::MaterialCopy:
        // Tied to the right edge: 350 less the width of 270 leaves 80 pixels free.
        return {nullptr, QRect(W - 350, 80, 270, 98)};
    case ShellPanel::CustomerService:
        return {nullptr, QRect(W - 476, H - 375, 400, 146)};
    case ShellPanel::ProductDetail:
        return {nullptr, QRect(W / 3, H / 4, 601, 569)};
    case ShellPanel::Log:
        return {"日志信息", QRect(W / 5 - W / 10, H / 3 - H / 14, 7 * W / 9, 7 * H / 12)};
    case ShellPanel::Count:
        break;
    }
    return {nullptr, QRect()};
}

QVector<ToolButtonPlace> toolButtonPlaces(int W, int H)
{
    const int s = W / 18;
    const int g = H / 9;
    QVector<ToolButtonPlace> places;
    // With W 1800 the step is 100, so the ten buttons start at x 415 and end with one at 1315.
    for (int id = 1; id <= 10; ++id)
        places.append({ToolButton::Id(id), id + 1, QRect((id + 3) * s + 15, H - 64, 48, 48), 0});
    for (int id = 11; id <= 13; ++id)
        places.append({ToolButton::Id(id), id + 1, QRect(W - 70, (id - 8) * g, 48, 48), 2});
    // Rows 4 and 5 of the nine, level with buttons 12 and 13 on the right.
    for (int id = 14; id <= 15; ++id)
        places.append({ToolButton::Id(id), id + 1, QRect(10, (id - 10) * g, 48, 48), 1});
    places.append({ToolButton::CustomerService, 0, QRect(W - 180, H - 70, 48, 48), 0});
    return places;
}

QRect statsPanelGeometry(int, int H)
{
    return QRect(5, H - 25, 200, 20);
}

// The transfer windows sit above the row of buttons at the bottom, clear of
// the customer-service button (W - 180, H - 70).
QRect downloadWindowGeometry(int W, int H)
{
    // Ends at H - 86, which is 16 pixels above the customer-service button.
    return QRect(W - 275, H - 150, 200, 64);
}

QRect uploadWindowGeometry(int W, int H)
{
    // Shares its top left corner with the download window and is 20 pixels wider.
    return QRect(W - 275, H - 150, 220, 64);
}

// The stats panel ends at x 205, the bottom buttons at y H - 16.
QRect statusMessageGeometry(int W, int H)
{
    // Leaves 10 pixels after the stats panel and 10 before the right edge.
    return QRect(215, H - 16, W - 225, 16);
}

} // namespace Zel
