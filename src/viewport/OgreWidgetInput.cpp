// Keyboard, mouse and drag-and-drop input of the 3D view: which event runs
// which command, and what the key table records for the camera modes.
#include "OgreWidget.h"

#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "PFXSSAO.h"
#include "QtEventHandler.h"
#include "RoundToInt.h"
#include "ViewDrags.h"
#include "ViewHost.h"
#include "ViewPanels.h"
#include "CHouseSkin.h"
#include "ZelFileAccess.h"

#include <IZelEffectManager.h>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zel {

namespace {

// Compares the whole modifier set, so one extra modifier makes it false: Ctrl+Z passes,
// Ctrl+Shift+Z does not. The key handlers use it for the commands that run on release, the wheel
// handler to tell a turn of the selection from a zoom.
bool controlOnly(const QInputEvent* event)
{
    return event->modifiers() == Qt::ControlModifier;
}

// Control, Alt or Meta held with a key: the key is no bare key then.
bool withCommandModifier(const QInputEvent* event)
{
    // Shift is left out on purpose: Shift with a letter still counts as a bare key, and viewKeyFor
    // gets the Shift state separately.
    return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

// keyReleaseEvent asks this so that letting go of a modifier still reaches the bare-release rows
// even when the key is not in bareKeys.
bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// Case-sensitive prefix test that also takes names shorter than five characters: "light3" and
// "light" match, "Light3" and "lig" do not. Deleting and double-clicking rely on this prefix to
// tell lights from other objects.
bool startsWithLight(const std::string& name)
{
    return name.compare(0, 5, "light") == 0;
}

} // namespace

// The result can be null, so callers test it before use.
IZelEffectManager* EventHandlingOgreWidget::effects() const
{
    return engine()->getEffectsManager();
}

// Called after steps that can change what casts a shadow: the end of a move or rotate, a deletion,
// the end of a multi-selection. Does nothing without an effect manager.
void EventHandlingOgreWidget::refreshShadows()
{
    if (IZelEffectManager* fx = effects())
        fx->refreshShadows(0);
}

// Between scenes there is no controller and so no selection to change; the call then does nothing.
void EventHandlingOgreWidget::setMultiSelectOff()
{
    if (ZelCore::OperateObject* ctl = controller())
        ctl->selection().setMultiSelect(false);
}

// While the lock is on, a left press picks nothing new and a hovering mouse starts from the
// current axis instead of none. The cursor changes even when there is no controller to hold the
// lock.
void EventHandlingOgreWidget::setLockObject(bool locked)
{
    if (ZelCore::OperateObject* ctl = controller())
        ctl->setIsLockObject(locked);
    setCursor(locked ? Qt::ClosedHandCursor : Qt::ArrowCursor);
}

// ---- Keys ---------------------------------------------------------------------------

bool EventHandlingOgreWidget::event(QEvent* event)
{
    // A key of the table that the view runs itself stays the view's while
    // it has the keyboard: the window's shortcut of the same key, meant for
    // the rest of the window, does not take it.
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt sends ShortcutOverride as a QKeyEvent, which is what makes this cast valid.
        auto* key = static_cast<QKeyEvent*>(event);
        const KeyRow* row = commandKeyFor(key->key(), key->modifiers());
        if (row && row->viewRuns) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // firing the shortcut. The command itself runs later, in keyPressEvent or
            // keyReleaseEvent, depending on the row's moment.
            event->accept();
            return true;
        }
    }
    // Everything else must go to the base class, which hands paint, mouse and key events to their
    // handlers.
    return OgreWidget::event(event);
}

