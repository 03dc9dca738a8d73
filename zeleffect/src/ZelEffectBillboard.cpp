#include "ZelEffectBillboard.h"

#include "ZelMeshInfo.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

namespace ZelCore {

ZelEffectBillboard::~ZelEffectBillboard()
{
    ZelEffectBillboard::release();
}

std::string ZelEffectBillboard::setName(const Ogre::Entity* entity)
{
    return entity->getName() + "/billboard";
}

int ZelEffectBillboard::create()
{
    if (!subEntity || !sceneManager)
        return 0;
    Ogre::Entity* entity = subEntity->getParent();
    const MeshInfo quad = readMeshInfo(subEntity->getSubMesh(), Ogre::Vector3::UNIT_SCALE,
                                       Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO);
    if (quad.vertices.size() != 4) {
        // Refused, not raised: a model with a wrong quad must not end the program.
        zelLog("billboard vertex count must be 4! (was " + std::to_string(quad.vertices.size()) +
               ") Entity name: " + entity->getName());
        return 0;
    }
    const float width = quad.vertices[0].distance(quad.vertices[1]);
    const float height = quad.vertices[1].distance(quad.vertices[2]);
    const std::string name = setName(entity);
    Ogre::SceneNode* node = entity->getParentSceneNode();
    if (!node || sceneManager->hasBillboardSet(name))
        return 0;
    try {
        m_set = sceneManager->createBillboardSet(name, 20);
        m_set->setMaterialName(subEntity->getMaterialName(), Ogre::RGN_AUTODETECT);
        m_set->setDefaultDimensions(width, height);
        node->attachObject(m_set);
    } catch (const Ogre::Exception& e) {
        zelLog(e.getDescription());
        if (m_set)
            sceneManager->destroyBillboardSet(m_set);
        m_set = nullptr;
        return 0;
    }
    subEntity->setVisible(false);
    // The billboard stands where the quad was, in the node's space.
    const Ogre::Vector3 centre =
        (quad.vertices[0] + quad.vertices[1] + quad.vertices[2] + quad.vertices[3]) * 0.25f;
    m_billboard = m_set->createBillboard(centre, Ogre::ColourValue::White);
    return 1;
}

int ZelEffectBillboard_Y::create()
{
    if (!ZelEffectBillboard::create())
        return 0;
    m_set->setBillboardType(Ogre::BBT_ORIENTED_SELF);
    // An oriented billboard with a zero direction draws nothing: it turns
    // about its own up axis.
    m_billboard->mDirection = Ogre::Vector3::UNIT_Y;
    return 1;
}

int ZelEffectBillboard::release()
{
    if (!m_set)
        return 1;
    zelLog("begin release billboard");
    if (sceneManager->hasBillboardSet(m_set->getName()))
        sceneManager->destroyBillboardSet(m_set);
    m_set = nullptr;
    m_billboard = nullptr;
    // The quad comes back, so the model looks as it did before the effect.
    if (subEntity)
        subEntity->setVisible(true);
    zelLog("end release billboard");
    return 1;
}

} // namespace ZelCore
