// The signed-in main window: its panels, tool buttons and windows placed from
// the screen size, the 46 actions and ten menus, every slot callable with no
// scene open, the full-screen modes, and a screenshot of the whole window.
#include "LayoutExpectations.h"
#include "ShellWindowFixture.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "PlanDesignCommands.h"
#include "SaveHouseInfoView.h"
#include "SceneFileCommands.h"

#include "EntityViewWidget.h"
#include "OgreWidget.h"
#include "ViewDrags.h"
#include "ViewFrameServices.h"
#include "ViewHost.h"
#include "HttpDownload.h"
#include "HttpUpload.h"
#include "TransferCommands.h"
#include "GraphicsSettingsWidget.h"
#include "RecentFiles.h"
#include "LoadingOverlay.h"
#include "OgreEditorSystem.h"
#include "SceneSession.h"
#include "QImageButtonP.h"
#include "ShellResources.h"
#include "WindowHouseLibrary.h"
#include "ZelFileAccess.h"
#include "qttreepropertybrowser.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QSlider>
#include <QActionGroup>
#include <QDesktopServices>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QProgressDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QUrl>

#include <cstring>
#include <map>

namespace {

// Fixture over the one window that zeltest::ShellWindow hands out. It builds no window of its own
// and has no TearDown, so what a test hides, stores or checks stays that way for the next test in
// the same process; the tests therefore put settings, panels and dialog hooks back themselves.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell = &zeltest::ShellWindow::get();
        // A fatal failure in SetUp keeps the test body from running, so after these two assertions
        // the tests use shell and w without checking them for null.
        ASSERT_TRUE(shell->startError().isEmpty()) << shell->startError().toStdString();
        w = shell->window();
        ASSERT_NE(w, nullptr);
        // Throws away lines logged before the test, so that a later takeLog in the test body
        // speaks for that test alone.
        shell->takeLog();
    }

    // Picks the table by the size the window itself worked with. A screen other than 1920 by 1080
    // falls through to the 1280 table, which is why the layout test first insists on one of the
    // two known sizes.
    const zeltest::ExpectedLayout& expected() const
    {
        const QSize screen(w->screenSize().width(), w->screenSize().height());
        return screen == QSize(1920, 1080) ? zeltest::expectedLayout1920() : zeltest::expectedLayout1280();
    }

    zeltest::ShellWindow* shell = nullptr;
    Zel::OgreMainWindow* w = nullptr;
};

// Catches the help address instead of starting a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // Has to be a slot of a Q_OBJECT class, because QDesktopServices::setUrlHandler finds it by
    // the name "open" at run time. The class lives in a .cpp file, so the window_test.moc include
    // at the end of the file is needed too.
    void open(const QUrl& url) { urls << url; }

public:
    // Addresses in the order they were opened. An empty list means that nothing reached the
    // handler.
    QList<QUrl> urls;
};

// Compares the real widgets with the table for this screen: first the panels by their enum value,
// then the tool buttons by id, then the stats panel and the transfer windows, and finally what is
// visible after start-up. It relies on the start-up state, so a test that leaves a panel shown
// would make it fail.
TEST_F(MainWindowTest, PanelsButtonsAndWindowsSitWhereTheScreenSizeSays)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(w->screenSize(), available.size());
    ASSERT_TRUE(available.size() == QSize(1280, 1024) || available.size() == QSize(1920, 1080))
        << "run on a 1280x1024 or 1920x1080 screen";
    // A run meant for one screen size can state it, for example "1280x1024". Without this check
    // such a run would pass on the other size as well, against the other table.
    if (qEnvironmentVariableIsSet("ZEL_EXPECT_SCREEN"))
        EXPECT_EQ(QStringLiteral("%1x%2").arg(available.width()).arg(available.height()),
                  qEnvironmentVariable("ZEL_EXPECT_SCREEN"));
    const zeltest::ExpectedLayout& e = expected();
    // The enum values double as indexes into both the window's panel array and the table's, so the
    // two have to keep the same order. Count is the end mark and not a panel.
    for (int i = 0; i < static_cast<int>(Zel::ShellPanel::Count); ++i) {
        QWidget* panel = w->ui().panels[i];
        ASSERT_NE(panel, nullptr) << "panel " << i;
        // A null rectangle, with width and height both 0, means that the table gives no place for
        // this panel. The panel still has to exist, which was asserted just before.
        if (e.panels[i].isNull())
            continue;
        // The web dialogs keep the fixed size of their own frames (the page
        // under a title band), the light list and the product panel the
        // size of their pictures, where the layout places them.
        const std::map<Zel::ShellPanel, QSize> fixedSizes{
            {Zel::ShellPanel::HouseList, QSize(600, 435)},
            {Zel::ShellPanel::WebProducts, QSize(415, 670)},
            {Zel::ShellPanel::ProductDetail, QSize(602, 410)},
            {Zel::ShellPanel::CustomerService, QSize(380, 290)},
            {Zel::ShellPanel::ProductPanel, QSize(488, 557)},
            {Zel::ShellPanel::LightList, QSize(442, 272)},
            {Zel::ShellPanel::SaveHouse, QSize(290, 360)},
        };
        // For a panel in the map just the top left corner comes from the table. HouseList, for
        // instance, is expected at the table's corner but 600 wide and 435 high, whatever size the
        // table holds.
        const auto fixed = fixedSizes.find(static_cast<Zel::ShellPanel>(i));
        if (fixed != fixedSizes.end())
            EXPECT_EQ(panel->geometry(), QRect(e.panels[i].topLeft(), fixed->second)) << "panel " << i;
        else
            EXPECT_EQ(panel->geometry(), e.panels[i]) << "panel " << i;
    }
    // The log window, named in full.
    if (available.size() == QSize(1280, 1024)) {
        EXPECT_EQ(w->logView()->geometry(), QRect(128, 268, 995, 597));
    }
    EXPECT_EQ(w->logView()->windowTitle(), QStringLiteral("日志信息"));
    EXPECT_EQ(w->ui().toolButtons.size(), 16);
    int i = 0;
    // The ids skip 16, so id and position drift apart at the end: i counts positions in the table,
    // and id 17 is compared with e.buttons[15]. A new button needs its id here and its rectangle
    // at the same position in both tables.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17}) {
        // value() gives a null pointer for an unknown id and adds nothing to the map, so a missing
        // button ends in the assertion below and not in a crash.
        Zel::QImageButtonP* button = w->ui().toolButtons.value(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->homeGeometry(), e.buttons[i]) << id;
        EXPECT_EQ(button->id(), id);
        EXPECT_TRUE(button->isVisible()) << id;
        ++i;
    }
    ASSERT_NE(w->ui().statsPanel, nullptr);
    EXPECT_EQ(w->ui().statsPanel->geometry(), e.stats);
    EXPECT_TRUE(w->ui().statsPanel->isVisible());
    // The transfer windows are the pump's own, at their places; the size of
    // their 200 by 60 picture prevails.
    ASSERT_NE(w->transfers(), nullptr);
    // Compares identity and not just looks: the pointers the window keeps in ui() must be the very
    // dialogs owned by the transfer object, otherwise progress would show in one dialog while the
    // window placed another.
    EXPECT_EQ(static_cast<QWidget*>(w->ui().httpDownload), w->transfers()->downloadDialog());
    EXPECT_EQ(static_cast<QWidget*>(w->ui().httpUpload), w->transfers()->uploadDialog());
    EXPECT_EQ(w->ui().httpDownload->geometry(), QRect(e.download.topLeft(), QSize(200, 60)));
    EXPECT_EQ(w->ui().httpUpload->geometry(), QRect(e.upload.topLeft(), QSize(200, 60)));
    EXPECT_FALSE(w->ui().httpDownload->isVisible());
    EXPECT_FALSE(w->ui().httpUpload->isVisible());
    // After start-up the panels are hidden and the 3D view fills the centre.
    for (Zel::ShellPanel p : {Zel::ShellPanel::ProductPanel, Zel::ShellPanel::SceneTree, Zel::ShellPanel::LightList,
                              Zel::ShellPanel::Properties, Zel::ShellPanel::HouseList, Zel::ShellPanel::RecentSkins,
                              Zel::ShellPanel::Log})
        EXPECT_FALSE(w->ui().panels[static_cast<int>(p)]->isVisible()) << static_cast<int>(p);
    EXPECT_FALSE(w->ui().planView->isVisible());
    EXPECT_FALSE(w->loadingOverlay()->isVisible());
    EXPECT_EQ(w->loadingOverlay()->parentWidget(), static_cast<QWidget*>(w->view()));
    EXPECT_TRUE(w->view()->isVisible());
    // Equal heights show that no other widget in the centre, such as the hidden plan view, takes
    // vertical space from the 3D view.
    EXPECT_EQ(w->view()->height(), w->centralWidget()->height());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quorvane(Beta1.0)"));
    // The export progress stays hidden until an export runs.
    ASSERT_NE(w->exporter()->progress(), nullptr);
    EXPECT_EQ(w->exporter()->progress()->windowTitle(), QStringLiteral("导出场景"));
    EXPECT_EQ(w->exporter()->progress()->labelText(), QStringLiteral("正在导出，请稍候..."));
    EXPECT_EQ(w->exporter()->progress()->value(), 1);
    EXPECT_FALSE(w->exporter()->progress()->isVisible());
}