// Runs on a press for Press rows and on a release for BareRelease rows; only the press looks at
// the result. False lets the key go on to be recorded as held and passed to the active mode, so an
// action returns true only where the mode must not see the key.
bool EventHandlingOgreWidget::runViewKey(const KeyRow& row)
{
    // Null between scenes, so each action that touches the selection tests it first.
    ZelCore::OperateObject* ctl = controller();
    switch (row.does) {
    case KeyAction::Command: host().runCommand(row.command); break;
    case KeyAction::RecordViewPoint: recordViewPoint(); return true;
    case KeyAction::MultiSelect:
        if (ctl)
            ctl->selection().setMultiSelect(true);
        break;
    case KeyAction::ClearSelection:
        // Unlocking comes first and outside the controller test, so the cursor returns to the
        // arrow even between scenes.
        setLockObject(false);
        if (ctl) {
            // -1 means no cell of the colour panel is engaged. mousePressEvent picks objects only
            // at -1, so a cell left set here would keep the next click from selecting anything.
            ctl->gizmo().setColourPanelCell(-1);
            ctl->setEditorAxis(AXIS_NONE);
            ctl->selection().setCurrentEntity(nullptr);
            ctl->selection().setCurrentNode(nullptr);
            ctl->selection().clear();
        }
        break;
    case KeyAction::ToggleGrid: {
        Ogre::SceneManager* scene = engine() ? engine()->getOgreSceneManager() : nullptr;
        // The check is needed because OGRE throws when asked for a scene node that does not exist.
        if (scene && scene->hasSceneNode("GridNode")) {
            Ogre::SceneNode* grid = scene->getSceneNode("GridNode");
            // The first attached object stands for the whole grid: its visibility is read, and the
            // opposite is set on the node with all it carries. An empty node has no object 0 to
            // read and is left alone.
            if (grid->numAttachedObjects() > 0)
                grid->setVisible(!grid->getAttachedObject(0)->isVisible());
        }
        break;
    }
    case KeyAction::ToggleAmbientOcclusion:
        if (PFXSSAO* effect = ssao())
            effect->toggle();
        break;
    case KeyAction::ToggleLightMarkers: toggleLights(); break;
    case KeyAction::ToggleToolWindows:
        // The flag flips before it is read, so it names the state being asked for: from false, the
        // first press gives true and sends HideToolWindows, the second sends ShowToolWindows.
        m_toolWindowsHidden = !m_toolWindowsHidden;
        host().runCommand(m_toolWindowsHidden ? KeyCommand::HideToolWindows : KeyCommand::ShowToolWindows);
        break;
    case KeyAction::NextPolygonMode:
        if (Ogre::Camera* camera = engine() ? engine()->getOgreCamera() : nullptr) {
            // Cycles solid, wireframe, points and back to solid; the default case closes the
            // circle.
            switch (camera->getPolygonMode()) {
            case Ogre::PM_SOLID: camera->setPolygonMode(Ogre::PM_WIREFRAME); break;
            case Ogre::PM_WIREFRAME: camera->setPolygonMode(Ogre::PM_POINTS); break;
            default: camera->setPolygonMode(Ogre::PM_SOLID); break;
            }
        }
        break;
    case KeyAction::FrameSelection:
        if (QtEventHandler* mode = activeView())
            mode->frameSelection();
        break;
    case KeyAction::SeeThrough:
        // Only the node is tested here; makeSeeThrough checks the entity and the sub-entity index
        // itself.
        if (ctl && ctl->selection().currentNode())
            makeSeeThrough();
        break;
    case KeyAction::TrackKeyOrLock:
        // One key with two meanings: during a track recording it adds a key to the track and
        // leaves the lock alone, otherwise it flips the object lock.
        if (m_track.recording)
            addTrackKey();
        else if (ctl)
            setLockObject(!ctl->getIsLockObject());
        break;
    case KeyAction::NextViewPoint: nextViewPoint(); break;
    case KeyAction::FreeView: switchView(0); break;
    case KeyAction::FrontView: switchView(1); break;
    case KeyAction::TopView: switchView(2); break;
    case KeyAction::LeftView: switchView(3); break;
    case KeyAction::MeasureScene:
        // Bounds already known are kept, so repeated presses do not walk the scene's entities
        // again; forgetSceneBounds makes the next press measure anew.
        if (!m_bounds.known())
            fitSceneBounds();
        break;
    case KeyAction::DeleteSelection: deleteSelection(); break;
    case KeyAction::LeaveSuperFullScreen:
        // The command is a toggle, so it is sent only while the mode is on; otherwise this key
        // would switch it on.
        if (host().superFullScreen())
            host().runCommand(KeyCommand::ToggleSuperFullScreen);
        break;
    case KeyAction::EndMultiSelect:
        setMultiSelectOff();
        refreshShadows();
        break;
    // Held down, the camera modes and the mouse read them; the other
    // widgets' own.
    case KeyAction::WalkForward:
    case KeyAction::WalkBack:
    case KeyAction::WalkLeft:
    case KeyAction::WalkRight:
    case KeyAction::Tumble:
    case KeyAction::CloneOwnMaterials:
    case KeyAction::CloneSharedMaterials:
    case KeyAction::ListKeeps:
    case KeyAction::ListDeletes:
    case KeyAction::PlanKeepsViewPlace:
    case KeyAction::PlanDeletes:
    case KeyAction::SkinDeletes:
    case KeyAction::ProductPanelShowHide:
    case KeyAction::PropertySwitches:
    case KeyAction::PropertyEdits:
        break;
    }
    // Reached by every row except RecordViewPoint, so the key still counts as held and the active
    // mode still hears of it.
    return false;
}

