// The house operations the page's commands run. A listed work is known by
// its id and its owner; the house on this machine that is its copy is the
// one the program recorded for it (a fetch unpacked it, or a save listed
// it), wherever it lies: the house library asks the record, and each of the
// house's files is named by its identity (HouseIdentity). A work with no
// copy recorded here has none: nothing is ever opened, packed, deleted or
// written in the folder of another house on a page's word. A name or id
// taken from a page goes into a path only when it is one plain name.
#include "HouseUnitView.h"

#include "HouseFolderPacker.h"
#include "HouseLibraryHost.h"
#include "PlainFileName.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

namespace Zel {

namespace {

const char* const kNoCopy = "该户型没有本地文件。";

// The copy's scene file is there to be opened.
bool copyPresent(const HouseIdentity& copy)
{
    return !copy.isNull() && QFileInfo(copy.sceneFile()).isFile();
}

// The recorded copy of a work is not where it was recorded (moved, renamed
// or deleted by hand): nothing was `notDone`.
QString missingCopyText(const HouseIdentity& copy, const char* notDone)
{
    return QStringLiteral("该户型文件不存在：%1\n它可能已被移动、改名或删除，%2。")
        .arg(copy.sceneFile(), QString::fromUtf8(notDone));
}

// Why the program neither deletes nor replaces the folder of a work's copy:
// it is the user's own (the program did not make it for that work), or
// other works, perhaps of other users of this computer, are recorded in it.
QString heldFolderText(LocalWorkRecord::Deletion why, const QString& folder)
{
    return why == LocalWorkRecord::Deletion::Shared
               ? QStringLiteral("“%1”里还保存着其他作品的户型（可能是这台电脑上其他用户的）").arg(folder)
               : QStringLiteral("“%1”是您自己的文件夹，不是程序为这个作品下载或创建的").arg(folder);
}

} // namespace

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

void HouseUnitView::openListedHouse(const QString& url, const HousePageCommand& command)
{
    if (!command.packageName.contains(QLatin1String(".zip"))) {
        m_host.reportError(QStringLiteral("该户型文件链接地址无效！"));
        return;
    }
    if (!acceptName(QStringLiteral("package name"), command.packageName)
        || !acceptName(QStringLiteral("house id"), command.houseId))
        return;
    if (url == m_state.lastOpenedUrl) {
        if (stillOpening(command.houseId)) {
            m_host.inform(QStringLiteral("该户型已经加载！"));
            return;
        }
        // Its fetch ended without it, or the house it brought has closed.
        m_state.lastOpenedUrl.clear();
    }
    if (!passSaveQuestion([this, url, command] { openListedHouse(url, command); }))
        return;
    // The address is remembered only once the house is on its way.
    if (downloadHouse(command.packageName, command.houseId, command.displayName)) {
        m_state.lastOpenedUrl = url;
        m_state.houseFileName = command.packageName;
    }
}

bool HouseUnitView::stillOpening(const QString& houseId) const
{
    return m_host.houseFetchUnderWay() || isOpenWork(houseId);
}

bool HouseUnitView::isOpenWork(const QString& houseId) const
{
    // The open scene is the copy of this work of the signed-in user (a work
    // of another user the list shows is opened as a fetched copy, which
    // knows it by the same id).
    const ListedWork open = m_host.openWork();
    return !houseId.isEmpty() && !open.isNull() && open.id == houseId;
}

bool HouseUnitView::downloadHouse(const QString& fileName, const QString& houseId, const QString& sceneName)
{
    if (!ZelPlatform::isPlainFileName(fileName.toStdString()) || !ZelPlatform::isPlainFileName(houseId.toStdString()))
        return false;
    const QString address = workPackageAddress(m_host.serverUrl(), houseId, fileName);
    // The work's picture on the service goes by the package's name.
    const ListedWork work(houseId, m_host.userName(), pictureOfHouse(houseOfFileName(fileName)));
    // The copy of this work on this computer, as recorded: never a folder
    // that merely has the package's name.
    const HouseIdentity copy = m_host.workCopy(houseId);
    const LocalWorkRecord::Deletion hold = m_host.workCopyHold(houseId);
    if (copyPresent(copy) && hold != LocalWorkRecord::Deletion::Allowed) {
        // The user's own folder, or one other works are recorded in: never
        // replaced by the package, and the work keeps it as its copy. It
        // opens when the user wants it.
        if (m_host.ask(QStringLiteral("这个作品的本地户型%1，程序不会用服务器上的户型覆盖它。\n要打开这个户型吗？")
                           .arg(heldFolderText(hold, copy.folder())),
                       1)
            != 0)
            return false;
        m_host.openWorkCopy(copy, work, sceneName);
        return true;
    }
    if (copyPresent(copy)) {
        switch (m_host.ask(QStringLiteral("该户型文件已经存在，是否覆盖？"), 2)) {
        case 0:
            // Fetched again into the folder the program made for the work.
            for (const QString& file : QDir(copy.folder()).entryList(QDir::Files, QDir::Name))
                m_host.removeLocalRes(file);
            return fetchWork(address, work, fileName, sceneName, QFileInfo(copy.folder()).fileName());
        case 1:
            m_host.openWorkCopy(copy, work, sceneName);
            return true;
        default:
            return false;
        }
    }
    return fetchWork(address, work, fileName, sceneName, QString());
}

bool HouseUnitView::fetchWork(const QString& address, const ListedWork& work, const QString& fileName,
                              const QString& listedName, const QString& folder)
{
    // A fetch unpacks into a folder of its own: the one given (made for
    // this work before), else a new one, named after the package when no
    // house has that name yet.
    const QString library = m_host.houseLibrary();
    const QString stem = houseOfFileName(fileName);
    const bool reuse = !folder.isEmpty() && ZelPlatform::isPlainFileName(folder.toStdString());
    QString target = reuse ? folder : QString();
    if (target.isEmpty()) {
        const QString base = ZelPlatform::isPlainFileName(stem.toStdString())
                                 ? stem
                                 : timeStampedHouseName(m_host.userName(), QDateTime::currentDateTime());
        target = freeLibraryName(library, base);
    }
    m_host.setHouseDownload(true);
    // The house that comes into that folder is this work's copy; a fetch
    // asked for again into the same folder replaces the earlier one.
    for (auto it = m_fetches.begin(); it != m_fetches.end();)
        it = it->folder == target ? m_fetches.erase(it) : it + 1;
    m_fetches.push_back({fileName, target, work, listedName});
    m_host.fetchWork(address, work, listedName, target);
    return true;
}

void HouseUnitView::openLocalHouse()
{
    if (!acceptName(QStringLiteral("package name"), m_state.packageName)
        || !acceptName(QStringLiteral("house id"), m_state.houseId))
        return;
    const State asked = m_state;
    if (!passSaveQuestion([this, asked] {
            m_state.packageName = asked.packageName;
            m_state.houseId = asked.houseId;
            m_state.displayName = asked.displayName;
            openLocalHouse();
        }))
        return;
    hide();
    const HouseIdentity copy = m_host.workCopy(m_state.houseId);
    // The package as the link names it; the work's picture on the service
    // goes by the package's house.
    const QString package = m_state.packageName;
    const ListedWork work(m_state.houseId, m_host.userName(), pictureOfHouse(houseOfFileName(package)));
    if (copyPresent(copy)) {
        m_host.openWorkCopy(copy, work, m_state.displayName);
        return;
    }
    // No copy of this work here (or its file is gone): fetched into a folder
    // of its own when the user wants it.
    if (m_host.ask(QStringLiteral("该户型文件不存在，是否重新下载？"), 1) == 0) {
        const QString address = workPackageAddress(m_host.serverUrl(), m_state.houseId, package);
        fetchWork(address, work, package, m_state.displayName,
                  !copy.isNull() && m_host.workCopyHold(m_state.houseId) == LocalWorkRecord::Deletion::Allowed
                      ? QFileInfo(copy.folder()).fileName()
                      : QString());
        return;
    }
    show();
    m_host.setHouseDownload(false);
}

bool HouseUnitView::openHeldCopy(const QString& packageName)
{
    // Only for a work whose package the list asked for, once: the fetch is
    // over.
    const auto last = std::find_if(m_fetches.rbegin(), m_fetches.rend(),
                                   [&packageName](const Fetch& fetch) { return fetch.packageName == packageName; });
    if (packageName.isEmpty() || last == m_fetches.rend())
        return false;
    const Fetch asked = *last;
    m_fetches.erase(std::next(last).base());
    const HouseIdentity copy = m_host.workCopy(asked.work.id);
    if (!copyPresent(copy))
        return false;
    // Said first, over the scene as it is; then opened as 本地打开 opens it
    // (the save question was asked before the fetch).
    m_host.inform(QStringLiteral("服务器上还没有这个作品的户型文件 %1，现在打开这台电脑上的这个户型。"
                                 "点这个作品的“上传户型”可以把它放到服务器上。")
                      .arg(packageName));
    m_host.openWorkCopy(copy, asked.work, asked.listedName);
    return true;
}

void HouseUnitView::houseFetched(const QString& sceneFile, const QString& houseFolder)
{
    const auto fetch = std::find_if(m_fetches.begin(), m_fetches.end(),
                                    [&houseFolder](const Fetch& f) { return f.folder == houseFolder; });
    if (fetch == m_fetches.end()) {
        m_host.openDownloadedHouse(sceneFile, houseFolder);
        return;
    }
    const Fetch arrived = *fetch;
    m_fetches.erase(fetch);
    m_host.openFetchedWork(sceneFile, arrived.work, arrived.listedName);
}

HouseIdentity HouseUnitView::recordedCopy(const QString& houseId) const
{
    if (houseId.isEmpty() || !ZelPlatform::isPlainFileName(houseId.toStdString()))
        return HouseIdentity();
    return m_host.workCopy(houseId);
}

HouseIdentity HouseUnitView::copyToActOn(const char* done)
{
    const HouseIdentity copy = recordedCopy(m_state.houseId);
    if (copy.isNull()) {
        m_host.logLine(QStringLiteral("No copy on this computer is recorded for the work %1; nothing %2")
                           .arg(m_state.houseId.isEmpty() ? QStringLiteral("without an id") : m_state.houseId,
                                QLatin1String(done)));
        m_host.inform(QString::fromUtf8(kNoCopy));
    }
    return copy;
}

void HouseUnitView::deleteLocalHouse()
{
    // Only the folder this machine holds for that one work is ever deleted:
    // never a house folder that was there before (a house of the user's
    // own, the demo house), nor one another work uses.
    const QString houseId = m_state.houseId;
    const HouseIdentity copy = copyToActOn("deleted");
    if (copy.isNull())
        return;
    const HouseIdentity open = m_host.openHouse();
    if (isOpenWork(houseId) || (!open.isNull() && open.folder() == copy.folder())) {
        m_host.inform(QStringLiteral("请先关闭场景再删除！"));
        return;
    }
    const LocalWorkRecord::Deletion hold = m_host.workCopyHold(houseId);
    if (hold == LocalWorkRecord::Deletion::NotRecorded) {
        m_host.inform(QString::fromUtf8(kNoCopy));
        return;
    }
    if (hold != LocalWorkRecord::Deletion::Allowed) {
        m_host.inform(QStringLiteral("本地户型%1，程序不会删除它。").arg(heldFolderText(hold, copy.folder())));
        return;
    }
    const QString folder = copy.folder();
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink()) {
        const QString note = m_host.forgetWorkCopy(houseId);
        m_host.inform(QString::fromUtf8(kNoCopy) + (note.isEmpty() ? QString() : QLatin1Char('\n') + note));
        return;
    }
    if (m_host.ask(QStringLiteral("确定删除本地户型“%1”吗？").arg(QFileInfo(folder).fileName()), 1) != 0)
        return;
    // The house's own package lets go of its file first.
    m_host.releaseArchive(copy.packageFile());
    m_host.removeLocalRes(copy.packageName());
    // A link in the folder's place goes itself; what it points to stays.
    // The folder is removed by its entries' names on disk: Qt's listing
    // leaves out a file of the program's Windows days named in GB2312, and
    // the folder then stayed half emptied.
    std::error_code error;
    const bool removed = info.isSymLink()
                             ? QFile::remove(folder)
                             : std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), error) > 0 && !error;
    if (removed) {
        const QString note = m_host.forgetWorkCopy(houseId);
        m_host.inform(QStringLiteral("删除成功！") + (note.isEmpty() ? QString() : QLatin1Char('\n') + note));
    } else {
        m_host.reportError(QStringLiteral("删除失败！"));
    }
}

