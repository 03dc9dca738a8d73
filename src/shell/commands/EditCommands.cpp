/*
 * Turns menu, toolbar and slider actions into calls on the scene's editing controller and on the
 * panels the command window hands out. The controller is asked from the session at each use
 * instead of being kept, and both it and a panel may be null, so each is tested before use. The
 * property page, the paint mode and the armed flag of the sliders live in m_state, which the
 * commands update along with the widgets. Choosing the colour panel tool or loading a colour arms
 * the sliders; closing the property panel disarms them. Undo and redo share one routine that
 * brings the light list, pages and status bar up to date.
 */
#include "EditCommands.h"

#include "CommandGuards.h"
#include "CommandWindow.h"
#include "EngineLog.h"
#include "OgreEditorSystem.h"
#include "ViewControls.h"
#include "OperateObject.h"
#include "PanelContent.h"
#include "SceneSession.h"
#include "SceneUndo.h"
#include "UndoStepNames.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>

#include <QAction>
#include <QDockWidget>
#include <QSize>
#include <QSlider>

namespace Zel {

namespace {

// Edit tools handed to the editing controller.
constexpr unsigned kToolMaterialPick = 0;
constexpr unsigned kToolSelect = 1;
constexpr unsigned kToolMove = 2;
constexpr unsigned kToolRotate = 3;
constexpr unsigned kToolSceneProperties = 11;
constexpr unsigned kToolColourPanel = 13;

// Gizmo axes engaged by the move (floor plane) and rotate (Y ring) tools.
constexpr int kMoveAxes = 5;
constexpr int kRotateAxes = 2;

// A case-sensitive prefix test: "light" and "light_3" pass, "Light_3" does not. A name shorter
// than five characters compares unequal and does not throw.
bool isLightName(const std::string& name)
{
    return name.compare(0, 5, "light") == 0;
}

} // namespace

EditCommands::EditCommands(SceneSession& session, CommandWindow& window, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window)
{
}

void EditCommands::attachColourSliders(QSlider* hue, QSlider* saturation, QSlider* brightness)
{
    // The order hue, saturation, brightness must match the values array in setColourSliders, which
    // pairs the two by index. A null slider is accepted and skipped there.
    m_sliders[0] = hue;
    m_sliders[1] = saturation;
    m_sliders[2] = brightness;
}

// ---- Guards and helpers -----------------------------------------------------------------

bool EditCommands::viewIdle() const
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument, and hides the free function.
    return Zel::viewIdle(m_window);
}


ZelCore::OperateObject* EditCommands::controller() const
{
    return m_session.controller();
}

void EditCommands::setTool(unsigned tool)
{
    // Without a controller no tool changes, yet the calling command still goes on with its page
    // and panel changes.
    if (ZelCore::OperateObject* ctl = controller())
        ctl->SetEditorTool(tool);
}

void EditCommands::setPropertyPage(PropertyPage page)
{
    // The state and the panel content are told together; setting just one would make state()
    // disagree with the page the panel was given.
    m_state.propertyPage = page;
    m_window.panelContent().setPageType(page);
}

void EditCommands::setPropertiesTitle(const char* title)
{
    if (QWidget* properties = m_window.panel(ShellPanel::Properties))
        properties->setWindowTitle(QString::fromUtf8(title));
}

// A null title keeps the one already set, for callers that chose their title earlier.
void EditCommands::showPropertyPanel(const char* title)
{
    if (title)
        setPropertiesTitle(title);
    if (QWidget* properties = m_window.panel(ShellPanel::Properties))
        properties->show();
}

void EditCommands::hidePropertyPanel()
{
    if (QWidget* properties = m_window.panel(ShellPanel::Properties))
        properties->hide();
}

void EditCommands::togglePanel(ShellPanel which)
{
    if (QWidget* p = m_window.panel(which))
        p->setVisible(!p->isVisible());
}

// ---- Edit tools -------------------------------------------------------------------------

void EditCommands::setToolSelect()
{
    if (!viewIdle())
        return;
    // Leaves the property panel visible and the sliders as armed as they were; closeProerDialog is
    // the command that also hides and disarms.
    setTool(kToolSelect);
    setPropertyPage(PropertyPage::None);
}

