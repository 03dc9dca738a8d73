// Viewpoints and the camera track of the 3D view on the demo house, driven
// by the keys a user presses.
#include "ViewFixture.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreKeyFrame.h>
#include <OgreRoot.h>
#include <OgreTimer.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

using zeltest::DemoView;

namespace {

struct Pose {
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
};

const std::vector<Pose>& poses()
{
    static const std::vector<Pose> p = {
        {Ogre::Vector3(-2.5f, 1.6f, 2.0f), Ogre::Quaternion(Ogre::Degree(-40), Ogre::Vector3::UNIT_Y)},
        {Ogre::Vector3(0.0f, 1.7f, 1.0f), Ogre::Quaternion(Ogre::Degree(10), Ogre::Vector3::UNIT_Y)},
        {Ogre::Vector3(2.0f, 1.5f, -1.0f), Ogre::Quaternion(Ogre::Degree(120), Ogre::Vector3::UNIT_Y)},
    };
    return p;
}

void place(Ogre::Camera* camera, const Pose& pose)
{
    ZelCore::setCameraPosition(camera, pose.position);
    ZelCore::setCameraOrientation(camera, pose.orientation);
}

bool at(Ogre::Camera* camera, const Pose& pose, float tolerance)
{
    return camera->getDerivedPosition().positionEquals(pose.position, tolerance)
        && camera->getDerivedOrientation().equals(pose.orientation, Ogre::Degree(2));
}

} // namespace

