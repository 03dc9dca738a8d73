#include "ShellActions.h"

namespace Zel {

namespace {

const ShellActionRow kActions[] = {
    {"combineSceneAction", "合并场景", "combineScene()", false, false, nullptr, nullptr, false},
    {"importSceneAction", "导入场景", "importScene()", false, false, nullptr, nullptr, false},
    {"saveAsModelAction", "保存组模块   Ctrl+D", "saveAsModel()", false, false, nullptr, nullptr, false},
    {"saveSingleEffectAction", "保存模型效果   Ctrl+E", "saveSingleEffect()", false, false, nullptr, nullptr, false},
    {"reloginAction", "注销登录", "relogin()", false, false, nullptr, nullptr, false},
    {"openSceneAction", "打开文件   Ctrl+O", "openScene()", false, false, nullptr, nullptr, false},
    {"resourcesAction", "本地资源   Ctrl+F3", "setResources()", false, false, nullptr, nullptr, false},
    {"closeSceneAction", "关闭文件   Ctrl+F4", "closeScene()", false, false, nullptr, nullptr, false},
    {"saveSkinAction", "保存配色方案   Ctrl+I", "saveSkin()", false, false, nullptr, nullptr, false},
    {"saveSceneAction", "保存文件   Ctrl+S", "saveScene()", false, false, nullptr, nullptr, false},
    {"saveAsSceneAction", "另存文件   Ctrl+A", "saveAsScene()", false, false, nullptr, nullptr, false},
    {"exportSceneAction", "导出场景", "exportSceneToExe()", false, false, nullptr, nullptr, false},
    {"quitAction", "退出程序       Ctrl+Q", "closeWindow()", false, false, nullptr, nullptr, false},
    {"selectAction", "选择   Alt+S", "setToolSelect()", false, false, nullptr, nullptr, false},
    {"moveAction", "移动   Alt+Y", "setToolMove()", false, false, nullptr, nullptr, false},
    {"rotateAction", "旋转   Alt+R", "setToolRotate()", false, false, nullptr, nullptr, false},
    {"undoAction", "撤销   Ctrl+Z", "undoOperate()", false, false, nullptr, nullptr, false},
    {"redoAction", "恢复   Ctrl+Y", "redoOperate()", false, false, nullptr, nullptr, false},
    {"axisSpaceAction", "本地坐标   F5", "transWorld()", false, false, nullptr, nullptr, false},
    {"printScreenAction", "截图   Ctrl+T", "readyPrintScreen()", false, false, nullptr, nullptr, false},
    {"collisionAction", "开启碰撞    Ctrl+K", "enableCollision()", false, false, nullptr, nullptr, false},
    {"deleteViewPointsAction", "删除所有视点    Ctrl+Enter", "delAllView()", false, false, nullptr, nullptr, false},
    {"recordViewPointAction", "录制视点    Enter", "recView()", false, false, nullptr, nullptr, false},
    {"recordTrackAction", "开始录制动画   B", "recordPlay()", false, false, nullptr, nullptr, false},
    {"indoorPlayAction", "室内播放   F1", nullptr, true, false, nullptr, nullptr, false},
    {"outdoorPlayAction", "室外播放", nullptr, true, false, nullptr, nullptr, false},
    {"cameraPropertiesAction", "摄像机设置  Alt+J", "setCameraProperties()", false, false, nullptr, nullptr, false},
    {"globalSettingsAction", "全局设置     Alt+I", "setLightProperties()", false, false, nullptr, nullptr, false},
    {"materialPropertiesAction", "材质属性设置   Alt+M", "setToolSelMaterial()", false, false, nullptr, nullptr,
     false},
    {"productPropertiesAction", "产品属性       Ctrl+M", "setProperties()", false, false, nullptr, nullptr, false},
    {"showSizeAction", "显示物体尺寸 ", "showSize()", true, false, nullptr, nullptr, false},
    {"showDistanceAction", "显示测量距离 ", "showDistance()", true, false, nullptr, nullptr, false},
    {"searchLogAction", "搜索", "searchLog()", false, false, "搜索日志信息", ":/icons/search.svg", false},
    {"clearLogAction", "清空", nullptr, false, false, "清空日志信息", ":/icons/clear.svg", false},
    {"warningLogAction", "警告", "toggleLogMessages()", true, true, "显示警告信息",
     ":/icons/warning.svg", false},
    {"errorLogAction", "错误", "toggleLogMessages()", true, true, "显示错误信息", ":/icons/error.svg",
     false},
    {"infoLogAction", "信息", "toggleLogMessages()", true, true, "显示一般信息", ":/icons/info.svg", false},
    {"debugLogAction", "调试", "toggleLogMessages()", true, true, "显示调试信息", ":/icons/debuginfo.svg",
     false},
    {"lightManagerAction", "灯光管理   Alt+G", "addLight()", false, false, nullptr, nullptr, true},
    {"showLogAction", "显示日志", "showLogDlg()", false, false, nullptr, nullptr, true},
    {"optionsAction", "选项", "showGraphicsCfgDlg()", false, false, nullptr, nullptr, true},
    {"manualDesignAction", "动手设计", "manualCreate()", true, false, nullptr, nullptr, true},
    {"importPlanImageAction", "导入户型图", "importUnitMap()", false, false, nullptr, nullptr, true},
    {"generateHouseAction", "生成/编辑户型", "generateH()", false, false, nullptr, nullptr, true},
    {"exportCustomSceneAction", "导出自定义场景", "saveCustomScene()", false, false, nullptr, nullptr, true},
    {"onlineHelpAction", "Quorvane在线帮助", "showHelp()", false, false, nullptr, nullptr, true},
};

const char* const kFileEntries[] = {"importSceneAction", "combineSceneAction", "openSceneAction",
                                    "resourcesAction", "saveSceneAction", "saveAsSceneAction",
                                    "closeSceneAction", "saveSingleEffectAction", "saveAsModelAction",
                                    "saveSkinAction", "exportSceneAction", "quitAction", nullptr};
const char* const kEditEntries[] = {"selectAction",   "moveAction",     "rotateAction",       "redoAction",
                                    "undoAction",     "axisSpaceAction", "showSizeAction", "showDistanceAction",
                                    nullptr};
const char* const kMaterialEntries[] = {"globalSettingsAction", "materialPropertiesAction",
                                        "productPropertiesAction", nullptr};
const char* const kAnimationEntries[] = {"recordTrackAction", "indoorPlayAction", "outdoorPlayAction", nullptr};
const char* const kCameraEntries[] = {"cameraPropertiesAction", "collisionAction", "printScreenAction",
                                      "deleteViewPointsAction", "recordViewPointAction", nullptr};
const char* const kLightEntries[] = {"lightManagerAction", nullptr};
const char* const kLogEntries[] = {"showLogAction",  "searchLogAction", "clearLogAction", "errorLogAction",
                                   "warningLogAction", "infoLogAction",  "debugLogAction", nullptr};
const char* const kSettingsEntries[] = {"optionsAction", nullptr};
const char* const kHouseDesignEntries[] = {"manualDesignAction", "importPlanImageAction", "generateHouseAction",
                                           "exportCustomSceneAction", nullptr};
const char* const kHelpEntries[] = {"onlineHelpAction", nullptr};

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

const char* const kLogListActions[6] = {"searchLogAction",  "clearLogAction", "errorLogAction",
                                        "warningLogAction", "infoLogAction",  "debugLogAction"};

const ShellActionRow* shellActionRows(std::size_t* count)
{
    *count = sizeof(kActions) / sizeof(kActions[0]);
    return kActions;
}

const ShellMenuRow* shellMenuRows(std::size_t* count)
{
    *count = sizeof(kMenus) / sizeof(kMenus[0]);
    return kMenus;
}

} // namespace Zel
