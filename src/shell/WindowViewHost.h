// The main window as the 3D view's host: the view's keys run the window's
// commands, its state is the commands' state, the panel requests reach the
// window's panels, and the frame services are the window's.
#pragma once

#include "ViewHost.h"

namespace Zel {

class OgreMainWindow;

class WindowViewHost : public ViewHost
{
public:
    explicit WindowViewHost(OgreMainWindow& window) : m_window(window) {}

    // Hands the command to the command object that runs it (the scene
    // files, editing or camera commands) or to the window itself.
    void runCommand(KeyCommand command) override;

    SceneSource sceneSource() const override;
    PaintMode paintMode() const override;
    void setPaintMode(PaintMode mode) override;
    bool superFullScreen() const override;
    void rememberLock(bool locked) override;
    void rememberMultiSelect(bool on) override;

    void showInfo(const QString& text) override;
    void showMessage(const QString& text, int kind) override;

    void fillLightTree(const std::vector<ZelCore::ZelLight*>& lights) override;
    void addLightItem(const QString& name, bool bold, bool on) override;
    void fillSkins(const std::vector<std::string>& skins) override;
    void deleteLightItem(const QString& name) override;
    void showLightProperties(Ogre::Light* light) override;
    void undoStepTaken(bool redo, const Operate* step) override;
    void buildObjectPage(Ogre::Entity* entity, int subIndex) override;
    void clearProperties() override;
    void showProduct(Ogre::Entity* entity, int subIndex) override;
    void addMaterialToPalette(const ZelCore::ZelEntityEffect& record) override;
    void removeFromPalette(const QString& entityName) override;
    bool paletteCurrent(QString& entityName, int& subIndex) const override;
    bool propertiesShown() const override;
    PropertyPage propertiesPage() const override;
    void setPropertiesTitle(const QString& title) override;
    bool productDetailShown() const override;

    DragSource dragSource(const QObject* source) const override;
    // The product panel's own flag: a click on one of its items clears it.
    bool panelDragUnderWay() const override;
    void setPanelDragUnderWay(bool on) override;
    bool webDragUnderWay() const override;
    void setWebDragUnderWay(bool on) override;
    void showProductPanel(bool show) override;
    void showWebPages(bool show) override;
    bool openProductLink(const QString& url) override;

    EntityViewWidget* productPanel() const override;
    void attachLogWindow() override;
    void flushLogWindow() override;
    void resizeLoading(const QSize& size) override;
    void callLoading(const QString& request) override;
    void installDownloads(float time) override;
    void showFrameStats(float fps, int triangles) override;
    void setShadowUpdate(bool on) override;
    bool downloadsPending() const override;
    void setDownloadsPending(bool on) override;
    bool downloadsDone() const override;
    void runDeferredJobs() override;

private:
    OgreMainWindow& m_window;
};

} // namespace Zel