// These widgets are fully set up although the layout never places the box: it has no parent, so it
// belongs to no window, and the sliders are reached through the actions of the colour menu. The
// test reads them and changes nothing.
TEST_F(MainWindowTest, TheViewModeBoxAndColourSlidersAreReadyButPlacedNowhere)
{
    QStringList modes;
    for (int i = 0; i < w->ui().viewModeBox->count(); ++i)
        modes << w->ui().viewModeBox->itemText(i);
    EXPECT_EQ(modes, (QStringList{"自由", "前视图", "顶视图", "左视图"}));
    EXPECT_EQ(w->ui().viewModeBox->size(), QSize(100, 20));
    EXPECT_EQ(w->ui().viewModeBox->parent(), nullptr);
    QStringList sliders;
    for (QAction* a : w->ui().colourMenu->actions())
        sliders << a->text();
    EXPECT_EQ(sliders, (QStringList{"Hue", "Saturation", "Brightness"}));
    for (QSlider* s : {w->ui().hueSlider, w->ui().saturationSlider, w->ui().brightnessSlider}) {
        EXPECT_EQ(s->minimum(), 1);
        EXPECT_EQ(s->maximum(), 100);
        EXPECT_EQ(s->tickInterval(), 5);
    }
}

// Command: an editing or view command, checked on the demo house by the
// edit command tests; here, with the 3D view marked busy, it changes
// nothing. SignIn: runs the sign-in again (the edit command tests answer it).
// Play: starts and stops a play; the second trigger restores the labels.
// Saves: a save command; with the 3D view marked busy it asks nothing,
// shows no dialog and leaves no save for the frame.
// NeedsScene: with no scene file open, an error box with the text of `what`
// and nothing else (no file is asked for, no job is left for the frame).
enum class Effect { NotAvailable, NeedsScene, AsksSceneFile, ClosesScene, ShowsLog, ShowsSettings, Help, Search, ClearsLog, Filter, Quit, ShowsPlan,
                    // Each value selects one case of the switch in the action test, and a case may
                    // check more than the trigger itself, such as the state the next row starts
                    // from.
                    AsksPlanPicture, BuildsHouse, Command, SignIn, Play, Screenshot, Saves };

// One row of expectations for one action. member is the name handed to OgreMainWindow::action, and
// text is compared exactly, including the runs of spaces before key names and a space at the end.
// checked is the state before the first trigger. what is read just for NeedsScene, where it is the
// message text, for NotAvailable and for Filter, where it is a digit turned into a number; it is
// null in the other rows.
struct ActionCase {
    const char* member;
    const char* text;
    bool checkable;
    bool checked;
    const char* menu; // "" when in no menu
    Effect effect;
    const char* what; // the "not available yet" text, or the filtered level
};

// The order of the rows matters, since they run one after another on the same window.
// manualDesignAction shows the plan and sets the scene source, importPlanImageAction runs with the
// plan still shown, and generateHouseAction then hides it and expects the source the two rows
// before it left behind.
const ActionCase kActions[] = {
    {"combineSceneAction", "合并场景", false, false, "fileMenu", Effect::NeedsScene, "未打开任何场景！"},
    {"importSceneAction", "导入场景", false, false, "fileMenu", Effect::AsksSceneFile, nullptr},
    {"saveAsModelAction", "保存组模块   Ctrl+D", false, false, "fileMenu", Effect::Saves, nullptr},
    {"saveSingleEffectAction", "保存模型效果   Ctrl+E", false, false, "fileMenu", Effect::Saves, nullptr},
    {"reloginAction", "注销登录", false, false, "", Effect::SignIn, nullptr},
    {"openSceneAction", "打开文件   Ctrl+O", false, false, "fileMenu", Effect::AsksSceneFile, nullptr},
    {"resourcesAction", "本地资源   Ctrl+F3", false, false, "fileMenu", Effect::Command, nullptr},
    {"closeSceneAction", "关闭文件   Ctrl+F4", false, false, "fileMenu", Effect::ClosesScene, nullptr},
    {"saveSkinAction", "保存配色方案   Ctrl+I", false, false, "fileMenu", Effect::Saves, nullptr},
    {"saveSceneAction", "保存文件   Ctrl+S", false, false, "fileMenu", Effect::Saves, nullptr},
    {"saveAsSceneAction", "另存文件   Ctrl+A", false, false, "fileMenu", Effect::Saves, nullptr},
    {"exportSceneAction", "导出场景", false, false, "fileMenu", Effect::NeedsScene, "未打开任何场景！"},
    {"quitAction", "退出程序       Ctrl+Q", false, false, "fileMenu", Effect::Quit, nullptr},
    {"selectAction", "选择   Alt+S", false, false, "editMenu", Effect::Command, nullptr},
    {"moveAction", "移动   Alt+Y", false, false, "editMenu", Effect::Command, nullptr},
    {"rotateAction", "旋转   Alt+R", false, false, "editMenu", Effect::Command, nullptr},
    {"undoAction", "撤销   Ctrl+Z", false, false, "editMenu", Effect::Command, nullptr},
    {"redoAction", "恢复   Ctrl+Y", false, false, "editMenu", Effect::Command, nullptr},
    {"axisSpaceAction", "本地坐标   F5", false, false, "editMenu", Effect::Command, nullptr},
    {"printScreenAction", "截图   Ctrl+T", false, false, "cameraMenu", Effect::Screenshot, nullptr},
    {"collisionAction", "开启碰撞    Ctrl+K", false, false, "cameraMenu", Effect::Command, nullptr},
    {"deleteViewPointsAction", "删除所有视点    Ctrl+Enter", false, false, "cameraMenu", Effect::Command, nullptr},
    {"recordViewPointAction", "录制视点    Enter", false, false, "cameraMenu", Effect::Command, nullptr},
    {"recordTrackAction", "开始录制动画   B", false, false, "animationMenu", Effect::Command, nullptr},
    {"indoorPlayAction", "室内播放   F1", true, false, "animationMenu", Effect::Play, nullptr},
    {"outdoorPlayAction", "室外播放", true, false, "animationMenu", Effect::Play, nullptr},
    {"cameraPropertiesAction", "摄像机设置  Alt+J", false, false, "cameraMenu", Effect::Command, nullptr},
    {"globalSettingsAction", "全局设置     Alt+I", false, false, "materialMenu", Effect::Command, nullptr},
    {"materialPropertiesAction", "材质属性设置   Alt+M", false, false, "materialMenu", Effect::Command, nullptr},
    {"productPropertiesAction", "产品属性       Ctrl+M", false, false, "materialMenu", Effect::Command, nullptr},
    {"showSizeAction", "显示物体尺寸 ", true, false, "editMenu", Effect::Command, nullptr},
    {"showDistanceAction", "显示测量距离 ", true, false, "editMenu", Effect::Command, nullptr},
    {"searchLogAction", "搜索", false, false, "logMenu", Effect::Search, nullptr},
    {"clearLogAction", "清空", false, false, "logMenu", Effect::ClearsLog, nullptr},
    {"warningLogAction", "警告", true, true, "logMenu", Effect::Filter, "4"},
    {"errorLogAction", "错误", true, true, "logMenu", Effect::Filter, "3"},
    {"infoLogAction", "信息", true, true, "logMenu", Effect::Filter, "2"},
    {"debugLogAction", "调试", true, true, "logMenu", Effect::Filter, "1"},
    {"lightManagerAction", "灯光管理   Alt+G", false, false, "lightMenu", Effect::Command, nullptr},
    {"showLogAction", "显示日志", false, false, "logMenu", Effect::ShowsLog, nullptr},
    {"optionsAction", "选项", false, false, "settingsMenu", Effect::ShowsSettings, nullptr},
    {"manualDesignAction", "动手设计", true, false, "houseDesignMenu", Effect::ShowsPlan, nullptr},
    {"importPlanImageAction", "导入户型图", false, false, "houseDesignMenu", Effect::AsksPlanPicture, nullptr},
    {"generateHouseAction", "生成/编辑户型", false, false, "houseDesignMenu", Effect::BuildsHouse, nullptr},
    {"exportCustomSceneAction", "导出自定义场景", false, false, "houseDesignMenu", Effect::Saves, nullptr},
    {"onlineHelpAction", "Quorvane在线帮助", false, false, "helpMenu", Effect::Help, nullptr},
};

