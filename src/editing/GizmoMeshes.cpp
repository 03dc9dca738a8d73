#include "GizmoMeshes.h"

#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>

#include <cmath>

namespace ZelCore {

namespace {

const char* const kGroup = "EditorResources";
const char* const kMaterial = "AxisGizmo_Material";

// A fan of triangles (apex, b, b+1) around a ring of `ring` vertices that
// starts at index first.
void fan(Ogre::ManualObject* object, Ogre::uint32 apex, Ogre::uint32 first, Ogre::uint32 ring)
{
    for (Ogre::uint32 b = 0; b + 1 < ring; ++b)
        object->triangle(apex, first + b, first + b + 1);
    object->triangle(apex, first + ring - 1, first);
}

// Two cones on one ring of 16 vertices of radius 0.22 at x = ringX: vertex 0
// is the apex at innerX, 1 to 16 the ring, 17 the apex at outerX; then the
// fan from vertex 0 and the fan from vertex 17.
void doubleCone(Ogre::ManualObject* object, float innerX, float ringX, float outerX)
{
    object->position(innerX, 0, 0);
    for (int k = 0; k < 16; ++k) {
        const float a = Ogre::Math::PI * static_cast<float>(k) / 8.0f;
        object->position(ringX, 0.22f * std::cos(a), 0.22f * std::sin(a));
    }
    object->position(outerX, 0, 0);
    fan(object, 0, 1, 16);
    fan(object, 17, 1, 16);
}

// A cone of base radius 0.22 whose base is centred on `base` and whose apex
// lies `length` along `axis`.
void cone(Ogre::ManualObject* object, Ogre::uint32& next, const Ogre::Vector3& base, const Ogre::Vector3& axis,
          float length)
{
    const Ogre::Vector3 dir = axis.normalisedCopy();
    const Ogre::Vector3 u = dir.perpendicular();
    const Ogre::Vector3 w = dir.crossProduct(u);
    const Ogre::uint32 apex = next;
    object->position(base + dir * length);
    const int segments = 8;
    for (int k = 0; k < segments; ++k) {
        const float a = Ogre::Math::TWO_PI * static_cast<float>(k) / segments;
        object->position(base + (u * std::cos(a) + w * std::sin(a)) * 0.22f);
    }
    fan(object, apex, apex + 1, segments);
    next += segments + 1;
}

// Replaces a mesh of that name in the gizmo group by the manual object's
// geometry, then destroys the manual object.
void toMesh(Ogre::SceneManager* sceneManager, Ogre::ManualObject* object, const std::string& meshName)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(kGroup))
        groups.createResourceGroup(kGroup, true);
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    if (meshes.resourceExists(meshName, kGroup))
        meshes.remove(meshName, kGroup);
    try {
        object->convertToMesh(meshName, kGroup);
    } catch (...) {
        sceneManager->destroyManualObject(object);
        throw;
    }
    sceneManager->destroyManualObject(object);
}

Ogre::ManualObject* freshManualObject(Ogre::SceneManager* sceneManager, const std::string& name)
{
    if (sceneManager->hasManualObject(name))
        sceneManager->destroyManualObject(name);
    return sceneManager->createManualObject(name);
}

} // namespace

std::string materialOrFallback(const std::string& name, const char* fallback)
{
    if (Ogre::MaterialManager::getSingleton().resourceExists(name,
                                                             Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME))
        return name;
    Ogre::LogManager::getSingleton().logMessage("ERROR:Material '" + name + "' not found; using " + fallback,
                                                Ogre::LML_CRITICAL);
    return fallback;
}

const char* GizmoMeshes::resourceGroup()
{
    return kGroup;
}

const char* GizmoMeshes::materialName()
{
    return kMaterial;
}

void GizmoMeshes::createMesh(Ogre::SceneManager* sceneManager, const std::string& meshName)
{
    const std::string material = materialOrFallback(kMaterial);
    Ogre::ManualObject* object = freshManualObject(sceneManager, "ZelAxisGizmoManualObject");

    // 0: the axis line.
    object->begin(material, Ogre::RenderOperation::OT_LINE_LIST);
    object->position(0, 0, 0);
    object->position(3, 0, 0);
    object->index(0);
    object->index(1);
    object->end();

    // 1: an arc of radius 3 around the axis (never shown).
    object->begin(material, Ogre::RenderOperation::OT_LINE_STRIP);
    Ogre::uint32 count = 0;
    for (int step = 3; step <= 60; ++step, ++count) {
        const float a = Ogre::Math::PI * static_cast<float>(step) / 32.0f;
        object->position(0, 3 * std::cos(a), 3 * std::sin(a));
        object->index(count);
    }
    object->end();

    // 2: the move arrow head, two cones on a ring of 16.
    object->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
    doubleCone(object, 3.15f, 2.95f, 3.75f);
    object->end();

    // 3: small cones at both ends of the arc, along it (never shown).
    object->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
    {
        const float first = Ogre::Math::PI * 3.0f / 32.0f;
        const float last = Ogre::Math::PI * 60.0f / 32.0f;
        Ogre::uint32 next = 0;
        cone(object, next, Ogre::Vector3(0, 3 * std::cos(first), 3 * std::sin(first)),
             Ogre::Vector3(0, std::sin(first), -std::cos(first)), 0.6f);
        cone(object, next, Ogre::Vector3(0, 3 * std::cos(last), 3 * std::sin(last)),
             Ogre::Vector3(0, -std::sin(last), std::cos(last)), 0.6f);
    }
    object->end();

    // 4: the rotate handle: a flat cone and a small box.
    object->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
    doubleCone(object, 2.85f, 2.85f, 3.45f);
    const float corners[4][2] = {{0.2f, 0.2f}, {0.2f, -0.2f}, {-0.2f, -0.2f}, {-0.2f, 0.2f}};
    for (float x : {3.4f, 3.5f}) {
        for (const auto& c : corners)
            object->position(x, c[0], c[1]);
    }
    const Ogre::uint32 box[12][3] = {{18, 19, 20}, {18, 20, 21}, {22, 23, 24}, {22, 24, 25},
                                     {18, 22, 25}, {18, 25, 21}, {19, 23, 24}, {19, 24, 20},
                                     {18, 22, 23}, {18, 23, 19}, {21, 20, 24}, {21, 24, 25}};
    for (const auto& t : box)
        object->triangle(t[0], t[1], t[2]);
    object->end();

    toMesh(sceneManager, object, meshName);
}

void GizmoMeshes::createPlaneMesh(Ogre::SceneManager* sceneManager, const std::string& meshName)
{
    const std::string material = materialOrFallback(kMaterial);
    Ogre::ManualObject* object = freshManualObject(sceneManager, "ZelAxisPlaneGizmoManualObject");
    object->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
    object->position(0, 1, 0);
    object->position(1, 1, 0);
    object->position(1, 0, 0);
    object->position(0, 0, 0);
    object->triangle(0, 1, 2);
    object->triangle(0, 2, 3);
    object->end();
    toMesh(sceneManager, object, meshName);
}

} // namespace ZelCore
