// The save's half that runs after a frame: the house picture and the skin
// scheme's copy of it, the skins recorded, the picture uploaded and the
// scene file written. The commands only request it (SceneFileCommands).
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "CHouseSkin.h"
#include "HousePicture.h"
#include "HttpUpload.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "PanelContent.h"
#include "SceneFileNames.h"
#include "SceneSession.h"
#include "TiledScreenshot.h"
#include "ZelFileAccess.h"
#include "ZelLogin.h"
#include "EngineLog.h"

#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <utility>

namespace Zel {

namespace {

void logError(const QString& text)
{
    ZelCore::logError(text.toStdString());
}

// Replaces a file whole: the bytes go to a temporary file beside it, which
// takes the file's place only once it is complete.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

bool OgreMainWindow::accountMaySave()
{
    return m_login && m_login->checkUserKind(true);
}

void OgreMainWindow::requestSkinSave(const QString& scenePath, const QString& name, bool accepted)
{
    m_deferred.skinSave = true;
    m_deferred.skinSaveScenePath = scenePath;
    m_deferred.skinSaveName = name;
    m_deferred.skinSaveAccepted = accepted;
    m_deferred.skinSaveNote.clear();
}

void OgreMainWindow::runRequestedSave()
{
    if (m_deferred.skinSave)
        runSkinSave();
}

SaveHouseInfoView* OgreMainWindow::saveHouseDialog() const
{
    return m_parts ? m_parts->saveHouse.get() : nullptr;
}

void OgreMainWindow::runSkinSave()
{
    m_deferred.skinSave = false;
    const QString note = std::exchange(m_deferred.skinSaveNote, QString());
    if (saveSceneWithSkins()) {
        if (SceneSession* s = session())
            s->document().markSaved();
        const QString done = QString::fromUtf8("成功保存当前场景!");
        showInfoMessage(note.isEmpty() ? done : done + QLatin1Char('\n') + note);
    }
    m_deferred.skinSaveScenePath.clear();
    m_deferred.skinSaveName.clear();
    m_deferred.skinSaveAccepted = false;
}

bool OgreMainWindow::saveSceneWithSkins()
{
    const QString scenePath = m_deferred.skinSaveScenePath;
    const QString schemeName = m_deferred.skinSaveName;
    const bool accepted = m_deferred.skinSaveAccepted;
    ZelCore::OgreEditorSystem* e = engine();
    EventHandlingOgreWidget* v = view();
    if (!e || !v)
        return false;
    // What was written is reported; a save that did not write everything
    // leaves the scene needing a save.
    const auto failed = [this](const QString& text) {
        logError(text);
        showErrorMessage(text);
        if (SceneFileCommands* files = sceneFiles())
            files->setSceneOpen(false);
        return false;
    };

    const QString house = QString::fromStdString(e->getCurrentScene());
    if (!isPortableFileName(house))
        return failed(QString::fromUtf8("场景未保存：“%1”不能作为户型文件夹名。").arg(house));
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House/") + house + QLatin1Char('/');
    // With no house open and no file named there is nothing to save: no
    // folder is made for the unsaved scene's name.
    if (!QDir(folder).exists() && scenePath.isEmpty() && e->getFilePath().empty()) {
        logError(QStringLiteral("skin scheme not saved: no house is open"));
        return false;
    }
    // A house folder that went missing is made again.
    if (!QDir().mkpath(folder))
        return failed(QString::fromUtf8("场景未保存：无法创建户型文件夹 %1").arg(folder));
    const QString picture = folder + house + QStringLiteral(".jpg");
    const QString schemePicture = folder + house + QLatin1Char('_') + schemeName + QStringLiteral(".jpg");

    hideToolWindows(true);
    const QImage shot = drawHousePicture(e->getOgreRenderWindow(), session() ? session()->controller() : nullptr);
    hideToolWindows(false);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        if (shot.isNull() || !buffer.open(QIODevice::WriteOnly) || !shot.save(&buffer, "JPG"))
            return failed(QString::fromUtf8("场景未保存：无法读取三维视图的画面。"));
    }
    QString why;
    if (!replaceFile(picture, jpeg, &why) || !replaceFile(schemePicture, jpeg, &why))
        return failed(QString::fromUtf8("场景未保存：无法写入户型图片 %1\n%2").arg(picture, why));

    if (!accepted || schemeName.isEmpty())
        return false;

    ZelCore::CHouseSkin* skins = e->getHouseSkin();
    Ogre::SceneManager* scene = e->getOgreSceneManager();
    ZelCore::OwnedList<ZelCore::FloorWallSkin> records;
    if (skins)
        for (const auto& changed : skins->changedPics())
            if (scene && scene->hasEntity(changed.first))
                skins->entityToSkin(scene->getEntity(changed.first), records);
    ZelCore::logLine("entityToSkined");
    if (SaveHouseInfoView* dialog = saveHouseDialog())
        dialog->setHousePicturePath(schemePicture);
    ZelCore::logLine("writeSkinInfo");
    if (skins)
        skins->writeSkinInfo(schemeName.toStdString().c_str(), std::move(records));
    ZelCore::logLine("createHouseSkinPic");
    // The recent-skins panel lists the house's schemes, the new one included.
    if (skins)
        panelContent().fillSkins(skins->getSkinAlias());
    ZelCore::logLine("saveScene");
    if (HttpUpload* upload = m_ui.httpUpload)
        upload->upload(house + QStringLiteral(".jpg"), picture, QStringLiteral("/home/UpHousePic"), QString(), false);
    else
        ZelCore::logError("program error: the window has no upload window for the house picture");

    if (v->saveSceneFile(scenePath.toStdString(), false))
        return true;
    const ZelCore::ZelFileAccess* loader = e->getSceneLoader();
    const QString target = scenePath.isEmpty() && loader ? QString::fromStdString(loader->records().filePath) : scenePath;
    return failed(QString::fromUtf8("场景未保存：%1\n%2")
                      .arg(target, loader ? QString::fromStdString(loader->lastError()) : QString()));
}

} // namespace Zel
