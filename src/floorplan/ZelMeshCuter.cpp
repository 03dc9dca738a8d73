// OGRE layer of the mesh cutter: reading a sub-mesh's buffers into plain
// arrays and writing both sides of a cut back as hardware buffers.
#include "ZelMeshCuter.h"

#include <OgreException.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreNode.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <cmath>

namespace {

// Reads one float element of every vertex; false when the buffer is too short.
template <int Count, class Out>
bool readElement(const Ogre::VertexData* data, const Ogre::VertexElement* element, std::vector<Out>& out)
{
    // The element's source picks the buffer, so positions, texture coordinates and normals may
    // each sit in a different one.
    const Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    // The vertices wanted are vertexStart up to vertexStart + vertexCount, so the buffer must
    // reach the end of that range, not merely hold vertexCount vertices.
    if (!buffer || buffer->getNumVertices() < data->vertexStart + data->vertexCount)
        return false;
    const size_t stride = buffer->getVertexSize();
    if (element->getOffset() + element->getSize() > stride)
        return false;

    // The guard unlocks on leaving the scope, also when the resize below throws.
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    const unsigned char* base = static_cast<const unsigned char*>(lock.pData) + data->vertexStart * stride;
    out.resize(data->vertexCount);
    for (size_t v = 0; v < data->vertexCount; ++v) {
        float* value = nullptr;
        // Adds the element's offset within the vertex to the address. The const_cast only
        // satisfies the parameter type; the buffer is locked read-only and nothing is written.
        element->baseVertexPointerToElement(const_cast<unsigned char*>(base + v * stride), &value);
        for (int c = 0; c < Count; ++c)
            out[v][static_cast<size_t>(c)] = value[c];
    }
    return true;
}

}  // namespace

// Reads positions, texture coordinates, normals if present, and indices into plain arrays and
// hands them to setGeometry. Returns false for input it cannot use, but throws for shared
// vertices. The material name and node transform are stored before most checks, so they change
// even when the load then fails.
bool ZelMeshCuter::loadSubMesh(Ogre::Node* node, Ogre::SubMesh* subMesh)
{
    clearGeometry();
    if (node == nullptr || subMesh == nullptr)
        return false;
    mMaterialName = subMesh->getMaterialName();
    mNodePosition = node->_getDerivedPosition();
    mNodeOrientation = node->_getDerivedOrientation();
    mNodeScale = node->_getDerivedScale();

    if (subMesh->useSharedVertices) {
        OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED, "this code doesn't work with shared vertex data",
                    "ZelMeshCuter::loadSubMesh");
    }
    const Ogre::VertexData* data = subMesh->vertexData;
    const Ogre::IndexData* indexData = subMesh->indexData;
    if (data == nullptr || indexData == nullptr)
        return false;

    const Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    const Ogre::VertexElement* position = decl->findElementBySemantic(Ogre::VES_POSITION);
    const Ogre::VertexElement* uv = decl->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 0);
    const Ogre::VertexElement* normal = decl->findElementBySemantic(Ogre::VES_NORMAL);
    if (position == nullptr || position->getType() != Ogre::VET_FLOAT3)
        return false;
    if (uv == nullptr || uv->getType() != Ogre::VET_FLOAT2)
        return false;
    // Normals may be missing, but normals in another format refuse the load instead of being
    // treated as missing.
    if (normal != nullptr && normal->getType() != Ogre::VET_FLOAT3)
        return false;

    std::vector<Ogre::Vector3> positions, normals;
    std::vector<Ogre::Vector2> uvs;
    if (!readElement<3>(data, position, positions) || !readElement<2>(data, uv, uvs))
        return false;
    if (normal != nullptr && !readElement<3>(data, normal, normals))
        return false;
    // Scale first, then rotation, then translation, giving derived (world) space. With scale 2, no
    // rotation and node position (10, 0, 0), the point (1, 0, 0) becomes (12, 0, 0).
    for (Ogre::Vector3& p : positions)
        p = mNodeOrientation * (mNodeScale * p) + mNodePosition;

    // Indices from the sub-mesh's own range of the index buffer.
    std::vector<std::uint32_t> indices;
    const Ogre::HardwareIndexBufferSharedPtr ibuf = indexData->indexBuffer;
    // Rounds down to whole triangles: 8 indices give 8 / 3 * 3 = 6, and the last two are ignored.
    const size_t count = indexData->indexCount / 3 * 3;
    if (count > 0) {
        if (!ibuf || ibuf->getNumIndexes() < indexData->indexStart + count)
            return false;
        // Both widths end up as 32-bit values in the array, so later steps need not know the
        // buffer's type.
        const bool wide = ibuf->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
        Ogre::HardwareBufferLockGuard lock(ibuf, Ogre::HardwareBuffer::HBL_READ_ONLY);
        indices.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = indexData->indexStart + i;
            indices[i] = wide ? static_cast<const std::uint32_t*>(lock.pData)[at]
                              : static_cast<const std::uint16_t*>(lock.pData)[at];
        }
    }

    if (!setGeometry(positions, uvs, normals, indices))
        return false;
    return true;
}

