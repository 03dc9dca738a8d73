// The house design tried as a user tries it, in the signed-in window: the
// plan opened from the menu command, a room drawn, its scale set with the
// ruler through the real length dialog, a door and a window placed, the
// house generated into the 3D scene and entered, the room deleted through
// the real question box and the house generated again.
#include "AnswerBox.h"
#include "PlanSceneDriver.h"
#include "ShellWindowFixture.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "PlanDesignCommands.h"
#include "SceneFileCommands.h"

#include "CameraPose.h"
#include "DiagramScene.h"
#include "OgreEditorSystem.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>

#include <QGraphicsView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QToolBox>

namespace {

// Types `value` into the next number dialog and confirms it.
class NumberTyper {
public:
    explicit NumberTyper(double value)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, value] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_poll.stop();
            m_label = dialog->labelText();
            dialog->setDoubleValue(value);
            dialog->accept();
        });
        m_poll.start(10);
    }
    const QString& label() const { return m_label; }

private:
    QTimer m_poll;
    QString m_label;
};

void pressDelete(QGraphicsScene& scene)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&scene, &release);
}

} // namespace

TEST(PlanTrial, DrawMeasureOpenGenerateEnterDeleteRegenerate)
{
    zeltest::ShellWindow& shell = zeltest::ShellWindow::get();
    ASSERT_TRUE(shell.startError().isEmpty()) << shell.startError().toStdString();
    Zel::OgreMainWindow* w = shell.window();
    Zel::DiagramScene* plan = w->planScene();
    ASSERT_NE(plan, nullptr);
    Ogre::SceneManager* sm = ZelCore::OgreEditorSystem::getSingleton().getOgreSceneManager();
    Ogre::Camera* camera = ZelCore::OgreEditorSystem::getSingleton().getOgreCamera();

    w->planCommands()->manualCreate();
    EXPECT_TRUE(w->ui().planView->isVisible());

    // A 300 x 200 pixel room; the ruler over its top side typed as 6000 mm
    // in the real dialog: 2 cm per pixel, a 6 m x 4 m room.
    Zel::DiagramItems* room = plantest::drawRoom(*plan, {{100, 100}, {400, 100}, {400, 300}, {100, 300}});
    ASSERT_NE(room, nullptr);
    const std::string g = room->getName().toStdString() + "_0";
    {
        NumberTyper typer(6000);
        plan->setItemType(Zel::DiagramRuler);
        plan->setMode(Zel::DiagramScene::MeasureRuler);
        plantest::click(*plan, {100, 100});
        plantest::click(*plan, {400, 100});
        ASSERT_TRUE(plantest::waitFor([&] { return plan->mode() == Zel::DiagramScene::Pan; }, 10000));
        EXPECT_EQ(typer.label(), QString::fromUtf8("请输入长度(mm):"));
    }
    EXPECT_FLOAT_EQ(plan->scale(), 0.02f);
    plantest::insertOpening(*plan, Zel::DiagramDoor, {200, 290}, {220, 299});
    plantest::insertOpening(*plan, Zel::DiagramWindow, {380, 150}, {399, 170});

    w->planCommands()->generateH();
    EXPECT_FALSE(w->ui().planView->isVisible());
    ASSERT_TRUE(sm->hasEntity(g));
    // The camera stands inside the room, between its walls, at mid height.
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    EXPECT_GT(eye.x, 100 * 0.02f);
    EXPECT_LT(eye.x, 400 * 0.02f);
    EXPECT_GT(eye.z, 100 * 0.02f);
    EXPECT_LT(eye.z, 300 * 0.02f);
    EXPECT_NEAR(eye.y, 1.4f, 0.01f);

    // Back on the plan, the room selected and Delete pressed: No keeps it,
    // Yes takes it and its house away.
    w->planCommands()->manualCreate();
    const struct {
        QMessageBox::StandardButton answer;
        bool kept;
    } answers[] = {{QMessageBox::No, true}, {QMessageBox::Yes, false}};
    for (const auto& a : answers) {
        plan->clearSelection();
        room->setSelected(true);
        const bool wasThere = plan->items().contains(room);
        ASSERT_TRUE(wasThere);
        const zeltest::Seen seen = zeltest::answerBox([&] { pressDelete(*plan); }, a.answer);
        ASSERT_TRUE(seen.found) << a.answer;
        EXPECT_EQ(sm->hasEntity(g), a.kept) << a.answer;
        // The door and window records go with the room they were placed in.
        EXPECT_EQ(plan->records().size(), a.kept ? 3u : 0u) << a.answer;
        if (a.kept) {
            EXPECT_TRUE(plan->items().contains(room));
        }
    }
    w->planCommands()->generateH();
    EXPECT_FALSE(sm->hasEntity(g));

    // The plan is left empty for the other tests (a room still there asks).
    zeltest::answerBox([&] { plan->deleteAllItems(); }, QMessageBox::Yes);
    EXPECT_TRUE(plan->records().empty());
}
