// The window's command classes without a main window and without OGRE: a
// window of the test's own answers their CommandWindow interface, the scene
// session runs on an engine that never starts OGRE (so a load ends at once
// on the loading thread), and the recent files live in a temporary folder.
#include "CommandWindow.h"
#include "EditCommands.h"
#include "GraphicsSettingsWidget.h"
#include "LocalWorkRecord.h"
#include "RecentFiles.h"
#include "OgreEditorSystem.h"
#include "PanelContent.h"
#include "SceneFileCommands.h"
#include "SceneSession.h"
#include "ViewTestSupport.h"
#include "ZelFileAccess.h"
#include "ZelLogView.h"
#include "PatientWait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QSettings>
#include <QSize>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

namespace {

using Zel::ShellPanel;

// Remembers what the commands asked and answers its questions from a list.
class TestWindow : public Zel::CommandWindow
{
public:
    TestWindow()
    {
        for (ShellPanel which : {ShellPanel::Properties, ShellPanel::ShoppingList, ShellPanel::ProductPanel,
                                 ShellPanel::MaterialCopy, ShellPanel::LightList, ShellPanel::WebProducts})
            panels[which] = std::make_unique<QDialog>();
    }

    int showMessage(const QString& text, int) override
    {
        questions << text;
        return answers.isEmpty() ? 2 : answers.takeFirst();
    }
    QWidget* panel(ShellPanel which) const override
    {
        const auto it = panels.find(which);
        return it == panels.end() ? nullptr : it->second.get();
    }
    QAction* action(const QString&) const override { return nullptr; }
    QActionGroup* playActions() const override { return nullptr; }
    Zel::ViewControls* view() const override { return nullptr; }
    Zel::PanelContent& panelContent() const override { return *content; }
    QString userName() const override { return QStringLiteral("tester"); }
    void centreOnScreen(QWidget* widget, int width, int height) override
    {
        centred.push_back({widget, QSize(width, height)});
    }
    QSize screenSize() const override { return screen; }
    void setShadowUpdate(bool) override {}
    void updateRecentFileMenu() override { ++recentMenuUpdates; }
    void setCopyCursor(bool on) override { copyCursor = on; }
    void endMaterialCopy() override { ++copyEnds; }
    QWidget* dialogParent() override { return nullptr; }
    bool accountMaySave() override { return true; }
    void houseSaved(const QString&, const QString&) override { ++housesSaved; }
    void uploadWorkPicture(const QString&, const QString&, const Zel::ListedWork&,
                           std::function<void(bool, const QString&, Zel::TransferRefusal)>) override {}
    Zel::SaveHouseInfoView* saveHouseDialog() const override { return nullptr; }
    bool exportGeneratedHouse(const QString&, const QString&) override { return false; }
    void showStatus(const QString& text) override { statusLines << text; }

    QStringList questions;
    QStringList statusLines;
    QList<int> answers;
    std::map<ShellPanel, std::unique_ptr<QDialog>> panels;
    std::unique_ptr<Zel::PanelContent> content = std::make_unique<Zel::PanelContent>();
    std::vector<std::pair<QWidget*, QSize>> centred;
    QSize screen{1280, 984};
    int recentMenuUpdates = 0;
    bool copyCursor = false;
    int copyEnds = 0;
    int housesSaved = 0;
};

class RecordingContent : public Zel::PanelContent
{
public:
    void setPageType(Zel::PropertyPage page) override { pages.push_back(page); }
    void requestQuote() override { ++quotes; }
    std::vector<Zel::PropertyPage> pages;
    int quotes = 0;
};

class CommandsTest : public ::testing::Test, public zeltest::WithGuiApp
{
protected:
    void SetUp() override
    {
        zeltest::guiApp();
        ASSERT_TRUE(folder.isValid());
        settings = std::make_unique<Zel::GraphicsSettingsWidget>(nullptr, Qt::WindowFlags(),
                                                                 folder.filePath(QStringLiteral("settings.cfg")));
        session = std::make_unique<Zel::SceneSession>(&porter);
        recent = std::make_unique<Zel::RecentFiles>(settings->store());
        files = std::make_unique<Zel::SceneFileCommands>(*session, window, recent.get());
        files->openFileDialog = [this](QWidget*, const QString&, const QString&, const QString&, QString*) {
            ++dialogs;
            return dialogAnswer;
        };
    }