void EditCommands::setGizmoTool(unsigned tool, int axes)
{
    if (!viewIdle())
        return;
    setTool(tool);
    ZelCore::OperateObject* ctl = controller();
    // The tool has changed even with nothing selected; the axes and their highlight are set just
    // when there is a node to carry the gizmo.
    if (ctl && ctl->selection().currentNode()) {
        ctl->setEditorAxis(axes);
        ctl->gizmo().highlight(axes);
    }
}

void EditCommands::setToolMove()
{
    setGizmoTool(kToolMove, kMoveAxes);
}

void EditCommands::setToolRotate()
{
    setGizmoTool(kToolRotate, kRotateAxes);
}

// Must run before setTool, as it compares with the tool still in use. True tells the caller to
// stop: pressing the colour panel tool while 13 is current goes back to tool 1 and closes the
// panel, and the next press selects 13 again. Without a controller the answer is false, so the
// command proceeds as a first press.
bool EditCommands::closeIfToolChosen(unsigned tool)
{
    ZelCore::OperateObject* ctl = controller();
    if (!ctl || ctl->GetEditorTool() != tool)
        return false;
    closeProerDialog();
    return true;
}

void EditCommands::setToolPanel()
{
    // The idle test comes first so that a busy view ends the command before the controller is
    // asked for its tool.
    if (!viewIdle() || closeIfToolChosen(kToolColourPanel))
        return;
    setTool(kToolColourPanel);
    hidePropertyPanel();
    m_window.view()->setLockObject(false);
    // The sliders recolour the picked part while the colour panel is the tool.
    m_state.colourSlidersArmed = true;
}

void EditCommands::setToolSelMaterial()
{
    if (!viewIdle() || closeIfToolChosen(kToolMaterialPick))
        return;
    ZelCore::OperateObject* ctl = controller();
    setTool(kToolMaterialPick);
    setPropertyPage(PropertyPage::Object);
    setPropertiesTitle("材质属性");
    // With nothing picked the tool and the page are already switched, but the panel is not brought
    // up and the object lock is left alone.
    Ogre::Entity* entity = ctl ? ctl->selection().currentEntity() : nullptr;
    if (!entity)
        return;
    // A light is recognised by the name of the picked entity, and that same name is then used to
    // find the light in the scene manager.
    if (isLightName(entity->getName())) {
        setPropertiesTitle("灯光属性");
        Ogre::SceneManager* scene = m_session.engine().getOgreSceneManager();
        // Ogre's getLight throws for an unknown name, so hasLight has to be asked first.
        if (scene && scene->hasLight(entity->getName()))
            m_window.panelContent().showLightProperties(scene->getLight(entity->getName()));
    } else {
        setPropertiesTitle("材质属性");
        // ctl cannot be null here, since the entity came from it.
        m_window.panelContent().buildObjectPage(entity, ctl->selection().currentSubIndex());
    }
    showPropertyPanel(nullptr);
    m_window.view()->setLockObject(false);
}

void EditCommands::closeProerDialog()
{
    if (!viewIdle())
        return;
    setTool(kToolSelect);
    setPropertyPage(PropertyPage::None);
    hidePropertyPanel();
    m_state.colourSlidersArmed = false;
}

// Does the work of closeProerDialog except hiding the panel, which has already been closed when
// this is called.
void EditCommands::resetPropertyPanel()
{
    if (!viewIdle())
        return;
    setPropertyPage(PropertyPage::None);
    setTool(kToolSelect);
    m_state.colourSlidersArmed = false;
}

// ---- Property pages ---------------------------------------------------------------------

void EditCommands::setCameraProperties()
{
    if (!viewIdle())
        return;
    setPropertyPage(PropertyPage::Camera);
    setPropertiesTitle("摄像机设置");
    m_window.panelContent().buildCameraPage(m_session.engine().getOgreCamera());
    m_window.view()->setLockObject(false);
    showPropertyPanel(nullptr);
}

