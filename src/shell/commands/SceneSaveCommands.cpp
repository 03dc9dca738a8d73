#include "SceneSaveCommands.h"

#include "CHouseSkin.h"
#include "CommandGuards.h"
#include "CommandWindow.h"
#include "MessageBoxes.h"
#include "EngineLog.h"
#include "OgreEditorSystem.h"
#include "SaveHouseInfoView.h"
#include "SceneSession.h"
#include "SceneFileNames.h"
#include "ZelFileAccess.h"
#include "ZelLogView.h"
#include "WorkCopyRecord.h"
#include "ZelSceneText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QTimer>

#include <utility>

namespace Zel {

QString runSkinNameDialog(QWidget* parent, const QStringList& schemes, bool* ok)
{
    return QInputDialog::getItem(parent, QString::fromUtf8("皮肤方案"), QString::fromUtf8("名称 : "), schemes, 0, true,
                                 ok);
}

SceneSaveCommands::SceneSaveCommands(SceneSession& session, CommandWindow& window, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window)
{
}

SceneSaveCommands::~SceneSaveCommands() = default;

QString SceneSaveCommands::timeStampedHouseName() const
{
    return freeLibraryName(m_session.document().houseLibrary(),
                           Zel::timeStampedHouseName(m_window.userName(), QDateTime::currentDateTime()));
}

bool SceneSaveCommands::maySave(const char* command)
{
    return !refuseWhileLoading(m_window, m_session, command) && viewIdle(m_window) && m_window.accountMaySave();
}

namespace {

const char* const kSaved = "成功保存当前场景!";
const char* const kGeneratedHouse = "MyHouse";
// Told by a save while no scene is open.
const char* const kNothingToSave = "未打开任何场景，没有可保存的内容！";
// Told with a save whose work could not be listed on the service.
const char* const kUnlistedNote = "户型已保存在本地，尚未登记为网上作品（%1）。能连接服务器时再保存一次（Ctrl+S），即可登记。";

// Told with a save of a listed work whose picture the service did not take:
// what the user can do about it follows from why.
QString notUpdatedNote(const QString& why, TransferRefusal refusal)
{
    switch (refusal) {
    case TransferRefusal::OthersWork:
        // No save of this user changes it: the house here is a copy.
        return QString::fromUtf8("户型已保存在本地，但网上的这个作品不是你的，你不能更新它（%1）。"
                                 "要把这个户型登记为自己的作品，请用“另存文件”（Ctrl+A）。")
            .arg(why);
    case TransferRefusal::SignedOut:
        return QString::fromUtf8("户型已保存在本地，网上作品尚未更新（%1）。请重新登录后再保存一次（Ctrl+S），即可更新。")
            .arg(why);
    case TransferRefusal::None:
        break;
    }
    return QString::fromUtf8("户型已保存在本地，网上作品尚未更新（%1）。能连接服务器时再保存一次（Ctrl+S），即可更新。")
        .arg(why);
}

// Told with a listed save whose house could not be recorded as the work's
// copy on this computer.
const char* const kNotRecordedNote =
    "户型已保存并登记为网上作品，但没能记入这台电脑的作品记录（%1）：以后在这台电脑上打开这个户型时，"
    "程序认不出它是这个作品，再保存会把它登记为另一个作品。请腾出磁盘空间或改好文件夹的权限后，"
    "在户型列表里用“打开”重新取得这个作品。";

// Told with a save that wrote another user's copy of a work elsewhere.
const char* const kElsewhereNote =
    "打开的户型是这台电脑上另一位用户（%1）的作品的本地副本，它没有改动：保存的是另存出的新户型。";

// Told with a save that kept the house here without listing it.
const char* const kLocalOnlyNote = "户型只保存在本地，没有登记为网上作品。";

QString unlistedNote(const QString& why)
{
    return QString::fromUtf8(kUnlistedNote).arg(why);
}

QString joined(const QString& a, const QString& b)
{
    return a.isEmpty() ? b : b.isEmpty() ? a : a + QLatin1Char('\n') + b;
}

} // namespace

QString SceneSaveCommands::currentSchemeName() const
{
    ZelCore::CHouseSkin* skins = m_session.engine().getHouseSkin();
    const bool changedSkins = skins && !skins->changedPics().empty();
    const std::string current = skins ? skins->getCurrentSkinName() : std::string();
    return changedSkins && !current.empty() ? QString::fromStdString(current) : QStringLiteral("tempSkin");
}

HouseIdentity SceneSaveCommands::libraryHouse(const QString& house, const QString& sceneFileName) const
{
    return HouseIdentity::inLibraryFolder(m_session.document().houseLibrary(), house, sceneFileName);
}

bool SceneSaveCommands::ownListedWork() const
{
    return m_session.document().work().ownedBy(m_window.userName());
}

bool SceneSaveCommands::othersListedWork() const
{
    const ListedWork& work = m_session.document().work();
    return !work.isNull() && !work.ownedBy(m_window.userName());
}

void SceneSaveCommands::houseWritten(const SceneSaveResult& result, const QString& note)
{
    m_window.houseSaved(result.picture, result.schemePicture);
    // A listed work of the user's own: its listing gets the picture just
    // saved, sent for that work; a picture the service did not take is told
    // once its upload has ended (the house itself is saved).
    if (ownListedWork()) {
        const ListedWork work = m_session.document().work();
        // Under the name the service knows the work's picture by: the
        // library finds the work's package by it.
        const QString listedName = work.pictureName.isEmpty() ? result.listedPictureName : work.pictureName;
        m_window.uploadWorkPicture(result.picture, listedName, work,
                                   [work](bool sent, const QString& why, TransferRefusal refusal) {
                                       if (sent)
                                           return;
                                       logLine(QStringLiteral("The picture of the work %1 did not reach the service: %2")
                                                   .arg(work.id, why),
                                               LogWarning);
                                       showInfoMessage(notUpdatedNote(why, refusal));
                                   });
    }
    QString told = QString::fromUtf8(kSaved);
    for (const QString& more : {result.warning, note})
        if (!more.isEmpty())
            told += QLatin1Char('\n') + more;
    showInfoMessage(told);
}

bool SceneSaveCommands::saveInPlace(const QString& note)
{
    const bool saved = saveSkin(false, note);
    m_session.engine().setAddEffect(false);
    return saved;
}

bool SceneSaveCommands::saveSkin(bool ask, const QString& note)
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
        name = currentSchemeName();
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

