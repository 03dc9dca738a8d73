// Drag-and-drop placement of products: a product on disk is placed with one
// undo record; a missing one shows the download placeholder until the
// stand-in service has delivered its package, then becomes the product.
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

#include <filesystem>
#include <fstream>

using editing_test::DemoScene;
namespace fs = std::filesystem;

namespace {

class Placement : public editing_test::DemoHouseFromAbove
{
protected:
    void TearDown() override
    {
        for (const std::string& path : libraryFiles)
            fs::remove(path);
        DemoScene::TearDown();
    }

    void setProduct(const std::string& number, const std::string& url = std::string())
    {
        op()->setCurResName(number + ".zip");
        op()->setCurResNumber(number);
        op()->setCurPathName("Module/Mesh/");
        op()->setCurHttpDownload(url);
        op()->setCurType(DATA_MODEL);
        op()->setLocalRes(false);
    }
    // One drag from the product panel: enter, two moves, drop.
    std::string dragAndDrop(int x, int y)
    {
        op()->dragEnterObject();
        const std::string name = op()->getLastNodeName();
        op()->dragMoveObject(x, y);
        frame();
        op()->dragMoveObject(x, y + 5);
        frame();
        op()->dropObject();
        frame();
        return name;
    }
    // The download pump for the tests: each pending file is fetched from its
    // address into its place (through a temporary name), then handed back.
    void pumpDownloads()
    {
        for (const auto& [key, entry] : op()->getDownLoadList()) {
            const SyncReply reply = syncRequest("GET", QNetworkRequest(QUrl(QString::fromStdString(entry->url))));
            ASSERT_EQ(reply.status, 200) << entry->url << ": " << reply.errorString.toStdString();
            const std::string part = key + ".part";
            {
                std::ofstream out(part, std::ios::binary);
                out.write(reply.body.constData(), reply.body.size());
            }
            fs::rename(part, key);
            libraryFiles.push_back(key);
            op()->CallBackDownloadComplete(key, false);
        }
    }
    // A product package of our own: one mesh of the number's name.
    std::string makePackage(const std::string& number, const std::string& folder)
    {
        makeMesh("PlacementSource.mesh", {square(0.5f), square(0.25f)});
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName("PlacementSource.mesh", Ogre::RGN_DEFAULT);
        const std::string meshFile = scratch + "/" + number + ".mesh";
        Ogre::MeshSerializer().exportMesh(mesh.get(), meshFile);
        Ogre::MeshManager::getSingleton().remove(mesh);
        fs::create_directories(folder);
        const std::string package = folder + "/" + number + ".zip";
        ZelCore::ZelZipArchive zip;
        EXPECT_TRUE(zip.addBufferToZip(number + ".mesh", package, editing_test::readFile(meshFile), false));
        return package;
    }

