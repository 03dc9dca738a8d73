// The scene document owns the open scene's records and its undo list: the
// session opens a file into the records through the engine's reader, an
// open the session refuses leaves them as they were, and each scene gets a
// fresh undo list that its controller applies to the records.
#include "EditorSessionFixture.h"
#include "OperateObject.h"
#include "SceneModel.h"
#include "UndoList.h"
#include "ZelFileAccess.h"
#include "ZelSceneCheck.h"

#include <OgreSceneManager.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scene of one placed product: its package, the object at a place of
// its own, and the scene's ambient colour.
std::string sceneText(const std::string& product, const std::string& object, const char* position,
                      const char* ambient)
{
    return "<oe_scene verison=\"1.0\">\n"
           "<Ambient r=\"" + std::string(ambient) + "\" g=\"0.5\" b=\"0.5\"/>\n"
           "<resourcesgroup>\n"
           "  <resource path=\"Module/Mesh/\" name=\"" + product + ".zip\">"
           "<entity name=\"" + object + "\" mesh=\"" + product + ".mesh\"/></resource>\n"
           "</resourcesgroup>\n"
           "<entities>\n"
           "  <entity name=\"" + object + "\" filename=\"" + product + ".mesh\" hidden=\"false\">"
           "<position " + position + "/></entity>\n"
           "</entities>\n"
           "</oe_scene>\n";
}

std::vector<std::string> objectNames(const ZelCore::ZelSceneInfo& records)
{
    std::vector<std::string> names;
    for (const ZelCore::ZelEntityNode* node : records.entities)
        names.push_back(node->entity->name);
    return names;
}

class SessionDocument : public zeltest::EditorSessionFixture
{
protected:
    // Writes the scene file of house `house` in the temporary library and
    // gives its path.
    std::string writeHouse(const std::string& house, const std::string& text)
    {
        const fs::path folder = fs::path(dir.path().toStdString()) / "Module" / "House" / house;
        fs::create_directories(folder);
        const fs::path path = folder / (house + ".osm");
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    const ZelCore::ZelSceneInfo& records() const { return editor.session->document().records(); }
};

} // namespace

// After an open through the session the document's records are what the
// file says, and they are the very records the engine's reader filled and
// writes from; the next open and a close replace them.
TEST_F(SessionDocument, HoldsTheRecordsOfTheOpenedFile)
{
    const std::string first = writeHouse("First", sceneText("99901", "99901_2", "x=\"1\" y=\"0\" z=\"-3\"", "0.25"));
    const std::string second =
        writeHouse("Second", sceneText("99902", "99902_5", "x=\"-2\" y=\"0.5\" z=\"4\"", "0.75"));
    ASSERT_EQ(&editor.engine->getSceneLoader()->records(), &records())
        << "the engine's reader works over records of its own";
    ASSERT_EQ(&editor.engine->sceneModel(), &editor.session->document().model());

    ASSERT_TRUE(editor.open(first));
    EXPECT_EQ(records().filePath, first);
    EXPECT_EQ(records().sceneName, "First");
    EXPECT_FLOAT_EQ(records().ambient.r, 0.25f);
    ASSERT_EQ(objectNames(records()), std::vector<std::string>{"99901_2"});
    EXPECT_EQ(records().findEntity("99901_2")->entity->position, Ogre::Vector3(1, 0, -3));
    ASSERT_NE(records().findResource("99901.zip"), nullptr);
    EXPECT_STREQ(records().findResource("99901.zip")->path, "Module/Mesh/");
    const std::uint32_t content = editor.session->document().model().fileContent;
    EXPECT_TRUE(content & ZelCore::CONTENT_ENTITIES);
    EXPECT_TRUE(content & ZelCore::CONTENT_RESOURCES);
    EXPECT_FALSE(content & ZelCore::CONTENT_LIGHTS) << "the file has no lights";

    ASSERT_TRUE(editor.open(second));
    EXPECT_EQ(records().filePath, second);
    EXPECT_EQ(records().sceneName, "Second");
    EXPECT_FLOAT_EQ(records().ambient.r, 0.75f);
    ASSERT_EQ(objectNames(records()), std::vector<std::string>{"99902_5"});
    EXPECT_EQ(records().findEntity("99902_5")->entity->position, Ogre::Vector3(-2, 0.5f, 4));
    EXPECT_EQ(records().findResource("99901.zip"), nullptr);

    // What the document writes is its records.
    const std::string copy = (fs::path(dir.path().toStdString()) / "copy.osm").string();
    ASSERT_TRUE(editor.session->document().writeSceneFile(copy));
    ZelCore::SceneModel readBack;
    ZelCore::ZelFileAccess reader(readBack);
    ASSERT_TRUE(reader.readSceneFile(copy)) << reader.lastError();
    EXPECT_EQ(objectNames(readBack.records), std::vector<std::string>{"99902_5"});
    EXPECT_EQ(readBack.records.findEntity("99902_5")->entity->position, Ogre::Vector3(-2, 0.5f, 4));

    ASSERT_TRUE(editor.session->close());
    EXPECT_TRUE(records().filePath.empty());
    EXPECT_TRUE(records().entities.empty());
    EXPECT_EQ(editor.session->document().model().fileContent, 0u);
}