    // With no house open there is nothing to save: no folder is made for
    // an unsaved scene's name.
    if (m_session.document().house().isNull()) {
        ZelCore::logError("scene not saved: no house is open");
        return false;
    }
    SceneSaveRequest request;
    request.schemeName = name;
    const SceneSaveResult result = m_session.document().save(request);
    if (!result.saved)
        return saveFailed(result.error);
    houseWritten(result, note);
    return true;
}

bool SceneSaveCommands::saveFailed(const QString& why)
{
    // The document logged why; a save that did not write everything leaves
    // the scene needing a save.
    showErrorMessage(why);
    m_state.sceneOpen = false;
    return false;
}

bool SceneSaveCommands::saveSkin(bool ask) { return saveSkin(ask, QString()); }
bool SceneSaveCommands::saveSkin() { return saveSkin(true, QString()); }

SceneSaveCommands::SaveStart SceneSaveCommands::askHouseName(HouseSaveMode mode, const QString& houseName)
{
    SaveHouseInfoView* dialog = m_window.saveHouseDialog();
    if (!dialog) {
        ZelCore::logError("program error: the scene commands have no save-house dialog");
        return SaveStart::NotSaved;
    }
    // A saved work still being listed finishes first.
    if (m_houseSave.active && m_houseSave.registering) {
        logLine(QStringLiteral("A saved house is still being listed on the service: the save is refused until then"),
                LogWarning);
        return SaveStart::NotSaved;
    }
    // A naming left open before is given up for this one.
    m_houseSave = HouseSave();
    m_houseSave.active = true;
    m_houseSave.mode = mode;
    dialog->saveAsMode = mode == HouseSaveMode::SaveAs;
    dialog->generatedHouseMode = mode == HouseSaveMode::Generated;
    // A saved house that is not listed keeps its name: the page is offered
    // for its listing only.
    dialog->houseNamed = mode == HouseSaveMode::InPlace && m_state.sceneOpen;
    dialog->loadAddWorkPage(houseName);
    dialog->show();
    dialog->raise();
    return SaveStart::Naming;
}

SceneSaveCommands::SaveStart SceneSaveCommands::startSceneSave()
{
    if (!maySave("saving the scene"))
        return SaveStart::NotSaved;
    if (m_session.document().records().sceneName.empty()) {
        showInfoMessage(QString::fromUtf8(kNothingToSave));
        return SaveStart::NotSaved;
    }
    // The user's own listed work is saved as itself, whatever opened it; a
    // work of another user becomes a work of this user through the page.
    if (ownListedWork() || (m_state.sceneOpen && !m_state.workUnlisted && !othersListedWork())) {
        if (!saveInPlace())
            return SaveStart::NotSaved;
        m_state.sceneOpen = true;
        return SaveStart::Saved;
    }
    return listOrKeepHere();
}

