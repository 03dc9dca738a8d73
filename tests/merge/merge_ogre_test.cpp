// The scene merge on the demo house in a running OGRE (under Xvfb): the
// revised house model (back wall moved, a room added) merged in both forms
// keeps the furniture with its looks and the house's effects and skins; the
// new walls stand where the model says, on screen too; the design saves and
// reopens as merged. The cases of the walk, and the merges that are
// refused, which leave the scene, its files and its package as they were.
//
// Each test works in a program folder of its own: the build's media and
// library linked in, the demo house copied, so nothing of the build's
// program folder changes.
#include "CameraPose.h"
#include "CombineScene.h"
#include "DemoLibrary.h"
#include "DemoRevisedHouse.h"
#include "EditorSession.h"
#include "MergeTestFiles.h"
#include "OgreTestPolicy.h"
#include "SceneDocument.h"
#include "SceneSession.h"

#include "CHouseSkin.h"
#include "IZelEffectManager.h"
#include "OperateObject.h"
#include "ZelFileAccess.h"
#include "ZelZipArchive.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <filesystem>
#include <cstring>
#include <functional>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace mergetest;

namespace {

const char* const kScene = "Module/House/DemoHouse/DemoHouse.osm";
const char* const kHouseFolder = "Module/House/DemoHouse";
const char* const kPackage = "Module/House/DemoHouse/DemoHouse.zip";
const char* const kSkin = "演示皮肤";
const char* const kMergeFailed = "合并错误，请关闭场景重新合并！";
const char* const kFurniture[] = {"20001_2", "20002_2", "20002_3", "20003_2", "20004_2", "20005_2", "20006_2"};

// What the merge asks of the main window, recorded.
struct RecordingHost {
    std::vector<std::string> messages;
    int stagedPackages = 0;   // new house packages staged with the document
};

std::vector<std::string> packageMembers(const std::string& zip)
{
    std::vector<std::string> names;
    ZelCore::ZelZipArchive::listMembers(zip, names);
    std::sort(names.begin(), names.end());
    return names;
}

// How a placed object stands and looks.
struct ObjectState {
    std::string mesh;
    Ogre::Vector3 position, scale;
    Ogre::Quaternion orientation;
    std::vector<std::string> materials;
    std::vector<int> effectFlags;
    std::vector<std::string> textures;
    bool operator==(const ObjectState& o) const
    {
        return mesh == o.mesh && position == o.position && scale == o.scale && orientation == o.orientation
               && materials == o.materials && effectFlags == o.effectFlags && textures == o.textures;
    }
};

std::string firstTexture(Ogre::SubEntity* sub)
{
    Ogre::Technique* t = sub->getMaterial() ? sub->getTechnique() : nullptr;
    if (!t || t->getNumPasses() == 0 || t->getPass(0)->getNumTextureUnitStates() == 0)
        return std::string();
    return t->getPass(0)->getTextureUnitState(0)->getTextureName();
}

// (index, material, light type, emissive red) of an entity's effect records.
std::vector<std::string> effectRecords(ZelCore::ZelFileAccess* records, const std::string& entity)
{
    std::vector<std::string> out;
    for (const ZelCore::ZelEntityEffect* e : records->records().effects)
        if (e->name == entity)
            out.push_back(std::to_string(e->index) + " " + e->material + " light " + std::to_string(e->lighttype)
                          + " glow " + std::to_string(static_cast<int>(e->emissive.r * 10 + 0.5f)) + " bright "
                          + std::to_string(static_cast<int>(e->brightness * 10 + 0.5f)));
    return out;
}

class SceneMerge : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/zel_merge_fixtures_XXXXXX";
        fixtures = ::mkdtemp(pattern);
        std::string why;
        ASSERT_TRUE(ZelDemo::writeRevisedHouse((fixtures / "osm").string(), ZelDemo::RevisedForm::OwnScene, &why)) << why;
        ASSERT_TRUE(ZelDemo::writeRevisedHouse((fixtures / "scene").string(), ZelDemo::RevisedForm::DotScene, &why))
            << why;
    }
    static void TearDownTestSuite() { fs::remove_all(fixtures); }

    void SetUp() override
    {
        zeltest::guiApp();
        char pattern[] = "/tmp/zel_merge_program_XXXXXX";
        program = ::mkdtemp(pattern);
        const fs::path build = ZEL_TEST_BIN_DIR;
        for (const char* entry : {"Media", "User", "cat_list", "plugins.cfg", "resources.cfg", "ogre.cfg", "serInfo.ini",
                                  "settings.cfg"})
            if (fs::exists(build / entry))
                fs::create_symlink(build / entry, program / entry);
        fs::create_directories(program / "Module/House");
        for (const char* entry : {"Mesh", "Pic", "Group"})
            if (fs::exists(build / "Module" / entry))
                fs::create_symlink(build / "Module" / entry, program / "Module" / entry);
        ASSERT_TRUE(fs::exists(build / kHouseFolder)) << "the demo library is built into the program folder";
        fs::copy(build / kHouseFolder, program / kHouseFolder, fs::copy_options::recursive);
        fs::create_directories(program / "revised");
        for (const char* form : {"osm", "scene"})
            fs::copy(fixtures / form, program / "revised" / form, fs::copy_options::recursive);
        QDir::setCurrent(QString::fromStdString(program.string()));

        const std::string why = session.start(480, 360);
        if (!why.empty())
            ZEL_OGRE_UNAVAILABLE(why);
        openDemoHouse();
    }

    void TearDown() override
    {
        session.widget.reset();
        session.session.reset();
        session.engine = nullptr;
        QDir::setCurrent(QString::fromUtf8(ZEL_TEST_BIN_DIR));
        fs::remove_all(program);
    }

    // Opens the demo house as the program does, lays a wall skin beside the
    // floor skin it comes with, and saves it, as the merge command does
    // before it asks for the file.
    void openDemoHouse()
    {
        session.scanLibrary();
        engine().setCurrentScene("DemoHouse");
        ASSERT_TRUE(session.open(kScene));
        ASSERT_TRUE(scene()->hasEntity("house_house"));
        ZelCore::CHouseSkin* skins = engine().getHouseSkin();
        ASSERT_EQ(1u, skins->getHouseInfo().size());
        auto* wall = new ZelCore::FloorWallSkin;
        ZelCore::setName(wall->name, "house_house");
        ZelCore::setName(wall->texture, "DemoWallPaper.jpg");
        wall->subidx = 1;
        wall->uscale = wall->vscale = 1.0f;
        skins->getHouseInfo()[0]->skins.adopt(wall);
        ASSERT_TRUE(skins->replaceFloorWall(kSkin));
        ASSERT_TRUE(records()->writeXmlFile(kScene));
    }

    // Runs a merge as the frame does.
    void merge(const std::string& mergeFile)
    {
        Zel::CombineScene dialog;
        Zel::MergeSetup setup;
        setup.scene.sceneManager = scene();
        setup.scene.records = records();
        setup.scene.skins = engine().getHouseSkin();
        setup.scene.effects = engine().getEffectsManager();
        setup.scene.dropSelection = [this] {
            if (ZelCore::OperateObject* controller = session.session->controller())
                controller->selection().clear();
        };
        setup.scene.addLocalResource = [this](const std::string& name) { engine().addLocalResource(name); };
        setup.showMessage = [this](const QString& text) { host.messages.push_back(text.toStdString()); };
        // A new house package waits with the scene document, as in the program.
        Zel::SceneDocument& document = session.session->document();
        setup.stagedPackage = document.stagedHousePackage().toStdString();
        setup.stagePackage = [this, &document](const std::string& package, std::string* error) {
            QString why;
            if (document.stageHousePackage(QString::fromStdString(package), &why)) {
                ++host.stagedPackages;
                return document.stagedHousePackage().toStdString();
            }
            *error = why.toStdString();
            return std::string();
        };
        dialog.setSetup(setup);
        dialog.setMergeFiles(records()->records().filePath, mergeFile);
        dialog.show();
        dialog.runMerge();
        dialog.hide();
    }

    ZelCore::OgreEditorSystem& engine() { return *session.engine; }
    Ogre::SceneManager* scene() { return engine().getOgreSceneManager(); }
    ZelCore::ZelFileAccess* records() { return engine().getSceneLoader(); }
    Ogre::Entity* entity(const char* name) { return scene()->hasEntity(name) ? scene()->getEntity(name) : nullptr; }

    ObjectState stateOf(const char* name)
    {
        ObjectState s;
        Ogre::Entity* e = entity(name);
        if (!e)
            return s;
        s.mesh = e->getMesh()->getName();
        Ogre::SceneNode* node = e->getParentSceneNode();
        s.position = node->getPosition();
        s.scale = node->getScale();
        s.orientation = node->getOrientation();
        for (std::size_t i = 0; i < e->getNumSubEntities(); ++i) {
            s.materials.push_back(e->getSubEntity(i)->getMaterialName());
            s.effectFlags.push_back(engine().getEffectsManager()->getEffectFlags(e->getSubEntity(i)));
            s.textures.push_back(firstTexture(e->getSubEntity(i)));
        }
        return s;
    }

    std::map<std::string, ObjectState> furniture()
    {
        std::map<std::string, ObjectState> out;
        for (const char* name : kFurniture)
            out[name] = stateOf(name);
        return out;
    }

    std::vector<std::string> skinRecords()
    {
        std::vector<std::string> out;
        for (const ZelCore::House* house : engine().getHouseSkin()->getHouseInfo())
            for (const ZelCore::FloorWallSkin* r : house->skins)
                out.push_back(std::string(house->name) + " " + r->name + " " + std::to_string(r->subidx) + " " + r->texture);
        return out;
    }

    std::vector<std::string> changedPictures()
    {
        std::vector<std::string> out;
        for (const auto& entry : engine().getHouseSkin()->changedPics())
            for (const ZelCore::ChangedPic* p : entry.second)
                out.push_back(entry.first + " " + std::to_string(p->index) + " " + p->texture);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<std::string> resourceEntities(const char* resource)
    {
        ZelCore::ZelSingleResource* r = records()->records().findResource(resource);
        if (!r)
            return {};
        std::vector<std::string> out;
        for (std::size_t i = 0; i < r->entityNames.size(); ++i)
            out.push_back(r->entityNames[i] + " " + (i < r->meshNames.size() ? r->meshNames[i] : std::string("?")));
        return out;
    }

    // The picture the view shows from straight above the house.
    QImage topView(const std::string& galleryName)
    {
        Ogre::Camera* camera = engine().getOgreCamera();
        ZelCore::setCameraPosition(camera, Ogre::Vector3(-1.3f, 16.0f, -0.4f));
        ZelCore::setCameraOrientation(camera, Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
        scene()->setSkyDome(false, "");
        engine().getViewPort()->setBackgroundColour(Ogre::ColourValue(1, 0, 1));
        for (int i = 0; i < 3; ++i)
            session.widget->renderFrame();
        Ogre::RenderWindow* window = engine().getOgreRenderWindow();
        QImage image(static_cast<int>(window->getWidth()), static_cast<int>(window->getHeight()), QImage::Format_RGB888);
        Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGB, image.bits());
        box.rowPitch = static_cast<size_t>(image.bytesPerLine()) / 3;
        window->copyContentsToMemory(box, box);
        const std::string dir = std::string(ZEL_TEST_BUILD_DIR) + "/gallery";
        fs::create_directories(dir);
        image.save(QString::fromStdString(dir + "/" + galleryName + ".png"));
        return image;
    }

    // Whether the view shows the (magenta) background where a floor point lies.
    bool showsBackground(const QImage& image, const Ogre::Vector3& world)
    {
        Ogre::Camera* camera = engine().getOgreCamera();
        const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        const QPoint p(static_cast<int>((clip.x * 0.5f + 0.5f) * image.width()),
                       static_cast<int>((0.5f - clip.y * 0.5f) * image.height()));
        const QColor c = image.pixelColor(p);
        return c.red() > 200 && c.green() < 60 && c.blue() > 200;
    }

    static fs::path fixtures;
    fs::path program;
    zeltest::EditorSession session;
    RecordingHost host;
};

