// Reading a merge before anything changes: the names a merge derives, the
// elements its walk visits in both forms, the transforms they carry, the
// house entities the open scene lists, and the files it refuses.
#include "MergeDocument.h"
#include "MergeNames.h"

#include <gtest/gtest.h>

#include <OgreMath.h>

#include <tinyxml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Zel;

namespace {

// Holds one fresh folder per test, so tests running side by side can't meet each other's files.
// The destructor removes whatever lies at the path, so helpers take the object by reference, and a
// path from write() is good only while the object lives.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp writes the random suffix over the six X's in place, which needs a writable
        // array; a pointer to the literal would not do.
        char pattern[] = "/tmp/zel_merge_doc_XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string path = m_path + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader gets the path. Binary mode keeps bytes such as the GB2312 ones as given,
        // and writing a name again replaces the earlier text.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    std::string m_path;
};

// The visited elements as "name:use:mesh" lines, for comparing a walk.
std::vector<std::string> walk(const MergeDocument& doc)
{
    std::vector<std::string> out;
    for (const MergeElement& e : doc.visited) {
        const char* use = e.use == MergeElement::Use::Create ? "create"
                        : e.use == MergeElement::Use::NoEntity ? "no-entity" : "no-mesh";
        // The mesh file goes in whatever the use is, so an expected line ending in ":" also
        // demands that an element making nothing carries no mesh name, even where the XML gave
        // one.
        out.push_back(e.name + ":" + use + ":" + e.meshFile);
    }
    return out;
}

// Writes the text and reads it back in the form given. ASSERT macros need a function returning
// void, so a failed read is only recorded here and the test goes on with the document as it is;
// callers that index into visited check its size first where a miss is likely.
MergeDocument readOk(const TempFolder& dir, const std::string& name, const std::string& text, MergeForm form)
{
    MergeDocument doc;
    std::string why;
    EXPECT_EQ(MergeRead::Done, readMergeDocument(dir.write(name, text), form, doc, &why)) << why;
    return doc;
}

// Compares the turns to a tenth of a degree and the length separately. The angle comes from an arc
// cosine that clamps its input, so a quaternion of twice the length would pass for an equal turn
// without the second check.
bool sameTurn(const Ogre::Quaternion& a, const Ogre::Quaternion& b)
{
    return a.equals(b, Ogre::Degree(0.1f)) && std::fabs(a.Norm() - 1.0f) < 1e-4f;
}

} // namespace

TEST(MergeNames, FormHouseNameAndPackage)
{
    struct Case {
        const char* mergeFile;
        MergeForm form;
    };
    const Case forms[] = {
        {"/h/new.osm", MergeForm::OwnScene},
        {"/h/folder.osm/new.scene", MergeForm::DotScene},   // only the file's own extension counts
        {"/h/a.osm.d/house.txt", MergeForm::DotScene},
        {"/h/new.osm.bak", MergeForm::DotScene},
        {"/h/new.OSM", MergeForm::OwnScene},                // in any letter case
        {"/h/new.scene", MergeForm::DotScene},
        {"new", MergeForm::DotScene},
    };
    // Whatever does not end in .osm falls to DotScene, a name without an extension included, so
    // there is no third answer for an unknown kind of file.
    for (const Case& c : forms)
        EXPECT_EQ(c.form, mergeFormOf(c.mergeFile)) << c.mergeFile;

    // The folder and the last extension are cut off, no more: "a.b.osm" keeps its inner dot and
    // gives "a.b".
    EXPECT_EQ("DemoHouse", houseNameOf("/p/Module/House/DemoHouse/DemoHouse.osm"));
    EXPECT_EQ("house", houseNameOf("/p/Module/House/X/house"));   // no extension: the whole name
    EXPECT_EQ("a.b", houseNameOf("a.b.osm"));                       // no folder: from the start
    // The house package lies beside the scene file, whatever its folder is
    // called (a house saved under a new name, or fetched from the library).
    EXPECT_EQ("/p/Module/House/demo_1216/DemoHouse.zip", housePackageOf("/p/Module/House/demo_1216/DemoHouse.osm"));
    // A relative folder stays relative, and a bare file name gets no folder put before it.
    EXPECT_EQ("Module/House/Mine/H.zip", housePackageOf("Module/House/Mine/H.osm"));
    EXPECT_EQ("H.zip", housePackageOf("H.osm"));
    // The packages looked for beside a merge file: the house package's name
    // first, then the merge file's own.
    EXPECT_EQ((std::vector<std::string>{"/r/DemoHouse.zip", "/r/DemoHouseRevised.zip"}),
              packagesBeside("/r/DemoHouseRevised.osm", "DemoHouse"));
    // Where the house and the merge file share a name, both candidates are the same path, and it
    // is listed once.
    EXPECT_EQ((std::vector<std::string>{"/r/DemoHouse.zip"}), packagesBeside("/r/DemoHouse.osm", "DemoHouse"));
    // Backslashes come out as forward slashes, in the folder as well as in the names built from
    // it.
    EXPECT_EQ((std::vector<std::string>{"C:/r/H.zip", "C:/r/New.zip"}), packagesBeside("C:\\r\\New.osm", "H"));
}

