#pragma once

// A two-column tree (name, value) showing properties and their
// sub-properties. Values follow their manager at once; one manager may be
// shown in several browsers, each with its own editor factory.
//
// Editing: a click in the value column of an editable row opens its editor
// (F2 or Return on the current row too). Return/Enter and leaving the
// editor commit, Escape cancels. A bool row toggles on a click in its value
// column or on Space.

#include "qtpropertybrowser.h"

#include <QWidget>

#include <memory>

class QtVariantPropertyManager;
class QtVariantEditorFactory;
class QtTreePropertyBrowserPrivate;

class QtTreePropertyBrowser : public QWidget
{
    Q_OBJECT
public:
    // How the name column is sized.
    enum ResizeMode { Interactive, Stretch, Fixed, ResizeToContents };
    Q_ENUM(ResizeMode)

    explicit QtTreePropertyBrowser(QWidget* parent = nullptr);
    ~QtTreePropertyBrowser() override;

    // Properties of the manager become editable with editors of the
    // factory; setting the factory already set changes nothing.
    void setFactoryForManager(QtVariantPropertyManager* manager, QtVariantEditorFactory* factory);
    // The manager's properties become read-only; open editors are cancelled.
    void unsetFactoryForManager(QtVariantPropertyManager* manager);

    // Appends the property (and its sub-properties) as a top-level row and
    // returns its item; a property already at the top level keeps its item.
    QtBrowserItem* addProperty(QtProperty* property);
    // Removes every row; the properties themselves stay.
    void clear();

    QList<QtProperty*> properties() const;
    QList<QtBrowserItem*> topLevelItems() const;
    QtBrowserItem* topLevelItem(QtProperty* property) const;

    // New rows start expanded and visible.
    void setExpanded(QtBrowserItem* item, bool expanded);
    bool isExpanded(QtBrowserItem* item) const;
    void setItemVisible(QtBrowserItem* item, bool visible);
    bool isItemVisible(QtBrowserItem* item) const;

    void setResizeMode(ResizeMode mode);
    ResizeMode resizeMode() const;

private:
    friend class QtTreePropertyBrowserPrivate;
    std::unique_ptr<QtTreePropertyBrowserPrivate> d;
};
