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

const char* const kViewPoints = "CameraViewPoint";
const char* const kTrack = "CameraTrack";
constexpr float kRecordLength = 6000.0f;

ZelCore::ZelSceneInfo* sceneModel(ZelCore::OgreEditorSystem* engine)
{
    return engine && engine->getSceneLoader() ? &engine->getSceneLoader()->records() : nullptr;
}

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
    record->animation = std::make_unique<ZelCore::ZelNodeAnimation>();
    ZelCore::setName(record->animation->name, name);
    record->animation->loop = true;
    record->animation->length = kRecordLength;
    return record;
}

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
    if (!record->animation) {
        record->animation = std::make_unique<ZelCore::ZelNodeAnimation>();
        ZelCore::setName(record->animation->name, kViewPoints);
        record->animation->loop = true;
        record->animation->length = kRecordLength;
    }
    appendKey(record, 0.0f, camera);
    ++m_viewpointCount;
    host().showInfo(QString::fromUtf8("已经录制视点 %1个").arg(m_viewpointCount));
}

int EventHandlingOgreWidget::nextViewPoint()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    ZelCore::ZelCamera* record = findCameraRecord(sceneModel(this->engine()), kViewPoints);
    if (!camera || !record || !record->animation || record->animation->keys.empty())
        return 0;
    if (m_viewpointCursor >= static_cast<int>(record->animation->keys.size()) || m_viewpointCursor < 0)
        m_viewpointCursor = 0;
    const ZelCore::ZelNodeKey& key = record->animation->keys[static_cast<std::size_t>(m_viewpointCursor)];
    ZelCore::setCameraPosition(camera, key.translate);
    ZelCore::setCameraOrientation(camera, key.rotation);
    ++m_viewpointCursor;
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
    if (!(norm > 1e-6f) || !std::isfinite(norm))
        return false;
    orientation.normalise();
    return true;
}

} // namespace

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
        if (Ogre::SceneNode* node = camera->getParentSceneNode()) {
            node->setPosition(Ogre::Vector3::ZERO);
            node->setOrientation(Ogre::Quaternion::IDENTITY);
            node->setScale(Ogre::Vector3::UNIT_SCALE);
        }
        Ogre::Quaternion orientation = record->orientation;
        if (usablePose(record->position, orientation)) {
            Ogre::SceneNode* node = camera->getParentSceneNode();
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
    if (views && views->animation && !views->animation->keys.empty()) {
        nextViewPoint();
        placed = true;
    }
    if (!placed)
        frameScene();
}

void EventHandlingOgreWidget::deleteAllViewPoints()
{
    if (ZelCore::ZelSceneInfo* model = sceneModel(this->engine()))
        model->removeCamera(kViewPoints);
    m_viewpointCount = 0;
    host().showInfo(QString::fromUtf8("已经删除所有录制视点"));
}

void EventHandlingOgreWidget::startTrackRecording()
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    ZelCore::ZelSceneInfo* model = sceneModel(this->engine());
    if (!camera || !model)
        return;
    m_recording = true;
    host().showMessage(QString::fromUtf8("清空并删除以前录制动画关键帧，重新开始录制！ \n"
                                              "移动镜头到相应位置， 按“空格键”录制每个关键帧，\n"
                                              "按“Ctrl+S”保存场景以结束动画关键帧录制。"),
                            0);
    model->removeCamera(kTrack);
    appendCameraRecord(sceneModel(this->engine()), kTrack, camera);
    // Look the animation up again: a scene closed since takes it along.
    Ogre::SceneManager* scene = engine->getOgreSceneManager();
    m_track = scene && scene->hasAnimation(kTrack) ? scene->getAnimation(kTrack) : nullptr;
    m_trackState = scene && scene->hasAnimationState(kTrack) ? scene->getAnimationState(kTrack) : nullptr;
    if (m_track) {
        m_track->setLength(kRecordLength);
        m_trackKeyCount = 0;
        if (m_track->hasNodeTrack(0))
            m_track->getNodeTrack(0)->removeAllKeyFrames();
        if (m_trackState)
            m_trackState->setTimePosition(0);
    }
}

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
        if (trackCamera->isAttached())
            trackCamera->detachFromParent();
        node->attachObject(trackCamera);
    }

    if (scene->hasAnimation(kTrack)) {
        m_track = scene->getAnimation(kTrack);
    } else {
        m_track = scene->createAnimation(kTrack, kRecordLength);
        m_track->setInterpolationMode(Ogre::Animation::IM_SPLINE);
    }
    Ogre::NodeAnimationTrack* track =
        m_track->hasNodeTrack(0) ? m_track->getNodeTrack(0) : m_track->createNodeTrack(0, node);
    if (track->getAssociatedNode() != node)
        track->setAssociatedNode(node);
    m_trackKeyCount = static_cast<int>(track->getNumKeyFrames());
    const float time = 2.0f * static_cast<float>(m_trackKeyCount);
    if (time >= m_track->getLength())
        m_track->setLength(m_track->getLength() + 600.0f);
    Ogre::TransformKeyFrame* key = track->createNodeKeyFrame(time);
    key->setTranslate(ZelCore::cameraPosition(camera));
    key->setRotation(ZelCore::cameraOrientation(camera));
    appendKey(record, time, camera);
}

