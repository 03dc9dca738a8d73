// Triangle-exact ray casts against the entities of a scene: which entity,
// point, sub-mesh and face lie first along a ray, whether a straight move runs
// into an entity, and at which height the camera should stand. OGRE's ray
// scene query finds the candidates by bounding volume; each candidate's mesh
// is then tested triangle by triangle in world space.
#pragma once

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZelCore {

// The triangles of one entity in world space. Buffers are cleared, never
// shrunk, so a holder that is reused allocates nothing once it is big enough.
struct MeshTriangles {
    std::vector<Ogre::Vector3> positions;
    std::vector<std::uint32_t> indices;
    // For each gathered sub-mesh: end of its indices in `indices` and its
    // number in the mesh.
    std::vector<std::pair<std::size_t, int>> subMeshEnds;
    // Boxes around runs of kBlockTriangles consecutive triangles, made by
    // buildBlocks for triangles that are kept; a ray that misses a run's box
    // cannot hit one of its triangles, so nearestHit skips the run.
    struct Block {
        Ogre::Vector3 low;
        Ogre::Vector3 high;
    };
    static const std::size_t kBlockTriangles = 64;
    std::vector<Block> blocks;
    std::size_t blockedIndices = 0;  // indices.size() when the blocks were made

    void clear();
    // Makes the boxes of the triangle runs for the current triangles.
    void buildBlocks();
    // Number of the sub-mesh that holds the index position (-1 when none).
    int subMeshAt(std::size_t indexPosition) const;
    // Tests every triangle against the ray (front faces only unless
    // bothFaces). A hit nearer than `nearest` (or any hit while it is below
    // 0) becomes the new nearest, and `at` its first index position. True
    // when a triangle was taken. The result is the same with or without the
    // run boxes.
    bool nearestHit(const Ogre::Ray& ray, bool bothFaces, float& nearest, std::size_t& at) const;
    // Face normal of the triangle whose first index position is `at`.
    Ogre::Vector3 faceNormal(std::size_t at) const;
};

class RayCollision
{
public:
    explicit RayCollision(Ogre::SceneManager* sceneManager);
    virtual ~RayCollision();
    RayCollision(const RayCollision&) = delete;
    RayCollision& operator=(const RayCollision&) = delete;

    void setHeightOffset(float offset) { m_heightOffset = offset; }
    void setCamera(Ogre::Camera* camera) { m_camera = camera; }

    // Nearest front-facing triangle along the ray among the entities that
    // match the mask. On a hit: the face normal, the world point, the entity,
    // the distance along the ray and the sub-mesh number are written.
    bool castRay(const Ogre::Ray& ray, Ogre::Vector3& normal, Ogre::Vector3& point, Ogre::Entity*& entity,
                 float& distance, int& subMesh, unsigned queryMask);
    // castRay along the camera ray through the window point (x, y) in pixels.
    bool castFromScreen(Ogre::RenderWindow* window, Ogre::Camera* camera, float x, float y,
                        Ogre::Vector3& normal, Ogre::Vector3& point, Ogre::Entity*& entity, float& distance,
                        int& subMesh, unsigned queryMask);
    // castRay from origin along direction, without the normal.
    bool castFromPoint(const Ogre::Vector3& origin, const Ogre::Vector3& direction, Ogre::Vector3& point,
                       Ogre::Entity*& entity, float& distance, int& subMesh, unsigned queryMask);

    // True when a move from `from` to `to`, both lifted by heightLevel, meets
    // an entity within the move's length plus radius.
    bool collides(const Ogre::Vector3& from, const Ogre::Vector3& to, float radius, float heightLevel,
                  unsigned queryMask);
    // Height of the scene manager's world geometry at (x, z); 0 without any.
    float worldHeightAt(float x, float z);
    // Puts the camera the height offset above the surface below it (looked
    // up also secondRayOffset behind it), never below the height offset.
    void adjustCameraHeight(float secondRayOffset, unsigned queryMask);

    // The entity's mesh triangles in world space (vertices scaled, turned and
    // moved by its parent node's world transform). Only triangle-list
    // sub-meshes contribute; with visibleOnly, only visible sub-entities.
    // False when the entity has no parent node or no mesh.
    static bool gatherTriangles(const Ogre::Entity* entity, bool visibleOnly, MeshTriangles& out);
    // The same with a given transform (identity: the mesh's own space).
    static bool gatherTriangles(const Ogre::Entity* entity, bool visibleOnly, const Ogre::Vector3& position,
                                const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, MeshTriangles& out);

    // Casts test each mesh's own triangles, gathered once and kept, against
    // the ray taken into the entity's space (on, the default), or gather the
    // world triangles of every candidate anew (off; also used for mirrored
    // nodes). Both give the same hits.
    void setCacheMeshes(bool on) { m_cacheMeshes = on; }

private:
    // A mesh's triangles in its own space, as long as the mesh stays loaded.
    struct LocalMesh {
        std::string name;
        std::size_t state = 0;
        MeshTriangles triangles;
    };
    const MeshTriangles* localTriangles(const Ogre::Entity* entity);

    bool m_cacheMeshes = true;
    std::map<const Ogre::Mesh*, LocalMesh> m_localMeshes;

    Ogre::RaySceneQuery* m_entityQuery = nullptr;
    Ogre::RaySceneQuery* m_worldQuery = nullptr;
    Ogre::Camera* m_camera = nullptr;
    Ogre::SceneManager* m_sceneMgr = nullptr;
    float m_heightOffset = 0.0f;
    MeshTriangles m_triangles;
};

} // namespace ZelCore
