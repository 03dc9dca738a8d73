// The host of a 3D view that runs without a main window (tests, tools): of
// the window's commands only collision and track play act, on the view
// itself; the others have no window to act on and do nothing; its state is
// kept here; the frame services have nothing to do.
#pragma once

#include "ViewHost.h"

namespace Zel {

class EventHandlingOgreWidget;

class StandaloneViewHost : public ViewHost
{
public:
    // The view whose collision and track play this host switches (may be
    // set after construction; without one those commands do nothing).
    explicit StandaloneViewHost(EventHandlingOgreWidget* view = nullptr) : m_view(view) {}
    void setView(EventHandlingOgreWidget* view) { m_view = view; }

    // Collision and the indoor play switch the view's own collision and
    // track playback; the window's commands have nothing to act on here.
    void runCommand(KeyCommand command) override;

    SceneSource sceneSource() const override { return SceneSource::None; }
    PaintMode paintMode() const override { return m_paintMode; }
    void setPaintMode(PaintMode mode) override { m_paintMode = mode; }
    bool superFullScreen() const override { return false; }
    void rememberLock(bool locked) override { m_rememberedLock = locked; }
    void rememberMultiSelect(bool on) override { m_rememberedMultiSelect = on; }
    bool rememberedLock() const { return m_rememberedLock; }
    bool rememberedMultiSelect() const { return m_rememberedMultiSelect; }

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
    bool propertiesShown() const override { return false; }
    PropertyPage propertiesPage() const override { return PropertyPage::None; }
    void setPropertiesTitle(const QString& title) override;
    bool productDetailShown() const override { return false; }

    DragSource dragSource(const QObject* source) const override;
    bool panelDragUnderWay() const override { return m_panelDrag; }
    void setPanelDragUnderWay(bool on) override { m_panelDrag = on; }
    bool webDragUnderWay() const override { return m_webDrag; }
    void setWebDragUnderWay(bool on) override { m_webDrag = on; }
    void showProductPanel(bool show) override;
    void showWebPages(bool show) override;
    bool openProductLink(const QString& url) override;

    EntityViewWidget* productPanel() const override { return nullptr; }
    void attachLogWindow() override {}
    void flushLogWindow() override {}
    void resizeLoading(const QSize&) override {}
    void callLoading(const QString&) override {}
    void installDownloads(float) override {}
    void showFrameStats(float, int) override {}
    void setShadowUpdate(bool) override {}
    bool downloadsPending() const override { return false; }
    void setDownloadsPending(bool) override {}
    bool downloadsDone() const override { return true; }
    void runDeferredJobs() override {}

private:
    EventHandlingOgreWidget* m_view;
    PaintMode m_paintMode = PaintMode::None;
    bool m_panelDrag = false;
    bool m_webDrag = false;
    bool m_rememberedLock = false;
    bool m_rememberedMultiSelect = false;
};

} // namespace Zel
