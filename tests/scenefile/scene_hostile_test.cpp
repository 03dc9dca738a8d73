// Scene files that must be refused: each gives a clear error, changes
// nothing in memory and leaves the file as it was.
#include "SceneTestSupport.h"
#include "Unprivileged.h"

#include "CHouseSkin.h"
#include "ZelFileAccess.h"
#include "ZelSceneCheck.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>

using namespace ZelCore;
using scenetest::FakeEffects;
using scenetest::TempDir;
using scenetest::dataPath;
using scenetest::readBytes;
using scenetest::writeBytes;

namespace {

// Builds scene texts by string joining, writes them into temporary folders and puts them through
// two routes: readSceneFile on a ZelFileAccess, and checkSceneFile or readCheckedSceneFile, which
// need no loader. The table from hostileFiles feeds both routes, so a new row must be refused by
// each with the same word in its message. The loader route also compares the records, skins and
// shadow calls held before the refusal with those held after it. The remaining tests cover the
// kind of problem reported, the choice of reader, size and name limits, and input that must still
// be accepted. The tests share no state, so they may run in any order.
std::string scene(const std::string& body)
{
    // The attribute really is spelt "verison": that spelling is what the choice of reader looks
    // for, so correcting it here would change what the tests exercise.
    return "<oe_scene verison=\"1.0\">" + body + "</oe_scene>";
}

// Wraps one entity named "e" in a scene. The attributes go inside its start tag and the children
// between its tags, so a caller can spoil one value while the rest stays well formed. The
// attributes must not hold a second name.
std::string entityWith(const std::string& attributes, const std::string& children = "")
{
    return scene("<entities><entity name=\"e\" " + attributes + ">" + children + "</entity></entities>");
}

// Joins n copies of s, so the result has n times the bytes of s; an n of zero or less gives an
// empty string.
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// One row of the table: the bytes to write, the name to write them under and the evidence that the
// refusal came for the intended reason.
struct Hostile {
    // Shown through SCOPED_TRACE, so a failure inside the loop tells which row it belongs to.
    const char* what;
    // A std::string rather than a C string, because some rows hold zero bytes that would otherwise
    // end the text early.
    std::string content;
    // It matters by itself: the rows with General.osm and tempPic.osm hold a sound empty scene and
    // are refused for the file name alone.
    const char* fileName;   // the scene file's own name
    // Searched for as a plain substring, letter case included. Rows about a value use the
    // attribute's name, with its quotes where a single letter such as x would match nearly any
    // message.
    const char* reason;     // a word the error must contain
};

// Builds the whole table anew on each call and returns it by value, so no test can alter the rows
// another one sees.
std::vector<Hostile> hostileFiles()
{
    // The sound scene that the truncated row cuts in half, which leaves elements open at the end
    // of the file.
    const std::string golden = readBytes(dataPath("full_scene_in.osm"));
    // One byte over the limit for an entity name: 127 bytes are accepted in
    // NamesAtTheirLimitsAndUnknownElementsAreAccepted, 128 are not.
    const std::string longAscii(128, 'n');
    // The limit counts stored bytes, not characters: 16 characters of 2 bytes make 32, one more
    // than the 31 that are accepted.
    const std::string longSkin = repeat("\xBF\xCD", 16);   // 16 GB2312 characters: 32 bytes
    // Rows with zero bytes pass an explicit length, since the literal would be cut at the first
    // zero. The positions in their messages count from 0: "<oe_scene>" fills bytes 0 to 9, so the
    // first zero is byte 10 of 14. In the second such row the start tag fills bytes 0 to 23 and
    // \x8f is byte 24, which puts the zero at 25 of 38. The resource name of 252 letters plus
    // ".zip" comes to 256 bytes, one above the accepted 255.
    std::vector<Hostile> cases = {
        {"not XML", "this is not a scene", "s.osm", "XML"},
        {"empty file", "", "s.osm", "XML"},
        {"binary with zero bytes", std::string("<oe_scene>\0\0\x01\x02", 14), "s.osm", "byte 10 of 14 has the value 0"},
        {"garbage in the middle", std::string("<oe_scene verison=\"1.0\">\x8f\x00\xfe</oe_scene>", 38), "s.osm",
         "byte 25 of 38 has the value 0"},
        {"truncated", golden.substr(0, golden.size() / 2), "s.osm", "XML"},
        {"truncated in a tag", "<oe_scene verison=\"1.0\"><entities><entity name=\"a", "s.osm", "XML"},
        {"word for a number", entityWith("", "<position x=\"abc\" />"), "s.osm", "\"x\""},
        {"number with a comma", entityWith("", "<scale x=\"1,5\" />"), "s.osm", "\"x\""},
        {"empty number", scene("<cameras><camera FOV=\"\" /></cameras>"), "s.osm", "FOV"},
        {"fraction for an index", entityWith("", "<subentities><subentity index=\"1.5\" /></subentities>"), "s.osm", "index"},
        {"not a number", scene("<Shadow factor=\"nan\" />"), "s.osm", "factor"},
        {"infinite", scene("<Ambient r=\"inf\" />"), "s.osm", "\"r\""},
        {"beyond float range", entityWith("", "<position y=\"1e400\" />"), "s.osm", "\"y\""},
        {"huge float", scene("<lights><light><attenuation range=\"3.5e38\" /></light></lights>"), "s.osm", "range"},
        {"integer overflow", entityWith("", "<subentities><subentity index=\"99999999999\" /></subentities>"), "s.osm", "index"},
        {"negative sub-entity", entityWith("", "<subentities><subentity subidx=\"-1\" /></subentities>"), "s.osm", "subidx"},
        {"effect bit beyond 31", entityWith("", "<subentities><subentity type=\"40\" /></subentities>"), "s.osm", "type"},
        {"negative skin index", scene("<skins><house name=\"s\"><entity subidx=\"-3\" texture=\"t.jpg\" /></house></skins>"), "s.osm", "subidx"},
        {"entity name too long", scene("<entities><entity name=\"" + longAscii + "\" /></entities>"), "s.osm", "longer"},
        {"light node name too long", scene("<lights><light name=\"" + std::string(32, 'l') + "\" /></lights>"), "s.osm", "longer"},
        {"Chinese skin name too long", scene("<skins><house name=\"" + longSkin + "\" /></skins>"), "s.osm", "longer"},
        {"camera name too long", scene("<cameras><camera name=\"" + std::string(40, 'c') + "\" /></cameras>"), "s.osm", "longer"},
        {"resource name longer than a file name", scene("<resourcesgroup><resource path=\"Module/Mesh/\" name=\""
         + std::string(252, 'r') + ".zip\" /></resourcesgroup>"), "s.osm", "longer"},
        {"resource name with a folder", scene("<resourcesgroup><resource path=\"Module/Mesh/\" name=\"a/b.zip\" /></resourcesgroup>"), "s.osm", "file name"},
        {"resource name with a backslash", scene("<resourcesgroup><resource name=\"a\\b.zip\" /></resourcesgroup>"), "s.osm", "file name"},
        {"resource name ..", scene("<resourcesgroup><resource name=\"..\" /></resourcesgroup>"), "s.osm", "file name"},
        {"resource name absolute", scene("<resourcesgroup><resource name=\"/etc/passwd\" /></resourcesgroup>"), "s.osm", "file name"},
        {"resource folder climbing out", scene("<resourcesgroup><resource path=\"../../\" name=\"x.zip\" /></resourcesgroup>"), "s.osm", "folder"},
        {"resource folder absolute", scene("<resourcesgroup><resource path=\"/tmp/\" name=\"x.zip\" /></resourcesgroup>"), "s.osm", "folder"},
        {"resource folder with drive", scene("<resourcesgroup><resource path=\"C:/Module/\" name=\"x.zip\" /></resourcesgroup>"), "s.osm", "folder"},
        {"resource folder with an empty step", scene("<resourcesgroup><resource path=\"Module//Mesh/\" name=\"x.zip\" /></resourcesgroup>"), "s.osm", "folder"},
        {"resource folder with a current-folder step", scene("<resourcesgroup><resource path=\"./Module/Mesh/\" name=\"x.zip\" /></resourcesgroup>"), "s.osm", "folder"},
        {"resource folder with a tab", scene("<resourcesgroup><resource path=\"Module/\tMesh/\" name=\"x.zip\" /></resourcesgroup>"), "s.osm", "folder"},
        {"resource folder with backslashes", scene("<resourcesgroup><resource path=\"Module\\Mesh\\\" name=\"x.zip\" /></resourcesgroup>"), "s.osm", "folder"},
        {"product mesh with a folder", scene("<resourcesgroup><resource name=\"x.zip\"><entity name=\"a\" mesh=\"../m.mesh\" /></resource></resourcesgroup>"), "s.osm", "file name"},
        {"object mesh absolute", entityWith("filename=\"/usr/share/x.mesh\""), "s.osm", "file name"},
        {"skin picture with a folder", scene("<skins><house name=\"s\"><entity texture=\"../../p.jpg\" /></house></skins>"), "s.osm", "file name"},
        {"package named General", scene("<resourcesgroup><resource name=\"General.zip\" /></resourcesgroup>"), "s.osm", "resource groups"},
        {"picture named tempPic", scene("<resourcesgroup><resource name=\"tempPic.jpg\" /></resourcesgroup>"), "s.osm", "resource groups"},
        {"package named Internal", scene("<resourcesgroup><resource name=\"Internal.zip\" /></resourcesgroup>"), "s.osm", "resource groups"},
        {"package named EditorResources", scene("<resourcesgroup><resource name=\"EditorResources.zip\" /></resourcesgroup>"), "s.osm", "resource groups"},
        {"package named projectresources", scene("<resourcesgroup><resource name=\"projectresources.zip\" /></resourcesgroup>"), "s.osm", "resource groups"},
        {"package without a name", scene("<resourcesgroup><resource name=\".zip\" /></resourcesgroup>"), "s.osm", "resource groups"},
        {"scene file named General", scene(""), "General.osm", "scene name"},
        {"scene file named tempPic", scene(""), "tempPic.osm", "scene name"},
        {"nested absurdly deep", repeat("<a>", 100000) + repeat("</a>", 100000), "s.osm", "deeper"},
        // Deep for the parser, shallow for a check that only pairs '<' and '>'.
        {"deep after stray end tags", repeat("</a>", 100000) + "<b/>" + repeat("<a>", 100000), "s.osm", "deeper"},
        {"deep inside a processing instruction's text", "<?pi >" + repeat("<a>", 100000) + "?>", "s.osm", "deeper"},
        {"deep inside a declaration's text", "<?xml version=\"1.0\" >" + repeat("<a>", 100000) + "?>", "s.osm", "deeper"},
        {"deep behind an unknown node's open quote", "<1 '>" + repeat("<a>", 100000), "s.osm", "deeper"},
        {"end tags swallowed by references", "<r>" + repeat("<a>&#x</a>x;", 100000), "s.osm", "deeper"},
        {"a web page saved as a scene file", "<html><head><title>Home</title></head><body><p>x</p></body></html>",
         "s.osm", "not a scene file"},
        {"too many attributes", "<oe_scene " + [] { std::string s; for (int i = 0; i < 200; ++i) s += "a" + std::to_string(i) + "=\"1\" "; return s; }() + "/>", "s.osm", "attributes"},
    };
    return cases;
}

// A loader that already holds a scene, skins and shadow values: a refused
// file must change none of it.
struct Loaded {
    // Declared before access, which is constructed with a reference to it; members are built in
    // this order and destroyed in reverse, so the model outlives its user.
    SceneModel model;
    ZelFileAccess access{model};
    CHouseSkin skins;
    // Only a way to look at the call counter. The constructor hands ownership to access through a
    // unique_ptr, so Loaded must not delete it.
    FakeEffects* effects = new FakeEffects;
    // Attaches the skins and the effects before reading, so that the sound scene fills them too
    // and a later refusal has something it could wrongly change.
    Loaded()
    {
        access.setHouseSkin(&skins);
        access.setSceneEffects(std::unique_ptr<SceneEffects>(effects));
        // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(access.readSceneFile(dataPath("full_scene_in.osm"))) << access.lastError();
    }
};

} // namespace

