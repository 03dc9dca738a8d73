// The 3D view's viewpoints and camera track: recording poses into the scene
// model's camera records, jumping between viewpoints, playing the track and
// the orbit flight.
#include "OgreWidget.h"

#include "CameraPose.h"
#include "EngineLog.h"
#include "OgreEditorSystem.h"
#include "ViewHost.h"
#include "ZelFileAccess.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreCamera.h>
#include <OgreKeyFrame.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <cmath>

namespace Zel {

namespace {

// Both names are lookup keys. The first finds only a camera record in the scene model; the second
// names a record and also the engine's camera, node, animation and animation state. Changing one
// leaves records stored under the old name unfound.
const char* const kViewPoints = "CameraViewPoint";
const char* const kTrack = "CameraTrack";
// Starting length of a new animation. addTrackKey spaces keys 2 apart, so the key that follows
// 3000 others falls at 6000 and makes it lengthen the engine's animation to 6600.
constexpr float kRecordLength = 6000.0f;

// Null when there is no engine or no scene loader. The result points into the loader, so the
// methods here fetch it afresh on each call instead of keeping it.
ZelCore::ZelSceneInfo* sceneModel(ZelCore::OgreEditorSystem* engine)
{
    return engine && engine->getSceneLoader() ? &engine->getSceneLoader()->records() : nullptr;
}

// Linear search by exact name, in which the first match wins and null entries are skipped. A null
// model gives null, so callers can pass the result of sceneModel() unchecked.
ZelCore::ZelCamera* findCameraRecord(ZelCore::ZelSceneInfo* model, const char* name)
{
    if (!model)
        return nullptr;
    for (ZelCore::ZelCamera* record : model->cameras)
        if (record && std::string(record->name) == name)
            return record;
    return nullptr;
}

// A new camera record of the engine camera's values with an empty animation.
ZelCore::ZelCamera* appendCameraRecord(ZelCore::ZelSceneInfo* model, const char* name, Ogre::Camera* camera)
{
    ZelCore::ZelCamera* record = model->cameras.emplace_back();
    ZelCore::setName(record->name, name);
    record->fovY = camera->getFOVy().valueRadians();
    record->nearClip = camera->getNearClipDistance();
    record->farClip = camera->getFarClipDistance();
    record->position = ZelCore::cameraPosition(camera);
    record->orientation = ZelCore::cameraOrientation(camera);
    record->hasAnimation = true;
    // The animation has to exist before the first appendKey, which dereferences it without a
    // check.
    record->animation = std::make_unique<ZelCore::ZelNodeAnimation>();
    ZelCore::setName(record->animation->name, name);
    record->animation->loop = true;
    record->animation->length = kRecordLength;
    return record;
}

// Requires record->animation to be set. Keys go at the end in call order and are not sorted, so a
// caller that wants them in time order has to pass rising times.
void appendKey(ZelCore::ZelCamera* record, float time, Ogre::Camera* camera)
{
    ZelCore::ZelNodeKey key;
    key.time = time;
    key.translate = ZelCore::cameraPosition(camera);
    key.rotation = ZelCore::cameraOrientation(camera);
    key.scale = Ogre::Vector3::ZERO;
    record->animation->keys.push_back(key);
}

} // namespace

// Adds the current camera pose as one more key of a single record, which is made on first use.
// Without a camera or a scene model it does nothing.
void EventHandlingOgreWidget::recordViewPoint()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    if (!camera || !sceneModel(this->engine()))
        return;
    ZelCore::ZelCamera* record = findCameraRecord(sceneModel(this->engine()), kViewPoints);
    if (!record) {
        host().showMessage(QString::fromUtf8("录制切换视点"), 0);
        record = appendCameraRecord(sceneModel(this->engine()), kViewPoints, camera);
    }
    // A record found by name may carry no animation, and appendKey needs one.
    if (!record->animation) {
        record->animation = std::make_unique<ZelCore::ZelNodeAnimation>();
        ZelCore::setName(record->animation->name, kViewPoints);
        record->animation->loop = true;
        record->animation->length = kRecordLength;
    }
    // Each viewpoint gets time 0, because this record is a list and not a motion: nextViewPoint
    // picks keys by index, so only their order counts.
    appendKey(record, 0.0f, camera);
    ++m_viewpoints.count;
    host().showInfo(QString::fromUtf8("已经录制视点 %1个").arg(m_viewpoints.count));
}