TEST(MergeNames, RepackPathsFollowTheSceneFileWhereverItLies)
{
    // The two inputs share neither folder nor base name, so a mix-up shows: the temporary package
    // must take both from the merge file, the scene base and the house package from the scene
    // file.
    const RepackPaths p = repackPaths("C:\\work\\new\\Revised.scene", "/prog/Module/House/Folder/House.osm");
    // The folder keeps its closing slash, so a file name can be appended directly.
    EXPECT_EQ("C:/work/new/", p.mergeFolder);
    EXPECT_EQ("C:/work/new/Revised.zip", p.tempPackage);
    EXPECT_EQ("House", p.sceneBase);
    EXPECT_EQ("/prog/Module/House/Folder/House.zip", p.housePackage);
    // A copy in a folder of the user's own named like a house of the library.
    const RepackPaths copy = repackPaths("/r/Revised.scene", "/home/ann/DemoHouse/a.v2.osm");
    EXPECT_EQ("a.v2", copy.sceneBase);
    EXPECT_EQ("/home/ann/DemoHouse/a.v2.zip", copy.housePackage);
}

// Each case is only the inside of the entities element; the loop wraps it into a full scene. The
// order of the expected lines counts, as the vectors are compared element by element.
TEST(MergeWalk, OwnFormElementsInVisitOrder)
{
    struct Case {
        const char* what;
        const char* entities;
        std::vector<std::string> expected;
    };
    // Two cases are easy to miss: "light2" makes nothing while "Light" is created, so the check on
    // names heeds letter case, and an element with a tag other than entity leaves no trace in the
    // walk at all.
    const Case cases[] = {
        {"a Dummy01 group first: its children, nothing after it",
         "<entity name='Dummy01'><entity name='a' filename='a.mesh'/><entity name='b' filename='b.mesh'/></entity>"
         "<entity name='after' filename='after.mesh'/>",
         {"a:create:a.mesh", "b:create:b.mesh"}},
        {"a Dummy01 group later: entered, the outer level is not resumed",
         "<entity name='a' filename='a.mesh'/><entity name='Dummy01'><entity name='b' filename='b.mesh'/></entity>"
         "<entity name='c' filename='c.mesh'/>",
         {"a:create:a.mesh", "b:create:b.mesh"}},
        {"a Dummy01 group without children ends the walk",
         "<entity name='a' filename='a.mesh'/><entity name='Dummy01'/><entity name='c' filename='c.mesh'/>",
         {"a:create:a.mesh"}},
        {"cameras, lights and nameless elements make nothing; the walk goes on",
         "<entity name='Camera01' filename='c.mesh'/><entity name='light2' filename='l.mesh'/>"
         "<entity filename='x.mesh'/><entity name='wall' filename='wall.mesh'/>"
         "<entity name='Light' filename='L.mesh'/>",
         {"Camera01:no-entity:", "light2:no-entity:", ":no-entity:", "wall:create:wall.mesh",
          "Light:create:L.mesh"}},
        {"an entity listed twice is visited twice (the scene makes it once)",
         "<entity name='a' filename='a.mesh'/><entity name='a' filename='a.mesh'/>",
         {"a:create:a.mesh", "a:create:a.mesh"}},
        {"an element without a mesh file",
         "<entity name='a'/><other name='b' filename='b.mesh'/><entity name='c' filename='c.mesh'/>",
         {"a:no-mesh:", "c:create:c.mesh"}},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const MergeDocument doc =
            readOk(dir, "w.osm", std::string("<oe_scene><entities>") + c.entities + "</entities></oe_scene>",
                   MergeForm::OwnScene);
        EXPECT_EQ(c.expected, walk(doc)) << c.what;
    }
    EXPECT_TRUE(readOk(dir, "e.osm", "<oe_scene><lights/></oe_scene>", MergeForm::OwnScene).visited.empty())
        << "no entities element: nothing to visit";
}

