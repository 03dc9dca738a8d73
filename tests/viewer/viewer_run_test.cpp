// The demo house exported into the program folder's viewer template and the
// exported file run as a program of its own: it unpacks every file byte for
// byte as the editor has it, its index reads back line by line, and it
// renders the house as the editor renders it from the same viewpoint. In
// this process the viewer's view walks but edits nothing.
#include "EditorSession.h"
#include "ExeExport.h"
#include "PictureCompare.h"
#include "ViewerPackage.h"
#include "ViewerSession.h"
#include "ViewerWidget.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "ZelExeResources.h"
#include "ZelFileAccess.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable " + path.toUtf8() + ">");
}

QString programFolder()
{
    return QString::fromUtf8(ZEL_TEST_BIN_DIR) + QLatin1Char('/');
}

void saveToGallery(const QImage& image, const char* name)
{
    QDir().mkpath(QString::fromUtf8(ZEL_TEST_BUILD_DIR) + QStringLiteral("/gallery"));
    image.save(QString::fromUtf8(ZEL_TEST_BUILD_DIR) + QStringLiteral("/gallery/") + QString::fromLatin1(name));
}

// One run of the exported program; its temporary folder goes to tmp.
struct ProgramRun {
    int exitCode = -1;
    QString output;
};

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& tmp)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("did not end within three minutes\n") + QString::fromLocal8Bit(process.readAll());
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// The demo house opened in the editor's engine and exported once into a
// copy of the template; shared by the tests of this program.
class ExportedDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zeltest::guiApp();
        QDir::setCurrent(programFolder());
        s_session = new zeltest::EditorSession;
        s_error = s_session->start(kWidth, kHeight);
        if (!s_error.empty())
            return;
        s_session->scanLibrary();
        s_session->engine->setCurrentScene("DemoHouse");
        if (!s_session->open("Module/House/DemoHouse/DemoHouse.osm")) {
            s_error = "the demo house did not load";
            return;
        }
        s_folder = new QTemporaryDir;
        ZelCore::ZelFileAccess* loader = s_session->engine->getSceneLoader();
        std::vector<Zel::ExportSource> sources;
        for (const ZelCore::ZelSingleResource* r : loader->records().resources)
            sources.push_back(Zel::ExportSource{r->name, r->path, r->noPath});
        const QString scene = QString::fromStdString(loader->records().filePath);
        s_plan = new Zel::ExportPlan(Zel::buildExportPlan(scene, sources, Zel::userResourceNames(scene),
                                                          programFolder()));
        s_program = s_folder->filePath(QStringLiteral("DemoHouse.exe"));
        const Zel::ExportOutcome outcome =
            Zel::exportToExe(*s_plan, programFolder() + QStringLiteral("Velmoor.dat"), s_program, 10, nullptr);
        if (outcome.result != Zel::ExportResult::Done)
            s_error = "export failed: " + outcome.detail.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_plan;
        delete s_folder;
        delete s_session;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_error.empty()) << s_error;
        ASSERT_TRUE(tmp.isValid());
    }

    static zeltest::EditorSession* s_session;
    static QTemporaryDir* s_folder;
    static Zel::ExportPlan* s_plan;
    static QString s_program;
    static std::string s_error;
    QTemporaryDir tmp;
};

zeltest::EditorSession* ExportedDemo::s_session = nullptr;
QTemporaryDir* ExportedDemo::s_folder = nullptr;
Zel::ExportPlan* ExportedDemo::s_plan = nullptr;
QString ExportedDemo::s_program;
std::string ExportedDemo::s_error;

} // namespace

