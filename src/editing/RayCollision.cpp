/*
 * Finds what a ray hits in the scene down to the single triangle, and builds picking, movement
 * blocking and camera height on that. OGRE's ray query supplies the candidates ordered by bounding
 * box; castRay then tests their triangles until no remaining box can be nearer. With mesh caching
 * on, triangles are kept once per mesh in its own space and the ray is moved there; otherwise they
 * are gathered in world space into one reused buffer. The queries and that buffer are shared
 * between calls, so casts on one object must not overlap.
 */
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
#include <cmath>
#include <limits>

namespace ZelCore {

// The vectors keep their memory when cleared, so refilling the same object for one entity after
// another seldom allocates. Clearing the blocks too keeps boxes of an earlier mesh from being
// applied to the next.
void MeshTriangles::clear()
{
    positions.clear();
    indices.clear();
    subMeshEnds.clear();
    blocks.clear();
    blockedIndices = 0;
}

// Puts a box around each run of kBlockTriangles consecutive triangles, so that nearestHit can skip
// a whole run with one test. Call it after positions and indices are filled; changing them
// afterwards calls for a new build.
void MeshTriangles::buildBlocks()
{
    blocks.clear();
    const std::size_t runIndices = 3 * kBlockTriangles;
    // If kBlockTriangles were 2, a run would be 6 indices, and 5 triangles (15 indices) would give
    // the runs 0 to 5, 6 to 11 and 12 to 14. The end is cut to whole triangles.
    for (std::size_t first = 0; first + 2 < indices.size(); first += runIndices) {
        const std::size_t end = std::min(first + runIndices, indices.size() - indices.size() % 3);
        // The box starts inside out. A run without a single valid index stays that way, and
        // rayMeetsBox rejects such a box at once.
        Ogre::Vector3 low(std::numeric_limits<float>::max());
        Ogre::Vector3 high(-std::numeric_limits<float>::max());
        for (std::size_t i = first; i < end; ++i) {
            if (indices[i] < positions.size()) {
                low.makeFloor(positions[indices[i]]);
                high.makeCeil(positions[indices[i]]);
            }
        }
        // The triangle test accepts points a hair outside a triangle and
        // rounds on its own: the box is widened well beyond both.
        if (low.x <= high.x) {
            const Ogre::Vector3 size = high - low;
            const float reach = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                                          std::fabs(high.y), std::fabs(high.z)});
            // A box 100 wide with coordinates up to 1000 is widened by 0.1 + 0.01 = 0.11 on every
            // side. The tiny last term keeps the margin above zero even for a single point at the
            // origin.
            const float margin = 1e-3f * std::max({size.x, size.y, size.z}) + 1e-5f * reach + 1e-30f;
            low -= Ogre::Vector3(margin);
            high += Ogre::Vector3(margin);
        }
        // Added even when the box is empty, because nearestHit finds a box by dividing the index
        // position by the run length.
        blocks.push_back(Block{low, high});
    }
    // nearestHit compares this count with the current one and ignores the boxes when they differ.
    blockedIndices = indices.size();
}

// The ends rise in order, and each holds the position just past its sub-mesh's last index. With
// the ends (6, sub-mesh 0) and (15, sub-mesh 2), position 3 gives 0, position 6 gives 2, and
// position 15 gives -1.
int MeshTriangles::subMeshAt(std::size_t indexPosition) const
{
    for (const auto& end : subMeshEnds) {
        if (end.first > indexPosition)
            return end.second;
    }
    return -1;
}

