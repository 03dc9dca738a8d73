// Products of the user's folders whose file names are stored in GB2312 (as
// files from the program's Windows days are): the panel shows them decoded,
// and dragging one into the demo house places it from its file on disk. The
// scene keeps the names in UTF-8, writes them in GB2312 into its file, and
// finds the files again when the file is read back.
//
// The test's program folder is the engine's own program folder here (the
// module is read from under it), with the program's media linked in:
//   User/UserZip/椅子.zip   (GB2312 name) a box mesh "椅子.mesh" made here
//   User/UserOsm/书架.osm   (GB2312 name) a module holding one demo table
//   User/UserPic/木地板.jpg (GB2312 name) a red picture of 64 x 48 (the
//                           panel fixture's)
#include "PanelDragFixture.h"

#include "CHouseSkin.h"
#include "SceneQuantities.h"
#include "ZelPlatform.h"
#include "ZelZipArchive.h"

#include <OgreManualObject.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <fstream>
#include <iterator>
#include <set>

namespace zeltest {
namespace {

namespace fs = std::filesystem;

// GB2312 bytes of the names, and the same names as the program holds them.
const std::string kChairGb = "\xd2\xce\xd7\xd3"; // 椅子
const std::string kShelfGb = "\xca\xe9\xbc\xdc"; // 书架
const std::string kChair = u8"椅子";
const std::string kShelf = u8"书架";

// The triangles of the box mesh the chair package holds.
constexpr std::size_t kBoxTriangles = 12;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Links what the program folder `from` holds into `to`, except the user's
// folders (the test's own) and the house folders (where the test saves).
void linkProgramFolder(const fs::path& from, const fs::path& to)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name == "User")
            continue;
        if (name == "Module" || (from.filename() == "Module" && name == "House")) {
            fs::create_directories(to / name);
            linkProgramFolder(entry.path(), to / name);
            continue;
        }
        fs::create_symlink(entry.path(), to / name);
    }
}

// A closed box of 12 triangles, half a unit on each side, standing on y = 0.
std::string boxMeshFile(const std::string& path)
{
    Ogre::ManualObject box("gbnames_box_builder");
    box.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    for (int i = 0; i < 8; ++i) {
        box.position((i & 1) ? 0.25f : -0.25f, (i & 2) ? 0.5f : 0.0f, (i & 4) ? 0.25f : -0.25f);
        box.textureCoord((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f);
    }
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        box.triangle(f[0], f[1], f[2]);
        box.triangle(f[0], f[2], f[3]);
    }
    box.end();
    // Made under a name of its own: the package's mesh must be read from
    // the package, not found in memory.
    Ogre::MeshPtr mesh = box.convertToMesh("gbnames_box_source.mesh");
    Ogre::MeshSerializer().exportMesh(mesh.get(), path);
    Ogre::MeshManager::getSingleton().remove(mesh);
    return path;
}

// A module file as the program writes one: one demo table at the origin.
const char* const kModuleText =
    "<oe_scene verison=\"1.0\">\n"
    "    <sceneManager type=\"1\" />\n"
    "    <resourcesgroup>\n"
    "        <resource path=\"Module/Mesh/\" name=\"20001.zip\">\n"
    "            <entity name=\"20001_2\" mesh=\"20001.mesh\" />\n"
    "        </resource>\n"
    "    </resourcesgroup>\n"
    "    <entities>\n"
    "        <entity name=\"20001_2\" hidden=\"true\" filename=\"20001.mesh\" parent=\"\" CastShadows=\"yes\" "
    "ReceiveShadows=\"yes\">\n"
    "            <position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\" />\n"
    "            <rotation x=\"0.000000\" y=\"0.000000\" z=\"0.000000\" w=\"1.000000\" />\n"
    "            <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\" />\n"
    "            <subentities />\n"
    "        </entity>\n"
    "    </entities>\n"
    "</oe_scene>\n";