    std::vector<std::string> libraryFiles;
};

TEST_F(Placement, AProductOnDiskIsPlacedOnTheSurfaceWithOneUndoRecord)
{
    const std::string before = savedScene();
    setProduct("20003");
    op()->dragEnterObject();
    const std::string name = op()->getLastNodeName();
    EXPECT_EQ(name, "20003_3") << "the first free name of the product number";
    ASSERT_TRUE(scene()->hasEntity(name));
    Ogre::Entity* entity = scene()->getEntity(name);
    EXPECT_EQ(entity->getMesh()->getName(), "20003.mesh");
    EXPECT_EQ(entity->getQueryFlags(), 0u) << "the dragged object is never hit by its own picks";
    Ogre::SceneNode* node = entity->getParentSceneNode();
    EXPECT_EQ(node->getPosition(), Ogre::Vector3(999999, 999999, 999999));

    // The first move puts it two units in front of the camera...
    op()->dragMoveObject(400, 300);
    const Ogre::Vector3 inFront = engine->getOgreCamera()->getCameraToViewportRay(0.5f, 0.5f).getPoint(2);
    EXPECT_TRUE(node->getPosition().positionEquals(inFront, 1e-3f)) << node->getPosition() << " " << inFront;
    frame();
    // ...the next one onto the surface under the mouse.
    op()->dragMoveObject(400, 310);
    frame();
    ASSERT_TRUE(op()->MouseClickPickSubEntity(400, 310, 256, false));
    EXPECT_TRUE(node->getPosition().positionEquals(op()->setResult(), 1e-4f));
    EXPECT_TRUE(op()->getOperateList().empty()) << "nothing is recorded before the drop";

    op()->dropObject();
    EXPECT_EQ(entity->getQueryFlags(), 256u);
    EXPECT_NE(engine->getSceneLoader()->records().findEntity(name), nullptr);
    ASSERT_EQ(op()->getOperateList().size(), 1u);
    const auto* record = static_cast<const OperateEntities*>(op()->getOperateList().back().get());
    ASSERT_EQ(record->kind, OPERATE_ENTITIES);
    EXPECT_FALSE(record->removed);
    EXPECT_EQ(record->entities.count(name), 1u);
    const std::string placed = savedScene();
    EXPECT_NE(placed, before);
    EXPECT_NE(placed.find("name=\"" + name + "\""), std::string::npos);

    op()->undo();
    EXPECT_FALSE(scene()->hasEntity(name));
    EXPECT_EQ(savedScene(), before);
    op()->redo();
    EXPECT_EQ(savedScene(), placed);
}

TEST_F(Placement, AMissingProductWaitsAsAPlaceholderAndArrivesFromTheService)
{
    StandInService service;
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    const std::string served = service.dataFolder().toStdString() + "/UploadFiles/Products/file/test";
    makePackage("29999", served);
    const std::string local = "Module/Mesh/29999.zip";
    fs::remove(local);
    engine->removeLocalRes("29999.zip");
    ASSERT_FALSE(engine->isDownloaded("29999.zip"));

    setProduct("29999", service.serverUrl().toStdString() + "/UploadFiles/Products/file/test/29999.zip");
    const std::string name = dragAndDrop(400, 300);
    ASSERT_TRUE(scene()->hasEntity(name));
    EXPECT_EQ(scene()->getEntity(name)->getMesh()->getName(), "DownLoadBox.mesh");
    EXPECT_TRUE(op()->getOperateList().empty()) << "the undo record comes with the download";
    const auto pending = op()->getDownLoadList();
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_EQ(pending.count(local), 1u);
    EXPECT_EQ(pending.at(local)->entityNames, std::vector<std::string>{name});
    EXPECT_EQ(pending.at(local)->meshNames, std::vector<std::string>{"29999.mesh"});

    Ogre::SceneNode* node = scene()->getSceneNode(name);
    node->setScale(1.5f, 1.5f, 1.5f);
    const Ogre::Vector3 position = node->getPosition();
    const Ogre::Quaternion orientation = node->getOrientation();

    pumpDownloads();
    ASSERT_TRUE(scene()->hasEntity(name));
    Ogre::Entity* entity = scene()->getEntity(name);
    EXPECT_EQ(entity->getMesh()->getName(), "29999.mesh");
    EXPECT_EQ(entity->getMesh()->getNumSubMeshes(), 2u) << "the served package's mesh";
    EXPECT_EQ(entity->getParentSceneNode(), node) << "the placeholder's node carries the product";
    EXPECT_EQ(node->getPosition(), position);
    EXPECT_EQ(node->getOrientation(), orientation);
    EXPECT_EQ(node->getScale(), Ogre::Vector3(1.5f, 1.5f, 1.5f));
    EXPECT_TRUE(op()->getDownLoadList().empty());
    EXPECT_TRUE(engine->isDownloaded("29999.zip"));
    ASSERT_EQ(op()->getOperateList().size(), 1u);
    EXPECT_EQ(op()->getOperateList().back()->kind, OPERATE_ENTITIES);

    op()->undo();
    EXPECT_FALSE(scene()->hasEntity(name));
    op()->redo();
    ASSERT_TRUE(scene()->hasEntity(name));
    EXPECT_EQ(scene()->getEntity(name)->getMesh()->getName(), "29999.mesh");
}

TEST_F(Placement, AModuleOnDiskIsMergedWhereItIsDropped)
{
    // A module of the library: a model file of one product of the house.
    op()->clearVector();
    op()->addObjToSelVector(scene()->getEntity("20003_2"));
    const std::string folder = engine->getExePath() + "Module/Group/";
    fs::create_directories(folder);
    const std::string module = folder + "PlacementModule.osm";
    libraryFiles.push_back(module);
    ASSERT_TRUE(engine->getSceneLoader()->writeModelFile(module.c_str()));
    op()->clearVector();

    op()->setCurResName("PlacementModule.osm");
    op()->setCurResNumber("PlacementModule");
    op()->setCurPathName("Module/Group/");
    op()->setCurType(DATA_MODULE);
    op()->setLocalRes(true);
    op()->dragEnterObject();
    ASSERT_TRUE(scene()->hasEntity("temp_module_entity"));
    EXPECT_EQ(scene()->getEntity("temp_module_entity")->getMesh()->getName(), "DownLoadBox.mesh");
    op()->dragMoveObject(400, 300);
    frame();
    op()->dragMoveObject(400, 310);
    frame();
    const Ogre::Vector3 dropped = op()->getDropPosition();
    op()->dropObject();
    EXPECT_FALSE(scene()->hasEntity("temp_module_entity"));
    ASSERT_TRUE(scene()->hasEntity("20003_3")) << "the module's product under a new name";
    EXPECT_EQ(scene()->getEntity("20003_3")->getMesh()->getName(), "20003.mesh");
    EXPECT_TRUE(scene()->getSceneNode("20003_3")->getPosition().positionEquals(dropped, 1e-4f));
    EXPECT_EQ(op()->getAllSelVector(), (std::vector<std::string>{"20003_3"}));
    EXPECT_EQ(op()->getDropPosition(), Ogre::Vector3::ZERO);
}

TEST_F(Placement, TwoDropsOfAMissingProductShareOneDownload)
{
    setProduct("29996", "http://127.0.0.1:9/UploadFiles/Products/file/test/29996.zip");
    const std::string first = dragAndDrop(380, 300);
    const std::string second = dragAndDrop(420, 300);
    EXPECT_NE(first, second);
    const auto pending = op()->getDownLoadList();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.begin()->second->entityNames, (std::vector<std::string>{first, second}));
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
    engine->addLocalResource("29998.zip");
    setProduct("29998");
    op()->dragEnterObject();
    EXPECT_TRUE(log.contains("ERROR:模型文件未找到或名称不正确."));
    EXPECT_FALSE(scene()->hasSceneNode("29998_2"));
    EXPECT_TRUE(fs::exists(withoutMesh)) << "the user's package is never deleted";
    EXPECT_TRUE(engine->isDownloaded("29998.zip"));
    op()->dropObject();
    EXPECT_TRUE(op()->getOperateList().empty());