// Packs the vertex values of the positions and writes them from the start of the buffer. Throws
// when packing fails or the result does not fit; an empty result leaves the buffer alone.
void ZelMeshCuter::_vertex_in_hardware_buffer(const std::vector<Ogre::Vector3>& positions,
                                              const Ogre::HardwareVertexBufferSharedPtr& buffer)
{
    std::vector<float> packed;
    if (!packSideVertices(positions, packed)) {
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Iter cannot be find in map",
                    "ZelMeshCuter::_vertex_in_hardware_buffer");
    }
    const size_t bytes = packed.size() * sizeof(float);
    if (bytes == 0)
        return;
    if (bytes > buffer->getSizeInBytes()) {
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "vertex buffer too small for the side",
                    "ZelMeshCuter::_vertex_in_hardware_buffer");
    }
    buffer->writeData(0, bytes, packed.data(), true);
}

// Replaces the sub-mesh's geometry with one side of the cut. The vertex buffer is always new,
// while the index buffer is kept if it can hold the side. The old vertex binding is gone before
// the vertices are packed, so a throw there would leave the sub-mesh half changed; cut() tries the
// packing beforehand for that reason.
void ZelMeshCuter::writeSide(Ogre::SubMesh* subMesh, const CutSide& side, bool isNew)
{
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    // The sub-mesh owns these objects and deletes them itself.
    if (subMesh->vertexData == nullptr)
        subMesh->vertexData = new Ogre::VertexData();
    if (subMesh->indexData == nullptr)
        subMesh->indexData = new Ogre::IndexData();
    Ogre::VertexData* data = subMesh->vertexData;
    Ogre::IndexData* indexData = subMesh->indexData;

    // Three position floats and two texture floats take 12 + 8 = 20 bytes; a normal adds 12 for
    // 32. The element offsets below must match this layout.
    const size_t vertexSize = mHasNormals ? 32 : 20;
    const Ogre::HardwareVertexBufferSharedPtr vbuf = buffers.createVertexBuffer(
        vertexSize, side.positions.size(), Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY, false);
    // All values now sit interleaved in source 0, so bindings for further sources of the old
    // layout must go.
    data->vertexBufferBinding->unsetAllBindings();
    data->vertexBufferBinding->setBinding(0, vbuf);
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    decl->removeAllElements();
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    decl->addElement(0, 12, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    if (mHasNormals)
        decl->addElement(0, 20, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
    data->vertexCount = side.positions.size();
    data->vertexStart = 0;
    _vertex_in_hardware_buffer(side.positions, vbuf);

    // 32-bit indices whenever 16 bits cannot hold the count or the values.
    const size_t count = side.indices.size();
    // 65536 positions still fit 16 bits because the highest index is 65535; one more position
    // needs 32.
    const bool needWide = count > 65535 || side.positions.size() > 65536;
    Ogre::HardwareIndexBufferSharedPtr ibuf = indexData->indexBuffer;
    const bool create = isNew || !ibuf || indexData->indexCount < count || ibuf->getNumIndexes() < count ||
                        (needWide && ibuf->getType() != Ogre::HardwareIndexBuffer::IT_32BIT);
    if (create) {
        // At least one index is requested, so an empty side still gets a buffer.
        ibuf = buffers.createIndexBuffer(
            needWide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT,
            std::max<size_t>(count, 1), Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY, false);
        indexData->indexBuffer = ibuf;
    }
    indexData->indexStart = 0;
    indexData->indexCount = count;
    if (count == 0)
        return;
    // Asks the buffer itself and not needWide: a reused 32-bit buffer stays 32-bit even when the
    // side would fit 16.
    if (ibuf->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
        ibuf->writeData(0, count * sizeof(std::uint32_t), side.indices.data(), true);
    } else {
        std::vector<std::uint16_t> narrow(side.indices.begin(), side.indices.end());
        ibuf->writeData(0, count * sizeof(std::uint16_t), narrow.data(), true);
    }
}

// Cuts the sub-mesh by the plane: the negative side replaces its geometry, the positive side goes
// into a new sub-mesh called newName. Every false return comes before the mesh is changed.
bool ZelMeshCuter::cut(Ogre::Node* node, Ogre::SubMesh* subMesh, const Ogre::Plane& plane,
                       const std::string& newName)
{
    if (node == nullptr || subMesh == nullptr || newName.empty())
        return false;
    // A NaN normal does not count as zero length, hence the separate finite checks.
    if (plane.normal.isZeroLength() || !std::isfinite(plane.normal.x) || !std::isfinite(plane.normal.y) ||
        !std::isfinite(plane.normal.z) || !std::isfinite(plane.d))
        return false;
    if (subMesh->parent == nullptr)
        return false;
    if (!loadSubMesh(node, subMesh))
        return false;

    CutSide negative, positive;
    if (!cutGeometry(plane, negative, positive))
        return false;

    // Every position of both sides must have its vertex values before the
    // mesh is touched.
    std::vector<float> scratch;
    // Only the success of the packing matters here; writeSide packs again for the real write.
    if (!packSideVertices(negative.positions, scratch) || !packSideVertices(positive.positions, scratch)) {
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Iter cannot be find in map",
                    "ZelMeshCuter::_vertex_in_hardware_buffer");
    }

    Ogre::Mesh* mesh = subMesh->parent;
    Ogre::SubMesh* created = mesh->createSubMesh(newName);
    // A new sub-mesh starts out using the mesh's shared vertices, but this one gets its own vertex
    // data.
    created->useSharedVertices = false;
    writeSide(subMesh, negative, false);
    writeSide(created, positive, true);

    // Rebuilt only if the mesh had an edge list. It must be freed first, since buildEdgeList does
    // nothing while one is marked as built.
    if (mesh->isEdgeListBuilt()) {
        mesh->freeEdgeList();
        mesh->buildEdgeList();
    }
    return true;
}
