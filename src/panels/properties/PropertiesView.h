// The property panel: one page of editable properties at a time in a tree
// property browser — the object page of a picked sub-entity, the camera
// page, the scene page, or the light page whose properties the light list
// brings. Every page is rebuilt from the live scene when it is shown; the
// panel keeps no copy of any value.
#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>

class QtBrowserItem;
class QtProperty;
class QtTreePropertyBrowser;
class QtVariantEditorFactory;
class QtVariantProperty;
class QtVariantPropertyManager;

namespace Ogre {
class Camera;
class Entity;
class SceneManager;
}

namespace ZelCore {
class MaterialAttributeInfo;
}

namespace Zel {

class CameraSpeeds;
class ObjectEditContext;
class PClickedLabel;
class SceneSession;

class PropertiesView : public QDialog
{
    Q_OBJECT
public:
    // Page types: the object page, no page, the camera, scene and light pages.
    enum { ObjectPage = 0, NoPage = 1, CameraPage = 10, ScenePage = 11, LightPage = 12 };

    PropertiesView(SceneSession& session, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PropertiesView() override;

    // The light list's property manager, which page 12 edits and
    // clearProperties empties (may stay unset).
    void setLightPropertyManager(QtVariantPropertyManager* manager);
    // The 3D view's camera speeds that the camera page shows (may stay unset).
    void setCameraSpeeds(CameraSpeeds* speeds);

    void setPageType(int type);
    int getPageType() const { return pageType; }
    bool clearProperties();
    QtBrowserItem* addProperty(QtProperty* property, const QString& key);
    void setExpanded(QtBrowserItem* item, bool expanded);

    void buildObjectPage(Ogre::Entity* entity, int subIndex);
    // An undo or redo changed the scene behind the page: the object page
    // shown is built again from its object as it is now, or emptied when the
    // object has left the scene. Other pages stay.
    void refreshObjectPage();
    void buildCameraPage(Ogre::Camera* camera);
    void buildScenePage(Ogre::SceneManager* sceneManager);

    // What the page shows: the property registered under a key (null when
    // none is), and the browser.
    QtVariantProperty* propertyOfKey(const QString& key) const;
    QtTreePropertyBrowser* propertyBrowser() const { return browser; }
    PClickedLabel* productLabel() const { return clickLabel; }

signals:
    // The label was clicked: the product panel takes over from this panel.
    void productPanelRequested();

public slots:
    void valueChanged(QtProperty* property, const QVariant& value);
    void cameraChanged(QtProperty* property, const QVariant& value);
    void sceneChanged(QtProperty* property, const QVariant& value);
    void leftClickEvent(PClickedLabel* label);

private:
    // A new property of the manager with its value; bold rows are drawn
    // highlighted.
    QtVariantProperty* makeProperty(QtVariantPropertyManager* manager, int type, const char* label,
                                    const QVariant& value, bool bold);
    // Registers a property under a key without adding it to the browser
    // (sub-properties of a group).
    void registerKey(QtProperty* property, const QString& key);

    // The object page's edits, by kind of key.
    void editColour(ObjectEditContext& edit, const QString& key, const QColor& colour);
    void editMaterialValue(ObjectEditContext& edit, const QString& key, double value);
    void editTextureValue(ObjectEditContext& edit, const QString& key, double value);
    void editCastShadows(ObjectEditContext& edit, bool on);
    void editHalo(ObjectEditContext& edit, bool on);
    void editEffectModulus(ObjectEditContext& edit, double value);
    void editTransform(ObjectEditContext& edit, const QString& key, double value);
    void editLightingMode(ObjectEditContext& edit, int mode);
    void editEffectType(ObjectEditContext& edit, const QString& shownName);
    // Builds the object page again once the edit that asked for it is over.
    void rebuildObjectPageLater(const std::string& entityName, int subIndex);

    // Puts a refused camera value back on its row.
    void showCameraValue(const QString& key);

    SceneSession& session;
    PClickedLabel* clickLabel = nullptr;
    Ogre::Camera* camera = nullptr;
    Ogre::SceneManager* sceneManager = nullptr;
    std::unique_ptr<ZelCore::MaterialAttributeInfo> materialInfo;
    QtVariantEditorFactory* editorFactory = nullptr;
    QtVariantPropertyManager* objectManager = nullptr;
    QtVariantPropertyManager* cameraManager = nullptr;
    QtVariantPropertyManager* sceneSettingsManager = nullptr;
    QtTreePropertyBrowser* browser = nullptr;
    QMap<QtProperty*, QString> propertyToKey;
    QMap<QString, QtProperty*> keyToProperty;
    QMap<int, QString> effectNames;
    int pageType = NoPage;
    QPointer<QtVariantPropertyManager> lightManager;
    CameraSpeeds* cameraSpeeds = nullptr;
    // The scene the camera and scene pages were built in.
    unsigned cameraScene = 0;
    unsigned scenePageScene = 0;
};

} // namespace Zel
