// The thin OGRE layers (quad indices on a manual object, the mesh builder,
// the mesh cutter's buffer reading and writing), run without a window: an
// OGRE root without render system and OGRE's in-memory buffer manager.
#include "ManualCreateRoom.h"
#include "MeshFixtures.h"
#include "PlanGeometry.h"
#include "ZelMeshCuter.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Ogre::Vector2;
using Ogre::Vector3;

// Fixture for the tests that need live OGRE singletons. Each test gets its own log manager, root,
// buffer manager and scene manager, so mesh names and scene nodes of one test cannot clash with
// those of another.
class OgreLayer : public ::testing::Test
{
protected:
    // The order matters. The log manager comes first because the root creates one of its own when
    // it finds none. The buffer manager has to exist before a test creates a mesh, since vertex
    // declarations and buffers are obtained from it.
    void SetUp() override
    {
        mLogs.reset(new Ogre::LogManager());
        // Default log, no debugger output, file output suppressed: despite the file name, nothing
        // is written to disk.
        mLogs->createLog("floorplan_tests.log", true, false, true);
        mRoot.reset(new Ogre::Root("", "", ""));
        mBuffers.reset(new Ogre::DefaultHardwareBufferManager());
        // Creates the built-in materials, among them the "BaseWhite" that the tests refer to by
        // name.
        Ogre::MaterialManager::getSingleton().initialise();
        mScene = mRoot->createSceneManager();
    }

    // Takes things down while what they depend on still lives: the scene manager while the root
    // exists, the meshes while the buffer manager that made their buffers exists, and the log
    // manager last, because the others may log as they go.
    void TearDown() override
    {
        mRoot->destroySceneManager(mScene);
        Ogre::MeshManager::getSingleton().removeAll();
        mRoot.reset();
        mBuffers.reset();
        mLogs.reset();
    }

    // Loaded at once (a manual mesh without loader loads empty), so that
    // unloading it at tear-down frees the sub-meshes the tests add.
    Ogre::MeshPtr newMesh(const char* name)
    {
        // A name can be used once per resource group, and a second mesh of the same name makes
        // OGRE throw. Tests that loop over cases therefore use the case label as the mesh name.
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, Ogre::RGN_DEFAULT);
        mesh->load();
        return mesh;
    }

    // TearDown resets these three explicitly. Left to the destructor they would go in reverse
    // order of declaration, the buffer manager before the root.
    std::unique_ptr<Ogre::LogManager> mLogs;
    std::unique_ptr<Ogre::Root> mRoot;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> mBuffers;
    // Created by the root and handed back to it in TearDown, so never deleted here.
    Ogre::SceneManager* mScene = nullptr;
};

// Copies a whole hardware buffer into a vector of T. The byte size must be a multiple of
// sizeof(T), because readData writes the full byte count into the vector. Two 24-byte vertices,
// for example, read as 48 / 4 = 12 floats.
template <class T, class Buffer>
std::vector<T> readBuffer(const Buffer& buffer)
{
    std::vector<T> out(buffer->getSizeInBytes() / sizeof(T));
    buffer->readData(0, buffer->getSizeInBytes(), out.data());
    return out;
}

// Returns just the indices the render operation uses, widened to 32 bits so that tests can compare
// them whatever the buffer's type. The buffer itself may be longer than that range.
std::vector<std::uint32_t> readIndices(const Ogre::IndexData* data)
{
    std::vector<std::uint32_t> out;
    const Ogre::HardwareIndexBufferSharedPtr& buffer = data->indexBuffer;
    // The element type has to match the buffer: read as 32-bit values, two neighbouring 16-bit
    // indices would fuse into one.
    if (buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
        const std::vector<std::uint32_t> all = readBuffer<std::uint32_t>(buffer);
        // With indexStart 6 and indexCount 12 this takes entries 6 to 17.
        out.assign(all.begin() + data->indexStart, all.begin() + data->indexStart + data->indexCount);
    } else {
        const std::vector<std::uint16_t> all = readBuffer<std::uint16_t>(buffer);
        out.assign(all.begin() + data->indexStart, all.begin() + data->indexStart + data->indexCount);
    }
    return out;
}

// --- addQuadIndices ---------------------------------------------------------

