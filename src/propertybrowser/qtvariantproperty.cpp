/*
 * Keeps typed property values in one hash keyed by property pointer, and makes the editors for
 * them. Calls on a property are forwarded to its manager, which looks up the record, converts and
 * bounds the input in convert, stores the result and only then emits signals. A colour is spread
 * over five linked records, its own and one int sub-row for each channel; an edit to a sub-row is
 * turned into an edit of the colour, which then refreshes the rows. Records are created in
 * addProperty and dropped in forgetProperty. The factory reads type, attributes and value back
 * through the manager's public methods.
 */
#include "qtvariantproperty.h"

#include "qtpropertyeditors_p.h"

#include <QColor>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <cfloat>
#include <climits>
#include <cmath>

// Type tags that give enumerations and groups their own type ids.
struct QtVariantEnumPropertyTag {};
struct QtVariantGroupPropertyTag {};
Q_DECLARE_METATYPE(QtVariantEnumPropertyTag)
Q_DECLARE_METATYPE(QtVariantGroupPropertyTag)

namespace {

constexpr int kMaxDecimals = 13;

// The order matters: the values index PropertyData::channels and the list of row names in
// addProperty, and ChannelCount sizes both arrays.
enum Channel { Red, Green, Blue, Alpha, ChannelCount };

// The record behind one property. Which fields count depends on type; the others keep their
// defaults. Bounds are doubles for ints too, which loses nothing because a double holds every
// 32-bit int exactly.
struct PropertyData
{
    int type = QMetaType::UnknownType;
    QVariant value;
    // Bounds and step of int and double properties (an int's are whole).
    double minimum = 0;
    double maximum = 0;
    double singleStep = 1;
    int decimals = 2;
    QStringList enumNames;
    // A colour's sub-rows, and for a sub-row its colour and channel.
    QtProperty* channels[ChannelCount] = {};
    // Null except in a colour's sub-row. setValue and setAttribute recognise a sub-row by this
    // pointer, and channel is a valid index only while it is set.
    QtProperty* colour = nullptr;
    int channel = -1;
};

bool isNumeric(int type)
{
    return type == QMetaType::Int || type == QMetaType::Double;
}

// A number from a variant; text is read in the C locale ("%.3f" output).
bool toNumber(const QVariant& value, double* number)
{
    // NaN is refused even though it converts, because its ordering comparisons are all false and a
    // clamp could not place it between the bounds. Infinity passes and is clamped later by the
    // callers that bound it.
    bool ok = false;
    if (value.userType() == QMetaType::QString)
        *number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    else
        *number = value.toDouble(&ok);
    return ok && !std::isnan(*number);
}

// Clamps before rounding, since converting a double outside the int range to int is undefined.
// Halves round away from zero: 2.5 gives 3, -2.5 gives -3, and 3e9 gives 2147483647.
int toWholeNumber(double number)
{
    return int(std::llround(qBound(double(INT_MIN), number, double(INT_MAX))));
}

QColor channelColour(QColor colour, int channel, int component)
{
    switch (channel) {
    case Red: colour.setRed(component); break;
    case Green: colour.setGreen(component); break;
    case Blue: colour.setBlue(component); break;
    default: colour.setAlpha(component); break;
    }
    return colour;
}

int colourChannel(const QColor& colour, int channel)
{
    switch (channel) {
    case Red: return colour.red();
    case Green: return colour.green();
    case Blue: return colour.blue();
    default: return colour.alpha();
    }
}

// With two decimals, -0.004 is shown as "0.00", while -0.006 keeps its sign as "-0.01". The C
// locale matches what toNumber reads, so shown text can be fed back in.
QString formatDouble(double value, int decimals)
{
    QString text = QLocale::c().toString(value, 'f', decimals);
    // A tiny negative value rounds to "-0.00": show it without the sign.
    if (text.startsWith(QLatin1Char('-')) && QLocale::c().toDouble(text) == 0.0)
        text.remove(0, 1);
    return text;
}

} // namespace

// Both containers gain a property in addProperty and lose it in forgetProperty, so they hold the
// same pointers. The set is kept as well because the hash keys are const, while properties() hands
// out mutable pointers.
class QtVariantPropertyManagerPrivate
{
public:
    QHash<const QtProperty*, PropertyData> data;
    QSet<QtProperty*> properties;