// An open asked for while a load runs is refused and the document ends with
// the records of the file being loaded; a file the open's check refuses
// never reaches the session and the records stay as they were.
TEST_F(SessionDocument, ARefusedOpenLeavesTheRecordsAsTheyWere)
{
    const std::string first = writeHouse("First", sceneText("99901", "99901_2", "x=\"1\" y=\"0\" z=\"-3\"", "0.25"));
    const std::string second =
        writeHouse("Second", sceneText("99902", "99902_5", "x=\"-2\" y=\"0.5\" z=\"4\"", "0.75"));
    ASSERT_TRUE(editor.open(first));

    ASSERT_TRUE(editor.session->open(QString::fromStdString(second)));
    EXPECT_FALSE(editor.session->open(QString::fromStdString(first))) << "a second open while a load runs";
    ASSERT_TRUE(zeltest::waitForSceneLoaded(*editor.session, editor.widget.get()));
    EXPECT_EQ(records().filePath, second);
    EXPECT_EQ(objectNames(records()), std::vector<std::string>{"99902_5"});

    // A position that is not a number: the whole file is refused.
    const std::string hostile =
        writeHouse("Hostile", sceneText("99903", "99903_1", "x=\"nan\" y=\"0\" z=\"0\"", "0.5"));
    std::string why;
    EXPECT_EQ(ZelCore::readCheckedSceneFile(hostile, &why), nullptr);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(records().filePath, second);
    EXPECT_EQ(objectNames(records()), std::vector<std::string>{"99902_5"});
    EXPECT_EQ(records().findEntity("99902_5")->entity->position, Ogre::Vector3(-2, 0.5f, 4));
    EXPECT_FLOAT_EQ(records().ambient.r, 0.75f);
}

// Every scene gets an undo list of its own from the document, the one its
// controller records into; undoing through the document's list puts the
// records and the scene back.
TEST_F(SessionDocument, OwnsAFreshUndoListPerSceneThatUndoesIntoTheRecords)
{
    const std::string second =
        writeHouse("Second", sceneText("99902", "99902_5", "x=\"-2\" y=\"0.5\" z=\"4\"", "0.75"));
    Zel::SceneDocument& document = editor.session->document();
    // The demo house's products are in the library: a taken object can be
    // put back with its mesh.
    editor.scanLibrary();
    ASSERT_TRUE(editor.open("Module/House/DemoHouse/DemoHouse.osm"));
    ZelCore::UndoList* undo = document.undoList();
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(editor.session->controller(), nullptr);
    EXPECT_EQ(&editor.session->controller()->undoList(), undo) << "the controller records into a list of its own";
    EXPECT_TRUE(undo->records().empty());
    ASSERT_NE(records().findEntity("20005_2"), nullptr);
    const Ogre::Vector3 place = records().findEntity("20005_2")->entity->position;
    const std::size_t objects = records().entities.size();

    editor.session->controller()->removeSelectObj({"20005_2"});
    ASSERT_EQ(undo->records().size(), 1u);
    EXPECT_EQ(records().findEntity("20005_2"), nullptr);
    EXPECT_EQ(records().entities.size(), objects - 1);
    EXPECT_TRUE(document.isModified());

    undo->undo();
    ASSERT_NE(records().findEntity("20005_2"), nullptr) << "the undo did not bring the record back";
    EXPECT_EQ(records().findEntity("20005_2")->entity->position, place);
    EXPECT_EQ(records().entities.size(), objects);
    EXPECT_TRUE(editor.engine->getOgreSceneManager()->hasEntity("20005_2"));
    EXPECT_FALSE(document.isModified());
    undo->redo();
    EXPECT_EQ(records().findEntity("20005_2"), nullptr);
    EXPECT_TRUE(document.isModified());

    // The next scene starts with a fresh list: nothing of the first scene
    // can be undone into it.
    ASSERT_TRUE(editor.open(second));
    ZelCore::UndoList* next = document.undoList();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(&editor.session->controller()->undoList(), next);
    EXPECT_TRUE(next->records().empty());
    EXPECT_EQ(next->nextUndoRecord(), nullptr);
    EXPECT_EQ(next->nextRedoRecord(), nullptr);
    EXPECT_FALSE(document.isModified());
    next->undo();
    EXPECT_EQ(objectNames(records()), std::vector<std::string>{"99902_5"});

    editor.session->controller()->removeSelectObj({"99902_5"});
    EXPECT_TRUE(document.isModified());
    ASSERT_TRUE(editor.session->close());
    ASSERT_NE(document.undoList(), nullptr) << "the empty scene has a list too";
    EXPECT_TRUE(document.undoList()->records().empty());
    EXPECT_FALSE(document.isModified());
}