SceneSaveCommands::SaveStart SceneSaveCommands::startCustomSave()
{
    if (!maySave("saving a designed house"))
        return SaveStart::NotSaved;
    if (m_state.sceneOpen || ownListedWork()) {
        if (ownListedWork() || (!m_state.workUnlisted && !othersListedWork())) {
            if (!saveInPlace())
                return SaveStart::NotSaved;
            m_state.sceneOpen = true;
            return SaveStart::Saved;
        }
        return listOrKeepHere();
    }
    return askHouseName(HouseSaveMode::Generated, timeStampedHouseName());
}

SceneSaveCommands::SaveStart SceneSaveCommands::startSave()
{
    if (const QString owner = othersCopyOwner(); !owner.isEmpty()) {
        // Another user's copy of a work stays as it is: the save writes a
        // new house, as a save as does.
        if (!maySave("saving another user's copy of a work elsewhere"))
            return SaveStart::NotSaved;
        const SaveStart start = askHouseName(HouseSaveMode::SaveAs, timeStampedHouseName());
        if (start == SaveStart::Naming)
            m_houseSave.note = QString::fromUtf8(kElsewhereNote).arg(owner);
        return start;
    }
    return m_session.document().isGeneratedHouse() ? startCustomSave() : startSceneSave();
}

QString SceneSaveCommands::othersCopyOwner() const
{
    const SceneDocument& document = m_session.document();
    if (document.file().isEmpty() || ownListedWork())
        return QString();
    const QVector<ListedWork> others =
        m_session.workRecord().othersWorksIn(QFileInfo(document.file()).absolutePath(), m_window.userName());
    return others.isEmpty() ? QString() : others.first().owner;
}

SceneSaveCommands::SaveStart SceneSaveCommands::listOrKeepHere()
{
    // The record was kept aside as unreadable: the house may be a work it
    // held, and listing it again would make a second work.
    const QString aside = m_session.workRecord().keptAside();
    if (!aside.isEmpty()) {
        switch (m_window.showMessage(listWhileRecordAsideQuestion(aside), 2)) {
        case 0:
            break;
        case 1:
            if (!saveInPlace(QString::fromUtf8(kLocalOnlyNote)))
                return SaveStart::NotSaved;
            m_state.sceneOpen = true;
            m_state.workUnlisted = true;
            return SaveStart::Saved;
        default:
            return SaveStart::NotSaved;
        }
    }
    return askHouseName(HouseSaveMode::InPlace, m_session.document().name());
}

void SceneSaveCommands::saveScene()
{
    startSave();
}

void SceneSaveCommands::saveAsScene()
{
    if (!maySave("saving the scene under a new name"))
        return;
    // A save as writes a new house in a new folder and leaves the house it
    // was opened from as it was, saved before or not. A scene that is no
    // house of its own yet (an import never saved, which lives in the new
    // folder its import made, or a house generated from the plan without a
    // file) is saved as what it is: its first save is that new house.
    const SceneDocument& document = m_session.document();
    if (document.file().isEmpty() || document.naming() == SceneDocument::Naming::Untitled) {
        startSave();
        return;
    }
    askHouseName(HouseSaveMode::SaveAs, timeStampedHouseName());
}

void SceneSaveCommands::saveCustomScene()
{
    // The designed house's save saves a house the plan built; with the plan
    // only drawn (or shown over a house that was opened) there is no house
    // of the plan to save: the open scene is saved as 保存 saves it.
    startSave();
}

bool SceneSaveCommands::saveThen(std::function<void()> then)
{
    const SaveStart start = startSave();
    if (start == SaveStart::Naming)
        m_houseSave.then = std::move(then);
    return start == SaveStart::Saved && !sceneNeedsSaving(m_session.document());
}

SceneSaveResult SceneSaveCommands::writeNamedHouse(HouseSaveMode mode, const QString& house)
{
    SceneDocument& document = m_session.document();
    SceneSaveResult failed;
    if (!isPortableFileName(house)) {
        failed.error = QString::fromUtf8("场景未保存：“%1”不能作为户型文件夹名。").arg(house);
        return failed;
    }
    SceneSaveRequest request;
    request.schemeName = currentSchemeName();
    m_houseSave.madeFolder = false;
    if (mode == HouseSaveMode::InPlace && house == document.name())
        return document.save(request);
    if (mode != HouseSaveMode::Generated || !document.file().isEmpty()) {
        request.target = libraryHouse(house, QFileInfo(document.file()).fileName());
        m_houseSave.madeFolder = !QFileInfo::exists(request.target.folder());
        return document.saveAs(request);
    }
    // A house generated from the plan: its package is written into the new
    // house's folder first, as "MyHouse"; the scene file goes beside it.
    request.target = libraryHouse(house, sceneFileOfHouse(QLatin1String(kGeneratedHouse)));
    const QString folder = request.target.folder();
    const bool madeFolder = !QDir(folder).exists();
    m_houseSave.madeFolder = madeFolder;
    if (!QDir().mkpath(folder)) {
        failed.error = QString::fromUtf8("无法创建户型文件夹：%1").arg(folder);
        return failed;
    }
    const QString package = request.target.packageFile();
    if (!m_window.exportGeneratedHouse(QLatin1String(kGeneratedHouse), package)) {
        if (madeFolder)
            QDir(folder).removeRecursively();
        failed.error = QString::fromUtf8("户型模型导出失败：%1").arg(package);
        return failed;
    }
    const SceneSaveResult result = document.saveAs(request);
    if (!result.saved && madeFolder)
        QDir(folder).removeRecursively();
    return result;
}

