/*
 * Exercises QtVariantPropertyManager and the properties it creates: defaults, conversion and
 * clamping, attributes, colour channels, nesting and deletion. Every test builds its own manager,
 * so nothing but the constant attribute names is shared. Properties come from addProperty, are
 * driven through setValue and setAttribute on the property or on the manager, and are read back
 * through value, valueText and attributeValue. Where signals matter, a QSignalSpy is attached only
 * after the setup whose signals must not be counted, so moving a spy changes the expected numbers.
 */
#include "qtvariantproperty.h"

#include <QColor>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

const QString kMin = QStringLiteral("minimum");
const QString kMax = QStringLiteral("maximum");
const QString kStep = QStringLiteral("singleStep");
const QString kDecimals = QStringLiteral("decimals");
const QString kEnumNames = QStringLiteral("enumNames");

using Attributes = QList<QPair<QString, QVariant>>;

// One signal argument list as (property, value).
QPair<QtProperty*, QVariant> emitted(const QSignalSpy& spy, int index)
{
    // The index must be below spy.count(), because QList::at does not accept an index out of
    // range.
    const QList<QVariant> args = spy.at(index);
    // QSignalSpy stores an argument that is already a QVariant as it is, so the second one needs
    // no unwrapping, while the first must be converted back to a pointer.
    return {args.at(0).value<QtProperty*>(), args.at(1)};
}

} // namespace

// Checks what a fresh property of each type reports before anything is set. The value type can
// differ from the property type: an enumeration holds an Int index, and a group holds no value at
// all.
TEST(VariantManager, TypesAndDefaults)
{
    QtVariantPropertyManager manager;
    struct Case { int type; int valueType; QVariant value; QString text; };
    // Texts show the default formatting: two decimals for a double, a word for a bool, and "[red,
    // green, blue] (alpha)" for a colour. An enumeration without names has index -1 and empty
    // text.
    const Case cases[] = {
        {QVariant::Int, QVariant::Int, 0, "0"},
        {QVariant::Double, QVariant::Double, 0.0, "0.00"},
        {QVariant::Bool, QVariant::Bool, false, QString::fromUtf8("否")},
        {QVariant::String, QVariant::String, QString(), ""},
        {QVariant::Color, QVariant::Color, QColor(0, 0, 0), "[0, 0, 0] (255)"},
        {QtVariantPropertyManager::enumTypeId(), QVariant::Int, -1, ""},
        {QtVariantPropertyManager::groupTypeId(), QVariant::Invalid, QVariant(), ""},
    };
    for (const Case& c : cases) {
        // All rows add a property called "p" to the same manager, so names need not be unique.
        QtVariantProperty* property = manager.addProperty(c.type, QStringLiteral("p"));
        // A null here must end the test, since the lines below dereference the property.
        ASSERT_NE(property, nullptr) << c.type;
        EXPECT_EQ(property->propertyType(), c.type);
        EXPECT_EQ(property->valueType(), c.valueType) << c.type;
        EXPECT_EQ(property->value(), c.value) << c.type;
        EXPECT_EQ(property->valueText(), c.text) << c.type;
        EXPECT_EQ(property->propertyName(), QStringLiteral("p"));
        EXPECT_EQ(property->propertyManager(), &manager);
        EXPECT_TRUE(property->isEnabled());
        EXPECT_FALSE(property->isModified());
    }
    EXPECT_NE(QtVariantPropertyManager::enumTypeId(), QtVariantPropertyManager::groupTypeId());
    // A type the manager does not handle yields null instead of a property, so callers with a
    // variable type have to check the result.
    EXPECT_EQ(manager.addProperty(QVariant::Rect, QStringLiteral("unknown")), nullptr);
}

