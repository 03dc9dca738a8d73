// The host of a 3D view that runs without a main window (tests, tools, the
// viewer): of the window's commands only those of the view and its scene
// act (collision, the track's play and recording, the viewpoints, undo and
// redo); the others have no window to act on and do nothing. Its
// state is kept here, its messages are plain message boxes; it has no
// panels, no drags and no frame services, which the view then leaves out.
#pragma once

#include "ViewHost.h"

namespace Zel {

class EventHandlingOgreWidget;

class StandaloneViewHost : public ViewHost
{
public:
    // The view whose own commands this host runs (may be set after
    // construction; without one those commands do nothing).
    explicit StandaloneViewHost(EventHandlingOgreWidget* view = nullptr) : m_view(view) {}
    void setView(EventHandlingOgreWidget* view) { m_view = view; }

    // The commands of the view and its scene act on the view and its
    // session; the window's commands have nothing to act on here.
    void runCommand(KeyCommand command) override;

    PaintMode paintMode() const override { return m_paintMode; }
    void setPaintMode(PaintMode mode) override { m_paintMode = mode; }
    bool superFullScreen() const override { return false; }
    void rememberLock(bool locked) override { m_rememberedLock = locked; }
    void rememberMultiSelect(bool on) override { m_rememberedMultiSelect = on; }
    bool rememberedLock() const { return m_rememberedLock; }
    bool rememberedMultiSelect() const { return m_rememberedMultiSelect; }

    void showInfo(const QString& text) override;
    void showMessage(const QString& text, int kind) override;

    // No panels, drags or frame services without a window.
    ViewPanels* panels() override { return nullptr; }
    ViewDrags* drags() override { return nullptr; }
    ViewFrameServices* frameServices() override { return nullptr; }

private:
    EventHandlingOgreWidget* m_view;
    PaintMode m_paintMode = PaintMode::None;
    bool m_rememberedLock = false;
    bool m_rememberedMultiSelect = false;
};

} // namespace Zel