// A press passes through four stages: the bookkeeping that keyReleaseEvent later needs, the
// window's commands, the view's own key rows, and last the held-key state with the active mode.
// The bookkeeping comes first because the later stages can return early, and the release must
// still know how the key was pressed.
void EventHandlingOgreWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys pressed while a load or a playing track has the view are dropped, not queued.
    if (isBusy())
        return;
    QtEventHandler* view = activeView();
    if (!view || event->isAutoRepeat()) {
        // The QWidget default ignores the event, so the parent gets it. Auto-repeats go this way
        // too: a key held down acts once and stays recorded as held until its release.
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // Undo, redo and the screenshot run when their key is let go. A press
    // with Control only counts even when Control is let go first.
    if (controlReleaseKeyFor(key))
        m_input.controlKey = controlOnly(event) ? key : 0;
    // Removing matters as much as inserting: an entry left by an earlier press whose release never
    // arrived would otherwise make this Ctrl, Alt or Meta press look bare when it is let go.
    if (withCommandModifier(event))
        m_input.bareKeys.remove(key);
    else
        m_input.bareKeys.insert(key);
    // A command of the window's key table: the host runs it.
    const KeyRow* row = commandKeyFor(key, event->modifiers());
    // A command that runs here ends the key: it is not recorded as held and the camera mode does
    // not see it.
    if (row && row->viewRuns && row->moment == KeyMoment::Press) {
        host().runCommand(row->command);
        return;
    }
    if (const KeyRow* own = viewKeyFor(key, event->modifiers(), KeyMoment::Press, m_input.held(Qt::Key_Shift)))
        if (runViewKey(*own))
            return;
    // walkKeyFor picks the entry, and keyReleaseEvent clears through the same mapping, so press
    // and release meet in one place. updateCamera reads these entries each frame.
    m_input.keys[walkKeyFor(key)] = 1;
    view->keyPressEvent(event);
}

// Works in three steps on the selected sub-entity: clear an effect that stands in the way, give a
// surface without a texture a plain coloured one, then apply the effect and record it with the
// scene loader. The material, technique and pass are fetched again after each call that may
// replace them, since earlier pointers may no longer be the ones in use.
void EventHandlingOgreWidget::makeSeeThrough()
{
    ZelCore::OperateObject* ctl = controller();
    IZelEffectManager* fx = effects();
    ZelCore::ZelFileAccess* loader = engine() ? engine()->getSceneLoader() : nullptr;
    Ogre::Entity* entity = ctl ? ctl->selection().currentEntity() : nullptr;
    // -1 stands for no controller and is turned away by the index test below.
    const int index = ctl ? ctl->selection().currentSubIndex() : -1;
    // The negative test must come before the cast: -1 as unsigned would be a huge number, and the
    // range check then relies on a real index.
    if (!entity || !fx || !loader || index < 0 || static_cast<unsigned>(index) >= entity->getNumSubEntities())
        return;
    Ogre::SubEntity* sub = entity->getSubEntity(static_cast<unsigned>(index));
    Ogre::MaterialPtr material = sub->getMaterial();
    if (!material || material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0)
        return;
    // An effect is taken off first unless its flags contain 0x100; a surface with that bit keeps
    // what it has.
    if (!(fx->getEffectFlags(sub) & 0x100))
        fx->removeEffect(sub);
    // The effects may have replaced the material: take it again.
    material = sub->getMaterial();
    // The technique the sub-entity uses comes first; the material's first one is the fallback.
    Ogre::Technique* technique = sub->getTechnique() ? sub->getTechnique() : material->getTechnique(0);
    if (!technique || technique->getNumPasses() == 0)
        return;
    Ogre::Pass* pass = technique->getPass(0);
    const std::string name = entity->getName();
    bool madeTexture = false;
    if (pass->getNumTextureUnitStates() == 0) {
        Ogre::ColourValue diffuse = pass->getDiffuse();
        // A diffuse colour that is black within rounding on all three channels would give a black
        // texture, so a mid grey replaces it. One channel above epsilon is enough to keep the
        // colour.
        const float eps = std::numeric_limits<float>::epsilon();
        if (std::fabs(diffuse.r) <= eps && std::fabs(diffuse.g) <= eps && std::fabs(diffuse.b) <= eps)
            diffuse = Ogre::ColourValue(0.588f, 0.588f, 0.588f, 1.0f);
        Ogre::Pass* target = material->getTechnique(0)->getPass(0);
        target->createTextureUnitState();
        // Scales a 0 to 1 channel to 16 bits and keeps the upper 8: 1.0 gives 65535 and then 255;
        // the grey 0.588 gives about 38535 and then 150.
        const auto channel = [](float c) { return roundToInt(c * 65535.0f) >> 8; };
        const std::string texture =
            fx->createColourTexture(sub, channel(diffuse.r), channel(diffuse.g), channel(diffuse.b), 1);
        target->getTextureUnitState(0)->setTextureName(texture, Ogre::TEX_TYPE_2D);
        // The arguments follow the order seen in the paste of releaseLeftButton: name, material,
        // index, type, light type, blend, shininess, brightness, anisotropy, coltex and the four
        // colours. This record has type -1, blend 0 and coltex 1, and stores the diffuse colour
        // the texture was made from, which is the grey when the pass was black.
        loader->records().setEffect(name, "", index, -1, -1, 0.0f, pass->getShininess(), 1.0f,
                                    static_cast<int>(pass->getTextureUnitState(0)->getTextureAnisotropy()), 1,
                                    pass->getSelfIllumination(), diffuse, pass->getAmbient(), pass->getSpecular());
        madeTexture = true;
    }
    EffectAttribInfo attributes{};
    // Set before the call to ask for the blend value. The structure starts zeroed, so a blend
    // nobody fills in reads as 0.
    attributes.hasBlend = 1;
    fx->getEffectAttrib(sub, &attributes);
    float blend = attributes.blend;
    // A blend of practically zero counts as none and becomes 0.2; one of 0.6 stays 0.6.
    if (blend <= 1e-7f)
        blend = 0.2f;
    EffectRequest request;
    request.kind = 0x2000;
    request.subEntity = sub;
    fx->applyEffect(&request);
    // Applying the effect may have given the sub-entity another material, so the values recorded
    // below are read from the technique it uses now.
    technique = sub->getTechnique();
    if (!technique || technique->getNumPasses() == 0)
        return;
    pass = technique->getPass(0);
    // A pass without texture units has no anisotropy to read; 1 is recorded for it.
    const int anisotropy = pass->getNumTextureUnitStates() > 0
        ? static_cast<int>(pass->getTextureUnitState(0)->getTextureAnisotropy())
        : 1;
    // Records the see-through look with type 0 and the chosen blend. The coltex argument is 1 when
    // a colour texture was made above and -1 otherwise.
    loader->records().setEffect(name, "", index, 0, 1, blend, pass->getShininess(), 1.0f, anisotropy,
                                madeTexture ? 1 : -1, pass->getSelfIllumination(), pass->getDiffuse(),
                                pass->getAmbient(), pass->getSpecular());
}