    bool waitUntilLoaded()
    {
        return QTest::qWaitFor([&] { return !session->isLoading(); }, zeltest::kPatientWaitMs);
    }

    // A small sound scene file at a path below the test's folder (the open
    // commands read and check a file before they give up the open scene).
    QString sceneFile(const QString& relative)
    {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("<oe_scene verison=\"1.0\"/>");
        return path;
    }

    // The engine's scene record names a file: a scene file is loaded.
    void pretendSceneFileLoaded()
    {
        session->engine().getSceneLoader()->records().filePath = "/q/Module/House/Old/Old.osm";
    }

    QTemporaryDir folder;
    zeltest::TestPorter porter;
    TestWindow window;
    std::unique_ptr<Zel::GraphicsSettingsWidget> settings;
    std::unique_ptr<Zel::RecentFiles> recent;
    std::unique_ptr<Zel::SceneSession> session;
    std::unique_ptr<Zel::SceneFileCommands> files;
    QString dialogAnswer;
    int dialogs = 0;
};

TEST_F(CommandsTest, OpeningAFileNamesTheSceneAndPutsItFirstInTheRecentList)
{
    recent->add(QStringLiteral("/q/earlier.osm"));
    dialogAnswer = sceneFile(QStringLiteral("Module/House/Villa/Villa.osm"));
    QStringList titles;
    QObject::connect(session.get(), &Zel::SceneSession::titleChanged, [&](const QString& t) { titles << t; });
    files->openScene();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_EQ(session->sceneFile(), dialogAnswer);
    EXPECT_EQ(session->sceneName(), QStringLiteral("Villa"));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Villa")});
    EXPECT_EQ(files->state().sceneSource, Zel::SceneSource::Opened);
    EXPECT_FALSE(files->saves().state().sceneOpen);
    EXPECT_EQ(recent->files(), (QStringList{dialogAnswer, QStringLiteral("/q/earlier.osm")}));
    EXPECT_EQ(window.recentMenuUpdates, 1);
    // Stored as well.
    QSettings stored(folder.filePath(QStringLiteral("settings.cfg")), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("Recentfiles/entry0")).toString(), dialogAnswer);
    ASSERT_TRUE(waitUntilLoaded());
}