class GbNamedProducts : public PanelDrag
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const std::string program = folder.path().toStdString() + "/";
        linkProgramFolder(fs::path(ZEL_TEST_BIN_DIR), fs::path(program));
        // Before the engine starts: it takes the program folder then.
        ZelPlatform::setProgramFolder(program);
        programFolderSet = true;
        PanelDrag::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(engine->getExePath(), program);

        const std::string package = root + "chair-package.zip";
        ZelCore::ZelZipArchive writer;
        ASSERT_TRUE(writer.writePackage(package, {{kChair + ".mesh", boxMeshFile(root + "box.mesh")}}));
        fs::rename(package, root + "User/UserZip/" + kChairGb + ".zip");
        writeBytes(root + "User/UserOsm/" + kShelfGb + ".osm", kModuleText);
        panel->scanUserFolders();
    }
    void TearDown() override
    {
        PanelDrag::TearDown();
        if (programFolderSet)
            ZelPlatform::setProgramFolder(std::string());
    }

    std::set<std::string> entityNames() const
    {
        std::set<std::string> names;
        Ogre::SceneManager::MovableObjectIterator it = engine->getOgreSceneManager()->getMovableObjectIterator("Entity");
        while (it.hasMoreElements())
            names.insert(it.getNext()->getName());
        return names;
    }
    static std::set<std::string> added(const std::set<std::string>& before, const std::set<std::string>& after)
    {
        std::set<std::string> names;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::inserter(names, names.begin()));
        return names;
    }
    static std::size_t triangles(const Ogre::Entity* entity)
    {
        std::size_t count = 0;
        const Ogre::MeshPtr& mesh = entity->getMesh();
        for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i)
            count += mesh->getSubMesh(i)->indexData->indexCount / 3;
        return count;
    }
    // The triangles of every object in the scene.
    std::size_t sceneTriangles() const
    {
        std::size_t count = 0;
        Ogre::SceneManager::MovableObjectIterator it = engine->getOgreSceneManager()->getMovableObjectIterator("Entity");
        while (it.hasMoreElements())
            count += triangles(static_cast<Ogre::Entity*>(it.getNext()));
        return count;
    }
    // The sub-entities whose material shows the texture.
    std::vector<std::string> showing(const std::string& texture) const
    {
        std::vector<std::string> found;
        Ogre::SceneManager::MovableObjectIterator it = engine->getOgreSceneManager()->getMovableObjectIterator("Entity");
        while (it.hasMoreElements()) {
            auto* e = static_cast<Ogre::Entity*>(it.getNext());
            for (unsigned i = 0; i < e->getNumSubEntities(); ++i) {
                Ogre::Technique* technique = e->getSubEntity(i)->getTechnique();
                bool shows = false;
                for (unsigned short p = 0; technique && p < technique->getNumPasses(); ++p)
                    for (unsigned short u = 0; u < technique->getPass(p)->getNumTextureUnitStates(); ++u)
                        shows = shows || technique->getPass(p)->getTextureUnitState(u)->getTextureName() == texture;
                if (shows)
                    found.push_back(e->getName() + "/" + std::to_string(i));
            }
        }
        return found;
    }
    Ogre::Entity* entity(const std::string& name) const
    {
        Ogre::SceneManager* scene = engine->getOgreSceneManager();
        return scene->hasEntity(name) ? scene->getEntity(name) : nullptr;
    }

    // Opens a category and drags the product shown under `shown` onto the
    // floor of the room.
    void place(const char* category, const std::string& shown)
    {
        panel->openCategory(QString::fromUtf8(category));
        const int r = row(QString::fromStdString(shown));
        ASSERT_GE(r, 0) << "the panel lists " << shown;
        click(r);
        dragInto(r, QPoint(widget->width() / 2, widget->height() * 3 / 4));
        ASSERT_TRUE(enterAccepted);
    }

    // Saved as a house of its own in `house`, its house package beside it.
    void saveAsHouse(const std::string& house)
    {
        fs::create_directories(house);
        fs::copy_file("Module/House/DemoHouse/DemoHouse.zip", house + "GbHouse.zip");
        // The save's skin step as the window runs it: the changed pictures
        // become a skin scheme of the house.
        ZelCore::CHouseSkin* skins = engine->getHouseSkin();
        ASSERT_NE(skins, nullptr);
        ZelCore::OwnedList<ZelCore::FloorWallSkin> records;
        for (const auto& changed : skins->changedPics())
            if (engine->getOgreSceneManager()->hasEntity(changed.first))
                skins->entityToSkin(engine->getOgreSceneManager()->getEntity(changed.first), records);
        skins->writeSkinInfo("GbScheme", std::move(records));
        ASSERT_TRUE(engine->getSceneLoader()->writeXmlFile((house + "GbHouse.osm").c_str()));
    }
    // Read back as the program opens a house.
    void reopenHouse(const std::string& house)
    {
        engine->setCurrentScene("GbHouse");
        engine->createScene(house + "GbHouse.osm");
        ASSERT_NE(session->controller(), nullptr);
        session->controller()->loader().loadSceneOsm();
        ASSERT_TRUE(engine->getOgreSceneManager()->hasEntity("house_house"));
    }
    Zel::SceneQuantities quantities() const
    {
        return Zel::collectQuantities(engine->getSceneLoader()->records(), *engine->getOgreSceneManager(),
                                      *engine->getEffectsManager());
    }

    bool programFolderSet = false;
};

