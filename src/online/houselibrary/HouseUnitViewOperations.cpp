// The house operations the page's commands run: the houses of the library
// are folders of "Module/House/" below the program folder, travelling to
// and from the service as zip packages of their files. A name or id taken
// from a page goes into a path only when it is one plain name.
#include "HouseUnitView.h"

#include "HouseFolderPacker.h"
#include "HouseLibraryHost.h"
#include "HouseSceneFile.h"
#include "PlainFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <filesystem>
#include <system_error>
#include <utility>

namespace Zel {

namespace {

const QString kHouseFolder = QStringLiteral("/Module/House/");

// The scene file of the house `house` in a folder on disk, by the program's
// one rule (ZelPlatform::houseSceneFileIn); empty when there is none.
QString sceneFileIn(const QString& folder, const QString& house)
{
    return QString::fromStdString(
        ZelPlatform::houseSceneFileIn(QFile::encodeName(folder).toStdString(), house.toStdString()));
}

} // namespace

QString HouseUnitView::houseFolder(const QString& name) const
{
    return m_host.programFolder() + kHouseFolder + name;
}

bool HouseUnitView::acceptName(const QString& what, const QString& name) const
{
    if (ZelPlatform::isPlainFileName(name.toStdString()))
        return true;
    m_host.logLine(QStringLiteral("The house list asked for a %1 that is not a plain name (%2 characters); nothing done")
                       .arg(what)
                       .arg(name.size()));
    return false;
}

bool HouseUnitView::passSaveQuestion(std::function<void()> retry)
{
    if (!m_host.sceneFileLoaded() || m_host.sceneOpen())
        return true;
    // The dialog may be gone by the time a house named first is saved.
    QPointer<HouseUnitView> self(this);
    return m_host.askSaveAndReset([self, retry = std::move(retry)] {
        if (self)
            retry();
    });
}

void HouseUnitView::openListedHouse(const QString& url)
{
    const ListedHouse listed = parseListedHouse(url);
    if (!listed.fileName.contains(QLatin1String(".zip"))) {
        m_host.reportError(QStringLiteral("该户型文件链接地址无效！"));
        return;
    }
    if (!acceptName(QStringLiteral("package name"), listed.fileName) || !acceptName(QStringLiteral("house id"), listed.houseId))
        return;
    if (url == m_state.lastOpenedUrl) {
        if (stillOpening(listed)) {
            m_host.inform(QStringLiteral("该户型已经加载！"));
            return;
        }
        // Its fetch ended without it, or the house it brought has closed.
        m_state.lastOpenedUrl.clear();
    }
    if (!passSaveQuestion([this, url] { openListedHouse(url); }))
        return;
    // The address is remembered only once the house is on its way.
    if (downloadHouse(listed.fileName, listed.houseId, listed.sceneName)) {
        m_state.lastOpenedUrl = url;
        m_state.houseFileName = listed.fileName;
    }
}

bool HouseUnitView::stillOpening(const ListedHouse& work) const
{
    return m_host.houseFetchUnderWay() || isOpenHouse(houseOfPackage(work.fileName), work.houseId);
}

bool HouseUnitView::isOpenHouse(const QString& houseName, const QString& houseId) const
{
    // The house's own folder is open, or the copy the library opened of
    // this work (a fetched copy lives in a folder named for the copy).
    const QString current = m_host.currentSceneName();
    if (!current.isEmpty() && current == houseName)
        return true;
    return !houseId.isEmpty() && m_host.openWork().houseId == houseId;
}

bool HouseUnitView::downloadHouse(const QString& fileName, const QString& houseId, const QString& sceneName)
{
    if (!ZelPlatform::isPlainFileName(fileName.toStdString()) || !ZelPlatform::isPlainFileName(houseId.toStdString()))
        return false;
    const QString address = m_host.serverUrl() + QStringLiteral("UploadFiles/Pic/file/") + addressValue(houseId)
        + QLatin1Char('/') + addressValue(fileName);
    const QString stem = houseOfPackage(fileName);
    const QString owner = stem.section(QLatin1Char('_'), 0, 0);
    // The copy of this work on this machine: the folder recorded for it,
    // else (a copy from before works were recorded) the folder named after
    // a package of the user's own.
    QString copy = m_host.workFolder(houseId);
    if (copy.isEmpty() && !stem.isEmpty() && owner == m_host.userName())
        copy = stem;
    const QString folder = copy.isEmpty() ? QString() : houseFolder(copy);
    if (!copy.isEmpty() && QFileInfo(folder).isDir()) {
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        switch (m_host.ask(QStringLiteral("该户型文件已经存在，是否覆盖？"), 2)) {
        case 0:
            for (const QString& file : files)
                m_host.removeLocalRes(file);
            break;
        case 1: {
            const QString scene = sceneFileIn(folder, stem);
            if (scene.isEmpty()) {
                m_host.inform(QStringLiteral("该户型文件损坏，请重新下载！"));
                return false;
            }
            m_host.setSceneOpen(true);
            if (!sceneName.isNull())
                m_host.setSceneName(sceneName);
            m_host.openingWork({fileName, houseId, sceneName});
            m_host.onSceneOpened(folder + QLatin1Char('/') + scene, copy);
            return true;
        }
        default:
            return false;
        }
    }
    if (!sceneName.isNull())
        m_host.setSceneName(sceneName);
    m_host.setSceneOpen(false);
    m_host.setHouseDownload(true);
    m_state.fetching = {fileName, houseId, sceneName};
    m_host.openingWork(m_state.fetching);
    // Fetched again, the work goes into the folder of its copy here.
    m_host.queueHouseDownload(address, copy);
    return true;
}

void HouseUnitView::openLocalHouse()
{
    if (!acceptName(QStringLiteral("house name"), m_state.houseName))
        return;
    const State asked = m_state;
    if (!passSaveQuestion([this, asked] {
            m_state.houseName = asked.houseName;
            m_state.houseId = asked.houseId;
            m_state.displayName = asked.displayName;
            openLocalHouse();
        }))
        return;
    m_host.setSceneOpen(true);
    hide();
    m_host.setSceneName(m_state.displayName);
    const QString copy = localFolderOf(m_state.houseId, m_state.houseName);
    const QString folder = houseFolder(copy);
    const ListedHouse work{m_state.houseName + QStringLiteral(".zip"), m_state.houseId, m_state.displayName};
    const QString scene = sceneFileIn(folder, m_state.houseName);
    if (!scene.isEmpty()) {
        m_host.openingWork(work);
        m_host.openLocalScene(folder + QLatin1Char('/') + scene, copy, m_state.displayName);
        return;
    }
    if (m_host.ask(QStringLiteral("该户型文件不存在，是否重新下载？"), 1) == 0 && acceptName(QStringLiteral("house id"), m_state.houseId)) {
        QDir().mkpath(folder);
        m_host.setHouseDownload(true);
        m_state.fetching = work;
        m_host.openingWork(work);
        m_host.queueHouseDownload(m_host.serverUrl() + QStringLiteral("UploadFiles/Pic/file/") + addressValue(m_state.houseId)
                                      + QLatin1Char('/') + addressValue(m_state.houseName + QStringLiteral(".zip")),
                                  copy);
        return;
    }
    show();
    m_host.setHouseDownload(false);
}

bool HouseUnitView::openHeldCopy(const QString& packageName)
{
    // Only for the work whose package the list asked for last, once.
    if (m_state.fetching.fileName.isEmpty() || m_state.fetching.fileName != packageName)
        return false;
    const ListedHouse work = std::exchange(m_state.fetching, ListedHouse());
    const QString stem = houseOfPackage(packageName);
    if (!ZelPlatform::isPlainFileName(stem.toStdString()))
        return false;
    const QString folder = houseFolder(stem);
    const QString scene = sceneFileIn(folder, stem);
    if (scene.isEmpty())
        return false;
    // Said first, over the scene as it is; then opened as 本地打开 opens it
    // (the save question was asked before the fetch).
    m_host.inform(QStringLiteral("服务器上还没有这个作品的户型文件 %1，现在打开这台电脑上的这个户型。"
                                 "点这个作品的“上传户型”可以把它放到服务器上。")
                      .arg(packageName));
    m_host.setSceneOpen(true);
    m_host.setSceneName(work.sceneName);
    m_host.openingWork(work);
    m_host.openLocalScene(folder + QLatin1Char('/') + scene, stem, work.sceneName);
    return true;
}

QString HouseUnitView::localFolderOf(const QString& houseId, const QString& houseName) const
{
    const QString recorded = houseId.isEmpty() ? QString() : m_host.workFolder(houseId);
    return recorded.isEmpty() ? houseName : recorded;
}

void HouseUnitView::deleteLocalHouse()
{
    if (!acceptName(QStringLiteral("house name"), m_state.houseName))
        return;
    // Only the folder this machine holds for that one work is ever deleted:
    // never a house folder that was there before (a house of the user's
    // own, the demo house), nor one another work uses.
    const QString houseId = m_state.houseId;
    const QString name = houseId.isEmpty() ? QString() : m_host.workFolder(houseId);
    if (name.isEmpty()) {
        m_host.logLine(QStringLiteral("No folder of this machine is recorded for the work %1 (%2); nothing deleted")
                           .arg(houseId.isEmpty() ? QStringLiteral("without an id") : houseId, m_state.houseName));
        m_host.inform(QStringLiteral("该户型没有本地文件。"));
        return;
    }
    if (!m_host.currentSceneName().isEmpty() && m_host.currentSceneName() == name) {
        m_host.inform(QStringLiteral("请先关闭场景再删除！"));
        return;
    }
    const QString kept = m_host.workFolderKept(houseId);
    if (!kept.isEmpty()) {
        m_host.inform(kept);
        return;
    }
    const QString folder = houseFolder(name);
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink()) {
        m_host.forgetWorkFolder(houseId);
        m_host.inform(QStringLiteral("该户型没有本地文件。"));
        return;
    }
    if (m_host.ask(QStringLiteral("确定删除本地户型“%1”吗？").arg(name), 1) != 0)
        return;
    const QString package = name + QLatin1Char('/') + name + QStringLiteral(".zip");
    m_host.releaseArchive(QStringLiteral("Module/House/") + package);
    m_host.releaseArchive(m_host.programFolder() + kHouseFolder + package);
    m_host.removeLocalRes(name + QStringLiteral(".zip"));
    // A link in the folder's place goes itself; what it points to stays.
    // The folder is removed by its entries' names on disk: Qt's listing
    // leaves out a file of the program's Windows days named in GB2312, and
    // the folder then stayed half emptied.
    std::error_code error;
    const bool removed = info.isSymLink()
                             ? QFile::remove(folder)
                             : std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), error) > 0 && !error;
    if (removed) {
        m_host.forgetWorkFolder(houseId);
        m_host.inform(QStringLiteral("删除成功！"));
    } else {
        m_host.reportError(QStringLiteral("删除失败！"));
    }
}

