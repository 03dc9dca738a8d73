/*
 * Maps the box's result to an answer; anything but 0 or 1 cancels, so no unexpected value discards
 * the scene.
 */
#include "QuitQuestion.h"

#include "MessageBoxes.h"

namespace Zel {

QuitAnswer askSaveBeforeQuit(QWidget* parent)
{
    switch (askSaveDiscardCancel(parent, QString::fromUtf8("当前场景未保存！需要保存吗？"))) {
    case 0:
        return QuitAnswer::Save;
    case 1:
        return QuitAnswer::Discard;
    default:
        return QuitAnswer::Cancel;
    }
}

} // namespace Zel
