// Geometry of the demo library's models: triangle lists built from boxes,
// cylinders and quads, one part per material, written as OGRE binary meshes.
#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreVector.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ZelDemo {

struct MeshVertex {
    Ogre::Vector3 position;
    Ogre::Vector3 normal;
    Ogre::Vector2 uv;
};

// One sub-mesh: its name, its material and a triangle list whose triangles
// are counter-clockwise seen from the side their normals point to.
struct MeshPart {
    std::string name;
    std::string material;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// A rectangle of texture space that every face of a box shows whole.
struct UvRect {
    float u0, v0, u1, v1;
};

class MeshBuilder {
public:
    // The part of that name, made on first use with that material.
    MeshPart& part(const std::string& name, const std::string& material);
    const std::vector<MeshPart>& parts() const { return m_parts; }
    // The box around every vertex; null when there is none.
    Ogre::AxisAlignedBox bounds() const;

private:
    std::vector<MeshPart> m_parts;
};

// Appends a flat quad; the corners go round its edge in either direction and
// are ordered so that the quad faces `normal`.
void addQuad(MeshPart& part, const std::array<Ogre::Vector3, 4>& corners, const Ogre::Vector3& normal,
             const std::array<Ogre::Vector2, 4>& uvs);

// An axis-aligned box with its six faces outwards. Texture coordinates are
// the face's size in metres times `repeatsPerMetre`.
void addBox(MeshPart& part, const Ogre::Vector3& min, const Ogre::Vector3& max, float repeatsPerMetre);
// The same, each face showing the given rectangle of the texture.
void addBox(MeshPart& part, const Ogre::Vector3& min, const Ogre::Vector3& max, const UvRect& rect);

// A cylinder standing on `base` (the centre of its bottom), its side smooth,
// with flat caps when `caps` is set.
void addCylinder(MeshPart& part, const Ogre::Vector3& base, float radius, float height, int segments,
                 bool caps, float repeatsPerMetre);

// The open side of a cone frustum standing on `base`, radius `bottomRadius`
// at the base and `topRadius` at `height`; with `inside` its inner face too.
void addConeShell(MeshPart& part, const Ogre::Vector3& base, float bottomRadius, float topRadius,
                  float height, int segments, bool inside, float repeatsPerMetre);

// Writes the parts as an OGRE binary mesh (positions, normals and one set of
// texture coordinates, 16-bit indices, one named sub-mesh per part). Needs
// an OgreSession; throws Ogre::Exception or std::runtime_error on failure.
std::string meshFileBytes(const MeshBuilder& mesh, const std::string& meshName);

} // namespace ZelDemo
