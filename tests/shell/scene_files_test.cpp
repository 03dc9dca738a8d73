// The logic behind the scene commands, without a window: names taken from
// paths and from outside, the open dialog's remembered folders, the import
// of a foreign scene folder as a new house, and folder-tree removal.
#include "FolderTree.h"
#include "HouseImport.h"
#include "SceneFileNames.h"
#include "SceneLoadProblemText.h"
#include "SceneOpenDialog.h"
#include "ShellSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

#include <unzip.h>
#include <zlib.h>

#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry below folder (relative path -> bytes; folders and links as
// marks), links not followed.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            entries.insert(relative, "link to " + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            entries.insert(relative, "folder");
        else
            entries.insert(relative, readFile(path));
    }
    return entries;
}

// What a load could not read is told in one text: each kind on a line of
// its own, each file once, a long list of models cut with how many there
// are, and nothing for a load that met no problem.
TEST(SceneLoadProblemText, EachKindOnALineEachFileOnce)
{
    using Kind = ZelCore::SceneLoadProblem::Kind;
    const auto problem = [](Kind kind, const char* file) { return ZelCore::SceneLoadProblem{kind, file, "why"}; };
    std::vector<ZelCore::SceneLoadProblem> manyModels;
    for (int i = 1; i <= 10; ++i)
        manyModels.push_back(problem(Kind::MissingMesh, qPrintable(QStringLiteral("m%1.mesh").arg(i))));
    const struct {
        const char* what;
        std::vector<ZelCore::SceneLoadProblem> problems;
        const char* text;
    } cases[] = {
        {"nothing", {}, ""},
        {"a missing package", {problem(Kind::MissingHousePackage, "/h/A.zip")},
         "找不到户型文件 /h/A.zip，房屋模型未能载入。详细原因已写入日志。"},
        {"models missing, one twice, and one damaged",
         {problem(Kind::MissingMesh, "a.mesh"), problem(Kind::UnreadableMesh, "c.mesh"),
          problem(Kind::MissingMesh, "b.mesh"), problem(Kind::MissingMesh, "a.mesh")},
         "找不到模型文件 a.mesh、b.mesh，用到它们的物体未能载入。\n"
         "模型文件 c.mesh 已损坏或无法读取，用到它们的物体未能载入。详细原因已写入日志。"},
        {"a damaged package and a missing model",
         {problem(Kind::UnreadableHousePackage, "/h/A.zip"), problem(Kind::MissingMesh, "a.mesh")},
         "户型文件 /h/A.zip 已损坏或无法读取，房屋模型未能载入。\n"
         "找不到模型文件 a.mesh，用到它们的物体未能载入。详细原因已写入日志。"},
        {"ten missing models", manyModels,
         "找不到模型文件 m1.mesh、m2.mesh、m3.mesh、m4.mesh、m5.mesh、m6.mesh、m7.mesh、m8.mesh 等 10 个文件，"
         "用到它们的物体未能载入。详细原因已写入日志。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Zel::sceneLoadProblemText(c.problems).toStdString(), std::string(c.text));
    }
}

TEST(SceneFileNames, PortableFileNamesArePlainNamesOtherSystemsTakeToo)
{
    const struct {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("demo"), true},
        {QString::fromUtf8("张三"), true},
        {QStringLiteral("demo_20260304"), true},
        {QStringLiteral(".hidden"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../escape"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("C:"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("what?"), false},
        {QStringLiteral("a") + QChar(0x85), false}, // a control character beyond ASCII
        {QString(255, QLatin1Char('x')), true},
        {QString(256, QLatin1Char('x')), false},
        // 86 three-byte characters: 258 bytes.
        {QString(86, QChar(0x4E2D)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Zel::isPortableFileName(c.name), c.plain) << c.name.toStdString();
}

// The editor's settings land in a temporary folder, never the user's.
class OpenDialogMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("TirnavelTest"));
        QCoreApplication::setApplicationName(QStringLiteral("ZelEditor"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings().clear();
    }

    QString stored(const char* key)
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("ZelEditor"));
        return settings.value(QString::fromLatin1(key), QStringLiteral("<absent>")).toString();
    }

    QTemporaryDir settingsDir;
};

// A scene dialog starts in the folder of the last scene chosen while that
// folder is there, wherever it is; else in the program's house library. No
// folder is made up by appending the library's path to another one.
TEST_F(OpenDialogMemory, SceneDialogsStartInTheLastScenesFolderElseTheProgramsLibrary)
{
    const QString scenes = Zel::openDialogFilterText(QStringLiteral("Osm File"), QStringLiteral("*.osm *.scene"));
    EXPECT_EQ(scenes, QStringLiteral("Osm File (*.osm *.scene)"));
    EXPECT_TRUE(Zel::isSceneFilterText(scenes));
    EXPECT_TRUE(Zel::isSceneFilterText(QStringLiteral("Scenes (*.XML)")));
    EXPECT_FALSE(Zel::isSceneFilterText(QStringLiteral("Pictures (*.png *.jpg)")));

    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    const QString program = disk.filePath(QStringLiteral("program"));
    const QString library = program + QStringLiteral("/Module/House");
    const QString villa = library + QStringLiteral("/villa");
    const QString outside = disk.filePath(QStringLiteral("home/u/plans"));
    for (const QString& folder : {villa, outside})
        ASSERT_TRUE(QDir().mkpath(folder));

    // Nothing stored: the program's house library.
    Zel::OpenDialogStart start = Zel::openDialogStart(scenes, program);
    EXPECT_EQ(start.folder, library);
    EXPECT_EQ(start.selectedFilter, QString());

    // A file chosen inside the library: the next dialog opens in its folder.
    EXPECT_EQ(Zel::rememberOpenDialogChoice(scenes, villa + QStringLiteral("/villa.osm"), scenes), villa);
    EXPECT_EQ(stored("oldDotsceneOpenPath"), villa);
    EXPECT_EQ(stored("selectedDotsceneOpenFilter"), scenes);
    EXPECT_EQ(stored("oldOpenPath"), QStringLiteral("<absent>"));
    start = Zel::openDialogStart(scenes, program);
    EXPECT_EQ(start.folder, villa);
    EXPECT_EQ(start.selectedFilter, scenes);

    // A file chosen outside the library: the next dialog opens in that very
    // folder, not in a "Module/House" below it that does not exist.
    Zel::rememberOpenDialogChoice(scenes, outside + QStringLiteral("/x.scene"), scenes);
    EXPECT_EQ(Zel::openDialogStart(scenes, program).folder, outside);
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/Module/House")));

    // That folder gone (or the stored text no folder at all): the program's
    // library again.
    ASSERT_TRUE(QDir(outside).removeRecursively());
    EXPECT_EQ(Zel::openDialogStart(scenes, program).folder, library);
    QSettings().setValue(QStringLiteral("ZelEditor/oldDotsceneOpenPath"), QString());
    EXPECT_EQ(Zel::openDialogStart(scenes, program).folder, library);

    // Other filters keep their own folder, the program folder by default,
    // and leave the scene keys alone.
    const QString pictures = Zel::openDialogFilterText(QStringLiteral("Pictures"), QStringLiteral("*.png"));
    EXPECT_EQ(Zel::openDialogStart(pictures, program).folder, program);
    const QString pics = disk.filePath(QStringLiteral("pics"));
    ASSERT_TRUE(QDir().mkpath(pics));
    Zel::rememberOpenDialogChoice(pictures, pics + QStringLiteral("/wall.png"), pictures);
    EXPECT_EQ(stored("oldOpenPath"), pics);
    EXPECT_EQ(stored("oldDotsceneOpenPath"), QString());
    EXPECT_EQ(Zel::openDialogStart(pictures, program).folder, pics);
    ASSERT_TRUE(QDir(pics).removeRecursively());
    EXPECT_EQ(Zel::openDialogStart(pictures, program).folder, program);
    // Everything lives in the one group.
    QSettings settings;
    EXPECT_EQ(settings.childGroups(), QStringList{QStringLiteral("ZelEditor")});
    EXPECT_TRUE(QFileInfo(settings.fileName()).absoluteFilePath().startsWith(settingsDir.path()));
}

// ---- Import --------------------------------------------------------------------

struct ZipEntry {
    QString name;
    int method = -1;
    unsigned long dosDate = 1;
    unsigned long internalAttributes = 1;
    unsigned long externalAttributes = 1;
    unsigned long extraSize = 1;
    unsigned long commentSize = 1;
    QByteArray bytes;
};

// Reads every entry of a package with its stored file information.
bool readPackage(const QString& path, std::vector<ZipEntry>& entries, unsigned long* globalComment)
{
    unzFile zip = unzOpen(path.toUtf8().constData());
    if (!zip)
        return false;
    unz_global_info global;
    unzGetGlobalInfo(zip, &global);
    *globalComment = global.size_comment;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info info;
        char name[512] = {};
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        ZipEntry entry;
        entry.name = QString::fromUtf8(name);
        entry.method = static_cast<int>(info.compression_method);
        entry.dosDate = info.dosDate;
        entry.internalAttributes = info.internal_fa;
        entry.externalAttributes = info.external_fa;
        entry.extraSize = info.size_file_extra;
        entry.commentSize = info.size_file_comment;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[4096];
            int got = 0;
            while ((got = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0)
                entry.bytes.append(buffer, got);
            unzCloseCurrentFile(zip);
        }
        entries.push_back(entry);
    }
    unzClose(zip);
    return true;
}

class HouseImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        source = temp.filePath(QStringLiteral("foreign villa"));
        library = temp.filePath(QStringLiteral("Module/House"));
        outside = temp.filePath(QStringLiteral("outside"));
        writeFile(source + QStringLiteral("/a.osm"), "<oe_scene><node name=\"wall\"/></oe_scene>\n");
        writeFile(source + QStringLiteral("/b.scene"), "<scene/>");
        writeFile(source + QStringLiteral("/wall.jpg"), QByteArray(3000, 'w') + "end of wall");
        writeFile(source + QStringLiteral("/Scene.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        writeFile(source + QStringLiteral("/osmfix.txt"), "notes about the osm file");
        writeFile(source + QStringLiteral("/.hidden"), "a hidden file stays out");
        writeFile(source + QStringLiteral("/sub/tex.png"), "texture in a sub-folder");
        writeFile(source + QStringLiteral("/sub/deeper/x.txt"), "two levels down");
        writeFile(source + QStringLiteral("/sub/old.osm"), "<oe_scene/>");
        writeFile(outside + QStringLiteral("/secret.txt"), "outside the folder");
        ASSERT_EQ(::symlink(outside.toUtf8().constData(), (source + QStringLiteral("/linked")).toUtf8().constData()),
                  0);
    }

    QTemporaryDir temp;
    QString source;
    QString library;
    QString outside;
    const QDateTime when{QDate(2026, 3, 4), QTime(5, 6, 7)};
};