    // A file that is no zip at all: the registration error reaches the log.
    const std::string notZip = "Module/Mesh/29997.zip";
    { std::ofstream(notZip) << "not a zip"; }
    libraryFiles.push_back(notZip);
    engine->addLocalResource("29997.zip");
    setProduct("29997");
    op()->dragEnterObject();
    EXPECT_TRUE(log.contains("Zip file not!--dragEnterObjectFunction"));
    EXPECT_TRUE(fs::exists(notZip));
}

TEST_F(Placement, AServiceFolderThatLeavesTheLibraryIsRefused)
{
    setProduct("29995", "http://127.0.0.1:9/UploadFiles/Products/file/test/29995.zip");
    dragAndDrop(400, 300);
    const std::string key = "Module/Mesh/29995.zip";
    ASSERT_EQ(op()->getDownLoadList().count(key), 1u);
    for (const char* folder : {"../../etc", "/etc", "a\\..\\b", "good/../../bad", ""})
        op()->setResPath(key, folder);
    EXPECT_EQ(op()->getDownLoadList().at(key)->url, "http://127.0.0.1:9/UploadFiles/Products/file/test/29995.zip");
    // A plain folder replaces the last folder of the address.
    op()->setResPath(key, "2024");
    EXPECT_EQ(op()->getDownLoadList().at(key)->url, "http://127.0.0.1:9/UploadFiles/Products/file/2024/29995.zip");
}

} // namespace
