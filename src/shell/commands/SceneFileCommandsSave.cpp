// The save commands: save the open house (through the save-house dialog,
// or in place once it is a saved house), save it under a new name, save a
// house generated from the plan, save the skin scheme, save the selection as
// a module file and the selection's effects. A save runs one way down: the
// command checks and names, the scene's document writes (asking the 3D view
// for the house picture), the window publishes the saved picture.
#include "SceneFileCommands.h"

#include "CHouseSkin.h"
#include "CommandGuards.h"
#include "CommandWindow.h"
#include "MessageBoxes.h"
#include "EngineLog.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "SaveHouseInfoView.h"
#include "SceneSession.h"
#include "SceneFileNames.h"
#include "ZelFileAccess.h"
#include "ZelLogView.h"
#include "ZelSceneText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QInputDialog>

namespace Zel {

QString runSkinNameDialog(QWidget* parent, const QStringList& schemes, bool* ok)
{
    return QInputDialog::getItem(parent, QString::fromUtf8("皮肤方案"), QString::fromUtf8("名称 : "), schemes, 0, true,
                                 ok);
}

QString SceneFileCommands::timeStampedHouseName() const
{
    return m_window.userName() + QLatin1Char('_')
           + QDateTime::currentDateTime().toString(QStringLiteral("MMddhhmmss"));
}

bool SceneFileCommands::maySave(const char* command)
{
    return !refuseWhileLoading(command) && viewIdle(m_window) && m_window.accountMaySave();
}

bool SceneFileCommands::showSaveHouse(const QString& houseName)
{
    SaveHouseInfoView* dialog = m_window.saveHouseDialog();
    if (!dialog) {
        ZelCore::logError("program error: the scene commands have no save-house dialog");
        return false;
    }
    dialog->loadAddWorkPage(houseName);
    dialog->show();
    dialog->raise();
    return true;
}

void SceneFileCommands::saveInPlace()
{
    saveSkin(false, QString());
    m_state.skinOnlyChange = false;
    m_session.engine().setAddEffect(false);
}

bool SceneFileCommands::saveSkin(bool ask, QString scenePath, const QString& note)
{
    if (!maySave("saving the skin scheme"))
        return false;
    ZelCore::OgreEditorSystem& engine = m_session.engine();
    ZelCore::CHouseSkin* skins = engine.getHouseSkin();
    const bool changedSkins = skins && !skins->changedPics().empty();
    QStringList schemes;
    if (changedSkins)
        for (const std::string& alias : skins->getSkinAlias())
            schemes << QString::fromStdString(alias);
    QString name;
    bool accepted = false;
    if (ask) {
        name = skinNameDialog ? skinNameDialog(m_window.dialogParent(), schemes, &accepted) : QString();
    } else {
        const std::string current = skins ? skins->getCurrentSkinName() : std::string();
        name = changedSkins && !current.empty() ? QString::fromStdString(current) : QStringLiteral("tempSkin");
        accepted = true;
    }
    // A cancelled name saves nothing.
    if (!accepted || name.isEmpty())
        return false;
    // The name becomes a picture's file name and a field of the scheme
    // record: a name that cannot be either is refused, never cut.
    if (!isPortableFileName(name)) {
        showErrorMessage(QString::fromUtf8("皮肤方案名称“%1”不能作为文件名。").arg(name));
        return false;
    }
    if (!ZelCore::nameFits(name.toStdString(), ZelCore::kShortNameStored)) {
        showErrorMessage(QString::fromUtf8("皮肤方案名称“%1”太长（最多%2个字节）。")
                             .arg(name)
                             .arg(ZelCore::kShortNameStored - 1));
        return false;
    }

    const QString house = QString::fromStdString(engine.getCurrentScene());
    if (!isPortableFileName(house))
        return saveFailed(QString::fromUtf8("场景未保存：“%1”不能作为户型文件夹名。").arg(house));
    SceneSaveRequest request;
    request.house = house;
    request.houseFolder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/Module/House/") + house + QLatin1Char('/');
    request.sceneFile = scenePath;
    request.schemeName = name;
    // With no house open and no file named there is nothing to save: no
    // folder is made for the unsaved scene's name.
    if (!QDir(request.houseFolder).exists() && scenePath.isEmpty() && engine.getFilePath().empty()) {
        ZelCore::logError("scene not saved: no house is open");
        return false;
    }
    const SceneSaveResult result = m_session.document().save(request);
    if (!result.saved)
        return saveFailed(result.error);
    m_window.houseSaved(result.picture, result.schemePicture);
    const QString done = QString::fromUtf8("成功保存当前场景!");
    showInfoMessage(note.isEmpty() ? done : done + QLatin1Char('\n') + note);
    return true;
}

bool SceneFileCommands::saveFailed(const QString& why)
{
    // The document logged why; a save that did not write everything leaves
    // the scene needing a save.
    showErrorMessage(why);
    setSceneOpen(false);
    return false;
}

bool SceneFileCommands::saveSkin(bool ask, QString scenePath) { return saveSkin(ask, scenePath, QString()); }
bool SceneFileCommands::saveSkin(bool ask) { return saveSkin(ask, QString()); }
bool SceneFileCommands::saveSkin() { return saveSkin(true, QString()); }

void SceneFileCommands::saveScene(bool)
{
    if (!maySave("saving the scene"))
        return;
    if (m_session.document().records().sceneName.empty())
        return;
    if (m_state.sceneOpen) {
        saveInPlace();
        return;
    }
    if (SaveHouseInfoView* dialog = m_window.saveHouseDialog())
        dialog->saveAsMode = false;
    showSaveHouse(QString::fromStdString(m_session.engine().getCurrentScene()));
}

void SceneFileCommands::saveScene() { saveScene(true); }

void SceneFileCommands::saveAsScene()
{
    if (!maySave("saving the scene under a new name"))
        return;
    if (!m_session.document().records().filePath.empty() && !m_state.sceneOpen) {
        saveScene(true);
        return;
    }
    if (SaveHouseInfoView* dialog = m_window.saveHouseDialog())
        dialog->saveAsMode = true;
    showSaveHouse(timeStampedHouseName());
}

void SceneFileCommands::saveCustomScene()
{
    if (!maySave("saving a designed house"))
        return;
    if (m_state.sceneOpen) {
        saveInPlace();
        return;
    }
    SaveHouseInfoView* dialog = m_window.saveHouseDialog();
    if (!dialog) {
        ZelCore::logError("program error: the scene commands have no save-house dialog");
        return;
    }
    const QString name = timeStampedHouseName();
    dialog->generatedHouseMode = true;
    dialog->loadAddWorkPage(name);
    m_session.engine().setCurrentScene(name.toStdString());
    dialog->show();
    dialog->raise();
}

void SceneFileCommands::saveAsModel()
{
    if (!maySave("saving a group module"))
        return;
    const QString path = saveFileDialog ? saveFileDialog(m_window.dialogParent(), QString::fromUtf8("模块保存"),
                                                         QStringLiteral("."), QString::fromUtf8("模块文件 (*.osm)"))
                                        : QString();
    if (path.isEmpty())
        return;
    if (m_session.document().writeModelFile(path.toStdString())) {
        showInfoMessage(QString::fromUtf8("模块保存成功!"));
        return;
    }
    // A module that could not be written is reported; a file that was
    // there stays as it was.
    const QString why = m_session.document().lastWriteError();
    logLine(QStringLiteral("The module \"%1\" was not saved: %2").arg(path, why), LogCritical);
    showErrorMessage(QString::fromUtf8("模块保存失败：%1\n%2").arg(path, why));
}

void SceneFileCommands::saveSingleEffect()
{
    if (!maySave("saving a model's effect"))
        return;
    ZelCore::ZelFileAccess* loader = m_session.engine().getSceneLoader();
    if (!loader)
        return;
    if (loader->writeXmlEffect()) {
        showInfoMessage(QString::fromUtf8("效果保存成功!"));
        return;
    }
    // Nothing selected: nothing to say. Otherwise a package was not written.
    if (m_session.document().model().selectedNames.empty())
        return;
    const QString why = QString::fromStdString(loader->lastError());
    logLine(QStringLiteral("The effect files were not all saved: %1").arg(why), LogCritical);
    showErrorMessage(QString::fromUtf8("效果保存失败：%1").arg(why));
}

} // namespace Zel
