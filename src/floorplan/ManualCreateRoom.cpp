/*
 * Does plane arithmetic on raw coordinates and copies packed triangle arrays into an OGRE mesh,
 * keeping no state between calls. The mesh path runs one way: checkPackedSubMesh reads through the
 * arrays, and buildSubMesh touches the mesh once they pass, so rejected input leaves no half-built
 * sub-mesh. Buffers are filled and bound before the mesh is loaded, and OGRE's
 * HardwareBufferManager must already exist. The two line functions stand alone and handle
 * degenerate input through fixed return values.
 */
#include "ManualCreateRoom.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ZelCore {

void sideOfSegment(float x1, float y1, float x2, float y2, float px, float py, int* result)
{
    if (result == nullptr)
        return;
    // For the segment (0, 0) to (4, 4), the point (1, 3) gives 4 * 3 - 4 * 1 = 8 and the point (3,
    // 1) gives -8.
    const float cross = (x2 - x1) * py + (y1 - y2) * px + x1 * y2 - x2 * y1;
    // Converting a float outside the int range is undefined, so the limits are tested first.
    // 2147483647.0f rounds to 2^31, hence >= rather than >.
    int value;
    if (!std::isfinite(cross))
        value = -1;
    else if (cross >= 2147483647.0f)
        value = INT_MAX;
    else if (cross <= -2147483648.0f)
        value = INT_MIN;
    else
        value = static_cast<int>(cross);

    if (py < std::min(y1, y2) || py > std::max(y1, y2) || px < std::min(x1, x2) || px > std::max(x1, x2))
        value = -1;
    *result = value;
}

bool checkPackedSubMesh(const float* vertices, size_t vertexCount, const std::uint16_t* indices,
                        size_t indexCount, std::string* error)
{
    auto fail = [error](const char* why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    if (vertices == nullptr || vertexCount == 0)
        return fail("no vertices");
    if (vertexCount > 65536)
        return fail("more vertices than 16-bit indices can name");
    if (indices == nullptr || indexCount == 0)
        return fail("no indices");
    if (indexCount % 3 != 0)
        return fail("index count is not a whole number of triangles");
    // Runs after the null and count checks, which make these reads valid.
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount)
            return fail("index beyond the vertex array");
    }
    return true;
}

bool ManualCreateRoom::buildSubMesh(Ogre::MeshPtr mesh, const float* vertices, int vertexCount,
                                    const std::uint16_t* indices, int indexCount)
{
    // Negative counts must be stopped here, since as size_t they would become huge.
    if (!mesh || vertexCount <= 0 || indexCount <= 0)
        return false;
    const size_t nv = static_cast<size_t>(vertexCount);
    const size_t ni = static_cast<size_t>(indexCount);
    if (!checkPackedSubMesh(vertices, nv, indices, ni))
        return false;

    Ogre::SubMesh* sub = mesh->createSubMesh();

    // The old shared data is freed and replaced, so earlier sub-meshes that use shared vertices
    // draw from the new vertices too.
    delete mesh->sharedVertexData;
    mesh->sharedVertexData = new Ogre::VertexData();
    Ogre::VertexData* data = mesh->sharedVertexData;
    data->vertexCount = nv;
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    decl->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);

    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    Ogre::HardwareVertexBufferSharedPtr vbuf = buffers.createVertexBuffer(
        decl->getVertexSize(0), nv, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
    // The buffer size sets how much is read: 24 bytes a vertex, so 3 vertices copy 72 bytes, or 18
    // floats.
    vbuf->writeData(0, vbuf->getSizeInBytes(), vertices, true);
    data->vertexBufferBinding->setBinding(0, vbuf);

    Ogre::HardwareIndexBufferSharedPtr ibuf = buffers.createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_16BIT, ni, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
    ibuf->writeData(0, ibuf->getSizeInBytes(), indices, true);

    sub->useSharedVertices = true;
    sub->indexData->indexBuffer = ibuf;
    sub->indexData->indexStart = 0;
    sub->indexData->indexCount = ni;

    mesh->_setBounds(Ogre::AxisAlignedBox(-100, -100, -100, 100, 100, 100), true);
    // 30000 is 3 * 100 * 100, so the radius of about 173.2 reaches the corners of the unpadded
    // box.
    mesh->_setBoundingSphereRadius(Ogre::Math::Sqrt(30000.0f));
    mesh->load(false);
    return true;
}

Ogre::Vector2 ManualCreateRoom::intersectLines(float x1, float y1, float x2, float y2, float x3, float y3,
                                               float x4, float y4)
{
    const float dx1 = x2 - x1, dy1 = y2 - y1;
    const float dx2 = x4 - x3, dy2 = y4 - y3;
    if (dx1 == 0.0f && dx2 != 0.0f) {
        const float s2 = dy2 / dx2;
        return Ogre::Vector2(x1, y3 + s2 * (x1 - x3));
    }
    if (dx2 == 0.0f && dx1 != 0.0f) {
        const float s1 = dy1 / dx1;
        return Ogre::Vector2(x3, y1 + s1 * (x3 - x1));
    }
    if (dx1 != 0.0f && dx2 != 0.0f) {
        const float s1 = dy1 / dx1;
        const float s2 = dy2 / dx2;
        if (s1 != s2) {
            // Solves y1 + s1 * (x - x1) = y3 + s2 * (x - x3) for x. The lines (0, 0)-(2, 2) and
            // (0, 4)-(2, 2) have slopes 1 and -1, giving x = 4 / 2 = 2 and then y = 2.
            const float x = (y3 - y1 - (x3 * s2 - x1 * s1)) / (s1 - s2);
            return Ogre::Vector2(x, y1 + s1 * (x - x1));
        }
    }
    return Ogre::Vector2(0.0f, 0.0f);
}

}  // namespace ZelCore
