// Writing an export plan into a copy of a viewer program: every resource in
// order and byte for byte, the file executable, progress that never passes
// 100, and failures that leave nothing under the chosen name.
#include "ExeExport.h"

#include "Unprivileged.h"
#include "ZelExeResources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

using namespace Zel;

namespace {

// The file is closed, and so flushed, when the helper returns; later readers see all the bytes. A
// failed ASSERT leaves just this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened gives a marker text, so it does not pass for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The members are public because the failure cases below are lambdas that change the fixture
// through an ExportRunner reference, which protected members would not allow.
class ExportRunner : public ::testing::Test {
public:
    // The work sits in arrange() so that a test can also call it again to start over within one
    // run.
    void SetUp() override { arrange(); }

    // A fresh folder: the viewer program, a scene with two packages and a
    // picture, an empty output folder.
    void arrange()
    {
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + QLatin1Char('/');
        // Deletes the folder with all its content and makes it again under the same path, so
        // nothing from an earlier case remains. The QTemporaryDir still removes it at the end.
        QDir(base).removeRecursively();
        QDir().mkpath(base);
        // Readable by an unprivileged user too (see runWithoutPrivileges).
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        // An earlier case may have set a problem text, and the items would otherwise pile up with
        // each call.
        plan = ExportPlan{};
        viewer = base + QStringLiteral("Velmoor.dat");
        // The length is given because of the zero byte inside: 14 characters, the zero and 5 more
        // make 20. Without it the array would end after "VIEWER-PROGRAM".
        writeFile(viewer, QByteArray("VIEWER-PROGRAM\0bytes", 20));
        plan.sceneFile = base + QStringLiteral("lib/Villa.osm");
        writeFile(plan.sceneFile, "<oe_scene verison=\"1.0\"/>");
        // The lengths again count bytes by hand, 9 and 7. The last package has 70000 bytes, more
        // than 16 bits can hold: a size cut to 16 bits would read 4464.
        const struct { const char* file; const char* type; const char* name; QByteArray bytes; } files[] = {
            {"lib/Villa.zip", "ZIP", "Villa.zip", QByteArray("PK\3\4house", 9)},
            {"lib/Oak.jpg", "JPG", "Oak.jpg", QByteArray("\xff\xd8\xff oak", 7)},
            {"lib/20001.zip", "ZIP", "20001.zip", QByteArray(70000, 's')},
        };
        // Numbers follow the order of the list, 50000 to 50002, as a real plan gives them.
        std::uint16_t id = kFirstFileResourceId;
        for (const auto& f : files) {
            writeFile(base + QString::fromLatin1(f.file), f.bytes);
            plan.items.push_back(ExportItem{base + QString::fromLatin1(f.file), f.type, id++, f.name});
        }
        outFolder = base + QStringLiteral("out/");
        // Open to every user, so that a case run without privileges fails for the one permission
        // it takes away and not for this folder.
        QDir().mkpath(outFolder);
        ::chmod(outFolder.toLocal8Bit().constData(), 0777);
        target = outFolder + QStringLiteral("House.exe");
        workFolder.clear();
    }

