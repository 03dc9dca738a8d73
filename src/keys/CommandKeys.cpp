/*
 * Holds the key bindings in one static table and answers lookups by scanning it from the top.
 * Lookups return pointers into that table, which stay valid because it is built once and not
 * changed afterwards. Where several rows fit, the first one wins, so the order of rows is part of
 * the behaviour. Window rows need their exact modifiers, view rows follow rules of their own in
 * viewKeyFor, and the other scopes go through keyFor, which ignores modifiers.
 */
#include "CommandKeys.h"

namespace Zel {

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// Window rows have KeyAction::Command as their action, so code that gets one must look at the
// command field to learn what to run.
KeyRow command(KeyCommand what, int key, Qt::KeyboardModifiers modifiers, KeyMoment moment, const char* action,
               bool viewRuns)
{
    return {KeyScope::Window, key, modifiers, moment, KeyAction::Command, what, action, viewRuns};
}

// KeyCommand::Resources only fills the field here. It is also a real command, so the command of a
// row means something only when its action is KeyAction::Command.
KeyRow view(int key, KeyMoment moment, KeyAction does, Qt::KeyboardModifiers modifiers = kNone)
{
    return {KeyScope::View, key, modifiers, moment, does, KeyCommand::Resources, nullptr, false};
}

// A view key that runs a window command: its command field is meaningful, but it has no menu
// action, and menuKeyText does not find it.
KeyRow viewCommand(int key, KeyMoment moment, KeyCommand what)
{
    return {KeyScope::View, key, kNone, moment, KeyAction::Command, what, nullptr, false};
}

KeyRow list(int key, KeyAction does)
{
    return {KeyScope::Lists, key, kNone, KeyMoment::Release, does, KeyCommand::Resources, nullptr, false};
}

KeyRow widget(KeyScope scope, int key, KeyMoment moment, KeyAction does)
{
    return {scope, key, kNone, moment, does, KeyCommand::Resources, nullptr, false};
}

} // namespace