// Each case: a property of the type, attributes applied in order, then one
// setValue; the value afterwards and whether valueChanged came once.
TEST(VariantManager, SetValueConvertsAndClamps)
{
    struct Case {
        const char* what;
        int type;
        Attributes attributes;
        QVariant input;
        QVariant expected;
        bool changes;
    };
    // Input is converted first and then limited: 120.0 against a maximum of 90 is stored as 90.0,
    // 7.6 rounds to the int 8, and 1e30 stops at the largest int. Input that cannot be converted,
    // and NaN, leave the old value without a signal, whereas infinity is clamped like any large
    // number. An enumeration index is refused, not clamped: with two names, 2 leaves the 0 that
    // was selected when the names arrived.
    const Case cases[] = {
        {"double above maximum", QVariant::Double, {{kMax, 90}}, 120.0, 90.0, true},
        {"double below minimum", QVariant::Double, {{kMin, -2}}, -5.0, -2.0, true},
        {"double from %.3f text", QVariant::Double, {}, QString("0.123"), 0.123, true},
        {"double from padded text", QVariant::Double, {}, QString(" -12.500 "), -12.5, true},
        {"double from bad text", QVariant::Double, {}, QString("1,5x"), 0.0, false},
        {"double NaN", QVariant::Double, {}, std::nan(""), 0.0, false},
        {"double infinity", QVariant::Double, {{kMax, 10}}, std::numeric_limits<double>::infinity(), 10.0, true},
        {"int above maximum", QVariant::Int, {{kMin, 0}, {kMax, 10}}, 11, 10, true},
        {"int below minimum", QVariant::Int, {{kMin, -3}}, -300, -3, true},
        {"int from text", QVariant::Int, {}, QString("12"), 12, true},
        {"int from fraction", QVariant::Int, {}, 7.6, 8, true},
        {"int from huge", QVariant::Int, {}, 1e30, std::numeric_limits<int>::max(), true},
        {"int from bad text", QVariant::Int, {}, QString("twelve"), 0, false},
        {"int same value", QVariant::Int, {}, 0, 0, false},
        {"bool", QVariant::Bool, {}, true, true, true},
        {"bool from text", QVariant::Bool, {}, QString("true"), true, true},
        {"string", QVariant::String, {}, QString("名称"), QString("名称"), true},
        {"string from number", QVariant::String, {}, 5, QString("5"), true},
        {"colour", QVariant::Color, {}, QColor(10, 20, 30, 40), QColor(10, 20, 30, 40), true},
        {"colour from name", QVariant::Color, {}, QString("#102030"), QColor(16, 32, 48), true},
        {"colour from bad name", QVariant::Color, {}, QString("nocolour"), QColor(0, 0, 0), false},
        {"colour from number", QVariant::Color, {}, 5, QColor(0, 0, 0), false},
        {"enum in range", QtVariantPropertyManager::enumTypeId(), {{kEnumNames, QStringList{"a", "b", "c"}}}, 2, 2, true},
        {"enum past the end", QtVariantPropertyManager::enumTypeId(), {{kEnumNames, QStringList{"a", "b"}}}, 2, 0, false},
        {"enum negative", QtVariantPropertyManager::enumTypeId(), {{kEnumNames, QStringList{"a", "b"}}}, -1, 0, false},
        {"enum without names", QtVariantPropertyManager::enumTypeId(), {}, 0, -1, false},
        {"group", QtVariantPropertyManager::groupTypeId(), {}, 1, QVariant(), false},
    };
    for (const Case& c : cases) {
        // A new manager per row keeps the bounds and signals of one case out of the next.
        QtVariantPropertyManager manager;
        QtVariantProperty* property = manager.addProperty(c.type, QStringLiteral("p"));
        for (const auto& attribute : c.attributes)
            property->setAttribute(attribute.first, attribute.second);
        // Attached after the attributes, because they can change the value themselves: enumNames
        // moves the index from -1 to 0, which would be counted as an extra signal.
        QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
        property->setValue(c.input);
        EXPECT_EQ(property->value(), c.expected) << c.what;
        // Stops the test on a wrong count, since emitted() below needs an entry to read.
        ASSERT_EQ(spy.count(), c.changes ? 1 : 0) << c.what;
        if (c.changes) {
            EXPECT_EQ(emitted(spy, 0).first, property) << c.what;
            // The signal carries the stored value, not the input: setting 120.0 under a maximum of
            // 90 reports 90.0.
            EXPECT_EQ(emitted(spy, 0).second, c.expected) << c.what;
        }
    }
}

