/*
 * Turns the problems of a scene load into one message for the user. Each file name goes into one
 * of four lists by its kind, and each list with entries becomes a line of its own. House packages
 * are named in full, while mesh lists pass through listed(), which shortens them.
 */
#include "SceneLoadProblemText.h"

#include <QDir>
#include <QStringList>

namespace Zel {

namespace {

// The files named in one line: a long list is cut after the first few,
// with how many more there are (the log has them all).
QString listed(const QStringList& files)
{
    constexpr int shown = 8;
    if (files.size() <= shown)
        return files.join(QString::fromUtf8("、"));
    // The second number is the total, not the rest: ten files give eight names and the number 10.
    return QString::fromUtf8("%1 等 %2 个文件").arg(files.mid(0, shown).join(QString::fromUtf8("、"))).arg(files.size());
}

} // namespace

QString sceneLoadProblemText(const std::vector<ZelCore::SceneLoadProblem>& problems)
{
    QStringList unreadable;
    QStringList missing;
    QStringList missingMeshes;
    QStringList unreadableMeshes;
    for (const ZelCore::SceneLoadProblem& problem : problems) {
        // Stays null for a kind outside the four below, and such a problem is skipped.
        QStringList* list = nullptr;
        switch (problem.kind) {
        case ZelCore::SceneLoadProblem::Kind::UnreadableHousePackage:
            list = &unreadable;
            break;
        case ZelCore::SceneLoadProblem::Kind::MissingHousePackage:
            list = &missing;
            break;
        case ZelCore::SceneLoadProblem::Kind::MissingMesh:
            list = &missingMeshes;
            break;
        case ZelCore::SceneLoadProblem::Kind::UnreadableMesh:
            list = &unreadableMeshes;
            break;
        }
        // Converted before the duplicate check, so that on Windows a/b.mesh and a\b.mesh count as
        // one file.
        const QString file = QDir::toNativeSeparators(QString::fromStdString(problem.file));
        if (list && !list->contains(file))
            *list << file;
    }
    QStringList lines;
    if (!missing.isEmpty())
        lines << QString::fromUtf8("找不到户型文件 %1，房屋模型未能载入。").arg(missing.join(QString::fromUtf8("、")));
    if (!unreadable.isEmpty())
        lines << QString::fromUtf8("户型文件 %1 已损坏或无法读取，房屋模型未能载入。")
                     .arg(unreadable.join(QString::fromUtf8("、")));
    if (!missingMeshes.isEmpty())
        lines << QString::fromUtf8("找不到模型文件 %1，用到它们的物体未能载入。").arg(listed(missingMeshes));
    if (!unreadableMeshes.isEmpty())
        lines << QString::fromUtf8("模型文件 %1 已损坏或无法读取，用到它们的物体未能载入。").arg(listed(unreadableMeshes));
    if (lines.isEmpty())
        return QString();
    // The log sentence follows the last line without a break of its own.
    return lines.join(QLatin1Char('\n')) + QString::fromUtf8("详细原因已写入日志。");
}

} // namespace Zel
