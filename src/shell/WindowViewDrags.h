// The main window's side of the drags that end in the 3D view: the product
// panel, the light list's icons and the service's pages (the web shop and
// the product detail page) as drag sources, their drag flags, and the
// panels a drag hides until its drop.
#pragma once

#include "ShellLayout.h"
#include "ViewDrags.h"

class QWidget;

namespace Zel {

class CommandWindow;
class EntityViewWidget;
struct ShellUi;

class WindowViewDrags : public ViewDrags
{
public:
    // The panels come from ui; the light list's drags are told by the
    // commands' panel content.
    WindowViewDrags(const ShellUi& ui, const CommandWindow& commands) : m_ui(ui), m_commands(commands) {}

    DragSource dragSource(const QObject* source) const override;
    // The product panel's own flag: a click on one of its items clears it.
    bool panelDragUnderWay() const override;
    void setPanelDragUnderWay(bool on) override;
    bool webDragUnderWay() const override;
    void setWebDragUnderWay(bool on) override;
    void showProductPanel(bool show) override;
    void showWebPages(bool show) override;
    bool openProductLink(const QString& url) override;

private:
    QWidget* panelOf(ShellPanel which) const;
    EntityViewWidget* productPanel() const;

    const ShellUi& m_ui;
    const CommandWindow& m_commands;
};

} // namespace Zel
