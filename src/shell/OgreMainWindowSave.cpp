// What the window does for a save: whether the account may save, the house
// generated from the plan written as its package, and the saved house
// picture published (to the service, the save-house dialog and the
// recent-skins panel). The save itself runs in the scene's document.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "CHouseSkin.h"
#include "DiagramScene.h"
#include "EngineLog.h"
#include "HousePageCommand.h"
#include "HttpUpload.h"
#include "OgreEditorSystem.h"
#include "OgreWidget.h"
#include "PanelContent.h"
#include "SaveHouseInfoView.h"
#include "LocalWorkRecord.h"
#include "SceneSession.h"
#include "ZelLogin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace Zel {

bool OgreMainWindow::accountMaySave()
{
    return m_login && m_login->checkUserKind(true);
}

SaveHouseInfoView* OgreMainWindow::saveHouseDialog() const
{
    return m_parts ? m_parts->saveHouse.get() : nullptr;
}

bool OgreMainWindow::exportGeneratedHouse(const QString& houseName, const QString& zipPath)
{
    // The save-house dialog's page drew with a context of its own: OGRE's
    // is made current again before the meshes are read (the export would
    // otherwise fail with "Out of memory").
    if (EventHandlingOgreWidget* v = view())
        v->claimRenderContext();
    DiagramScene* plan = planScene();
    if (!plan) {
        ZelCore::logError("program error: the window has no plan to export the generated house from");
        return false;
    }
    return plan->exportHouseModel(houseName, zipPath);
}

void OgreMainWindow::houseSaved(const QString& picture, const QString& schemePicture)
{
    if (SaveHouseInfoView* dialog = saveHouseDialog())
        dialog->setHousePicturePath(schemePicture);
    // The recent-skins panel lists the house's schemes, the new one included.
    if (ZelCore::OgreEditorSystem* e = engine())
        if (ZelCore::CHouseSkin* skins = e->getHouseSkin())
            panelContent().fillSkins(skins->getSkinAlias());
}

void OgreMainWindow::uploadWorkPicture(const QString& picture, const QString& listedName, const ListedWork& work,
                                       std::function<void(bool sent, const QString& why)> ended)
{
    HttpUpload* upload = m_ui.httpUpload;
    if (!upload) {
        ZelCore::logError("program error: the window has no upload window for the house picture");
        if (ended)
            ended(false, QString::fromUtf8("无法上传图片"));
        return;
    }
    if (ended) {
        // Told once, at the end of this upload (the window's next end).
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(upload, &HttpUpload::ended, this, [connection, ended, upload](bool sent) {
            QObject::disconnect(*connection);
            ended(sent, upload->failureReason());
        });
    }
    // The picture is the work's: the service keeps it with the work `id`,
    // under the name the library knows the work by.
    upload->upload(listedName, picture, QStringLiteral("/home/UpHousePic?id="),
                   addressValue(work.id), false);
}

LocalWorkRecord& OgreMainWindow::workRecord()
{
    if (!m_parts->workRecord) {
        const SceneSession* s = session();
        const QString library =
            s ? s->document().houseLibrary() : houseLibraryFolder(QCoreApplication::applicationDirPath());
        m_parts->workRecord = std::make_unique<LocalWorkRecord>(
            LocalWorkRecord::fileIn(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)), library);
    }
    return *m_parts->workRecord;
}

} // namespace Zel
