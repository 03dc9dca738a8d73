// Drag-and-drop placement of products: a product on disk is placed with one
// undo record; a missing one shows the download placeholder until the
// stand-in service has delivered its package, then becomes the product. A
// module placed and a replacement are one undo step each.
#include "editing_test_support.h"

#include "Operate.h"
#include "StandInService.h"
#include "ZelFileAccess.h"
#include "ZelZipArchive.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>

using editing_test::DemoScene;
namespace fs = std::filesystem;

namespace {

// Drives the controller the way the product panel does: fill `productToPlace()`, enter, move and
// drop, or call `replaceSelected()` on a selection. When the file is missing, the controller keeps
// an entry in `downloads()` under the file's library path, and the test decides when that entry is
// completed or failed through `loader()`. Results are read back from the Ogre scene, the scene
// records and the undo list, which have to agree after each undo and redo. Files put into the
// library are shared with later tests, so their paths are collected and removed at tear-down.
class Placement : public editing_test::DemoHouseFromAbove
{
protected:
    void TearDown() override
    {
        // Removing a path that no longer exists is not an error, so a file may be listed twice or
        // be gone already.
        for (const std::string& path : libraryFiles)
            fs::remove(path);
        DemoScene::TearDown();
    }

    // Has to run before the drag or replacement starts, since those read the product from the
    // controller. An empty `url` is for products that are on disk.
    void setProduct(const std::string& number, const std::string& url = std::string())
    {
        op()->productToPlace().fileName = number + ".zip";
        op()->productToPlace().number = number;
        op()->productToPlace().folder = "Module/Mesh/";
        op()->productToPlace().url = url;
        op()->productToPlace().kind = DATA_MODEL;
        // Stays false for products on disk too: 20003 is placed at once in the first test with
        // this same setting.
        op()->productToPlace().local = false;
    }
    // One drag from the product panel: enter, two moves, drop.
    std::string dragAndDrop(int x, int y)
    {
        op()->dragEnterObject();
        // The name is chosen when the drag enters, so it is read after that call and returned for
        // lookups after the drop.
        const std::string name = op()->getLastNodeName();
        op()->dragMoveObject(x, y);
        frame();
        // A single move would leave the object floating in front of the camera. The second one, 5
        // pixels further down, brings it to a surface: a drop at (400, 300) ends at (400, 305).
        op()->dragMoveObject(x, y + 5);
        frame();
        op()->dropObject();
        frame();
        return name;
    }
    // The download pump for the tests: each pending file is fetched from its
    // address into its place under `root` (through a temporary name), then
    // handed back. Modules are read from the program folder, products from
    // the working folder.
    void pumpDownloads(const std::string& root = std::string())
    {
        for (const auto& [key, entry] : op()->downloads().entries()) {
            const SyncReply reply = syncRequest("GET", QNetworkRequest(QUrl(QString::fromStdString(entry->url))));
            // A fatal failure leaves only this helper. The calling test goes on and fails at its
            // own checks.
            ASSERT_EQ(reply.status, 200) << entry->url << ": " << reply.errorString.toStdString();
            // The key is the library path itself, so "Module/Mesh/29999.zip" is first written as
            // "Module/Mesh/29999.zip.part".
            const std::string part = root + key + ".part";
            {
                // The inner block closes the stream before the rename, so buffered bytes are
                // written out and the file is no longer held open.
                std::ofstream out(part, std::ios::binary);
                out.write(reply.body.constData(), reply.body.size());
            }
            fs::rename(part, root + key);
            libraryFiles.push_back(root + key);
            // Comes last because the waiting placeholders are turned into products here, which
            // needs the whole file under its final name.
            op()->loader().downloadComplete(key, false);
        }
    }
    // A product package of our own: one mesh of the number's name.
    std::string makePackage(const std::string& number, const std::string& folder)
    {
        // The two squares become two submeshes, a mark by which a test can tell that the mesh came
        // from this package.
        makeMesh("PlacementSource.mesh", {square(0.5f), square(0.25f)});
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName("PlacementSource.mesh", Ogre::RGN_DEFAULT);
        const std::string meshFile = scratch + "/" + number + ".mesh";
        Ogre::MeshSerializer().exportMesh(mesh.get(), meshFile);
        // Frees the name for the next call and leaves the exported file as the only source of the
        // mesh.
        Ogre::MeshManager::getSingleton().remove(mesh);
        fs::create_directories(folder);
        const std::string package = folder + "/" + number + ".zip";
        ZelCore::ZelZipArchive zip;
        // The entry has to be called after the product number, as the loader looks for that mesh:
        // 29999.zip must hold 29999.mesh.
        EXPECT_TRUE(zip.addBufferToZip(number + ".mesh", package, editing_test::readFile(meshFile), false));
        return package;
    }