// The element takes its name from the node, not from the entity inside it: node "floor" holding
// entity "e1" is visited as "floor". Of two entities in one node the first gives the mesh, so
// other.mesh never appears, and the node after the group is not reached.
TEST(MergeWalk, DotSceneNodesInVisitOrder)
{
    TempFolder dir;
    const MergeDocument doc = readOk(
        dir, "w.scene",
        "<scene><nodes>"
        "<node name='Dummy01'>"
        "  <node name='floor'><entity name='e1' meshFile='floor.mesh' castShadows='false'/></node>"
        "  <node name='empty'/>"
        "  <node name='nomesh'><entity name='e2'/></node>"
        "  <node name='Camera01'><camera name='c'/></node>"
        "  <node name='wall'><entity name='e3' meshFile='wall.mesh'/><entity name='e4' meshFile='other.mesh'/></node>"
        "</node>"
        "<node name='outside'><entity name='e5' meshFile='outside.mesh'/></node>"
        "</nodes></scene>",
        MergeForm::DotScene);
    EXPECT_EQ((std::vector<std::string>{"floor:create:floor.mesh", "empty:no-mesh:", "nomesh:no-mesh:",
                                        "Camera01:no-entity:", "wall:create:wall.mesh"}),
              walk(doc));
    // Visited 0 is the floor, which turns its shadows off; visited 4 is the wall, which has no
    // such attribute and so gets the default, true.
    EXPECT_FALSE(doc.visited[0].castShadows);
    EXPECT_TRUE(doc.visited[4].castShadows);
    EXPECT_EQ((std::vector<std::string>{"floor.mesh", "wall.mesh"}), doc.meshFiles());
}