namespace {

// Whether the ray (from its origin on) meets the box, by the slab test in
// double precision. A box with low above high holds nothing.
bool rayMeetsBox(const Ogre::Ray& ray, const Ogre::Vector3& low, const Ogre::Vector3& high)
{
    // Starting at zero leaves out boxes that lie wholly behind the origin. An origin at 0 with
    // direction 2 and a slab from 4 to 10 enters at 2 and leaves at 5; the ray meets the box only
    // if the ranges of all three axes overlap.
    double enter = 0.0;
    double leave = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const double origin = ray.getOrigin()[axis];
        const double direction = ray.getDirection()[axis];
        const double lo = low[axis], hi = high[axis];
        if (lo > hi)
            return false;
        // A ray parallel to this slab does not cross its faces, so the origin alone decides.
        // Dividing here could give 0/0, which would spoil the comparisons below.
        if (direction == 0.0) {
            if (origin < lo || origin > hi)
                return false;
            continue;
        }
        double t0 = (lo - origin) / direction;
        double t1 = (hi - origin) / direction;
        // Against a negative direction the ray meets the high face first.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

} // namespace

// nearest goes in and out: a negative value means no hit so far, otherwise only a strictly closer
// hit counts. This lets castRay carry one distance through all its candidates. Without a closer
// hit both nearest and at stay unchanged and the result is false.
bool MeshTriangles::nearestHit(const Ogre::Ray& ray, bool bothFaces, float& nearest, std::size_t& at) const
{
    const std::vector<Ogre::Vector3>& v = positions;
    bool taken = false;
    const bool useBlocks = !blocks.empty() && blockedIndices == indices.size();
    const std::size_t runIndices = 3 * kBlockTriangles;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (useBlocks && i % runIndices == 0 && !rayMeetsBox(ray, blocks[i / runIndices].low, blocks[i / runIndices].high)) {
            // The loop itself adds the last 3, so the walk lands exactly on the next run: with
            // runs of 6, i goes from 6 to 9 here and then to 12.
            i += runIndices - 3;
            continue;
        }
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with an index beyond the positions is passed over, just as buildBlocks leaves
        // such an index out of its box.
        if (a >= v.size() || b >= v.size() || c >= v.size())
            continue;
        // The front side counts in every case, the back only with bothFaces. The distance is
        // measured in lengths of the ray's direction, so it is a true distance only for a
        // direction of length 1.
        const Ogre::RayTestResult hit = Ogre::Math::intersects(ray, v[a], v[b], v[c], true, bothFaces);
        if (hit.first && (nearest < 0.0f || hit.second < nearest)) {
            nearest = hit.second;
            at = i;
            taken = true;
        }
    }
    return taken;
}

// No bounds are checked here: the position must be one that nearestHit returned for these same
// triangles, as its index test is what makes the three lookups valid.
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
    // Positions stored in another form than three floats are not converted; the block is refused
    // before anything is added to out.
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
        // Scale, then rotation, then translation, as an OGRE node applies them. Scale 2 and
        // position (10, 0, 0) take the vertex (1, 0, 0) to (12, 0, 0) when there is no rotation.
        out.push_back(orientation * (local * scale) + position);
    }
    return true;
}

// Indices count from the start of their own vertex block, so each is shifted to where that block
// begins in the joined list: with 100 positions already there, index 5 becomes 105. The result is
// 32 bits wide, so 16-bit indices may grow past 65535.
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
    // The cache is keyed by address, so the name and state count are compared as well, to notice
    // another mesh at the same address or one that has been reloaded. A new entry has no indices
    // and is filled here too.
    if (cached.name != mesh->getName() || cached.state != mesh->getStateCount() || cached.triangles.indices.empty()) {
        // Hidden sub-entities are included and no transform is applied, because the entry serves
        // every entity that shows this mesh, whatever its own visibility and place.
        if (!gatherTriangles(entity, false, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE,
                             cached.triangles)) {
            // Removes the entry the lookup above may just have created; the reference cached must
            // not be used after this.
            m_localMeshes.erase(mesh);
            return nullptr;
        }
        cached.triangles.buildBlocks();
        cached.name = mesh->getName();
        cached.state = mesh->getStateCount();
    }
    return &cached.triangles;
}

// An entity not attached to a node has no place in the world, so this returns false with out
// emptied.
bool RayCollision::gatherTriangles(const Ogre::Entity* entity, bool visibleOnly, MeshTriangles& out)
{
    out.clear();
    if (!entity || !entity->getParentNode())
        return false;
    const Ogre::Node* node = entity->getParentNode();
    return gatherTriangles(entity, visibleOnly, node->_getDerivedPosition(), node->_getDerivedOrientation(),
                           node->_getDerivedScale(), out);
}