const std::vector<KeyRow>& keyTable()
{
    using K = KeyCommand;
    using M = KeyMoment;
    using A = KeyAction;
    // Two orders matter in this list. The Shift row of L must stand before the plain one, or the
    // plain row would catch both. The letter rows for walking must stand before the arrow rows,
    // because keyOf takes the first row of an action and walkKeyFor relies on getting the letter.
    static const std::vector<KeyRow> rows = {
        // ---- The window's commands --------------------------------------------------------------
        command(K::OpenScene, Qt::Key_O, kCtrl, M::Press, "openSceneAction", true),
        command(K::CloseScene, Qt::Key_F4, kCtrl, M::Press, "closeSceneAction", true),
        command(K::Resources, Qt::Key_F3, kCtrl, M::Press, "resourcesAction", false),
        command(K::SaveSkin, Qt::Key_I, kCtrl, M::Press, "saveSkinAction", true),
        command(K::SaveScene, Qt::Key_S, kCtrl, M::Press, "saveSceneAction", true),
        command(K::SaveAsScene, Qt::Key_A, kCtrl, M::Press, "saveAsSceneAction", true),
        command(K::Quit, Qt::Key_Q, kCtrl, M::Press, "quitAction", true),
        command(K::ProductProperties, Qt::Key_M, kCtrl, M::Press, "productPropertiesAction", true),
        command(K::SaveAsModel, Qt::Key_D, kCtrl, M::Press, "saveAsModelAction", true),
        command(K::SaveSingleEffect, Qt::Key_E, kCtrl, M::Press, "saveSingleEffectAction", true),
        command(K::Collision, Qt::Key_K, kCtrl, M::Press, "collisionAction", true),
        command(K::DeleteViewPoints, Qt::Key_Return, kCtrl, M::Press, "deleteViewPointsAction", true),
        command(K::ToolSelect, Qt::Key_S, kAlt, M::Press, "selectAction", true),
        command(K::ToolMove, Qt::Key_Y, kAlt, M::Press, "moveAction", true),
        command(K::ToolRotate, Qt::Key_R, kAlt, M::Press, "rotateAction", true),
        command(K::MaterialProperties, Qt::Key_M, kAlt, M::Press, "materialPropertiesAction", true),
        command(K::GlobalSettings, Qt::Key_I, kAlt, M::Press, "globalSettingsAction", true),
        command(K::ToolPanel, Qt::Key_K, kAlt, M::Press, nullptr, true),
        command(K::LightManager, Qt::Key_G, kAlt, M::Press, "lightManagerAction", true),
        command(K::CameraProperties, Qt::Key_J, kAlt, M::Press, "cameraPropertiesAction", true),
        command(K::Undo, Qt::Key_Z, kCtrl, M::ControlRelease, "undoAction", true),
        command(K::Redo, Qt::Key_Y, kCtrl, M::ControlRelease, "redoAction", true),
        command(K::Screenshot, Qt::Key_T, kCtrl, M::ControlRelease, "printScreenAction", true),
        command(K::AxisSpace, Qt::Key_F5, kNone, M::Release, "axisSpaceAction", true),
        command(K::IndoorPlay, Qt::Key_F1, kNone, M::Release, "indoorPlayAction", true),
        command(K::RecordViewPoint, Qt::Key_Return, kNone, M::Press, "recordViewPointAction", true),
        command(K::RecordTrack, Qt::Key_B, kNone, M::BareRelease, "recordTrackAction", true),

        // ---- The 3D view, going down (any modifiers no command row has with the key) ------------
        view(Qt::Key_Return, M::Press, A::RecordViewPoint),
        view(Qt::Key_Control, M::Press, A::MultiSelect),
        view(Qt::Key_C, M::Press, A::ClearSelection),
        viewCommand(Qt::Key_E, M::Press, K::ToolRotate),
        viewCommand(Qt::Key_Q, M::Press, K::ToolMove),
        view(Qt::Key_G, M::Press, A::ToggleGrid),
        view(Qt::Key_J, M::Press, A::ToggleAmbientOcclusion),
        view(Qt::Key_L, M::Press, A::ToggleLightMarkers, kShift),
        view(Qt::Key_M, M::Press, A::ToggleToolWindows),
        view(Qt::Key_R, M::Press, A::NextPolygonMode),
        viewCommand(Qt::Key_X, M::Press, K::ToggleToolPanel),
        view(Qt::Key_Z, M::Press, A::FrameSelection),

        // ---- The 3D view, let go as a bare key -------------------------------------------------
        view(Qt::Key_F2, M::BareRelease, A::SeeThrough),
        view(Qt::Key_Space, M::BareRelease, A::TrackKeyOrLock),
        view(Qt::Key_N, M::BareRelease, A::NextViewPoint),
        view(Qt::Key_P, M::BareRelease, A::FreeView),
        view(Qt::Key_F, M::BareRelease, A::FrontView),
        view(Qt::Key_T, M::BareRelease, A::TopView),
        view(Qt::Key_L, M::BareRelease, A::MeasureScene, kShift),
        view(Qt::Key_L, M::BareRelease, A::LeftView),
        view(Qt::Key_Delete, M::BareRelease, A::DeleteSelection),
        view(Qt::Key_Escape, M::BareRelease, A::LeaveSuperFullScreen),
        view(Qt::Key_Control, M::BareRelease, A::EndMultiSelect),
        viewCommand(Qt::Key_F3, M::BareRelease, K::ToggleWebViewer),

        // ---- The 3D view, held down ----------------------------------------------------------------
        view(Qt::Key_W, M::Held, A::WalkForward),
        view(Qt::Key_S, M::Held, A::WalkBack),
        view(Qt::Key_A, M::Held, A::WalkLeft),
        view(Qt::Key_D, M::Held, A::WalkRight),
        // The arrow keys walk and turn as the letters do.
        view(Qt::Key_Up, M::Held, A::WalkForward),
        view(Qt::Key_Down, M::Held, A::WalkBack),
        view(Qt::Key_Left, M::Held, A::WalkLeft),
        view(Qt::Key_Right, M::Held, A::WalkRight),
        view(Qt::Key_Alt, M::Held, A::Tumble),
        view(Qt::Key_Shift, M::Held, A::CloneOwnMaterials),
        view(Qt::Key_Alt, M::Held, A::CloneSharedMaterials),

        // ---- The light list's and the scene tree's lists ------------------------------------------
        // F is the 3D view's front view: typed into a list it selects no row.
        list(Qt::Key_F, A::ListKeeps),
        list(Qt::Key_Delete, A::ListDeletes),

        // ---- The plan editor's drawing (going down, no key does anything) ----------------------
        widget(KeyScope::PlanEditor, Qt::Key_K, M::Release, A::PlanKeepsViewPlace),
        widget(KeyScope::PlanEditor, Qt::Key_Delete, M::Release, A::PlanDeletes),

        // ---- The recent skins' list ----------------------------------------------------------------
        widget(KeyScope::RecentSkins, Qt::Key_Delete, M::Release, A::SkinDeletes),

        // ---- The product panel ------------------------------------------------------------------
        widget(KeyScope::ProductPanel, Qt::Key_F3, M::Release, A::ProductPanelShowHide),

        // ---- The property browser's tree -------------------------------------------------------------
        widget(KeyScope::PropertyTree, Qt::Key_Space, M::Press, A::PropertySwitches),
        widget(KeyScope::PropertyTree, Qt::Key_Return, M::Press, A::PropertyEdits),
        widget(KeyScope::PropertyTree, Qt::Key_Enter, M::Press, A::PropertyEdits),
        widget(KeyScope::PropertyTree, Qt::Key_F2, M::Press, A::PropertyEdits),
    };
    return rows;
}

