#include "SceneLoadProblemText.h"

#include <QDir>
#include <QStringList>

namespace Zel {

QString sceneLoadProblemText(const std::vector<ZelCore::SceneLoadProblem>& problems)
{
    QStringList unreadable;
    QStringList missing;
    for (const ZelCore::SceneLoadProblem& problem : problems) {
        QStringList* list = nullptr;
        switch (problem.kind) {
        case ZelCore::SceneLoadProblem::Kind::UnreadableHousePackage:
            list = &unreadable;
            break;
        case ZelCore::SceneLoadProblem::Kind::MissingHousePackage:
            list = &missing;
            break;
        }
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
    if (lines.isEmpty())
        return QString();
    return lines.join(QLatin1Char('\n')) + QString::fromUtf8("详细原因已写入日志。");
}

} // namespace Zel