    // The list is emptied first, so it holds the values of this run alone. The start value is the
    // progress already reached before the export.
    ExportOutcome run(int start = 10)
    {
        progress.clear();
        return exportToExe(plan, viewer, target, start, [this](int v) { progress.push_back(v); }, workFolder);
    }

    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    QStringList outFiles() const { return QDir(outFolder).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString base;
    QString viewer;
    QString outFolder;
    QString target;
    // Where the index is written (empty: the system's temporary folder).
    QString workFolder;
    ExportPlan plan;
    std::vector<int> progress;
};

} // namespace

TEST_F(ExportRunner, ProgramHoldsTheSceneEveryFileAndTheIndexInOrder)
{
    const ExportOutcome outcome = run();
    ASSERT_EQ(outcome.result, ExportResult::Done) << outcome.detail.toStdString();
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("House.exe")});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the file type and keeps the permission and set-id bits. 0755 lets everyone
    // read and run the program and the owner write it.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // The viewer's bytes stay unchanged at the front, with the resources behind them.
    EXPECT_TRUE(readFile(target).startsWith(readFile(viewer)));

    ZelPlatform::ExeResourceFile file;
    std::string error;
    ASSERT_TRUE(file.open(QFile::encodeName(target).toStdString(), &error)) << error;
    // The scene comes first, then the plan's files in their order, then the index: three items
    // make five resources.
    const struct { const char* type; int id; QByteArray bytes; } expected[] = {
        {"OSM", 30003, readFile(plan.sceneFile)},
        {"ZIP", 50000, readFile(plan.items[0].file)},
        {"JPG", 50001, readFile(plan.items[1].file)},
        {"ZIP", 50002, readFile(plan.items[2].file)},
        {"DAT", 60000, "50000-Villa.zip\r\n50001-Oak.jpg\r\n50002-20001.zip\r\n"},
    };
    ASSERT_EQ(file.resources().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ZelPlatform::ExeResource& r = file.resources()[i];
        EXPECT_EQ(r.type, expected[i].type) << i;
        EXPECT_EQ(r.id, expected[i].id) << i;
        EXPECT_EQ(r.language, 0) << i;
        std::string bytes;
        ASSERT_TRUE(file.read(r, bytes, &error)) << error;
        // Built with an explicit size, because the contents may hold zero bytes.
        EXPECT_EQ(QByteArray(bytes.data(), static_cast<int>(bytes.size())), expected[i].bytes) << i;
    }
    // One step per plan file from 10 on, then 100 at the end. The scene and the index bring no
    // step of their own.
    EXPECT_EQ(progress, (std::vector<int>{11, 12, 13, 100}));
}

TEST_F(ExportRunner, ProgressStopsAtAHundredAndAnEmptySceneGivesAnEmptyIndex)
{
    ASSERT_EQ(run(98).result, ExportResult::Done);
    // From 98 the three files would reach 99, 100 and 101; the third is held at 100, and the
    // closing 100 follows.
    EXPECT_EQ(progress, (std::vector<int>{99, 100, 100, 100}));

    // With no items the scene and an index of 0 bytes are still written. This run also replaces
    // the program left by the first.
    plan.items.clear();
    ASSERT_EQ(run().result, ExportResult::Done);
    ZelPlatform::ExeResourceFile file;
    ASSERT_TRUE(file.open(QFile::encodeName(target).toStdString()));
    ASSERT_EQ(file.resources().size(), 2u);
    EXPECT_EQ(file.resources()[0].type, "OSM");
    EXPECT_EQ(file.resources()[1].type, "DAT");
    EXPECT_EQ(file.resources()[1].size, 0u);
}

TEST_F(ExportRunner, AnExistingProgramIsReplacedWhole)
{
    // Far longer than the new program of somewhat over 70000 bytes, so a write over the old file
    // without cutting it would leave a tail of old bytes.
    writeFile(target, QByteArray(500000, 'o'));
    ASSERT_EQ(run().result, ExportResult::Done);
    ZelPlatform::ExeResourceFile file;
    ASSERT_TRUE(file.open(QFile::encodeName(target).toStdString()));
    // The program part is the viewer's 20 bytes, with nothing of the old file counted in.
    EXPECT_EQ(file.programSize(), static_cast<std::uint64_t>(readFile(viewer).size()));
    EXPECT_EQ(file.resources().size(), 5u);
}

