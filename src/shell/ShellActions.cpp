/*
 * Holds the window's commands and menus as constant tables. A command row carries a plain function
 * pointer, mostly an instance of call<>, which finds the target object by the class of the member
 * function and does nothing when that object is null. Menus refer to commands by action name,
 * while keys and the 3D view find them by id through shellCommandOf. The rows only describe a
 * command: flags such as endsMultiSelect take effect only if the code that runs the row reads
 * them.
 */
#include "ShellActions.h"

#include "CameraCommands.h"
#include "EditCommands.h"
#include "ExportCommands.h"
#include "PlanDesignCommands.h"
#include "ProgramCommands.h"
#include "QuitCommand.h"
#include "SceneFileCommands.h"
#include "SceneSaveCommands.h"
#include "ScreenshotCommands.h"
#include "WindowScreenModes.h"
#include "WindowToolButtons.h"

namespace Zel {

namespace {

// The object of each class the commands run on.
template <class C> C* targetOf(const CommandTargets& t);
// One specialization for each class that call<> can run on. The primary template has no body, so a
// command on a further class needs both a pointer in CommandTargets and a line here; without the
// line the program does not link.
template <> SceneFileCommands* targetOf(const CommandTargets& t) { return t.files; }
template <> SceneSaveCommands* targetOf(const CommandTargets& t) { return t.saves; }
template <> EditCommands* targetOf(const CommandTargets& t) { return t.edit; }
template <> CameraCommands* targetOf(const CommandTargets& t) { return t.camera; }
template <> ScreenshotCommands* targetOf(const CommandTargets& t) { return t.screenshots; }
template <> ExportCommands* targetOf(const CommandTargets& t) { return t.exporter; }
template <> PlanDesignCommands* targetOf(const CommandTargets& t) { return t.plan; }
template <> ProgramCommands* targetOf(const CommandTargets& t) { return t.program; }
template <> WindowScreenModes* targetOf(const CommandTargets& t) { return t.screenModes; }
template <> WindowToolButtons* targetOf(const CommandTargets& t) { return t.toolButtons; }
template <> QuitCommand* targetOf(const CommandTargets& t) { return t.quit; }

// Takes the class out of a member function's type. Only the form without parameters and without
// const or noexcept matches, with whatever return type; another signature stops the compilation
// here and needs a lambda in its row instead. For an inherited function, Class is the base that
// declares it.
template <class M> struct MemberOf;
template <class C, class R> struct MemberOf<R (C::*)()> {
    using Class = C;
};

// Runs the member function M (without arguments) on the object of its class.
template <auto M> void call(const CommandTargets& t)
{
    using C = typename MemberOf<decltype(M)>::Class;
    // The pointer is read from the targets at each run, so a row stays usable while its object is
    // not there or has been replaced. What the member function returns is dropped.
    if (C* object = targetOf<C>(t))
        (object->*M)();
}

using K = KeyCommand;

// A row of a menu action.
struct Row : ShellCommandRow {
    // Row adds functions but no data to ShellCommandRow, so nothing is lost when the table copies
    // only the base part of it. A data member added here would be cut off. The pointers are stored
    // as they come, so the strings must live as long as the table; the rows pass literals.
    Row(const char* member_, const char* text_, CommandRun run_)
    {
        member = member_;
        text = text_;
        run = run_;
    }
    // A menu action with the command's id (its key).
    Row(K id, const char* member_, const char* text_, CommandRun run_) : Row(member_, text_, run_) { command = id; }
    // A command without a menu action.
    Row(K id, CommandRun run_) : Row(nullptr, nullptr, run_) { command = id; }
    // Makes the action checkable and sets its first state. The setters return the row itself, so
    // they can be chained in the table, as in check(true).picture(...).
    Row& check(bool on)
    {
        checkable = true;
        checked = on;
        return *this;
    }
    Row& picture(const char* tip, const char* path)
    {
        statusTip = tip;
        icon = path;
        return *this;
    }
    // Set for the entries of the Light, Settings, HouseDesign and Help menus and for showLogAction
    // in the Log menu.
    Row& withMenus()
    {
        fromMenus = true;
        return *this;
    }
    // Matters only for a row with an id, since the flag speaks of a run by key. Each row that sets
    // it has one.
    Row& endsSelection()
    {
        endsMultiSelect = true;
        return *this;
    }
    // Quit alone sets this, together with endsSelection. The run function does not wait by itself:
    // the caller has to put it off until the key's handler has returned.
    Row& afterKey()
    {
        afterKeyHandler = true;
        return *this;
    }
};

// Built at the first call and constant from then on, so references and pointers to its rows stay
// valid while the program runs. The order of the menu actions is their creation order and differs
// from the order in the menus. The four rows for warnings, errors, information and debug messages
// share toggleLogMessages, which is not told by an argument which of them was switched.
const std::vector<ShellCommandRow>& rows()
{
    static const std::vector<ShellCommandRow> table = {
        // ---- The menu actions, in creation order ----------------------------------------
        Row("combineSceneAction", "合并场景", call<&SceneFileCommands::combineScene>),
        Row("importSceneAction", "导入场景", call<&SceneFileCommands::importScene>),
        Row(K::SaveAsModel, "saveAsModelAction", "保存组模块   ", call<&SceneSaveCommands::saveAsModel>).endsSelection(),
        Row(K::SaveSingleEffect, "saveSingleEffectAction", "保存模型效果   ", call<&SceneSaveCommands::saveSingleEffect>)
            .endsSelection(),
        Row("reloginAction", "注销登录", call<&ProgramCommands::relogin>),
        Row(K::OpenScene, "openSceneAction", "打开文件   ", call<&SceneFileCommands::openScene>).endsSelection(),
        Row(K::Resources, "resourcesAction", "本地资源   ", call<&EditCommands::setResources>),
        Row(K::CloseScene, "closeSceneAction", "关闭文件   ", call<&SceneFileCommands::closeScene>).endsSelection(),
        Row(K::SaveSkin, "saveSkinAction", "保存配色方案   ",
            [](const CommandTargets& t) {
                // Makes the same null check that call<> makes for the other rows.
                if (t.saves)
                    t.saves->saveSkin();
            })
            .endsSelection(),
        Row(K::SaveScene, "saveSceneAction", "保存文件   ", call<&SceneSaveCommands::saveScene>).endsSelection(),
        Row(K::SaveAsScene, "saveAsSceneAction", "另存文件   ", call<&SceneSaveCommands::saveAsScene>).endsSelection(),
        Row("exportSceneAction", "导出场景", call<&ExportCommands::exportSceneToExe>),
        Row(K::Quit, "quitAction", "退出程序       ", call<&QuitCommand::quit>).endsSelection().afterKey(),
        Row(K::ToolSelect, "selectAction", "选择   ", call<&EditCommands::setToolSelect>),
        Row(K::ToolMove, "moveAction", "移动   ", call<&EditCommands::setToolMove>),
        Row(K::ToolRotate, "rotateAction", "旋转   ", call<&EditCommands::setToolRotate>),
        Row(K::Undo, "undoAction", "撤销   ", call<&EditCommands::undoOperate>),
        Row(K::Redo, "redoAction", "恢复   ", call<&EditCommands::redoOperate>),
        Row(K::AxisSpace, "axisSpaceAction", "本地坐标   ", call<&CameraCommands::transWorld>),
        Row(K::Screenshot, "printScreenAction", "截图   ", call<&ScreenshotCommands::readyPrintScreen>),
        Row(K::Collision, "collisionAction", "开启碰撞    ", call<&CameraCommands::enableCollision>),
        Row(K::DeleteViewPoints, "deleteViewPointsAction", "删除所有视点    ", call<&CameraCommands::delAllView>),
        Row(K::RecordViewPoint, "recordViewPointAction", "录制视点    ", call<&CameraCommands::recView>),
        Row(K::RecordTrack, "recordTrackAction", "开始录制动画   ", call<&CameraCommands::recordPlay>),
        Row(K::IndoorPlay, "indoorPlayAction", "室内播放   ", call<&CameraCommands::toggleIndoorPlay>).check(false),
        Row("outdoorPlayAction", "室外播放", call<&CameraCommands::toggleOutdoorPlay>).check(false),
        Row(K::CameraProperties, "cameraPropertiesAction", "摄像机设置  ", call<&EditCommands::setCameraProperties>),
        Row(K::GlobalSettings, "globalSettingsAction", "全局设置     ", call<&EditCommands::setLightProperties>),
        Row(K::MaterialProperties, "materialPropertiesAction", "材质属性设置   ",
            call<&EditCommands::setToolSelMaterial>),
        Row(K::ProductProperties, "productPropertiesAction", "产品属性       ", call<&EditCommands::setProperties>)
            .endsSelection(),
        Row("showSizeAction", "显示物体尺寸 ", call<&CameraCommands::showSize>).check(false),
        Row("showDistanceAction", "显示测量距离 ", call<&CameraCommands::showDistance>).check(false),
        Row("searchLogAction", "搜索", call<&ProgramCommands::searchLog>).picture("搜索日志信息", ":/icons/search.svg"),
        Row("clearLogAction", "清空", call<&ProgramCommands::clearLog>).picture("清空日志信息", ":/icons/clear.svg"),
        Row("warningLogAction", "警告", call<&ProgramCommands::toggleLogMessages>)
            .check(true)
            .picture("显示警告信息", ":/icons/warning.svg"),
        Row("errorLogAction", "错误", call<&ProgramCommands::toggleLogMessages>)
            .check(true)
            .picture("显示错误信息", ":/icons/error.svg"),
        Row("infoLogAction", "信息", call<&ProgramCommands::toggleLogMessages>)
            .check(true)
            .picture("显示一般信息", ":/icons/info.svg"),
        Row("debugLogAction", "调试", call<&ProgramCommands::toggleLogMessages>)
            .check(true)
            .picture("显示调试信息", ":/icons/debuginfo.svg"),
        Row(K::LightManager, "lightManagerAction", "灯光管理   ", call<&EditCommands::addLight>).withMenus(),
        Row("showLogAction", "显示日志", call<&ProgramCommands::showLogDlg>).withMenus(),
        Row("optionsAction", "选项", call<&ProgramCommands::showGraphicsCfgDlg>).withMenus(),
        Row("manualDesignAction", "动手设计", call<&PlanDesignCommands::manualCreate>).check(false).withMenus(),
        Row("importPlanImageAction", "导入户型图", call<&PlanDesignCommands::importUnitMap>).withMenus(),
        Row("generateHouseAction", "生成/编辑户型", call<&PlanDesignCommands::generateH>).withMenus(),
        Row("exportCustomSceneAction", "导出自定义场景", call<&SceneSaveCommands::saveCustomScene>).withMenus(),
        Row("onlineHelpAction", "Quorvane在线帮助", call<&ProgramCommands::showHelp>).withMenus(),

        // ---- The commands without a menu action -----------------------------------------
        Row(K::ToolPanel, call<&EditCommands::setToolPanel>),
        // The 3D view's own keys ask for these.
        Row(K::HideToolWindows,
            [](const CommandTargets& t) {
                // hideToolWindows takes an argument, which call<> cannot pass, so this row and the
                // next use lambdas with their own null check. They share one function: true hides
                // the windows, false shows them again.
                if (t.toolButtons)
                    t.toolButtons->hideToolWindows(true);
            }),
        Row(K::ShowToolWindows,
            [](const CommandTargets& t) {
                if (t.toolButtons)
                    t.toolButtons->hideToolWindows(false);
            }),
        Row(K::ToggleToolPanel, call<&WindowToolButtons::toggleToolPanel>),
        Row(K::ToggleWebViewer, call<&EditCommands::toggleWebViewer>),
        Row(K::ToggleSuperFullScreen, call<&WindowScreenModes::toggleSuperFullScreen>),
    };
    return table;
}

// Each name must match the member text of a row in rows() letter for letter, because the compiler
// does not check the link between them. A list carries no count, so the closing nullptr is what
// ends it. Every menu action of the table stands in one of these lists except reloginAction.
const char* const kFileEntries[] = {"importSceneAction", "combineSceneAction", "openSceneAction",
                                    "resourcesAction", "saveSceneAction", "saveAsSceneAction",
                                    "closeSceneAction", "saveSingleEffectAction", "saveAsModelAction",
                                    "saveSkinAction", "exportSceneAction", "quitAction", nullptr};
// Redo comes before undo here, the reverse of the command table; this list sets the order in the
// menu.
const char* const kEditEntries[] = {"selectAction",   "moveAction",     "rotateAction",       "redoAction",
                                    "undoAction",     "axisSpaceAction", "showSizeAction", "showDistanceAction",
                                    nullptr};
const char* const kMaterialEntries[] = {"globalSettingsAction", "materialPropertiesAction",
                                        "productPropertiesAction", nullptr};
const char* const kAnimationEntries[] = {"recordTrackAction", "indoorPlayAction", "outdoorPlayAction", nullptr};
// A menu need not keep to one target class: cameraPropertiesAction runs on EditCommands,
// printScreenAction on ScreenshotCommands and the other three on CameraCommands.
const char* const kCameraEntries[] = {"cameraPropertiesAction", "collisionAction", "printScreenAction",
                                      "deleteViewPointsAction", "recordViewPointAction", nullptr};
const char* const kLightEntries[] = {"lightManagerAction", nullptr};
// After showLogAction come the same six names in the same order as in kLogListActions. The two
// lists are separate, so a change to one has to be made in the other too.
const char* const kLogEntries[] = {"showLogAction",  "searchLogAction", "clearLogAction", "errorLogAction",
                                   "warningLogAction", "infoLogAction",  "debugLogAction", nullptr};
const char* const kSettingsEntries[] = {"optionsAction", nullptr};
const char* const kHouseDesignEntries[] = {"manualDesignAction", "importPlanImageAction", "generateHouseAction",
                                           "exportCustomSceneAction", nullptr};
const char* const kHelpEntries[] = {"onlineHelpAction", nullptr};

// Each row stands at the index of its ShellMenu value, from File at 0 to Help at 9; keep the enum
// and this table in the same order. The letter after & is the menu's keyboard mnemonic, and the
// nine in use differ from each other.
const ShellMenuRow kMenus[] = {
    {ShellMenu::File, "fileMenu", "文件(&F)", kFileEntries},
    {ShellMenu::Edit, "editMenu", "编辑(&E)", kEditEntries},
    {ShellMenu::Material, "materialMenu", "材质(&T)", kMaterialEntries},
    {ShellMenu::Animation, "animationMenu", "动画(&A)", kAnimationEntries},
    {ShellMenu::Camera, "cameraMenu", "镜头(&C)", kCameraEntries},
    {ShellMenu::Light, "lightMenu", "灯光(&L)", kLightEntries},
    {ShellMenu::Log, "logMenu", "日志(&R)", kLogEntries},
    {ShellMenu::Settings, "settingsMenu", "设置(&S)", kSettingsEntries},
    {ShellMenu::HouseDesign, "houseDesignMenu", "手动设计户型(&N)", kHouseDesignEntries},
    {ShellMenu::Help, "helpMenu", "帮助", kHelpEntries},
};

} // namespace

const std::vector<ShellCommandRow>& shellCommandRows()
{
    return rows();
}

// Searches from the front, so the first row would win if two had the same id. A row without an id
// never matches, as an empty optional is unequal to every command.
const ShellCommandRow* shellCommandOf(KeyCommand command)
{
    for (const ShellCommandRow& row : rows())
        if (row.command == command)
            return &row;
    return nullptr;
}

// Joins the two parts directly: the spaces at the end of a row's text are what separates it from
// the key. A row without an id gives its text alone.
QString menuEntryText(const ShellCommandRow& row)
{
    // The table's literals have to be compiled as UTF-8 for this to read the Chinese text
    // correctly.
    const QString text = QString::fromUtf8(row.text);
    return row.command ? text + menuKeyText(*row.command) : text;
}

// A const array is local to its source file by default; the extern declaration in the header is
// what lets other files link to it. It has no closing nullptr, so readers go by its size of six.
const char* const kLogListActions[6] = {"searchLogAction",  "clearLogAction", "errorLogAction",
                                        "warningLogAction", "infoLogAction",  "debugLogAction"};

// Writes the number of rows through count without a check, so count must not be null. The caller
// needs that number, since the table has no end marker, and must not free the array.
const ShellMenuRow* shellMenuRows(std::size_t* count)
{
    *count = sizeof(kMenus) / sizeof(kMenus[0]);
    return kMenus;
}

} // namespace Zel
