/*
 * Renders the surroundings of an object into a cube texture and blends that texture as a
 * reflection over the materials of its entity. create builds the texture, one camera shared by the
 * six faces, and a texture unit per material. update then renders the faces the pacer names; such
 * a render calls back into preRenderTargetUpdate and postRenderTargetUpdate, which hide the
 * object, aim the camera and restore visibility. The texture name ties the parts together:
 * setBlend and release change a material only if its last unit shows this effect's own texture.
 */
#include "ZelEffectCubemap.h"

#include "ZelEffectSupport.h"
#include "ZelEffectsManager.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMath.h>
#include <OgreRenderTexture.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <cstdio>

namespace ZelCore {

namespace {

// A number follows this prefix, as in "ZelCubemapTex7". hasCubeUnit compares just the 13 prefix
// letters, so it also recognises the textures of other instances.
const char kCubePrefix[] = "ZelCubemapTex";

// Null when the material has no first pass or that pass has no units. create appends its unit at
// the end, so the cube unit has to stay the last one for setBlend and release to find it.
Ogre::TextureUnitState* lastUnit(Ogre::Material* material)
{
    Ogre::Pass* pass = firstPass(material);
    const size_t count = pass ? pass->getNumTextureUnitStates() : 0;
    return count ? pass->getTextureUnitState(count - 1) : nullptr;
}

// Hides every object on the node and below it, remembering what was visible.
void hideTree(Ogre::SceneNode* node, std::vector<std::pair<Ogre::MovableObject*, bool>>& hidden)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects()) {
        // The flag is saved before it is cleared, so an object that was already hidden is not
        // switched on afterwards.
        hidden.emplace_back(object, object->getVisible());
        object->setVisible(false);
    }
    // Child nodes arrive as plain nodes; the cast picks those that can carry objects and be
    // descended into.
    for (Ogre::Node* child : node->getChildren())
        if (auto* childNode = dynamic_cast<Ogre::SceneNode*>(child))
            hideTree(childNode, hidden);
}

} // namespace

// The name is built from m_number, which works because the header declares m_number before
// m_textureName and members are initialised in declaration order.
ZelEffectCubemap::ZelEffectCubemap(ZelEffectsManager* owner, Ogre::SceneManager* scene)
    : ZelEffects(owner, scene), m_number(nextCubemapNumber()),
      m_textureName(kCubePrefix + std::to_string(m_number))
{
}

ZelEffectCubemap::~ZelEffectCubemap()
{
    // Runs harmlessly after an explicit release, because release returns early once camera and
    // texture are gone.
    ZelEffectCubemap::release();
}

bool ZelEffectCubemap::hasCubeUnit(Ogre::Material* material)
{
    Ogre::TextureUnitState* unit = lastUnit(material);
    return unit && unit->getTextureName().compare(0, sizeof kCubePrefix - 1, kCubePrefix) == 0;
}

Ogre::Entity* ZelEffectCubemap::entity() const
{
    return subEntity ? subEntity->getParent() : nullptr;
}

int ZelEffectCubemap::create()
{
    // A material that already ends in a cube unit refuses the effect, so two cube maps are not
    // stacked on one surface.
    if (!subEntity || !sceneNode || hasCubeUnit(subEntity->getMaterial().get()))
        return 0;
    if (manager->getHighlightMode(subEntity, nullptr))
        return 0;
    m_texture = Ogre::TextureManager::getSingleton().createManual(
        m_textureName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_CUBE_MAP, 512, 512, 1, 0, Ogre::PF_A8R8G8B8,
        Ogre::TU_RENDERTARGET);

    // Camera names must be unique within a scene manager, hence the number in the name.
    char cameraName[64];
    std::snprintf(cameraName, sizeof cameraName, "SingleCameraCubeMap%d", m_number);
    m_camera = sceneManager->createCamera(cameraName);
    placeCamera(m_camera, sceneNode->_getDerivedPosition(), Ogre::Quaternion::IDENTITY);
    m_camera->setNearClipDistance(1.0f);
    m_camera->setAspectRatio(1.0f);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Faces 2 and 3 look straight up and straight down, where a fixed upright yaw axis would be
    // parallel to the view.
    m_camera->setFixedYawAxis(false, Ogre::Vector3::UNIT_Y);
#pragma GCC diagnostic pop
    // A 90 degree field of view with aspect ratio 1 makes the six views meet edge to edge without
    // gaps or overlap.
    m_camera->setFOVy(Ogre::Radian(Ogre::Math::HALF_PI));

    for (unsigned face = 0; face < 6; ++face) {
        Ogre::RenderTarget* target = m_texture->getBuffer(face, 0)->getRenderTarget();
        m_faceTargets[face] = target;
        // Without this OGRE would render all six faces every frame; update decides which face is
        // drawn.
        target->setAutoUpdated(false);
        // The listener receives only the render target, so its name is the way back to the face
        // number.
        m_faceOfTarget[target->getName()] = face;
        Ogre::Viewport* viewport = target->addViewport(m_camera, 0, 0, 0, 1, 1);
        viewport->setMaterialScheme("LightingOnly");
        viewport->setOverlaysEnabled(false);
        viewport->setClearEveryFrame(true);
        viewport->setBackgroundColour(Ogre::ColourValue::Black);
        target->addListener(this);
    }

    // Sub-entities may share a material. The first one adds the unit, and the hasCubeUnit test
    // then skips the material for the others.
    for (size_t i = 0; i < entity()->getNumSubEntities(); ++i) {
        Ogre::Material* material = entity()->getSubEntity(i)->getMaterial().get();
        Ogre::Pass* pass = firstPass(material);
        if (!pass || hasCubeUnit(material))
            continue;
        Ogre::TextureUnitState* unit = pass->createTextureUnitState();
        putTexture(unit, m_textureName, Ogre::TEX_TYPE_CUBE_MAP);
        unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
        unit->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_REFLECTION);
        // Manual blending gives texture * blend + current * (1 - blend): a blend of 0.3 shows 30%
        // reflection and 70% of the material's own colour.
        unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                                   Ogre::ColourValue::White, Ogre::ColourValue::White, blend);
    }
    return 1;
}