// Joins the triangles of all usable sub-meshes into one list. True means that the mesh could be
// looked at, not that it held triangles; sub-meshes that cannot be read are skipped one by one.
bool RayCollision::gatherTriangles(const Ogre::Entity* entity, bool visibleOnly, const Ogre::Vector3& position,
                                   const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, MeshTriangles& out)
{
    out.clear();
    if (!entity)
        return false;
    const Ogre::MeshPtr& mesh = entity->getMesh();
    if (!mesh)
        return false;

    // Several sub-meshes may draw from the shared vertices. These are appended once, by the first
    // sub-mesh that needs them, and the later ones reuse the same offset.
    bool sharedAdded = false;
    std::uint32_t sharedOffset = 0;
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
        const Ogre::SubMesh* sub = mesh->getSubMesh(i);
        // The joined list is read three indices at a time, which fits only plain triangle lists;
        // strips, fans, lines and points are left out.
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
        // Each sub-mesh has to add a multiple of three, or every triangle after it would mix
        // corners of its neighbours. Of 7 added indices, 6 are kept.
        const std::size_t start = out.indices.size();
        appendIndices(sub->indexData, offset, out.indices);
        // A triangle list holds whole triangles; drop a broken tail.
        out.indices.resize(out.indices.size() - (out.indices.size() - start) % 3);
        // The mesh's own number is stored beside the end, because skipped sub-meshes would make a
        // simple count wrong.
        out.subMeshEnds.emplace_back(out.indices.size(), static_cast<int>(i));
    }
    return true;
}

RayCollision::RayCollision(Ogre::SceneManager* sceneManager) : m_sceneMgr(sceneManager)
{
    if (!m_sceneMgr)
        return;
    // Only a starting value that the query's creation asks for; each cast sets its own ray before
    // it executes.
    const Ogre::Ray initial(Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_Z);
    try {
        // If creating the queries throws, the pointer that was not set stays null, and castRay and
        // worldHeightAt then report no hit and height 0.
        m_entityQuery = m_sceneMgr->createRayQuery(initial, 0xFFFFFFFF);
        m_entityQuery->setSortByDistance(true);
        m_worldQuery = m_sceneMgr->createRayQuery(initial, 0xFFFFFFFF);
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("ERROR:" + e.getDescription(), Ogre::LML_CRITICAL);
    }
}

// The queries go back to the scene manager that made them, so this object has to be destroyed
// while that manager still exists.
RayCollision::~RayCollision()
{
    if (!m_sceneMgr)
        return;
    if (m_entityQuery)
        m_sceneMgr->destroyQuery(m_entityQuery);
    if (m_worldQuery)
        m_sceneMgr->destroyQuery(m_worldQuery);
}