TEST_F(CommandsTest, TheSaveQuestionDecidesWhetherAnUnsavedSceneIsReplaced)
{
    const struct {
        int answer;
        bool dialogShown;
        bool sceneClosed;
    } cases[] = {
        {2, false, false}, // Cancel: the command ends
        // No: the dialog; cancelled, the scene stays (a No discards it only
        // for a file that has passed its check).
        {1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        pretendSceneFileLoaded();
        files->saves().setSceneOpen(false);
        // Changed through a panel since it was opened.
        session->document().panelEdited();
        window.questions.clear();
        window.answers = {c.answer};
        dialogs = 0;
        dialogAnswer.clear(); // the dialog, if it comes, is cancelled
        int closed = 0;
        const auto connection =
            QObject::connect(session.get(), &Zel::SceneSession::sceneClosed, [&] { ++closed; });
        files->openScene();
        QObject::disconnect(connection);
        EXPECT_EQ(window.questions, QStringList{QString::fromUtf8("当前场景未保存！需要保存吗？")});
        EXPECT_EQ(dialogs, c.dialogShown ? 1 : 0);
        EXPECT_EQ(closed, c.sceneClosed ? 1 : 0);
        EXPECT_FALSE(session->isLoading());
    }
    // A scene unchanged since it was saved, or no scene file at all: no
    // question.
    pretendSceneFileLoaded();
    session->document().markSaved();
    window.questions.clear();
    files->closeScene();
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_EQ(session->sceneName(), QString());
}

TEST_F(CommandsTest, EveryCommandThatReplacesTheSceneIsRefusedWhileALoadRuns)
{
    dialogAnswer = sceneFile(QStringLiteral("Module/House/First/First.osm"));
    files->openScene();
    ASSERT_TRUE(session->isLoading());
    const QStringList recentBefore = recent->files();
    dialogs = 0;
    dialogAnswer = sceneFile(QStringLiteral("Module/House/Second/Second.osm"));
    files->openScene();
    files->importScene();
    files->closeScene();
    files->showOpenView();
    files->onSceneOpened(dialogAnswer, QStringLiteral("Second"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_EQ(session->sceneFile(), sceneFile(QStringLiteral("Module/House/First/First.osm")));
    EXPECT_EQ(recent->files(), recentBefore);
    ASSERT_TRUE(waitUntilLoaded());
}

TEST_F(CommandsTest, ARecentFileThatIsGoneIsDroppedWithAMessage)
{
    const QString gone = folder.filePath(QStringLiteral("gone.osm"));
    recent->add(gone);
    files->openRecentFile(gone);
    ASSERT_EQ(window.questions.size(), 1);
    EXPECT_TRUE(window.questions.first().contains(gone));
    EXPECT_TRUE(recent->files().isEmpty());
    EXPECT_EQ(window.recentMenuUpdates, 1);
    EXPECT_FALSE(session->isLoading());
}

TEST_F(CommandsTest, AHouseOfTheLibraryOpensOnlyUnderAPlainName)
{
    for (const char* bad : {"../escape", "a/b", ""}) {
        SCOPED_TRACE(bad);
        files->onSceneOpened(sceneFile(QStringLiteral("Module/House/x/x.osm")), QString::fromUtf8(bad));
        EXPECT_FALSE(session->isLoading());
    }
    // The house goes by the name its place gives it, not by the one handed
    // over with it.
    files->onSceneOpened(sceneFile(QStringLiteral("Module/House/x/x.osm")), QStringLiteral("Fetched"));
    EXPECT_TRUE(session->isLoading());
    EXPECT_EQ(session->sceneName(), QStringLiteral("x"));
    ASSERT_TRUE(waitUntilLoaded());
}

// Without a 3D view the editing commands change nothing, except those that
// only show panels; the shopping list needs a complete scene and a view.
TEST_F(CommandsTest, EditCommandsWithoutAViewChangeNothingInTheScene)
{
    auto* content = new RecordingContent;
    window.content.reset(content);
    Zel::EditCommands edit(*session, window);
    edit.setToolSelect();
    edit.setCameraProperties();
    edit.closeProerDialog();
    session->engine().setInitScene(true);
    edit.showPriceList();
    EXPECT_TRUE(content->pages.empty());
    EXPECT_EQ(content->quotes, 0);
    EXPECT_TRUE(window.centred.empty());
    EXPECT_EQ(edit.state().propertyPage, Zel::PropertyPage::None);
    // The web product list and the material copy mode are window matters.
    edit.openNetProducts();
    EXPECT_TRUE(window.panel(ShellPanel::WebProducts)->isVisible());
    edit.startMaterialCopy();
    EXPECT_EQ(edit.state().paintMode, Zel::PaintMode::Pick);
    EXPECT_TRUE(window.copyCursor);
    EXPECT_TRUE(window.panel(ShellPanel::MaterialCopy)->isVisible());
    edit.endMaterialCopy();
    EXPECT_EQ(edit.state().paintMode, Zel::PaintMode::None);
    EXPECT_FALSE(window.copyCursor);
    EXPECT_FALSE(window.panel(ShellPanel::MaterialCopy)->isVisible());
}

} // namespace
