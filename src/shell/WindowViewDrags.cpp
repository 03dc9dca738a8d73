#include "WindowViewDrags.h"

#include "EntityViewWidget.h"
#include "OgreMainWindow.h"
#include "WindowCommandHost.h"
#include "PanelContent.h"
#include "WebViewer.h"

#include <QListWidget>

namespace Zel {

namespace {

// Whether `source` is `panel` or one of its widgets.
bool isPartOf(const QObject* source, const QWidget* panel)
{
    for (const QObject* at = source; at && panel; at = at->parent())
        if (at == panel)
            return true;
    return false;
}

} // namespace

DragSource WindowViewDrags::dragSource(const QObject* source) const
{
    if (source && m_window.commandHost().panelContent().isLightDrag(source))
        return DragSource::LightList;
    EntityViewWidget* products = m_window.productPanel();
    if (source && products && source == static_cast<const QObject*>(products->listWidget()))
        return DragSource::ProductPanel;
    // A link dragged from the page of the web shop or the product detail page.
    if (source
        && (isPartOf(source, m_window.panel(ShellPanel::WebProducts))
            || isPartOf(source, m_window.panel(ShellPanel::ProductDetail))))
        return DragSource::WebPage;
    return DragSource::Other;
}

bool WindowViewDrags::panelDragUnderWay() const
{
    EntityViewWidget* products = m_window.productPanel();
    return products && products->dragEntered();
}

void WindowViewDrags::setPanelDragUnderWay(bool on)
{
    if (EntityViewWidget* products = m_window.productPanel())
        products->setDragEntered(on);
}

bool WindowViewDrags::webDragUnderWay() const
{
    auto* shop = qobject_cast<WebViewer*>(m_window.panel(ShellPanel::WebProducts));
    return shop && shop->dragFromWeb();
}

void WindowViewDrags::setWebDragUnderWay(bool on)
{
    if (auto* shop = qobject_cast<WebViewer*>(m_window.panel(ShellPanel::WebProducts)))
        shop->setDragFromWeb(on);
}

void WindowViewDrags::showProductPanel(bool show)
{
    if (QWidget* panel = m_window.panel(ShellPanel::ProductPanel))
        panel->setVisible(show);
}

void WindowViewDrags::showWebPages(bool show)
{
    // A web drag hides the shop and the detail page; its drop shows the shop again.
    if (QWidget* panel = m_window.panel(ShellPanel::WebProducts))
        panel->setVisible(show);
    if (!show)
        if (QWidget* detail = m_window.panel(ShellPanel::ProductDetail))
            detail->hide();
}

bool WindowViewDrags::openProductLink(const QString& url)
{
    auto* shop = qobject_cast<WebViewer*>(m_window.panel(ShellPanel::WebProducts));
    return shop && shop->openProductLink(url);
}

} // namespace Zel
