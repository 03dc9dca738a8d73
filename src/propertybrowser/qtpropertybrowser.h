#pragma once

// Properties and browser items of the property sheets.
//
// A QtProperty is a named row with a value held by its manager
// (QtVariantPropertyManager). Properties form trees through
// addSubProperty; a browser (QtTreePropertyBrowser) shows such trees and
// makes one QtBrowserItem for every place a property appears in it.
//
// Properties are created and owned by their manager: the manager's clear()
// or its destruction deletes them. Deleting a property takes it out of
// every parent property and out of every browser that shows it.

#include <QList>
#include <QMetaType>
#include <QString>

class QtVariantPropertyManager;
class QtTreePropertyBrowser;

class QtProperty
{
public:
    virtual ~QtProperty();

    QtVariantPropertyManager* propertyManager() const;

    QString propertyName() const;
    void setPropertyName(const QString& name);

    // A disabled property (and every row below it) shows its value but
    // cannot be edited.
    bool isEnabled() const;
    void setEnabled(bool enabled);

    // A modified property is highlighted: its name is drawn bold.
    bool isModified() const;
    void setModified(bool modified);

    // The value as the browser shows it (enumeration: the selected name;
    // double: rounded to the "decimals" attribute).
    QString valueText() const;

    QList<QtProperty*> subProperties() const;
    // Appends property as the last sub-property. Adding a property twice
    // under the same parent, under itself or under one of its own
    // sub-properties does nothing.
    void addSubProperty(QtProperty* property);

protected:
    explicit QtProperty(QtVariantPropertyManager* manager);

private:
    friend class QtVariantPropertyManager;
    void notifyChanged();
    bool isAncestorOf(const QtProperty* property) const;

    QtVariantPropertyManager* m_manager;
    QString m_name;
    bool m_enabled = true;
    bool m_modified = false;
    QList<QtProperty*> m_subProperties;
    QList<QtProperty*> m_parents;

    QtProperty(const QtProperty&) = delete;
    QtProperty& operator=(const QtProperty&) = delete;
};

// One appearance of a property in one browser. Items are made and deleted
// by their browser: an item pointer stays valid until the property leaves
// that place (the browser's clear(), the property's deletion).
class QtBrowserItem
{
public:
    QtProperty* property() const;
    QtBrowserItem* parent() const;
    QList<QtBrowserItem*> children() const;
    QtTreePropertyBrowser* browser() const;

private:
    friend class QtTreePropertyBrowserPrivate;
    QtBrowserItem(QtTreePropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent);
    ~QtBrowserItem() = default;

    QtTreePropertyBrowser* m_browser;
    QtProperty* m_property;
    QtBrowserItem* m_parent;
    QList<QtBrowserItem*> m_children;

    QtBrowserItem(const QtBrowserItem&) = delete;
    QtBrowserItem& operator=(const QtBrowserItem&) = delete;
};

// Lets the property travel in signal arguments (queued connections, spies).
Q_DECLARE_METATYPE(QtProperty*)