    // A module of two products of the house, written where `path` says.
    void writeModule(const std::string& path)
    {
        // The model file is written from the selection, so these two names decide what the module
        // contains.
        op()->selectObjects({"20003_2", "20001_2"});
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(engine->getSceneLoader()->writeModelFile(path.c_str()));
        // Leaves no selection behind that the following drag could be mixed up with.
        op()->selection().clear();
    }
    // Names of `after` that are not in `before`.
    static std::vector<std::string> added(const std::vector<std::string>& before,
                                          const std::vector<std::string>& after)
    {
        std::vector<std::string> fresh;
        for (const std::string& name : after)
            if (std::find(before.begin(), before.end(), name) == before.end())
                fresh.push_back(name);
        return fresh;
    }
    // An object lives in two places, the Ogre scene and the scene records. Asking for both catches
    // an undo or redo that updates only one of them.
    bool inScene(const std::string& name) const
    {
        return scene()->hasEntity(name) && engine->getSceneLoader()->records().findEntity(name);
    }
    // World position, so values stay comparable when a product hangs under a different parent. The
    // entity must exist and be attached, because `getEntity` throws for an unknown name.
    Ogre::Vector3 placeOf(const std::string& name) const
    {
        return scene()->getEntity(name)->getParentSceneNode()->_getDerivedPosition();
    }
    const OperateCompound* lastStep() const
    {
        // Null means either an empty list or a newest record that is not a compound, so callers
        // assert on the pointer before reading it.
        return op()->undoList().records().empty()
                   ? nullptr
                   : dynamic_cast<const OperateCompound*>(op()->undoList().records().back().get());
    }

