#include "RayCollision.h"

#include "CameraPose.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreHardwareBuffer.h>
#include <OgreHardwareIndexBuffer.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreLogManager.h>
#include <OgreMath.h>
#include <OgreMatrix3.h>
#include <OgreMatrix4.h>
#include <OgreMesh.h>
#include <OgreNode.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneQuery.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include <algorithm>

namespace ZelCore {

void MeshTriangles::clear()
{
    positions.clear();
    indices.clear();
    subMeshEnds.clear();
}

int MeshTriangles::subMeshAt(std::size_t indexPosition) const
{
    for (const auto& end : subMeshEnds) {
        if (end.first > indexPosition)
            return end.second;
    }
    return -1;
}

bool MeshTriangles::nearestHit(const Ogre::Ray& ray, bool bothFaces, float& nearest, std::size_t& at) const
{
    const std::vector<Ogre::Vector3>& v = positions;
    bool taken = false;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= v.size() || b >= v.size() || c >= v.size())
            continue;
        const Ogre::RayTestResult hit = Ogre::Math::intersects(ray, v[a], v[b], v[c], true, bothFaces);
        if (hit.first && (nearest < 0.0f || hit.second < nearest)) {
            nearest = hit.second;
            at = i;
            taken = true;
        }
    }
    return taken;
}

Ogre::Vector3 MeshTriangles::faceNormal(std::size_t at) const
{
    return Ogre::Math::calculateBasicFaceNormal(positions[indices[at]], positions[indices[at + 1]],
                                                positions[indices[at + 2]]);
}

namespace {

// Appends the world positions of a vertex data block; returns false when it
// has no readable float positions.
bool appendVertices(const Ogre::VertexData* data, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                    const Ogre::Vector3& scale, std::vector<Ogre::Vector3>& out)
{
    const Ogre::VertexElement* element =
        data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    if (!element || element->getType() != Ogre::VET_FLOAT3)
        return false;
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    if (!buffer)
        return false;
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    unsigned char* vertex = static_cast<unsigned char*>(lock.pData) + data->vertexStart * buffer->getVertexSize();
    for (std::size_t j = 0; j < data->vertexCount; ++j, vertex += buffer->getVertexSize()) {
        float* p = nullptr;
        element->baseVertexPointerToElement(vertex, &p);
        const Ogre::Vector3 local(p[0], p[1], p[2]);
        out.push_back(orientation * (local * scale) + position);
    }
    return true;
}

void appendIndices(const Ogre::IndexData* data, std::uint32_t offset, std::vector<std::uint32_t>& out)
{
    Ogre::HardwareIndexBufferSharedPtr buffer = data->indexBuffer;
    if (!buffer || data->indexCount == 0)
        return;
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    if (buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
        const std::uint32_t* index = static_cast<const std::uint32_t*>(lock.pData) + data->indexStart;
        for (std::size_t k = 0; k < data->indexCount; ++k)
            out.push_back(index[k] + offset);
    } else {
        const std::uint16_t* index = static_cast<const std::uint16_t*>(lock.pData) + data->indexStart;
        for (std::size_t k = 0; k < data->indexCount; ++k)
            out.push_back(static_cast<std::uint32_t>(index[k]) + offset);
    }
}

} // namespace

const MeshTriangles* RayCollision::localTriangles(const Ogre::Entity* entity)
{
    const Ogre::Mesh* mesh = entity->getMesh().get();
    LocalMesh& cached = m_localMeshes[mesh];
    if (cached.name != mesh->getName() || cached.state != mesh->getStateCount() || cached.triangles.indices.empty()) {
        if (!gatherTriangles(entity, false, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE,
                             cached.triangles)) {
            m_localMeshes.erase(mesh);
            return nullptr;
        }
        cached.name = mesh->getName();
        cached.state = mesh->getStateCount();
    }
    return &cached.triangles;
}

bool RayCollision::gatherTriangles(const Ogre::Entity* entity, bool visibleOnly, MeshTriangles& out)
{
    out.clear();
    if (!entity || !entity->getParentNode())
        return false;
    const Ogre::Node* node = entity->getParentNode();
    return gatherTriangles(entity, visibleOnly, node->_getDerivedPosition(), node->_getDerivedOrientation(),
                           node->_getDerivedScale(), out);
}