fs::path SceneMerge::fixtures;

// Floor points: one between the old and the new back wall, one in the
// added room, one in the old room, one outside everything.
const Ogre::Vector3 kMovedStrip(0.4f, 0.0f, -3.2f);
const Ogre::Vector3 kAddedRoom(-4.9f, 0.0f, -1.4f);
const Ogre::Vector3 kOldRoom(-2.0f, 0.0f, 0.6f);
const Ogre::Vector3 kOutside(-1.0f, 0.0f, -4.5f);

// What both merges of the revised house make of the demo house.
void expectRevisedHouse(SceneMerge& t, Ogre::Entity* house, Ogre::Entity* annex)
{
    ASSERT_NE(house, nullptr);
    ASSERT_NE(annex, nullptr);
    ASSERT_EQ(4u, house->getNumSubEntities());
    const char* order[] = {"DemoHouse_wall", "DemoHouse_floor", "DemoHouse_skirting", "DemoHouse_ceiling"};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(order[i], house->getSubEntity(i)->getMaterialName()) << i;
    // The back wall moved from z -2.62 to -3.42 (its outer face).
    EXPECT_NEAR(-3.42f, house->getWorldBoundingBox(true).getMinimum().z, 1e-3f);
    // The added room stands at the left, turned into place.
    const Ogre::AxisAlignedBox box = annex->getWorldBoundingBox(true);
    EXPECT_TRUE(box.getMinimum().positionEquals(Ogre::Vector3(-5.72f, 0.0f, -2.12f), 1e-3f)) << box;
    EXPECT_TRUE(box.getMaximum().positionEquals(Ogre::Vector3(-3.12f, 2.8f, 0.72f), 1e-3f)) << box;
}

} // namespace

