/*
 * Tells the 3D view where a drag came from and gives it access to the drag flags and panels
 * involved. Panels are fetched from the ui's table on each call and cast to the type needed, so a
 * missing panel, or one of another type, makes queries answer false and setters do nothing. The
 * flags themselves live in the product panel and the web shop, not here.
 */
#include "WindowViewDrags.h"

#include "EntityViewWidget.h"
#include "CommandWindow.h"
#include "PanelContent.h"
#include "ShellUi.h"
#include "WebViewer.h"

#include <QListWidget>

namespace Zel {

namespace {

// Whether `source` is `panel` or one of its widgets.
bool isPartOf(const QObject* source, const QWidget* panel)
{
    // Climbs from the source through its parents: for a button inside a page inside the panel it
    // compares button, page, then panel, and returns true. A null source or panel gives false
    // without a single step.
    for (const QObject* at = source; at && panel; at = at->parent())
        if (at == panel)
            return true;
    return false;
}

} // namespace

// The enum's value is the index, so the order of ShellPanel and the layout of ui.panels must stay
// in step.
QWidget* WindowViewDrags::panelOf(ShellPanel which) const
{
    return m_ui.panels[static_cast<int>(which)];
}

// qobject_cast gives null for a null or differently typed panel, so callers need one test for
// both.
EntityViewWidget* WindowViewDrags::productPanel() const
{
    return qobject_cast<EntityViewWidget*>(panelOf(ShellPanel::ProductPanel));
}

// The first match wins, and a null source falls through every test to Other.
DragSource WindowViewDrags::dragSource(const QObject* source) const
{
    if (source && m_commands.panelContent().isLightDrag(source))
        return DragSource::LightList;
    EntityViewWidget* products = productPanel();
    // Only the list widget itself counts here, whereas any descendant of the web panels is
    // accepted below.
    if (source && products && source == static_cast<const QObject*>(products->listWidget()))
        return DragSource::ProductPanel;
    // A link dragged from the page of the web shop or the product detail page.
    if (source
        && (isPartOf(source, panelOf(ShellPanel::WebProducts))
            || isPartOf(source, panelOf(ShellPanel::ProductDetail))))
        return DragSource::WebPage;
    return DragSource::Other;
}

bool WindowViewDrags::panelDragUnderWay() const
{
    EntityViewWidget* products = productPanel();
    return products && products->dragEntered();
}

void WindowViewDrags::setPanelDragUnderWay(bool on)
{
    if (EntityViewWidget* products = productPanel())
        products->setDragEntered(on);
}

bool WindowViewDrags::webDragUnderWay() const
{
    auto* shop = qobject_cast<WebViewer*>(panelOf(ShellPanel::WebProducts));
    return shop && shop->dragFromWeb();
}

void WindowViewDrags::setWebDragUnderWay(bool on)
{
    if (auto* shop = qobject_cast<WebViewer*>(panelOf(ShellPanel::WebProducts)))
        shop->setDragFromWeb(on);
}

void WindowViewDrags::showProductPanel(bool show)
{
    if (QWidget* panel = panelOf(ShellPanel::ProductPanel))
        panel->setVisible(show);
}

void WindowViewDrags::showWebPages(bool show)
{
    // A web drag hides the shop and the detail page; its drop shows the shop again.
    if (QWidget* panel = panelOf(ShellPanel::WebProducts))
        panel->setVisible(show);
    if (!show)
        if (QWidget* detail = panelOf(ShellPanel::ProductDetail))
            detail->hide();
}

// False when there is no shop to ask; otherwise the shop's own answer.
bool WindowViewDrags::openProductLink(const QString& url)
{
    auto* shop = qobject_cast<WebViewer*>(panelOf(ShellPanel::WebProducts));
    return shop && shop->openProductLink(url);
}

} // namespace Zel