TEST(SceneFileHostile, RefusedWithAClearErrorAndNothingChanged)
{
    for (const Hostile& h : hostileFiles()) {
        SCOPED_TRACE(h.what);
        // A fresh folder for each row, as nearly all rows use the same file name s.osm.
        TempDir dir;
        const std::string path = dir.file(h.fileName);
        writeBytes(path, h.content);
        struct stat before {};
        // Taken after the file is written and before anything reads it, as the mark for the
        // modification time compared at the end.
        ASSERT_EQ(0, ::stat(path.c_str(), &before));

        Loaded loaded;
        // The sound load may already have set shadow values, so the count after the refusal is
        // compared with this one and not with zero.
        const int paramCalls = loaded.effects->setParamCalls;
        const std::uint32_t content = loaded.access.fileContent();
        EXPECT_FALSE(loaded.access.readSceneFile(path));
        // The reason is checked as well as the refusal; a row that failed for some other cause,
        // such as a slip in its own XML, would otherwise pass unnoticed.
        EXPECT_NE(std::string::npos, loaded.access.lastError().find(h.reason))
            << "error was: " << loaded.access.lastError();

        // The values that follow are those of full_scene_in.osm. A reader that cleared or filled
        // the records before it had judged the whole file would show up here.
        const ZelSceneInfo& info = loaded.access.records();
        EXPECT_EQ("full_scene_in", info.sceneName);
        EXPECT_EQ(7u, info.entities.size());
        EXPECT_EQ(6u, info.resources.size());
        EXPECT_EQ(3u, info.lights.size());
        EXPECT_EQ(2u, info.cameras.size());
        EXPECT_EQ(4u, info.effects.size());
        EXPECT_EQ(Ogre::ColourValue(0.5f, 0.5f, 0, 0), info.ambient);
        EXPECT_EQ(2u, loaded.skins.getHouseInfo().size());
        EXPECT_EQ(paramCalls, loaded.effects->setParamCalls);
        // The content mark must still describe the scene in memory and not the refused file.
        EXPECT_EQ(content, loaded.access.fileContent());

        EXPECT_EQ(h.content, readBytes(path)) << "the file itself is untouched";
        struct stat after {};
        ASSERT_EQ(0, ::stat(path.c_str(), &after));
        // Equal bytes do not prove that nothing was written, since a rewrite with the same content
        // would pass. The modification time down to nanoseconds shows that too, and reading the
        // file back does not move it.
        EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
        EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    }
}

