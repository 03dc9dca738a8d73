#include "qtpropertybrowser.h"

#include "qtvariantproperty.h"

QtProperty::QtProperty(QtVariantPropertyManager* manager)
    : m_manager(manager)
{
}

QtProperty::~QtProperty()
{
    // Leave every parent first (browsers drop the rows under them), then the
    // browsers' top levels; sub-properties stay with their manager.
    const QList<QtProperty*> parents = m_parents;
    for (QtProperty* parent : parents) {
        parent->m_subProperties.removeAll(this);
        emit parent->m_manager->propertyRemoved(this, parent);
    }
    m_parents.clear();
    emit m_manager->propertyDestroyed(this);
    for (QtProperty* sub : qAsConst(m_subProperties))
        sub->m_parents.removeAll(this);
    m_subProperties.clear();
    m_manager->forgetProperty(this);
}

QtVariantPropertyManager* QtProperty::propertyManager() const
{
    return m_manager;
}

QString QtProperty::propertyName() const
{
    return m_name;
}

void QtProperty::setPropertyName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    notifyChanged();
}

bool QtProperty::isEnabled() const
{
    return m_enabled;
}

void QtProperty::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    notifyChanged();
}

bool QtProperty::isModified() const
{
    return m_modified;
}

void QtProperty::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    notifyChanged();
}

QString QtProperty::valueText() const
{
    return m_manager->valueText(this);
}

QList<QtProperty*> QtProperty::subProperties() const
{
    return m_subProperties;
}

bool QtProperty::isAncestorOf(const QtProperty* property) const
{
    for (const QtProperty* sub : m_subProperties) {
        if (sub == property || sub->isAncestorOf(property))
            return true;
    }
    return false;
}

void QtProperty::addSubProperty(QtProperty* property)
{
    if (!property || property == this || m_subProperties.contains(property) || property->isAncestorOf(this))
        return;
    m_subProperties.append(property);
    property->m_parents.append(this);
    emit m_manager->propertyInserted(property, this);
}

void QtProperty::notifyChanged()
{
    emit m_manager->propertyChanged(this);
}

QtBrowserItem::QtBrowserItem(QtTreePropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent)
    : m_browser(browser), m_property(property), m_parent(parent)
{
}

QtProperty* QtBrowserItem::property() const
{
    return m_property;
}

QtBrowserItem* QtBrowserItem::parent() const
{
    return m_parent;
}

QList<QtBrowserItem*> QtBrowserItem::children() const
{
    return m_children;
}

QtTreePropertyBrowser* QtBrowserItem::browser() const
{
    return m_browser;
}
