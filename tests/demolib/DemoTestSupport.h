// Shared pieces of the demo library tests: the installed library in the
// program folder, packages read through the zip reader, material scripts,
// meshes read back through OGRE, and temporary folders.
#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace demotest {

// The program folder the build installed the library into, with a trailing '/'.
std::string programFolder();
std::string readBytes(const std::string& path);
bool fileExists(const std::string& path);

// Every regular file below `folder`, as paths relative to it, sorted.
std::set<std::string> filesBelow(const std::string& folder);

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// One member of a package as the zip directory describes it.
struct PackageMember {
    std::string name;
    int method = -1;           // 8: deflate
    unsigned long dosDate = 0; // MS-DOS date and time of the member
    std::string content;
};

// The members of a package in their order; false when it cannot be read.
// True when the member's date is the one zeroed member information gives
// (no time of day, day of month 0): a date no real time stamp has.
bool hasNoTimeStamp(const PackageMember& member);

bool readPackage(const std::string& zipPath, std::vector<PackageMember>& members, std::string* error);

// What a material script defines: each material's name and the texture
// files its texture units name. wellFormed is false when the braces do not
// match or a material has no name.
struct MaterialScript {
    bool wellFormed = false;
    std::map<std::string, std::vector<std::string>> textures;
};
MaterialScript parseMaterialScript(const std::string& text);

// A sub-mesh as read back from a mesh file.
struct SubMeshData {
    std::string name;
    std::string material;   // empty when the material is not among those given
    bool hasNormals = false;
    bool hasUvs = false;
    std::vector<Ogre::Vector3> positions;
    std::vector<Ogre::Vector3> normals;
    std::vector<Ogre::Vector2> uvs;
    std::vector<std::uint32_t> indices;   // triangle list
};
struct MeshData {
    Ogre::AxisAlignedBox bounds;   // as stored in the file
    float radius = 0;
    std::vector<SubMeshData> subMeshes;
};

// Reads a mesh file through OGRE's mesh serializer. A sub-mesh keeps its
// material's name only when a material of that name exists, so the names
// the package's script defines are made known first. Throws on failure.
MeshData importMesh(const std::string& bytes, const std::string& meshName,
                    const std::vector<std::string>& knownMaterials);

// The box around every vertex of the mesh.
Ogre::AxisAlignedBox vertexExtent(const MeshData& mesh);

// The box around a local box turned, scaled and moved as a scene node does.
Ogre::AxisAlignedBox placedBox(const Ogre::AxisAlignedBox& local, const Ogre::Vector3& position,
                               const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);

} // namespace demotest