    // The value a property of this kind takes for the given input, already
    // within its bounds; false when the input does not convert.
    static bool convert(const PropertyData& x, const QVariant& input, QVariant* out);
};

// Leaves out untouched on failure. A group, like any type without a branch, ends in false, so
// setting its value has no effect.
bool QtVariantPropertyManagerPrivate::convert(const PropertyData& x, const QVariant& input, QVariant* out)
{
    double number = 0;
    // Bounding comes before rounding. As an int's bounds are whole, the rounded result cannot
    // leave them: with a range of 0 to 10, "7.6" becomes 8 and 10.4 becomes 10.
    if (x.type == QMetaType::Int) {
        if (!toNumber(input, &number))
            return false;
        *out = toWholeNumber(qBound(x.minimum, number, x.maximum));
    } else if (x.type == QMetaType::Double) {
        if (!toNumber(input, &number))
            return false;
        *out = qBound(x.minimum, number, x.maximum);
    } else if (x.type == QMetaType::Bool) {
        if (!input.canConvert<bool>())
            return false;
        *out = input.toBool();
    } else if (x.type == QMetaType::QString) {
        if (!input.canConvert<QString>())
            return false;
        *out = input.toString();
    } else if (x.type == QMetaType::QColor) {
        // Only a QColor or a text that QColor can parse is taken; anything else leaves the colour
        // invalid and is refused. The trip through rgba() reduces the result to 8-bit RGB, so the
        // same colour given as HSV compares equal to the stored one and matches the 0 to 255
        // sub-rows.
        QColor colour;
        if (input.userType() == QMetaType::QColor)
            colour = input.value<QColor>();
        else if (input.userType() == QMetaType::QString)
            colour = QColor(input.toString());
        if (!colour.isValid())
            return false;
        *out = QColor::fromRgba(colour.rgba());
    } else if (x.type == QtVariantPropertyManager::enumTypeId()) {
        // A negative index is refused, so -1 cannot be set from outside; it comes only from
        // addProperty or from an emptied name list. While the list is empty, every index is
        // refused.
        bool ok = false;
        const int index = input.toInt(&ok);
        if (!ok || index < 0 || index >= x.enumNames.size())
            return false;
        *out = index;
    } else {
        return false;
    }
    return true;
}

QtVariantProperty::QtVariantProperty(QtVariantPropertyManager* manager)
    : QtProperty(manager)
{
}

QtVariantProperty::~QtVariantProperty() = default;

// The property stores no value of its own. This and the methods below pass the call to the
// manager, with the property as the key.
QVariant QtVariantProperty::value() const
{
    return propertyManager()->value(this);
}

QVariant QtVariantProperty::attributeValue(const QString& attribute) const
{
    return propertyManager()->attributeValue(this, attribute);
}

int QtVariantProperty::valueType() const
{
    return propertyManager()->valueType(this);
}

int QtVariantProperty::propertyType() const
{
    return propertyManager()->propertyType(this);
}

void QtVariantProperty::setValue(const QVariant& value)
{
    propertyManager()->setValue(this, value);
}

void QtVariantProperty::setAttribute(const QString& attribute, const QVariant& value)
{
    propertyManager()->setAttribute(this, attribute, value);
}

QtVariantPropertyManager::QtVariantPropertyManager(QObject* parent)
    : QObject(parent), d(new QtVariantPropertyManagerPrivate)
{
    // Queued connections can carry the QtProperty* arguments of the signals only if the meta-type
    // system knows the type.
    qRegisterMetaType<QtProperty*>();
}

QtVariantPropertyManager::~QtVariantPropertyManager()
{
    // The hash and the set hold plain pointers, so destroying d would not delete the properties.
    // They have to go while d still exists, because forgetProperty uses it.
    clear();
}

int QtVariantPropertyManager::enumTypeId()
{
    return qMetaTypeId<QtVariantEnumPropertyTag>();
}

int QtVariantPropertyManager::groupTypeId()
{
    return qMetaTypeId<QtVariantGroupPropertyTag>();
}