    // A test that writes into the library itself has to add the path here, or the file would still
    // be there for the next test.
    std::vector<std::string> libraryFiles;
};

TEST_F(Placement, AProductOnDiskIsPlacedOnTheSurfaceWithOneUndoRecord)
{
    // The scene as saved text serves as the baseline: after undo it must match exactly, which also
    // reveals leftovers no single check looks for.
    const std::string before = savedScene();
    setProduct("20003");
    op()->dragEnterObject();
    const std::string name = op()->getLastNodeName();
    // The house already holds 20003_2, so the next number is 3.
    EXPECT_EQ(name, "20003_3") << "the first free name of the product number";
    ASSERT_TRUE(scene()->hasEntity(name));
    Ogre::Entity* entity = scene()->getEntity(name);
    EXPECT_EQ(entity->getMesh()->getName(), "20003.mesh");
    EXPECT_EQ(entity->getQueryFlags(), 0u) << "the dragged object is never hit by its own picks";
    Ogre::SceneNode* node = entity->getParentSceneNode();
    // Until a mouse position is known, the object is parked far outside the house.
    EXPECT_EQ(node->getPosition(), Ogre::Vector3(999999, 999999, 999999));

    // The first move puts it two units in front of the camera...
    op()->dragMoveObject(400, 300);
    // The ray starts at the camera and runs through the middle of the view. Its direction has
    // length one, so `getPoint(2)` lies two units along it.
    const Ogre::Vector3 inFront = engine->getOgreCamera()->getCameraToViewportRay(0.5f, 0.5f).getPoint(2);
    EXPECT_TRUE(node->getPosition().positionEquals(inFront, 1e-3f)) << node->getPosition() << " " << inFront;
    frame();
    // ...the next one onto the surface under the mouse.
    op()->dragMoveObject(400, 310);
    frame();
    // The same pixel is picked again to learn the surface point. This has to happen before the
    // drop, while flags of 0 keep the object out of a pick with mask 256.
    ASSERT_TRUE(op()->MouseClickPickSubEntity(400, 310, 256, false));
    EXPECT_TRUE(node->getPosition().positionEquals(op()->pickPoint(), 1e-4f));
    EXPECT_TRUE(op()->undoList().records().empty()) << "nothing is recorded before the drop";

    op()->dropObject();
    // Dropping makes the object pickable: 256 & 256 is not zero, while 0 & 256 was.
    EXPECT_EQ(entity->getQueryFlags(), 256u);
    EXPECT_NE(engine->getSceneLoader()->records().findEntity(name), nullptr);
    ASSERT_EQ(op()->undoList().records().size(), 1u);
    // The cast is unchecked. The assertion on `kind` below stops the test before any field of a
    // wrong type is read.
    const auto* record = static_cast<const OperateEntities*>(op()->undoList().records().back().get());
    ASSERT_EQ(record->kind, OPERATE_ENTITIES);
    // The same record type can also stand for removed objects; false marks these as added.
    EXPECT_FALSE(record->removed);
    EXPECT_EQ(record->entities.count(name), 1u);
    const std::string placed = savedScene();
    EXPECT_NE(placed, before);
    EXPECT_NE(placed.find("name=\"" + name + "\""), std::string::npos);

    op()->undoList().undo();
    EXPECT_FALSE(scene()->hasEntity(name));
    EXPECT_EQ(savedScene(), before);
    op()->undoList().redo();
    EXPECT_EQ(savedScene(), placed);
}

TEST_F(Placement, AMissingProductWaitsAsAPlaceholderAndArrivesFromTheService)
{
    StandInService service;
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    // The service's data folder mirrors the address, so a file below it is served under the same
    // path after the server's address.
    const std::string served = service.dataFolder().toStdString() + "/UploadFiles/Products/file/test";
    makePackage("29999", served);
    const std::string local = "Module/Mesh/29999.zip";
    // Both traces of an earlier download have to go, the file and the engine's note of it, or the
    // product might count as present and no placeholder would appear.
    fs::remove(local);
    engine->removeLocalRes("29999.zip");
    ASSERT_FALSE(engine->isDownloaded("29999.zip"));

    setProduct("29999", service.serverUrl().toStdString() + "/UploadFiles/Products/file/test/29999.zip");
    const std::string name = dragAndDrop(400, 300);
    ASSERT_TRUE(scene()->hasEntity(name));
    EXPECT_EQ(scene()->getEntity(name)->getMesh()->getName(), "DownLoadBox.mesh");
    EXPECT_TRUE(op()->undoList().records().empty()) << "the undo record comes with the download";
    const auto pending = op()->downloads().entries();
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_EQ(pending.count(local), 1u);
    // Entity and mesh names run in parallel: the mesh at index i is meant for the placeholder at
    // index i.
    EXPECT_EQ(pending.at(local)->entityNames, std::vector<std::string>{name});
    EXPECT_EQ(pending.at(local)->meshNames, std::vector<std::string>{"29999.mesh"});

    Ogre::SceneNode* node = scene()->getSceneNode(name);
    // Changed while the product is still waiting, so the checks below notice if the arrival resets
    // the node or builds a new one with scale 1.
    node->setScale(1.5f, 1.5f, 1.5f);
    const Ogre::Vector3 position = node->getPosition();
    const Ogre::Quaternion orientation = node->getOrientation();

    pumpDownloads();
    ASSERT_TRUE(scene()->hasEntity(name));
    Ogre::Entity* entity = scene()->getEntity(name);
    EXPECT_EQ(entity->getMesh()->getName(), "29999.mesh");
    EXPECT_EQ(entity->getMesh()->getNumSubMeshes(), 2u) << "the served package's mesh";
    // Compares addresses: the entity is exchanged, but the node must be the very same object.
    EXPECT_EQ(entity->getParentSceneNode(), node) << "the placeholder's node carries the product";
    EXPECT_EQ(node->getPosition(), position);
    EXPECT_EQ(node->getOrientation(), orientation);
    EXPECT_EQ(node->getScale(), Ogre::Vector3(1.5f, 1.5f, 1.5f));
    EXPECT_TRUE(op()->downloads().entries().empty());
    EXPECT_TRUE(engine->isDownloaded("29999.zip"));
    // The single record appears on arrival, so undo and redo deal with the real product and not
    // with the placeholder.
    ASSERT_EQ(op()->undoList().records().size(), 1u);
    EXPECT_EQ(op()->undoList().records().back()->kind, OPERATE_ENTITIES);

    op()->undoList().undo();
    EXPECT_FALSE(scene()->hasEntity(name));
    op()->undoList().redo();
    ASSERT_TRUE(scene()->hasEntity(name));
    EXPECT_EQ(scene()->getEntity(name)->getMesh()->getName(), "29999.mesh");
}

TEST_F(Placement, AModuleOnDiskIsMergedWhereItIsDropped)
{
    // A module of the library: a model file of one product of the house.
    op()->selection().clear();
    // Toggling on an empty selection selects exactly this product, and the model file is written
    // from the selection.
    op()->selection().toggle(scene()->getEntity("20003_2"));
    const std::string folder = engine->getExePath() + "Module/Group/";
    fs::create_directories(folder);
    const std::string module = folder + "PlacementModule.osm";
    libraryFiles.push_back(module);
    ASSERT_TRUE(engine->getSceneLoader()->writeModelFile(module.c_str()));
    op()->selection().clear();

    op()->productToPlace().fileName = "PlacementModule.osm";
    op()->productToPlace().number = "PlacementModule";
    op()->productToPlace().folder = "Module/Group/";
    op()->productToPlace().kind = DATA_MODULE;
    op()->productToPlace().local = true;
    op()->dragEnterObject();
    // A module's own product names are not used while dragging. One box under a fixed name stands
    // for the whole module until the drop.
    ASSERT_TRUE(scene()->hasEntity("temp_module_entity"));
    EXPECT_EQ(scene()->getEntity("temp_module_entity")->getMesh()->getName(), "DownLoadBox.mesh");
    op()->dragMoveObject(400, 300);
    frame();
    op()->dragMoveObject(400, 310);
    frame();
    // Has to be copied before the drop, which sets the stored position back to zero.
    const Ogre::Vector3 dropped = op()->productToPlace().dropPosition;
    op()->dropObject();
    EXPECT_FALSE(scene()->hasEntity("temp_module_entity"));
    ASSERT_TRUE(scene()->hasEntity("20003_3")) << "the module's product under a new name";
    EXPECT_EQ(scene()->getEntity("20003_3")->getMesh()->getName(), "20003.mesh");
    EXPECT_TRUE(scene()->getSceneNode("20003_3")->getPosition().positionEquals(dropped, 1e-4f));
    // The drop also selects what it brought in and nothing else.
    EXPECT_EQ(op()->getAllSelVector(), (std::vector<std::string>{"20003_3"}));
    EXPECT_EQ(op()->productToPlace().dropPosition, Ogre::Vector3::ZERO);
}

TEST_F(Placement, TwoDropsOfAMissingProductShareOneDownload)
{
    // Nothing is fetched in this test: without a call to `pumpDownloads()` the entry simply keeps
    // waiting.
    setProduct("29996", "http://127.0.0.1:9/UploadFiles/Products/file/test/29996.zip");
    const std::string first = dragAndDrop(380, 300);
    const std::string second = dragAndDrop(420, 300);
    EXPECT_NE(first, second);
    const auto pending = op()->downloads().entries();
    // The entry is keyed by the library path, which is the same for both drops, so the second drop
    // joins the first entry.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.begin()->second->entityNames, (std::vector<std::string>{first, second}));
    // The mesh name is repeated on purpose to keep both lists the same length: index 0 belongs to
    // `first`, index 1 to `second`.
    EXPECT_EQ(pending.begin()->second->meshNames, (std::vector<std::string>{"29996.mesh", "29996.mesh"}));
}

TEST_F(Placement, ABrokenPackageIsReportedAndKept)
{
    editing_test::LogCapture log;
    // A package without the product's mesh: nothing is placed, the file stays.
    const std::string withoutMesh = "Module/Mesh/29998.zip";
    ZelCore::ZelZipArchive zip;
    ASSERT_TRUE(zip.addBufferToZip("readme.txt", withoutMesh, "no mesh here", false));
    libraryFiles.push_back(withoutMesh);
    // Tells the engine that the file is on disk, so the drag tries to open the package instead of
    // showing the placeholder.
    engine->addLocalResource("29998.zip");
    setProduct("29998");
    op()->dragEnterObject();
    EXPECT_TRUE(log.contains("ERROR:模型文件未找到或名称不正确."));
    EXPECT_FALSE(scene()->hasSceneNode("29998_2"));
    EXPECT_TRUE(fs::exists(withoutMesh)) << "the user's package is never deleted";
    EXPECT_TRUE(engine->isDownloaded("29998.zip"));
    // The panel sends the drop even when entering placed nothing, so a drop without an object must
    // leave no record.
    op()->dropObject();
    EXPECT_TRUE(op()->undoList().records().empty());

    // A file that is no zip at all: the registration error reaches the log.
    const std::string notZip = "Module/Mesh/29997.zip";
    { std::ofstream(notZip) << "not a zip"; }
    libraryFiles.push_back(notZip);
    engine->addLocalResource("29997.zip");
    setProduct("29997");
    op()->dragEnterObject();
    // This package already fails when it is registered, so the message differs from the one for a
    // package that opens but lacks its mesh.
    EXPECT_TRUE(log.contains("Zip file not!--dragEnterObjectFunction"));
    EXPECT_TRUE(fs::exists(notZip));
}

TEST_F(Placement, AServiceFolderThatLeavesTheLibraryIsRefused)
{
    setProduct("29995", "http://127.0.0.1:9/UploadFiles/Products/file/test/29995.zip");
    dragAndDrop(400, 300);
    const std::string key = "Module/Mesh/29995.zip";
    ASSERT_EQ(op()->downloads().entries().count(key), 1u);
    // Steps upwards, an absolute path, backslashes, a climb hidden behind a plain folder, and an
    // empty name. One check after the loop covers all five, since an accepted folder would leave
    // the address changed.
    for (const char* folder : {"../../etc", "/etc", "a\\..\\b", "good/../../bad", ""})
        op()->downloads().setServerFolder(key, folder);
    EXPECT_EQ(op()->downloads().entries().at(key)->url, "http://127.0.0.1:9/UploadFiles/Products/file/test/29995.zip");
    // A plain folder replaces the last folder of the address.
    op()->downloads().setServerFolder(key, "2024");
    // Only the address changes; the entry is still found under its old key, so the file's place in
    // the library stays the same.
    EXPECT_EQ(op()->downloads().entries().at(key)->url, "http://127.0.0.1:9/UploadFiles/Products/file/2024/29995.zip");
}

// A module dropped from the common modules (on disk) or fetched first from
// the service: its objects join the scene as one step, which undo takes
// away whole and redo brings back whole.
TEST_F(Placement, AModuleIsOneUndoStepForAllItsObjects)
{
    StandInService service;
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    struct ModuleCase {
        const char* what;
        bool onDisk;
    };
    // Both cases run in the same scene. The second starts with the first module's products still
    // present after the redo, which is why the names and the step count are taken anew each time.
    const ModuleCase cases[] = {{"module on disk", true}, {"module from the service", false}};
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Separate names keep the file of the first case from satisfying the second.
        const std::string number = c.onDisk ? "PlacementModuleDisk" : "PlacementModuleNet";
        const std::string local = "Module/Group/" + number + ".osm";
        const std::string served = service.dataFolder().toStdString() + "/UploadFiles/Products/file/test/" + number
                                   + ".osm";
        writeModule(c.onDisk ? engine->getExePath() + local : served);
        if (c.onDisk)
            libraryFiles.push_back(engine->getExePath() + local);
        if (!c.onDisk) {
            // Modules are looked up below the program folder, so that is where a leftover file has
            // to go.
            fs::remove(engine->getExePath() + local);
            engine->removeLocalRes(number + ".osm");
        }
        op()->productToPlace().fileName = number + ".osm";
        op()->productToPlace().number = number;
        op()->productToPlace().folder = "Module/Group/";
        op()->productToPlace().url = c.onDisk ? std::string()
                                          : service.serverUrl().toStdString() + "/UploadFiles/Products/file/test/"
                                                + number + ".osm";
        op()->productToPlace().kind = DATA_MODULE;
        op()->productToPlace().local = c.onDisk;

        const std::vector<std::string> before = products();
        // Counting from here works because the list is far below its limit of twenty: the first
        // case goes from 0 to 1, the second from 1 to 2.
        const std::size_t steps = op()->undoList().records().size();
        dragAndDrop(400, 300);
        if (!c.onDisk) {
            EXPECT_EQ(op()->undoList().records().size(), steps) << "nothing is placed before the module has come";
            // Modules need the program folder as root; products elsewhere use the empty default.
            pumpDownloads(engine->getExePath());
        }
        const std::vector<std::string> objects = added(before, products());
        ASSERT_EQ(objects.size(), 2u) << "both products of the module are placed";
        ASSERT_EQ(op()->undoList().records().size(), steps + 1) << "one step for the whole module";
        const OperateCompound* step = lastStep();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->purpose, OperateCompound::Purpose::PlaceModule);
        EXPECT_EQ(step->name, number);
        // Names are noted instead of entity pointers, because undo destroys the entities.
        // `meshes[i]` belongs to `objects[i]`.
        std::vector<std::string> meshes;
        for (const std::string& name : objects)
            meshes.push_back(scene()->getEntity(name)->getMesh()->getName());