TEST_F(ExportRunner, FailuresLeaveNothingUnderTheChosenNameAndNameThePart)
{
    struct Case {
        const char* what;
        // Breaks one thing in the freshly arranged folder, just before the export runs.
        std::function<void(ExportRunner&)> arrange;
        ExportResult result;
        // Set for the cases that rest on file permissions, since root passes such checks and the
        // export would succeed.
        bool unprivileged;
        // The part the user is told about (checked where the export runs
        // in this process).
        std::function<QString(ExportRunner&)> part;
        // False where the case moves the target to a folder that does not exist: the older file
        // would lie under the former target and prove nothing.
        bool canHaveAnOlderFile = true;
    };
    const auto text = [](const char* utf8) { return [utf8](ExportRunner&) { return QString::fromUtf8(utf8); }; };
    // Reads the target when called, after the case has been arranged, so a moved target is named
    // by its new path.
    const auto program = [](ExportRunner& t) { return QString::fromUtf8("导出的程序 ") + t.target; };
    const Case cases[] = {
        {"viewer program missing", [](ExportRunner& t) { QFile::remove(t.viewer); }, ExportResult::TemplateMissing, false,
         text("查看程序 Velmoor.dat")},
        {"target folder read-only",
         [](ExportRunner& t) { ::chmod(t.outFolder.toLocal8Bit().constData(), 0555); }, ExportResult::TemplateMissing,
         true, program},
        {"target folder missing", [](ExportRunner& t) { t.target = t.base + QStringLiteral("nowhere/House.exe"); },
         ExportResult::TemplateMissing, false, program, false},
        {"a package missing", [](ExportRunner& t) { QFile::remove(t.plan.items[2].file); }, ExportResult::EmbedFailed,
         false, text("模型包 20001.zip")},
        {"a picture unreadable", [](ExportRunner& t) { ::chmod(QFile::encodeName(t.plan.items[1].file).constData(), 0); },
         ExportResult::EmbedFailed, true, text("图片 Oak.jpg")},
        {"scene file missing", [](ExportRunner& t) { QFile::remove(t.plan.sceneFile); }, ExportResult::EmbedFailed,
         false, text("场景文件 Villa.osm")},
        {"plan refused", [](ExportRunner& t) { t.plan.problem = QStringLiteral("too many"); }, ExportResult::EmbedFailed,
         false, text("模型包和图片（多于 10000 个）")},
        {"no folder for the index", [](ExportRunner& t) { t.workFolder = t.base + QStringLiteral("gone"); },
         ExportResult::IndexFailed, false, text("资源索引 resInfo.dat")},
    };
    for (const Case& c : cases) {
        // Each failure is tried with no file under the chosen name and then with an older export
        // there, which has to survive unchanged.
        for (const bool existed : {false, true}) {
            if (existed && !c.canHaveAnOlderFile)
                continue;
            // Starts from intact files again. It deletes the folder first, and the chmod at the
            // end of the loop lets that work after the read-only case even without root's rights.
            arrange();
            const QByteArray before = "an older export";
            if (existed)
                writeFile(target, before);
            // Comes after the older file is written, because the folder may be read-only from here
            // on.
            c.arrange(*this);
            ExportOutcome outcome;
            if (c.unprivileged) {
                // A single int comes back, so the result travels as a number, while part and
                // detail keep their defaults and are not compared.
                const int code = zeltest::runWithoutPrivileges([this] { return static_cast<int>(run().result); });
                outcome.result = static_cast<ExportResult>(code);
            } else {
                outcome = run();
                EXPECT_EQ(outcome.part, c.part(*this)) << c.what;
                EXPECT_FALSE(outcome.detail.isEmpty()) << c.what;
            }
            EXPECT_EQ(outcome.result, c.result) << c.what << ": " << outcome.detail.toStdString();
            if (existed)
                EXPECT_EQ(readFile(target), before) << c.what;
            else
                EXPECT_FALSE(QFileInfo::exists(target)) << c.what;
            // Takes the target's own folder, since one case moves it; a folder that does not exist
            // lists as empty. A half-written temporary file would appear here next to the older
            // export.
            const QStringList left = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(left, existed ? QStringList{QFileInfo(target).fileName()} : QStringList()) << c.what;
            ::chmod(outFolder.toLocal8Bit().constData(), 0777);
        }
    }
}