// The tool stays as it is, so a second call builds the page again, where setLightProperties would
// close the panel.
void EditCommands::setScenemanger()
{
    if (!viewIdle())
        return;
    showPropertyPanel("全局设置");
    setPropertyPage(PropertyPage::Scene);
    m_window.panelContent().buildScenePage(m_session.engine().getOgreSceneManager());
}

void EditCommands::setLightProperties()
{
    if (!viewIdle())
        return;
    ZelCore::OperateObject* ctl = controller();
    // Written out instead of using closeIfToolChosen because the object lock is released on both
    // paths. Without a controller there is no tool to compare, so each call opens the page.
    if (!ctl || ctl->GetEditorTool() != kToolSceneProperties) {
        setTool(kToolSceneProperties);
        setPropertyPage(PropertyPage::Scene);
        setPropertiesTitle("全局属性");
        m_window.panelContent().buildScenePage(m_session.engine().getOgreSceneManager());
        showPropertyPanel(nullptr);
    } else {
        closeProerDialog();
    }
    m_window.view()->setLockObject(false);
}

void EditCommands::setProperties()
{
    if (!viewIdle())
        return;
    ZelCore::OperateObject* ctl = controller();
    // With no controller the panel content is given a null entity and sub-index 0.
    m_window.panelContent().showProduct(ctl ? ctl->selection().currentEntity() : nullptr, ctl ? ctl->selection().currentSubIndex() : 0);
}

// ---- Panels -----------------------------------------------------------------------------

void EditCommands::setResources()
{
    if (!viewIdle())
        return;
    m_window.panelContent().scanUserFolders();
    if (QWidget* products = m_window.panel(ShellPanel::ProductPanel))
        products->show();
    closeProerDialog();
}

void EditCommands::addLight()
{
    if (!viewIdle())
        return;
    if (QWidget* lights = m_window.panel(ShellPanel::LightList))
        lights->show();
    m_window.view()->setLockObject(false);
}

void EditCommands::openNetProducts()
{
    if (QWidget* web = m_window.panel(ShellPanel::WebProducts))
        web->show();
    // Runs even when there is no web panel to show.
    m_window.panelContent().openNet();
}

void EditCommands::toggleWebViewer()
{
    togglePanel(ShellPanel::WebProducts);
}

void EditCommands::toggleRecentSkins()
{
    togglePanel(ShellPanel::RecentSkins);
}

void EditCommands::toggleHouseUnitView()
{
    togglePanel(ShellPanel::HouseList);
}

void EditCommands::showPriceList()
{
    if (!viewIdle() || !m_session.engine().getInitScene())
        return;
    QWidget* list = m_window.panel(ShellPanel::ShoppingList);
    if (!list)
        return;
    // The list takes two thirds of the screen each way, fractions cut: 1920 x 1080 gives 1280 x
    // 720.
    const QSize screen = m_window.screenSize();
    m_window.centreOnScreen(list, static_cast<int>(screen.width() / 1.5), static_cast<int>(screen.height() / 1.5));
    m_window.panelContent().requestQuote();
    list->show();
}

void EditCommands::displayHouse()
{
    if (!viewIdle())
        return;
    if (!m_state.houseDock) {
        ZelCore::logError("program error: the editing commands have no house dock");
        return;
    }
    m_state.houseDock->show();
    // Floating has to come before centring: while docked, the main window's layout decides the
    // position and size.
    m_state.houseDock->setFloating(true);
    m_window.centreOnScreen(m_state.houseDock, 500, 320);
}

// ---- Undo and redo ----------------------------------------------------------------------

void EditCommands::undoOperate()
{
    takeUndoStep(false);
}

void EditCommands::redoOperate()
{
    takeUndoStep(true);
}

void EditCommands::takeUndoStep(bool redo)
{
    if (!viewIdle())
        return;
    // An empty result ends here with the pages and status bar untouched; a result whose step has
    // no name still goes on and reports that there was nothing to take.
    const std::optional<UndoStepTaken> taken = Zel::takeUndoStep(m_session, redo);
    if (!taken)
        return;
    // The light list follows a light the step brought back or took away.
    PanelContent& panels = m_window.panelContent();
    if (!taken->lightAdded.isEmpty())
        panels.addLightItem(taken->lightAdded, false, true);
    if (!taken->lightRemoved.isEmpty())
        panels.removeLightItem(taken->lightRemoved);
    undoStepTaken(redo, taken->step);
}

