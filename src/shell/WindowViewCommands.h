// The main window's side of the 3D view's commands: the keys of the view run
// the window's slots, its message boxes and state are the window's, and the
// panel requests reach the window's panels.
#pragma once

#include "ViewCommands.h"

namespace Zel {

// A forward declaration is enough here because the class holds just a pointer; the window's
// members are used in the .cpp.
class OgreMainWindow;

// An adapter whose one field of its own is the window pointer. The overrides hand over to the
// window, its state or its panels, so a change of behaviour usually belongs there and not here.
class WindowViewCommands : public ViewCommands
{
public:
    // The window must be non-null and must outlive this object: the methods dereference the
    // pointer without testing it.
    explicit WindowViewCommands(OgreMainWindow* window) : m_window(window) {}

    void openScene() override;
    void closeScene() override;
    void saveSkin(bool ask, const QString& name) override;
    void saveScene(bool ask) override;
    void saveCustomScene() override;
    void saveAsScene() override;
    void saveAsModel() override;
    void saveSingleEffect() override;
    // Returns before anything is closed, whatever ask is, so a caller must not expect the window
    // to be gone afterwards.
    void closeWindow(bool ask) override;
    void setToolSelect() override;
    void setToolMove() override;
    void setToolRotate() override;
    void setToolSelMaterial() override;
    void setToolPanel() override;
    void enableCollision(EventHandlingOgreWidget* view) override;
    void setProperties() override;
    void setLightProperties() override;
    void setCameraProperties() override;
    void addLight() override;
    void hideToolWindows(bool hide) override;
    void toggleToolPanel() override;
    void toggleWebViewer() override;
    void toggleSuperFullScreen() override;
    void readyPrintScreen() override;
    void transWorld() override;
    // F1: the indoor play action's command.
    void animationControl(EventHandlingOgreWidget* view) override;

    int sceneSource() const override;
    int paintMode() const override;
    // The mode is written into the window's view state as the integer given, without a range
    // check.
    void setPaintMode(int mode) override;
    bool superFullScreen() const override;
    // This and rememberMultiSelect extend the base class versions instead of replacing them.
    void rememberLock(bool locked) override;
    void rememberMultiSelect(bool on) override;

    void showInfo(const QString& text) override;
    void showMessage(const QString& text, int kind) override;

    void showLightProperties(Ogre::Light* light) override;
    void buildObjectPage(Ogre::Entity* entity, int subIndex) override;
    void showProduct(Ogre::Entity* entity, int subIndex) override;
    // False both for a hidden panel and for one that does not exist.
    bool propertiesShown() const override;
    int propertiesPageType() const override;
    void setPropertiesTitle(const QString& title) override;
    bool productDetailShown() const override;
    void showProductPanel(bool show) override;
    void showWebPages(bool show) override;

private:
    // Not owned: this class never deletes it.
    OgreMainWindow* m_window;
};

} // namespace Zel