TEST_F(OgreLayer, QuadIndicesGoIntoTheCurrentSection)
{
    for (bool bothSides : {false, true}) {
        Ogre::ManualObject object("quad");
        object.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        // Corners in the order (0,0), (1,0), (0,1), (1,1).
        for (int i = 0; i < 4; ++i)
            object.position(static_cast<float>(i % 2), static_cast<float>(i / 2), 0.0f);
        addQuadIndices(&object, bothSides);
        // Two triangles make 6 indices; the back side adds two more triangles, 12 in all.
        EXPECT_EQ(object.getCurrentIndexCount(), bothSides ? 12u : 6u);
        // The section's index buffer is filled by end(), so the indices can be read back only
        // after it.
        object.end();
        const Ogre::IndexData* data = object.getSections().at(0)->getRenderOperation()->indexData;
        const std::vector<std::uint32_t> indices = readIndices(data);
        const std::vector<unsigned> pattern = quadIndexPattern(bothSides);
        // The quad's corners are vertices 0 to 3 of the section, so the indices must equal the
        // bare pattern without an offset.
        EXPECT_EQ(indices, std::vector<std::uint32_t>(pattern.begin(), pattern.end()));
    }
    addQuadIndices(nullptr, true);  // no object: nothing happens
}

// --- buildSubMesh -----------------------------------------------------------

TEST_F(OgreLayer, MeshBuilderMakesSharedVerticesIndicesAndFixedBounds)
{
    // Two vertices, two (degenerate) triangles: the counts are taken as given.
    const std::vector<float> vertices{1, 2, 3, 0, 1, 0, 4000, 5, 6, 0, 0, 1};
    const std::vector<std::uint16_t> indices{0, 1, 0, 1, 0, 1};
    Ogre::MeshPtr mesh = newMesh("built");
    ASSERT_TRUE(ZelCore::ManualCreateRoom::buildSubMesh(mesh, vertices.data(), 2, indices.data(), 6));

    ASSERT_EQ(mesh->getNumSubMeshes(), 1u);
    Ogre::SubMesh* sub = mesh->getSubMesh(0);
    EXPECT_TRUE(sub->useSharedVertices);
    ASSERT_NE(mesh->sharedVertexData, nullptr);
    EXPECT_EQ(mesh->sharedVertexData->vertexCount, 2u);
    EXPECT_EQ(sub->indexData->indexCount, 6u);
    EXPECT_EQ(sub->indexData->indexBuffer->getType(), Ogre::HardwareIndexBuffer::IT_16BIT);

    const Ogre::VertexDeclaration* decl = mesh->sharedVertexData->vertexDeclaration;
    // Six floats per vertex: three for the position and three for the normal, which therefore
    // starts at byte 12.
    EXPECT_EQ(decl->getVertexSize(0), 24u);
    ASSERT_NE(decl->findElementBySemantic(Ogre::VES_NORMAL), nullptr);
    EXPECT_EQ(decl->findElementBySemantic(Ogre::VES_NORMAL)->getOffset(), 12u);
    // The floats must arrive unchanged and in the same order, so an exact comparison is right
    // here.
    EXPECT_EQ(readBuffer<float>(mesh->sharedVertexData->vertexBufferBinding->getBuffer(0)), vertices);
    EXPECT_EQ(readIndices(sub->indexData), (std::vector<std::uint32_t>{0, 1, 0, 1, 0, 1}));

    // Fixed padded bounds, whatever the vertices (one lies at x = 4000).
    const float pad = 200.0f * Ogre::MeshManager::getSingleton().getBoundsPaddingFactor();
    // OGRE pads a box by its size times the padding factor on every side. The box is 200 wide, so
    // a factor of 0.01 would give a pad of 2 and bounds from -102 to 102.
    EXPECT_EQ(mesh->getBounds().getMaximum(), Vector3(100 + pad, 100 + pad, 100 + pad));
    EXPECT_EQ(mesh->getBounds().getMinimum(), Vector3(-100 - pad, -100 - pad, -100 - pad));
    // Distance from the origin to a corner of the unpadded box: sqrt(3 * 100 * 100), about 173.2.
    EXPECT_FLOAT_EQ(mesh->getBoundingSphereRadius(), std::sqrt(30000.0f));
    EXPECT_TRUE(mesh->isLoaded());
}