// A bound set after the value moves the value, and says so once.
TEST(VariantManager, BoundSetAfterValueClampsAndReports)
{
    struct Case {
        const char* what;
        int type;
        QVariant start;
        Attributes attributes;
        QVariant expected;
        // Signals expected over all attributes of the row together, not for each one.
        int emits;
        QVariant minimum;
        QVariant maximum;
    };
    // A new bound wins over the opposite one. With value 5, maximum 10 changes nothing; minimum 20
    // then lifts the maximum to 20 and the value to 20, giving one signal. The lowest double is
    // written as -max(), because numeric_limits<double>::min() is the smallest positive normal
    // number. A bound given as text is converted, and "four" leaves both limits as they were.
    const Case cases[] = {
        {"double maximum below value", QVariant::Double, 50.0, {{kMax, 20}}, 20.0, 1, -std::numeric_limits<double>::max(), 20.0},
        {"double minimum above value", QVariant::Double, 0.5, {{kMin, 1}}, 1.0, 1, 1.0, std::numeric_limits<double>::max()},
        {"double bounds around value", QVariant::Double, 0.5, {{kMin, 0}, {kMax, 1}}, 0.5, 0, 0.0, 1.0},
        {"minimum past maximum raises it", QVariant::Double, 5.0, {{kMax, 10}, {kMin, 20}}, 20.0, 1, 20.0, 20.0},
        {"maximum under minimum lowers it", QVariant::Int, 5, {{kMin, 0}, {kMax, -4}}, -4, 1, -4, -4},
        {"int maximum below value", QVariant::Int, 7, {{kMax, 3}}, 3, 1, std::numeric_limits<int>::min(), 3},
        {"text bound", QVariant::Int, 7, {{kMax, QString("4")}}, 4, 1, std::numeric_limits<int>::min(), 4},
        {"bad bound ignored", QVariant::Int, 7, {{kMax, QString("four")}}, 7, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        QtVariantPropertyManager manager;
        QtVariantProperty* property = manager.addProperty(c.type, QStringLiteral("p"));
        property->setValue(c.start);
        // Here the start value is set before the spy exists, so that only signals caused by the
        // bounds are counted.
        QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
        for (const auto& attribute : c.attributes)
            property->setAttribute(attribute.first, attribute.second);
        EXPECT_EQ(property->value(), c.expected) << c.what;
        EXPECT_EQ(spy.count(), c.emits) << c.what;
        if (c.emits) {
            EXPECT_EQ(emitted(spy, 0).second, c.expected) << c.what;
        }
        // Reading both bounds back catches an opposite bound that was not moved along with the new
        // one.
        EXPECT_EQ(property->attributeValue(kMin), c.minimum) << c.what;
        EXPECT_EQ(property->attributeValue(kMax), c.maximum) << c.what;
    }
}

// Decimals affect formatting alone: the stored double keeps its full precision, and no
// valueChanged is sent even when the text changes.
TEST(VariantManager, DecimalsChangeOnlyTheShownText)
{
    struct Case { double value; QVariant decimals; QString text; int storedDecimals; };
    // The count is limited to 0 through 13, so 40 is stored as 13 and -1 as 0. A negative value
    // that rounds to zero loses its sign: -0.001 with two decimals reads "0.00".
    const Case cases[] = {
        {0.123, 2, "0.12", 2},
        {0.123, 3, "0.123", 3},
        {0.125, 0, "0", 0},
        {2.6, 0, "3", 0},
        {-0.001, 2, "0.00", 2},
        {-1.26, 1, "-1.3", 1},
        {1234567.0, 2, "1234567.00", 2},
        {0.5, 40, "0.5000000000000", 13},
        {0.4, -1, "0", 0},
    };
    for (const Case& c : cases) {
        QtVariantPropertyManager manager;
        QtVariantProperty* property = manager.addProperty(QVariant::Double, QStringLiteral("d"));
        property->setValue(c.value);
        QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
        property->setAttribute(kDecimals, c.decimals);
        EXPECT_EQ(property->valueText(), c.text) << c.value << " " << c.decimals.toInt();
        // Compared exactly, not within a tolerance: 0.123 shown as "0.12" must still read back as
        // 0.123.
        EXPECT_EQ(property->value().toDouble(), c.value);
        EXPECT_EQ(property->attributeValue(kDecimals).toInt(), c.storedDecimals);
        EXPECT_EQ(spy.count(), 0);
    }
}

// Each type accepts its own set of attributes. Setting one that the type lacks is ignored, and
// reading it gives an invalid QVariant, which is how callers can tell "not supported" from a real
// value.
TEST(VariantManager, AttributesBelongToTheirTypes)
{
    QtVariantPropertyManager manager;
    QtVariantProperty* whole = manager.addProperty(QVariant::Int, QStringLiteral("i"));
    QtVariantProperty* real = manager.addProperty(QVariant::Double, QStringLiteral("d"));
    QtVariantProperty* text = manager.addProperty(QVariant::String, QStringLiteral("s"));

    whole->setAttribute(kStep, 5);
    real->setAttribute(kStep, 0.1);
    // An int has no decimals and a string has no maximum, so these two calls must leave no trace.
    whole->setAttribute(kDecimals, 4);
    text->setAttribute(kMax, 3);

    EXPECT_EQ(whole->attributeValue(kStep), QVariant(5));
    EXPECT_EQ(real->attributeValue(kStep), QVariant(0.1));
    // Still the default of 2, so the decimals set on the int property did not reach this one.
    EXPECT_EQ(real->attributeValue(kDecimals), QVariant(2));
    EXPECT_FALSE(whole->attributeValue(kDecimals).isValid());
    EXPECT_FALSE(text->attributeValue(kMax).isValid());
    EXPECT_FALSE(real->attributeValue(kEnumNames).isValid());
}

// An enumeration's value is an index into its names, so replacing the names can change the value.
// The steps build on each other: each expected index and count depends on the names set before.
TEST(VariantManager, EnumerationNamesAndIndex)
{
    QtVariantPropertyManager manager;
    QtVariantProperty* property = manager.addProperty(QtVariantPropertyManager::enumTypeId(), QStringLiteral("e"));
    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);

    // Names arriving select the first one.
    property->setAttribute(kEnumNames, QStringList{"无光效", "普通光", "高光"});
    EXPECT_EQ(property->value(), QVariant(0));
    EXPECT_EQ(property->valueText(), QStringLiteral("无光效"));
    // A fresh enumeration is at -1, so selecting 0 is a real change and is reported.
    EXPECT_EQ(spy.count(), 1);

    property->setValue(2);
    EXPECT_EQ(property->valueText(), QStringLiteral("高光"));
    EXPECT_EQ(property->attributeValue(kEnumNames).toStringList(), (QStringList{"无光效", "普通光", "高光"}));

    // New names that still hold the index keep it; the text follows.
    spy.clear();
    property->setAttribute(kEnumNames, QStringList{"x", "y", "z", "w"});
    EXPECT_EQ(property->value(), QVariant(2));
    EXPECT_EQ(property->valueText(), QStringLiteral("z"));
    // The signal follows the index, not the text: the shown name went from "高光" to "z" without a
    // valueChanged.
    EXPECT_EQ(spy.count(), 0);

    // Names that no longer hold it fall back to the first.
    property->setAttribute(kEnumNames, QStringList{"only"});
    EXPECT_EQ(property->value(), QVariant(0));
    // Index 2 does not exist in a list of one, so the value moves from 2 to 0 and is reported
    // once.
    EXPECT_EQ(spy.count(), 1);

    // No names: nothing selected.
    property->setAttribute(kEnumNames, QStringList());
    EXPECT_EQ(property->value(), QVariant(-1));
    EXPECT_EQ(property->valueText(), QString());
    // The spy was not cleared since the previous step, so this counts the fall to 0 and the drop
    // to -1.
    EXPECT_EQ(spy.count(), 2);
}