TEST_F(SceneMerge, OwnFormKeepsTheFurnitureAndTheHouseLooks)
{
    const auto furnitureBefore = furniture();
    const auto furnitureEffects = effectRecords(records(), "20001_2");
    const QImage before = topView("merge_own_before");
    EXPECT_TRUE(showsBackground(before, kMovedStrip));
    EXPECT_TRUE(showsBackground(before, kAddedRoom));
    EXPECT_FALSE(showsBackground(before, kOldRoom));

    // The designer puts the revised package in place and merges its scene.
    fs::copy_file(program / "revised/osm/DemoHouse.zip", program / kPackage, fs::copy_options::overwrite_existing);
    merge((program / "revised/osm" / ZelDemo::kRevisedSceneFile).string());
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(0, host.stagedPackages) << "the own form does not repack";

    Ogre::Entity* house = entity("house_house");
    expectRevisedHouse(*this, house, entity("house_annex"));
    EXPECT_EQ(furnitureBefore, furniture()) << "the furniture stands and looks as before";
    EXPECT_EQ(furnitureEffects, effectRecords(records(), "20001_2"));
    EXPECT_FALSE(scene()->hasEntity("Camera01"));

    // The lit walls and floor keep their light, glow and brightness on their
    // new sub-entities; new parts start plain.
    EXPECT_EQ((std::vector<std::string>{"0 DemoHouse_wall light 1 glow 6 bright 6",
                                        "1 DemoHouse_floor light 1 glow 6 bright 6",
                                        "2 DemoHouse_skirting light 0 glow 0 bright 10",
                                        "3 DemoHouse_ceiling light 0 glow 0 bright 10"}),
              effectRecords(records(), "house_house"));
    EXPECT_TRUE(effectRecords(records(), "house_annex").empty());
    IZelEffectManager* effects = engine().getEffectsManager();
    EXPECT_TRUE(effects->getEffectFlags(house->getSubEntity(0)) & 0x2000) << "the walls are lit per pixel";
    EXPECT_TRUE(effects->getEffectFlags(house->getSubEntity(1)) & 0x2000) << "the floor is lit per pixel";
    EXPECT_FALSE(effects->getEffectFlags(house->getSubEntity(2)) & 0x2000);

    // The skins follow the floor and the walls to their new sub-entities.
    EXPECT_EQ((std::vector<std::string>{std::string(kSkin) + " house_house 1 DemoOakFloor.jpg",
                                        std::string(kSkin) + " house_house 0 DemoWallPaper.jpg"}),
              skinRecords());
    EXPECT_EQ("DemoOakFloor.jpg", firstTexture(house->getSubEntity(1)));
    EXPECT_EQ("DemoWallPaper.jpg", firstTexture(house->getSubEntity(0)));
    EXPECT_EQ((std::vector<std::string>{"house_house 0 DemoHouse_wall.jpg", "house_house 1 DemoHouse_floor.jpg"}),
              changedPictures());

    // The scene record lists the new room under the house package.
    EXPECT_EQ((std::vector<std::string>{"house_house DemoHouse.mesh", "house_annex DemoHouseAnnex.mesh"}),
              resourceEntities("DemoHouse.zip"));
    ZelCore::ZelEntityNode* annexRecord = records()->records().findEntity("house_annex");
    ASSERT_NE(annexRecord, nullptr);
    EXPECT_TRUE(annexRecord->entity->position.positionEquals(ZelDemo::annexPosition(), 1e-4f));

    // On screen: floor where the back wall moved to and in the added room.
    const QImage after = topView("merge_own_after");
    EXPECT_FALSE(showsBackground(after, kMovedStrip));
    EXPECT_FALSE(showsBackground(after, kAddedRoom));
    EXPECT_FALSE(showsBackground(after, kOldRoom));
    EXPECT_TRUE(showsBackground(after, kOutside));

    // Saved and opened again, the design is the merged one.
    ASSERT_TRUE(records()->writeXmlFile(kScene));
    ASSERT_TRUE(session.open(kScene));
    expectRevisedHouse(*this, entity("house_house"), entity("house_annex"));
    EXPECT_EQ(furnitureBefore, furniture());
    EXPECT_EQ((std::vector<std::string>{std::string(kSkin) + " house_house 1 DemoOakFloor.jpg",
                                        std::string(kSkin) + " house_house 0 DemoWallPaper.jpg"}),
              skinRecords());
    EXPECT_EQ("DemoOakFloor.jpg", firstTexture(entity("house_house")->getSubEntity(1)));
    EXPECT_EQ(4u, effectRecords(records(), "house_house").size());
}