// The cursor holds the index of the viewpoint to show next. With 3 keys the calls show 0, 1, 2,
// and the next call finds the cursor at 3 and wraps to 0. The result is 0 whether or not the
// camera moved, so it can't be used as a success flag.
int EventHandlingOgreWidget::nextViewPoint()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    ZelCore::ZelCamera* record = findCameraRecord(sceneModel(this->engine()), kViewPoints);
    if (!camera || !record || !record->animation || record->animation->keys.empty())
        return 0;
    // Checked on use rather than when keys change, so a cursor left over from a longer list can't
    // index past the end.
    if (m_viewpoints.cursor >= static_cast<int>(record->animation->keys.size()) || m_viewpoints.cursor < 0)
        m_viewpoints.cursor = 0;
    const ZelCore::ZelNodeKey& key = record->animation->keys[static_cast<std::size_t>(m_viewpoints.cursor)];
    ZelCore::setCameraPosition(camera, key.translate);
    ZelCore::setCameraOrientation(camera, key.rotation);
    ++m_viewpoints.cursor;
    return 0;
}

namespace {

// A recorded place of the camera that a file may hold: finite, turned by a
// quaternion that is one (after scaling).
bool usablePose(const Ogre::Vector3& position, Ogre::Quaternion& orientation)
{
    if (position.isNaN() || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    const Ogre::Real norm = orientation.Norm();
    // Written as a negation so that NaN is refused too, since a comparison with NaN is false. A
    // quaternion of zero length also stops here, as it can't be normalised.
    if (!(norm > 1e-6f) || !std::isfinite(norm))
        return false;
    // Changes the caller's quaternion, and only when the pose is accepted.
    orientation.normalise();
    return true;
}

} // namespace

// Tries the camera's own record first, then lets a recorded viewpoint override it, and frames the
// whole scene only if neither placed the camera.
void EventHandlingOgreWidget::placeCameraAfterLoad()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    ZelCore::ZelSceneInfo* model = sceneModel(engine);
    if (!camera || !model)
        return;
    bool placed = false;
    // A file that recorded this camera has put its node where the camera
    // stood. The camera takes that place itself and its node goes back to
    // the origin: walking, collision and the views move the camera, not
    // its node.
    if (ZelCore::ZelCamera* record = findCameraRecord(model, camera->getName().c_str())) {
        // The reset has to come before the conversions below, which go through this node's
        // transform. It happens even if the recorded pose is then refused.
        if (Ogre::SceneNode* node = camera->getParentSceneNode()) {
            node->setPosition(Ogre::Vector3::ZERO);
            node->setOrientation(Ogre::Quaternion::IDENTITY);
            node->setScale(Ogre::Vector3::UNIT_SCALE);
        }
        // A copy, because usablePose normalises its argument and the record should keep its
        // values.
        Ogre::Quaternion orientation = record->orientation;
        if (usablePose(record->position, orientation)) {
            Ogre::SceneNode* node = camera->getParentSceneNode();
            // The recorded pose is treated as a world pose. Converting it cancels whatever
            // transform the node still inherits from its parents.
            ZelCore::setCameraPosition(camera,
                                       node ? node->convertWorldToLocalPosition(record->position) : record->position);
            ZelCore::setCameraOrientation(
                    camera, node ? node->convertWorldToLocalOrientation(orientation) : orientation);
            placed = true;
        } else {
            ZelCore::logError("the scene's camera record \"" + camera->getName()
                              + "\" holds no usable place; the camera looks at the whole scene instead");
        }
    }
    // Recorded viewpoints come first, as they always have.
    const ZelCore::ZelCamera* views = findCameraRecord(model, kViewPoints);
    // These checks match the ones in nextViewPoint, whose result tells nothing; once they pass,
    // the call is sure to move the camera.
    if (views && views->animation && !views->animation->keys.empty()) {
        nextViewPoint();
        placed = true;
    }
    if (!placed)
        frameScene();
}

// Drops the whole record, so the next recordViewPoint builds a new one and its message counts from
// 1 again.
void EventHandlingOgreWidget::deleteAllViewPoints()
{
    if (ZelCore::ZelSceneInfo* model = sceneModel(this->engine()))
        model->removeCamera(kViewPoints);
    m_viewpoints.count = 0;
    host().showInfo(QString::fromUtf8("已经删除所有录制视点"));
}

