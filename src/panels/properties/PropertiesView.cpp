/*
 * Sets up the panel's managers, browser and label, and keeps the two maps that tie properties to
 * keys. The object and camera handlers go by these maps and ignore a signal from a property
 * without a key, so a page can give a row its value first and register it afterwards. Clearing a
 * page empties managers and maps together, and setPageType decides which manager's rows get
 * editors.
 */
#include "PropertiesView.h"

#include "MaterialAttributeInfo.h"
#include "OgreEditorSystem.h"
#include "PClickedLabel.h"
#include "PropertyRules.h"
#include "SceneSession.h"

#include <OgreSceneManager.h>

#include <qttreepropertybrowser.h>
#include <qtvariantproperty.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Zel {

PropertiesView::PropertiesView(SceneSession& scene, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , session(scene)
{
    editorFactory = new QtVariantEditorFactory(this);
    objectManager = new QtVariantPropertyManager(this);
    cameraManager = new QtVariantPropertyManager(this);
    sceneSettingsManager = new QtVariantPropertyManager(this);
    materialInfo = std::make_unique<ZelCore::MaterialAttributeInfo>(session.engine());

    // Each manager reports to its own handler, and it does so for values set by code as well as by
    // the user.
    connect(objectManager, &QtVariantPropertyManager::valueChanged, this, &PropertiesView::valueChanged);
    connect(cameraManager, &QtVariantPropertyManager::valueChanged, this, &PropertiesView::cameraChanged);
    connect(sceneSettingsManager, &QtVariantPropertyManager::valueChanged, this, &PropertiesView::sceneChanged);

    browser = new QtTreePropertyBrowser;
    browser->setResizeMode(QtTreePropertyBrowser::Interactive);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    auto* labelRow = new QHBoxLayout;
    labelRow->setAlignment(Qt::AlignCenter);
    clickLabel = new PClickedLabel;
    clickLabel->resize(64, 64);
    labelRow->addWidget(clickLabel);
    column->addLayout(labelRow);
    column->addWidget(browser);
    // The browser and label were created without a parent; setting the layout makes the dialog own
    // and delete them.
    setLayout(column);
    connect(clickLabel, &PClickedLabel::Clicked, this, &PropertiesView::leftClickEvent);

    effectNames = selectableEffectNames();
}

PropertiesView::~PropertiesView()
{
    // The properties go before the browser that shows them.
    clearProperties();
    browser->clear();
}

void PropertiesView::setLightPropertyManager(QtVariantPropertyManager* manager)
{
    // Held in a QPointer, so it reads as null once the manager is destroyed.
    lightManager = manager;
}

void PropertiesView::setCameraSpeeds(CameraSpeeds* speeds)
{
    cameraSpeeds = speeds;
}

void PropertiesView::setPageType(int type)
{
    // Stored even for an unknown type, or for the light page while it has no manager.
    pageType = type;
    switch (type) {
    case ObjectPage:
        browser->setFactoryForManager(objectManager, editorFactory);
        break;
    case CameraPage:
        browser->setFactoryForManager(cameraManager, editorFactory);
        break;
    case ScenePage:
        browser->setFactoryForManager(sceneSettingsManager, editorFactory);
        break;
    case LightPage:
        if (lightManager)
            browser->setFactoryForManager(lightManager, editorFactory);
        break;
    case NoPage:
        // Only the object page goes read-only; the other managers keep theirs.
        browser->unsetFactoryForManager(objectManager);
        break;
    default:
        break;
    }
}

bool PropertiesView::clearProperties()
{
    // Clearing a manager deletes its properties, which also takes their rows out of the browser.
    // The maps must be emptied with them, or they would keep dangling pointers.
    cameraManager->clear();
    objectManager->clear();
    sceneSettingsManager->clear();
    if (lightManager)
        lightManager->clear();
    propertyToKey.clear();
    keyToProperty.clear();
    clickLabel->clear();
    return true;
}

void PropertiesView::refreshObjectPage()
{
    // A missing ObjName key means the page holds no object rows, and it then stays as it is.
    if (pageType != ObjectPage || !keyToProperty.contains(QStringLiteral("ObjName")))
        return;
    const std::string name = materialInfo->getObjName();
    Ogre::SceneManager* scene = session.engine().getOgreSceneManager();
    // The entity is looked up afresh by name, with hasEntity first because Ogre's getEntity throws
    // for an unknown name.
    if (scene && !name.empty() && scene->hasEntity(name))
        buildObjectPage(scene->getEntity(name), materialInfo->getSubidx());
    else
        clearProperties();
}

QtBrowserItem* PropertiesView::addProperty(QtProperty* property, const QString& key)
{
    registerKey(property, key);
    return browser->addProperty(property);
}

void PropertiesView::registerKey(QtProperty* property, const QString& key)
{
    // Registering a key twice makes the newer property the one found by key, while the older one
    // still maps to that key.
    propertyToKey[property] = key;
    keyToProperty[key] = property;
}

void PropertiesView::setExpanded(QtBrowserItem* item, bool expanded)
{
    browser->setExpanded(item, expanded);
}

QtVariantProperty* PropertiesView::propertyOfKey(const QString& key) const
{
    QtProperty* property = keyToProperty.value(key);
    if (!property)
        return nullptr;
    QtVariantPropertyManager* manager = property->propertyManager();
    return manager ? manager->variantProperty(property) : nullptr;
}

QtVariantProperty* PropertiesView::makeProperty(QtVariantPropertyManager* manager, int type, const char* label,
                                               const QVariant& value, bool bold)
{
    QtVariantProperty* property = manager->addProperty(type, tr(label));
    // Setting a value emits valueChanged at once. The property has no key yet, so the object and
    // camera handlers drop the signal and filling a row does not count as an edit. An invalid
    // value leaves the type's default.
    if (value.isValid())
        property->setValue(value);
    // The tree browser draws modified properties in bold.
    if (bold)
        property->setModified(true);
    return property;
}

void PropertiesView::leftClickEvent(PClickedLabel*)
{
    emit productPanelRequested();
}

} // namespace Zel