// The check made before the open scene is given up refuses what the
// reader refuses, for the same reason, and accepts a sound scene.
TEST(SceneFileHostile, TheCheckBeforeOpeningRefusesWhatTheReaderRefuses)
{
    for (const Hostile& h : hostileFiles()) {
        SCOPED_TRACE(h.what);
        TempDir dir;
        const std::string path = dir.file(h.fileName);
        writeBytes(path, h.content);
        std::string reason;
        // No model or loader is involved: the verdict rests on the path alone, and the message
        // comes back through the second argument instead of lastError.
        EXPECT_FALSE(checkSceneFile(path, &reason));
        EXPECT_NE(std::string::npos, reason.find(h.reason)) << "reason was: " << reason;
        EXPECT_EQ(h.content, readBytes(path));
    }
    TempDir dir;
    std::string reason;
    EXPECT_FALSE(checkSceneFile(dir.file("missing.osm"), &reason));
    EXPECT_NE(std::string::npos, reason.find("No such file")) << reason;
    // An empty name makes dir.file give the folder itself, which exists but is no regular file.
    EXPECT_FALSE(checkSceneFile(dir.file(""), &reason)) << "a folder";
    EXPECT_NE(std::string::npos, reason.find("not a regular file")) << reason;
    const std::string notAScene = dir.file("other.scene");
    writeBytes(notAScene, "<catalogue><item/></catalogue>");
    EXPECT_FALSE(checkSceneFile(notAScene, &reason));
    // The message names the root element that was found, so the user can tell what sort of
    // document it was.
    EXPECT_NE(std::string::npos, reason.find("catalogue")) << reason;

    // A sound scene its reader may not read.
    const std::string locked = dir.file("locked.osm");
    writeBytes(locked, readBytes(dataPath("full_scene_in.osm")));
    // Others may enter the folder, so the denial can only come from the mode of the file itself
    // and not from the way to it.
    ASSERT_EQ(0, ::chmod(dir.file("").c_str(), 0755));
    // Write permission alone: the owner cannot open the file for reading either.
    ASSERT_EQ(0, ::chmod(locked.c_str(), 0200));
    // A superuser reads a file whatever its mode, so the check has to run without those rights.
    // The lambda judges the result itself and reports 0 for the expected refusal and 1 for
    // anything else.
    EXPECT_EQ(0, zeltest::runWithoutPrivileges([&] {
        std::string why;
        return !checkSceneFile(locked, &why) && why.find("Permission denied") != std::string::npos ? 0 : 1;
    })) << "an unreadable file is refused for that reason";

    EXPECT_TRUE(checkSceneFile(dataPath("full_scene_in.osm"), &reason)) << reason;
    const std::string dotScene = dir.file("plain.scene");
    // A dotScene document has neither the .osm extension nor a "verison" attribute, so this shows
    // that the check accepts the second format as well.
    writeBytes(dotScene, "<scene formatVersion=\"1.0\"><nodes><node name=\"n\"/></nodes></scene>");
    EXPECT_TRUE(checkSceneFile(dotScene, &reason)) << reason;
}

