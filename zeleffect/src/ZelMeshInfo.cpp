/*
 * Copies a sub-mesh's positions, a normal and triangle indices out of OGRE's hardware buffers into
 * a plain MeshInfo, and sums triangle areas from such a copy. The sub-entity overload finds the
 * placement and hands over to the sub-mesh overload, which reads vertices before indices. Data
 * that can't be read leaves its part of the result empty, so callers may get vertices without
 * indices. The area sum works on the copy alone and locks no buffer.
 */
#include "ZelMeshInfo.h"

#include <OgreEntity.h>
#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include <cmath>
#include <cstring>

namespace ZelCore {

namespace {

// Reads one three-float element of every vertex.
std::vector<Ogre::Vector3> readElement(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic)
{
    std::vector<Ogre::Vector3> values;
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic);
    // The loop below copies three floats per vertex, so an element stored in another format gives
    // an empty list instead of misread bytes.
    if (!element || element->getType() != Ogre::VET_FLOAT3)
        return values;
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    if (!buffer)
        return values;
    values.reserve(data->vertexCount);
    // The lock starts at vertexStart, so entry 0 of the result is the first vertex of this range,
    // not of the whole buffer.
    const unsigned char* base = static_cast<const unsigned char*>(
        buffer->lock(data->vertexStart * buffer->getVertexSize(), data->vertexCount * buffer->getVertexSize(),
                     Ogre::HardwareBuffer::HBL_READ_ONLY));
    for (size_t i = 0; i < data->vertexCount; ++i) {
        float xyz[3];
        // Vertices may interleave several elements: the stride is the full vertex size and the
        // element's offset picks the field inside it.
        std::memcpy(xyz, base + i * buffer->getVertexSize() + element->getOffset(), sizeof(xyz));
        values.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    buffer->unlock();
    return values;
}

} // namespace

MeshInfo readMeshInfo(const Ogre::SubMesh* subMesh, const Ogre::Vector3& scale,
                      const Ogre::Quaternion& orientation, const Ogre::Vector3& position)
{
    MeshInfo info;
    if (!subMesh)
        return info;
    const Ogre::VertexData* data = subMesh->useSharedVertices ? subMesh->parent->sharedVertexData
                                                              : subMesh->vertexData;
    if (!data)
        return info;

    // Scale comes first, along the mesh's own axes, then rotation, then translation; another order
    // would move the vertices elsewhere.
    for (const Ogre::Vector3& p : readElement(data, Ogre::VES_POSITION))
        info.vertices.push_back(orientation * (p * scale) + position);
    for (const Ogre::Vector3& n : readElement(data, Ogre::VES_NORMAL)) {
        const Ogre::Vector3 rotated = orientation * n;
        if (rotated != Ogre::Vector3::ZERO) {
            info.normal = rotated;
            break;
        }
    }

    const Ogre::IndexData* indexData = subMesh->indexData;
    if (!indexData || !indexData->indexBuffer || indexData->indexCount == 0)
        return info;
    // Integer division drops an incomplete last triangle: 8 indices give 8 / 3 * 3 = 6.
    const size_t count = indexData->indexCount / 3 * 3;
    Ogre::HardwareIndexBufferSharedPtr buffer = indexData->indexBuffer;
    const bool wide = buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
    const size_t size = buffer->getIndexSize();
    const unsigned char* base = static_cast<const unsigned char*>(
        buffer->lock(indexData->indexStart * size, count * size, Ogre::HardwareBuffer::HBL_READ_ONLY));
    info.indices.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (wide) {
            std::uint32_t v;
            std::memcpy(&v, base + i * 4, 4);
            info.indices.push_back(v);
        } else {
            std::uint16_t v;
            std::memcpy(&v, base + i * 2, 2);
            info.indices.push_back(v);
        }
    }
    buffer->unlock();
    return info;
}

MeshInfo readMeshInfo(Ogre::SubEntity* sub)
{
    if (!sub)
        return MeshInfo();
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    // The derived values include the transforms of the node's ancestors, which places the vertices
    // in world space.
    if (Ogre::SceneNode* node = sub->getParent()->getParentSceneNode()) {
        scale = node->_getDerivedScale();
        orientation = node->_getDerivedOrientation();
        position = node->_getDerivedPosition();
    }
    return readMeshInfo(sub->getSubMesh(), scale, orientation, position);
}

double heronArea(const MeshInfo& info)
{
    if (info.indices.size() % 3 != 0)
        return 0.0;
    double total = 0.0;
    for (size_t i = 0; i + 2 < info.indices.size(); i += 3) {
        const std::uint32_t ia = info.indices[i], ib = info.indices[i + 1], ic = info.indices[i + 2];
        if (ia >= info.vertices.size() || ib >= info.vertices.size() || ic >= info.vertices.size())
            continue; // an index outside the vertex data names no triangle
        const Ogre::Vector3& p0 = info.vertices[ia];
        const Ogre::Vector3& p1 = info.vertices[ib];
        const Ogre::Vector3& p2 = info.vertices[ic];
        const float a = p0.distance(p1), b = p1.distance(p2), c = p2.distance(p0);
        if (std::fabs(a) < 0.001f || std::fabs(b) < 0.001f || std::fabs(c) < 0.001f)
            continue;
        // Half the perimeter: sides 3, 4 and 5 give s = 6, product 6 * 3 * 2 * 1 = 36 and area 6.
        const float s = (a + b + c) / 2.0f;
        const float product = s * (s - a) * (s - b) * (s - c);
        // For nearly collinear corners, rounding can push the product below zero; its square root
        // would be NaN and spoil the whole total.
        total += product > 0.0f ? std::sqrt(product) : 0.0f;
    }
    return total;
}

} // namespace ZelCore