// The index is written in the folder it is given and taken away again.
TEST_F(ExportRunner, TheIndexIsWrittenInTheGivenFolderAndRemoved)
{
    workFolder = base + QStringLiteral("work");
    // The folder has to exist beforehand: the export does not create it, as the case with "gone"
    // shows.
    ASSERT_TRUE(QDir().mkpath(workFolder));
    ASSERT_EQ(run().result, ExportResult::Done);
    // Without NoDotAndDotDot the entries "." and ".." would be listed, and the folder would never
    // count as empty.
    EXPECT_TRUE(QDir(workFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ExportMessages, TheUserSeesTheProgramsTexts)
{
    EXPECT_EQ(exportMessage(ExportResult::Done), QString::fromUtf8("成功导出!"));
    EXPECT_EQ(exportMessage(ExportResult::TemplateMissing), QString::fromUtf8("文件丢失，请与管理员联系！"));
    EXPECT_EQ(exportMessage(ExportResult::EmbedFailed), QString::fromUtf8("无法写入，请于管理员联系！"));
    EXPECT_EQ(exportMessage(ExportResult::IndexFailed), QString::fromUtf8("无法写入！"));
    // A failure names the part at fault on a line of its own.
    const ExportOutcome failed{ExportResult::EmbedFailed, QStringLiteral("cannot read"), exportPartOfItem("ZIP", "Villa.zip")};
    // The message is the text for the result, a line break and the part. The detail "cannot read"
    // is not shown to the user.
    EXPECT_EQ(exportMessage(failed), QString::fromUtf8("无法写入，请于管理员联系！\n出错的部分：模型包 Villa.zip"));
    // A default outcome is Done with no part, so no second line is added.
    EXPECT_EQ(exportMessage(ExportOutcome{}), QString::fromUtf8("成功导出!"));
    EXPECT_EQ(exportPartOfItem("JPG", "木地板.jpg"), QString::fromUtf8("图片 木地板.jpg"));
}

TEST(EmbedResource, MissingSourceOrTargetFails)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("p"));
    writeFile(program, "PROG");
    const QString source = dir.filePath(QStringLiteral("s.zip"));
    writeFile(source, "zip");
    QString why;
    EXPECT_FALSE(embedResource(dir.filePath(QStringLiteral("absent")), QStringLiteral("ZIP"), 50000, program, &why));
    EXPECT_FALSE(why.isEmpty());
    // The failed call has not touched the program.
    EXPECT_EQ(readFile(program), QByteArray("PROG"));
    // The source exists this time. A missing target is an error and is not created.
    EXPECT_FALSE(embedResource(source, QStringLiteral("ZIP"), 50000, dir.filePath(QStringLiteral("absent")), &why));
    // The same program still takes a resource after the failed attempt above.
    EXPECT_TRUE(embedResource(source, QStringLiteral("ZIP"), 50000, program, &why)) << why.toStdString();
}