TEST_F(GbNamedProducts, AModelStoredUnderAGb2312NameIsPlacedFromItsFileAndUndoRemovesIt)
{
    const std::set<std::string> before = entityNames();
    const std::size_t trianglesBefore = sceneTriangles();
    const std::size_t records = controller().undoList().records().size();

    place("常用模型", kChair);

    const std::set<std::string> placed = added(before, entityNames());
    ASSERT_EQ(placed, (std::set<std::string>{kChair + "_2"}));
    Ogre::Entity* chair = entity(kChair + "_2");
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->getMesh()->getName(), kChair + ".mesh") << "the mesh of the package, not a stand-in";
    EXPECT_EQ(triangles(chair), kBoxTriangles);
    EXPECT_EQ(sceneTriangles(), trianglesBefore + kBoxTriangles);
    EXPECT_EQ(controller().undoList().records().size(), records + 1);
    // The scene records the product under its name in UTF-8, in the user's folder.
    ZelCore::ZelSingleResource* resource = engine->getSceneLoader()->records().findResource(kChair + ".zip");
    ASSERT_NE(resource, nullptr);
    EXPECT_STREQ(resource->path, "User/UserZip/");

    controller().undoList().undo();
    EXPECT_EQ(entityNames(), before);
    EXPECT_EQ(sceneTriangles(), trianglesBefore);
}

TEST_F(GbNamedProducts, AModuleStoredUnderAGb2312NameIsMergedWhereItWasDropped)
{
    const std::set<std::string> before = entityNames();
    const std::size_t trianglesBefore = sceneTriangles();

    place("常用模块", kShelf);

    const std::set<std::string> placed = added(before, entityNames());
    ASSERT_EQ(placed.size(), 1u) << "the module's one table";
    Ogre::Entity* table = entity(*placed.begin());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(placed.begin()->rfind("20001_", 0), 0u) << *placed.begin();
    EXPECT_EQ(table->getMesh()->getName(), "20001.mesh");
    EXPECT_GT(triangles(table), 0u);
    EXPECT_EQ(sceneTriangles(), trianglesBefore + triangles(table));
    EXPECT_FALSE(engine->getOgreSceneManager()->hasEntity("temp_module_entity"));
}

TEST_F(GbNamedProducts, APictureStoredUnderAGb2312NameIsLaidOnTheSurfaceItWasDroppedOnAndUndoTakesItOff)
{
    const std::string picture = u8"木地板.jpg";
    ASSERT_TRUE(showing(picture).empty());
    const std::size_t records = controller().undoList().records().size();

    place("常用图片", u8"木地板");

    // The texture was made from the file's own pixels.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(picture, "tempPic");
    ASSERT_TRUE(texture) << "no texture made from the picture";
    EXPECT_EQ(texture->getWidth(), 64u);
    EXPECT_EQ(texture->getHeight(), 48u);
    EXPECT_EQ(showing(picture).size(), 1u) << "the surface under the drop shows it";
    EXPECT_EQ(controller().undoList().records().size(), records + 1);

    controller().undoList().undo();
    EXPECT_TRUE(showing(picture).empty());
}

