// The scene page: the effects library's shadow values, the sky dome, the
// viewport background, the main light and the scene-wide colours. Edits
// take effect at once and leave no undo record.
#include "PropertiesView.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "SceneSession.h"
#include "ZelFileAccess.h"

#include <IZelEffectManager.h>
#include <qttreepropertybrowser.h>
#include <qtvariantproperty.h>

#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <QColor>

namespace Zel {

namespace {

// The light is found by this name alone, so it has to match the name under which the scene's light
// was created.
const char* const kMainLight = "mainlight";

// Clamps each channel to the 0..1 that QColor accepts and drops alpha, so the page shows an opaque
// colour.
QColor opaqueOf(const Ogre::ColourValue& c)
{
    return QColor::fromRgbF(qBound(0.0, double(c.r), 1.0), qBound(0.0, double(c.g), 1.0),
                            qBound(0.0, double(c.b), 1.0), 1.0);
}

// The way back from the page. Channels arrive as 0..1, so a picked red of 128 becomes about 0.502;
// the alpha of the picked colour is carried along.
Ogre::ColourValue colourOf(const QVariant& value)
{
    const QColor c = qvariant_cast<QColor>(value);
    return Ogre::ColourValue(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

// Asks hasLight first because getLight throws for an unknown name. Callers get null for a missing
// scene or light and have to test for it.
Ogre::Light* mainLight(Ogre::SceneManager* scene)
{
    return scene && scene->hasLight(kMainLight) ? scene->getLight(kMainLight) : nullptr;
}

Ogre::Viewport* currentViewport(Ogre::SceneManager* scene)
{
    return scene ? scene->getCurrentViewport() : nullptr;
}

} // namespace

// Remembers the scene and its generation along with building the rows, since sceneChanged compares
// both before it touches the scene. With a null scene the page is emptied and sceneChanged ignores
// edits.
void PropertiesView::buildScenePage(Ogre::SceneManager* shown)
{
    sceneManager = shown;
    scenePageScene = session.engine().getSceneGeneration();
    if (pageType != ScenePage)
        setPageType(ScenePage);
    clearProperties();
    if (!sceneManager)
        return;
    ZelCore::OgreEditorSystem& engine = session.engine();
    IZelEffectManager* effects = engine.getEffectsManager();
    // The sky dome and the light are read from the engine's scene, while the name, viewport and
    // ambient colour come from the scene passed in. sceneChanged acts only when the two are the
    // same.
    Ogre::SceneManager* engineScene = engine.getOgreSceneManager();
    QtVariantPropertyManager* m = sceneSettingsManager;

    // This row is added without a key, so sceneChanged finds no entry for it and an edit of the
    // name has no effect on the scene.
    browser->addProperty(makeProperty(m, QVariant::String, "场景名称",
                                      QString::fromStdString(sceneManager->getName()), false));
    // Here and below makeProperty sets the value before addProperty registers the key, so filling
    // the page does not count as an edit. Without the effects library the value shown is 0.
    addProperty(makeProperty(m, QVariant::Double, "全局阴影系数", effects ? double(effects->getShadowParam()) : 0.0,
                             false),
                QStringLiteral("sceneShadow"));
    addProperty(makeProperty(m, QVariant::Double, "阴影柔化系数", effects ? double(effects->getShadowSoft()) : 0.0,
                             false),
                QStringLiteral("shadowSoft"));
    addProperty(makeProperty(m, QVariant::Bool, "天空盒", engineScene && engineScene->isSkyDomeEnabled(), false),
                QStringLiteral("skybox"));
    Ogre::Viewport* viewport = currentViewport(sceneManager);
    Ogre::Light* light = mainLight(engineScene);
    ZelCore::ZelFileAccess* loader = engine.getSceneLoader();
    // The colours are copied into the table, with black standing in for a missing viewport or
    // light.
    const struct {
        const char* label;
        const char* key;
        Ogre::ColourValue colour;
    } colours[] = {
        {"背景颜色", "scenebackColor", viewport ? viewport->getBackgroundColour() : Ogre::ColourValue::Black},
        {"Camera灯光", "lightDiffColor", light ? light->getDiffuseColour() : Ogre::ColourValue::Black},
        {"Camera高光", "lightSpecColor", light ? light->getSpecularColour() : Ogre::ColourValue::Black},
    };
    for (const auto& row : colours)
        setExpanded(addProperty(makeProperty(m, QVariant::Color, row.label, opaqueOf(row.colour), false),
                                QLatin1String(row.key)),
                    false);
    // Unticked both when the light is hidden and when the scene has no such light.
    addProperty(makeProperty(m, QVariant::Bool, "灯光启用", light && light->isVisible(), false),
                QStringLiteral("lightenable"));
    setExpanded(addProperty(makeProperty(m, QVariant::Color, "全局环境光", opaqueOf(sceneManager->getAmbientLight()),
                                         false),
                            QStringLiteral("sceneAmbient")),
                false);
    const Ogre::ColourValue selfLit = loader ? loader->records().selfIllumination : Ogre::ColourValue::Black;
    setExpanded(addProperty(makeProperty(m, QVariant::Color, "物体自发光", opaqueOf(selfLit), false),
                            QStringLiteral("allSelfIllumination")),
                false);
}

// Carries out an edit by the key that buildScenePage registered for the row. The targets are
// looked up anew for each edit and not kept from the time the page was built.
void PropertiesView::sceneChanged(QtProperty* property, const QVariant& value)
{
    // Rows without a key end here, as does an edit that comes while no scene is shown.
    const auto it = propertyToKey.constFind(property);
    if (it == propertyToKey.constEnd() || !sceneManager)
        return;
    ZelCore::OgreEditorSystem& engine = session.engine();
    // The scene manager of a scene that has been replaced since is gone.
    if (engine.getSceneGeneration() != scenePageScene || engine.getOgreSceneManager() != sceneManager)
        return;
    const QString key = it.value();
    IZelEffectManager* effects = engine.getEffectsManager();
    // A branch whose target is missing, such as the controller, viewport or light, changes nothing
    // but still runs on to the end of the method.
    if (key == QLatin1String("allSelfIllumination")) {
        if (ZelCore::OperateObject* controller = session.controller())
            controller->colours().changeColor(0, colourOf(value));
    } else if (key == QLatin1String("sceneAmbient")) {
        sceneManager->setAmbientLight(colourOf(value));
    } else if (key == QLatin1String("scenebackColor")) {
        if (Ogre::Viewport* viewport = currentViewport(sceneManager))
            viewport->setBackgroundColour(colourOf(value));
    } else if (key == QLatin1String("lightDiffColor")) {
        if (Ogre::Light* light = mainLight(sceneManager))
            light->setDiffuseColour(colourOf(value));
    } else if (key == QLatin1String("lightSpecColor")) {
        if (Ogre::Light* light = mainLight(sceneManager))
            light->setSpecularColour(colourOf(value));
    } else if (key == QLatin1String("lightenable")) {
        if (Ogre::Light* light = mainLight(sceneManager))
            light->setVisible(value.toBool());
    } else if (key == QLatin1String("sceneShadow")) {
        if (effects)
            effects->setShadowParam(value.toFloat());
    } else if (key == QLatin1String("shadowSoft")) {
        if (effects)
            effects->setShadowSoft(value.toFloat());
    } else if (key == QLatin1String("skybox")) {
        // setSkyDome throws when the CloudySky material cannot be found. The exception is caught
        // and logged here because it must not pass through Qt's signal delivery. The dome is drawn
        // first, so the rest of the scene covers it.
        try {
            sceneManager->setSkyDome(value.toBool(), "CloudySky", 5, 5, 4000, true, Ogre::Quaternion::IDENTITY, 16,
                                     16, -1, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        } catch (const Ogre::Exception& e) {
            Ogre::LogManager::getSingleton().logMessage("ERROR: sky dome: " + e.getDescription());
        }
    } else {
        // An unknown key leaves before panelEdited, so the document is not told of an edit that
        // did not happen.
        return;
    }
    // The scene page's edits are no steps of the undo list: the scene
    // needs saving.
    session.document().panelEdited();
}

} // namespace Zel