// Runs run, closing every modal dialog it shows: how many there were and
// the title of the last one.
std::pair<int, QString> closeModals(const std::function<void()>& run)
{
    QString title;
    // The title is read before the close, because a dialog may be gone once it is closed. Closing
    // a file dialog this way counts as cancelling it. When run shows no dialog, the result is 0
    // and an empty title.
    const int answered = zeltest::answerModals(run, [&](QWidget* modal) {
        title = modal->windowTitle();
        modal->close();
    });
    return {answered, title};
}

// Looks through the menus directly on the menu bar, one level deep, and does not go into submenus.
// An action found in none of them gives an empty string, which matches the "" that reloginAction
// has in the table.
QString menuOf(Zel::OgreMainWindow* w, QAction* action)
{
    for (QAction* top : w->menuBar()->actions())
        if (QMenu* m = top->menu())
            if (m->actions().contains(action))
                return m->objectName();
    return QString();
}

// Takes the table row by row: first the fixed properties of the action, then one trigger or more
// with the checks of its effect. A case has to leave the window as the following rows expect it,
// so each one undoes what it shows or switches, apart from the plan rows, which build on each
// other.
TEST_F(MainWindowTest, AllFortySixActionsHaveTheirTextStateMenuAndCommand)
{
    // Two counts guard two mistakes: the table size catches a row lost here, and the window's own
    // count catches an action added there without a row.
    ASSERT_EQ(std::size(kActions), 46u);
    EXPECT_EQ(w->ui().actions.size(), 46);
    UrlCatcher catcher;
    // Both schemes go to the catcher, so the help row works whichever of the two its address uses
    // and never starts a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    for (const ActionCase& c : kActions) {
        // Adds the action's name to each failure inside the loop. Without it a failed check would
        // not tell which of the 46 rows it belongs to.
        SCOPED_TRACE(c.member);
        QAction* a = w->action(QString::fromLatin1(c.member));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(a->isCheckable(), c.checkable);
        EXPECT_EQ(a->isChecked(), c.checked);
        EXPECT_TRUE(a->isEnabled());
        // The key names are part of the visible text alone. The action's own shortcut stays empty,
        // so for "Ctrl+S" in the text the QAction itself reacts to no key.
        EXPECT_TRUE(a->shortcut().isEmpty());
        EXPECT_EQ(menuOf(w, a), QString::fromLatin1(c.menu));
        // Empties the log just before the trigger, so that lines from the row before cannot be
        // taken for this action's.
        shell->takeLog();
        switch (c.effect) {
        case Effect::NotAvailable: {
            a->trigger();
            const QStringList lines = shell->takeLog();
            EXPECT_TRUE(lines.contains(QStringLiteral("not available yet: ") + QString::fromUtf8(c.what)))
                << lines.join(QLatin1Char('|')).toStdString();
            // Nothing changed, not even the check mark.
            EXPECT_EQ(a->isChecked(), c.checked);
            break;
        }
        case Effect::NeedsScene: {
            // The case makes sense only while no scene file is open. An earlier test that left one
            // open would turn the expected error box into a real merge or export, so this stops
            // the test first.
            ASSERT_TRUE(w->engine()->getSceneLoader()->records().filePath.empty());
            QStringList texts;
            const int answered = zeltest::answerModals([&] { a->trigger(); }, [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                texts << (box ? box->text() : modal->windowTitle());
                modal->close();
            });
            EXPECT_EQ(answered, 1);
            // Comparing whole lists checks the text and the number of boxes at once: a second box
            // would add a second entry and fail.
            EXPECT_EQ(texts, QStringList{QString::fromUtf8(c.what)});
            EXPECT_FALSE(w->sceneFiles()->mergePending());
            EXPECT_EQ(w->sceneFiles()->mergeDialog(), nullptr);
            EXPECT_FALSE(w->exporter()->progress()->isVisible());
            break;
        }
        case Effect::AsksSceneFile: {
            // The open dialog, cancelled: no load is requested.
            const SCENESTATE state = w->engine()->getSceneState();
            const auto [answered, title] = closeModals([&] { a->trigger(); });
            EXPECT_EQ(answered, 1);
            EXPECT_EQ(title, QStringLiteral("Open"));
            // The engine's state is compared with the value taken before the trigger, not with a
            // fixed one, because the case need not know which state the window was in. A load
            // request would have changed it.
            EXPECT_EQ(w->engine()->getSceneState(), state);
            EXPECT_TRUE(w->engine()->getIsInitialised());
            break;
        }
        case Effect::ClosesScene: {
            // No scene file is open: an empty scene again, no question.
            const int answered = zeltest::answerModals([&] { a->trigger(); }, [](QWidget* modal) { modal->close(); });
            EXPECT_EQ(answered, 0);
            EXPECT_TRUE(w->engine()->getSceneLoader()->records().filePath.empty());
            // The window must have handled the command itself; a "not available yet" line in the
            // log would mean that the action ended in the placeholder.
            EXPECT_TRUE(shell->takeLog().filter(QStringLiteral("not available yet")).isEmpty());
            break;
        }
        case Effect::Command: {
            // The busy mark spans just the trigger. If it stayed on, the following rows would find
            // their commands refused as well.
            w->view()->setBusy(true);
            // The number of dialogs is left unchecked here, unlike in the Saves case. Closing them
            // still matters, because a modal dialog left open would block the test.
            zeltest::answerModals([&] { a->trigger(); }, [](QWidget* modal) { modal->close(); });
            w->view()->setBusy(false);
            EXPECT_EQ(a->text(), QString::fromUtf8(c.text));
            // QAction switches the check mark of a checkable action by itself on trigger. For
            // showSizeAction that makes true out of false, so finding false here proves that the
            // refused command put the mark back.
            EXPECT_EQ(a->isChecked(), c.checked);
            break;
        }
        case Effect::Saves: {
            w->view()->setBusy(true);
            const int answered =
                zeltest::answerModals([&] { a->trigger(); }, [](QWidget* modal) { modal->close(); });
            w->view()->setBusy(false);
            // No dialog may appear, and that includes a warning: a save refused because the view
            // is busy is a silent one.
            EXPECT_EQ(answered, 0);
            EXPECT_FALSE(w->saveHouseDialog()->isVisible());
            EXPECT_EQ(a->isChecked(), c.checked);
            break;
        }
        // Text, state and menu were checked above, but the action is not triggered: a sign-in that
        // is refused ends the program, and with it the rest of the table.
        case Effect::SignIn:
            break;
        case Effect::Screenshot: {
            // The request: the panels and tool buttons hide and the frame
            // gets the job. No scene renders here, so the job is run by hand
            // and its save dialog cancelled: everything comes back.
            w->productPanel()->show();
            a->trigger();
            EXPECT_TRUE(w->screenshots()->screenshotPending());
            EXPECT_FALSE(w->productPanel()->isVisible());
            EXPECT_FALSE(w->ui().toolButtons.value(1)->isVisible());
            int asked = 0;
            // Stands in for the save dialog and returns an empty name, which the screenshot
            // command takes as a cancel. The counter shows that the dialog was really asked for,
            // and just once.
            w->screenshots()->setSaveFileDialog([&](QWidget*, const QString&, const QString&, const QString&) {
                ++asked;
                return QString();
            });
            w->screenshots()->saveScreenshot();
            w->screenshots()->setSaveFileDialog(Zel::runSaveFileDialog);
            EXPECT_EQ(asked, 1);
            EXPECT_FALSE(w->screenshots()->screenshotPending());
            EXPECT_TRUE(w->productPanel()->isVisible());
            EXPECT_TRUE(w->ui().toolButtons.value(1)->isVisible());
            // Cancelling leaves no picture file behind at the path the command uses.
            EXPECT_FALSE(QFileInfo::exists(w->screenshots()->screenshotPath()));
            w->productPanel()->hide();
            break;
        }
        case Effect::Play:
            // First trigger: the play starts and the label changes. Second trigger: the play
            // stops, the label and the check mark return, and the camera commands report no play.
            // Both play actions go through the same steps, so the first must be fully stopped
            // before the second one starts.
            a->trigger();
            EXPECT_NE(a->text(), QString::fromUtf8(c.text));
            a->trigger();
            EXPECT_EQ(a->text(), QString::fromUtf8(c.text));
            EXPECT_FALSE(a->isChecked());
            EXPECT_FALSE(w->cameraCommands()->animationPlaying());
            break;
        case Effect::ShowsPlan:
            // Starts from None, so that finding ManualDesign afterwards is the action's doing. The
            // plan view, the toolbox and the check mark stay on for the next two rows.
            w->sceneFiles()->setSceneSource(Zel::SceneSource::None);
            a->trigger();
            EXPECT_TRUE(w->ui().planView->isVisible());
            EXPECT_TRUE(w->ui().planToolbox->isVisible());
            EXPECT_TRUE(a->isChecked());
            EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::ManualDesign);
            break;
        case Effect::AsksPlanPicture: {
            // Cancelled: only the scene's source changes.
            w->sceneFiles()->setSceneSource(Zel::SceneSource::None);
            // Remembers whether the plan is shown, since that depends on the row before.
            // Cancelling the picture dialog must neither open the plan nor close it.
            const bool planShown = w->ui().planView->isVisible();
            const auto [answered, title] = closeModals([&] { a->trigger(); });
            EXPECT_EQ(answered, 1);
            EXPECT_EQ(title, QString::fromUtf8("户型图"));
            EXPECT_EQ(w->ui().planView->isVisible(), planShown);
            EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::ManualDesign);
            break;
        }
        // Closes what manualDesignAction opened: plan view and toolbox are hidden and that action
        // loses its check mark. The scene source is not set here; ManualDesign is still there from
        // the row before.
        case Effect::BuildsHouse:
            a->trigger();
            EXPECT_FALSE(w->ui().planView->isVisible());
            EXPECT_FALSE(w->ui().planToolbox->isVisible());
            EXPECT_FALSE(a->isEnabled());
            EXPECT_FALSE(w->action(QStringLiteral("manualDesignAction"))->isChecked());
            EXPECT_EQ(w->sceneFiles()->state().sceneSource, Zel::SceneSource::ManualDesign);
            // The command disabled its own action, and nothing in this test would enable it again.
            // A later test that expects enabled actions depends on this line.
            a->setEnabled(true);
            break;
        case Effect::ShowsLog:
            // Hidden first, so that being visible afterwards can come from the trigger alone.
            w->logView()->hide();
            a->trigger();
            EXPECT_TRUE(w->logView()->isVisible());
            w->logView()->hide();
            break;
        case Effect::ShowsSettings:
            w->graphicsSettings()->hide();
            a->trigger();
            EXPECT_TRUE(w->graphicsSettings()->isVisible());
            w->graphicsSettings()->hide();
            break;
        case Effect::Help:
            catcher.urls.clear();
            a->trigger();
            // Must be an assertion that stops the test, because the next line reads the first
            // element and an empty list has none.
            ASSERT_EQ(catcher.urls.size(), 1);
            EXPECT_TRUE(catcher.urls.first().scheme().startsWith(QLatin1String("http")));
            break;
        case Effect::Search: {
            const auto [answered, title] = closeModals([&] { a->trigger(); });
            EXPECT_EQ(answered, 1);
            EXPECT_EQ(title, QStringLiteral("搜索日志信息"));
            break;
        }
        case Effect::ClearsLog:
            Zel::logLine(QStringLiteral("a line to clear"));
            // Brings the line just logged into the list widget, so there is surely something to
            // clear. An empty list before the trigger would make the check after it worthless.
            shell->takeLog();
            ASSERT_GT(w->logView()->list()->count(), 0);
            a->trigger();
            EXPECT_EQ(w->logView()->list()->count(), 0);
            // The list was emptied behind the shell's back. Its record of the rows has to be
            // dropped as well, or the next takeLog would work from rows that no longer exist.
            shell->forgetLogRows();
            break;
        case Effect::Filter: {
            const int level = QString::fromLatin1(c.what).toInt();
            Zel::PendingLogLines& queue = Zel::pendingLogLines();
            {
                // The queue is shared, so its lock is needed for the append. The inner block lets
                // go of it before takeLog moves the line on into the list.
                QMutexLocker lock(&queue.lock);
                queue.entries.append({level, QStringLiteral("a line of level %1").arg(level)});
            }
            shell->takeLog();
            // The newest line is the last row. For warningLogAction it is "a line of level 4": the
            // action starts checked, so the first trigger unchecks it and hides the row, and the
            // second checks it and shows the same row again.
            QListWidgetItem* row = w->logView()->list()->item(w->logView()->list()->count() - 1);
            a->trigger();
            EXPECT_FALSE(a->isChecked());
            EXPECT_TRUE(row->isHidden());
            a->trigger();
            EXPECT_TRUE(a->isChecked());
            EXPECT_FALSE(row->isHidden());
            break;
        }
        case Effect::Quit: {
            QString text;
            const int answered = zeltest::answerModals([&] { a->trigger(); },
                                                       [&](QWidget* modal) {
                                                           auto* box = qobject_cast<QMessageBox*>(modal);
                                                           ASSERT_NE(box, nullptr);
                                                           text = box->text();
                                                           // Picks the button by its standard role and not by
                                                           // its text, which is translated. Yes would go on to
                                                           // quit the program and end the test run.
                                                           box->button(QMessageBox::No)->click();
                                                       });
            EXPECT_EQ(answered, 1);
            EXPECT_EQ(text, QStringLiteral("确定要退出当前场景么?"));
            // Declined: everything keeps running.
            ASSERT_NE(w->frameTimer(), nullptr);
            // Frames paused while the question was up and run again after.
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameTimer()->isActive(); }, zeltest::kPatientWaitMs)) << "waited for: w->frameTimer()->isActive()";
            EXPECT_NE(w->view(), nullptr);
            break;
        }
        }
    }
    // The catcher is local to this test, so addresses go back to the desktop's own handling before
    // it is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// Reads the menu bar from left to right and compares titles, entries and their order with the list
