// The object page: material, surface effect, lighting mode, texture
// placement and transform of one sub-entity.
#include "PropertiesView.h"

#include "AngleRange.h"
#include "MaterialAttributeInfo.h"
#include "OgreEditorSystem.h"
#include "PropertyRules.h"
#include "RoundToInt.h"
#include "SceneSession.h"

#include <IZelEffectManager.h>
#include <qttreepropertybrowser.h>
#include <qtvariantproperty.h>

#include <OgreEntity.h>

#include <QColor>

namespace Zel {

namespace {

// Ogre colours may lie outside 0..1, which QColor::fromRgbF does not accept, so each channel is
// clamped: 1.4 becomes 1.0. Alpha is fixed at 1 and the material's own alpha is not shown.
QColor opaque(const Ogre::ColourValue& c)
{
    return QColor::fromRgbF(qBound(0.0, double(c.r), 1.0), qBound(0.0, double(c.g), 1.0),
                            qBound(0.0, double(c.b), 1.0), 1.0);
}

// A value handed over as "%.3f" text, so it arrives rounded to three decimals.
QVariant asPageText(double value)
{
    // For example 0.12345 becomes the text 0.123, which the property's manager turns back into a
    // number.
    return QString::asprintf("%.3f", value);
}

} // namespace

// Works in three passes: it makes and fills the rows, then registers their keys while adding the
// top-level ones to the browser, and finally collapses groups and colours. The browser shows rows
// in the order they are added, so the second pass fixes the layout.
void PropertiesView::buildObjectPage(Ogre::Entity* entity, int subIndex)
{
    if (pageType != ObjectPage)
        setPageType(ObjectPage);
    // Cleared before the early returns, so a sub-entity that cannot be read leaves an empty page
    // and not the rows of the previous one.
    clearProperties();
    // Loads the sub-entity into materialInfo; the name, index, texture placement and transform
    // getters below read from it, so it has to succeed first.
    if (!materialInfo->initSubEntInfo(entity, subIndex))
        return;
    IZelEffectManager* effects = session.engine().getEffectsManager();
    Ogre::SubEntity* sub = materialInfo->getSubEntity();
    if (!effects || !sub)
        return;
    // Supplies the values of many rows, and its has fields decide which optional rows reach the
    // browser. Rows are made in either case; one without its has field is neither registered nor
    // added.
    EffectAttribInfo attributes;
    effects->getEffectAttrib(sub, &attributes);

    const int String = QVariant::String, Int = QVariant::Int, Double = QVariant::Double, Bool = QVariant::Bool,
              Colour = QVariant::Color;
    const int Enum = QtVariantPropertyManager::enumTypeId(), Group = QtVariantPropertyManager::groupTypeId();
    QtVariantPropertyManager* m = objectManager;

    QtVariantProperty* name =
        makeProperty(m, String, "名称", QString::fromStdString(materialInfo->getObjName()), true);
    QtVariantProperty* index = makeProperty(m, Int, "索引", materialInfo->getSubidx(), true);
    QtVariantProperty* shadow = makeProperty(m, Bool, "阴影", attributes.castShadows != 0, true);
    QtVariantProperty* shadowLight = makeProperty(m, Double, "阴影明暗度", double(attributes.shadowParam), true);
    QtVariantProperty* shadowShade = makeProperty(m, Double, "阴影柔化度", double(attributes.shadowSoft), true);
    // One reading of the flags serves the halo, the effect type and the lighting mode, so the
    // three rows agree with each other.
    const int flags = effects->getEffectFlags(sub);
    // The halo bit is 1 << 24, beyond the 1 << 16 where effectTypeChoice stops, so it can never
    // show up as an effect type.
    QtVariantProperty* halo = makeProperty(m, Bool, "光晕", (flags & 0x1000000) != 0, true);

    QtVariantProperty* effectGroup = makeProperty(m, Group, "效果", QVariant(), true);
    QtVariantProperty* effectType = makeProperty(m, Enum, "效果类型", QVariant(), false);
    const EffectTypeChoice choice = effectTypeChoice(effectNames, flags);
    // The names must be set before the value: the enum manager resets the value when it gets new
    // names and refuses an index outside them.
    effectType->setAttribute(QStringLiteral("enumNames"), choice.names);
    effectType->setValue(choice.index);
    QtVariantProperty* modulus = makeProperty(m, Double, "效果系数", double(attributes.blend), false);
    modulus->setAttribute(QStringLiteral("singleStep"), 0.1);
    modulus->setAttribute(QStringLiteral("decimals"), 2);
    // The value was given when the row was made, so setting the bounds pulls a blend outside 0..1
    // to the nearer end.
    modulus->setAttribute(QStringLiteral("minimum"), 0.0);
    modulus->setAttribute(QStringLiteral("maximum"), 1.0);
    effectGroup->addSubProperty(effectType);
    if (attributes.hasBlend)
        effectGroup->addSubProperty(modulus);

    QtVariantProperty* lighting = makeProperty(m, Enum, "灯光效果", QVariant(), true);
    lighting->setAttribute(QStringLiteral("enumNames"),
                           QStringList{tr("无光效"), tr("普通光"), tr("高光")});
    // The mode doubles as the index into the three names above: 0 for no light effect, 1 for
    // ordinary light, 2 for highlight. Reordering the names would break this match.
    const int mode = lightingModeOfFlags(flags);
    lighting->setValue(mode);
    // Without a light effect the two shadow values can be seen but not edited.
    if (mode == 0) {
        shadowLight->setEnabled(false);
        shadowShade->setEnabled(false);
    }
    QtVariantProperty* lightBri = makeProperty(m, Double, "亮度", double(attributes.lightBri), true);
    QtVariantProperty* shininess = makeProperty(m, Double, "光泽度", double(attributes.shininess), true);

    QtVariantProperty* uvGroup = makeProperty(m, Group, "UV", QVariant(), false);
    // A row with unitRange set is held to 0..1 in steps of 0.1. The scale rows keep the manager's
    // default limits, and the rotation gets limits of its own in the loop.
    struct TextureRow {
        const char* label;
        const char* key;
        double value;
        bool unitRange;
    };
    const TextureRow textureRows[] = {
        {"UV横向移动", "UScroll", materialInfo->getUScroll(), true},
        {"UV纵向移动", "VScroll", materialInfo->getVScroll(), true},
        {"UV横向缩放", "UScale", materialInfo->getUScale(), false},
        {"UV纵向缩放", "VScale", materialInfo->getVScale(), false},
        {"UV旋转", "UVRotate", materialInfo->getUVRotate(), false},
    };
    // Collects rows with their keys and puts off registering them until all values are set,
    // because setting a value on a registered row would reach the edit handler.
    QList<QPair<QtVariantProperty*, QString>> subKeys;
    for (const TextureRow& row : textureRows) {
        QtVariantProperty* p = makeProperty(m, Double, row.label, QVariant(), false);
        if (row.unitRange) {
            p->setAttribute(QStringLiteral("singleStep"), 0.1);
            p->setAttribute(QStringLiteral("decimals"), 2);
            p->setAttribute(QStringLiteral("minimum"), 0.0);
            p->setAttribute(QStringLiteral("maximum"), 1.0);
        } else if (QLatin1String(row.key) == QLatin1String("UVRotate")) {
            p->setAttribute(QStringLiteral("decimals"), 3);
            p->setAttribute(QStringLiteral("minimum"), -180.0);
            p->setAttribute(QStringLiteral("maximum"), 180.0);
        }
        // Set after the limits, so a value outside them is clamped as it arrives.
        p->setValue(asPageText(row.value));
        uvGroup->addSubProperty(p);
        subKeys.append({p, QLatin1String(row.key)});
    }

    QtVariantProperty* rotateGroup = makeProperty(m, Group, "旋转", QVariant(), false);
    const struct {
        const char* label;
        const char* key;
        float value;
        bool bold;
    } rotateRows[] = {{"X轴旋转", "XRoll", materialInfo->getXRoll(), true},
                      {"Y轴旋转", "YRoll", materialInfo->getYRoll(), false},
                      {"Z轴旋转", "ZRoll", materialInfo->getZRoll(), false}};
    for (const auto& row : rotateRows) {
        // A turn is shown within a half turn each way, whatever the drags
        // that made it added up to.
        QtVariantProperty* p =
            makeProperty(m, Int, row.label, roundToInt(degreesWithinHalfTurn(row.value)), row.bold);
        p->setAttribute(QStringLiteral("singleStep"), 5);
        p->setAttribute(QStringLiteral("minimum"), -180);
        p->setAttribute(QStringLiteral("maximum"), 180);
        rotateGroup->addSubProperty(p);
        subKeys.append({p, QLatin1String(row.key)});
    }

    // The position in this table carries meaning: entry 0 is picked up below as the move group and
    // entry 1 as the scale group.
    const struct {
        const char* group;
        const char* labels[3];
        const char* keys[3];
        double values[3];
    } nodeGroups[] = {
        {"移动", {"X轴移动", "Y轴移动", "Z轴移动"}, {"XPos", "YPos", "ZPos"},
         {materialInfo->getXPos(), materialInfo->getYPos(), materialInfo->getZPos()}},
        {"缩放", {"X轴缩放", "Y轴缩放", "Z轴缩放"}, {"XScale", "YScale", "ZScale"},
         {materialInfo->getXScale(), materialInfo->getYScale(), materialInfo->getZScale()}},
    };
    QtVariantProperty* nodeGroupProperty[2] = {nullptr, nullptr};
    for (int g = 0; g < 2; ++g) {
        nodeGroupProperty[g] = makeProperty(m, Group, nodeGroups[g].group, QVariant(), false);
        for (int axis = 0; axis < 3; ++axis) {
            // The last argument is the one the rotation table calls bold; here it is set for the X
            // row of each group.
            QtVariantProperty* p = makeProperty(m, Double, nodeGroups[g].labels[axis], QVariant(), axis == 0);
            p->setValue(asPageText(nodeGroups[g].values[axis]));
            nodeGroupProperty[g]->addSubProperty(p);
            subKeys.append({p, QLatin1String(nodeGroups[g].keys[axis])});
        }
    }
    QtVariantProperty* moveGroup = nodeGroupProperty[0];
    QtVariantProperty* scaleGroup = nodeGroupProperty[1];

    QtVariantProperty* emissive = makeProperty(m, Colour, "自发光", opaque(attributes.selfIllumination), false);
    QtVariantProperty* ambient = makeProperty(m, Colour, "环境光", opaque(attributes.ambient), false);
    QtVariantProperty* diffuse = makeProperty(m, Colour, "漫反射", opaque(attributes.diffuse), false);
    QtVariantProperty* specular = makeProperty(m, Colour, "镜面光", opaque(attributes.specular), false);

    // Registered only now, so that setting up the rows reaches no handler.
    registerKey(name, QStringLiteral("ObjName"));
    browser->addProperty(name);
    registerKey(index, QStringLiteral("materIdx"));
    browser->addProperty(index);
    if (attributes.hasCastShadows)
        addProperty(shadow, QStringLiteral("shadow"));
    if (attributes.hasShadowParam)
        addProperty(shadowLight, QStringLiteral("shadowlight"));
    if (attributes.hasShadowSoft)
        addProperty(shadowShade, QStringLiteral("shadowshade"));
    registerKey(halo, QStringLiteral("halo"));
    browser->addProperty(halo);
    registerKey(effectType, QStringLiteral("EffectType"));
    // Same condition as the one that put this row into the effect group, so a key exists only for
    // a row that is shown.
    if (attributes.hasBlend)
        registerKey(modulus, QStringLiteral("EffectModulus"));
    registerKey(effectGroup, QStringLiteral("Effects"));
    browser->addProperty(effectGroup);
    registerKey(lighting, QStringLiteral("perpixelLight"));
    browser->addProperty(lighting);
    // The keys do not follow the field names: lightBri is registered as "shininess" and shininess
    // as "brightness". A lookup by key has to use the same pairing.
    if (attributes.hasLightBri)
        addProperty(lightBri, QStringLiteral("shininess"));
    if (attributes.hasShininess)
        addProperty(shininess, QStringLiteral("brightness"));
    // These rows need only a key, because they reach the browser as children of their groups.
    for (const auto& entry : subKeys)
        registerKey(entry.first, entry.second);
    registerKey(uvGroup, QStringLiteral("uvGroup"));
    registerKey(rotateGroup, QStringLiteral("rotateGroup"));
    registerKey(moveGroup, QStringLiteral("moveGroup"));
    registerKey(scaleGroup, QStringLiteral("scaleGroup"));
    // Room for the four groups and at most four colours; another collapsible row needs a larger
    // array. The count n covers just the entries filled.
    QtBrowserItem* collapsed[8] = {};
    int n = 0;
    // Rotation, scale, UV and move appear in this order, which differs from the order in which
    // they were built.
    collapsed[n++] = browser->addProperty(rotateGroup);
    collapsed[n++] = browser->addProperty(scaleGroup);
    collapsed[n++] = browser->addProperty(uvGroup);
    collapsed[n++] = browser->addProperty(moveGroup);
    const struct {
        QtVariantProperty* property;
        bool present;
        const char* key;
    } colours[] = {{emissive, attributes.hasSelfIllumination != 0, "emissive"},
                   {ambient, attributes.hasAmbient != 0, "ambient"},
                   {diffuse, attributes.hasDiffuse != 0, "diffuse"},
                   {specular, attributes.hasSpecular != 0, "specular"}};
    // A colour the material does not report is left out, so between four and eight items are
    // collapsed below.
    for (const auto& colour : colours)
        if (colour.present)
            collapsed[n++] = addProperty(colour.property, QLatin1String(colour.key));
    for (int i = 0; i < n; ++i)
        setExpanded(collapsed[i], false);
}

} // namespace Zel