void EventHandlingOgreWidget::deleteSelection()
{
    ZelCore::OperateObject* ctl = controller();
    if (!ctl)
        return;
    // The names are copied before anything is removed, because the panels need them both before
    // and after the objects go.
    const std::vector<std::string> names = ctl->getAllSelVector();
    ViewPanels* panels = host().panels();
    if (panels)
        for (const std::string& name : names)
            panels->removeFromPalette(QString::fromStdString(name));
    // Palette entries go before the objects and light list entries after them; without panels the
    // objects are still removed.
    ctl->removeSelectObj(Ogre::StringVector(names.begin(), names.end()));
    if (panels)
        for (const std::string& name : names)
            if (startsWithLight(name))
                panels->deleteLightItem(QString::fromStdString(name));
    refreshShadows();
}

// Handles, in this order: window commands bound to a release, the held-key state, commands pressed
// with Control, and the bare-key actions. The active mode hears of the release on the later paths
// even when no action runs.
void EventHandlingOgreWidget::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The indoor play's and the axis space's keys act even while the view is
    // busy (a playing track is stopped so); the indoor play's key ends there.
    const KeyRow* row = commandKeyFor(key, event->modifiers());
    // Stands ahead of the busy test on purpose: the key that ends a playing track must work while
    // the play keeps the view busy. Commands other than IndoorPlay run here and then go on below
    // like any other release.
    if (row && row->moment == KeyMoment::Release && !event->isAutoRepeat()) {
        host().runCommand(row->command);
        if (row->command == KeyCommand::IndoorPlay)
            return;
    }
    if (isBusy())
        return;
    QtEventHandler* view = activeView();
    if (!view || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Cleared before any command runs, so the key no longer counts as held for the rows and the
    // mode below.
    m_input.keys[walkKeyFor(key)] = 0;
    if (const KeyRow* withControl = controlReleaseKeyFor(key)) {
        // Covers Control being let go first: press Ctrl+Z, release Control, release Z. The last
        // event carries no Control, but controlKey still names Z, so the command runs. It is reset
        // at once so that a later plain Z does not run it again.
        const bool pressedWithControl = m_input.controlKey == key;
        m_input.controlKey = 0;
        if (controlOnly(event) || pressedWithControl) {
            host().runCommand(withControl->command);
            view->keyReleaseEvent(event);
            return;
        }
    }
    // A key pressed with Control, Alt or Meta (or whose press went to a
    // shortcut) never also runs the view's action of the bare key, whichever
    // key is let go first.
    const bool bare = m_input.bareKeys.remove(key) && !withCommandModifier(event);
    // The mode is still told about a key that was not bare, so its own state does not stay on
    // pressed; just the view's action is skipped.
    if (!bare && !isModifierKey(key)) {
        view->keyReleaseEvent(event);
        return;
    }
    // The result is not needed: the mode gets the release in either case.
    if (const KeyRow* own = viewKeyFor(key, event->modifiers(), KeyMoment::BareRelease, m_input.held(Qt::Key_Shift)))
        runViewKey(*own);
    view->keyReleaseEvent(event);
}

// ---- Mouse ----------------------------------------------------------------------------