// below. The entry for recent files is a submenu, so it appears here through the action of that
// submenu, although it is none of the 46 in the table.
TEST_F(MainWindowTest, TheTenMenusHoldTheirEntriesInOrderWithTheirStyle)
{
    // The & in a title marks the access key and is part of the text that Qt returns, so "文件(&F)"
    // is compared with the sign in it. Inserting a menu or an entry means changing this list at
    // the same position.
    const struct {
        const char* title;
        QStringList entries;
    } menus[] = {
        {"文件(&F)",
         {"最近打开文件", "导入场景", "合并场景", "打开文件   Ctrl+O", "本地资源   Ctrl+F3", "保存文件   Ctrl+S",
          "另存文件   Ctrl+A", "关闭文件   Ctrl+F4", "保存模型效果   Ctrl+E", "保存组模块   Ctrl+D",
          "保存配色方案   Ctrl+I", "导出场景", "退出程序       Ctrl+Q"}},
        {"编辑(&E)",
         {"选择   Alt+S", "移动   Alt+Y", "旋转   Alt+R", "恢复   Ctrl+Y", "撤销   Ctrl+Z", "本地坐标   F5",
          "显示物体尺寸 ", "显示测量距离 "}},
        {"材质(&T)", {"全局设置     Alt+I", "材质属性设置   Alt+M", "产品属性       Ctrl+M"}},
        {"动画(&A)", {"开始录制动画   B", "室内播放   F1", "室外播放"}},
        {"镜头(&C)",
         {"摄像机设置  Alt+J", "开启碰撞    Ctrl+K", "截图   Ctrl+T", "删除所有视点    Ctrl+Enter", "录制视点    Enter"}},
        {"灯光(&L)", {"灯光管理   Alt+G"}},
        {"日志(&R)", {"显示日志", "搜索", "清空", "错误", "警告", "信息", "调试"}},
        {"设置(&S)", {"选项"}},
        {"手动设计户型(&N)", {"动手设计", "导入户型图", "生成/编辑户型", "导出自定义场景"}},
        {"帮助", {"Quorvane在线帮助"}},
    };
    const QList<QAction*> bar = w->menuBar()->actions();
    // Stops the test on a wrong count, since the loop below indexes both lists up to 9.
    ASSERT_EQ(bar.size(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(menus[i].title);
        EXPECT_EQ(bar[i]->text(), QString::fromUtf8(menus[i].title));
        QMenu* m = bar[i]->menu();
        ASSERT_NE(m, nullptr);
        QStringList entries;
        for (QAction* a : m->actions()) {
            EXPECT_FALSE(a->isSeparator());
            entries << a->text();
        }
        EXPECT_EQ(entries, menus[i].entries);
        EXPECT_EQ(m->styleSheet(), Zel::menuStyleSheet());
        // Rounded: the mask leaves out the corners but holds the middle.
        const QRegion mask = m->mask();
        // Qt returns an empty region for a widget without a mask, and an empty region contains no
        // corner either. Without this check a menu with no rounding would pass the corner test.
        ASSERT_FALSE(mask.isEmpty());
        EXPECT_FALSE(mask.contains(QPoint(0, 0)));
        // The size hint is used because a menu that was never opened need not have its final size
        // yet.
        EXPECT_TRUE(mask.contains(QPoint(m->sizeHint().width() / 2, m->sizeHint().height() / 2)));
    }
    EXPECT_EQ(w->menuBar()->styleSheet(), Zel::menuBarStyleSheet());
    // The recent files menu follows the recent-file list.
    EXPECT_EQ(w->ui().recentFilesMenu->objectName(), QStringLiteral("menuRecentFiles"));
    // The menu can be opened exactly when there is a file to offer: an empty list has to leave it
    // disabled.
    EXPECT_EQ(w->ui().recentFilesMenu->isEnabled(), !w->recentFiles()->files().isEmpty());
    // The log actions are also the log list's context menu.
    QStringList listActions;
    for (QAction* a : w->logView()->list()->actions())
        listActions << a->text();
    // Six of the seven entries of the log menu, in the same order. The one left out shows the log
    // window, which is already open when someone right-clicks its list.
    EXPECT_EQ(listActions, (QStringList{"搜索", "清空", "错误", "警告", "信息", "调试"}));
    EXPECT_EQ(w->logView()->list()->contextMenuPolicy(), Qt::ActionsContextMenu);
}

// The window system applies a state change later, so each toggle is followed by a wait for the
// state and not by a direct check. The second toggle ends in a maximised window whatever the state
// was before the first.
TEST_F(MainWindowTest, SuperFullScreenTwiceGivesAMaximisedWindowWithItsMenuBar)
{
    w->screenModes().toggleSuperFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->windowState().testFlag(Qt::WindowFullScreen); }, zeltest::kPatientWaitMs)) << "waited for: w->windowState().testFlag(Qt::WindowFullScreen)";
    EXPECT_TRUE(w->screenModes().superFullScreen());
    EXPECT_FALSE(w->menuBar()->isVisible());
    w->screenModes().toggleSuperFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->windowState().testFlag(Qt::WindowMaximized); }, zeltest::kPatientWaitMs)) << "waited for: w->windowState().testFlag(Qt::WindowMaximized)";
    EXPECT_FALSE(w->screenModes().superFullScreen());
    EXPECT_TRUE(w->menuBar()->isVisible());
    EXPECT_FALSE(w->windowState().testFlag(Qt::WindowFullScreen));
}

