// The light list panel: the lights of the open scene in a tree (bold: casts
// shadows; green: on, red: off), the properties of one light in the panel's
// browser and on the property panel's light page, a light icon that is
// dragged into the 3D view to add a light, and a button that deletes the
// lights selected in the 3D view. Every accepted property edit is one undo
// record of the light's state before and after it.
#pragma once

#include <QDialog>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QTreeWidgetItem;
class QtProperty;
class QtTreePropertyBrowser;
class QtVariantEditorFactory;
class QtVariantProperty;
class QtVariantPropertyManager;

namespace Ogre {
class Light;
}

namespace ZelCore {
struct ZelLight;
}

namespace Zel {

class EventHandlingOgreWidget;
class ProductTreeWidget;
class PropertiesView;
class SceneSession;

class ObjectViewWidget : public QDialog
{
    Q_OBJECT
public:
    explicit ObjectViewWidget(SceneSession& session, QWidget* parent = nullptr);
    ~ObjectViewWidget() override;

    // The property panel whose light page shows this panel's property set,
    // and the 3D view the command rows act on (either may stay unset).
    void setPropertiesView(PropertiesView* properties);
    void setView(EventHandlingOgreWidget* view);

    // ---- The tree --------------------------------------------------------------
    // Back to the fixed rows: "灯光列表" with "灯光(显示/隐藏)" and "灯光(开/关)".
    void resetLightTree();
    void addTopItem(const QString& text);
    // A row under the top-level row at topIndex; null when there is none.
    QTreeWidgetItem* addChildItem(int topIndex, const QString& text);
    void addLightItem(const QString& name, bool bold, bool on);
    void updateLightItem(const QString& name, bool bold, bool on);
    // The light's row and the scene's record of it go; with no light record
    // left, the scene's "mainlight" shines again.
    void removeLightItem(const QString& name);
    // The fixed rows and one row per light record, in order.
    void fillLightTree(std::vector<ZelCore::ZelLight*> lights);

    // ---- The property set ----------------------------------------------------
    void showLightProperties(Ogre::Light* light);
    // An undo or redo changed the scene behind the set: every row shows the
    // shown light's value as it is now (the light of that name when the
    // step put it back as a new light); the set is emptied when no light of
    // that name is left. No row change becomes an edit.
    void refreshShownLight();
    QtVariantPropertyManager* lightPropertyManager() const { return propertyManager; }
    // The row of a key (null when the set has none).
    QtVariantProperty* propertyOfKey(const QString& key) const;
    Ogre::Light* shownLight() const { return currentLight; }

    ProductTreeWidget* tree() const { return lightTree; }
    QListWidget* lightIcons() const { return lightIconList; }
    QtTreePropertyBrowser* browser() const { return propertyBrowser; }
    QPushButton* deleteLightButton() const { return deleteButton; }

public slots:
    void delLight();
    void lightChanged(QtProperty* property, const QVariant& value);
    void treeItemClicked(QTreeWidgetItem* item, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tree's double-click on a row and its Delete key.
    void rowDoubleClicked(QTreeWidgetItem* item);
    void rowsDeleted(const QStringList& names);
    // Every light of the scene named by a row switched on or off.
    void switchListedLights();
    void refreshShadows();
    // Adds one row of the property set on both browsers.
    QtVariantProperty* addLightProperty(int type, const char* label, const char* key, const QVariant& value,
                                        const QVariant& enumNames = QVariant());
    // Applies an edit to the shown light; false when it was refused.
    bool applyLightEdit(const QString& key, const QVariant& value);
    void forgetProperty(QtProperty* property);
    // The shown light while it is still a light of the open scene, else null.
    Ogre::Light* liveLight() const;

    SceneSession& session;
    QPixmap background;
    QListWidget* lightIconList = nullptr;
    ProductTreeWidget* lightTree = nullptr;
    QtTreePropertyBrowser* propertyBrowser = nullptr;
    QtVariantEditorFactory* editorFactory = nullptr;
    QMap<QtProperty*, QString> propertyToKey;
    QMap<QString, QtProperty*> keyToProperty;
    QtVariantPropertyManager* propertyManager = nullptr;
    Ogre::Light* currentLight = nullptr;
    std::string currentLightName;
    QPushButton* closeButton = nullptr;
    QPoint dragOffset;
    QPushButton* deleteButton = nullptr;
    QPointer<PropertiesView> properties;
    QPointer<EventHandlingOgreWidget> view;
    // Set while a refused value is put back on its row.
    bool restoringRow = false;
};

} // namespace Zel
