#include "qttreepropertybrowser.h"

#include "CommandKeys.h"
#include "qtpropertyeditors_p.h"
#include "qtvariantproperty.h"

#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMultiHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
} // namespace

class PropertyTreeView;
class PropertyDelegate;

class QtTreePropertyBrowserPrivate
{
public:
    explicit QtTreePropertyBrowserPrivate(QtTreePropertyBrowser* browser) : q(browser) {}

    QtTreePropertyBrowser* q;
    PropertyTreeView* tree = nullptr;
    PropertyDelegate* delegate = nullptr;
    QtTreePropertyBrowser::ResizeMode resizeMode = QtTreePropertyBrowser::Stretch;

    QList<QtBrowserItem*> topItems;
    QHash<QtBrowserItem*, QTreeWidgetItem*> toTree;
    QHash<QTreeWidgetItem*, QtBrowserItem*> fromTree;
    QMultiHash<QtProperty*, QtBrowserItem*> itemsOf;
    QHash<QtVariantPropertyManager*, QtVariantEditorFactory*> factories;
    QSet<QObject*> watched;

    QtBrowserItem* createItem(QtProperty* property, QtBrowserItem* parent, int index);
    void removeItem(QtBrowserItem* item);
    void forget(QtBrowserItem* item);
    void deleteAllItems();
    void updateItem(QtBrowserItem* item);
    void updateAll();
    void watch(QObject* object);

    bool isEnabled(const QtBrowserItem* item) const;
    bool isEditable(const QtBrowserItem* item) const;
    bool isBool(const QtBrowserItem* item) const;
    QtBrowserItem* itemAt(const QModelIndex& index) const;
    QModelIndex valueIndex(QtBrowserItem* item) const;
    void toggle(QtBrowserItem* item);

    void propertyInserted(QtProperty* property, QtProperty* parent);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyChanged(QtProperty* property);
    void propertyDestroyed(QtProperty* property);
    void factoryDestroyed(QObject* factory);

private:
    void updateRow(QtBrowserItem* item);
};

// Editing goes through the item delegate, so Qt's own rules apply: Return
// and Enter commit (after the editor has taken the typed text), leaving the
// editor commits, Escape cancels without writing.
class PropertyDelegate : public QStyledItemDelegate
{
public:
    PropertyDelegate(QtTreePropertyBrowserPrivate* d, QObject* parent) : QStyledItemDelegate(parent), d(d) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Editors start from the value they were made with.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // An editor covers the whole value cell, the row's swatch included.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

    void cancelEditor(const QModelIndex& index);
    void cancelAll();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void commitAndClose(QWidget* editor);

    QtTreePropertyBrowserPrivate* d;
    mutable QHash<QWidget*, QPersistentModelIndex> m_editors;
};

class PropertyTreeView : public QTreeWidget
{
public:
    PropertyTreeView(QtTreePropertyBrowserPrivate* d, QWidget* parent) : QTreeWidget(parent), d(d) {}

    using QTreeWidget::indexFromItem;
    using QTreeWidget::itemFromIndex;
    using QAbstractItemView::edit;

    // Every edit goes to the value column of an editable row.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The editable row whose value column is at the position, else null.
    QtBrowserItem* editableValueAt(const QPoint& pos) const;

    QtTreePropertyBrowserPrivate* d;
};

// ---------------------------------------------------------------- delegate

QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    QtBrowserItem* item = d->itemAt(index);
    if (index.column() != kValueColumn || !item || !d->isEditable(item))
        return nullptr;
    QtProperty* property = item->property();
    QtVariantEditorFactory* factory = d->factories.value(property->propertyManager());
    QWidget* editor = factory ? factory->createEditor(property, parent) : nullptr;
    if (!editor)
        return nullptr;
    editor->setAutoFillBackground(true);

    auto* self = const_cast<PropertyDelegate*>(this);
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        connect(combo, QOverload<int>::of(&QComboBox::activated), self, [self, editor] { self->commitAndClose(editor); });
    if (auto* colour = qobject_cast<QtPropertyEditors::ColorEditor*>(editor))
        connect(colour, &QtPropertyEditors::ColorEditor::colorChosen, self, [self, editor] { self->commitAndClose(editor); });
    m_editors.insert(editor, index);
    connect(editor, &QObject::destroyed, self, [self, editor] { self->m_editors.remove(editor); });
    return editor;
}

void PropertyDelegate::commitAndClose(QWidget* editor)
{
    emit commitData(editor);
    emit closeEditor(editor);
}

void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    QtBrowserItem* item = d->itemAt(index);
    auto* edited = dynamic_cast<QtPropertyEditors::EditorBase*>(editor);
    if (!item || !edited || !d->isEditable(item))
        return;
    QVariant value;
    if (!edited->editedValue(&value))
        return;
    QtProperty* property = item->property();
    property->propertyManager()->setValue(property, value);
}