// Returns null for an unknown type before anything is allocated or stored. For a colour it calls
// itself four times to make the sub-rows.
QtVariantProperty* QtVariantPropertyManager::addProperty(int propertyType, const QString& name)
{
    PropertyData x;
    x.type = propertyType;
    switch (propertyType) {
    case QMetaType::Int:
        x.value = 0;
        x.minimum = INT_MIN;
        x.maximum = INT_MAX;
        break;
    case QMetaType::Double:
        x.value = 0.0;
        x.minimum = -DBL_MAX;
        x.maximum = DBL_MAX;
        break;
    case QMetaType::Bool: x.value = false; break;
    case QMetaType::QString: x.value = QString(); break;
    case QMetaType::QColor: x.value = QColor(0, 0, 0); break;
    default:
        // Enumerations and groups are tested here because their ids are assigned at run time and
        // cannot be case labels. A new enumeration starts at -1 as it has no names yet; a group
        // keeps an invalid value.
        if (propertyType == enumTypeId())
            x.value = -1;
        else if (propertyType != groupTypeId())
            return nullptr;
    }

    auto* property = new QtVariantProperty(this);
    property->m_name = name;
    d->data.insert(property, x);
    d->properties.insert(property);

    if (propertyType == QMetaType::QColor) {
        const QString names[ChannelCount] = {QString::fromUtf8("红"), QString::fromUtf8("绿"), QString::fromUtf8("蓝"),
                                             QString::fromUtf8("不透明度")};
        const QColor colour = x.value.value<QColor>();
        for (int channel = 0; channel < ChannelCount; ++channel) {
            QtVariantProperty* row = addProperty(QMetaType::Int, names[channel]);
            // The hash is looked up again on every turn because adding a row may rehash it and
            // invalidate earlier references. The row's range, value and links are complete before
            // addSubProperty attaches it.
            PropertyData& rowData = d->data[row];
            rowData.minimum = 0;
            rowData.maximum = 255;
            rowData.value = colourChannel(colour, channel);
            rowData.colour = property;
            rowData.channel = channel;
            d->data[property].channels[channel] = row;
            property->addSubProperty(row);
        }
    }
    return property;
}

QtVariantProperty* QtVariantPropertyManager::variantProperty(const QtProperty* property) const
{
    if (!d->data.contains(property))
        return nullptr;
    // The downcast holds because the hash gets its keys only from addProperty, which creates
    // nothing but QtVariantProperty objects.
    return static_cast<QtVariantProperty*>(const_cast<QtProperty*>(property));
}

QSet<QtProperty*> QtVariantPropertyManager::properties() const
{
    // Includes the sub-rows of colours as well as the properties callers added themselves.
    return d->properties;
}

QVariant QtVariantPropertyManager::value(const QtProperty* property) const
{
    // For a property not in the hash, value() yields a default record, hence an invalid variant;
    // propertyType below likewise gives UnknownType.
    return d->data.value(property).value;
}

int QtVariantPropertyManager::valueType(const QtProperty* property) const
{
    const int type = propertyType(property);
    // An enumeration's value is its index, so its value type is int although its property type is
    // the tag's id.
    if (type == enumTypeId())
        return QMetaType::Int;
    if (type == groupTypeId())
        return QMetaType::UnknownType;
    return type;
}

int QtVariantPropertyManager::propertyType(const QtProperty* property) const
{
    return d->data.value(property).type;
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty* property, const QString& attribute) const
{
    auto it = d->data.constFind(property);
    if (it == d->data.constEnd())
        return QVariant();
    const PropertyData& x = it.value();
    if (x.type == enumTypeId())
        return attribute == QLatin1String("enumNames") ? QVariant(x.enumNames) : QVariant();
    if (!isNumeric(x.type))
        return QVariant();
    // An int's bounds and step are returned as int variants although they are stored as doubles.
    // Asking an int for "decimals" gives an invalid variant.
    const bool whole = x.type == QMetaType::Int;
    if (attribute == QLatin1String("minimum"))
        return whole ? QVariant(toWholeNumber(x.minimum)) : QVariant(x.minimum);
    if (attribute == QLatin1String("maximum"))
        return whole ? QVariant(toWholeNumber(x.maximum)) : QVariant(x.maximum);
    if (attribute == QLatin1String("singleStep"))
        return whole ? QVariant(toWholeNumber(x.singleStep)) : QVariant(x.singleStep);
    if (attribute == QLatin1String("decimals") && !whole)
        return x.decimals;
    return QVariant();
}

