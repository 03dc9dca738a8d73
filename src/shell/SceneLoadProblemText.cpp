#include "SceneLoadProblemText.h"

#include <QDir>
#include <QStringList>

namespace Zel {

QString sceneLoadProblemText(const std::vector<ZelCore::SceneLoadProblem>& problems)
{
    QStringList housePackages;
    for (const ZelCore::SceneLoadProblem& problem : problems) {
        switch (problem.kind) {
        case ZelCore::SceneLoadProblem::Kind::UnreadableHousePackage: {
            const QString file = QDir::toNativeSeparators(QString::fromStdString(problem.file));
            if (!housePackages.contains(file))
                housePackages << file;
            break;
        }
        }
    }
    if (housePackages.isEmpty())
        return QString();
    return QString::fromUtf8("户型文件 %1 已损坏或无法读取，房屋模型未能载入。详细原因已写入日志。")
        .arg(housePackages.join(QString::fromUtf8("、")));
}

} // namespace Zel