TEST_F(HouseImportTest, TheHouseFolderHoldsThePackageAndTheSceneCopyAndTheOriginalStaysAsItWas)
{
    const QMap<QString, QByteArray> before = snapshot(source);
    const QByteArray scene = readFile(source + QStringLiteral("/a.osm"));

    const Zel::HouseImport result =
        Zel::importHouseFolder(source + QStringLiteral("/a.osm"), QStringLiteral("demo"), library, when);
    ASSERT_TRUE(result.done()) << result.error.toStdString();
    EXPECT_EQ(result.houseName, QStringLiteral("demo_0304050607"));
    EXPECT_EQ(result.houseFolder, library + QStringLiteral("/demo_0304050607"));
    EXPECT_EQ(result.target, result.houseFolder + QStringLiteral("/house.osm"));

    // The house folder: the package and the scene copy, nothing else.
    EXPECT_EQ(QDir(result.houseFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("house.osm"), QStringLiteral("house.zip")}));
    EXPECT_EQ(readFile(result.target), scene);

    // The package, entry by entry: the folder's files in name order (any
    // case), sub-folders under their path, no scene file, no hidden file,
    // nothing through the link; deflated, with zeroed file information
    // (the DOS date of a zeroed date is day 0 of month 1 of 1980: 0x0020,
    // time 0; no external attributes; of the internal ones only bit 0, the
    // mark of a text file that deflate sets for bytes without control
    // characters), no extra field and no comments.
    const struct {
        const char* name;
        const char* file;
        unsigned long text;
    } expected[] = {
        {"osmfix.txt", "osmfix.txt", 1},
        {"Scene.png", "Scene.png", 0},
        {"sub/deeper/x.txt", "sub/deeper/x.txt", 1},
        {"sub/tex.png", "sub/tex.png", 1},
        {"wall.jpg", "wall.jpg", 1},
    };
    std::vector<ZipEntry> entries;
    unsigned long globalComment = 1;
    ASSERT_TRUE(readPackage(result.houseFolder + QStringLiteral("/house.zip"), entries, &globalComment));
    EXPECT_EQ(globalComment, 0u);
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const ZipEntry& e = entries[i];
        EXPECT_EQ(e.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(e.method, Z_DEFLATED);
        EXPECT_EQ(e.dosDate, 0x00200000ul);
        EXPECT_EQ(e.internalAttributes, expected[i].text);
        EXPECT_EQ(e.externalAttributes, 0u);
        EXPECT_EQ(e.extraSize, 0u);
        EXPECT_EQ(e.commentSize, 0u);
        EXPECT_EQ(e.bytes, readFile(source + QLatin1Char('/') + QString::fromLatin1(expected[i].file)));
    }
    EXPECT_EQ(result.members, (QStringList{"osmfix.txt", "Scene.png", "sub/deeper/x.txt", "sub/tex.png", "wall.jpg"}));
    // What was left out is said, the scene files of the top folder apart.
    EXPECT_EQ(result.notes.size(), 2) << result.notes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(result.notes.filter(QStringLiteral("\"linked\"")).size(), 1);
    EXPECT_EQ(result.notes.filter(QStringLiteral("\"sub/old.osm\"")).size(), 1);

    // The original folder, byte for byte, and what the link points to.
    EXPECT_EQ(snapshot(source), before);
    EXPECT_EQ(readFile(outside + QStringLiteral("/secret.txt")), QByteArray("outside the folder"));
}