// Two switches that must not affect each other: hideToolWindows covers the buttons and leaves the
// stats panel, toggleToolPanel covers the stats panel and leaves the buttons. Each is used in both
// directions, so the test ends with everything visible again.
TEST_F(MainWindowTest, ToolWindowsHideTogetherAndTheStatsPanelAlone)
{
    w->toolButtons().hideToolWindows(true);
    for (Zel::QImageButtonP* b : w->ui().toolButtons)
        EXPECT_FALSE(b->isVisible()) << b->id();
    EXPECT_TRUE(w->ui().statsPanel->isVisible());
    w->toolButtons().hideToolWindows(false);
    for (Zel::QImageButtonP* b : w->ui().toolButtons)
        EXPECT_TRUE(b->isVisible()) << b->id();
    w->toolButtons().toggleToolPanel();
    EXPECT_FALSE(w->ui().statsPanel->isVisible());
    EXPECT_TRUE(w->ui().toolButtons.value(1)->isVisible());
    w->toolButtons().toggleToolPanel();
    EXPECT_TRUE(w->ui().statsPanel->isVisible());
}

TEST_F(MainWindowTest, AHelpAddressThatIsNoWebAddressIsNotOpened)
{
    UrlCatcher catcher;
    // The catcher also takes the schemes that should be refused. If one of those addresses did get
    // through, it would show up in urls instead of starting a program on the test machine.
    for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    const char* refused[] = {"file:///etc/passwd", "ftp://example.org/x", "javascript:alert(1)", "/usr/bin/xterm",
                             "https://"};
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        w->graphicsSettings()->store().setValue(QStringLiteral("Help/url"), QString::fromLatin1(address));
        w->programCommands().showHelp();
        EXPECT_TRUE(catcher.urls.isEmpty());
        // Reading the log also empties it, so every address has to produce its own refusal line.
        EXPECT_FALSE(shell->takeLog().filter(QStringLiteral("not an http or https address")).isEmpty());
    }
    // The counterpart to the refusals: a proper address set in the same way does reach the
    // catcher. It shows that the empty lists above come from the refusal and not from a handler
    // that was never connected.
    w->graphicsSettings()->store().setValue(QStringLiteral("Help/url"), QStringLiteral("http://help.example.org/q"));
    w->programCommands().showHelp();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), QUrl(QStringLiteral("http://help.example.org/q")));
    // Removes the whole Help group from the settings, so later tests get the address the program
    // uses without a stored one.
    w->graphicsSettings()->store().remove(QStringLiteral("Help"));
    for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