void EventHandlingOgreWidget::mousePressEvent(QMouseEvent* event)
{
    if (isBusy())
        return;
    QtEventHandler* view = activeView();
    if (!view) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Buttons share the map with the keys. The left and right button values, 1 and 2, lie below
    // Qt's key codes, which start at 0x20 with Space.
    m_input.keys[static_cast<int>(event->button())] = 1;
    ZelCore::OperateObject* ctl = controller();
    if (event->button() == Qt::LeftButton && ctl) {
        const EDITORTOOL tool = ctl->GetEditorTool();
        // An axis engages the gizmo only where the gizmo offers its handles:
        // on the selection of the move and rotate tools. One left from a tool
        // put away or an object dropped meanwhile holds no click from picking.
        const bool onGizmo = ctl->getEditorAxis() != AXIS_NONE && (tool == TOOL_MOVE || tool == TOOL_ROTATE)
                             && ctl->selection().currentNode();
        // Picking is skipped while the selection is locked, a colour panel cell is engaged or a
        // gizmo handle is under the mouse; the press then works on the current selection.
        if (!ctl->getIsLockObject() && ctl->gizmo().colourPanelCell() == -1 && !onGizmo) {
            ctl->setEditorAxis(AXIS_NONE);
            const QPoint at = event->pos();
            // 256 is also the query flag toggleLights gives to the lights it shows. A click that
            // hits nothing empties the current entity and node, so the gizmo block below is passed
            // over.
            if (!ctl->MouseClickPickSubEntity(at.x(), at.y(), 256, true)) {
                ctl->selection().setCurrentEntity(nullptr);
                ctl->selection().setCurrentNode(nullptr);
            }
        }
        // Tests the node after the pick, so an object selected by this very press can be dragged
        // at once. With no handle under the mouse, a move takes the ZX axis pair and a rotation
        // the Y axis.
        if ((tool == TOOL_MOVE || tool == TOOL_ROTATE) && ctl->selection().currentNode()) {
            if (ctl->getEditorAxis() == AXIS_NONE)
                ctl->setEditorAxis(tool == TOOL_MOVE ? AXIS_ZX : AXIS_Y);
            ctl->gizmo().highlight(ctl->getEditorAxis());
            // The drag starts from lastMouse, the position that mouseMoveEvent also hands over as
            // the earlier point.
            ctl->recordInfo(Ogre::Vector2(static_cast<float>(m_input.lastMouse.x()), static_cast<float>(m_input.lastMouse.y())));
            bool cloned = false;
            // Copying happens before the drag begins. If both clone keys are held, the one for own
            // materials wins.
            if (m_input.held(keyOf(KeyAction::CloneOwnMaterials)))
                cloned = ctl->cloner().cloneSelection(true);
            else if (m_input.held(keyOf(KeyAction::CloneSharedMaterials)))
                cloned = ctl->cloner().cloneSelection(false);
            if (cloned) {
                Ogre::SceneManager* scene = engine()->getOgreSceneManager();
                // If the node selected after the copy carries a light's name, the light gets its
                // entry in the panels. If no node is left, the axis is let go, as there is nothing
                // to drag.
                if (Ogre::SceneNode* node = ctl->selection().currentNode()) {
                    ViewPanels* panels = host().panels();
                    if (panels && scene && scene->hasLight(node->getName()))
                        panels->addLightItem(QString::fromStdString(node->getName()), false, true);
                } else {
                    ctl->setEditorAxis(AXIS_NONE);
                }
            }
        }
    }
    // The mode gets the press last, when selection, axis and clone are settled.
    view->mousePressEvent(event);
}

