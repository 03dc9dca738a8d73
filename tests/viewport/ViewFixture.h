// A started 3D view for the camera, input and effect tests: the engine, the
// widget under Xvfb, a command recorder in place of the main window, and the
// demo house opened as the loading thread opens it (here on the GUI thread).
#pragma once

#include "CameraPose.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "OgreWidget.h"
#include "OperateObject.h"
#include "StandaloneViewHost.h"
#include "ViewPanels.h"
#include "ViewTestSupport.h"
#include "ZelFileAccess.h"
#include "PatientWait.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zeltest {

// The window's call that runs a command the view hands to its host.
inline std::string callName(Zel::KeyCommand command)
{
    using K = Zel::KeyCommand;
    switch (command) {
    case K::OpenScene: return "openScene";
    case K::CloseScene: return "closeScene";
    case K::SaveSkin: return "saveSkin";
    case K::SaveScene: return "saveScene";
    case K::SaveAsScene: return "saveAsScene";
    case K::SaveAsModel: return "saveAsModel";
    case K::SaveSingleEffect: return "saveSingleEffect";
    case K::Quit: return "quit";
    case K::ToolSelect: return "setToolSelect";
    case K::ToolMove: return "setToolMove";
    case K::ToolRotate: return "setToolRotate";
    case K::MaterialProperties: return "setToolSelMaterial";
    case K::ToolPanel: return "setToolPanel";
    case K::Collision: return "enableCollision";
    case K::ProductProperties: return "setProperties";
    case K::GlobalSettings: return "setLightProperties";
    case K::CameraProperties: return "setCameraProperties";
    case K::LightManager: return "addLight";
    case K::HideToolWindows: return "hideToolWindows";
    case K::ShowToolWindows: return "hideToolWindows";
    case K::ToggleToolPanel: return "toggleToolPanel";
    case K::ToggleWebViewer: return "toggleWebViewer";
    case K::ToggleSuperFullScreen: return "toggleSuperFullScreen";
    case K::Screenshot: return "readyPrintScreen";
    case K::AxisSpace: return "transWorld";
    case K::IndoorPlay: return "toggleIndoorPlay";
    case K::Resources: return "setResources";
    case K::DeleteViewPoints: return "delAllView";
    case K::Undo: return "undoOperate";
    case K::Redo: return "redoOperate";
    case K::RecordViewPoint: return "recView";
    case K::RecordTrack: return "recordPlay";
    }
    return "view's own command " + std::to_string(static_cast<int>(command));
}

// Records every command the view sends out, by name, and the panel calls
// that change the light list and the copy palette; the other panel calls
// find no panel shown.
class RecordingCommands : public Zel::StandaloneViewHost, public Zel::ViewPanels
{
public:
    std::vector<std::string> calls;
    std::vector<QString> infos;
    std::vector<QString> messages;

    // Each window command by the name of the window's call that runs it.
    void runCommand(Zel::KeyCommand command) override
    {
        calls.push_back(callName(command));
        StandaloneViewHost::runCommand(command);
    }
    void showInfo(const QString& text) override { infos.push_back(text); }
    void showMessage(const QString& text, int) override { messages.push_back(text); }

    Zel::ViewPanels* panels() override { return this; }
    void fillLightTree(const std::vector<ZelCore::ZelLight*>&) override {}
    void addLightItem(const QString& name, bool, bool) override { calls.push_back("addLightItem " + name.toStdString()); }
    void deleteLightItem(const QString& name) override { calls.push_back("deleteLightItem " + name.toStdString()); }
    void fillSkins(const std::vector<std::string>&) override {}
    void showLightProperties(Ogre::Light*) override {}
    void buildObjectPage(Ogre::Entity*, int) override {}
    void clearProperties() override {}
    void showProduct(Ogre::Entity*, int) override {}
    void addMaterialToPalette(const ZelCore::ZelEntityEffect&) override {}
    void removeFromPalette(const QString& name) override { calls.push_back("removeFromPalette " + name.toStdString()); }
    bool paletteCurrent(QString&, int&) const override { return false; }
    bool propertiesShown() const override { return false; }
    Zel::PropertyPage propertiesPage() const override { return Zel::PropertyPage::None; }
    void setPropertiesTitle(const QString&) override {}
    bool productDetailShown() const override { return false; }
};