// Without a desktop browser the help menu tells the user the address, as
// the sign-in window's links do.
TEST_F(MainWindowTest, HelpWithoutADesktopBrowserGivesTheAddress)
{
    // The opener is kept and put back below, because the replacement refers to the local list
    // asked.
    const Zel::BrowserOpener saved = w->programCommands().desktopBrowser();
    QList<QUrl> asked;
    w->programCommands().setDesktopBrowser([&](const QUrl& address) {
        asked << address;
        // Returning false tells showHelp that no browser could be started, which is what leads to
        // the message box.
        return false;
    });
    w->graphicsSettings()->store().setValue(QStringLiteral("Help/url"), QStringLiteral("http://help.example.org/q"));
    QStringList texts;
    const int answered = zeltest::answerModals([&] { w->programCommands().showHelp(); }, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box)
            texts << box->text();
        // Clicks the box away with its first button. Something that is no message box, or a box
        // without buttons, is closed instead, so the test cannot hang on it.
        if (box && !box->buttons().isEmpty())
            box->buttons().first()->click();
        else
            modal->close();
    });
    // Settings and opener are restored before the first assertion. A failed ASSERT leaves the
    // function at once, and the window would then keep an opener that refers to a list which no
    // longer exists.
    w->graphicsSettings()->store().remove(QStringLiteral("Help"));
    w->programCommands().setDesktopBrowser(saved);
    ASSERT_EQ(asked, QList<QUrl>{QUrl(QStringLiteral("http://help.example.org/q"))});
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(texts, QStringList{QString::fromUtf8("无法打开浏览器，请在浏览器中打开：http://help.example.org/q")});
}

// Qt's own dialogs and buttons, and the property panel's headings, speak
// Chinese as the program does.
TEST_F(MainWindowTest, QtsOwnDialogsAndButtonsSpeakChinese)
{
    // The question box's Yes and No.
    QStringList buttons;
    // Opens a question box through the command host and collects its button texts. A dialog of
    // another kind is closed without adding a text, and the comparison below then fails on an
    // empty list.
    zeltest::answerModals([&] { w->commandHost().showMessage(QStringLiteral("继续吗？"), 1); }, [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->button(QMessageBox::No)->click();
    });
    // The order of the buttons depends on the platform's style, so they are sorted before
    // comparing. Sorting goes by character code: 否 is U+5426 and 是 is U+662F, so No comes first.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));

    // The house library's folder and file choosers, titled by Qt.
    Zel::WindowHouseLibrary* host = w->houseLibraryHost();
    ASSERT_NE(host, nullptr);
    struct Case {
        std::function<void()> open;
        QString title;
    };
    const Case choosers[] = {
        {[&] { host->chooseFolder(); }, QStringLiteral("查找目录")},
        {[&] { host->chooseFile(); }, QStringLiteral("打开")},
    };
    // The choosers run one at a time and are closed at once, so nothing is chosen. Exactly one
    // dialog each is expected, since a second would overwrite the title being checked.
    for (const Case& c : choosers) {
        QString title;
        const int answered = zeltest::answerModals(c.open, [&](QWidget* modal) {
            title = modal->windowTitle();
            modal->close();
        });
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(title, c.title);
    }

    // The property panel's column headings.
    const QList<QtTreePropertyBrowser*> browsers = w->findChildren<QtTreePropertyBrowser*>();
    // With no browser found the loop below would run zero times and the test would pass without
    // having looked at a heading.
    ASSERT_FALSE(browsers.isEmpty());
    for (QtTreePropertyBrowser* browser : browsers) {
        QTreeWidget* tree = browser->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("属性"));
        EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("值"));
    }
}

// Saves a picture for a person to look at and checks just two points of it by program, one on the
// menu bar and one on a tool button. The waits before the grab matter: a picture taken too early
// would miss parts that are placed but not yet drawn.
TEST_F(MainWindowTest, AScreenshotOfTheWholeWindowIsSavedForALook)
{
    // Without a window manager the window is never maximised: it is enough
    // that it is shown and on screen.
    ASSERT_TRUE(zeltest::waitExposed(w));
    // Let a few frames and the buttons' pictures reach the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->ui().toolButtons.value(1)->isVisible(); }, zeltest::kPatientWaitMs)) << "waited for: w->ui().toolButtons.value(1)->isVisible()";
    // A whole frame after everything above was placed.
    const quint64 frames = w->view()->framesRendered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->view()->framesRendered() >= frames + 1; }, 30000)) << "waited for: w->view()->framesRendered() >= frames + 1";
    // Window id 0 stands for the whole screen. The tool buttons and panels are therefore in the
    // picture too, even where they are windows of their own.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery"));
    // The size is part of the name, so runs on different screens do not overwrite each other's
    // picture, for example main_window_1280x1024.png.
    const QString file = QStringLiteral(ZEL_TEST_BUILD_DIR "/gallery/main_window_%1x%2.png")
                             .arg(shot.width())
                             .arg(shot.height());
    ASSERT_TRUE(shot.save(file));
    // The menu bar's grey gradient is on screen where the menu bar is.
    const QImage image = shot.toImage();
    // Converted to screen coordinates, because the picture starts at the corner of the screen and
    // not of the window. The point lies 5 pixels from the right end, away from the menu titles.
    const QPoint barPoint = w->menuBar()->mapToGlobal(QPoint(w->menuBar()->width() - 5, 3));
    const QColor bar = image.pixelColor(barPoint);
    // Grey means that red and blue are nearly equal. Red 200 with blue 206 passes, red 200 with
    // blue 210 does not. The second check asks for a light grey.
    EXPECT_NEAR(bar.red(), bar.blue(), 8);
    EXPECT_GT(bar.red(), 150);
    // The first tool button's blue disc shows at its place.
    Zel::QImageButtonP* first = w->ui().toolButtons.value(1);
    // The button's geometry is used as a screen position without conversion. The point lies 14
    // pixels below the centre, and blue must lead red by more than 30: with red 90, blue has to be
    // at least 121.
    const QColor disc = image.pixelColor(first->geometry().center() + QPoint(0, 14));
    EXPECT_GT(disc.blue(), disc.red() + 30) << disc.name().toStdString();
}

