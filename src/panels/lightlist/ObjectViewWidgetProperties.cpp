// The light list's property set: built from the shown light on the panel's
// own browser and on the property panel's light page, and its edits, each
// one undo record of the light's state before and after it.
#include "ObjectViewWidget.h"

#include "OgreEditorSystem.h"
#include "Operate.h"
#include "OperateObject.h"
#include "PropertiesView.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <IZelEffectManager.h>
#include <qttreepropertybrowser.h>
#include <qtvariantproperty.h>

#include <OgreLight.h>
#include <OgreSceneManager.h>

#include <QColor>
#include <QTimer>

#include <memory>

namespace Zel {

namespace {

// OGRE allows colour parts above 1, which QColor does not accept in this call, so they are
// clamped: (1.5, 0.5, 0) shows as (1, 0.5, 0). An edit of the colour writes back the clamped kind
// of value.
QColor colourOf(const Ogre::ColourValue& c)
{
    return QColor::fromRgbF(qBound(0.0, double(c.r), 1.0), qBound(0.0, double(c.g), 1.0),
                            qBound(0.0, double(c.b), 1.0));
}

} // namespace

QtVariantProperty* ObjectViewWidget::propertyOfKey(const QString& key) const
{
    // value() gives null for an unknown key and, unlike operator[], inserts nothing.
    QtProperty* property = keyToProperty.value(key);
    return property ? propertyManager->variantProperty(property) : nullptr;
}

// Looks the light up by name and compares addresses, so currentLight is never dereferenced here
// and may point to a destroyed light. A light put back under the same name at another address
// gives null until refreshShownLight adopts it.
Ogre::Light* ObjectViewWidget::liveLight() const
{
    Ogre::SceneManager* scene = session.engine().getOgreSceneManager();
    if (!currentLight || !scene || !scene->hasLight(currentLightName))
        return nullptr;
    return scene->getLight(currentLightName) == currentLight ? currentLight : nullptr;
}

void ObjectViewWidget::forgetProperty(QtProperty* property)
{
    const QString key = propertyToKey.take(property);
    // The key is dropped only if it still leads to this row; a newer row may have taken the key
    // over, and its entry must stay.
    if (!key.isEmpty() && keyToProperty.value(key) == property)
        keyToProperty.remove(key);
}

QtVariantProperty* ObjectViewWidget::addLightProperty(int type, const char* label, const char* key,
                                                      const QVariant& value, const QVariant& enumNames)
{
    QtVariantProperty* property = propertyManager->addProperty(type, tr(label));
    // The names must come before the value, since an enum property refuses an index that has no
    // name yet.
    if (enumNames.isValid())
        property->setAttribute(QStringLiteral("enumNames"), enumNames);
    // The value is set before the row enters propertyToKey. The valueChanged it emits therefore
    // finds no key in lightChanged and does not count as an edit.
    property->setValue(value);
    const QString k = QString::fromLatin1(key);
    propertyToKey[property] = k;
    keyToProperty[k] = property;
    propertyBrowser->addProperty(property);
    return property;
}

// Replaces the whole set by rows for this light. Every row is a single property shown in two
// browsers, so an edit in either one reaches lightChanged through the shared manager. A null light
// leaves the present set as it is.
void ObjectViewWidget::showLightProperties(Ogre::Light* light)
{
    if (!light)
        return;
    currentLight = light;
    currentLightName = light->getName();
    // Destroying the old rows calls forgetProperty for those with a key; clearing both maps
    // afterwards leaves no stale entry whatever happened there.
    propertyManager->clear();
    propertyToKey.clear();
    keyToProperty.clear();

    if (properties) {
        if (properties->getPageType() != PropertiesView::LightPage)
            properties->setPageType(PropertiesView::LightPage);
        properties->clearProperties();
    }
    // Gives null when no property panel is set. The callers below use properties only after
    // testing the returned item for that reason.
    auto onPanel = [&](QtProperty* property, const QString& key) -> QtBrowserItem* {
        return properties ? properties->addProperty(property, key) : nullptr;
    };

    // The name is shown, never edited: it has no key of the set.
    QtVariantProperty* name = propertyManager->addProperty(QVariant::String, tr("名称"));
    name->setValue(QString::fromStdString(light->getName()));
    propertyBrowser->addProperty(name);
    onPanel(name, QStringLiteral("名称"));

    const bool point = light->getType() == Ogre::Light::LT_POINT;
    // The index of a name is the value of OGRE's light type: 0 point, 1 directional, 2 spot.
    // Reordering the list would make a choice set the wrong type.
    const QStringList types = {tr("点光源"), tr("定向光"), tr("聚光灯")};
    QtVariantProperty* row = addLightProperty(QtVariantPropertyManager::enumTypeId(), "灯光类型", "LightType",
                                              static_cast<int>(light->getType()), types);
    onPanel(row, QStringLiteral("LightType"));

    row = addLightProperty(QVariant::Bool, "开启阴影", "castshadow", light->getCastShadows());
    // Shadows and the on/off switch can be edited on point lights only. A change of type builds
    // the set anew, which brings this state up to date.
    row->setEnabled(point);
    onPanel(row, QStringLiteral("castshadow"));

    row = addLightProperty(QVariant::Bool, "灯光开关", "onoff", light->getVisible());
    row->setEnabled(point);
    onPanel(row, QStringLiteral("onoff"));

    row = addLightProperty(QVariant::Color, "灯光颜色", "lightdiffuse", colourOf(light->getDiffuseColour()));
    propertyBrowser->setExpanded(propertyBrowser->topLevelItem(row), false);
    if (QtBrowserItem* item = onPanel(row, QStringLiteral("lightdiffuse")))
        properties->setExpanded(item, false);

    row = addLightProperty(QVariant::Color, "高光颜色", "lightspec", colourOf(light->getSpecularColour()));
    // The specular row is hidden in the panel's own browser, yet it stays in the set and shows on
    // the property panel.
    propertyBrowser->setItemVisible(propertyBrowser->topLevelItem(row), false);
    if (QtBrowserItem* item = onPanel(row, QStringLiteral("lightspec")))
        properties->setExpanded(item, false);

    row = addLightProperty(QVariant::Double, "光照范围", "LightRange", double(light->getAttenuationRange()));
    onPanel(row, QStringLiteral("LightRange"));

    // Angles are shown in whole degrees, so 30.6 appears as 31. The light keeps its exact angle
    // until the row is edited.
    row = addLightProperty(QVariant::Int, "内角度", "InnerAngle",
                           qRound(light->getSpotlightInnerAngle().valueDegrees()));
    onPanel(row, QStringLiteral("InnerAngle"));
    row = addLightProperty(QVariant::Int, "外角度", "OuterAngle",
                           qRound(light->getSpotlightOuterAngle().valueDegrees()));
    onPanel(row, QStringLiteral("OuterAngle"));
}

void ObjectViewWidget::refreshShownLight()
{
    // The name identifies the light here, because the step may have destroyed the object behind
    // currentLight.
    if (currentLightName.empty())
        return;
    Ogre::SceneManager* scene = session.engine().getOgreSceneManager();
    Ogre::Light* light = scene && scene->hasLight(currentLightName) ? scene->getLight(currentLightName) : nullptr;
    if (!light) {
        // The property panel is emptied only while it is on the light page; on another page its
        // rows belong to something else.
        const bool onPage = properties && properties->getPageType() == PropertiesView::LightPage;
        currentLight = nullptr;
        currentLightName.clear();
        propertyManager->clear();
        propertyToKey.clear();
        keyToProperty.clear();
        if (onPage)
            properties->clearProperties();
        return;
    }
    currentLight = light;
    const bool point = light->getType() == Ogre::Light::LT_POINT;
    // The keys must match those given in showLightProperties. A key without a row is skipped
    // below, so a mistyped one would simply stop being refreshed.
    const struct {
        const char* key;
        QVariant value;
        bool enabled;
    } rows[] = {
        {"LightType", static_cast<int>(light->getType()), true},
        {"castshadow", light->getCastShadows(), point},
        {"onoff", light->getVisible(), point},
        {"lightdiffuse", colourOf(light->getDiffuseColour()), true},
        {"lightspec", colourOf(light->getSpecularColour()), true},
        {"LightRange", double(light->getAttenuationRange()), true},
        {"InnerAngle", qRound(light->getSpotlightInnerAngle().valueDegrees()), true},
        {"OuterAngle", qRound(light->getSpotlightOuterAngle().valueDegrees()), true},
    };
    // setValue emits valueChanged before it returns. The flag makes lightChanged leave at once,
    // otherwise an undo would add new records to the undo list.
    restoringRow = true;
    for (const auto& row : rows) {
        if (QtVariantProperty* property = propertyOfKey(QLatin1String(row.key))) {
            property->setValue(row.value);
            property->setEnabled(row.enabled);
        }
    }
    restoringRow = false;
}

// Called for each value change of the manager, including those made while a set is being built.
// Rows without a key, such as the name, and a light that is no longer in the scene end here.
void ObjectViewWidget::lightChanged(QtProperty* property, const QVariant& value)
{
    if (restoringRow || !propertyToKey.contains(property) || !liveLight())
        return;
    ZelCore::OgreEditorSystem& engine = session.engine();
    ZelCore::OperateObject* controller = session.controller();
    ZelCore::ZelFileAccess* loader = engine.getSceneLoader();
    if (!controller || !loader)
        return;

    auto record = std::make_unique<OperateLight>();
    record->name = currentLight->getName();
    // The row already holds the new value, but the light does not yet, so this still reads the old
    // state. It has to stay ahead of applyLightEdit.
    loader->records().getLightInfo(currentLight, &record->before);
    // A refused edit or an unknown key leaves no undo step; the unfinished record is freed on
    // return.
    if (!applyLightEdit(propertyToKey.value(property), value))
        return;
    loader->records().getLightInfo(currentLight, &record->after);
    controller->undoList().add(std::move(record));
}

// Relies on lightChanged having checked that currentLight is alive. False tells the caller that
// the light was not changed.
bool ObjectViewWidget::applyLightEdit(const QString& key, const QVariant& value)
{
    Ogre::Light* light = currentLight;
    IZelEffectManager* effects = session.engine().getEffectsManager();
    const QString name = QString::fromStdString(light->getName());
    if (key == QLatin1String("LightType")) {
        light->setType(static_cast<Ogre::Light::LightTypes>(value.toInt()));
        // A light that becomes a spot light without a cone of its own (a
        // point light keeps the angles its file gave, often none) gets
        // OGRE's usual cone of 30 and 40 degrees.
        if (light->getType() == Ogre::Light::LT_SPOTLIGHT && !(light->getSpotlightOuterAngle().valueDegrees() > 0.0f))
            light->setSpotlightRange(Ogre::Degree(30), Ogre::Degree(40));
        // The set is built again once this edit is over (its rows go with it).
        QPointer<ObjectViewWidget> self(this);
        // Building the set now would destroy the property whose signal is still being delivered.
        // By the time the timer fires, another light may be shown or this one may be gone, so the
        // pointer is compared with liveLight before it is used.
        QTimer::singleShot(0, this, [self, light] {
            if (self && self->liveLight() == light)
                self->showLightProperties(light);
        });
    } else if (key == QLatin1String("onoff")) {
        light->setVisible(value.toBool());
        updateLightItem(name, light->getCastShadows(), value.toBool());
        refreshShadows();
    } else if (key == QLatin1String("castshadow")) {
        const bool on = value.toBool();
        light->setCastShadows(on);
        // The effect manager's list of shadow lights is brought in line before the refresh, so
        // that the refresh works with the new list.
        if (effects) {
            if (on)
                effects->addShadowLight(light);
            else
                effects->removeShadowLight(light);
        }
        refreshShadows();
        updateLightItem(name, on, light->getVisible());
    } else if (key == QLatin1String("lightdiffuse") || key == QLatin1String("lightspec")) {
        const QColor colour = value.value<QColor>();
        // The alpha of the chosen colour is not taken over; OGRE's ColourValue sets it to 1.
        const Ogre::ColourValue c(float(colour.redF()), float(colour.greenF()), float(colour.blueF()));
        if (key == QLatin1String("lightdiffuse"))
            light->setDiffuseColour(c);
        else
            light->setSpecularColour(c);
    } else if (key == QLatin1String("LightRange")) {
        const double range = value.toDouble();
        // Written as a negation so that a NaN is refused as well.
        if (!(range > 0.0)) {
            // The attenuation divides by the range: a range of zero or less
            // is refused and the row shows the light's range again.
            if (QtVariantProperty* row = propertyOfKey(key)) {
                restoringRow = true;
                row->setValue(double(light->getAttenuationRange()));
                restoringRow = false;
            }
            return false;
        }
        // The arguments are range, constant, linear and quadratic factor. A range of 100 gives
        // 0.045 and 0.0075. At the range itself the divisor is 1 + 4.5 + 75 = 80.5 for any range,
        // so about 1.2 percent of the light is left there.
        light->setAttenuation(float(range), 1.0f, float(4.5 / range), float(75.0 / (range * range)));
        refreshShadows();
    } else if (key == QLatin1String("InnerAngle")) {
        light->setSpotlightInnerAngle(Ogre::Degree(value.toFloat()));
    } else if (key == QLatin1String("OuterAngle")) {
        light->setSpotlightOuterAngle(Ogre::Degree(value.toFloat()));
    } else {
        return false;
    }
    return true;
}

} // namespace Zel