bool EventHandlingOgreWidget::startCameraAnimation(bool indoor)
{
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    Ogre::SceneManager* scene = engine ? engine->getOgreSceneManager() : nullptr;
    m_recording = false;
    if (!camera || !scene)
        return false;
    if (!indoor) {
        m_orbiting = true;
        if (m_sceneSize == Ogre::Vector3::ZERO)
            fitSceneBounds();
        const Ogre::Vector3 p = m_sceneCentre + m_sceneSize * 0.6f + Ogre::Vector3(0, 6, 0);
        if (static_cast<int>(ZelCore::cameraPosition(camera).y) != static_cast<int>(p.y)) {
            ZelCore::setCameraPosition(camera, p);
            ZelCore::lookCameraAt(camera, m_sceneCentre);
        }
        return true;
    }
    m_orbiting = false;
    ZelCore::ZelCamera* record = findCameraRecord(sceneModel(this->engine()), kTrack);
    // Without the track, its animation or its camera nothing plays and the
    // view stays usable.
    if (!record || !scene->hasAnimation(kTrack) || !scene->hasCamera(kTrack) || !engine->getViewPort())
        return false;
    Ogre::Camera* trackCamera = scene->getCamera(kTrack);
    if (!trackCamera->getParentSceneNode())
        return false;
    m_track = scene->getAnimation(kTrack);
    if (m_trackKeyCount != 0)
        m_track->setLength(2.0f * static_cast<float>(m_trackKeyCount));
    if (record->animation)
        record->animation->length = m_track->getLength();
    m_trackState = scene->hasAnimationState(kTrack) ? scene->getAnimationState(kTrack)
                                                      : scene->createAnimationState(kTrack);
    trackCamera->setNearClipDistance(camera->getNearClipDistance());
    trackCamera->setFarClipDistance(camera->getFarClipDistance());
    trackCamera->setAspectRatio(camera->getAspectRatio());
    trackCamera->setFOVy(camera->getFOVy());
    engine->getViewPort()->setCamera(trackCamera);
    m_trackState->setEnabled(true);
    m_trackState->setLoop(true);
    m_trackPlaying = true;
    setBusy(true);
    return true;
}

bool EventHandlingOgreWidget::stopCameraAnimation(bool indoor)
{
    if (!indoor) {
        m_orbiting = false;
        return false;
    }
    if (!m_trackState && !m_trackPlaying)
        return false;
    // The view is usable again whatever became of the track, its state or
    // its camera (a scene closed under the playback takes them along).
    m_trackPlaying = false;
    setBusy(false);
    ZelCore::OgreEditorSystem* engine = this->engine();
    Ogre::Camera* camera = engine ? engine->getOgreCamera() : nullptr;
    Ogre::Viewport* viewport = engine ? engine->getViewPort() : nullptr;
    if (!camera || !viewport)
        return true;
    Ogre::Camera* current = viewport->getCamera();
    if (current && current != camera) {
        ZelCore::setCameraPosition(camera, current->getDerivedPosition());
        ZelCore::setCameraOrientation(camera, current->getDerivedOrientation());
    }
    viewport->setCamera(camera);
    return true;
}

bool EventHandlingOgreWidget::isTrackPlaying() const
{
    return m_trackPlaying;
}

} // namespace Zel