// Every slot of the window and of its command objects runs with no scene
// open, and the window stays usable.
TEST_F(MainWindowTest, EverySlotRunsWithNoSceneOpen)
{
    // The last three are members that the window returns by reference, hence the address
    // operators. The others are pointers that the teardown sets to null, so they are checked in
    // the loop.
    QObject* const receivers[] = {w,
                                  w->sceneFiles(),
                                  w->sceneSaves(),
                                  w->editCommands(),
                                  w->cameraCommands(),
                                  w->planCommands(),
                                  w->screenshots(),
                                  w->exporter(),
                                  &w->programCommands(),
                                  &w->screenModes(),
                                  &w->frames()};
    const QDir houses(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Module/House")));
    // A list of the house folders before the run. Comparing it at the end shows whether one of the
    // slots created or removed a house.
    const std::string housesBefore = houses.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    int slotCount = 0;
    for (QObject* receiver : receivers) {
    ASSERT_NE(receiver, nullptr);
    const QMetaObject* meta = receiver->metaObject();
    // Starting at methodOffset leaves out inherited methods. Otherwise the loop would also call
    // slots such as close and deleteLater, which QWidget and QObject bring along.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Slot)
            continue;
        // Counted before the two exceptions below are skipped, so closeWindow and relogin are part
        // of the total checked at the end.
        ++slotCount;
        const QByteArray name = m.name();
        SCOPED_TRACE(std::string(meta->className()) + "::" + m.methodSignature().constData());
        // The teardown comes last, on its own; refusing the sign-in again
        // ends the program (the edit command tests run it).
        if (name == "closeWindow" || name == "relogin")
            continue;
        QList<QGenericArgument> args;
        // These variables must live until the call: Q_ARG and QGenericArgument store just the
        // address of a value. For the same reason they are declared outside the parameter loop.
        bool flag = true;
        int number = 1;
        QString text;
        void* none = nullptr;
        QAction* play = w->action(QStringLiteral("indoorPlayAction"));
        for (int p = 0; p < m.parameterCount(); ++p) {
            // Chooses a harmless value by type: true, 1, an empty text, or for a QAction pointer a
            // real action. A slot with a new type that is neither of these nor a pointer needs its
            // own case here.
            switch (m.parameterType(p)) {
            case QMetaType::Bool:
                args << Q_ARG(bool, flag);
                break;
            case QMetaType::Int:
                args << Q_ARG(int, number);
                break;
            case QMetaType::QString:
                args << Q_ARG(QString, text);
                break;
            default:
                if (m.parameterTypes().at(p) == "QAction*")
                    args << Q_ARG(QAction*, play);
                else // any other pointer: null
                    args << QGenericArgument(m.parameterTypes().at(p).constData(), &none);
            }
        }
        // invoke takes up to ten arguments and stops at the first empty one. Filling the list up
        // to ten lets one call serve slots with different numbers of parameters.
        while (args.size() < 10)
            args << QGenericArgument();
        bool invoked = false;
        zeltest::answerModals(
            [&] {
                // A direct connection runs the slot before invoke returns, so dialogs it opens
                // appear while answerModals is watching, and the argument variables still exist.
                invoked = m.invoke(receiver, Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4],
                                   args[5], args[6], args[7], args[8], args[9]);
            },
            [](QWidget* modal) { modal->close(); });
        // invoke returns false when the arguments do not fit the slot, so a slot that could not be
        // called is reported and not silently passed over.
        EXPECT_TRUE(invoked);
        if (name == "toggleSuperFullScreen" || name == "toggleFullScreen")
            m.invoke(receiver, Qt::DirectConnection); // back to where it was
    }
    }
    // The window's own commands and those of the command objects: every
    // action's slot among them.
    EXPECT_GE(slotCount, 45);
    // A screenshot requested on the way that no frame has taken yet is taken
    // here, its dialog cancelled: the tool buttons come back.
    if (w->screenshots()->screenshotPending()) {
        w->screenshots()->setSaveFileDialog(
            [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
        w->screenshots()->saveScreenshot();
        w->screenshots()->setSaveFileDialog(Zel::runSaveFileDialog);
    }
    EXPECT_TRUE(w->ui().toolButtons.value(1)->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->windowState().testFlag(Qt::WindowFullScreen); }, zeltest::kPatientWaitMs)) << "waited for: !w->windowState().testFlag(Qt::WindowFullScreen)";
    EXPECT_TRUE(w->menuBar()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameTimer()->isActive(); }, zeltest::kPatientWaitMs)) << "waited for: w->frameTimer()->isActive()";
    // The play slots received the real indoor play action as their argument, so a play left
    // running would show as a check mark here.
    EXPECT_FALSE(w->action(QStringLiteral("indoorPlayAction"))->isChecked());
    // The skin save asked for on the way, without a house open, made no
    // house folder for the unsaved scene's name (frames ran after it too).
    const quint64 frames = w->view()->framesRendered();
    // Commands may leave work for the next frame. Two more finished frames give such a job its
    // turn before the folders are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->view()->framesRendered() >= frames + 2; }, 30000)) << "waited for: w->view()->framesRendered() >= frames + 2";
    EXPECT_EQ(houses.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString(), housesBefore);
}

// Closing while the loading thread works on the engine waits for the load:
// nothing is deleted under it, and the scene file is left as it was.
TEST_F(MainWindowTest, ClosingDuringASceneLoadWaitsForTheLoadAndLosesNothing)
{
    const QString scene =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Module/House/DemoHouse/DemoHouse.osm"));
    QFile file(scene);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the demo library is missing";
    const QByteArray before = file.readAll();
    file.close();
    // The spy exists before the load is requested, so the signal cannot slip past it.
    QSignalSpy started(w->session(), &Zel::SceneSession::loadStarted);
    ASSERT_TRUE(w->session()->open(scene));
    // The loading thread starts from the event loop.
    ASSERT_TRUE(started.wait(30000));
    // The load must still be going on at this point. If it were already finished, closing would
    // have nothing to wait for and the test would prove nothing.
    ASSERT_TRUE(w->session()->isLoading());
    ASSERT_TRUE(w->closeWindow(false));
    EXPECT_EQ(w->engine(), nullptr);
    EXPECT_EQ(w->view(), nullptr);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The teardown writes the program's settings file, as the last test shows, so the shell puts
    // the settings back afterwards.
    shell->restoreSettings();
}