// The import knows a scene file as the whole program does, by its last
// extension in any letter case (ZelPlatform::sceneFileExtension): the file
// chosen gets the lower-case extension the engine reads it by, a file that
// is none is refused, and every scene file of the folder (a backup too)
// stays out of the package while names that merely hold "osm" or "scene"
// go in.
TEST(HouseImportNames, SceneFilesAreKnownByTheirExtensionOnly)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString source = temp.filePath(QStringLiteral("cosmos"));
    for (const char* name : {"A.OSM", "b.Scene", "a_bak.osm", "Cosmos.jpg", "MyScene.zip", "a.osm.bak", "house.osmx",
                             "scene", "noextension"})
        writeFile(source + QLatin1Char('/') + QString::fromLatin1(name), name);
    const struct {
        const char* chosen;
        const char* target; // the scene copy's name, or null when refused
    } cases[] = {
        {"A.OSM", "house.osm"},    {"b.Scene", "house.scene"}, {"a_bak.osm", "house.osm"},
        {"Cosmos.jpg", nullptr},   {"MyScene.zip", nullptr},   {"a.osm.bak", nullptr},
        {"house.osmx", nullptr},   {"scene", nullptr},         {"noextension", nullptr},
    };
    const QString library = temp.filePath(QStringLiteral("Module/House"));
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const Zel::HouseImport result =
            Zel::importHouseFolder(source + QLatin1Char('/') + QString::fromLatin1(c.chosen), QStringLiteral("demo"),
                                   library, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        if (!c.target) {
            EXPECT_EQ(result.status, Zel::HouseImport::Status::NotASceneFile);
            continue;
        }
        ASSERT_TRUE(result.done()) << result.error.toStdString();
        ++made;
        EXPECT_EQ(QFileInfo(result.target).fileName(), QString::fromLatin1(c.target));
        EXPECT_EQ(readFile(result.target), QByteArray(c.chosen));
        EXPECT_EQ(result.members,
                  (QStringList{"a.osm.bak", "Cosmos.jpg", "house.osmx", "MyScene.zip", "noextension", "scene"}));
    }
    EXPECT_EQ(QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), made);
}