// Puts each way of writing a rotation through both forms, with the same position and scale around
// it, so that the two readers can't drift apart.
TEST(MergeWalk, TransformsOfBothForms)
{
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both 0.7071068;
    // hence qy and qw are equal in the cases below.
    const Ogre::Quaternion quarterY(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    struct Case {
        const char* what;
        const char* rotation;
        Ogre::Quaternion expected;
    };
    const Case rotations[] = {
        {"quaternion", "<rotation qx='0' qy='0.7071068' qz='0' qw='0.7071068'/>", quarterY},
        {"unit axis and degrees", "<rotation axisX='0' axisY='1' axisZ='0' angle='90'/>", quarterY},
        {"an axis of any length is made unit length", "<rotation axisX='0' axisY='4' axisZ='0' angle='90'/>", quarterY},
        {"a zero axis turns nothing", "<rotation axisX='0' axisY='0' axisZ='0' angle='90'/>", Ogre::Quaternion::IDENTITY},
        {"three angles alone turn nothing", "<rotation angleX='10' angleY='90' angleZ='5'/>", Ogre::Quaternion::IDENTITY},
        {"the program's own x, y, z, w", "<rotation x='0' y='0.7071068' z='0' w='0.7071068'/>", quarterY},
        {"no rotation element", "", Ogre::Quaternion::IDENTITY},
    };
    TempFolder dir;
    for (const Case& c : rotations) {
        const std::string body = std::string("<position x='1' y='2' z='3'/>") + c.rotation + "<scale x='2' y='2' z='2'/>";
        const MergeDocument own = readOk(
            dir, "t.osm", "<oe_scene><entities><entity name='a' filename='a.mesh'>" + body + "</entity></entities></oe_scene>",
            MergeForm::OwnScene);
        const MergeDocument dot = readOk(
            dir, "t.scene", "<scene><nodes><node name='a'>" + body + "<entity meshFile='a.mesh'/></node></nodes></scene>",
            MergeForm::DotScene);
        for (const MergeDocument* doc : {&own, &dot}) {
            // Stops the test here, since the next line reads the first element.
            ASSERT_EQ(1u, doc->visited.size()) << c.what;
            const MergeElement& e = doc->visited[0];
            // A quaternion and its negative describe the same turn, so either sign is accepted.
            EXPECT_TRUE(sameTurn(e.orientation, c.expected) || sameTurn(e.orientation, -c.expected))
                << c.what << ": " << e.orientation;
            EXPECT_EQ(Ogre::Vector3(1, 2, 3), e.position) << c.what;
            EXPECT_EQ(Ogre::Vector3(2, 2, 2), e.scale) << c.what;
        }
    }
    // A quarter turn about an axis of length 4 turns a point as the unit axis does.
    const MergeDocument long4 = readOk(
        dir, "l.scene",
        "<scene><nodes><node name='a'><rotation axisX='0' axisY='4' axisZ='0' angle='90'/><entity meshFile='a.mesh'/>"
        "</node></nodes></scene>",
        MergeForm::DotScene);
    // A quarter turn about Y takes +X to -Z. With the axis left at length 4 the y part would be 4
    // * 0.7071 = 2.83, and the quaternion would no longer be a pure turn.
    EXPECT_TRUE((long4.visited[0].orientation * Ogre::Vector3::UNIT_X).positionEquals(-Ogre::Vector3::UNIT_Z, 1e-5f));
}

// Pins down the difference between a coordinate that is absent and one that is unreadable. Absent
// ones take the neutral value, 0 for a position and 1 for a scale, each axis for itself.
TEST(MergeWalk, MissingOrBadCoordinates)
{
    TempFolder dir;
    const MergeDocument doc = readOk(
        dir, "m.osm",
        "<oe_scene><entities>"
        "<entity name='bare' filename='a.mesh'/>"
        "<entity name='partial' filename='a.mesh'><position x='5'/><scale y='3'/></entity>"
        "<entity name='words' filename='a.mesh'><position x='far' y='nan' z='1e999'/><scale x='big'/></entity>"
        "</entities></oe_scene>",
        MergeForm::OwnScene);
    ASSERT_EQ(3u, doc.visited.size());
    EXPECT_EQ(Ogre::Vector3::ZERO, doc.visited[0].position);
    EXPECT_EQ(Ogre::Vector3::UNIT_SCALE, doc.visited[0].scale);
    EXPECT_EQ(Ogre::Quaternion::IDENTITY, doc.visited[0].orientation);
    EXPECT_EQ(Ogre::Vector3(5, 0, 0), doc.visited[1].position);
    EXPECT_EQ(Ogre::Vector3(1, 3, 1), doc.visited[1].scale);
    // Text that is no finite number reads as 0.
    EXPECT_EQ(Ogre::Vector3::ZERO, doc.visited[2].position);
    // The unreadable x becomes 0, not the default 1, while y and z, which are absent, stay at 1.
    EXPECT_EQ(Ogre::Vector3(0, 1, 1), doc.visited[2].scale);
}

// A text that does not parse is told apart from one that parses but has the wrong root. The
// accepted root depends on the form passed in: oe_scene is refused as DotScene, scene is refused
// as OwnScene.
TEST(MergeRead, RefusedFiles)
{
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        MergeForm form;
        MergeRead expected;
    };
    const Case cases[] = {
        {"not XML", "a.osm", "this is no scene", MergeForm::OwnScene, MergeRead::NotXml},
        {"empty", "b.scene", "", MergeForm::DotScene, MergeRead::NotXml},
        {"truncated", "c.osm", "<oe_scene><entities><entity name='a'", MergeForm::OwnScene, MergeRead::NotXml},
        {"dotScene root is not scene", "d.scene", "<oe_scene><nodes/></oe_scene>", MergeForm::DotScene,
         MergeRead::NotAScene},
        {"own root is not oe_scene", "e.osm", "<scene><entities/></scene>", MergeForm::OwnScene, MergeRead::NotAScene},
        {"own root of another kind", "f.osm", "<Zel><Levl_1/></Zel>", MergeForm::OwnScene, MergeRead::NotAScene},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        MergeDocument doc;
        std::string why;
        EXPECT_EQ(c.expected, readMergeDocument(dir.write(c.file, c.text), c.form, doc, &why)) << c.what;
        // A refusal has to give its reason and leave the document without elements, so a caller
        // can't go on with half a walk.
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(doc.visited.empty()) << c.what;
    }
    MergeDocument doc;
    std::string why;
    // A file that can't be opened gives the same result as one that does not parse.
    EXPECT_EQ(MergeRead::NotXml, readMergeDocument("/nonexistent/zel/merge.osm", MergeForm::OwnScene, doc, &why));
}

