// The document's save: picture, skin scheme and scene file, in that order
// of preparing, and committed only when every part is ready.
#include "SceneDocument.h"

#include "CHouseSkin.h"
#include "EngineLog.h"
#include "HouseLeftovers.h"
#include "OgreEditorSystem.h"
#include "ScenePictureView.h"
#include "ZelAtomicFile.h"
#include "ZelFileAccess.h"
#include "WriteFailure.h"

#include <QBuffer>
#include <QImage>
#include <QFile>

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace Zel {

namespace {

// A file written whole beside its place; it takes the place on commit().
// Its temporary file is named to fit the folder also beside a file whose
// own name is as long as a name can be (ZelAtomicFile.h).
std::unique_ptr<ZelCore::AtomicFile> stagedFile(const QString& path, const QByteArray& bytes, QString* error,
                                                int* errorNumber)
{
    auto file = std::make_unique<ZelCore::AtomicFile>(QFile::encodeName(path).toStdString());
    if (file->create() >= 0 && file->write(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        return file;
    *error = QString::fromStdString(file->error());
    *errorNumber = file->errorNumber();
    return nullptr;
}

// "场景未保存：无法写入<what> <path>", why in the user's words when the
// system said (WriteFailure.h), and "。".
QString notWritten(const char* what, const QString& path, int errorNumber)
{
    return QString::fromUtf8("场景未保存：无法写入%1 %2").arg(QString::fromUtf8(what), path)
        + QString::fromStdString(ZelCore::writeFailureNote(errorNumber)) + QString::fromUtf8("。");
}

// The user is told why in Chinese; the system's or the writer's own words,
// when there are any, go to the log with it.
SceneSaveResult failedSave(const QString& why, const QString& detail = QString())
{
    const QString logged = detail.isEmpty() ? why : why + QStringLiteral(" (") + detail + QLatin1Char(')');
    ZelCore::logError(logged.toStdString());
    SceneSaveResult result;
    result.error = why;
    return result;
}

// The skins changed since the scheme was laid, recorded under its name;
// an object the scene could not show keeps the scheme's records of it.
void recordScheme(ZelCore::OgreEditorSystem& engine, const QString& schemeName)
{
    ZelCore::CHouseSkin* skins = engine.getHouseSkin();
    if (!skins)
        return;
    const std::string name = schemeName.toStdString();
    skins->writeSkinInfo(name.c_str(), skins->recordShownSkins(name));
}

} // namespace

SceneSaveResult SceneDocument::save(const SceneSaveRequest& request)
{
    if (!m_engine || !m_engine->getSceneLoader())
        return failedSave(QStringLiteral("program error: the scene document has no engine to save"));
    if (!m_pictureView)
        return failedSave(QStringLiteral("program error: the scene document has no view to draw the house picture"));

    if (m_house.isNull())
        return failedSave(QStringLiteral("program error: the scene document saves a scene that has no file"));
    // A house folder that went missing is made again.
    std::error_code folderError;
    std::filesystem::create_directories(QFile::encodeName(m_house.folder()).toStdString(), folderError);
    if (folderError)
        return failedSave(QString::fromUtf8("场景未保存：无法创建户型文件夹 %1").arg(m_house.folder())
                              + QString::fromStdString(ZelCore::writeFailureNote(folderError.value())),
                          QString::fromStdString(folderError.message()));
    // What an earlier save of this house that was cut short left behind goes.
    removeHouseLeftovers(m_house);
    SceneSaveResult result;
    result.picture = m_house.picture();
    result.schemePicture = m_house.schemePicture(request.schemeName);
    result.listedPictureName = m_house.listedPictureName();

    QByteArray jpeg;
    {
        const QImage shot = m_pictureView->drawHousePicture();
        QBuffer buffer(&jpeg);
        if (shot.isNull() || !buffer.open(QIODevice::WriteOnly) || !shot.save(&buffer, "JPG"))
            return failedSave(QString::fromUtf8("场景未保存：无法读取三维视图的画面。"));
    }
    QString why;
    int errorNumber = 0;
    std::unique_ptr<ZelCore::AtomicFile> picture = stagedFile(result.picture, jpeg, &why, &errorNumber);
    std::unique_ptr<ZelCore::AtomicFile> schemePicture =
        picture ? stagedFile(result.schemePicture, jpeg, &why, &errorNumber) : nullptr;
    if (!picture || !schemePicture)
        return failedSave(notWritten("户型图片", result.picture, errorNumber), why);

    recordScheme(*m_engine, request.schemeName);
    // A house package a merge left waiting goes in with the scene file.
    QString installError;
    if (!writeSceneWithPackage(file().toStdString(), &installError, &errorNumber))
        return failedSave(notWritten("场景文件", file(), errorNumber),
                          installError.isEmpty() ? lastWriteError() : installError);
    // The scene file is written: the pictures take their places.
    for (ZelCore::AtomicFile* staged : {picture.get(), schemePicture.get()})
        if (!staged->commit())
            return failedSave(notWritten("户型图片", QFile::decodeName(QByteArray::fromStdString(staged->target())),
                                         staged->errorNumber()),
                              QString::fromStdString(staged->error()));
    result.saved = true;
    markSaved();
    return result;
}

bool SceneDocument::writeSceneFile(const std::string& path)
{
    ZelCore::ZelFileAccess* file = m_engine ? m_engine->getSceneLoader() : nullptr;
    if (!file)
        return false;
    const std::string target = path.empty() ? m_model.records.filePath : path;
    if (target.empty())
        return false;
    return file->writeXmlFile(target.c_str());
}

bool SceneDocument::writeModelFile(const std::string& path)
{
    ZelCore::ZelFileAccess* file = m_engine ? m_engine->getSceneLoader() : nullptr;
    return file && !path.empty() && file->writeModelFile(path.c_str());
}

QString SceneDocument::lastWriteError() const
{
    const ZelCore::ZelFileAccess* file = m_engine ? m_engine->getSceneLoader() : nullptr;
    return file ? QString::fromStdString(file->lastError()) : QString();
}

int SceneDocument::lastWriteErrorNumber() const
{
    const ZelCore::ZelFileAccess* file = m_engine ? m_engine->getSceneLoader() : nullptr;
    return file ? file->lastWriteErrorNumber() : 0;
}

} // namespace Zel
