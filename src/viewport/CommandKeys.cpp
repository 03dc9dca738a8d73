/*
 * Holds the command shortcuts as one table and answers lookups in it. A key event is matched by
 * key and exact modifiers, and a found row can be turned into a QKeySequence for a menu. The walk
 * key mapping is separate and does not touch the table.
 */
#include "CommandKeys.h"

namespace Zel {

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

} // namespace

const std::vector<CommandKey>& commandKeys()
{
    using K = KeyCommand;
    using M = KeyMoment;
    // Built on the first call and shared from then on, so pointers to its rows stay valid. Keep
    // key and modifiers unique: the lookup returns the first match and a later duplicate would not
    // be reached. The action may be nullptr, as for ToolPanel, so test it before use.
    static const std::vector<CommandKey> rows = {
        {K::OpenScene, Qt::Key_O, kCtrl, M::Press, "openSceneAction", true},
        {K::CloseScene, Qt::Key_F4, kCtrl, M::Press, "closeSceneAction", true},
        {K::Resources, Qt::Key_F3, kCtrl, M::Press, "resourcesAction", false},
        {K::SaveSkin, Qt::Key_I, kCtrl, M::Press, "saveSkinAction", true},
        {K::SaveScene, Qt::Key_S, kCtrl, M::Press, "saveSceneAction", true},
        {K::SaveAsScene, Qt::Key_A, kCtrl, M::Press, "saveAsSceneAction", true},
        {K::Quit, Qt::Key_Q, kCtrl, M::Press, "quitAction", true},
        {K::ProductProperties, Qt::Key_M, kCtrl, M::Press, "productPropertiesAction", true},
        {K::SaveAsModel, Qt::Key_D, kCtrl, M::Press, "saveAsModelAction", true},
        {K::SaveSingleEffect, Qt::Key_E, kCtrl, M::Press, "saveSingleEffectAction", true},
        {K::Collision, Qt::Key_K, kCtrl, M::Press, "collisionAction", true},
        {K::DeleteViewPoints, Qt::Key_Return, kCtrl, M::Press, "deleteViewPointsAction", true},
        {K::ToolSelect, Qt::Key_S, kAlt, M::Press, "selectAction", true},
        {K::ToolMove, Qt::Key_Y, kAlt, M::Press, "moveAction", true},
        {K::ToolRotate, Qt::Key_R, kAlt, M::Press, "rotateAction", true},
        {K::MaterialProperties, Qt::Key_M, kAlt, M::Press, "materialPropertiesAction", true},
        {K::GlobalSettings, Qt::Key_I, kAlt, M::Press, "globalSettingsAction", true},
        {K::ToolPanel, Qt::Key_K, kAlt, M::Press, nullptr, true},
        {K::LightManager, Qt::Key_G, kAlt, M::Press, "lightManagerAction", true},
        {K::CameraProperties, Qt::Key_J, kAlt, M::Press, "cameraPropertiesAction", true},
        {K::Undo, Qt::Key_Z, kCtrl, M::Release, "undoAction", true},
        {K::Redo, Qt::Key_Y, kCtrl, M::Release, "redoAction", true},
        {K::Screenshot, Qt::Key_T, kCtrl, M::Release, "printScreenAction", true},
        {K::AxisSpace, Qt::Key_F5, kNone, M::Release, "axisSpaceAction", true},
        {K::IndoorPlay, Qt::Key_F1, kNone, M::Release, "indoorPlayAction", true},
        {K::RecordViewPoint, Qt::Key_Return, kNone, M::Press, "recordViewPointAction", true},
        {K::RecordTrack, Qt::Key_B, kNone, M::Release, "recordTrackAction", true},
    };
    return rows;
}

const CommandKey* commandKeyFor(int key, Qt::KeyboardModifiers modifiers)
{
    // The rows are compared with the whole modifier set, so the keypad flag has to go first or it
    // would prevent a match.
    modifiers &= ~Qt::KeypadModifier;
    // Control+S finds SaveScene, Control+Shift+S finds nothing.
    for (const CommandKey& row : commandKeys())
        if (row.key == key && row.modifiers == modifiers)
            return &row;
    return nullptr;
}

QKeySequence keySequenceOf(const CommandKey& row)
{
    // Key and modifiers occupy different bits: S is 0x53 and Control 0x04000000, together
    // 0x04000053. The row's press or release moment is not part of the sequence.
    return QKeySequence(row.key | static_cast<int>(row.modifiers));
}

int walkKeyFor(int key)
{
    // Apply this to the press and the release alike; otherwise Up would set W and clear a
    // different key.
    switch (key) {
    case Qt::Key_Up: return Qt::Key_W;
    case Qt::Key_Down: return Qt::Key_S;
    case Qt::Key_Left: return Qt::Key_A;
    case Qt::Key_Right: return Qt::Key_D;
    default: return key;
    }
}

} // namespace Zel