TEST_F(HouseImportTest, TwoImportsInTheSameSecondEachGetAFolderOfTheirOwn)
{
    const QString scene = source + QStringLiteral("/b.scene");
    const Zel::HouseImport first = Zel::importHouseFolder(scene, QStringLiteral("demo"), library, when);
    const Zel::HouseImport second = Zel::importHouseFolder(scene, QStringLiteral("demo"), library, when);
    const Zel::HouseImport third = Zel::importHouseFolder(scene, QStringLiteral("demo"), library, when);
    ASSERT_TRUE(first.done() && second.done() && third.done());
    EXPECT_EQ(first.houseName, QStringLiteral("demo_0304050607"));
    EXPECT_EQ(second.houseName, QStringLiteral("demo_0304050607_2"));
    EXPECT_EQ(third.houseName, QStringLiteral("demo_0304050607_3"));
    for (const Zel::HouseImport* r : {&first, &second, &third}) {
        SCOPED_TRACE(r->houseName.toStdString());
        EXPECT_EQ(r->target, r->houseFolder + QStringLiteral("/house.scene"));
        EXPECT_EQ(readFile(r->target), QByteArray("<scene/>"));
        std::vector<ZipEntry> entries;
        unsigned long comment = 0;
        ASSERT_TRUE(readPackage(r->houseFolder + QStringLiteral("/house.zip"), entries, &comment));
        EXPECT_EQ(entries.size(), 5u);
    }
    EXPECT_EQ(QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(HouseImportTest, ARefusedImportLeavesNoHouseBehind)
{
    const QMap<QString, QByteArray> before = snapshot(source);
    const struct {
        QString scene;
        QString user;
        QString library;
        Zel::HouseImport::Status status;
    } cases[] = {
        {source + QStringLiteral("/a.osm"), QStringLiteral("../../escape"), library,
         Zel::HouseImport::Status::BadUserName},
        {source + QStringLiteral("/a.osm"), QString(), library, Zel::HouseImport::Status::BadUserName},
        {source + QStringLiteral("/wall.jpg"), QStringLiteral("demo"), library,
         Zel::HouseImport::Status::NotASceneFile},
        {source + QStringLiteral("/missing.osm"), QStringLiteral("demo"), library,
         Zel::HouseImport::Status::NotASceneFile},
        // The library cannot be made: a file stands where a folder must go.
        {source + QStringLiteral("/a.osm"), QStringLiteral("demo"), source + QStringLiteral("/wall.jpg/House"),
         Zel::HouseImport::Status::NoHouseFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene.toStdString() + " / " + c.user.toStdString());
        const Zel::HouseImport result = Zel::importHouseFolder(c.scene, c.user, c.library, when);
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(result.target.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(library));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("escape"))));
    EXPECT_EQ(snapshot(source), before);
}

// ---- Folder removal ----------------------------------------------------------------

TEST(FolderTree, RemovesEverythingBelowButNothingALinkPointsTo)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString tree = temp.filePath(QStringLiteral("house"));
    const QString outside = temp.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/keep.txt"), "kept");
    writeFile(outside + QStringLiteral("/inner/keep2.txt"), "kept too");
    writeFile(tree + QStringLiteral("/a.txt"), "a");
    writeFile(tree + QStringLiteral("/.hidden"), "h");
    writeFile(tree + QStringLiteral("/sub/b.txt"), "b");
    writeFile(tree + QStringLiteral("/sub/deeper/c.txt"), "c");
    const auto link = [](const QString& target, const QString& at) {
        return ::symlink(target.toUtf8().constData(), at.toUtf8().constData()) == 0;
    };
    ASSERT_TRUE(link(outside, tree + QStringLiteral("/to_outside_folder")));
    ASSERT_TRUE(link(outside + QStringLiteral("/keep.txt"), tree + QStringLiteral("/sub/to_outside_file")));
    ASSERT_TRUE(link(QStringLiteral("/nonexistent/target"), tree + QStringLiteral("/sub/deeper/broken")));
    const QMap<QString, QByteArray> outsideBefore = snapshot(outside);

    EXPECT_TRUE(Zel::removeFolderTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_FALSE(QFileInfo(tree).isSymLink());
    EXPECT_EQ(snapshot(outside), outsideBefore);
    EXPECT_EQ(snapshot(outside).size(), 3);

    // A missing folder is no failure.
    EXPECT_TRUE(Zel::removeFolderTree(tree));
}

TEST(FolderTree, AFolderGivenAsALinkOrAFileIsRefused)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString target = temp.filePath(QStringLiteral("target"));
    writeFile(target + QStringLiteral("/inside.txt"), "stays");
    const QString linked = temp.filePath(QStringLiteral("linked"));
    ASSERT_EQ(::symlink(target.toUtf8().constData(), linked.toUtf8().constData()), 0);
    const QString file = temp.filePath(QStringLiteral("plain.txt"));
    writeFile(file, "stays too");

    EXPECT_FALSE(Zel::removeFolderTree(linked));
    EXPECT_FALSE(Zel::removeFolderTree(file));
    EXPECT_FALSE(Zel::removeFolderTree(QString()));
    EXPECT_EQ(readFile(target + QStringLiteral("/inside.txt")), QByteArray("stays"));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(readFile(file), QByteArray("stays too"));
}

} // namespace
