// The viewer's view on the demo house: the editor's walk keys and mouse
// move the camera, N goes through the recorded viewpoints, and nothing the
// editor's view would edit or command happens.
#include "ViewFixture.h"

#include "ViewerWidget.h"

#include <QMouseEvent>

namespace {

class ViewerWalk : public zeltest::DemoView {
protected:
    std::unique_ptr<Zel::EventHandlingOgreWidget> makeWidget(Zel::SceneSession& scene, Zel::ViewHost* host) override
    {
        return std::make_unique<Velmoor::ViewerWidget>(scene, host);
    }
    void SetUp() override
    {
        DemoView::SetUp();
        if (HasFatalFailure())
            return;
        openDemoHouse();
        widget->renderFrame();
        ZelCore::setCameraPosition(camera(), Ogre::Vector3(0, 1.6f, 1));
        ZelCore::setCameraOrientation(camera(), Ogre::Quaternion::IDENTITY);
    }
    // Holds the key for two frames of half a second.
    void hold(Qt::Key key)
    {
        QTest::keyPress(widget.get(), key);
        widget->updateCamera(0.5f);
        widget->updateCamera(0.5f);
        QTest::keyRelease(widget.get(), key);
        widget->updateCamera(0.5f);
    }
};

} // namespace

TEST_F(ViewerWalk, WalkKeysMoveTheCameraAsInTheEditor)
{
    // One metre a second ahead and back; sideways the view's own step and
    // the free camera's both count, as in the editor: two.
    struct Case { Qt::Key key; Ogre::Vector3 to; };
    const Case cases[] = {
        {Qt::Key_W, Ogre::Vector3(0, 1.6f, 0)},
        {Qt::Key_S, Ogre::Vector3(0, 1.6f, 1)},
        {Qt::Key_D, Ogre::Vector3(2, 1.6f, 1)},
        {Qt::Key_A, Ogre::Vector3(0, 1.6f, 1)},
    };
    for (const Case& c : cases) {
        hold(c.key);
        EXPECT_TRUE(ZelCore::cameraPosition(camera()).positionEquals(c.to, 1e-3f))
            << c.key << ": " << ZelCore::cameraPosition(camera());
    }
}

TEST_F(ViewerWalk, RightButtonLooksAroundAndNGoesToTheViewpoints)
{
    const Ogre::Quaternion before = camera()->getDerivedOrientation();
    QTest::mousePress(widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    moveMouse(QPoint(100, 100), Qt::RightButton);
    widget->takeFrameInput();
    moveMouse(QPoint(160, 100), Qt::RightButton);
    widget->updateCamera(0.1f);
    QTest::mouseRelease(widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(160, 100));
    EXPECT_FALSE(camera()->getDerivedOrientation().equals(before, Ogre::Degree(1)));

    // The demo house records two viewpoints.
    const Ogre::Vector3 viewpoints[] = {Ogre::Vector3(-2.7f, 1.7f, 2.3f), Ogre::Vector3(-2.55f, 1.6f, -2.25f)};
    for (const Ogre::Vector3& at : viewpoints) {
        QTest::keyPress(widget.get(), Qt::Key_N);
        QTest::keyRelease(widget.get(), Qt::Key_N);
        EXPECT_TRUE(ZelCore::cameraPosition(camera()).positionEquals(at, 1e-3f)) << ZelCore::cameraPosition(camera());
    }
}

TEST_F(ViewerWalk, NothingIsSelectedEditedOrCommanded)
{
    ZelCore::OperateObject* ctl = session->controller();
    ASSERT_NE(ctl, nullptr);
    const std::size_t entities = engine->getSceneLoader()->records().entities.size();
    const EDITORTOOL tool = ctl->GetEditorTool();

    // A click on the middle of the view, where the editor picks the house.
    const QPoint middle(widget->width() / 2, widget->height() / 2);
    QTest::mouseClick(widget.get(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseDClick(widget.get(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(ctl->selection().currentEntity(), nullptr);
    EXPECT_EQ(ctl->selection().currentNode(), nullptr);

    const struct { Qt::Key key; Qt::KeyboardModifiers modifiers; } keys[] = {
        {Qt::Key_Delete, Qt::NoModifier},  {Qt::Key_Q, Qt::NoModifier},      {Qt::Key_E, Qt::NoModifier},
        {Qt::Key_S, Qt::ControlModifier},  {Qt::Key_O, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Y, Qt::AltModifier},      {Qt::Key_G, Qt::AltModifier},     {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_T, Qt::ControlModifier},  {Qt::Key_F1, Qt::NoModifier},     {Qt::Key_F5, Qt::NoModifier},
        {Qt::Key_M, Qt::NoModifier},       {Qt::Key_X, Qt::NoModifier},      {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_B, Qt::NoModifier},       {Qt::Key_T, Qt::NoModifier},
    };
    for (const auto& k : keys) {
        QTest::keyPress(widget.get(), k.key, k.modifiers);
        QTest::keyRelease(widget.get(), k.key, k.modifiers);
    }
    widget->renderFrame();
    EXPECT_TRUE(commands.calls.empty()) << commands.calls.front();
    EXPECT_EQ(engine->getSceneLoader()->records().entities.size(), entities);
    EXPECT_EQ(ctl->GetEditorTool(), tool);
    EXPECT_EQ(widget->viewpointCount(), 0);
    EXPECT_EQ(widget->cameraMode(), 0) << "the view stays the walking one";
    EXPECT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
}

TEST_F(ViewerWalk, ClosingTheViewClosesItsWindow)
{
    // The editor's view refuses to close on its own; the viewer's view is
    // the viewer's window.
    EXPECT_TRUE(widget->close());
    EXPECT_FALSE(widget->isVisible());
}