void EditCommands::undoStepTaken(bool redo, const Operate* step)
{
    m_window.panelContent().refreshObjectPage();
    m_window.panelContent().refreshLightPage();
    // An empty name selects the "nothing to undo" or "nothing to redo" text.
    const QString name = undoStepName(step);
    if (redo)
        m_window.showStatus(name.isEmpty() ? tr("没有可恢复的操作") : tr("已恢复：%1").arg(name));
    else
        m_window.showStatus(name.isEmpty() ? tr("没有可撤销的操作") : tr("已撤销：%1").arg(name));
}

QString EditCommands::undoToolTip() const
{
    // A missing controller gives the same text as an empty undo list.
    const ZelCore::OperateObject* ctl = controller();
    const QString step = ctl ? undoStepName(ctl->undoList().nextUndoRecord()) : QString();
    return step.isEmpty() ? tr("撤销动作（没有可撤销的操作）") : tr("撤销动作：%1").arg(step);
}

QString EditCommands::redoToolTip() const
{
    const ZelCore::OperateObject* ctl = controller();
    const QString step = ctl ? undoStepName(ctl->undoList().nextRedoRecord()) : QString();
    return step.isEmpty() ? tr("恢复动作（没有可恢复的操作）") : tr("恢复动作：%1").arg(step);
}

// ---- Material copy ----------------------------------------------------------------------

void EditCommands::startMaterialCopy()
{
    // Sets the mode, the palette and the cursor together; endMaterialCopy takes back all three.
    m_state.paintMode = PaintMode::Pick;
    if (QWidget* palette = m_window.panel(ShellPanel::MaterialCopy))
        palette->show();
    m_window.setCopyCursor(true);
}

void EditCommands::endMaterialCopy()
{
    m_state.paintMode = PaintMode::None;
    m_window.setCopyCursor(false);
    if (QWidget* palette = m_window.panel(ShellPanel::MaterialCopy))
        palette->hide();
}

// ---- Colour sliders ----------------------------------------------------------------------

void EditCommands::passSliderColour(float hue, float saturation, float brightness)
{
    // The armed test is what stops the value changes caused by setColourSliders from recolouring
    // the picked part.
    if (!viewIdle() || !m_state.colourSlidersArmed)
        return;
    if (ZelCore::OperateObject* ctl = controller())
        ctl->recolourPicked(hue, saturation, brightness);
}

// -1 keeps a component; a slider's value / 100 is worked out in double.
void EditCommands::HueValueChanged(int value)
{
    // A slider at 37 passes hue 0.37 with the other two components at -1.
    passSliderColour(static_cast<float>(value / 100.0), -1.0f, -1.0f);
}

void EditCommands::SaturationValueChanged(int value)
{
    passSliderColour(-1.0f, static_cast<float>(value / 100.0), -1.0f);
}

void EditCommands::BrightnessValueChanged(int value)
{
    passSliderColour(-1.0f, -1.0f, static_cast<float>(value / 100.0));
}

void EditCommands::setColourSliders(float hue, float saturation, float brightness)
{
    if (!viewIdle())
        return;
    // The value changes that follow are the sliders catching up, not edits.
    m_state.colourSlidersArmed = false;
    // QSlider reports a changed value from within setValue, so the slots run during this loop and
    // find the sliders disarmed. Were they armed, each would recolour with one component cut to
    // hundredths: 0.5 sets a slider to 50, and 0.255 to 25.
    const float values[] = {hue, saturation, brightness};
    for (int i = 0; i < 3; ++i)
        if (m_sliders[i])
            m_sliders[i]->setValue(static_cast<int>(static_cast<double>(values[i]) * 100.0));
    // The colour is applied once, with its exact values and not those read back from the sliders.
    if (ZelCore::OperateObject* ctl = controller())
        ctl->recolourPicked(hue, saturation, brightness);
    // Arms the sliders even if they were not armed before the call, so the user's next drag edits
    // the picked part.
    m_state.colourSlidersArmed = true;
}

} // namespace Zel
