// The drags that end in the 3D view, as the window's side of them: where a
// drag comes from (the product panel, the light list, a page of the
// service), the flags that say a drag is under way, the panels that hide
// while the drag lasts, and the product a link names. A view without a
// window has no such drags (its host gives no ViewDrags) and takes none.
#pragma once

class QObject;
class QString;

namespace Zel {

// Where a drag that enters the 3D view comes from: the product panel, the
// light list, or a page of the service shown by the web shop or the product
// detail page (a product link).
enum class DragSource { Other, ProductPanel, LightList, WebPage };

class ViewDrags
{
public:
    virtual ~ViewDrags() = default;

    virtual DragSource dragSource(const QObject* source) const = 0;
    virtual bool panelDragUnderWay() const = 0;
    virtual void setPanelDragUnderWay(bool on) = 0;
    virtual bool webDragUnderWay() const = 0;
    virtual void setWebDragUnderWay(bool on) = 0;
    virtual void showProductPanel(bool show) = 0;
    virtual void showWebPages(bool show) = 0;
    // Sets the current product from a link of the service's pages; false
    // when the link is refused (not from the service, names that are not
    // plain names, no scene).
    virtual bool openProductLink(const QString& url) = 0;
};

} // namespace Zel