        op()->undoList().undo();
        for (const std::string& name : objects) {
            EXPECT_FALSE(scene()->hasEntity(name)) << name;
            EXPECT_EQ(engine->getSceneLoader()->records().findEntity(name), nullptr) << name;
        }
        EXPECT_EQ(products(), before);

        op()->undoList().redo();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            ASSERT_TRUE(inScene(objects[i])) << objects[i];
            EXPECT_EQ(scene()->getEntity(objects[i])->getMesh()->getName(), meshes[i]);
        }
        // Redo has to bring the objects back under their old names, with no further products
        // beside them.
        EXPECT_EQ(added(before, products()), objects);
    }
}

// Replacing a selected product by one on disk, or by one the service
// delivers first: one undo step takes the new product away and brings the
// old one back where it stood; redo does the reverse.
TEST_F(Placement, AReplacementIsOneUndoStep)
{
    StandInService service;
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    makePackage("29993", service.dataFolder().toStdString() + "/UploadFiles/Products/file/test");
    fs::remove("Module/Mesh/29993.zip");
    engine->removeLocalRes("29993.zip");
    struct ReplaceCase {
        const char* what;
        const char* old;
        std::string number;
        std::string url;
    };
    // Each case replaces a different product of the house, since the first ends with 20003_2 gone.
    const ReplaceCase cases[] = {
        {"product on disk", "20003_2", "20006", std::string()},
        {"product from the service", "20001_2", "29993",
         service.serverUrl().toStdString() + "/UploadFiles/Products/file/test/29993.zip"},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(inScene(c.old));
        Ogre::SceneNode* node = scene()->getEntity(c.old)->getParentSceneNode();
        // An unusual size and angle, so a replacement that merely starts with default values
        // cannot pass.
        node->setScale(1.25f, 1.25f, 1.25f);
        node->yaw(Ogre::Degree(30));
        frame();
        const Ogre::Vector3 position = placeOf(c.old);
        // Copied out before the exchange. From here on objects are looked up by name, because the
        // replacement takes the old entity out of the scene.
        const Ogre::Quaternion orientation = node->_getDerivedOrientation();
        const std::vector<std::string> before = products();
        const std::size_t steps = op()->undoList().records().size();

        setProduct(c.number, c.url);
        op()->selectObjects({c.old});
        // The count is 1 even when the new product must still be fetched, so it does not say that
        // the exchange has happened.
        EXPECT_EQ(op()->replaceSelected(), 1);
        if (!c.url.empty()) {
            EXPECT_TRUE(inScene(c.old)) << "the old product stays until the new one has come";
            EXPECT_EQ(op()->undoList().records().size(), steps);
            pumpDownloads();
        }
        frame();
        // The old name is in `before`, so only the new product can be left over here.
        const std::vector<std::string> fresh = added(before, products());
        ASSERT_EQ(fresh.size(), 1u);
        const std::string placed = fresh.front();
        EXPECT_FALSE(scene()->hasEntity(c.old));
        EXPECT_EQ(scene()->getEntity(placed)->getMesh()->getName(), c.number + ".mesh");
        EXPECT_TRUE(placeOf(placed).positionEquals(position, 1e-4f));
        EXPECT_TRUE(scene()->getSceneNode(placed)->_getDerivedOrientation().equals(orientation, Ogre::Degree(0.1f)));
        EXPECT_TRUE(scene()->getSceneNode(placed)->_getDerivedScale().positionEquals(Ogre::Vector3(1.25f), 1e-4f));
        ASSERT_EQ(op()->undoList().records().size(), steps + 1) << "one step for the replacement";
        const OperateCompound* step = lastStep();
        ASSERT_NE(step, nullptr);
        // The purpose tells this step from a placed module, which is a compound record as well.
        EXPECT_EQ(step->purpose, OperateCompound::Purpose::Replace);

        op()->undoList().undo();
        frame();
        ASSERT_TRUE(inScene(c.old)) << "one undo brings the old product back";
        EXPECT_FALSE(scene()->hasEntity(placed));
        EXPECT_TRUE(placeOf(c.old).positionEquals(position, 1e-4f));
        EXPECT_EQ(products(), before);

        op()->undoList().redo();
        frame();
        EXPECT_FALSE(scene()->hasEntity(c.old));
        ASSERT_TRUE(inScene(placed));
        EXPECT_TRUE(placeOf(placed).positionEquals(position, 1e-4f));
    }
}

