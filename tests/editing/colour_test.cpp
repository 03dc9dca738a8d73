// Colours of selected objects: the hue, saturation and brightness sliders,
// the scene-wide colours, own material copies of placed products, and a
// picture laid on a surface with its undo record.
#include "editing_test_support.h"

#include "Operate.h"
#include "ZelFileAccess.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

using editing_test::DemoScene;

namespace {

// The tests change colours through the editor's operate object, then read the result back from two
// places: the material pass an entity is drawn with, and the effect records kept by the scene
// loader. Some tests use a single painted cube, where the texture's name decides whether a record
// is made. The others open the demo house and work on its placed products and surfaces. A colour
// change must reach the right passes, leave the others alone and be recorded just where it should
// be.
class Colours : public DemoScene
{
protected:
    // A cube whose own material shows a texture of the given name under an
    // ambient colour.
    Ogre::Entity* paintedCube(const std::string& name, const std::string& texture, const Ogre::ColourValue& ambient)
    {
        Ogre::Entity* entity = cube(name, Ogre::Vector3::ZERO);
        // Material names are unique within a group, so each cube in a test needs a name of its
        // own. A new material already has one technique with one pass, which is why index 0 is
        // valid below.
        Ogre::MaterialPtr material =
            Ogre::MaterialManager::getSingleton().create(name + "_material", Ogre::RGN_DEFAULT);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->createTextureUnitState(texture);
        pass->setAmbient(ambient);
        entity->setMaterial(material);
        return entity;
    }
    void pick(Ogre::Entity* entity, int subIndex)
    {
        op()->selection().selectPart(entity, subIndex);
    }
    Ogre::ColourValue ambientOf(Ogre::Entity* entity) const
    {
        // This goes through the sub-entity's current material, so it also sees a material swapped
        // in later. It reads the first part and first pass only.
        return entity->getSubEntity(0)->getTechnique()->getPass(0)->getAmbient();
    }
};

TEST_F(Colours, TheHueSliderTurnsRedToCyanAndRecordsAColourTexture)
{
    Ogre::Entity* entity = paintedCube("painted", "col_255_0_0", Ogre::ColourValue::Red);
    pick(entity, 0);
    // Outside the colour-panel tool nothing changes.
    op()->recolourPicked(0.5f, -1, -1);
    // The exact comparison works because the colour was never recalculated. Further down a
    // tolerance allows for rounding in the hue conversion.
    EXPECT_EQ(ambientOf(entity), Ogre::ColourValue::Red);

    op()->SetEditorTool(TOOL_COLOURPANEL);
    // A slider passed as -1 keeps its value. Red has hue 0 with full saturation and brightness, so
    // hue 0.5 is half way round the circle and gives (0, 1, 1).
    op()->recolourPicked(0.5f, -1, -1);
    EXPECT_TRUE(ambientOf(entity).r < 1e-5f && std::abs(ambientOf(entity).g - 1) < 1e-5f
                && std::abs(ambientOf(entity).b - 1) < 1e-5f)
        << ambientOf(entity);
    ZelCore::ZelSceneInfo& model = engine->getSceneLoader()->records();
    const std::vector<ZelCore::ZelEntityEffect*> records = model.findEffects("painted", 0);
    // One record after two calls shows that the call outside the colour-panel tool left none
    // behind.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->coltex, 1);
    EXPECT_TRUE(records[0]->ambient.r < 1e-5f && std::abs(records[0]->ambient.b - 1) < 1e-5f);
}

TEST_F(Colours, APictureTexturedSurfaceGetsTheColourButNoRecord)
{
    Ogre::Entity* entity = paintedCube("pictured", "oak.jpg", Ogre::ColourValue::Red);
    pick(entity, 0);
    op()->SetEditorTool(TOOL_COLOURPANEL);
    // Brightness alone is halved, so red (1, 0, 0) becomes (0.5, 0, 0).
    op()->recolourPicked(-1, -1, 0.5f);
    EXPECT_TRUE(std::abs(ambientOf(entity).r - 0.5f) < 1e-5f) << ambientOf(entity);
    // Part index -1 asks for the records of all parts.
    EXPECT_TRUE(engine->getSceneLoader()->records().findEffects("pictured", -1).empty());
}

TEST_F(Colours, TheSceneAmbientReachesEveryObjectButTheLightMarkers)
{
    openDemoHouse();
    const std::vector<std::string> names = products();
    // With no products the loop below would pass without checking anything.
    ASSERT_FALSE(names.empty());
    // The marker's colour is read before the change, to compare with afterwards.
    const Ogre::ColourValue light = ambientOf(scene()->getEntity("light_2"));
    const Ogre::ColourValue colour(0.25f, 0.5f, 0.75f, 1);
    // Kind 1 is the ambient colour. It is stored in the scene's records as well as set on the
    // objects.
    op()->colours().changeColor(1, colour);
    EXPECT_EQ(engine->getSceneLoader()->records().ambient, colour);
    for (const std::string& name : names)
        EXPECT_EQ(ambientOf(scene()->getEntity(name)), colour) << name;
    EXPECT_EQ(ambientOf(scene()->getEntity("light_2")), light);
    // Kinds beyond the four colours change nothing.
    op()->colours().changeColor(7, Ogre::ColourValue::Red);
    EXPECT_EQ(ambientOf(scene()->getEntity(names.front())), colour);
}

TEST_F(Colours, TwoCopiesOfOneProductGetMaterialsOfTheirOwn)
{
    openDemoHouse();
    op()->objects().add("20003_7", "20003.mesh", Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE, Ogre::Vector3::ZERO);
    op()->objects().add("20003_8", "20003.mesh", Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE, Ogre::Vector3::ZERO);
    // The second argument decides whether the new materials are also recorded; the two copies use
    // one setting each.
    op()->colours().createNewMaterials("20003_7", true);
    op()->colours().createNewMaterials("20003_8", false);
    Ogre::Entity* a = scene()->getEntity("20003_7");
    Ogre::Entity* b = scene()->getEntity("20003_8");
    // Both entities come from the same mesh, so one count of parts serves for both.
    for (unsigned i = 0; i < a->getNumSubEntities(); ++i) {
        EXPECT_NE(a->getSubEntity(i)->getMaterialName(), b->getSubEntity(i)->getMaterialName());
        // The first 8 characters are the entity's name, 7 long, and an underscore.
        EXPECT_EQ(a->getSubEntity(i)->getMaterialName().compare(0, 8, "20003_7_"), 0);
    }
    ZelCore::ZelSceneInfo& model = engine->getSceneLoader()->records();
    EXPECT_EQ(model.findEffects("20003_7", -1).size(), a->getNumSubEntities()) << "records asked for";
    EXPECT_TRUE(model.findEffects("20003_8", -1).empty());
    // Recolouring one leaves the other as it was.
    const Ogre::ColourValue before = b->getSubEntity(0)->getTechnique()->getPass(0)->getAmbient();
    // The pass is changed directly, so a material still shared by the two would show the new
    // colour on the other copy too.
    a->getSubEntity(0)->getTechnique()->getPass(0)->setAmbient(Ogre::ColourValue(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(b->getSubEntity(0)->getTechnique()->getPass(0)->getAmbient(), before);
    // A placeholder keeps the shared placeholder material.
    op()->objects().add("29990_2", "DownLoadBox.mesh", Ogre::Quaternion::ZERO, Ogre::Vector3::UNIT_SCALE,
                        Ogre::Vector3::ZERO);
    // This must be a copy of the name, since a reference could follow the very change the test
    // looks for.
    const std::string shared = scene()->getEntity("29990_2")->getSubEntity(0)->getMaterialName();
    op()->colours().createNewMaterials("29990_2", true);
    EXPECT_EQ(scene()->getEntity("29990_2")->getSubEntity(0)->getMaterialName(), shared);
}

TEST_F(Colours, APictureDroppedOnASurfaceIsOneUndoRecord)
{
    openDemoHouse();
    // The small z part keeps the view from being exactly vertical, where the camera's up direction
    // would be undefined.
    putCamera(Ogre::Vector3(0, 1.0f, 0), Ogre::Vector3(0, -1, 0.001f));
    frame();
    op()->productToPlace().fileName = "DemoOakFloor.jpg";
    op()->productToPlace().folder = "Module/Pic/";
    op()->productToPlace().kind = DATA_PICTURE;
    op()->productToPlace().sizeV = 60;
    op()->productToPlace().sizeU = 60;
    op()->productToPlace().local = false;
    op()->dragEnterObject();
    EXPECT_TRUE(op()->undoList().records().empty());
    // Over empty space and dropped: nothing changes.
    putCamera(Ogre::Vector3(0, 50, 0), Ogre::Vector3(0, 1, 0.001f));
    frame();
    // Both drags use the same screen point, so the camera alone decides whether a surface is hit.
    op()->dragMoveObject(400, 300);
    op()->dropObject();
    EXPECT_TRUE(op()->undoList().records().empty());

    putCamera(Ogre::Vector3(0, 1.0f, 0), Ogre::Vector3(0, -1, 0.001f));
    frame();
    // The drop ended the first drag, so a new one has to be entered. The product's fields set
    // above still apply.
    op()->dragEnterObject();
    op()->dragMoveObject(400, 300);
    ASSERT_FALSE(op()->productToPlace().download.entityNames.empty());
    const std::string target = op()->productToPlace().download.entityNames.front();
    op()->dropObject();
    ASSERT_EQ(op()->undoList().records().size(), 1u);
    // The cast checks nothing itself, so the kind is asserted before the picture's own values are
    // read.
    const auto* record = static_cast<const OperatePicture*>(op()->undoList().records().back().get());
    ASSERT_EQ(record->kind, OPERATE_PICTURE);
    EXPECT_EQ(record->name, target);
    // A size of 60 against 50 gives a scale of 1.2 in both directions.
    EXPECT_FLOAT_EQ(record->valuesAfter.uScale, 60.0f / 50);
    EXPECT_FLOAT_EQ(record->valuesAfter.vScale, 60.0f / 50);
    op()->undoList().undo();
    op()->undoList().redo();
    // Redo must bring back the same record, not append a second one.
    EXPECT_EQ(op()->undoList().records().size(), 1u);
}

} // namespace