// The check says which kind of problem kept a file from opening, so that
// the user can be told it in words of the program's own.
TEST(SceneFileHostile, TheCheckNamesTheKindOfProblem)
{
    TempDir dir;
    const std::string sound = readBytes(dataPath("full_scene_in.osm"));
    // Each row pairs a file with the single kind expected. "Damaged" stands for bytes that do not
    // parse as XML, "Refused" for a scene that parses but holds a bad value, and "NotAScene" for
    // sound XML with a foreign root, even under an .osm name or with a "verison" attribute.
    const struct {
        const char* what;
        const char* fileName;
        std::string content;   // not written for a missing file or the folder
        SceneFileProblem problem;
    } cases[] = {
        {"missing", "missing.osm", std::string(), SceneFileProblem::Missing},
        {"a folder", "", std::string(), SceneFileProblem::NotAFile},
        {"not XML", "text.osm", "this is not a scene", SceneFileProblem::Damaged},
        {"empty", "empty.osm", "", SceneFileProblem::Damaged},
        {"zero bytes", "binary.osm", std::string("<oe_scene>\0\0\x01\x02", 14), SceneFileProblem::Damaged},
        {"word for a number", "word.osm", entityWith("", "<position x=\"abc\" />"), SceneFileProblem::Refused},
        {"another document", "other.scene", "<catalogue><item/></catalogue>", SceneFileProblem::NotAScene},
        {"a web page saved as a scene file", "page.osm", "<html><body><p>x</p></body></html>", SceneFileProblem::NotAScene},
        {"a web page with the version of a scene file", "versioned.scene", "<html verison=\"1.0\"><body/></html>",
         SceneFileProblem::NotAScene},
        {"a web page saved as a dotScene", "page.scene", "<html><body><p>x</p></body></html>",
         SceneFileProblem::NotAScene},
        {"sound", "sound.osm", sound, SceneFileProblem::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(c.fileName);
        // Two rows write nothing: the empty name, whose path is the folder, and the row labelled
        // "missing", whose file must not exist. Renaming that label would create the file and
        // break the row.
        if (*c.fileName && std::string(c.what) != "missing")
            writeBytes(path, c.content);
        std::string reason;
        // Starts at a value that means failure, so a sound file passes only if the call really
        // sets None.
        SceneFileProblem problem = SceneFileProblem::Refused;
        // Only whether a document came back is of interest; the returned object is released at the
        // end of this statement.
        const bool opened = readCheckedSceneFile(path, &reason, &problem) != nullptr;
        // The two results must agree: a document is returned exactly when the problem is None.
        EXPECT_EQ(opened, c.problem == SceneFileProblem::None) << reason;
        EXPECT_EQ(problem, c.problem) << reason;
    }

    const std::string locked = dir.file("locked.osm");
    writeBytes(locked, sound);
    ASSERT_EQ(0, ::chmod(dir.file("").c_str(), 0755));
    ASSERT_EQ(0, ::chmod(locked.c_str(), 0200));
    EXPECT_EQ(0, zeltest::runWithoutPrivileges([&] {
        std::string why;
        // Starts at None here, so the expected Unreadable can only come from the call.
        SceneFileProblem problem = SceneFileProblem::None;
        return !readCheckedSceneFile(locked, &why, &problem) && problem == SceneFileProblem::Unreadable ? 0 : 1;
    })) << "an unreadable file is told as one";
}

// The check and the load choose the reader by one rule: the program's own
// format for a file whose last extension is ".osm" (in any letter case) or
// a root with a "verison" attribute (even an empty one), the dotScene
// reader for everything else: a folder or a piece of a name that holds
// "osm" chooses nothing.
TEST(SceneFileHostile, OneRuleChoosesTheReader)
{
    // The name and the text vary separately. "house.scene" with a "verison" attribute goes to
    // SceneFile because of its root, and "house.osm" without one because of its name. The names
    // with "osm" in a folder, in the middle or within a word stay with DotScene.
    const struct {
        const char* name;
        const char* text;
        SceneReader reader;
    } rows[] = {
        {"house.osm", "<scene formatVersion=\"1.0\"/>", SceneReader::SceneFile},
        {"house.scene", "<scene verison=\"1.0\"/>", SceneReader::SceneFile},
        {"house.scene", "<scene verison=\"\"/>", SceneReader::SceneFile},
        {"house.scene", "<scene formatVersion=\"1.0\"/>", SceneReader::DotScene},
        {"house.xml", "<scene/>", SceneReader::DotScene},
        {"HOUSE.OSM", "<scene formatVersion=\"1.0\"/>", SceneReader::SceneFile},
        {"a.osm.d/house.scene", "<scene formatVersion=\"1.0\"/>", SceneReader::DotScene},
        {"a.osm.d/house.txt", "<scene/>", SceneReader::DotScene},
        {"house.osm.bak", "<scene/>", SceneReader::DotScene},
        {"Cosmos.scene", "<scene/>", SceneReader::DotScene},
    };
    for (const auto& row : rows) {
        // The name alone would not tell the rows apart, since house.scene appears three times with
        // different roots.
        SCOPED_TRACE(std::string(row.name) + " " + row.text);
        TiXmlDocument doc;
        // Parsed from memory. The choice is asked for with a path string and a root element, so no
        // file is made under the path used below.
        doc.Parse(row.text);
        // Fatal, because the root is handed on in the next statement and a null one would make the
        // row meaningless.
        ASSERT_NE(doc.RootElement(), nullptr);
        EXPECT_TRUE(sceneReaderFor(std::string("/tmp/") + row.name, doc.RootElement()) == row.reader);
    }
    // The checked file keeps the document it read, for the load.
    TempDir dir;
    const std::string dotScene = dir.file("plain.scene");
    writeBytes(dotScene, "<scene formatVersion=\"1.0\"><nodes><node name=\"n\"/></nodes></scene>");
    std::string reason;
    std::unique_ptr<CheckedSceneFile> checked = readCheckedSceneFile(dotScene, &reason);
    ASSERT_NE(checked, nullptr) << reason;
    EXPECT_EQ(checked->path(), dotScene);
    EXPECT_EQ(checked->reader(), SceneReader::DotScene);
    ASSERT_NE(checked->document().RootElement(), nullptr);
    // These pointers lead into the document owned by checked, so they hold only while checked
    // lives. Finding the node's name shows that the content was kept, and not just the root.
    EXPECT_STREQ(checked->document().RootElement()->FirstChildElement("nodes")->FirstChildElement("node")->Attribute("name"),
                 "n");
}

// The file has no resources section and no "verison" attribute, so the name at fault is not
// written as a resource: it follows from the mesh name of an entity, where General.mesh stands for
// a product called General. The first entity is sound, which lets the test show that nothing of it
// stays behind.
TEST(SceneFileHostile, OldFileWhoseProductWouldNameAGroupIsRefused)
{
    TempDir dir;
    const std::string content =
        "<oe_scene><entities><entity name=\"a\" filename=\"chair.mesh\" />"
        "<entity name=\"b\" filename=\"General.mesh\" /></entities></oe_scene>";
    writeBytes(dir.file("old.osm"), content);
    SceneModel model;
    ZelFileAccess access(model);
    EXPECT_FALSE(access.readSceneFile(dir.file("old.osm")));
    EXPECT_NE(std::string::npos, access.lastError().find("resource groups")) << access.lastError();
    EXPECT_TRUE(access.records().resources.empty());
    EXPECT_TRUE(access.records().entities.empty());
    // A loader that has never read a file successfully has 0 as its content mark, and a refusal
    // leaves it so.
    EXPECT_EQ(0u, access.fileContent());
    EXPECT_EQ(content, readBytes(dir.file("old.osm")));
}

TEST(SceneFileHostile, MissingAndOversizedFilesAreNotRead)
{
    TempDir dir;
    SceneModel model;
    ZelFileAccess access(model);
    EXPECT_FALSE(access.readSceneFile(dir.file("absent.osm")));
    EXPECT_NE(std::string::npos, access.lastError().find("cannot read"));

    EXPECT_FALSE(access.readSceneFile(dir.path()));
    EXPECT_NE(std::string::npos, access.lastError().find("not a regular file"));

    // A sparse file larger than any scene: refused before it is read.
    const std::string big = dir.file("big.osm");
    writeBytes(big, "<oe_scene>");
    // Grows the file to one byte over the limit without writing the data. The cast widens the
    // constant before 1 is added, so the sum is made in the type that resize_file takes.
    std::filesystem::resize_file(big, static_cast<std::uintmax_t>(kMaxSceneFileBytes) + 1);
    EXPECT_FALSE(access.readSceneFile(big));
    EXPECT_NE(std::string::npos, access.lastError().find("larger"));
    // The refusal must not shorten or replace the file.
    EXPECT_EQ(static_cast<std::uintmax_t>(kMaxSceneFileBytes) + 1, std::filesystem::file_size(big));
}

TEST(SceneFileHostile, NamesAtTheirLimitsAndUnknownElementsAreAccepted)
{
    TempDir dir;
    // 15 characters of 2 bytes and one letter: 15 * 2 + 1 = 31, the longest skin name that fits.
    const std::string skin = repeat("\xBF\xCD", 15) + "x";   // 31 bytes stored
    // Everything here sits just inside a rule: the entity name has 127 bytes, the mesh name 122 +
    // 5 = 127, and "a..b.jpg" holds two dots without being a step to a parent folder. Elements the
    // reader does not know are passed over, at the top level and inside an entity.
    writeBytes(dir.file("ok.osm"),
               scene("<unknown a=\"b\"><deeper /></unknown>"
                     "<entities><entity name=\"" + std::string(127, 'n') + "\" filename=\"" +
                     std::string(122, 'm') + ".mesh\"><mystery /></entity></entities>"
                     "<skins><house name=\"" + skin + "\"><entity subidx=\"3\" texture=\"a..b.jpg\" />"
                     "</house></skins>"));
    SceneModel model;
    ZelFileAccess access(model);
    CHouseSkin skins;
    access.setHouseSkin(&skins);
    ASSERT_TRUE(access.readSceneFile(dir.file("ok.osm"))) << access.lastError();
    EXPECT_EQ(127u, std::strlen(access.records().entities.at(0)->entity->name));
    // A file the scene needs may have any name a folder holds: 255 bytes.
    writeBytes(dir.file("package.osm"), scene("<resourcesgroup><resource path=\"Module/Mesh/\" name=\""
                                              + std::string(251, 'r') + ".zip\" /></resourcesgroup>"));
    // The same loader reads a second file and the first again after it, so the records must be
    // replaced each time: at(0) is the new package, with 251 + 4 = 255 bytes.
    ASSERT_TRUE(access.readSceneFile(dir.file("package.osm"))) << access.lastError();
    EXPECT_EQ(255u, std::strlen(access.records().resources.at(0)->name));
    ASSERT_TRUE(access.readSceneFile(dir.file("ok.osm"))) << access.lastError();
    // ok.osm has been read twice by now; its one skin must not have been added a second time.
    ASSERT_EQ(1u, skins.getHouseInfo().size());
    // In the file the name is GB2312, in memory UTF-8. Each of the 15 characters grows from 2
    // bytes to 3, so 31 + 15 = 46, and the buffer in memory has to be longer than the limit on
    // stored bytes.
    EXPECT_EQ(31u + 15u, std::strlen(skins.getHouseInfo()[0]->name)) << "15 characters of 3 bytes and one of 1";
}
