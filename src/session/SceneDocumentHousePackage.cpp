// The merge's house package, waiting with the document until the scene is
// saved, and the save that puts it in place together with the scene file.
#include "SceneDocument.h"

#include "HousePairInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Zel {

void SceneDocument::setFileMove(FileMove move)
{
    m_fileMove = std::move(move);
}

bool SceneDocument::stageHousePackage(const QString& package, QString* error)
{
    auto stage = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tirnavel-house-XXXXXX"));
    if (!stage->isValid()) {
        *error = QString::fromUtf8("无法创建临时文件夹：%1").arg(stage->errorString());
        return false;
    }
    // The copy has the house package's own name: the house's resource group
    // reads it under that name.
    const QString copy = stage->filePath(m_house.isNull() ? QFileInfo(package).fileName() : m_house.packageName());
    QFile source(package);
    if (!source.copy(copy)) {
        *error = QString::fromUtf8("无法暂存户型包：%1 → %2: %3").arg(package, copy, source.errorString());
        return false;
    }
    m_stage = std::move(stage);
    m_stagedPackage = copy;
    m_packageWaits = true;
    return true;
}

void SceneDocument::dropStagedPackage()
{
    m_stage.reset();
    m_stagedPackage.clear();
    m_packageWaits = false;
}

bool SceneDocument::writeSceneWithPackage(const std::string& sceneFile, QString* error, int* errorNumber)
{
    *errorNumber = 0;
    if (!m_packageWaits) {
        if (writeSceneFile(sceneFile))
            return true;
        *errorNumber = lastWriteErrorNumber();
        return false;
    }
    const QString target = QString::fromStdString(sceneFile.empty() ? m_model.records.filePath : sceneFile);
    if (target.isEmpty())
        return false;
    return installHousePackage(target, error, errorNumber);
}

bool SceneDocument::installHousePackage(const QString& sceneFile, QString* error, int* errorNumber)
{
    const HousePair pair{sceneFile, m_stagedPackage, [this](const QString& path, QString* why, int* number) {
                             if (writeSceneFile(path.toStdString()))
                                 return true;
                             *why = lastWriteError();
                             *number = lastWriteErrorNumber();
                             return false;
                         }};
    if (!installHousePair(pair, m_fileMove, error, errorNumber))
        return false;
    // Saved: the house keeps reading its staged copy (the same bytes) until
    // the scene goes; nothing waits any more.
    m_packageWaits = false;
    return true;
}

} // namespace Zel