bool RayCollision::gatherTriangles(const Ogre::Entity* entity, bool visibleOnly, const Ogre::Vector3& position,
                                   const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, MeshTriangles& out)
{
    out.clear();
    if (!entity)
        return false;
    const Ogre::MeshPtr& mesh = entity->getMesh();
    if (!mesh)
        return false;

    bool sharedAdded = false;
    std::uint32_t sharedOffset = 0;
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
        const Ogre::SubMesh* sub = mesh->getSubMesh(i);
        if (sub->operationType != Ogre::RenderOperation::OT_TRIANGLE_LIST || !sub->indexData)
            continue;
        if (visibleOnly && i < entity->getNumSubEntities() && !entity->getSubEntity(i)->isVisible())
            continue;
        std::uint32_t offset = 0;
        if (sub->useSharedVertices) {
            if (!mesh->sharedVertexData)
                continue;
            if (!sharedAdded) {
                sharedOffset = static_cast<std::uint32_t>(out.positions.size());
                if (!appendVertices(mesh->sharedVertexData, position, orientation, scale, out.positions))
                    continue;
                sharedAdded = true;
            }
            offset = sharedOffset;
        } else {
            if (!sub->vertexData)
                continue;
            offset = static_cast<std::uint32_t>(out.positions.size());
            if (!appendVertices(sub->vertexData, position, orientation, scale, out.positions))
                continue;
        }
        const std::size_t start = out.indices.size();
        appendIndices(sub->indexData, offset, out.indices);
        // A triangle list holds whole triangles; drop a broken tail.
        out.indices.resize(out.indices.size() - (out.indices.size() - start) % 3);
        out.subMeshEnds.emplace_back(out.indices.size(), static_cast<int>(i));
    }
    return true;
}

RayCollision::RayCollision(Ogre::SceneManager* sceneManager) : m_sceneMgr(sceneManager)
{
    if (!m_sceneMgr)
        return;
    const Ogre::Ray initial(Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z);
    try {
        m_entityQuery = m_sceneMgr->createRayQuery(initial, 0xFFFFFFFF);
        m_entityQuery->setSortByDistance(true);
        m_worldQuery = m_sceneMgr->createRayQuery(initial, 0xFFFFFFFF);
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("ERROR:" + e.getDescription(), Ogre::LML_CRITICAL);
    }
}

RayCollision::~RayCollision()
{
    if (!m_sceneMgr)
        return;
    if (m_entityQuery)
        m_sceneMgr->destroyQuery(m_entityQuery);
    if (m_worldQuery)
        m_sceneMgr->destroyQuery(m_worldQuery);
}

bool RayCollision::castRay(const Ogre::Ray& ray, Ogre::Vector3& normal, Ogre::Vector3& point,
                           Ogre::Entity*& entity, float& distance, int& subMesh, unsigned queryMask)
{
    entity = nullptr;
    if (!m_entityQuery)
        return false;
    m_entityQuery->setRay(ray);
    m_entityQuery->setSortByDistance(true, 0);
    m_entityQuery->setQueryMask(queryMask);
    Ogre::RaySceneQueryResult& results = m_entityQuery->execute();
    if (results.empty())
        return false;

    float nearest = -1.0f;
    for (const Ogre::RaySceneQueryResultEntry& result : results) {
        if (nearest >= 0.0f && result.distance > nearest)
            break;
        if (!result.movable || result.movable->getMovableType() != "Entity")
            continue;
        Ogre::Entity* candidate = static_cast<Ogre::Entity*>(result.movable);
        const Ogre::Node* node = candidate->getParentNode();
        if (!node || !candidate->getMesh())
            continue;
        const Ogre::Affine3& world = node->_getFullTransform();
        if (m_cacheMeshes && world.linear().Determinant() > 0.0f) {
            // The ray in the mesh's own space; its direction keeps the world
            // length, so distances along it are world distances.
            const MeshTriangles* local = localTriangles(candidate);
            if (!local)
                continue;
            const Ogre::Affine3 inverse = world.inverse();
            const Ogre::Ray localRay(inverse * ray.getOrigin(), inverse.linear() * ray.getDirection());
            std::size_t takenAt = 0;
            if (local->nearestHit(localRay, false, nearest, takenAt)) {
                entity = candidate;
                point = ray.getPoint(nearest);
                subMesh = local->subMeshAt(takenAt);
                const std::vector<Ogre::Vector3>& v = local->positions;
                normal = Ogre::Math::calculateBasicFaceNormal(world * v[local->indices[takenAt]],
                                                              world * v[local->indices[takenAt + 1]],
                                                              world * v[local->indices[takenAt + 2]]);
            }
            continue;
        }
        if (!gatherTriangles(candidate, false, m_triangles))
            continue;

        std::size_t takenAt = 0;
        if (m_triangles.nearestHit(ray, false, nearest, takenAt)) {
            entity = candidate;
            point = ray.getPoint(nearest);
            subMesh = m_triangles.subMeshAt(takenAt);
            normal = m_triangles.faceNormal(takenAt);
        }
    }
    if (nearest < 0.0f)
        return false;
    distance = nearest;
    return true;
}