TEST(VariantManager, ValueChangedOnlyForRealChanges)
{
    QtVariantPropertyManager manager;
    QtVariantProperty* property = manager.addProperty(QVariant::Double, QStringLiteral("d"));
    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);

    property->setValue(1.5);
    property->setValue(1.5);
    // The comparison comes after conversion, so the text "1.5" equals the stored 1.5 and stays
    // silent.
    property->setValue(QString("1.5"));
    // Enabled state, modified mark and name are not part of the value and must not raise
    // valueChanged.
    property->setEnabled(false);
    property->setModified(true);
    property->setPropertyName(QStringLiteral("other"));
    manager.setValue(property, 2.5);
    // One signal for 0.0 to 1.5 and one for 1.5 to 2.5, the second made through the manager
    // instead of the property.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(emitted(spy, 1).second, QVariant(2.5));

    // Another manager's property is not ours to set.
    QtVariantPropertyManager other;
    QtVariantProperty* foreign = other.addProperty(QVariant::Double, QStringLiteral("f"));
    manager.setValue(foreign, 9.0);
    EXPECT_EQ(foreign->value(), QVariant(0.0));
    // The lookup returns null for a property of another manager, so it also serves as a test of
    // membership.
    EXPECT_EQ(manager.variantProperty(foreign), nullptr);
    EXPECT_EQ(manager.variantProperty(property), property);
}