TEST_F(DemoView, ViewpointsRecordCycleAndDelete)
{
    openDemoHouse();
    // The demo house comes with its own viewpoint record; start from none.
    engine->getSceneLoader()->records().removeCamera("CameraViewPoint");
    for (const Pose& pose : poses()) {
        place(camera(), pose);
        pressAndRelease(Qt::Key_Return);
    }
    EXPECT_EQ(widget->viewpointCount(), 3);
    // The first recording announces itself once.
    ASSERT_EQ(commands.messages.size(), 1u);
    EXPECT_EQ(commands.messages[0], QString::fromUtf8("录制切换视点"));
    ASSERT_EQ(commands.infos.size(), 3u);
    EXPECT_EQ(commands.infos[2], QString::fromUtf8("已经录制视点 3个"));

    place(camera(), {Ogre::Vector3(9, 9, 9), Ogre::Quaternion::IDENTITY});
    for (int round = 0; round < 2; ++round)
        for (const Pose& pose : poses()) {
            pressAndRelease(Qt::Key_N);
            EXPECT_TRUE(at(camera(), pose, 1e-4f)) << camera()->getDerivedPosition();
        }

    pressAndRelease(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(widget->viewpointCount(), 0);
    const Ogre::Vector3 before = camera()->getDerivedPosition();
    pressAndRelease(Qt::Key_N);
    EXPECT_EQ(camera()->getDerivedPosition(), before) << "no viewpoint is left to go to";
}

namespace {

// Shows the track at time t: the frames' clock stands still, so the frames
// add no time of their own however slow the machine, and further frames hand
// the engine's camera the pose the first one applied.
class TrackView : public DemoView
{
protected:
    void showTrackAt(float t)
    {
        widget->setFrameClock([] { return 1000u; });
        // A state set to the time it already has is not applied again.
        widget->trackState()->setTimePosition(t + 0.5f);
        widget->trackState()->setTimePosition(t);
        for (int i = 0; i < 3; ++i)
            widget->renderFrame();
    }
};

} // namespace

TEST_F(TrackView, TrackPlaysThroughEveryRecordedPose)
{
    openDemoHouse();
    pressAndRelease(Qt::Key_B);
    EXPECT_TRUE(widget->isRecordingTrack());
    ASSERT_EQ(commands.messages.size(), 1u);
    EXPECT_TRUE(commands.messages[0].startsWith(QString::fromUtf8("清空并删除以前录制动画关键帧")));
    for (const Pose& pose : poses()) {
        place(camera(), pose);
        pressAndRelease(Qt::Key_Space);
    }
    // Keys two time units apart, in the scene record as well.
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    ASSERT_TRUE(scene->hasAnimation("CameraTrack"));
    Ogre::NodeAnimationTrack* track = scene->getAnimation("CameraTrack")->getNodeTrack(0);
    ASSERT_EQ(track->getNumKeyFrames(), 3u);
    for (unsigned short i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(track->getKeyFrame(i)->getTime(), 2.0f * i);
    const ZelCore::ZelCamera* record = nullptr;
    for (const ZelCore::ZelCamera* c : engine->getSceneLoader()->records().cameras)
        if (std::string(c->name) == "CameraTrack")
            record = c;
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->animation->keys.size(), 3u);
    EXPECT_EQ(record->animation->keys[2].translate, poses()[2].position);

    // F1 plays: the view is busy and shows the track camera.
    pressAndRelease(Qt::Key_F1);
    ASSERT_TRUE(widget->isBusy());
    EXPECT_FALSE(widget->isRecordingTrack());
    EXPECT_EQ(engine->getViewPort()->getCamera()->getName(), "CameraTrack");
    EXPECT_FLOAT_EQ(scene->getAnimation("CameraTrack")->getLength(), 4.0f);

    std::vector<float> nearest(poses().size(), 1e9f);
    for (float t = 0; t <= 4.01f; t += 0.1f) {
        showTrackAt(t);
        for (std::size_t i = 0; i < poses().size(); ++i)
            nearest[i] = std::min(nearest[i], camera()->getDerivedPosition().distance(poses()[i].position));
    }
    for (std::size_t i = 0; i < poses().size(); ++i)
        EXPECT_LT(nearest[i], 0.02f) << "pose " << i << " never reached";

    // Input is ignored while it plays; F1 stops it and hands the pose over.
    pressAndRelease(Qt::Key_P);
    EXPECT_TRUE(widget->isBusy());
    showTrackAt(2.0f);
    pressAndRelease(Qt::Key_F1);
    EXPECT_FALSE(widget->isBusy());
    EXPECT_EQ(engine->getViewPort()->getCamera(), camera());
    EXPECT_LT(camera()->getDerivedPosition().distance(poses()[1].position), 0.02f);
}

// The busy mark never outlives a track that cannot play.
TEST_F(DemoView, PlaybackWithoutTrackCameraOrAnimationLeavesTheViewUsable)
{
    openDemoHouse();
    EXPECT_FALSE(widget->startCameraAnimation(true)) << "nothing recorded";
    EXPECT_FALSE(widget->isBusy());

    pressAndRelease(Qt::Key_B);
    place(camera(), poses()[0]);
    pressAndRelease(Qt::Key_Space);
    engine->getOgreSceneManager()->destroyCamera("CameraTrack");
    EXPECT_FALSE(widget->startCameraAnimation(true)) << "track camera gone";
    EXPECT_FALSE(widget->isBusy());
    EXPECT_EQ(engine->getViewPort()->getCamera(), camera());

    // Playing, then the scene is closed under it: F1 still stops and the
    // view is usable.
    pressAndRelease(Qt::Key_B);
    pressAndRelease(Qt::Key_Space);
    ASSERT_TRUE(widget->startCameraAnimation(true));
    engine->createScene(std::string());
    widget->renderFrame();
    pressAndRelease(Qt::Key_F1);
    EXPECT_FALSE(widget->isBusy());
    EXPECT_EQ(engine->getViewPort()->getCamera(), camera());
    widget->renderFrame();
}

TEST_F(DemoView, OrbitFlightCirclesTheSceneCentre)
{
    openDemoHouse();
    ASSERT_TRUE(widget->startCameraAnimation(false));
    EXPECT_TRUE(widget->isOrbiting());
    const Ogre::Vector3 centre = widget->sceneBounds().centre;
    const float radius = camera()->getDerivedPosition().distance(centre);
    const Ogre::Vector3 start = camera()->getDerivedPosition();
    for (int i = 0; i < 20; ++i)
        widget->updateCamera(0.1f);
    EXPECT_NEAR(camera()->getDerivedPosition().distance(centre), radius, 1e-2f);
    EXPECT_GT(camera()->getDerivedPosition().distance(start), 0.1f);
    EXPECT_TRUE(camera()->getDerivedDirection().directionEquals(centre - camera()->getDerivedPosition(),
                                                                Ogre::Degree(0.5f)));
    EXPECT_FALSE(widget->stopCameraAnimation(false));
    EXPECT_FALSE(widget->isOrbiting());
}
