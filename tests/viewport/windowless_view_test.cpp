// A 3D view without a window (the view's own StandaloneViewHost, as a tool or
// the viewer has it): every key of the command table, the plain keys that
// ask the window for something, a delete and its undo and a scene load run
// with no window behind them, quietly: nothing is logged as missing, and the
// view's own switches still act.
#include "EditorSession.h"
#include "OgreLogCapture.h"
#include "ViewFixture.h"

#include "CommandKeys.h"

#include <QApplication>
#include <QTimer>

namespace {

using LogCapture = zeltest::OgreLogCapture;

class WindowlessView : public zeltest::DemoView
{
protected:
    // No host given: the view makes its own.
    std::unique_ptr<Zel::EventHandlingOgreWidget> makeWidget(Zel::SceneSession& scene, Zel::ViewHost*) override
    {
        return std::make_unique<Zel::EventHandlingOgreWidget>(scene);
    }
};

} // namespace

TEST_F(WindowlessView, EveryKeyRunsWithoutAWindowAndNothingIsMissing)
{
    LogCapture log;
    // The viewpoint keys' message boxes are closed as they come.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start();

    // A load through the session, as the open command does: its end fills
    // the light list and the recent skins, which a window-less view has not.
    zeltest::scanLocalLibrary(*engine);
    ASSERT_TRUE(session->open(QStringLiteral("Module/House/DemoHouse/DemoHouse.osm")));
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*session, widget.get()));
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    ASSERT_TRUE(scene->hasEntity("light_2")) << "the demo house's light has its marker";

    const bool collision = widget->collision();
    for (const Zel::KeyRow& row : Zel::commandKeys()) {
        SCOPED_TRACE(Zel::keySequenceOf(row).toString().toStdString());
        widget->forgetHeldKeys();
        QTest::keyPress(widget.get(), static_cast<Qt::Key>(row.key), row.modifiers);
        QTest::keyRelease(widget.get(), static_cast<Qt::Key>(row.key), row.modifiers);
        if (row.command == Zel::KeyCommand::Collision)
            EXPECT_NE(widget->collision(), collision) << "Control+K switches the view's own collision";
    }
    // The tool windows hidden and shown again, the tool panel, the web
    // viewer, super full screen left, the rotate and move tools.
    for (Qt::Key key : {Qt::Key_M, Qt::Key_M, Qt::Key_X, Qt::Key_F3, Qt::Key_Escape, Qt::Key_E, Qt::Key_Q})
        pressAndRelease(key);

    // A delete reaches the copy palette and the light list; its undo the
    // light list and the pages that show scene values.
    ZelCore::OperateObject* controller = session->controller();
    ASSERT_NE(controller, nullptr);
    controller->selection().clear();
    controller->selection().toggle(scene->getEntity("light_2"));
    pressAndRelease(Qt::Key_Delete);
    EXPECT_FALSE(scene->hasEntity("light_2"));
    pressAndRelease(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(scene->hasEntity("light_2"));
    widget->renderFrame();

    EXPECT_EQ(log.linesWith("not available yet"), std::vector<std::string>{});
}