TEST_F(ExportedDemo, IndexReadsBackLineByLine)
{
    ZelPlatform::ExeResourceFile file;
    std::string error;
    ASSERT_TRUE(file.open(s_program.toStdString(), &error)) << error;
    const ZelPlatform::ExeResource* index = file.find("DAT", 60000);
    ASSERT_NE(index, nullptr);
    std::string text;
    ASSERT_TRUE(file.read(*index, text, &error)) << error;
    // The demo house's resource list, in its order.
    const QStringList expected = {
        QStringLiteral("50000-DemoHouse.zip"), QStringLiteral("50001-20001.zip"), QStringLiteral("50002-20002.zip"),
        QStringLiteral("50003-20003.zip"),     QStringLiteral("50004-20004.zip"), QStringLiteral("50005-20005.zip"),
        QStringLiteral("50006-20006.zip"),     QStringLiteral("50007-DemoOakFloor.jpg"),
    };
    const QStringList lines = QString::fromLatin1(text.c_str()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), expected.size() + 1) << text;
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(QString::fromLatin1(text.c_str()).count(QLatin1Char('\n')),
              QString::fromLatin1(text.c_str()).count(QStringLiteral("\r\n")));
}

TEST_F(ExportedDemo, ExportedProgramUnpacksEveryFileAsTheEditorHasIt)
{
    const QString out = tmp.filePath(QStringLiteral("unpacked"));
    const ProgramRun run = runProgram(s_program, {QStringLiteral("--unpack-to"), out}, tmp.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    const QString house = QStringLiteral("Module/House/") + QString::fromLatin1(Velmoor::kSceneName) + QLatin1Char('/');
    struct Expected { QString unpacked; QString editor; };
    std::vector<Expected> files = {
        {house + QString::fromLatin1(Velmoor::kSceneName) + QStringLiteral(".osm"),
         QStringLiteral("Module/House/DemoHouse/DemoHouse.osm")},
        {house + QStringLiteral("DemoHouse.zip"), QStringLiteral("Module/House/DemoHouse/DemoHouse.zip")},
        {QStringLiteral("Module/Pic/DemoOakFloor.jpg"), QStringLiteral("Module/Pic/DemoOakFloor.jpg")},
        {QStringLiteral("libZelEffect.so"), QStringLiteral("libZelEffect.so")},
        {QStringLiteral("plugins.cfg"), QStringLiteral("plugins.cfg")},
        {QStringLiteral("resources.cfg"), QStringLiteral("resources.cfg")},
    };
    for (const char* product : {"20001", "20002", "20003", "20004", "20005", "20006"})
        files.push_back({QStringLiteral("Module/Mesh/%1.zip").arg(QLatin1String(product)),
                         QStringLiteral("Module/Mesh/%1.zip").arg(QLatin1String(product))});
    QDirIterator media(programFolder() + QStringLiteral("Media"), QDir::Files, QDirIterator::Subdirectories);
    while (media.hasNext()) {
        const QString relative = QDir(programFolder()).relativeFilePath(media.next());
        files.push_back({relative, relative});
    }
    for (const Expected& f : files) {
        ASSERT_TRUE(QFileInfo::exists(out + QLatin1Char('/') + f.unpacked)) << f.unpacked.toStdString();
        EXPECT_EQ(readFile(out + QLatin1Char('/') + f.unpacked), readFile(programFolder() + f.editor))
            << f.unpacked.toStdString();
    }
    int unpacked = 0;
    QDirIterator all(out, QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        all.next();
        ++unpacked;
    }
    // ogre.cfg comes from the sources; everything else is compared above.
    EXPECT_EQ(unpacked, static_cast<int>(files.size()) + 1);
}

TEST_F(ExportedDemo, ExportedProgramShowsTheHouseAsTheEditorDoes)
{
    // The editor's own frame from the scene's first viewpoint.
    s_session->widget->resetInput();
    s_session->widget->nextViewPoint();
    for (int i = 0; i < 4; ++i)
        s_session->widget->renderFrame();
    const QImage editor = zeltest::targetPicture(s_session->engine->getOgreRenderWindow());
    saveToGallery(editor, "viewer_editor_frame.png");

    const QString frame = tmp.filePath(QStringLiteral("viewer.png"));
    const QString temp = tmp.filePath(QStringLiteral("t"));
    QDir().mkpath(temp);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(s_program, {QStringLiteral("--frame"), frame, QStringLiteral("--size"),
                              QStringLiteral("%1x%2").arg(kWidth).arg(kHeight)});
    // While it runs, its files are in a private folder of the temporary one.
    const auto privateFolders = [&] {
        return QDir(temp).entryList({QStringLiteral("velmoor-*")}, QDir::Dirs | QDir::Hidden);
    };
    bool seen = false;
    QTest::qWaitFor([&] { return (seen = !privateFolders().isEmpty()) || process.state() == QProcess::NotRunning; },
                    60000);
    ASSERT_TRUE(process.waitForFinished(180000)) << "the viewer did not end";
    const QString output = QString::fromUtf8(process.readAll());
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(seen) << "no private folder was seen while the viewer ran";
    // It took the folder away with it.
    EXPECT_TRUE(privateFolders().isEmpty()) << privateFolders().join(QLatin1Char(' ')).toStdString();

    const QImage viewer = QImage(frame).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(viewer.size(), QSize(kWidth, kHeight));
    saveToGallery(viewer, "viewer_exported_frame.png");
    EXPECT_GT(zeltest::greySpread(viewer), 10.0) << "the viewer's picture is plain";
    EXPECT_LT(zeltest::meanDifference(viewer, editor), 3.0);
}

TEST_F(ExportedDemo, AViewerToldToEndTakesItsPrivateFolderAway)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        QTemporaryDir temp;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp.path());
        process.setProcessEnvironment(environment);
        process.start(s_program, {QStringLiteral("--size"), QStringLiteral("320x240")});
        const auto privateFolders = [&] {
            return QDir(temp.path()).entryList({QStringLiteral("velmoor-*")}, QDir::Dirs | QDir::Hidden);
        };
        // Running, with its design unpacked and its window shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !privateFolders().isEmpty(); }, 60000)) << signal;
        ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(temp.path() + QLatin1Char('/') + privateFolders().value(0))
                                                     .exists(QStringLiteral("Ogre.log")); },
                                    60000))
            << signal;
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000)) << signal;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_TRUE(privateFolders().isEmpty()) << signal;
    }
}