// A refusal must come before the mesh is touched: afterwards it has neither a sub-mesh nor shared
// vertex data.
TEST_F(OgreLayer, MeshBuilderRefusesArraysItWouldReadPast)
{
    // Room for exactly three vertices of six floats, so the valid indices are 0, 1 and 2.
    const std::vector<float> vertices(6 * 3, 0.0f);
    struct Case
    {
        const char* what;
        std::vector<std::uint16_t> indices;
        int vertexCount;
        int indexCount;
    };
    // Each row breaks one rule. Index 3 is the first one past three vertices, and 4 indices are
    // not a multiple of 3. The count -3 is divisible by 3, so only a test of the sign can catch
    // it.
    const Case cases[] = {
        {"index naming a missing vertex", {0, 1, 3}, 3, 3},
        {"partial triangle", {0, 1, 2, 0}, 3, 4},
        {"no indices", {}, 3, 0},
        {"no vertices", {0, 0, 0}, 0, 3},
        {"negative counts", {0, 1, 2}, -1, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ogre::MeshPtr mesh = newMesh(c.what);
        EXPECT_FALSE(ZelCore::ManualCreateRoom::buildSubMesh(mesh, vertices.data(), c.vertexCount,
                                                             c.indices.empty() ? nullptr : c.indices.data(),
                                                             c.indexCount));
        EXPECT_EQ(mesh->getNumSubMeshes(), 0u);
        EXPECT_EQ(mesh->sharedVertexData, nullptr);
    }
    EXPECT_FALSE(ZelCore::ManualCreateRoom::buildSubMesh(Ogre::MeshPtr(), vertices.data(), 3, nullptr, 0));
    std::string why;
    // 16-bit indices can name at most 65,536 vertices, so 70,000 is too many. The array really
    // holds three, which means the count has to be refused before the vertices are read.
    EXPECT_FALSE(ZelCore::checkPackedSubMesh(vertices.data(), 70000, std::vector<std::uint16_t>{0, 1, 2}.data(), 3,
                                             &why));
    EXPECT_FALSE(why.empty());
}

// --- mesh cutter ------------------------------------------------------------

typedef MeshArrays Source;

// A sub-mesh with its own vertex data: positions and uvs in source 0, normals
// (when wanted) in source 1, indices 16-bit when they fit.
Ogre::SubMesh* addSubMesh(const Ogre::MeshPtr& mesh, const Source& s, bool withUv = true, bool withNormals = true,
                          size_t indexStart = 0)
{
    Ogre::HardwareBufferManager& hbm = Ogre::HardwareBufferManager::getSingleton();
    Ogre::SubMesh* sub = mesh->createSubMesh();
    // With this flag off, OGRE takes the vertices from the sub-mesh's own vertexData, which the
    // sub-mesh then owns and deletes.
    sub->useSharedVertices = false;
    sub->vertexData = new Ogre::VertexData();
    Ogre::VertexData* data = sub->vertexData;
    data->vertexCount = s.positions.size();
    Ogre::VertexDeclaration* decl = data->vertexDeclaration;
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    if (withUv)
        decl->addElement(0, 12, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    // Interleaved contents of source 0: x, y, z and, when wanted, u, v for each vertex. The order
    // has to match the offsets declared above, 0 and 12.
    std::vector<float> main;
    for (size_t v = 0; v < s.positions.size(); ++v) {
        main.insert(main.end(), {s.positions[v].x, s.positions[v].y, s.positions[v].z});
        if (withUv)
            main.insert(main.end(), {s.uvs[v].x, s.uvs[v].y});
    }
    // The vertex size counts source 0 only: 20 bytes with texture coordinates, 12 without.
    auto vb = hbm.createVertexBuffer(decl->getVertexSize(0), s.positions.size(),
                                     Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
    vb->writeData(0, vb->getSizeInBytes(), main.data(), true);
    data->vertexBufferBinding->setBinding(0, vb);
    // Normals in a buffer of their own make the cutter collect a vertex from two sources, while
    // the sub-meshes it writes are read back from source 0 alone.
    if (withNormals) {
        decl->addElement(1, 0, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
        auto nb = hbm.createVertexBuffer(12, s.positions.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
        nb->writeData(0, nb->getSizeInBytes(), s.normals.data(), true);
        data->vertexBufferBinding->setBinding(1, nb);
    }
    // 65,536 vertices still fit, as their highest index is 65535; one more needs 32-bit indices.
    const bool wide = s.positions.size() > 65536;
    const size_t total = indexStart + s.indices.size();
    auto ib = hbm.createIndexBuffer(wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT,
                                    total, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
    if (wide) {
        std::vector<std::uint32_t> all(indexStart, 0);
        all.insert(all.end(), s.indices.begin(), s.indices.end());
        ib->writeData(0, ib->getSizeInBytes(), all.data(), true);
    } else {
        // In a small mesh 65535 names no vertex, so code that read from the buffer's beginning
        // instead of indexStart would meet an invalid index at once.
        std::vector<std::uint16_t> all(indexStart, 0xFFFF);  // garbage before the start
        all.insert(all.end(), s.indices.begin(), s.indices.end());
        ib->writeData(0, ib->getSizeInBytes(), all.data(), true);
    }
    sub->indexData->indexBuffer = ib;
    sub->indexData->indexStart = indexStart;
    sub->indexData->indexCount = s.indices.size();
    // Writing buffers does not update a mesh's bounds, so they are set by hand, wide enough for
    // the grids used here.
    mesh->_setBounds(Ogre::AxisAlignedBox(-1000, -1000, -1000, 1000, 1000, 1000));
    return sub;
}

struct ReadBack
{
    std::vector<float> vertices;  // interleaved as the declaration says
    size_t stride = 0;            // floats per vertex
    std::vector<std::uint32_t> indices;
};

// Reads vertex source 0 and the used indices. The sub-mesh must have its own vertex data. What
// addSubMesh made has a stride of 5 (normals are in source 1); what the cutter wrote with normals
// has 8.
ReadBack readSubMesh(const Ogre::SubMesh* sub)
{
    ReadBack r;
    r.vertices = readBuffer<float>(sub->vertexData->vertexBufferBinding->getBuffer(0));
    r.stride = sub->vertexData->vertexDeclaration->getVertexSize(0) / sizeof(float);
    // Drops whatever the buffer holds beyond vertexCount, so loops over the vertices see just the
    // ones in use.
    r.vertices.resize(sub->vertexData->vertexCount * r.stride);
    r.indices = readIndices(sub->indexData);
    return r;
}

// Relies on the position being the first three floats of a vertex. The index must be below the
// vertex count; nothing is checked here.
Vector3 positionOf(const ReadBack& r, std::uint32_t i)
{
    return Vector3(r.vertices[i * r.stride], r.vertices[i * r.stride + 1], r.vertices[i * r.stride + 2]);
}

// Sums half the length of each triangle's cross product. Winding does not matter and overlaps
// count twice, so comparing the sum of both halves with the original area reveals lost as well as
// doubled surface.
double area(const ReadBack& r)
{
    double sum = 0.0;
    // Written as t + 2 < size because size - 2 would wrap around for an empty index list.
    for (size_t t = 0; t + 2 < r.indices.size(); t += 3) {
        const Vector3 a = positionOf(r, r.indices[t]), b = positionOf(r, r.indices[t + 1]),
                      c = positionOf(r, r.indices[t + 2]);
        sum += 0.5 * (b - a).crossProduct(c - a).length();
    }
    return sum;
}

TEST_F(OgreLayer, CutterSplitsASubMeshIntoTwoInWorldCoordinates)
{
    Ogre::MeshPtr mesh = newMesh("grid");
    Ogre::SubMesh* sub = addSubMesh(mesh, grid(4, 2, 1.0f));
    sub->setMaterialName("BaseWhite");
    // Built beforehand so that the test can see an edge list still exists after the triangles have
    // changed.
    mesh->buildEdgeList();
    Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(Vector3(10, 0, 0));
    node->setScale(2, 2, 2);

    // World x runs 10..18; cut at world x = 13 (the grid's own x = 1.5).
    ZelMeshCuter cutter;
    // OGRE's constructor takes the distance along the normal, so this is the plane x = 13. The
    // given sub-mesh keeps the side below it and the new one gets the side above.
    ASSERT_TRUE(cutter.cut(node, sub, Ogre::Plane(Vector3::UNIT_X, 13.0f), "far part"));
    EXPECT_EQ(cutter.materialName(), "BaseWhite");

    ASSERT_EQ(mesh->getNumSubMeshes(), 2u);
    Ogre::SubMesh* created = mesh->getSubMesh(1);
    EXPECT_EQ(mesh->_getSubMeshIndex("far part"), 1u);
    EXPECT_FALSE(created->useSharedVertices);
    EXPECT_TRUE(mesh->isEdgeListBuilt());

    const ReadBack kept = readSubMesh(sub), cut = readSubMesh(created);
    EXPECT_EQ(kept.stride, 8u) << "position, uv, normal";
    // The 4 by 2 grid scaled by 2 covers 8 * 4 = 32 in world units. The kept side runs from x = 10
    // to 13, so it has 3 * 4 = 12.
    EXPECT_NEAR(area(kept) + area(cut), 8.0 * 4.0, 1e-4);
    EXPECT_NEAR(area(kept), 3.0 * 4.0, 1e-4);
    // Every index must name an existing vertex, and no used vertex may lie beyond the plane. The
    // 0.001 allows for rounding of the points computed on the cut.
    for (std::uint32_t i : kept.indices) {
        ASSERT_LT(i, sub->vertexData->vertexCount);
        EXPECT_LE(positionOf(kept, i).x, 13.001f);
    }
    for (std::uint32_t i : cut.indices) {
        ASSERT_LT(i, created->vertexData->vertexCount);
        EXPECT_GE(positionOf(cut, i).x, 12.999f);
    }
    // Texture coordinates follow the (world) position: u = (x - 10) / 8.
    for (const ReadBack* r : {&kept, &cut}) {
        // This includes the vertices made by the cut: at x = 13, u must be interpolated to 3 / 8 =
        // 0.375. Floats 3 and 7 of a vertex are u and the normal's z.
        for (size_t v = 0; v * r->stride < r->vertices.size(); ++v) {
            EXPECT_NEAR(r->vertices[v * r->stride + 3], (r->vertices[v * r->stride] - 10.0f) / 8.0f, 1e-5f);
            EXPECT_EQ(r->vertices[v * r->stride + 7], 1.0f) << "normal z";
        }
    }
}

TEST_F(OgreLayer, CutterReadsIndicesFromTheSubMeshsOwnStart)
{
    Ogre::MeshPtr mesh = newMesh("offset");
    // The last argument puts six invalid entries ahead of the grid's twelve indices.
    Ogre::SubMesh* sub = addSubMesh(mesh, grid(2, 1, 1.0f), true, true, 6);
    Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode();
    ZelMeshCuter cutter;
    ASSERT_TRUE(cutter.cut(node, sub, Ogre::Plane(Vector3::UNIT_X, 0.5f), "right"));
    // The node is neither moved nor scaled, so both halves together have the 2 by 1 grid's own
    // area.
    EXPECT_NEAR(area(readSubMesh(sub)) + area(readSubMesh(mesh->getSubMesh(1))), 2.0, 1e-5);
}

TEST_F(OgreLayer, CutterWithoutNormalsWritesTwentyByteVertices)
{
    Ogre::MeshPtr mesh = newMesh("plain");
    Ogre::SubMesh* sub = addSubMesh(mesh, grid(2, 2, 1.0f), true, false);
    Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode();
    ZelMeshCuter cutter;
    // y = 1.2 passes through the upper row of cells, so triangles really are split and not just
    // sorted to one side.
    ASSERT_TRUE(cutter.cut(node, sub, Ogre::Plane(Vector3::UNIT_Y, 1.2f), "top"));
    // Three floats of position and two of texture coordinates, 5 * 4 bytes.
    EXPECT_EQ(sub->vertexData->vertexDeclaration->getVertexSize(0), 20u);
    EXPECT_EQ(mesh->getSubMesh(1)->vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_NORMAL), nullptr);
}

TEST_F(OgreLayer, CutterRefusalsLeaveTheSubMeshAsItWas)
{
    struct Case
    {
        const char* what;
        bool withUv;
        bool badIndex;
        Ogre::Plane plane;
        const char* name;
        bool nullNode;
    };
    // One fault per row, the other arguments being usable, so a refusal can be put down to that
    // fault. The grid ends at x = 2, which leaves all of it on one side of the plane x = 50.
    const Case cases[] = {
        {"plane missing the mesh", true, false, Ogre::Plane(Vector3::UNIT_X, 50.0f), "n", false},
        {"zero plane normal", true, false, Ogre::Plane(Vector3::ZERO, 1.0f), "n", false},
        {"empty new name", true, false, Ogre::Plane(Vector3::UNIT_X, 0.5f), "", false},
        {"no node", true, false, Ogre::Plane(Vector3::UNIT_X, 0.5f), "n", true},
        {"no texture coordinates", false, false, Ogre::Plane(Vector3::UNIT_X, 0.5f), "n", false},
        {"index naming a missing vertex", true, true, Ogre::Plane(Vector3::UNIT_X, 0.5f), "n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Source s = grid(2, 1, 1.0f);
        // The 2 by 1 grid has 3 * 2 = 6 vertices, so 99 is far out of range.
        if (c.badIndex)
            s.indices[4] = 99;
        Ogre::MeshPtr mesh = newMesh(c.what);
        Ogre::SubMesh* sub = addSubMesh(mesh, s, c.withUv);
        const ReadBack before = readSubMesh(sub);
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode();
        ZelMeshCuter cutter;
        EXPECT_FALSE(cutter.cut(c.nullNode ? nullptr : node, sub, c.plane, c.name));
        EXPECT_EQ(mesh->getNumSubMeshes(), 1u);
        const ReadBack after = readSubMesh(sub);
        // Compared exactly: a refused cut must not even rewrite the positions in world
        // coordinates.
        EXPECT_EQ(after.vertices, before.vertices);
        EXPECT_EQ(after.indices, before.indices);
    }
    ZelMeshCuter cutter;
    EXPECT_FALSE(cutter.cut(mScene->getRootSceneNode(), nullptr, Ogre::Plane(Vector3::UNIT_X, 0.5f), "n"));
}

TEST_F(OgreLayer, CutterRefusesSharedVertexDataWithNotImplemented)
{
    Ogre::MeshPtr mesh = newMesh("shared");
    const std::vector<float> vertices(6 * 3, 0.0f);
    const std::vector<std::uint16_t> indices{0, 1, 2};
    ASSERT_TRUE(ZelCore::ManualCreateRoom::buildSubMesh(mesh, vertices.data(), 3, indices.data(), 3));
    ZelMeshCuter cutter;
    // This refusal is an exception, unlike the others, which return false. FAIL() leaves the test
    // when cut returns normally, and an exception of another type is not caught here and fails the
    // test too.
    try {
        cutter.cut(mScene->getRootSceneNode(), mesh->getSubMesh(0), Ogre::Plane(Vector3::UNIT_X, 0.5f), "n");
        FAIL() << "no exception";
    } catch (const Ogre::UnimplementedException& e) {
        EXPECT_EQ(e.getDescription(), "this code doesn't work with shared vertex data");
    }
    EXPECT_EQ(mesh->getNumSubMeshes(), 1u);
}

TEST_F(OgreLayer, SideBeyond16BitIndicesGetsA32BitIndexBuffer)
{
    // 65,536 vertices with a 16-bit index buffer, plus degenerate triangles
    // at the far column so that the buffer is long enough to be reused for
    // the near side, whose positions outgrow 16-bit indices.
    Source s = grid(255, 255, 1.0f);
    const std::uint32_t farCorner = 255;
    // The padding is needed because the near side needs more indices than the plain grid's 255 *
    // 255 * 6 = 390,150. Its 254 whole columns take 388,620 and each of the 255 cut cells leaves
    // three triangles, 2,295 more: 390,915 in all. The 3,000 extra indices raise the old buffer to
    // 393,150.
    for (int i = 0; i < 1000; ++i)
        s.indices.insert(s.indices.end(), {farCorner, farCorner, farCorner});
    Ogre::MeshPtr mesh = newMesh("big");
    Ogre::SubMesh* sub = addSubMesh(mesh, s);
    ASSERT_EQ(sub->indexData->indexBuffer->getType(), Ogre::HardwareIndexBuffer::IT_16BIT);
    ZelMeshCuter cutter;
    // The near side keeps 255 * 256 = 65,280 grid vertices. The plane also crosses 256 horizontal
    // edges and 255 diagonals, which adds at least 511 points: 65,791, more than 16 bits can
    // number.
    ASSERT_TRUE(cutter.cut(mScene->getRootSceneNode(), sub, Ogre::Plane(Vector3::UNIT_X, 254.5f), "strip"));

    ASSERT_GT(sub->vertexData->vertexCount, 65536u);
    EXPECT_LE(sub->indexData->indexCount, s.indices.size()) << "the old buffer would have been long enough";
    EXPECT_EQ(sub->indexData->indexBuffer->getType(), Ogre::HardwareIndexBuffer::IT_32BIT);
    const ReadBack kept = readSubMesh(sub);
    std::uint32_t highest = 0;
    for (std::uint32_t i : kept.indices) {
        ASSERT_LT(i, sub->vertexData->vertexCount);
        highest = std::max(highest, i);
        EXPECT_LE(positionOf(kept, i).x, 254.501f);
    }
    // Indices cut down to 16 bits could not exceed 65535; 65,536 would have become 0.
    EXPECT_GT(highest, 65535u);
    EXPECT_NEAR(area(kept), 254.5 * 255.0, 1e-2);
}

}  // namespace