// Starts an empty track in the scene model and clears the engine's copy if there is one. If there
// is none yet, addTrackKey creates it with the first key.
void EventHandlingOgreWidget::startTrackRecording()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    ZelCore::ZelSceneInfo* model = sceneModel(this->engine());
    if (!camera || !model)
        return;
    m_track.recording = true;
    host().showMessage(QString::fromUtf8("清空并删除以前录制动画关键帧，重新开始录制！ \n"
                                              "移动镜头到相应位置， 按“空格键”录制每个关键帧，\n"
                                              "按“Ctrl+S”保存场景以结束动画关键帧录制。"),
                            0);
    // The old record must go first: findCameraRecord returns the first match, so new keys would
    // otherwise join the old ones.
    model->removeCamera(kTrack);
    appendCameraRecord(sceneModel(this->engine()), kTrack, camera);
    // Look the animation up again: a scene closed since takes it along.
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    m_track.animation = scene && scene->hasAnimation(kTrack) ? scene->getAnimation(kTrack) : nullptr;
    m_track.state = scene && scene->hasAnimationState(kTrack) ? scene->getAnimationState(kTrack) : nullptr;
    if (m_track.animation) {
        // Playback shortens the animation to its last key, so the full length is restored for
        // recording.
        m_track.animation->setLength(kRecordLength);
        m_track.keyCount = 0;
        if (m_track.animation->hasNodeTrack(0))
            m_track.animation->getNodeTrack(0)->removeAllKeyFrames();
        if (m_track.state)
            m_track.state->setTimePosition(0);
    }
}

// Stores each key twice, in the engine's track for playback and in the model's record. It needs
// the record that startTrackRecording makes, or one already in the model, and otherwise does
// nothing.
void EventHandlingOgreWidget::addTrackKey()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    ZelCore::ZelCamera* record = findCameraRecord(sceneModel(this->engine()), kTrack);
    if (!camera || !scene || !record)
        return;
    if (!record->animation) {
        record->animation = std::make_unique<ZelCore::ZelNodeAnimation>();
        ZelCore::setName(record->animation->name, kTrack);
        record->animation->loop = true;
        record->animation->length = kRecordLength;
    }
    Ogre::Camera* trackCamera = nullptr;
    if (scene->hasCamera(kTrack)) {
        trackCamera = scene->getCamera(kTrack);
    } else {
        trackCamera = scene->createCamera(kTrack);
        // Starting values only: startCameraAnimation overwrites all four lens settings with those
        // of the view's camera before showing this one.
        trackCamera->setNearClipDistance(0.01f);
        trackCamera->setFarClipDistance(100);
        trackCamera->setAspectRatio(camera->getAspectRatio());
        trackCamera->setFOVy(Ogre::Degree(60));
    }
    // A new scene removes the node but keeps the camera: the node is made
    // again for it.
    Ogre::SceneNode* node = scene->hasSceneNode(kTrack) ? scene->getSceneNode(kTrack) : nullptr;
    if (!node) {
        node = scene->getRootSceneNode()->createChildSceneNode(kTrack, Ogre::Vector3::ZERO,
                                                               Ogre::Quaternion::IDENTITY);
        node->setPosition(Ogre::Vector3::ZERO);
    }
    if (trackCamera->getParentSceneNode() != node) {
        // Ogre refuses to attach an object that already has a parent, so it is detached first.
        if (trackCamera->isAttached())
            trackCamera->detachFromParent();
        node->attachObject(trackCamera);
    }

    if (scene->hasAnimation(kTrack)) {
        m_track.animation = scene->getAnimation(kTrack);
    } else {
        m_track.animation = scene->createAnimation(kTrack, kRecordLength);
        m_track.animation->setInterpolationMode(Ogre::Animation::IM_SPLINE);
    }
    Ogre::NodeAnimationTrack* track =
        m_track.animation->hasNodeTrack(0) ? m_track.animation->getNodeTrack(0) : m_track.animation->createNodeTrack(0, node);
    // An existing track may still refer to another node; playback has to move the one that carries
    // the camera.
    if (track->getAssociatedNode() != node)
        track->setAssociatedNode(node);
    // Read from the track before the new key is added, so it ends up as the index of the last key.
    // The fourth key sees 3 and gets time 6, and startCameraAnimation relies on this to set the
    // length to 2 * 3 = 6.
    m_track.keyCount = static_cast<int>(track->getNumKeyFrames());
    const float time = 2.0f * static_cast<float>(m_track.keyCount);
    // Also covers recording on after a playback: with the length cut to 6, a fifth key at time 8
    // raises it to 606.
    if (time >= m_track.animation->getLength())
        m_track.animation->setLength(m_track.animation->getLength() + 600.0f);
    Ogre::TransformKeyFrame* key = track->createNodeKeyFrame(time);
    key->setTranslate(ZelCore::cameraPosition(camera));
    key->setRotation(ZelCore::cameraOrientation(camera));
    appendKey(record, time, camera);
}