// Runs last in its own process: the teardown leaves nothing running.
// The product panel is the window's: it starts on the three categories, its
// list is what the 3D view takes for a product drag, its drag flag is the
// one the view reads, and the window's product-library command lists the
// user's folders into it.
TEST_F(MainWindowTest, TheProductPanelIsTheViewsProductDragSourceAndItsLibraryCommandListsTheUserFolders)
{
    Zel::EntityViewWidget* products = w->productPanel();
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(w->ui().panels[static_cast<int>(Zel::ShellPanel::ProductPanel)], static_cast<QWidget*>(products));
    EXPECT_EQ(products->size(), QSize(488, 557));
    ASSERT_NE(w->view()->host().frameServices(), nullptr);
    ASSERT_NE(w->view()->host().drags(), nullptr);
    Zel::ViewDrags& host = *w->view()->host().drags();
    // The view recognises a product drag by the widget it starts from, and only the list inside
    // the panel counts. The panel itself and a null source are both Other.
    EXPECT_EQ(host.dragSource(products->listWidget()), Zel::DragSource::ProductPanel);
    EXPECT_EQ(host.dragSource(products), Zel::DragSource::Other);
    EXPECT_EQ(host.dragSource(nullptr), Zel::DragSource::Other);
    // Goes through one flag from both sides: set on the panel and read through the view, then
    // cleared through the view and read on the panel. Two separate flags would fail one of the two
    // checks.
    products->setDragEntered(true);
    EXPECT_TRUE(host.panelDragUnderWay());
    host.setPanelDragUnderWay(false);
    EXPECT_FALSE(products->dragEntered());

    products->initMenu();
    EXPECT_EQ(products->listWidget()->count(), 3);
    // The program folder's user pictures as the panel finds them.
    const QString pictures = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("User/UserPic"));
    // Remembers whether the folder was there before, so the clean-up removes it only if this test
    // made it.
    const bool existed = QDir(pictures).exists();
    QDir().mkpath(pictures);
    const QString file = pictures + QStringLiteral("/zel_window_test_floor.jpg");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(file, "JPG"));
    w->editCommands()->setResources();
    bool listed = false;
    // Looks for one name and not for a number of files, because the folder may already hold
    // pictures of its own.
    for (const Zel::UserFolderFile& f : products->folderFiles(Zel::EntityViewWidget::Picture))
        listed = listed || f.name == QStringLiteral("zel_window_test_floor.jpg");
    EXPECT_TRUE(listed);
    EXPECT_TRUE(products->isVisible());
    // The file goes first, since rmpath removes only empty folders. It also removes parent folders
    // that have become empty and stops at the first one that has not.
    QFile::remove(file);
    if (!existed)
        QDir().rmpath(pictures);

    // A catalogue product's thumbnail reaches its item through the window's
    // own frames: the view's frame hands one decoded picture over.
    const QString thumbnails =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("User/UserScalePic"));
    const bool thumbnailsExisted = QDir(thumbnails).exists();
    QDir().mkpath(thumbnails);
    const QString thumbnailFile = thumbnails + QStringLiteral("/zel_window_test_thumb.png");
    QImage blue(40, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(thumbnailFile, "PNG"));
    // The braces set the whole structure to zero, and each strncpy copies at most one byte less
    // than its field holds. The last byte therefore stays zero and the texts are always
    // terminated.
    CatalogProduct product{};
    std::strncpy(product.FileName, ".\\Module\\Mesh\\t.zip", sizeof product.FileName - 1);
    std::strncpy(product.Numbers, "T", sizeof product.Numbers - 1);
    std::strncpy(product.Thumbnail, "zel_window_test_thumb.png", sizeof product.Thumbnail - 1);
    product.Attribute = DATA_MODEL;
    products->clearList();
    // Ends earlier thumbnail work before the new item is added, so the picture that arrives below
    // can belong to this product only. The thread is started again once the item is in the list.
    products->stopThumbnailWork(false);
    products->addProductItem({&product});
    ASSERT_EQ(products->listWidget()->count(), 1);
    products->startThumbnailThread();
    QListWidgetItem* item = products->listWidget()->item(0);
    // Reads the middle pixel of the item's icon. Without an icon the size is invalid and the image
    // null, and the invalid colour returned has blue 0, so the wait below simply goes on.
    const auto centre = [item] {
        const QSize size = item->icon().availableSizes().value(0);
        const QImage picture = item->icon().pixmap(size).toImage();
        return picture.isNull() ? QColor() : picture.pixelColor(size.width() / 2, size.height() / 2);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return centre().blue() > 200 && centre().red() < 60; }, zeltest::kPatientWaitMs))
        << "the frames never handed the thumbnail to its item";
    // Stops the work before the list is cleared, so that no picture is still on its way to an item
    // that is about to be deleted.
    products->stopThumbnailWork(false);
    products->clearList();
    QFile::remove(thumbnailFile);
    if (!thumbnailsExisted)
        QDir().rmpath(thumbnails);
    // setResources showed the panel; it is hidden again as after start-up.
    products->hide();
}

// Closes the window and then uses what is left of it. The first half checks that the main parts
// are gone and the recent files stored; the second half calls slots and actions again, which must
// cope with null parts.
TEST_F(MainWindowTest, TheTeardownStopsTheFramesAndDeletesTheMainParts)
{
    const QString scene = QDir::temp().filePath(QStringLiteral("zel_teardown_scene.osm"));
    {
        // The inner block closes the file, so its content is on disk before the path goes into the
        // recent files.
        QFile file(scene);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<scene/>");
    }
    w->recentFiles()->add(scene);
    ASSERT_TRUE(w->closeWindow(false));
    EXPECT_EQ(w->frameTimer(), nullptr);
    EXPECT_EQ(w->view(), nullptr);
    EXPECT_EQ(w->logView(), nullptr);
    EXPECT_EQ(w->productPanel(), nullptr);
    EXPECT_EQ(w->engine(), nullptr);
    // The recent files were saved on the way.
    QSettings stored(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.cfg")),
                     QSettings::IniFormat);
    // A fresh QSettings object reads from settings.cfg and not from the window's memory, so this
    // proves the write. entry0 is the newest file, the one added just above.
    EXPECT_EQ(stored.value(QStringLiteral("Recentfiles/entry0")).toString(), scene);
    // The command objects went with the engine; the window's own slots
    // still run without the torn-down parts, and the actions do nothing.
    EXPECT_EQ(w->sceneFiles(), nullptr);
    EXPECT_EQ(w->editCommands(), nullptr);
    EXPECT_EQ(w->cameraCommands(), nullptr);
    // Called by name through the meta-object. The result true just says that the slot was found
    // and run; the real test is that it returns although the log view is already deleted.
    for (const char* slot : {"showLogDlg", "toggleLogMessages", "searchLog"})
        EXPECT_TRUE(QMetaObject::invokeMethod(&w->programCommands(), slot)) << slot;
    // Twice, so that the full-screen mode is switched on and off again.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(QMetaObject::invokeMethod(&w->screenModes(), "toggleSuperFullScreen"));
    EXPECT_TRUE(QMetaObject::invokeMethod(&w->frames(), "tick"));
    // There is nothing to compare here: the actions have outlived their command objects, and a
    // trigger must simply come back without an effect.
    for (const char* name : {"openSceneAction", "selectAction", "recordViewPointAction"})
        w->action(QString::fromLatin1(name))->trigger();
    QFile::remove(scene);
    shell->restoreSettings();
}

} // namespace

#include "window_test.moc"
#include "PatientWait.h"
