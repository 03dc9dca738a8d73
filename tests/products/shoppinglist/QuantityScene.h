// The demo house with objects of known surface added: an entity whose three
// parts show the picture wood.jpg on right triangles of areas 0.4, 2.7 and
// 10.2 (1 + 2 + 10 = 13 units) and a fourth part of area 5 without any
// texture; and resource records for the cases the count must tell apart.
#pragma once

#include "ViewFixture.h"

#include "ZelSceneRecords.h"

#include <OgreHardwareBufferManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <cmath>
#include <cstring>
#include <map>

namespace zeltest {

class QuantityScene : public DemoHouseView
{
protected:
    void SetUp() override
    {
        DemoHouseView::SetUp();
        if (HasFatalFailure())
            return;
        Ogre::TextureManager::getSingleton().createManual("wood.jpg", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 4, 4, 0,
                                                          Ogre::PF_BYTE_RGB);
        Ogre::MaterialPtr wood = Ogre::MaterialManager::getSingleton().create("QtyWood", Ogre::RGN_DEFAULT);
        wood->getTechnique(0)->getPass(0)->createTextureUnitState("wood.jpg");
        Ogre::MaterialManager::getSingleton().create("QtyPlain", Ogre::RGN_DEFAULT);

        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        Ogre::ManualObject* shape = scene->createManualObject("qty_shape");
        // Right triangles in the ground plane: legs a and b give a * b / 2.
        const struct {
            float a, b;
            const char* material;
        } parts[] = {{0.8f, 1.0f, "QtyWood"}, {2.7f, 2.0f, "QtyWood"}, {10.2f, 2.0f, "QtyWood"},
                     {5.0f, 2.0f, "QtyPlain"}};
        for (const auto& part : parts) {
            shape->begin(part.material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
            shape->position(0, 0, 0);
            shape->position(part.a, 0, 0);
            shape->position(0, 0, -part.b);
            shape->triangle(0, 1, 2);
            shape->end();
        }
        shape->convertToMesh("qty_shape.mesh");
        scene->destroyManualObject(shape);
        Ogre::Entity* entity = scene->createEntity("qty_wood", "qty_shape.mesh");
        scene->getRootSceneNode()->createChildSceneNode("qty_wood")->attachObject(entity);
        ZelCore::ZelSceneInfo& info = engine->getSceneLoader()->records();
        info.addEntity(entity);

        addResource("wood.jpg", 0);
        addResource("sofa01.zip", 2, 2);
        addResource("empty.zip", 0);
        // Its one object was deleted: the record still names it.
        addResource("gone.zip", 1, 0);
        // Inside the house package's name "DemoHouse.zip", yet another package.
        addResource("use.zip", 1, 1);
        addResource("unused.jpg", 0);
        // Counted while OGRE's context is the current one.
        handCount = areasByHand();
    }

    // A resource record naming `objects` objects, of which the first
    // `present` stand in the scene (the others were deleted since).
    void addResource(const std::string& name, int objects, int present = 0)
    {
        auto* resource = new ZelCore::ZelSingleResource;
        std::strncpy(resource->name, name.c_str(), sizeof resource->name - 1);
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        for (int i = 0; i < objects; ++i) {
            const std::string object = name + "_" + std::to_string(i + 2);
            resource->entityNames.push_back(object);
            if (i < present)
                scene->getRootSceneNode()->createChildSceneNode(object)->attachObject(
                    scene->createEntity(object, "qty_shape.mesh"));
        }
        engine->getSceneLoader()->records().resources.adopt(resource);
    }

    std::map<std::string, int> handCount;

    // Heron's formula over the triangles of one sub-entity in world space.
    static double heron(Ogre::SubEntity* sub)
    {
        Ogre::SubMesh* mesh = sub->getSubMesh();
        Ogre::VertexData* vertices = mesh->useSharedVertices ? mesh->parent->sharedVertexData : mesh->vertexData;
        const Ogre::VertexElement* element =
            vertices->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        Ogre::HardwareVertexBufferSharedPtr buffer = vertices->vertexBufferBinding->getBuffer(element->getSource());
        std::vector<Ogre::Vector3> points;
        {
            Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
            const auto* base = static_cast<const unsigned char*>(lock.pData);
            const Ogre::Affine3 toWorld = sub->getParent()->getParentSceneNode()->_getFullTransform();
            for (size_t v = 0; v < vertices->vertexCount; ++v) {
                float* p = nullptr;
                element->baseVertexPointerToElement(
                    const_cast<unsigned char*>(base + (vertices->vertexStart + v) * buffer->getVertexSize()), &p);
                points.push_back(toWorld * Ogre::Vector3(p[0], p[1], p[2]));
            }
        }
        Ogre::IndexData* indices = mesh->indexData;
        Ogre::HardwareIndexBufferSharedPtr ibuffer = indices->indexBuffer;
        std::vector<size_t> index;
        {
            Ogre::HardwareBufferLockGuard lock(ibuffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
            const bool wide = ibuffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
            for (size_t i = 0; i < indices->indexCount; ++i) {
                const size_t at = indices->indexStart + i;
                index.push_back(wide ? static_cast<const uint32_t*>(lock.pData)[at]
                                     : static_cast<const uint16_t*>(lock.pData)[at]);
            }
        }
        double total = 0;
        for (size_t i = 0; i + 2 < index.size(); i += 3) {
            const Ogre::Vector3 &p0 = points[index[i]], &p1 = points[index[i + 1]], &p2 = points[index[i + 2]];
            const double a = p0.distance(p1), b = p1.distance(p2), c = p2.distance(p0);
            const double s = (a + b + c) / 2;
            const double q = s * (s - a) * (s - b) * (s - c);
            total += q > 0 ? std::sqrt(q) : 0;
        }
        return total;
    }

    // The units a picture covers in the scene as counted by hand: every
    // sub-entity of a recorded object whose first texture is the picture,
    // its area at least 1, whole units.
    std::map<std::string, int> areasByHand() const
    {
        std::map<std::string, int> areas;
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities) {
            if (!node->entity || !scene->hasEntity(node->entity->name))
                continue;
            Ogre::Entity* entity = scene->getEntity(node->entity->name);
            for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
                Ogre::SubEntity* sub = entity->getSubEntity(i);
                Ogre::Pass* pass = sub->getTechnique()->getPass(0);
                if (sub->getMaterial()->getTechnique(0)->getPass(0)->getNumTextureUnitStates() == 0
                    || pass->getNumTextureUnitStates() == 0)
                    continue;
                double area = heron(sub);
                if (area > 0 && area < 1)
                    area = 1;
                areas[pass->getTextureUnitState(0)->getTextureName()] += static_cast<int>(area);
            }
        }
        return areas;
    }
};

} // namespace zeltest