bool HouseUnitView::packHouseFolder(const QString& zipPath)
{
    if (!acceptName(QStringLiteral("house name"), m_state.houseName))
        return false;
    m_host.releaseArchive(zipPath);
    // The work's own copy here, when one is recorded.
    const QString folder = houseFolder(localFolderOf(m_state.houseId, m_state.houseName));
    const PackedHouse packed = ::Zel::packHouseFolder(folder, zipPath);
    if (!packed.ok) {
        m_host.logLine(QStringLiteral("Packing the house %1 failed: %2").arg(m_state.houseName, packed.error));
        // The second line names what failed: a file of the house that could
        // not be read, the house folder that is not there, or else the
        // folder the package could not be written into.
        const QString part = !packed.unreadableFile.isEmpty() ? QStringLiteral("文件 ") + packed.unreadableFile
            : !QFileInfo(folder).isDir()                      ? QStringLiteral("户型文件夹 ") + folder
                                                              : QStringLiteral("文件夹 ") + QFileInfo(zipPath).absolutePath();
        m_host.ask(QStringLiteral("文件压缩错误！\n出错的部分：") + part, 0);
        return false;
    }
    return true;
}

void HouseUnitView::uploadHousePackage()
{
    if (!acceptName(QStringLiteral("house name"), m_state.houseName) || !acceptName(QStringLiteral("house id"), m_state.houseId))
        return;
    const QString zipPath = m_host.programFolder() + kHouseFolder + m_state.houseName + QStringLiteral(".zip");
    // A package that did not come out whole is never sent.
    if (!packHouseFolder(zipPath))
        return;
    // The list shows the works as the service has them once the package is in.
    QPointer<HouseUnitView> self(this);
    m_host.upload(m_state.houseName + QStringLiteral(".zip"), zipPath,
                  QStringLiteral("/home/UpHouseFile/") + addressValue(m_state.houseId), QString(), true,
                  [self](bool sent) {
                      if (self && sent)
                          self->backToHome();
                  });
}

void HouseUnitView::exportHousePackage()
{
    if (!acceptName(QStringLiteral("house name"), m_state.houseName))
        return;
    const QString folder = m_host.chooseFolder();
    if (folder.isEmpty())
        return;
    if (packHouseFolder(folder + QLatin1Char('/') + m_state.houseName + QStringLiteral(".zip")))
        m_host.inform(QStringLiteral("导出成功！"));
}

void HouseUnitView::uploadMaxFile()
{
    if (!acceptName(QStringLiteral("house id"), m_state.houseId))
        return;
    const QString path = m_host.chooseFile();
    if (path.isEmpty())
        return;
    m_host.upload(path.section(QLatin1Char('/'), -1), path,
                  QStringLiteral("/home/UpMax?id=") + addressValue(m_state.houseId), QString(), false);
}

void HouseUnitView::requestRoomScreenshot()
{
    if (!isOpenHouse(m_state.houseName, m_state.houseId)) {
        m_host.inform(QStringLiteral("请打开此场景后再截图！"));
        return;
    }
    if (!acceptName(QStringLiteral("house id"), m_state.houseId))
        return;
    m_host.requestScreenshot();
}

} // namespace Zel