const std::vector<KeyRow>& commandKeys()
{
    // These are copies, so a row's address here differs from the one commandKeyFor returns for the
    // same command; compare the command field, not pointers.
    static const std::vector<KeyRow> rows = [] {
        std::vector<KeyRow> window;
        for (const KeyRow& row : keyTable())
            if (row.scope == KeyScope::Window)
                window.push_back(row);
        return window;
    }();
    return rows;
}

// The moment is not checked, so the caller must read it from the row: Ctrl+Z finds Undo although
// that runs only on release. Modifiers must match as a whole: Ctrl+Shift+S finds nothing.
const KeyRow* commandKeyFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt sets this flag for keys of the numeric keypad; left in, it would make the exact
    // comparison below fail.
    modifiers &= ~Qt::KeypadModifier;
    for (const KeyRow& row : keyTable())
        if (row.scope == KeyScope::Window && row.key == key && row.modifiers == modifiers)
            return &row;
    return nullptr;
}

const KeyRow* controlReleaseKeyFor(int key)
{
    const KeyRow* row = commandKeyFor(key, Qt::ControlModifier);
    // Z gives the Undo row, while O gives nullptr because its Control row acts on the press.
    return row && row->moment == KeyMoment::ControlRelease ? row : nullptr;
}

// The modifiers count only for a press. For a bare release the caller must already have made sure
// that Control, Alt and Meta were not held, because this lookup does not test them.
const KeyRow* viewKeyFor(int key, Qt::KeyboardModifiers modifiers, KeyMoment moment, bool shiftHeld)
{
    // A command row takes the press whatever its own moment is, so Ctrl+Z does not also frame the
    // selection. Plain Return is the window's as well, and the view's Return row is reached only
    // with other modifiers, such as Shift.
    if (moment == KeyMoment::Press && commandKeyFor(key, modifiers))
        return nullptr;
    for (const KeyRow& row : keyTable()) {
        if (row.key != key || row.moment != moment
            || (row.scope != KeyScope::Window && row.scope != KeyScope::View))
            continue;
        // The command rows take part only as a bare key is let go.
        if (row.scope == KeyScope::Window && moment != KeyMoment::BareRelease)
            continue;
        // Letting go of L with Shift held gives MeasureScene. Without Shift that row is skipped
        // and the scan goes on to LeftView.
        if (row.scope == KeyScope::View && (row.modifiers & Qt::ShiftModifier) && !shiftHeld)
            continue;
        return &row;
    }
    return nullptr;
}

const KeyRow* listKeyFor(int key)
{
    return keyFor(KeyScope::Lists, key, KeyMoment::Release);
}

// The first row with this scope, key and moment wins. A key asked for at the wrong moment gives
// nullptr: Delete in the plan editor is found on Release, not on Press.
const KeyRow* keyFor(KeyScope scope, int key, KeyMoment moment)
{
    // Rows of these two scopes depend on modifiers, which this lookup does not take, so it refuses
    // them rather than return a row that may not apply.
    if (scope == KeyScope::Window || scope == KeyScope::View)
        return nullptr;
    for (const KeyRow& row : keyTable())
        if (row.scope == scope && row.key == key && row.moment == moment)
            return &row;
    return nullptr;
}

// Meant for actions that name one deed. KeyAction::Command is shared by several view rows, so
// asking for it just gives the key of the first of them. An action without a row gives
// Qt::Key_unknown.
int keyOf(KeyAction action)
{
    for (const KeyRow& row : keyTable())
        if (row.does == action && row.scope != KeyScope::Window)
            return row.key;
    return Qt::Key_unknown;
}

QKeySequence keySequenceOf(const KeyRow& row)
{
    // Qt keeps modifiers in bits above the key code, so the two combine into one number: Key_O
    // with Control becomes Ctrl+O.
    return QKeySequence(row.key | static_cast<int>(row.modifiers));
}

// Only window rows are searched, so ToggleToolPanel, which has just a view row, gives an empty
// text.
QString menuKeyText(KeyCommand command)
{
    for (const KeyRow& row : commandKeys()) {
        if (row.command != command)
            continue;
        // A menu names the Return key "Enter".
        QString text = keySequenceOf(row).toString(QKeySequence::PortableText);
        // The replacement works in any language because the portable text is not translated.
        // DeleteViewPoints becomes "Ctrl+Enter" and RecordViewPoint "Enter".
        text.replace(QStringLiteral("Return"), QStringLiteral("Enter"));
        return text;
    }
    return QString();
}

// Goes from key to action and back to the first key of that action: Up has the action WalkForward,
// whose first row is W, so the result is W. W itself comes back as W.
int walkKeyFor(int key)
{
    for (const KeyRow& row : keyTable())
        if (row.key == key && row.moment == KeyMoment::Held)
            switch (row.does) {
            case KeyAction::WalkForward:
            case KeyAction::WalkBack:
            case KeyAction::WalkLeft:
            case KeyAction::WalkRight: return keyOf(row.does);
            // Leaves only the switch, and the scan goes on. Alt and Shift are held keys too, but
            // none of their rows walks, so they come back unchanged.
            default: break;
            }
    return key;
}

} // namespace Zel