// Ends a left click or drag. What follows depends on the host's paint mode: Pick puts the clicked
// surface in the palette, Paste copies the palette's current surface onto it, None opens the
// matching property page. With nothing selected the property panel is emptied instead.
void EventHandlingOgreWidget::releaseLeftButton()
{
    ZelCore::OperateObject* ctl = controller();
    ViewHost* cmd = &host();
    ViewPanels* panels = cmd->panels();
    if (!ctl || !ctl->selection().currentNode()) {
        if (panels)
            panels->clearProperties();
        return;
    }
    const EDITORTOOL tool = ctl->GetEditorTool();
    if (tool == TOOL_MOVE || tool == TOOL_ROTATE)
        refreshShadows();
    ClickResult clicked = ctl->mousePressLeftBtn();
    // Read after mousePressLeftBtn, so that a selection changed by that call is the one used
    // below.
    Ogre::Entity* entity = ctl->selection().currentEntity();
    const int index = ctl->selection().currentSubIndex();
    ZelCore::ZelFileAccess* loader = engine() ? engine()->getSceneLoader() : nullptr;
    if (!entity || !loader)
        return;
    // Pick and Paste need a real sub-entity and stop without one; the property pages get the index
    // as it stands.
    const bool validIndex = index >= 0 && static_cast<unsigned>(index) < entity->getNumSubEntities();
    switch (cmd->paintMode()) {
    case PaintMode::Pick: {
        if (!validIndex || !panels)
            break;
        // A recorded effect goes to the palette with all its values. A surface without a record
        // gets a small one made from its entity name, index and material name.
        std::vector<ZelCore::ZelEntityEffect*> found = loader->records().findEffects(entity->getName(), index);
        if (!found.empty()) {
            panels->addMaterialToPalette(*found.front());
        } else {
            ZelCore::ZelEntityEffect record;
            record.name = entity->getName();
            record.index = index;
            record.material = entity->getSubEntity(static_cast<unsigned>(index))->getMaterialName();
            panels->addMaterialToPalette(record);
        }
        break;
    }
    case PaintMode::Paste: {
        QString fromName;
        int fromIndex = -1;
        Ogre::SceneManager* scene = engine()->getOgreSceneManager();
        // paletteCurrent fills in the source's name and index, so the entity lookup must stay
        // after it. The source may have left the scene since it was picked, which hasEntity
        // catches.
        if (!validIndex || !panels || !panels->paletteCurrent(fromName, fromIndex) || !scene
            || !scene->hasEntity(fromName.toStdString()))
            break;
        Ogre::Entity* fromEntity = scene->getEntity(fromName.toStdString());
        // The index comes from the palette, so it is checked against the source entity as it is
        // now.
        if (fromIndex < 0 || static_cast<unsigned>(fromIndex) >= fromEntity->getNumSubEntities())
            break;
        Ogre::SubEntity* from = fromEntity->getSubEntity(static_cast<unsigned>(fromIndex));
        Ogre::SubEntity* to = entity->getSubEntity(static_cast<unsigned>(index));
        // A surface pasted onto itself, or onto one that shares its
        // material, keeps what it has.
        if (from == to || from->getMaterialName() == to->getMaterialName())
            break;
        // The last test that can stop the paste: the undo step is begun after it, so a paste that
        // does nothing leaves no empty step.
        IZelEffectManager* fx = effects();
        if (!fx)
            break;
        // The pasted look can be taken back as one step.
        std::unique_ptr<OperateColourPanel> change = ctl->colours().beginMaterialChange(entity->getName(), index);
        EffectAttribInfo attributes{};
        // Set to ask for the texture name and tested again after the call: textureName is read
        // only if the flag still stands.
        attributes.hasTextureName = 1;
        fx->getEffectAttrib(from, &attributes);
        fx->copyEffect(from, to);
        const std::string texture = attributes.hasTextureName ? std::string(attributes.textureName) : std::string();
        if (!texture.empty())
            if (ZelCore::CHouseSkin* skins = engine()->getHouseSkin())
                skins->saveChangePic(entity->getName(), texture, index);
        // The scene's record has to follow the visible change: the source's first record is
        // written again under the target's name and index.
        std::vector<ZelCore::ZelEntityEffect*> records =
            loader->records().findEffects(fromName.toStdString(), fromIndex);
        if (!records.empty()) {
            const ZelCore::ZelEntityEffect& r = *records.front();
            loader->records().setEffect(entity->getName(), r.material, index, r.type, r.lighttype, r.blend,
                                        r.shininess, r.brightness, r.anisotropy, r.coltex, r.emissive, r.diffuse,
                                        r.ambient, r.specular);
        }
        // Closed after both the look and the record have changed, which puts the whole paste
        // inside one step.
        ctl->colours().endMaterialChange(std::move(change));
        break;
    }
    case PaintMode::None:
        if (!panels)
            break;
        // An open property window steers the click: on the Object or Light page an object click
        // turns into a material pick, on an empty page into an object click, and other pages leave
        // it as it was. A click on a light is exempt.
        if (panels->propertiesShown() && clicked != ClickResult::Light) {
            const PropertyPage page = panels->propertiesPage();
            if (page == PropertyPage::Object || page == PropertyPage::Light)
                clicked = ClickResult::MaterialPick;
            else if (page == PropertyPage::None)
                clicked = ClickResult::Object;
        }
        if (clicked == ClickResult::Light) {
            panels->setPropertiesTitle(QString::fromUtf8("灯光属性"));
            Ogre::SceneManager* scene = engine()->getOgreSceneManager();
            // OGRE throws for an unknown light name, hence the test before the lookup.
            if (scene && scene->hasLight(entity->getName()))
                panels->showLightProperties(scene->getLight(entity->getName()));
        } else if (clicked == ClickResult::MaterialPick) {
            panels->setPropertiesTitle(QString::fromUtf8("材质属性"));
            panels->buildObjectPage(entity, index);
        } else if (clicked == ClickResult::Object && panels->productDetailShown()) {
            // Reached only while the product detail is shown; an object click does not open it by
            // itself, unlike a double click.
            panels->showProduct(entity, index);
        }
        break;
    }
}

void EventHandlingOgreWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (isBusy())
        return;
    QtEventHandler* view = activeView();
    if (!view) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Runs before the button's entry is cleared further down and before the mode hears of the
    // release.
    if (event->button() == Qt::LeftButton)
        releaseLeftButton();
    // A right click is the way out of picking and pasting.
    if (event->button() == Qt::RightButton && host().paintMode() != PaintMode::None) {
        host().setPaintMode(PaintMode::None);
        setCursor(Qt::ArrowCursor);
        // An application-wide override cursor hides the widget's own, so setting just the widget's
        // cursor would not show the arrow.
        if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(Qt::ArrowCursor);
        else
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    m_input.keys[static_cast<int>(event->button())] = 0;
    view->mouseReleaseEvent(event);
}

void EventHandlingOgreWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isBusy())
        return;
    QtEventHandler* view = activeView();
    if (!view) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Shift, Alt or Control turns off the view's own reaction; the mode gets the double click all
    // the same.
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier));
    ZelCore::OperateObject* ctl = controller();
    if (event->button() == Qt::LeftButton && plain && ctl && ctl->selection().currentNode()) {
        const std::string name = ctl->selection().currentNode()->getName();
        Ogre::SceneManager* scene = engine()->getOgreSceneManager();
        if (startsWithLight(name)) {
            // The marker entity and the light itself share one name, and both must exist. The
            // double click switches the light, not its marker.
            if (ctl->getIsUpdateShadow() && scene && scene->hasEntity(name) && scene->hasLight(name)) {
                Ogre::Light* light = scene->getLight(name);
                light->setVisible(!light->isVisible());
            }
        } else if (ctl->selection().currentEntity()) {
            if (ViewPanels* panels = host().panels())
                panels->showProduct(ctl->selection().currentEntity(), ctl->selection().currentSubIndex());
        }
    }
    view->mouseDoubleClickEvent(event);
}

void EventHandlingOgreWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (isBusy())
        return;
    QtEventHandler* view = activeView();
    if (!view) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_input.mouse = event->localPos();
    ZelCore::OperateObject* ctl = controller();
    if (ctl) {
        const Ogre::Vector2 now(static_cast<float>(m_input.mouse.x()), static_cast<float>(m_input.mouse.y()));
        // An exact comparison: with a second button held as well, the move is no drag of the
        // selection.
        if (event->buttons() == Qt::LeftButton) {
            // Clears the mark that focusOnNode tests, so that after a drag the object can be
            // framed again without force.
            ctl->setCenterObjectExist(false);
            ctl->mouseMoveLeftBtn(m_frame.seconds, now,
                                  Ogre::Vector2(static_cast<float>(m_input.lastMouse.x()), static_cast<float>(m_input.lastMouse.y())));
        } else if (ctl->GetEditorTool() != TOOL_SELECT && ctl->selection().currentNode()) {
            Ogre::Ray ray;
            if (ctl->GetMouseRay(now, ray)) {
                // Unlocked, each move starts from no axis and takes what the gizmo finds under the
                // ray; locked, it starts from the axis already engaged. The result is stored
                // below, and mousePressEvent reads it to decide whether a click belongs to the
                // gizmo.
                int axis = ctl->getIsLockObject() ? ctl->getEditorAxis() : AXIS_NONE;
                int cell = -1;
                ctl->gizmo().pick(ray, axis, cell);
                ctl->gizmo().setColourPanelCell(cell);
                ctl->gizmo().highlight(axis);
                ctl->setEditorAxis(axis);
            }
        }
    }
    view->mouseMoveEvent(event);
}

void EventHandlingOgreWidget::wheelEvent(QWheelEvent* event)
{
    if (isBusy())
        return;
    QtEventHandler* view = activeView();
    if (!view) {
        QWidget::wheelEvent(event);
        return;
    }
    ZelCore::OperateObject* ctl = controller();
    // With Control and the rotate tool the wheel turns the selection. The turn is kept out of the
    // wheel count, or the camera would zoom as well.
    if (controlOnly(event) && ctl && ctl->GetEditorTool() == TOOL_ROTATE) {
        ctl->mouseWheelBtn(event->angleDelta().y());
    } else {
        // Turns add up until updateCamera compares the count with lastWheel. Only the direction
        // counts there: one notch of 120 and two of 240 within a frame give the same zoom step.
        m_input.wheel += event->angleDelta().y();
        view->wheelEvent(event);
    }
}

void EventHandlingOgreWidget::focusOutEvent(QFocusEvent* event)
{
    OgreWidget::focusOutEvent(event);
    // A busy view keeps its lock and multi-selection when it loses the keyboard.
    if (isBusy())
        return;
    ZelCore::OperateObject* ctl = controller();
    if (!ctl)
        return;
    // Lock and multi-selection are reported to the host before they are cleared below; the other
    // order would always read them as off.
    if (ctl->getIsLockObject())
        host().rememberLock(true);
    if (ctl->selection().multiSelect())
        host().rememberMultiSelect(true);
    ctl->selection().setMultiSelect(false);
    setLockObject(false);
}

// ---- Drag and drop ----------------------------------------------------------------------

void EventHandlingOgreWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Comes first because the placement under a drag reads meshes, and a web page may have left
    // its own context current.
    claimRenderContext();
    if (isBusy() || !activeView())
        return;
    ViewDrags* cmd = host().drags();
    ZelCore::OperateObject* ctl = controller();
    if (!ctl) {
        event->ignore();
        return;
    }
    // A product link dragged from one of the service's pages; links from
    // anywhere else are not taken.
    if (cmd && event->mimeData()->hasUrls() && cmd->dragSource(event->source()) == DragSource::WebPage) {
        // Only the first link counts; with an empty list, value(0) gives an empty URL. A refused
        // link leaves the web pages showing and no drag under way.
        if (!cmd->openProductLink(event->mimeData()->urls().value(0).toString())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        cmd->showWebPages(false);
        ctl->dragEnterObject();
        // dropEvent places the object and brings the pages back only while this flag is set.
        cmd->setWebDragUnderWay(true);
        return;
    }
    // A lock or an axis left from earlier editing must not hold on to the object now being dragged
    // in.
    setLockObject(false);
    ctl->setEditorAxis(AXIS_NONE);
    // For a drag that enters again while one is already under way: no second object is made. The
    // last placed entity flips between shown and hidden, and the event is refused.
    const auto toggleLastPlaced = [&]() {
        Ogre::SceneManager* scene = engine()->getOgreSceneManager();
        const std::string name = ctl->getLastNodeName();
        if (scene && !name.empty() && scene->hasEntity(name)) {
            Ogre::Entity* entity = scene->getEntity(name);
            entity->setVisible(!entity->isVisible());
        }
        event->ignore();
    };
    // Without a window no drag comes from its panels or pages.
    if (!cmd) {
        event->ignore();
        return;
    }
    if (cmd->webDragUnderWay()) {
        toggleLastPlaced();
        return;
    }
    if (cmd->panelDragUnderWay()) {
        toggleLastPlaced();
        return;
    }
    // A product drag hides its panel and sets the flag that dropEvent needs. A light is created
    // right on entering and sets no flag.
    switch (cmd->dragSource(event->source())) {
    case DragSource::ProductPanel:
        cmd->showProductPanel(false);
        ctl->dragEnterObject();
        cmd->setPanelDragUnderWay(true);
        event->acceptProposedAction();
        break;
    case DragSource::LightList:
        ctl->createLight();
        event->acceptProposedAction();
        break;
    default:
        event->ignore();
        break;
    }
}

void EventHandlingOgreWidget::dragMoveEvent(QDragMoveEvent* event)
{
    claimRenderContext();
    ZelCore::OperateObject* ctl = controller();
    if (isBusy() || !activeView() || !ctl)
        return;
    ViewDrags* drags = host().drags();
    if (!drags)
        return;
    const QPoint at = event->pos();
    // Web and panel products move the same way, but a link moves an object only if dragEnterEvent
    // took it as a web drag.
    if ((event->mimeData()->hasUrls() && drags->webDragUnderWay())
        || drags->dragSource(event->source()) == DragSource::ProductPanel)
        ctl->dragMoveObject(at.x(), at.y());
    else if (drags->dragSource(event->source()) == DragSource::LightList)
        ctl->dragMoveLight(at.x(), at.y());
}

// Deliberately leaves the drag's state alone: the flags set on entering last until the drop, which
// is how dragEnterEvent recognises a drag that comes back.
void EventHandlingOgreWidget::dragLeaveEvent(QDragLeaveEvent*)
{
}

void EventHandlingOgreWidget::dropEvent(QDropEvent* event)
{
    claimRenderContext();
    if (isBusy() || !activeView())
        return;
    // The drag began in another widget, so the view takes the keyboard for the keys that follow
    // the drop.
    setFocus();
    ViewDrags* cmd = host().drags();
    ZelCore::OperateObject* ctl = controller();
    if (!ctl || !cmd)
        return;
    if (event->mimeData()->hasUrls()) {
        // Links that dragEnterEvent did not take end here without effect. For the others the pages
        // come back, the object is dropped and the flag is cleared, ready for the next drag.
        if (cmd->webDragUnderWay()) {
            cmd->showWebPages(true);
            ctl->dropObject();
            cmd->setWebDragUnderWay(false);
        }
        return;
    }
    switch (cmd->dragSource(event->source())) {
    case DragSource::ProductPanel:
        // Without the flag no object was made on entering, so there is nothing to drop.
        if (cmd->panelDragUnderWay()) {
            cmd->showProductPanel(true);
            ctl->dropObject();
            cmd->setPanelDragUnderWay(false);
        }
        break;
    case DragSource::LightList: {
        ViewPanels* panels = host().panels();
        // The list entry takes its name from the current node, so it is made while the new light
        // is still selected, ahead of dropLight.
        if (panels && ctl->selection().currentNode())
            panels->addLightItem(QString::fromStdString(ctl->selection().currentNode()->getName()), false, true);
        ctl->dropLight();
        Ogre::SceneManager* scene = engine() ? engine()->getOgreSceneManager() : nullptr;
        // Once a light has been dropped, the scene's "mainlight" is switched off if there is one.
        if (scene && scene->hasLight("mainlight"))
            scene->getLight("mainlight")->setVisible(false);
        break;
    }
    default:
        break;
    }
}

} // namespace Zel