void ZelEffectCubemap::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event)
{
    m_hidden.clear();
    if (sceneNode)
        hideTree(sceneNode, m_hidden);
    // An unknown target falls back to face 4, which needs no turn.
    auto found = m_faceOfTarget.find(event.source->getName());
    const unsigned face = found == m_faceOfTarget.end() ? 4 : found->second;
    Ogre::Quaternion turn = Ogre::Quaternion::IDENTITY;
    // An unturned OGRE camera looks along -Z, which is face 4. The turns aim it at +X, -X, +Y and
    // -Y for faces 0 to 3 and at +Z for face 5; for example, -90 degrees about Y swings -Z round
    // to +X.
    switch (face) {
    case 0: turn.FromAngleAxis(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y); break;
    case 1: turn.FromAngleAxis(Ogre::Degree(90), Ogre::Vector3::UNIT_Y); break;
    case 2: turn.FromAngleAxis(Ogre::Degree(90), Ogre::Vector3::UNIT_X); break;
    case 3: turn.FromAngleAxis(Ogre::Degree(-90), Ogre::Vector3::UNIT_X); break;
    case 5: turn.FromAngleAxis(Ogre::Degree(180), Ogre::Vector3::UNIT_Y); break;
    default: break;
    }
    // The camera stands where the object is now, so it follows a moved object.
    const Ogre::Vector3 at = sceneNode ? sceneNode->_getDerivedPosition() : m_camera->getRealPosition();
    placeCamera(m_camera, at, turn);
}

void ZelEffectCubemap::postRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    // Puts back the saved flags rather than showing everything, so parts hidden before the render
    // stay hidden.
    for (auto& entry : m_hidden)
        entry.first->setVisible(entry.second);
    m_hidden.clear();
}

int ZelEffectCubemap::update(void*)
{
    if (!m_camera)
        return 1;
    for (int i = 0; i < m_facesPerUpdate; ++i) {
        const int face = m_pacer.nextFace();
        // The listener callbacks run inside this call, so the object is hidden and the shared
        // camera aimed just for this face.
        m_faceTargets[face]->update(true);
        ++m_faceRenders[face];
    }
    return 1;
}

int ZelEffectCubemap::setBlend(float value)
{
    // Stored before the entity check, so a value set early is still used when create adds its
    // units.
    blend = value;
    if (!entity())
        return 1;
    for (size_t i = 0; i < entity()->getNumSubEntities(); ++i) {
        Ogre::TextureUnitState* unit = lastUnit(entity()->getSubEntity(i)->getMaterial().get());
        if (unit && unit->getTextureName() == m_textureName)
            unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                                       Ogre::ColourValue::White, Ogre::ColourValue::White, value);
    }
    return 1;
}

int ZelEffectCubemap::release()
{
    if (!m_camera && !m_texture)
        return 1; // create made nothing
    zelLog("begin release cubeMap");
    // The listeners and face pointers go first, because the render targets belong to the texture
    // removed below.
    for (Ogre::RenderTarget* target : m_faceTargets)
        if (target)
            target->removeListener(this);
    m_faceTargets.fill(nullptr);
    m_faceOfTarget.clear();
    if (m_camera) {
        sceneManager->destroyCamera(m_camera);
        m_camera = nullptr;
    }
    if (m_texture) {
        m_texture->unload();
        Ogre::TextureManager::getSingleton().remove(m_textureName, m_texture->getGroup());
        m_texture.reset();
    }
    if (Ogre::Entity* owner = entity()) {
        for (size_t i = 0; i < owner->getNumSubEntities(); ++i) {
            Ogre::Material* material = owner->getSubEntity(i)->getMaterial().get();
            Ogre::TextureUnitState* unit = lastUnit(material);
            // The name test leaves other units alone. With a shared material the first sub-entity
            // removes the unit, and the next one no longer finds it.
            if (unit && unit->getTextureName() == m_textureName)
                firstPass(material)->removeTextureUnitState(firstPass(material)->getNumTextureUnitStates() - 1);
        }
    }
    zelLog("end release cubeMap");
    return 1;
}

} // namespace ZelCore