QString QtVariantPropertyManager::valueText(const QtProperty* property) const
{
    auto it = d->data.constFind(property);
    if (it == d->data.constEnd())
        return QString();
    const PropertyData& x = it.value();
    switch (x.type) {
    case QMetaType::Int: return QString::number(x.value.toInt());
    case QMetaType::Double: return formatDouble(x.value.toDouble(), x.decimals);
    case QMetaType::Bool: return x.value.toBool() ? QString::fromUtf8("是") : QString::fromUtf8("否");
    case QMetaType::QString: return x.value.toString();
    case QMetaType::QColor: return QtPropertyEditors::colorText(x.value.value<QColor>());
    default:
        // An index outside the list, such as the -1 of an empty enumeration, gives an empty text
        // here instead of an out-of-range access.
        if (x.type == enumTypeId())
            return x.enumNames.value(x.value.toInt());
        return QString();
    }
}

void QtVariantPropertyManager::setValue(QtProperty* property, const QVariant& value)
{
    auto it = d->data.constFind(property);
    if (it == d->data.constEnd())
        return;
    // A copy, not a reference: the recursive call and the slots run below may change the hash.
    const PropertyData x = it.value();

    if (x.colour) {
        // A sub-row edits one channel of its colour; the colour reports.
        QVariant component;
        if (!QtVariantPropertyManagerPrivate::convert(x, value, &component))
            return;
        // The other three channels come from the stored colour. With (10, 20, 30, 255), setting
        // the green row to 300 is bounded to 255 and sets the colour to (10, 255, 30, 255). The
        // row's own record is not written here but by the loop in the nested call.
        const QColor colour = d->data.value(x.colour).value.value<QColor>();
        setValue(x.colour, channelColour(colour, x.channel, component.toInt()));
        return;
    }

    QVariant newValue;
    if (!QtVariantPropertyManagerPrivate::convert(x, value, &newValue) || newValue == x.value)
        return;
    // Stored before any signal, so a slot that reads the value back gets the new one. Input that
    // converts to the current value has already returned above and emits nothing.
    d->data[property].value = newValue;

    if (x.type == QMetaType::QColor) {
        const QColor colour = newValue.value<QColor>();
        // Rows are written directly, since setValue on a row would lead back to the colour. Only
        // rows whose component differs emit propertyChanged, and none emits valueChanged. The row
        // is checked on each turn because it may have been deleted, even by a slot of an earlier
        // signal.
        for (int channel = 0; channel < ChannelCount; ++channel) {
            QtProperty* row = x.channels[channel];
            if (!row || !d->data.contains(row))
                continue;
            const int component = colourChannel(colour, channel);
            if (d->data[row].value.toInt() != component) {
                d->data[row].value = component;
                emit propertyChanged(row);
            }
        }
    }
    emit propertyChanged(property);
    emit valueChanged(property, newValue);
}

void QtVariantPropertyManager::setAttribute(QtProperty* property, const QString& attribute, const QVariant& value)
{
    auto it = d->data.find(property);
    // A colour's sub-rows keep their fixed 0 to 255.
    if (it == d->data.end() || it->colour)
        return;
    PropertyData& x = it.value();
    const QVariant before = x.value;

    if (x.type == enumTypeId()) {
        if (attribute != QLatin1String("enumNames") || !value.canConvert<QStringList>())
            return;
        x.enumNames = value.toStringList();
        // The index is kept, not the name: index 1 stays 1 even if another name now stands there.
        // An index past the new end falls back to 0, and so does the initial -1 once the first
        // names arrive.
        const int index = x.value.toInt();
        if (x.enumNames.isEmpty())
            x.value = -1;
        else if (index < 0 || index >= x.enumNames.size())
            x.value = 0;
    } else if (isNumeric(x.type)) {
        const bool whole = x.type == QMetaType::Int;
        double number = 0;
        if (!toNumber(value, &number))
            return;
        if (whole)
            number = toWholeNumber(number);
        // The bound set last wins and pushes the other along, which keeps minimum <= maximum as
        // qBound requires. With a range of 0 to 10 and a value of 5, a minimum of 20 moves the
        // maximum and then the value to 20.
        if (attribute == QLatin1String("minimum")) {
            x.minimum = number;
            x.maximum = qMax(x.maximum, number);
        } else if (attribute == QLatin1String("maximum")) {
            x.maximum = number;
            x.minimum = qMin(x.minimum, number);
        } else if (attribute == QLatin1String("singleStep")) {
            x.singleStep = number;
        } else if (attribute == QLatin1String("decimals") && !whole) {
            // Limits the digits only; the stored value is not rounded. A request for 20 decimals
            // gives 13.
            x.decimals = qBound(0, toWholeNumber(number), kMaxDecimals);
        } else {
            return;
        }
        const double current = x.value.toDouble();
        const double bounded = qBound(x.minimum, current, x.maximum);
        if (bounded != current)
            x.value = whole ? QVariant(toWholeNumber(bounded)) : QVariant(bounded);
    } else {
        return;
    }

    // x may not be used past the first signal: a slot may add properties.
    const QVariant after = x.value;
    // Sent for every accepted attribute, even if the value stays the same, because the shown text
    // may have changed. valueChanged follows only if a new bound or name list moved the value.
    emit propertyChanged(property);
    if (after != before)
        emit valueChanged(property, after);
}