// A colour creates four int sub-properties by itself, in the order red, green, blue, alpha. The
// link runs both ways: setting the colour updates the rows, and setting a row through the manager
// rebuilds the colour.
TEST(VariantManager, ColourHasChannelRowsThatEditIt)
{
    QtVariantPropertyManager manager;
    QtVariantProperty* colour = manager.addProperty(QVariant::Color, QStringLiteral("c"));
    const QList<QtProperty*> rows = colour->subProperties();
    // The loops below index four rows, so a different size must end the test here.
    ASSERT_EQ(rows.size(), 4);
    const QStringList names{QString::fromUtf8("红"), QString::fromUtf8("绿"), QString::fromUtf8("蓝"),
                            QString::fromUtf8("不透明度")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i]->propertyName(), names[i]);
        EXPECT_EQ(manager.propertyType(rows[i]), int(QVariant::Int));
        EXPECT_EQ(manager.attributeValue(rows[i], kMin), QVariant(0));
        EXPECT_EQ(manager.attributeValue(rows[i], kMax), QVariant(255));
    }

    QSignalSpy spy(&manager, &QtVariantPropertyManager::valueChanged);
    colour->setValue(QColor(1, 2, 3, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager.value(rows[i]), QVariant(i + 1));
    // All four rows changed as well, yet only the colour is reported.
    ASSERT_EQ(spy.count(), 1);

    // A channel edit changes the colour and reports the colour only.
    spy.clear();
    // Rows convert and clamp like other ints: 300 becomes 255 and the text "77" becomes 77. The
    // colour (1, 2, 3, 4) thus turns into (255, 2, 77, 4), with green and alpha kept.
    manager.setValue(rows[0], 300);
    manager.setValue(rows[2], QString("77"));
    EXPECT_EQ(colour->value().value<QColor>(), QColor(255, 2, 77, 4));
    EXPECT_EQ(manager.value(rows[0]), QVariant(255));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(emitted(spy, 0).first, colour);
    EXPECT_EQ(emitted(spy, 1).first, colour);
    EXPECT_EQ(emitted(spy, 1).second.value<QColor>(), QColor(255, 2, 77, 4));

    // Their range is fixed; an unchanged channel says nothing.
    manager.setAttribute(rows[1], kMax, 10);
    EXPECT_EQ(manager.attributeValue(rows[1], kMax), QVariant(255));
    spy.clear();
    // Alpha is already 4 from the colour set earlier, so this is no change.
    manager.setValue(rows[3], 4);
    EXPECT_EQ(spy.count(), 0);
}