void SceneSaveCommands::saveNamedHouse(const QString& house, bool registrationHeld)
{
    SaveHouseInfoView* dialog = m_window.saveHouseDialog();
    if (!m_houseSave.active || m_houseSave.registering) {
        ZelCore::logError("program error: the save-house dialog named a house that no save waits for");
        if (dialog)
            dialog->dropWork();
        return;
    }
    const SceneSaveResult result =
        maySave("saving the named house") ? writeNamedHouse(m_houseSave.mode, house) : SceneSaveResult();
    if (!result.saved) {
        // Nothing is registered for a house that was not saved.
        if (dialog)
            dialog->dropWork();
        if (!result.error.isEmpty())
            saveFailed(result.error);
        endHouseSave(false);
        return;
    }
    m_state.sceneOpen = true;
    m_session.engine().setAddEffect(false);
    if (registrationHeld && dialog) {
        // Saved: now the page registers the work; the success is told once
        // it is listed (or could not be).
        m_houseSave.registering = true;
        m_houseSave.written = result;
        dialog->registerWork();
        return;
    }
    m_state.workUnlisted = true;
    houseWritten(result, joined(m_houseSave.note, unlistedNote(QString::fromUtf8("无法连接服务器"))));
    endHouseSave(true);
}

void SceneSaveCommands::workRegistrationEnded(bool listed, const QString& listedName, const QString& why)
{
    if (!m_houseSave.active || !m_houseSave.registering)
        return;
    const SceneSaveResult result = m_houseSave.written;
    m_state.workUnlisted = !listed;
    if (listed) {
        QString note;
        if (!listedName.isEmpty())
            m_session.document().setListedName(listedName);
        // The work the page added is the open house from now on: its next
        // save saves it in place, and the copy here is recorded as its own.
        SaveHouseInfoView* dialog = m_window.saveHouseDialog();
        const QString id = dialog ? dialog->listedWorkId() : QString();
        if (!id.isEmpty()) {
            // Its picture on the service goes by the name the page was given.
            const ListedWork work{id, m_window.userName(), pictureOfHouse(dialog->pageHouse())};
            m_session.document().setWork(work);
            // The house is the work's copy here, wherever it lies: opened
            // again in any way, it is that work.
            LocalWorkRecord::Entry copy;
            copy.sceneFile = m_session.document().file();
            copy.work = work;
            copy.listedName = m_session.document().listedName();
            copy.madeForWork = m_houseSave.madeFolder;
            const QString notRecorded = recordWorkCopy(m_session.workRecord(), copy);
            if (!notRecorded.isEmpty())
                note = QString::fromUtf8(kNotRecordedNote).arg(notRecorded);
        } else {
            logLine(QStringLiteral("The add-my-work page listed \"%1\" without the work's id; its picture is not sent")
                        .arg(m_session.document().name()),
                    LogWarning);
        }
        houseWritten(result, joined(m_houseSave.note, note));
    } else {
        logLine(QStringLiteral("The saved house \"%1\" is not listed on the service: %2")
                    .arg(m_session.document().name(), why),
                LogWarning);
        houseWritten(result, joined(m_houseSave.note, unlistedNote(why)));
    }
    endHouseSave(true);
}

void SceneSaveCommands::houseNameAbandoned()
{
    if (m_houseSave.active && !m_houseSave.registering)
        endHouseSave(false);
}

void SceneSaveCommands::endHouseSave(bool saved)
{
    std::function<void()> then = std::move(m_houseSave.then);
    m_houseSave = HouseSave();
    emit houseSaveEnded(saved);
    // What the user asked for goes on from the event loop, never from
    // inside the dialog's signal.
    if (saved && then)
        QTimer::singleShot(0, this, std::move(then));
}

void SceneSaveCommands::saveAsModel()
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
    showErrorMessage(QString::fromUtf8("模块保存失败：无法写入 %1。详细原因已写入日志。").arg(path));
}

void SceneSaveCommands::saveSingleEffect()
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
    showErrorMessage(QString::fromUtf8("效果保存失败：有的效果文件无法写入。详细原因已写入日志。"));
}

} // namespace Zel