bool RayCollision::castFromScreen(Ogre::RenderWindow* window, Ogre::Camera* camera, float x, float y,
                                  Ogre::Vector3& normal, Ogre::Vector3& point, Ogre::Entity*& entity,
                                  float& distance, int& subMesh, unsigned queryMask)
{
    entity = nullptr;
    if (!window || !camera || window->getWidth() == 0 || window->getHeight() == 0)
        return false;
    const Ogre::Ray ray = camera->getCameraToViewportRay(x / static_cast<float>(window->getWidth()),
                                                         y / static_cast<float>(window->getHeight()));
    return castRay(ray, normal, point, entity, distance, subMesh, queryMask);
}

bool RayCollision::castFromPoint(const Ogre::Vector3& origin, const Ogre::Vector3& direction, Ogre::Vector3& point,
                                 Ogre::Entity*& entity, float& distance, int& subMesh, unsigned queryMask)
{
    Ogre::Vector3 normal;
    return castRay(Ogre::Ray(origin, direction), normal, point, entity, distance, subMesh, queryMask);
}

bool RayCollision::collides(const Ogre::Vector3& from, const Ogre::Vector3& to, float radius, float heightLevel,
                            unsigned queryMask)
{
    const Ogre::Vector3 lift(0, heightLevel, 0);
    const Ogre::Vector3 a = from + lift;
    Ogre::Vector3 d = (to + lift) - a;
    const float length = d.length();
    // No move, no direction to look along.
    if (length <= 0.0f)
        return false;
    d.normalise();
    float distance = 0.0f;
    Ogre::Vector3 point;
    Ogre::Entity* entity = nullptr;
    int subMesh = -1;
    if (!castFromPoint(a, d, point, entity, distance, subMesh, queryMask))
        return false;
    return length >= distance - radius;
}

float RayCollision::worldHeightAt(float x, float z)
{
    if (!m_worldQuery)
        return 0.0f;
    m_worldQuery->setRay(Ogre::Ray(Ogre::Vector3(x, 9999.0f, z), Ogre::Vector3::NEGATIVE_UNIT_Y));
    Ogre::RaySceneQueryResult& results = m_worldQuery->execute();
    if (results.empty() || !results.front().worldFragment)
        return 0.0f;
    return results.front().worldFragment->singleIntersection.y;
}

void RayCollision::adjustCameraHeight(float secondRayOffset, unsigned queryMask)
{
    if (!m_camera)
        return;
    // The camera moves itself; its node stays at the origin.
    const Ogre::Vector3 p = cameraPosition(m_camera);
    float y = 0.0f;
    Ogre::Vector3 point;
    Ogre::Entity* entity = nullptr;
    float distance = 0.0f;
    int subMesh = -1;
    if (castFromPoint(p, Ogre::Vector3::NEGATIVE_UNIT_Y, point, entity, distance, subMesh, queryMask) && entity)
        y = point.y;
    const Ogre::Vector3 behind = p + cameraOrientation(m_camera) * Ogre::Vector3(0, 0, secondRayOffset);
    if (castFromPoint(behind, Ogre::Vector3::NEGATIVE_UNIT_Y, point, entity, distance, subMesh, queryMask) && entity)
        y = point.y;
    if (y < 0.0f)
        y = 0.0f;
    y = std::max(y, worldHeightAt(p.x, p.z)) + m_heightOffset;
    setCameraPosition(m_camera, Ogre::Vector3(p.x, y, p.z));
}

} // namespace ZelCore