// Tells the nearest front-facing triangle along the ray. On a miss entity is null and the other
// outputs keep the values the caller gave them, so check the result before using them.
bool RayCollision::castRay(const Ogre::Ray& ray, Ogre::Vector3& normal, Ogre::Vector3& point,
                           Ogre::Entity*& entity, float& distance, int& subMesh, unsigned queryMask)
{
    entity = nullptr;
    if (!m_entityQuery)
        return false;
    m_entityQuery->setRay(ray);
    // The early end of the loop below depends on this sorting. The 0 puts no limit on the number
    // of results.
    m_entityQuery->setSortByDistance(true, 0);
    m_entityQuery->setQueryMask(queryMask);
    Ogre::RaySceneQueryResult& results = m_entityQuery->execute();
    if (results.empty())
        return false;

    float nearest = -1.0f;
    for (const Ogre::RaySceneQueryResultEntry& result : results) {
        // result.distance is where the ray meets the object's bounding box, and no triangle lies
        // in front of its box. After a hit at 120, a box at 110 is still tested, while one at 150
        // ends the search.
        if (nearest >= 0.0f && result.distance > nearest)
            break;
        if (!result.movable || result.movable->getMovableType() != "Entity")
            continue;
        Ogre::Entity* candidate = static_cast<Ogre::Entity*>(result.movable);
        const Ogre::Node* node = candidate->getParentNode();
        if (!node || !candidate->getMesh())
            continue;
        const Ogre::Affine3& world = node->_getFullTransform();
        // A mirrored node turns the winding of its triangles round, so a front-side test in mesh
        // space would pick the wrong faces; a node flattened to zero has no inverse. Both take the
        // world-space way below.
        if (m_cacheMeshes && world.linear().Determinant() > 0.0f) {
            // The ray in the mesh's own space; its direction keeps the world
            // length, so distances along it are world distances.
            const MeshTriangles* local = localTriangles(candidate);
            if (!local)
                continue;
            const Ogre::Affine3 inverse = world.inverse();
            // Under a scale of 2, a unit direction becomes 0.5 long in mesh space. A surface 20
            // away in the world lies 10 away there, and 10 / 0.5 gives 20 again, so nearest can be
            // compared between both ways.
            const Ogre::Ray localRay(inverse * ray.getOrigin(), inverse.linear() * ray.getDirection());
            std::size_t takenAt = 0;
            if (local->nearestHit(localRay, false, nearest, takenAt)) {
                entity = candidate;
                point = ray.getPoint(nearest);
                subMesh = local->subMeshAt(takenAt);
                const std::vector<Ogre::Vector3>& v = local->positions;
                // Computed from the corners in world space, because merely rotating a mesh-space
                // normal would tilt it wrongly under uneven scale.
                normal = Ogre::Math::calculateBasicFaceNormal(world * v[local->indices[takenAt]],
                                                              world * v[local->indices[takenAt + 1]],
                                                              world * v[local->indices[takenAt + 2]]);
            }
            continue;
        }
        // These triangles are used for this one cast, so no blocks are built and nearestHit tests
        // each of them.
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
    // The ray may cross bounding boxes without touching a triangle, which counts as a miss.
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
    // A window without width or height would lead to a division by zero in the lines below.
    if (!window || !camera || window->getWidth() == 0 || window->getHeight() == 0)
        return false;
    // OGRE expects the screen position as fractions: in a window of 800 by 600, the pixel (400,
    // 150) becomes (0.5, 0.25).
    const Ogre::Ray ray = camera->getCameraToViewportRay(x / static_cast<float>(window->getWidth()),
                                                         y / static_cast<float>(window->getHeight()));
    return castRay(ray, normal, point, entity, distance, subMesh, queryMask);
}

// For callers that do not need the normal. Give a direction of length 1 if distance is to come out
// in world units.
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
    // Length 1 makes the distance of the hit comparable with the length of the move.
    d.normalise();
    float distance = 0.0f;
    Ogre::Vector3 point;
    Ogre::Entity* entity = nullptr;
    int subMesh = -1;
    if (!castFromPoint(a, d, point, entity, distance, subMesh, queryMask))
        return false;
    // The move is blocked when its end comes within radius of the hit. With radius 40, a move of
    // 100 towards a wall 130 away is blocked (100 >= 90), while a wall 150 away lets it through
    // (100 < 110).
    return length >= distance - radius;
}

float RayCollision::worldHeightAt(float x, float z)
{
    if (!m_worldQuery)
        return 0.0f;
    // Looks straight down from a height of 9999, so world geometry above that is not found.
    // Entities do not count: only a result carrying a world fragment gives a height, and anything
    // else gives 0.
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
    // Zero is the floor when neither ray hits; a surface found below zero is raised to it further
    // down as well.
    float y = 0.0f;
    Ogre::Vector3 point;
    Ogre::Entity* entity = nullptr;
    float distance = 0.0f;
    int subMesh = -1;
    if (castFromPoint(p, Ogre::Vector3::NEGATIVE_UNIT_Y, point, entity, distance, subMesh, queryMask) && entity)
        y = point.y;
    // An OGRE camera looks along its negative z axis, so a positive offset puts this second point
    // behind it. When both rays hit, the height found here is the one kept.
    const Ogre::Vector3 behind = p + cameraOrientation(m_camera) * Ogre::Vector3(0, 0, secondRayOffset);
    if (castFromPoint(behind, Ogre::Vector3::NEGATIVE_UNIT_Y, point, entity, distance, subMesh, queryMask) && entity)
        y = point.y;
    if (y < 0.0f)
        y = 0.0f;
    // With a surface at 20, world geometry at 35 and a height offset of 160, the camera ends up at
    // 195. Only its height changes; x and z stay.
    y = std::max(y, worldHeightAt(p.x, p.z)) + m_heightOffset;
    setCameraPosition(m_camera, Ogre::Vector3(p.x, y, p.z));
}

} // namespace ZelCore
