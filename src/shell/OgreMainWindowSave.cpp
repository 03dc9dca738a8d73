// What the window does for a save: whether the account may save, and the
// saved house picture published (to the service, the save-house dialog and
// the recent-skins panel). The save itself runs in the scene's document.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "CHouseSkin.h"
#include "EngineLog.h"
#include "HttpUpload.h"
#include "OgreEditorSystem.h"
#include "PanelContent.h"
#include "SaveHouseInfoView.h"
#include "ZelLogin.h"

#include <QFileInfo>

namespace Zel {

bool OgreMainWindow::accountMaySave()
{
    return m_login && m_login->checkUserKind(true);
}

SaveHouseInfoView* OgreMainWindow::saveHouseDialog() const
{
    return m_parts ? m_parts->saveHouse.get() : nullptr;
}

void OgreMainWindow::houseSaved(const QString& picture, const QString& schemePicture)
{
    if (SaveHouseInfoView* dialog = saveHouseDialog())
        dialog->setHousePicturePath(schemePicture);
    // The recent-skins panel lists the house's schemes, the new one included.
    if (ZelCore::OgreEditorSystem* e = engine())
        if (ZelCore::CHouseSkin* skins = e->getHouseSkin())
            panelContent().fillSkins(skins->getSkinAlias());
    if (HttpUpload* upload = m_ui.httpUpload)
        upload->upload(QFileInfo(picture).fileName(), picture, QStringLiteral("/home/UpHousePic"), QString(), false);
    else
        ZelCore::logError("program error: the window has no upload window for the house picture");
}

} // namespace Zel