TEST(MergeRead, HouseEntitiesOfTheOpenScene)
{
    TempFolder dir;
    std::vector<std::string> names;
    std::string why;
    ASSERT_TRUE(readHouseEntityNames(
        dir.write("s.osm", "<oe_scene verison='1.0'><resourcesgroup>"
                           "<resource path='' name='House.zip'><entity name='walls' mesh='w.mesh'/>"
                           "<entity name='floor' mesh='f.mesh'/><entity mesh='nameless.mesh'/></resource>"
                           "<resource path='Module/Mesh/' name='20001.zip'><entity name='20001_2' mesh='20001.mesh'/>"
                           "</resource></resourcesgroup></oe_scene>"),
        names, &why))
        << why;
    // Only the entities under House.zip are listed; 20001_2 belongs to another resource. The
    // entity without a name keeps its place as an empty string.
    EXPECT_EQ((std::vector<std::string>{"walls", "floor", ""}), names);

    // The vector still holds the three names from the call above, so finding it empty shows that
    // the reader clears it first. A scene without resources is a success with no names, not an
    // error.
    ASSERT_TRUE(readHouseEntityNames(dir.write("none.osm", "<oe_scene/>"), names, &why));
    EXPECT_TRUE(names.empty());
    // The root is never closed, so the read fails.
    EXPECT_FALSE(readHouseEntityNames(dir.write("bad.osm", "<oe_scene>"), names, &why));
    EXPECT_TRUE(names.empty());
}

TEST(MergeRead, StoredNamesComeOutInUtf8)
{
    TempFolder dir;
    // "墙" in GB2312 is the two bytes C7 BD.
    const std::string stored = "<?xml version=\"1.0\" encoding=\"GB2312\"?><oe_scene><entities>"
                               "<entity name=\"\xC7\xBD\" filename=\"\xC7\xBD.mesh\"/></entities></oe_scene>";
    const MergeDocument doc = readOk(dir, "gb.osm", stored, MergeForm::OwnScene);
    ASSERT_EQ(1u, doc.visited.size());
    // E5 A2 99 is the UTF-8 form of the same character, U+5899: two stored bytes have become
    // three.
    EXPECT_EQ("\xE5\xA2\x99", doc.visited[0].name);
    // The mesh file name is converted as well, its ASCII ending unchanged, so it can be compared
    // with other UTF-8 names.
    EXPECT_EQ("\xE5\xA2\x99.mesh", doc.visited[0].meshFile);
}
