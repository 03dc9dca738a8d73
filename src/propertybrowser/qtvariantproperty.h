#pragma once

// Properties whose values are QVariants, their manager and their editors.
//
// Property types (the propertyType given to addProperty):
//   QVariant::String   text; line edit
//   QVariant::Int      int; spin box; attributes "minimum", "maximum", "singleStep"
//   QVariant::Double   double; spin box; attributes "minimum", "maximum",
//                      "singleStep", "decimals" (shown text only, 0 to 13)
//   QVariant::Bool     bool; check box
//   QVariant::Color    QColor; colour swatch opening the colour dialog, with
//                      the sub-rows "Red", "Green", "Blue", "Alpha" (0 to 255)
//   enumTypeId()       int index into the "enumNames" attribute (QStringList);
//                      -1 while the list is empty; combo box
//   groupTypeId()      no value; holds sub-properties
//
// Values are kept within "minimum" and "maximum", also when a bound moves
// past the value. Text is accepted wherever it converts (a double from
// "0.123"); a value that does not convert is ignored.

#include "qtpropertybrowser.h"

#include <QObject>
#include <QSet>
#include <QVariant>

#include <memory>

class QWidget;
class QtVariantPropertyManagerPrivate;

class QtVariantProperty : public QtProperty
{
public:
    ~QtVariantProperty() override;

    QVariant value() const;
    QVariant attributeValue(const QString& attribute) const;
    int valueType() const;
    int propertyType() const;

    void setValue(const QVariant& value);
    void setAttribute(const QString& attribute, const QVariant& value);

private:
    friend class QtVariantPropertyManager;
    explicit QtVariantProperty(QtVariantPropertyManager* manager);
};

class QtVariantPropertyManager : public QObject
{
    Q_OBJECT
public:
    explicit QtVariantPropertyManager(QObject* parent = nullptr);
    ~QtVariantPropertyManager() override;

    static int enumTypeId();
    static int groupTypeId();

    // A new top-level property of the type, or null for a type the manager
    // does not know.
    QtVariantProperty* addProperty(int propertyType, const QString& name = QString());

    // The variant property behind a property of this manager, else null.
    QtVariantProperty* variantProperty(const QtProperty* property) const;
    QSet<QtProperty*> properties() const;

    QVariant value(const QtProperty* property) const;
    int valueType(const QtProperty* property) const;
    int propertyType(const QtProperty* property) const;
    QVariant attributeValue(const QtProperty* property, const QString& attribute) const;

    // Deletes every property of the manager; browsers drop them.
    void clear();

public slots:
    void setValue(QtProperty* property, const QVariant& value);
    void setAttribute(QtProperty* property, const QString& attribute, const QVariant& value);

signals:
    // Once for every change of a value: by setValue, by an editor, or by a
    // bound that moved past it. An edit of a colour's sub-row reports the
    // colour.
    void valueChanged(QtProperty* property, const QVariant& value);

    // How browsers follow the properties.
    void propertyInserted(QtProperty* property, QtProperty* parent);
    void propertyChanged(QtProperty* property);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyDestroyed(QtProperty* property);

private:
    friend class QtProperty;
    QString valueText(const QtProperty* property) const;
    void forgetProperty(QtProperty* property);

    std::unique_ptr<QtVariantPropertyManagerPrivate> d;
};

// Makes the editors of a manager's properties in a browser. A browser
// edits the properties of a manager only while a factory is set for that
// manager (QtTreePropertyBrowser::setFactoryForManager); without one they
// are read-only.
class QtVariantEditorFactory : public QObject
{
    Q_OBJECT
public:
    explicit QtVariantEditorFactory(QObject* parent = nullptr);
    ~QtVariantEditorFactory() override;

    // An editor showing the property's current value, or null where the
    // property has no editor of its own (group, bool: the browser toggles
    // bools in place).
    QWidget* createEditor(QtProperty* property, QWidget* parent);
};