// Mean luma (0..255) of the pixels of an area, clipped to the picture.
inline double meanLuma(const QImage& image, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QRgb c = image.pixel(x, y);
            sum += 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
            ++count;
        }
    return count ? sum / count : 0;
}

// The pixel of a picture taken through the camera where a world point shows.
inline QPoint project(Ogre::Camera* camera, const QImage& image, const Ogre::Vector3& world)
{
    const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
    return QPoint(static_cast<int>((clip.x * 0.5f + 0.5f) * image.width()),
                  static_cast<int>((0.5f - clip.y * 0.5f) * image.height()));
}

class DemoView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guiApp();
        QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
        session = std::make_unique<Zel::SceneSession>(&porter);
        engine = &session->engine();
        widget = makeWidget(*session, &commands);
        commands.setView(widget.get());
        widget->resize(320, 240);
        widget->show();
        ASSERT_TRUE(zeltest::waitExposed(widget.get()));
        ASSERT_TRUE(widget->initOgre()) << widget->startError().toStdString();
    }
    void TearDown() override
    {
        widget.reset();
        session.reset();
        engine = nullptr;
    }

    // The view under test (a derived view for the programs that have one).
    virtual std::unique_ptr<Zel::EventHandlingOgreWidget> makeWidget(Zel::SceneSession& scene, Zel::ViewHost* host)
    {
        return std::make_unique<Zel::EventHandlingOgreWidget>(scene, host);
    }

    // Opens the demo house from the program folder's library.
    void openDemoHouse()
    {
        namespace fs = std::filesystem;
        scanLocalLibrary(*engine);
        const std::string scene = "Module/House/DemoHouse/DemoHouse.osm";
        ASSERT_TRUE(fs::exists(scene)) << "the demo library is built into the program folder";
        engine->setCurrentScene("DemoHouse");
        engine->createScene(scene);
        ASSERT_NE(session->controller(), nullptr);
        session->controller()->loader().loadSceneOsm();
        widget->resetInput();
        ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    }

    Ogre::Camera* camera() const { return engine->getOgreCamera(); }

    void pressAndRelease(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyPress(widget.get(), static_cast<Qt::Key>(key), modifiers);
        QTest::keyRelease(widget.get(), static_cast<Qt::Key>(key), modifiers);
    }

    // Turns the wheel over the view by delta (120 a notch away from the user).
    void turnWheel(int delta)
    {
        const int before = widget->input().wheel;
        QWheelEvent wheel(QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget.get(), &wheel);
        EXPECT_EQ(widget->input().wheel, before + delta) << "the view did not take the wheel's turn";
    }

    // Moves the mouse over the view to `at` with these buttons held.
    void moveMouse(const QPoint& at, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &move);
        EXPECT_EQ(widget->input().mouse, QPointF(at)) << "the view did not take the mouse's move";
    }

    QImage grab(int frames = 3)
    {
        for (int i = 0; i < frames; ++i)
            widget->renderFrame();
        Ogre::RenderWindow* window = engine->getOgreRenderWindow();
        QImage image(static_cast<int>(window->getWidth()), static_cast<int>(window->getHeight()),
                     QImage::Format_RGB888);
        Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGB, image.bits());
        box.rowPitch = static_cast<size_t>(image.bytesPerLine()) / 3;
        window->copyContentsToMemory(box, box);
        return image;
    }

    void saveToGallery(const QImage& image, const std::string& name)
    {
        const std::string dir = std::string(ZEL_TEST_BUILD_DIR) + "/gallery";
        std::filesystem::create_directories(dir);
        image.save(QString::fromStdString(dir + "/" + name + ".png"));
    }

    TestPorter porter;
    RecordingCommands commands;
    std::unique_ptr<Zel::SceneSession> session;
    ZelCore::OgreEditorSystem* engine = nullptr;
    std::unique_ptr<Zel::EventHandlingOgreWidget> widget;
};

// A started view with the demo house open.
class DemoHouseView : public DemoView
{
protected:
    void SetUp() override
    {
        DemoView::SetUp();
        if (!HasFatalFailure())
            openDemoHouse();
    }
};

} // namespace zeltest