TEST_F(SceneMerge, DotSceneRepacksTheHousePackage)
{
    // Opened a second time: OGRE still keeps the name of the first scene's
    // house mesh, which the merged house must not take up again.
    ASSERT_TRUE(session.open(kScene));
    const auto furnitureBefore = furniture();
    const std::string oldPackage = readFile(program / kPackage);
    const std::string savedScene = readFile(program / kScene);

    merge((program / "revised/scene" / ZelDemo::kRevisedDotScene).string());
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(1, host.stagedPackages);

    expectRevisedHouse(*this, entity("house_house"), entity("house_annex"));
    EXPECT_EQ(furnitureBefore, furniture());
    EXPECT_EQ("DemoOakFloor.jpg", firstTexture(entity("house_house")->getSubEntity(1)));
    EXPECT_EQ("DemoWallPaper.jpg", firstTexture(entity("house_house")->getSubEntity(0)));

    // The new package is the merge folder with the old package's textures.
    // It waits with the scene document for the save: the house folder is
    // as it was.
    const std::string staged = session.session->document().stagedHousePackage().toStdString();
    ASSERT_FALSE(staged.empty());
    EXPECT_TRUE(session.session->document().housePackageWaits());
    EXPECT_EQ((std::vector<std::string>{"DemoHouse.material", "DemoHouse.mesh", "DemoHouseAnnex.mesh",
                                        "DemoHouse_floor.jpg", "DemoHouse_tiles.jpg", "DemoHouse_wall.jpg"}),
              packageMembers(staged));
    EXPECT_TRUE(fs::exists(program / "revised/scene/demohouse_floor.jpg"));
    EXPECT_TRUE(fs::exists(program / "revised/scene/demohouse_wall.jpg"));
    // The house's own pictures load from the renewed package under the
    // names its materials give them.
    for (const char* texture : {"DemoHouse_floor.jpg", "DemoHouse_wall.jpg", "DemoHouse_tiles.jpg"})
        EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExists("DemoHouse", texture)) << texture;
    EXPECT_EQ(oldPackage, readFile(program / kPackage));
    EXPECT_EQ(savedScene, readFile(program / kScene));
    EXPECT_FALSE(fs::exists(program / "Module/House/DemoHouse/DemoHouse_bak.zip"));
    EXPECT_FALSE(fs::exists(program / "Module/House/DemoHouse/DemoHouse_bak.osm"));
    EXPECT_FALSE(fs::exists(program / "revised/scene/DemoHouse.zip")) << "no temporary package stays";

    const QImage after = topView("merge_dotscene_after");
    EXPECT_FALSE(showsBackground(after, kMovedStrip));
    EXPECT_FALSE(showsBackground(after, kAddedRoom));
    EXPECT_TRUE(showsBackground(after, kOutside));

    // Opened again without a save: the house is read from its files as
    // they are, and the staged package goes.
    ASSERT_TRUE(session.open(kScene));
    EXPECT_FALSE(scene()->hasEntity("house_annex"));
    ASSERT_NE(entity("house_house"), nullptr);
    EXPECT_EQ("DemoHouse_floor", entity("house_house")->getMesh()->getSubMesh(0)->getMaterialName())
        << "the house's own mesh, with the floor first";
    EXPECT_FALSE(fs::exists(staged));
}