// Builds group > a, inner and inner > b, then tries additions that must be refused. Putting group
// under b would close the ring group > inner > b > group, and a recursive walk over the tree would
// never end.
TEST(VariantManager, SubPropertiesKeepOrderAndRefuseLoops)
{
    QtVariantPropertyManager manager;
    QtVariantProperty* group = manager.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("g"));
    QtVariantProperty* inner = manager.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("inner"));
    QtVariantProperty* a = manager.addProperty(QVariant::Int, QStringLiteral("a"));
    QtVariantProperty* b = manager.addProperty(QVariant::Int, QStringLiteral("b"));

    group->addSubProperty(a);
    group->addSubProperty(inner);
    inner->addSubProperty(b);
    group->addSubProperty(a);       // twice
    group->addSubProperty(group);   // itself
    b->addSubProperty(group);       // its own ancestor
    group->addSubProperty(nullptr);

    // Order is that of the first insertion; adding a again neither repeats nor moves it.
    EXPECT_EQ(group->subProperties(), (QList<QtProperty*>{a, inner}));
    EXPECT_EQ(inner->subProperties(), QList<QtProperty*>{b});
    EXPECT_TRUE(b->subProperties().isEmpty());

    // A deleted property leaves its parent.
    delete a;
    EXPECT_EQ(group->subProperties(), QList<QtProperty*>{inner});
    // Only the address is compared here; a must not be dereferenced after the delete.
    EXPECT_FALSE(manager.properties().contains(a));
}

TEST(VariantManager, ClearDeletesEveryProperty)
{
    QtVariantPropertyManager manager;
    QtVariantProperty* group = manager.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("g"));
    QtVariantProperty* colour = manager.addProperty(QVariant::Color, QStringLiteral("c"));
    group->addSubProperty(colour);
    EXPECT_EQ(manager.properties().size(), 6); // the group, the colour, its four rows

    QSignalSpy destroyed(&manager, &QtVariantPropertyManager::propertyDestroyed);
    // From here on group and colour point to deleted objects and must not be used.
    manager.clear();
    EXPECT_TRUE(manager.properties().isEmpty());
    // One signal per property, although the colour is nested in the group and the rows in the
    // colour: nothing is destroyed twice or missed.
    EXPECT_EQ(destroyed.count(), 6);

    // The manager stays usable.
    QtVariantProperty* again = manager.addProperty(QVariant::Int, QStringLiteral("i"));
    again->setValue(3);
    EXPECT_EQ(again->value(), QVariant(3));
}

// The rows are ordinary properties that can be deleted on their own, so the colour must cope with
// a missing channel both when its value is set and when it is destroyed.
TEST(VariantManager, DeletingAChannelRowLeavesTheColourWorking)
{
    QtVariantPropertyManager manager;
    QtVariantProperty* colour = manager.addProperty(QVariant::Color, QStringLiteral("c"));
    QtProperty* green = colour->subProperties().at(1);
    delete green;
    EXPECT_EQ(colour->subProperties().size(), 3);
    colour->setValue(QColor(9, 8, 7));
    // Green is still 8 although its row is gone: the colour keeps its own value and does not
    // assemble it from the rows.
    EXPECT_EQ(colour->value().value<QColor>(), QColor(9, 8, 7));
    // With green removed, blue has moved up to index 1, hence 7.
    EXPECT_EQ(manager.value(colour->subProperties().at(1)), QVariant(7));
    delete colour;
    // Deleting the colour takes its three remaining rows with it.
    EXPECT_TRUE(manager.properties().isEmpty());
}