QSize PropertyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(size.height() + 6);
    return size;
}

void PropertyDelegate::cancelEditor(const QModelIndex& index)
{
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        if (it.value() == index)
            emit closeEditor(it.key(), QAbstractItemDelegate::RevertModelCache);
    }
}

void PropertyDelegate::cancelAll()
{
    const QList<QWidget*> editors = m_editors.keys();
    for (QWidget* editor : editors)
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool PropertyDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The colour dialog takes the focus while it runs: that is no leaving.
    if (event->type() == QEvent::FocusOut) {
        auto* colour = qobject_cast<QtPropertyEditors::ColorEditor*>(object);
        if (colour && colour->isDialogOpen())
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- tree view

bool PropertyTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid())
        return false;
    const QModelIndex value = index.sibling(index.row(), kValueColumn);
    QtBrowserItem* item = d->itemAt(value);
    if (!item || !d->isEditable(item) || d->isBool(item))
        return false;
    return QTreeWidget::edit(value, trigger, event);
}

QtBrowserItem* PropertyTreeView::editableValueAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.column() != kValueColumn)
        return nullptr;
    QtBrowserItem* item = d->itemAt(index);
    return item && d->isEditable(item) ? item : nullptr;
}

void PropertyTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QtBrowserItem* item = editableValueAt(event->pos());
    if (!item)
        return;
    if (d->isBool(item))
        d->toggle(item);
    else
        edit(indexAt(event->pos()), AllEditTriggers, nullptr);
}

void PropertyTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click on a check box toggles it again.
    QtBrowserItem* item = event->button() == Qt::LeftButton ? editableValueAt(event->pos()) : nullptr;
    if (item && d->isBool(item)) {
        d->toggle(item);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void PropertyTreeView::keyPressEvent(QKeyEvent* event)
{
    QtBrowserItem* item = currentItem() ? d->fromTree.value(currentItem()) : nullptr;
    if (state() != EditingState && item && d->isEditable(item)) {
        const Zel::KeyRow* row = Zel::keyFor(Zel::KeyScope::PropertyTree, event->key(), Zel::KeyMoment::Press);
        if (row && d->isBool(item) && row->does == Zel::KeyAction::PropertySwitches) {
            d->toggle(item);
            return;
        }
        if (row && !d->isBool(item) && row->does == Zel::KeyAction::PropertyEdits) {
            edit(d->valueIndex(item), EditKeyPressed, event);
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- browser

QtBrowserItem* QtTreePropertyBrowserPrivate::createItem(QtProperty* property, QtBrowserItem* parent, int index)
{
    auto* item = new QtBrowserItem(q, property, parent);
    auto* row = new QTreeWidgetItem;
    toTree.insert(item, row);
    fromTree.insert(row, item);
    itemsOf.insert(property, item);
    watch(property->propertyManager());
    if (parent) {
        index = qBound(0, index, parent->m_children.size());
        parent->m_children.insert(index, item);
        toTree.value(parent)->insertChild(index, row);
    } else {
        index = qBound(0, index, topItems.size());
        topItems.insert(index, item);
        tree->insertTopLevelItem(index, row);
    }
    updateRow(item);
    const QList<QtProperty*> subs = property->subProperties();
    for (int i = 0; i < subs.size(); ++i)
        createItem(subs[i], item, i);
    row->setExpanded(true);
    return item;
}

void QtTreePropertyBrowserPrivate::forget(QtBrowserItem* item)
{
    for (QtBrowserItem* child : qAsConst(item->m_children))
        forget(child);
    fromTree.remove(toTree.take(item));
    itemsOf.remove(item->m_property, item);
    delete item;
}

void QtTreePropertyBrowserPrivate::removeItem(QtBrowserItem* item)
{
    QTreeWidgetItem* row = toTree.value(item);
    if (item->m_parent)
        item->m_parent->m_children.removeOne(item);
    else
        topItems.removeOne(item);
    forget(item);
    delete row;
}

void QtTreePropertyBrowserPrivate::deleteAllItems()
{
    const QList<QtBrowserItem*> items = toTree.keys();
    toTree.clear();
    fromTree.clear();
    itemsOf.clear();
    topItems.clear();
    for (QtBrowserItem* item : items)
        delete item;
}

void QtTreePropertyBrowserPrivate::updateRow(QtBrowserItem* item)
{
    QTreeWidgetItem* row = toTree.value(item);
    QtProperty* property = item->property();
    QtVariantPropertyManager* manager = property->propertyManager();
    const int type = manager->propertyType(property);

    row->setText(kNameColumn, property->propertyName());
    QFont font = row->font(kNameColumn);
    font.setBold(property->isModified());
    row->setFont(kNameColumn, font);
    row->setText(kValueColumn, property->valueText());
    if (type == QMetaType::Bool)
        row->setData(kValueColumn, Qt::CheckStateRole, manager->value(property).toBool() ? Qt::Checked : Qt::Unchecked);
    else if (type == QMetaType::QColor)
        row->setData(kValueColumn, Qt::DecorationRole, manager->value(property).value<QColor>());

    const bool editable = isEditable(item);
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    if (isEnabled(item))
        flags |= Qt::ItemIsEnabled;
    if (editable)
        flags |= Qt::ItemIsEditable;
    row->setFlags(flags);
    if (!editable)
        delegate->cancelEditor(valueIndex(item));
}

void QtTreePropertyBrowserPrivate::updateItem(QtBrowserItem* item)
{
    // Rows below follow the enabled state of the rows above them.
    updateRow(item);
    for (QtBrowserItem* child : qAsConst(item->m_children))
        updateItem(child);
}

void QtTreePropertyBrowserPrivate::updateAll()
{
    for (QtBrowserItem* item : qAsConst(topItems))
        updateItem(item);
}

void QtTreePropertyBrowserPrivate::watch(QObject* object)
{
    if (!object || watched.contains(object))
        return;
    watched.insert(object);
    if (auto* manager = qobject_cast<QtVariantPropertyManager*>(object)) {
        QObject::connect(manager, &QtVariantPropertyManager::propertyInserted, q,
                         [this](QtProperty* property, QtProperty* parent) { propertyInserted(property, parent); });
        QObject::connect(manager, &QtVariantPropertyManager::propertyRemoved, q,
                         [this](QtProperty* property, QtProperty* parent) { propertyRemoved(property, parent); });
        QObject::connect(manager, &QtVariantPropertyManager::propertyChanged, q,
                         [this](QtProperty* property) { propertyChanged(property); });
        QObject::connect(manager, &QtVariantPropertyManager::propertyDestroyed, q,
                         [this](QtProperty* property) { propertyDestroyed(property); });
        // Its properties are gone by now (the manager deletes them first).
        QObject::connect(manager, &QObject::destroyed, q, [this, manager] {
            watched.remove(manager);
            factories.remove(manager);
        });
    } else {
        QObject::connect(object, &QObject::destroyed, q, [this](QObject* factory) { factoryDestroyed(factory); });
    }
}

void QtTreePropertyBrowserPrivate::factoryDestroyed(QObject* factory)
{
    watched.remove(factory);
    for (auto it = factories.begin(); it != factories.end();) {
        if (static_cast<QObject*>(it.value()) == factory)
            it = factories.erase(it);
        else
            ++it;
    }
    updateAll();
}

bool QtTreePropertyBrowserPrivate::isEnabled(const QtBrowserItem* item) const
{
    for (; item; item = item->parent()) {
        if (!item->property()->isEnabled())
            return false;
    }
    return true;
}

bool QtTreePropertyBrowserPrivate::isEditable(const QtBrowserItem* item) const
{
    QtProperty* property = item->property();
    QtVariantPropertyManager* manager = property->propertyManager();
    return factories.contains(manager) && manager->propertyType(property) != QtVariantPropertyManager::groupTypeId()
        && isEnabled(item);
}

bool QtTreePropertyBrowserPrivate::isBool(const QtBrowserItem* item) const
{
    return item->property()->propertyManager()->propertyType(item->property()) == QMetaType::Bool;
}

QtBrowserItem* QtTreePropertyBrowserPrivate::itemAt(const QModelIndex& index) const
{
    QTreeWidgetItem* row = index.isValid() ? tree->itemFromIndex(index) : nullptr;
    return row ? fromTree.value(row) : nullptr;
}

QModelIndex QtTreePropertyBrowserPrivate::valueIndex(QtBrowserItem* item) const
{
    QTreeWidgetItem* row = toTree.value(item);
    return row ? tree->indexFromItem(row, kValueColumn) : QModelIndex();
}

void QtTreePropertyBrowserPrivate::toggle(QtBrowserItem* item)
{
    QtProperty* property = item->property();
    QtVariantPropertyManager* manager = property->propertyManager();
    manager->setValue(property, !manager->value(property).toBool());
}

void QtTreePropertyBrowserPrivate::propertyInserted(QtProperty* property, QtProperty* parent)
{
    const int index = parent->subProperties().indexOf(property);
    const QList<QtBrowserItem*> parents = itemsOf.values(parent);
    for (QtBrowserItem* parentItem : parents)
        createItem(property, parentItem, index);
}

void QtTreePropertyBrowserPrivate::propertyRemoved(QtProperty* property, QtProperty* parent)
{
    const QList<QtBrowserItem*> parents = itemsOf.values(parent);
    for (QtBrowserItem* parentItem : parents) {
        const QList<QtBrowserItem*> children = parentItem->m_children;
        for (QtBrowserItem* child : children) {
            if (child->property() == property)
                removeItem(child);
        }
    }
}

void QtTreePropertyBrowserPrivate::propertyChanged(QtProperty* property)
{
    const QList<QtBrowserItem*> items = itemsOf.values(property);
    for (QtBrowserItem* item : items)
        updateItem(item);
}

void QtTreePropertyBrowserPrivate::propertyDestroyed(QtProperty* property)
{
    const QList<QtBrowserItem*> items = itemsOf.values(property);
    for (QtBrowserItem* item : items) {
        if (itemsOf.contains(property, item))
            removeItem(item);
    }
}

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* parent)
    : QWidget(parent), d(new QtTreePropertyBrowserPrivate(this))
{
    d->tree = new PropertyTreeView(d.get(), this);
    d->delegate = new PropertyDelegate(d.get(), d->tree);
    d->tree->setItemDelegate(d->delegate);
    d->tree->setColumnCount(2);
    d->tree->setHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    d->tree->setAlternatingRowColors(true);
    d->tree->setSelectionMode(QAbstractItemView::SingleSelection);
    d->tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    d->tree->header()->setSectionsMovable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->tree);
    setResizeMode(Stretch);
}

QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // Nothing may reach this browser once its parts are going.
    for (QObject* object : qAsConst(d->watched))
        disconnect(object, nullptr, this, nullptr);
    d->delegate->cancelAll();
    delete d->tree;
    d->tree = nullptr;
    d->deleteAllItems();
}

void QtTreePropertyBrowser::setFactoryForManager(QtVariantPropertyManager* manager, QtVariantEditorFactory* factory)
{
    if (!manager)
        return;
    if (!factory) {
        unsetFactoryForManager(manager);
        return;
    }
    if (d->factories.value(manager) == factory)
        return;
    d->watch(manager);
    d->watch(factory);
    d->factories.insert(manager, factory);
    d->updateAll();
}

void QtTreePropertyBrowser::unsetFactoryForManager(QtVariantPropertyManager* manager)
{
    if (d->factories.remove(manager))
        d->updateAll();
}

QtBrowserItem* QtTreePropertyBrowser::addProperty(QtProperty* property)
{
    if (!property)
        return nullptr;
    if (QtBrowserItem* existing = topLevelItem(property))
        return existing;
    return d->createItem(property, nullptr, d->topItems.size());
}

void QtTreePropertyBrowser::clear()
{
    while (!d->topItems.isEmpty())
        d->removeItem(d->topItems.first());
}

QList<QtProperty*> QtTreePropertyBrowser::properties() const
{
    QList<QtProperty*> result;
    for (QtBrowserItem* item : qAsConst(d->topItems))
        result.append(item->property());
    return result;
}

QList<QtBrowserItem*> QtTreePropertyBrowser::topLevelItems() const
{
    return d->topItems;
}

QtBrowserItem* QtTreePropertyBrowser::topLevelItem(QtProperty* property) const
{
    for (QtBrowserItem* item : qAsConst(d->topItems)) {
        if (item->property() == property)
            return item;
    }
    return nullptr;
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem* item, bool expanded)
{
    if (QTreeWidgetItem* row = d->toTree.value(item))
        row->setExpanded(expanded);
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem* item) const
{
    QTreeWidgetItem* row = d->toTree.value(item);
    return row && row->isExpanded();
}

void QtTreePropertyBrowser::setItemVisible(QtBrowserItem* item, bool visible)
{
    if (QTreeWidgetItem* row = d->toTree.value(item))
        row->setHidden(!visible);
}

bool QtTreePropertyBrowser::isItemVisible(QtBrowserItem* item) const
{
    QTreeWidgetItem* row = d->toTree.value(item);
    return row && !row->isHidden();
}

void QtTreePropertyBrowser::setResizeMode(ResizeMode mode)
{
    QHeaderView::ResizeMode headerMode = QHeaderView::Stretch;
    switch (mode) {
    case Interactive: headerMode = QHeaderView::Interactive; break;
    case Stretch: headerMode = QHeaderView::Stretch; break;
    case Fixed: headerMode = QHeaderView::Fixed; break;
    case ResizeToContents: headerMode = QHeaderView::ResizeToContents; break;
    }
    d->resizeMode = mode;
    d->tree->header()->setSectionResizeMode(kNameColumn, headerMode);
}

QtTreePropertyBrowser::ResizeMode QtTreePropertyBrowser::resizeMode() const
{
    return d->resizeMode;
}