TEST_F(ExportedDemo, TheTemplateAloneHasNoDesignToShow)
{
    const ProgramRun run = runProgram(programFolder() + QStringLiteral("Velmoor.dat"),
                               {QStringLiteral("--frame"), tmp.filePath(QStringLiteral("none.png"))}, tmp.path());
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QString::fromUtf8("没有场景"))) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("none.png"))));
}

namespace {

// The message handler's record of Qt's warnings while a capture lives.
QStringList* g_warnings = nullptr;
void recordWarning(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_warnings)
        *g_warnings << text;
}

} // namespace

// A design whose package is damaged: the user reads it in Chinese alone,
// the unpacker's own words go to the error output.
TEST_F(ExportedDemo, ADamagedDesignIsToldInChineseWithTheDetailInTheErrorOutput)
{
    QByteArray bytes = readFile(s_program);
    ASSERT_GT(bytes.size(), 64);
    // The last byte of the resource table, just before the trailer.
    bytes[bytes.size() - 33] = static_cast<char>(bytes[bytes.size() - 33] ^ 0x5a);
    const QString damaged = tmp.filePath(QStringLiteral("Damaged.exe"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    ASSERT_TRUE(QFile::setPermissions(damaged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString told = QString::fromUtf8("文件已损坏，无法打开场景。");

    // What the viewer's box shows, and what its error output gets.
    {
        QStringList warnings;
        g_warnings = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        Velmoor::ViewerSession session;
        QString error;
        const bool started = session.start(damaged, Velmoor::ViewerOptions(), &error);
        qInstallMessageHandler(previous);
        g_warnings = nullptr;
        EXPECT_FALSE(started);
        EXPECT_EQ(error, told);
        EXPECT_FALSE(warnings.filter(QStringLiteral("is damaged (checksum)")).isEmpty()) << warnings.join(QLatin1Char('|')).toStdString();
    }

    // The program itself ends with the same words and the detail.
    const ProgramRun run = runProgram(damaged, {QStringLiteral("--frame"), tmp.filePath(QStringLiteral("none.png"))},
                                      tmp.path());
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(told)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("is damaged (checksum)"))) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("none.png"))));
}