// With indoor false it starts the orbit, otherwise the recorded track. Either way recording ends,
// even if the call then returns false.
bool EventHandlingOgreWidget::startCameraAnimation(bool indoor)
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    m_track.recording = false;
    if (!camera || !scene)
        return false;
    if (!indoor) {
        m_motion.orbiting = true;
        if (!m_bounds.known())
            fitSceneBounds();
        // For a centre of (0, 0, 0) and a size of (100, 20, 100) this gives (60, 18, 60).
        const Ogre::Vector3 p = m_bounds.centre + m_bounds.size * 0.6f + Ogre::Vector3(0, 6, 0);
        // Heights are compared as whole numbers, so 18.2 and 18.9 count as equal. A camera already
        // at the orbit's height keeps its place and direction.
        if (static_cast<int>(ZelCore::cameraPosition(camera).y) != static_cast<int>(p.y)) {
            ZelCore::setCameraPosition(camera, p);
            ZelCore::lookCameraAt(camera, m_bounds.centre);
        }
        return true;
    }
    m_motion.orbiting = false;
    ZelCore::ZelCamera* record = findCameraRecord(sceneModel(this->engine()), kTrack);
    // Without the track, its animation or its camera nothing plays and the
    // view stays usable.
    if (!record || !scene->hasAnimation(kTrack) || !scene->hasCamera(kTrack) || !engine->getViewPort())
        return false;
    Ogre::Camera* trackCamera = scene->getCamera(kTrack);
    if (!trackCamera->getParentSceneNode())
        return false;
    m_track.animation = scene->getAnimation(kTrack);
    // Ends the loop at the last key instead of running on through the unused length. A count of 0
    // would give a length of zero, so the length is then left alone.
    if (m_track.keyCount != 0)
        m_track.animation->setLength(2.0f * static_cast<float>(m_track.keyCount));
    if (record->animation)
        record->animation->length = m_track.animation->getLength();
    m_track.state = scene->hasAnimationState(kTrack) ? scene->getAnimationState(kTrack)
                                                      : scene->createAnimationState(kTrack);
    // Takes over the view's lens so that switching cameras changes only the pose.
    trackCamera->setNearClipDistance(camera->getNearClipDistance());
    trackCamera->setFarClipDistance(camera->getFarClipDistance());
    trackCamera->setAspectRatio(camera->getAspectRatio());
    trackCamera->setFOVy(camera->getFOVy());
    // From here the viewport shows a camera other than the engine's own, until stopCameraAnimation
    // switches back and clears the busy state set below.
    engine->getViewPort()->setCamera(trackCamera);
    m_track.state->setEnabled(true);
    m_track.state->setLoop(true);
    m_track.playing = true;
    setBusy(true);
    return true;
}

// Stopping the orbit returns false. Stopping the track returns true once there has been a playback
// or an animation state to end.
bool EventHandlingOgreWidget::stopCameraAnimation(bool indoor)
{
    if (!indoor) {
        m_motion.orbiting = false;
        return false;
    }
    if (!m_track.state && !m_track.playing)
        return false;
    // The view is usable again whatever became of the track, its state or
    // its camera (a scene closed under the playback takes them along).
    m_track.playing = false;
    setBusy(false);
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    Ogre::Viewport* viewport = engine ? engine->getViewPort() : nullptr;
    if (!camera || !viewport)
        return true;
    Ogre::Camera* current = viewport->getCamera();
    if (current && current != camera) {
        // The track moves the node and not the camera on it, so the derived pose is what the
        // viewer sees. Copying it before the switch keeps the view where playback stopped.
        ZelCore::setCameraPosition(camera, current->getDerivedPosition());
        ZelCore::setCameraOrientation(camera, current->getDerivedOrientation());
    }
    viewport->setCamera(camera);
    return true;
}

} // namespace Zel