TEST_F(GbNamedProducts, TheSceneFileStoresTheNamesInGb2312AndReadingItBackFindsTheFilesAgain)
{
    place("常用模型", kChair);
    ASSERT_NE(entity(kChair + "_2"), nullptr);
    const std::set<std::string> beforeModule = entityNames();
    place("常用模块", kShelf);
    const std::set<std::string> merged = added(beforeModule, entityNames());
    ASSERT_EQ(merged.size(), 1u);
    const std::string table = *merged.begin();
    place("常用图片", u8"木地板");
    const std::vector<std::string> floor = showing(u8"木地板.jpg");
    ASSERT_EQ(floor.size(), 1u);

    const std::string house = root + "Module/House/GbHouse/";
    saveAsHouse(house);
    if (HasFatalFailure())
        return;

    const std::string text = readAll(house + "GbHouse.osm");
    EXPECT_NE(text.find("<resource path=\"User/UserZip/\" name=\"" + kChairGb + ".zip\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<entity name=\"" + kChairGb + "_2\" mesh=\"" + kChairGb + ".mesh\" />"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<entity name=\"" + kChairGb + "_2\" hidden=\"true\" filename=\"" + kChairGb + ".mesh\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<resource path=\"User/UserPic/\" name=\"" + kWoodFloorGb + ".jpg\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("texture=\"" + kWoodFloorGb + ".jpg\""), std::string::npos) << text;
    EXPECT_EQ(text.find(kChair), std::string::npos) << "no UTF-8 text in the scene file";
    EXPECT_EQ(text.find(u8"木地板"), std::string::npos) << "no UTF-8 text in the scene file";
    EXPECT_NE(text.find("name=\"" + table + "\""), std::string::npos) << text;

    reopenHouse(house);
    if (HasFatalFailure())
        return;

    Ogre::Entity* chair = entity(kChair + "_2");
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->getMesh()->getName(), kChair + ".mesh") << "the package was found again, no stand-in";
    EXPECT_EQ(triangles(chair), kBoxTriangles);
    Ogre::Entity* tableAgain = entity(table);
    ASSERT_NE(tableAgain, nullptr);
    EXPECT_EQ(tableAgain->getMesh()->getName(), "20001.mesh");
    ZelCore::ZelSingleResource* resource = engine->getSceneLoader()->records().findResource(kChair + ".zip");
    ASSERT_NE(resource, nullptr);
    EXPECT_STREQ(resource->path, "User/UserZip/");
    EXPECT_TRUE(resource->present);
    // The picture is made again from its file and lies where it lay.
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(u8"木地板.jpg", "tempPic");
    ASSERT_TRUE(texture) << "no texture made from the picture";
    EXPECT_EQ(texture->getWidth(), 64u);
    EXPECT_EQ(showing(u8"木地板.jpg"), floor);
}

// The shopping list counts the chair under its package's exact name, as
// the program names it (UTF-8, not the GB2312 bytes on disk) and covers the
// floor with the picture, before the save and after the scene is read back.
TEST_F(GbNamedProducts, TheShoppingListCountsTheProductsByTheirNamesBeforeAndAfterTheSceneIsReadBack)
{
    const Zel::SceneQuantities before = quantities();
    EXPECT_EQ(before.packageCounts.count(QString::fromUtf8(u8"椅子.zip")), 0u);
    place("常用模型", kChair);
    ASSERT_NE(entity(kChair + "_2"), nullptr);
    place("常用图片", u8"木地板");
    ASSERT_EQ(showing(u8"木地板.jpg").size(), 1u);

    const QString chairPackage = QString::fromUtf8(u8"椅子.zip");
    const QString floorPicture = QString::fromUtf8(u8"木地板.jpg");
    const Zel::SceneQuantities placed = quantities();
    ASSERT_EQ(placed.packageCounts.count(chairPackage), 1u);
    EXPECT_EQ(placed.packageCounts.at(chairPackage), 1);
    ASSERT_EQ(placed.textureAreas.count(floorPicture), 1u);
    EXPECT_GT(placed.textureAreas.at(floorPicture), 0);
    EXPECT_TRUE(Zel::requestList(placed).contains(chairPackage + QStringLiteral("|1")))
        << Zel::requestList(placed).toStdString();
    EXPECT_FALSE(Zel::requestList(placed).contains(QChar(0xfffd))) << "no name read wrongly";

    const std::string house = root + "Module/House/GbHouse/";
    saveAsHouse(house);
    if (HasFatalFailure())
        return;
    reopenHouse(house);
    if (HasFatalFailure())
        return;
    const Zel::SceneQuantities again = quantities();
    ASSERT_EQ(again.packageCounts.count(chairPackage), 1u) << Zel::requestList(again).toStdString();
    EXPECT_EQ(again.packageCounts.at(chairPackage), 1);
    ASSERT_EQ(again.textureAreas.count(floorPicture), 1u) << Zel::requestList(again).toStdString();
    EXPECT_EQ(again.textureAreas.at(floorPicture), placed.textureAreas.at(floorPicture));
}

} // namespace
} // namespace zeltest