// A replacement whose product cannot be had: its placeholder goes, the old
// product stands where it stood, and there is no step to undo.
TEST_F(Placement, AReplacementWhoseDownloadFailsLeavesTheOldProduct)
{
    // Taken before the product is set and the placeholder appears, so the last comparison covers
    // the whole attempt.
    const std::string before = savedScene();
    const Ogre::Vector3 position = placeOf("20003_2");
    const std::size_t steps = op()->undoList().records().size();
    setProduct("29994", "http://127.0.0.1:9/UploadFiles/Products/file/test/29994.zip");
    op()->selectObjects({"20003_2"});
    EXPECT_EQ(op()->replaceSelected(), 1);
    const std::string key = "Module/Mesh/29994.zip";
    ASSERT_EQ(op()->downloads().entries().count(key), 1u);
    // Copied, because the failure below removes the entry that holds the names.
    const std::vector<std::string> waiting = op()->downloads().entries().at(key)->entityNames;
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(scene()->getEntity(waiting.front())->getMesh()->getName(), "DownLoadBox.mesh");

    // The failure is reported directly, so the test depends on no network error or timeout.
    op()->loader().downloadFailed(key);
    // Asks for the node and not just the entity, so an empty node left behind would be noticed.
    EXPECT_FALSE(scene()->hasSceneNode(waiting.front())) << "the placeholder goes";
    ASSERT_TRUE(inScene("20003_2"));
    EXPECT_TRUE(placeOf("20003_2").positionEquals(position, 1e-4f));
    EXPECT_EQ(op()->undoList().records().size(), steps);
    EXPECT_TRUE(op()->downloads().entries().empty());
    EXPECT_EQ(savedScene(), before);
}

} // namespace
