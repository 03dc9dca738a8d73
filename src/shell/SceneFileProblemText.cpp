/*
 * Maps each kind of scene-file problem to a fixed Chinese sentence and adds a pointer to the log.
 * It holds no state, and the caller must have logged the details the added sentence speaks of.
 */
#include "SceneFileProblemText.h"

namespace Zel {

QString sceneFileProblemText(ZelCore::SceneFileProblem problem)
{
    using ZelCore::SceneFileProblem;
    // This general sentence stays for None and for a value outside the enum, so the result is
    // never empty.
    const char* text = "文件无法读取。";
    switch (problem) {
    case SceneFileProblem::Missing:
        text = "文件不存在。";
        break;
    case SceneFileProblem::NotAFile:
        text = "这不是一个文件（可能是文件夹）。";
        break;
    case SceneFileProblem::Unreadable:
        text = "没有读取这个文件的权限，或读取时出错。";
        break;
    case SceneFileProblem::TooLarge:
        text = "文件太大，不是场景文件。";
        break;
    case SceneFileProblem::Damaged:
        text = "文件已损坏，或不是文本格式的场景文件。";
        break;
    case SceneFileProblem::Refused:
        text = "场景文件的内容有误，无法读取。";
        break;
    case SceneFileProblem::NotAScene:
        text = "这不是场景文件。";
        break;
    case SceneFileProblem::BadName:
        text = "文件名不能作为场景名称，请给文件改名后再打开。";
        break;
    case SceneFileProblem::MergeFile:
        text = "这是用于合并的户型文件，不能直接打开。请先打开要更新户型的场景，再用“文件 → 合并场景”把它合并进去。";
        break;
    case SceneFileProblem::None:
        break;
    }
    return QString::fromUtf8(text) + QString::fromUtf8("详细原因已写入日志。");
}

} // namespace Zel