// A user's files of the program's Windows days keep GB2312 names on disk
// ("椅子" as D2CE D7D3, "木地板" as C4BE B5D8 B0E5), and so does a picture
// beside a design's scene; the scene file names them in GB2312 too. The
// export finds each by its name, embeds its bytes and names it in GB2312 in
// the index.
TEST(ExportStoredNames, FilesStoredUnderGb2312NamesAreEmbeddedAndIndexedInGb2312)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = QFile::encodeName(dir.path()).toStdString() + "/";
    // Opens the file by its raw bytes, so the name on disk is exactly the GB2312 sequence and no
    // conversion by QFile comes between. Only the folder goes through decodeName, and the folder
    // names below the root are plain ASCII.
    const auto writeRaw = [](const std::string& path, const std::string& bytes) {
        QDir().mkpath(QFileInfo(QFile::decodeName(path.c_str())).absolutePath());
        std::ofstream(path, std::ios::binary) << bytes;
    };
    const std::string chairGb = "\xd2\xce\xd7\xd3";
    const std::string floorGb = "\xc4\xbe\xb5\xd8\xb0\xe5";
    const std::string rugGb = "\xb5\xd8\xcc\xba"; // 地毯
    writeRaw(root + "User/UserZip/" + chairGb + ".zip", "PK chair package");
    writeRaw(root + "User/UserPic/" + floorGb + ".jpg", "oak boards");
    // The scene lists this picture under Module/Pic/, where no such file exists, so the search has
    // to fall back to the scene's folder and match the GB2312 name there.
    writeRaw(root + "Designs/Loft/" + rugGb + ".jpg", "rug picture");
    writeRaw(root + "Designs/Loft/Loft.zip", "PK house");
    const std::string scene = root + "Designs/Loft/Loft.osm";
    writeRaw(scene, "<oe_scene verison=\"1.0\">\n"
                    "    <resourcesgroup>\n"
                    "        <resource path=\"\" name=\"Loft.zip\">\n"
                    "        <resource path=\"Module/Pic/\" name=\"" + rugGb + ".jpg\" />\n"
                    "        <resource path=\"User/UserZip/\" name=\"" + chairGb + ".zip\">\n"
                    "        <resource path=\"User/UserPic/\" name=\"" + floorGb + ".jpg\" />\n"
                    "    </resourcesgroup>\n"
                    "</oe_scene>\n");
    const QString sceneFile = QFile::decodeName(scene.c_str());
    // The resource list as the scene model keeps it, in UTF-8.
    const std::vector<ExportSource> sources = {{"Loft.zip", "", true},
                                               {u8"地毯.jpg", "Module/Pic/", false},
                                               {u8"椅子.zip", "User/UserZip/", false},
                                               {u8"木地板.jpg", "User/UserPic/", false}};
    // The scene's GB2312 bytes come back as UTF-8 and so agree with the names in the resource
    // list.
    const std::vector<std::string> users = userResourceNames(sceneFile);
    ASSERT_EQ(users, (std::vector<std::string>{u8"椅子.zip", u8"木地板.jpg"}));
    const ExportPlan plan = buildExportPlan(sceneFile, sources, users, QFile::decodeName(root.c_str()));
    ASSERT_TRUE(plan.problem.isEmpty()) << plan.problem.toStdString();
    // Four items and not six: the two sources under User/ are taken from the user's names and
    // counted once.
    ASSERT_EQ(plan.items.size(), 4u);
    // The plan holds the readable name while the disk holds GB2312 bytes, so the export has to get
    // from one to the other when it reads the file.
    EXPECT_EQ(plan.items[1].file, dir.path() + QString::fromUtf8(u8"/Designs/Loft/地毯.jpg"))
        << "the picture beside the scene is found under its GB2312 name";

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString viewer = out.filePath(QStringLiteral("Velmoor.dat"));
    {
        // The inner block closes the file, which flushes it before the export copies the viewer.
        QFile file(viewer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("VIEWER");
    }
    const QString target = out.filePath(QStringLiteral("Loft.exe"));
    // Runs with no progress function and with the default place for the index.
    const ExportOutcome outcome = exportToExe(plan, viewer, target, 10, nullptr);
    ASSERT_EQ(outcome.result, ExportResult::Done) << outcome.detail.toStdString();

    ZelPlatform::ExeResourceFile file;
    std::string error;
    ASSERT_TRUE(file.open(QFile::encodeName(target).toStdString(), &error)) << error;
    // The index goes back to GB2312 although the plan's names are UTF-8. The scene resource is not
    // compared here.
    const struct { const char* type; int id; std::string bytes; } expected[] = {
        {"ZIP", 50000, "PK house"},
        {"JPG", 50001, "rug picture"},
        {"ZIP", 50002, "PK chair package"},
        {"JPG", 50003, "oak boards"},
        {"DAT", 60000, "50000-Loft.zip\r\n50001-" + rugGb + ".jpg\r\n50002-" + chairGb + ".zip\r\n50003-" + floorGb
                           + ".jpg\r\n"},
    };
    for (const auto& e : expected) {
        // Looks up by type and number and not by position, and gives null when there is no such
        // resource.
        const ZelPlatform::ExeResource* r = file.find(e.type, static_cast<std::uint16_t>(e.id));
        ASSERT_NE(r, nullptr) << e.id;
        std::string bytes;
        ASSERT_TRUE(file.read(*r, bytes, &error)) << error;
        EXPECT_EQ(bytes, e.bytes) << e.id;
    }
}