void QtVariantPropertyManager::clear()
{
    // Starts from begin() each time because deleting a colour also removes its sub-rows, which
    // would invalidate a running iterator. The loop ends only because forgetProperty takes each
    // deleted property out of the set.
    while (!d->properties.isEmpty())
        delete *d->properties.begin();
}

void QtVariantPropertyManager::forgetProperty(QtProperty* property)
{
    auto it = d->data.find(property);
    if (it == d->data.end())
        return;
    // Copied before the erase, as the links are still needed below. With the record gone first, a
    // second call for the same property returns at once.
    const PropertyData x = it.value();
    d->data.erase(it);
    d->properties.remove(property);

    // A sub-row that goes on its own clears its slot in the colour, so that setValue no longer
    // reaches for it.
    if (x.colour) {
        auto colour = d->data.find(x.colour);
        if (colour != d->data.end())
            colour->channels[x.channel] = nullptr;
    }
    for (QtProperty* row : x.channels) {
        auto rowData = d->data.find(row);
        if (!row || rowData == d->data.end())
            continue;
        // Cuts the link before the delete, so that forgetting the row skips the step above that
        // looks for its colour.
        rowData->colour = nullptr;
        delete row;
    }
}

QtVariantEditorFactory::QtVariantEditorFactory(QObject* parent)
    : QObject(parent)
{
}

QtVariantEditorFactory::~QtVariantEditorFactory() = default;

// Fills the editor from the property's current state, but makes no connection back to the property
// here. Null means there is nothing to open, as for a group or a bool.
QWidget* QtVariantEditorFactory::createEditor(QtProperty* property, QWidget* parent)
{
    using namespace QtPropertyEditors;
    if (!property)
        return nullptr;
    QtVariantPropertyManager* manager = property->propertyManager();
    const int type = manager->propertyType(property);
    const QVariant value = manager->value(property);

    if (isNumeric(type)) {
        const QVariant minimum = manager->attributeValue(property, QStringLiteral("minimum"));
        const QVariant maximum = manager->attributeValue(property, QStringLiteral("maximum"));
        const QVariant step = manager->attributeValue(property, QStringLiteral("singleStep"));
        if (type == QMetaType::Int) {
            auto* editor = new IntEditor(parent);
            // The C locale keeps the editor's notation in line with the text the manager shows.
            editor->setLocale(QLocale::c());
            editor->setRange(minimum.toInt(), maximum.toInt());
            editor->setSingleStep(step.toInt());
            editor->start(value.toInt());
            return editor;
        }
        auto* editor = new DoubleEditor(parent);
        editor->setLocale(QLocale::c());
        // Decimals go in before the range because a double spin box rounds its bounds to the
        // decimals in force: at two decimals, a minimum of 0.001 would become 0. The value comes
        // last, once the range that limits it is in place.
        editor->setDecimals(manager->attributeValue(property, QStringLiteral("decimals")).toInt());
        editor->setRange(minimum.toDouble(), maximum.toDouble());
        editor->setSingleStep(step.toDouble());
        editor->start(value.toDouble());
        return editor;
    }
    if (type == QMetaType::QString)
        return new StringEditor(value.toString(), parent);
    if (type == QMetaType::QColor)
        return new ColorEditor(value.value<QColor>(), parent);
    if (type == QtVariantPropertyManager::enumTypeId()) {
        const QStringList names = manager->attributeValue(property, QStringLiteral("enumNames")).toStringList();
        return new EnumEditor(names, value.toInt(), parent);
    }
    return nullptr;
}