TEST_F(SceneMerge, CasesOfTheWalk)
{
    struct Case {
        const char* what;
        const char* entities;
        std::vector<std::string> made;      // house entities the scene has afterwards
        std::vector<std::string> listed;    // the house package's entry in the resource list
        std::vector<std::string> skins;
    };
    const std::string floorSkin = std::string(kSkin) + " house_house 0 DemoOakFloor.jpg";
    const std::string wallSkin = std::string(kSkin) + " house_house 1 DemoWallPaper.jpg";
    const Case cases[] = {
        {"a Dummy01 group first: its children only",
         "<entity name='Dummy01'><entity name='house_house' filename='DemoHouse.mesh'/></entity>"
         "<entity name='house_after' filename='DemoHouse.mesh'/>",
         {"house_house"}, {"house_house DemoHouse.mesh"}, {floorSkin, wallSkin}},
        {"cameras, lights and nameless elements make nothing",
         "<entity name='Camera01' filename='DemoHouse.mesh'/><entity name='light2' filename='DemoHouse.mesh'/>"
         "<entity filename='DemoHouse.mesh'/><entity name='house_house' filename='DemoHouse.mesh'/>",
         {"house_house"}, {"house_house DemoHouse.mesh"}, {floorSkin, wallSkin}},
        {"an entity listed twice is made once",
         "<entity name='house_house' filename='DemoHouse.mesh'/><entity name='house_house' filename='DemoHouse.mesh'>"
         "<position x='9' y='9' z='9'/></entity>",
         {"house_house"}, {"house_house DemoHouse.mesh"}, {floorSkin, wallSkin}},
        {"resource entries keep the entities the merge did not make again",
         "<entity name='house_other' filename='DemoHouse.mesh'/>",
         {"house_other"}, {"house_house DemoHouse.mesh", "house_other DemoHouse.mesh"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(program / "case.osm", std::string("<oe_scene><entities>") + c.entities + "</entities></oe_scene>");
        merge((program / "case.osm").string());
        EXPECT_TRUE(host.messages.empty());
        std::vector<std::string> made;
        for (const char* name : {"house_house", "house_after", "house_other", "Camera01", "light2"})
            if (scene()->hasEntity(name))
                made.push_back(name);
        EXPECT_EQ(c.made, made);
        EXPECT_EQ(c.listed, resourceEntities("DemoHouse.zip"));
        EXPECT_EQ(c.skins, skinRecords());
        if (scene()->hasEntity("house_house")) {
            EXPECT_EQ(Ogre::Vector3::ZERO, entity("house_house")->getParentSceneNode()->getPosition())
                << "the first element of a name places it";
            EXPECT_EQ("DemoOakFloor.jpg", firstTexture(entity("house_house")->getSubEntity(0)));
        }
        // An element naming furniture leaves it alone.
        EXPECT_EQ("20001.mesh", entity("20001_2")->getMesh()->getName());
        // Back to the demo house for the next case.
        ASSERT_TRUE(session.open(kScene));
        host = RecordingHost();
    }

    // A furniture name in the merge file is passed over: the furniture stays.
    const auto furnitureBefore = furniture();
    writeFile(program / "furniture.osm", "<oe_scene><entities><entity name='20001_2' filename='DemoHouse.mesh'/>"
                                         "<entity name='house_house' filename='DemoHouse.mesh'/></entities></oe_scene>");
    merge((program / "furniture.osm").string());
    EXPECT_EQ(furnitureBefore, furniture());

    // A house entity hung straight on the root node takes only itself away.
    ASSERT_TRUE(session.open(kScene));
    Ogre::Entity* onRoot = entity("house_house");
    onRoot->getParentSceneNode()->detachObject(onRoot);
    scene()->getRootSceneNode()->attachObject(onRoot);
    merge((program / "furniture.osm").string());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(furnitureBefore, furniture());
    EXPECT_TRUE(scene()->hasSceneNode("MainCamera"));
    EXPECT_TRUE(scene()->getRootSceneNode()->getAttachedObjects().empty());
    ASSERT_NE(entity("house_house"), nullptr);
    EXPECT_NE(scene()->getRootSceneNode(), entity("house_house")->getParentSceneNode());

    // A dotScene file's node without the house's entities makes the new
    // entity from the renewed package.
    ASSERT_TRUE(session.open(kScene));
    fs::create_directories(program / "other");
    fs::copy_file(program / "revised/scene/DemoHouse.mesh", program / "other/DemoHouse.mesh");
    fs::copy_file(program / "revised/scene/DemoHouse.material", program / "other/DemoHouse.material");
    writeFile(program / "other/Other.scene", "<scene><nodes><node name='house_other'><entity meshFile='DemoHouse.mesh'/>"
                                             "</node></nodes></scene>");
    merge((program / "other/Other.scene").string());
    EXPECT_TRUE(host.messages.empty());
    ASSERT_TRUE(scene()->hasEntity("house_other"));
    EXPECT_EQ("DemoHouse_wall", entity("house_other")->getSubEntity(0)->getMaterialName());
    EXPECT_FALSE(scene()->hasEntity("house_house"));
}

TEST_F(SceneMerge, RefusedMergesChangeNothing)
{
    struct Case {
        const char* what;
        std::string mergeFile;
        std::function<void()> arrange;
        std::string reason;   // what the message's second line says
    };
    const fs::path revised = program / "revised/scene";
    // The house package lies beside the open scene file, named by its path.
    const std::string housePackage = (program / kHouseFolder / "DemoHouse.zip").lexically_normal().string();
    const Case cases[] = {
        {"own form: not XML", (program / "bad.osm").string(), [&] { writeFile(program / "bad.osm", "no scene here"); },
         "无法读取合并文件"},
        {"own form: not a scene", (program / "zel.osm").string(),
         [&] { writeFile(program / "zel.osm", "<Zel><entities><entity name='a' filename='DemoHouse.mesh'/></entities></Zel>"); },
         "不是场景文件"},
        {"own form: a mesh the house package lacks", (program / "mesh.osm").string(),
         [&] { writeFile(program / "mesh.osm", "<oe_scene><entities><entity name='house_house' filename='Missing.mesh'/>"
                                                 "</entities></oe_scene>"); },
         "户型包 " + housePackage + " 中没有 Missing.mesh。"},
        {"dotScene: not XML", (revised / "DemoHouse.scene").string(),
         [&] { writeFile(revised / "DemoHouse.scene", "<scene><nodes>"); }, "无法读取合并文件"},
        {"dotScene: root is not scene", (revised / "DemoHouse.scene").string(),
         [&] { writeFile(revised / "DemoHouse.scene", "<oe_scene><nodes/></oe_scene>"); }, "不是场景文件"},
        {"dotScene: a merge folder file that cannot be read", (revised / "DemoHouse.scene").string(),
         [&] {
             fs::copy(fixtures / "scene", revised, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
             fs::create_directories(revised / "textures");
         },
         "打包成户型包"},
        {"dotScene: a house package member leading out of its folder", (program / "revised/scene2/DemoHouse.scene").string(),
         [&] {
             fs::copy(fixtures / "scene", program / "revised/scene2", fs::copy_options::recursive);
             ZelCore::ZelZipArchive zip;
             ASSERT_TRUE(zip.addBufferToZip("../escaped.jpg", (program / kPackage).string(), "x", true));
         },
         "无法取出户型包"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = RecordingHost();
        c.arrange();
        const auto houseFolder = tree(program / kHouseFolder);
        const auto mergeFolders = tree(program / "revised");
        const auto furnitureBefore = furniture();
        const ObjectState houseBefore = stateOf("house_house");
        const auto effectsBefore = effectRecords(records(), "house_house");
        const auto skinsBefore = skinRecords();
        const auto listedBefore = resourceEntities("DemoHouse.zip");

        merge(c.mergeFile);

        ASSERT_FALSE(host.messages.empty());
        // The message's first line is the merge error; the next says why.
        const std::string& message = host.messages.back();
        EXPECT_EQ(std::string(kMergeFailed) + "\n", message.substr(0, message.find('\n') + 1));
        EXPECT_NE(std::string::npos, message.find(c.reason, std::strlen(kMergeFailed))) << message;
        EXPECT_EQ(houseFolder, tree(program / kHouseFolder)) << "the house folder is byte for byte as it was";
        EXPECT_EQ(mergeFolders, tree(program / "revised")) << "nor is anything left in the merge folders";
        EXPECT_EQ(furnitureBefore, furniture());
        EXPECT_EQ(houseBefore, stateOf("house_house"));
        EXPECT_EQ(effectsBefore, effectRecords(records(), "house_house"));
        EXPECT_EQ(skinsBefore, skinRecords());
        EXPECT_EQ(listedBefore, resourceEntities("DemoHouse.zip"));
        EXPECT_FALSE(scene()->hasEntity("house_annex"));
        EXPECT_EQ(0, host.stagedPackages);
        EXPECT_FALSE(fs::exists(program / "escaped.jpg"));
        EXPECT_FALSE(fs::exists(program / "revised/escaped.jpg"));
    }
}