bool HouseUnitView::packHouseFolder(const QString& zipPath)
{
    const HouseIdentity copy = copyToActOn("packed");
    if (copy.isNull())
        return false;
    return packHouse(copy, zipPath);
}

bool HouseUnitView::packHouse(const HouseIdentity& copy, const QString& zipPath)
{
    m_host.releaseArchive(zipPath);
    const QString folder = copy.folder();
    const PackedHouse packed = ::Zel::packHouseFolder(folder, zipPath);
    if (!packed.ok) {
        m_host.logLine(QStringLiteral("Packing the house %1 failed: %2").arg(folder, packed.error));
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
    if (!acceptName(QStringLiteral("package name"), m_state.packageName)
        || !acceptName(QStringLiteral("house id"), m_state.houseId))
        return;
    const HouseIdentity copy = copyToActOn("uploaded");
    if (copy.isNull())
        return;
    if (!copyPresent(copy)) {
        m_host.logLine(QStringLiteral("The copy %1 of the work %2 is not there; nothing uploaded")
                           .arg(copy.sceneFile(), m_state.houseId));
        m_host.inform(missingCopyText(copy, "没有上传"));
        return;
    }
    // The package travels under the name the link gives the work's package
    // on the service; it is packed in a folder of its own, never beside a
    // house.
    QTemporaryDir place(QDir::tempPath() + QStringLiteral("/tirnavel-upload-XXXXXX"));
    if (!place.isValid()) {
        m_host.logLine(QStringLiteral("No temporary folder for the package of the work %1: %2")
                           .arg(m_state.houseId, place.errorString()));
        m_host.ask(QStringLiteral("文件压缩错误！\n出错的部分：临时文件夹"), 0);
        return;
    }
    const QString package = m_state.packageName;
    const QString zipPath = place.filePath(package);
    // A package that did not come out whole is never sent.
    if (!packHouse(copy, zipPath))
        return;
    place.setAutoRemove(false);
    const QString placePath = place.path();
    // The list shows the works as the service has them once the package is in.
    QPointer<HouseUnitView> self(this);
    m_host.upload(package, zipPath, QStringLiteral("/home/UpHouseFile/") + addressValue(m_state.houseId), QString(),
                  true, [self, placePath](bool sent) {
                      QDir(placePath).removeRecursively();
                      if (self && sent)
                          self->backToHome();
                  });
}

void HouseUnitView::exportHousePackage()
{
    if (!acceptName(QStringLiteral("picture name"), m_state.pictureName))
        return;
    const HouseIdentity copy = copyToActOn("exported");
    if (copy.isNull())
        return;
    if (!copyPresent(copy)) {
        m_host.logLine(QStringLiteral("The copy %1 of the work %2 is not there; nothing exported")
                           .arg(copy.sceneFile(), m_state.houseId));
        m_host.inform(missingCopyText(copy, "没有导出"));
        return;
    }
    const QString folder = m_host.chooseFolder();
    if (folder.isEmpty())
        return;
    // The package of the house the work's picture is named after, as the
    // service names the work's package.
    if (packHouse(copy, folder + QLatin1Char('/') + packageOfHouse(houseOfFileName(m_state.pictureName))))
        m_host.inform(QStringLiteral("导出成功！"));
}

void HouseUnitView::uploadMaxFile()
{
    if (!acceptName(QStringLiteral("house id"), m_state.houseId))
        return;
    const QString path = m_host.chooseFile();
    if (path.isEmpty())
        return;
    m_host.upload(QFileInfo(path).fileName(), path, QStringLiteral("/home/UpMax?id=") + addressValue(m_state.houseId),
                  QString(), false);
}

void HouseUnitView::requestRoomScreenshot()
{
    if (!isOpenWork(m_state.houseId)) {
        m_host.inform(QStringLiteral("请打开此场景后再截图！"));
        return;
    }
    if (!acceptName(QStringLiteral("house id"), m_state.houseId))
        return;
    m_host.requestScreenshot();
}

} // namespace Zel
