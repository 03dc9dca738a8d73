// The merge's house package, waiting with the document until the scene is
// saved, and the save that puts it in place together with the scene file.
#include "SceneDocument.h"

#include "EngineLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Zel {

namespace {

bool renameOver(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = QStringLiteral("%1 → %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Copies a file whole to a name that is not taken yet.
bool copyWhole(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    if (source.copy(to))
        return true;
    *error = QStringLiteral("%1 → %2: %3").arg(from, to, source.errorString());
    return false;
}

} // namespace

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
    const QString base = QFileInfo(m_file).completeBaseName();
    const QString copy =
        stage->filePath((base.isEmpty() ? QFileInfo(package).completeBaseName() : base) + QStringLiteral(".zip"));
    QString why;
    if (!copyWhole(package, copy, &why)) {
        *error = QString::fromUtf8("无法暂存户型包：%1").arg(why);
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

bool SceneDocument::writeSceneWithPackage(const std::string& sceneFile, QString* error)
{
    if (!m_packageWaits)
        return writeSceneFile(sceneFile);
    const QString target = QString::fromStdString(sceneFile.empty() ? m_model.records.filePath : sceneFile);
    if (target.isEmpty())
        return false;
    return installHousePackage(target, error);
}

bool SceneDocument::installHousePackage(const QString& sceneFile, QString* error)
{
    const FileMove move = m_fileMove ? m_fileMove : FileMove(renameOver);
    const QFileInfo scene(sceneFile);
    const QString folder = scene.absolutePath();
    const QString base = scene.completeBaseName();
    const QString extension = scene.suffix().isEmpty() ? QString() : QLatin1Char('.') + scene.suffix();
    const QString housePackage = folder + QLatin1Char('/') + base + QStringLiteral(".zip");
    const QString packageBackup = folder + QLatin1Char('/') + base + QStringLiteral("_bak.zip");
    const QString sceneBackup = folder + QLatin1Char('/') + base + QStringLiteral("_bak") + extension;

    // Both parts are written whole beside their places first (in a folder
    // of their own, under their own names: the scene file names its house
    // package after its own name).
    QTemporaryDir install(folder + QStringLiteral("/.") + base + QStringLiteral("-install-XXXXXX"));
    if (!install.isValid()) {
        *error = QString::fromUtf8("无法在户型文件夹中写入：%1").arg(install.errorString());
        return false;
    }
    const QString newScene = install.filePath(scene.fileName());
    const QString newPackage = install.filePath(base + QStringLiteral(".zip"));
    if (!writeSceneFile(newScene.toStdString()))
        return false;
    if (!copyWhole(m_stagedPackage, newPackage, error))
        return false;

    // What is replaced is kept, each backup written whole before it moves in.
    const bool hadPackage = QFileInfo(housePackage).isFile();
    const struct {
        QString from;
        QString to;
        QString staged;
    } backups[] = {{housePackage, packageBackup, install.filePath(QStringLiteral("package_bak"))},
                   {sceneFile, sceneBackup, install.filePath(QStringLiteral("scene_bak"))}};
    for (const auto& backup : backups)
        if (QFileInfo(backup.from).isFile()
            && (!copyWhole(backup.from, backup.staged, error) || !move(backup.staged, backup.to, error)))
            return false;

    // The pair goes in: the package, then the scene file; the old package
    // comes back when the scene file cannot follow it.
    if (!move(newPackage, housePackage, error))
        return false;
    if (!move(newScene, sceneFile, error)) {
        QString undoError;
        const QString restored = install.filePath(QStringLiteral("restored"));
        const bool undone = hadPackage ? copyWhole(packageBackup, restored, &undoError)
                                             && renameOver(restored, housePackage, &undoError)
                                       : QFile::remove(housePackage);
        if (!undone)
            ZelCore::logError("the house package \"" + housePackage.toStdString()
                              + "\" could not be put back after its scene file failed: " + undoError.toStdString());
        return false;
    }
    // Saved: the house keeps reading its staged copy (the same bytes) until
    // the scene goes; nothing waits any more.
    m_packageWaits = false;
    return true;
}

} // namespace Zel
