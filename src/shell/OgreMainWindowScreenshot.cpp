// Screenshots: the request hides the panels and the tool buttons, the frame
// after it takes the picture and brings them back.
#include "OgreMainWindow.h"
#include "OgreMainWindowParts.h"

#include "HttpUpload.h"
#include "OgreEditorSystem.h"
#include "PanelContent.h"
#include "ScreenshotFile.h"
#include "ScreenshotPicture.h"
#include "TiledScreenshot.h"
#include "SceneSession.h"
#include "EngineLog.h"

#include <OgreRenderWindow.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace Zel {

namespace {

// The panels and dialogs a screenshot hides, in the order of
// DeferredJobs::panelVisibility.
constexpr ShellPanel kScreenshotPanels[kScreenshotPanelCount] = {
    ShellPanel::ProductPanel, ShellPanel::SceneTree,    ShellPanel::LightList,       ShellPanel::Properties,
    ShellPanel::HouseList,    ShellPanel::RecentSkins,  ShellPanel::ShoppingList,    ShellPanel::GraphicsSettings,
    ShellPanel::SaveHouse,    ShellPanel::MaterialCopy, ShellPanel::CustomerService, ShellPanel::ProductDetail,
    ShellPanel::WebProducts,
};

void logError(const QString& text)
{
    ZelCore::logError(text.toStdString());
}

} // namespace

// First half of a screenshot: it notes which panels are showing, hides them and leaves the request
// flag that saveScreenshot clears.
void OgreMainWindow::readyPrintScreen()
{
    // All states are read before the first panel is hidden, because isVisible is also false for a
    // widget whose parent is hidden. A panel that does not exist is noted as not visible.
    for (int i = 0; i < kScreenshotPanelCount; ++i) {
        QWidget* w = panel(kScreenshotPanels[i]);
        m_deferred.panelVisibility[static_cast<std::size_t>(i)] = w && w->isVisible();
    }
    for (ShellPanel which : kScreenshotPanels)
        if (QWidget* w = panel(which))
            w->hide();
    m_deferred.screenshot = true;
    hideToolWindows(true);
}

QString OgreMainWindow::screenshotPath() const
{
    const SceneSession* scene = session();
    const std::string group = scene ? scene->document().records().sceneName : std::string();
    return screenshotPicturePath(QCoreApplication::applicationDirPath(), QString::fromStdString(group));
}

// Grabs the view once into memory and once into a file. The file serves the upload, the image in
// memory serves a save under a name the user picks.
void OgreMainWindow::saveScreenshot()
{
    // Cleared first, so the request is used up even when the method returns early below.
    m_deferred.screenshot = false;
    // The panels and tool buttons come back however the picture fares.
    struct PanelsBack {
        OgreMainWindow& window;
        // Runs at each return, after any file dialog or message has closed, so the panels stay
        // hidden until then. A panel noted as hidden stays hidden.
        ~PanelsBack()
        {
            window.hideToolWindows(false);
            for (int i = 0; i < kScreenshotPanelCount; ++i)
                if (QWidget* w = window.panel(kScreenshotPanels[i]))
                    w->setVisible(window.m_deferred.panelVisibility[static_cast<std::size_t>(i)]);
        }
    } panelsBack{*this};

    const QString picture = screenshotPath();
    Ogre::RenderWindow* target = engine() ? engine()->getOgreRenderWindow() : nullptr;
    // The view as it is now, kept for a save in the format the user picks.
    const QImage shot = targetPicture(target);
    if (shot.isNull() || !writeTargetPicture(target, picture)) {
        logError(QStringLiteral("the screenshot could not be written to %1").arg(picture));
        // A failed write may leave part of a file behind, so it is removed before giving up.
        QFile::remove(picture);
        return;
    }
    // When this answers true the picture goes to the service and no save dialog opens. The return
    // skips the removal at the end, since the upload still needs the file.
    if (transfers() && transfers()->deleteUploadedThumb()) {
        // The picture stays for the upload, which removes it once sent.
        uploadScreenshot(picture);
        return;
    }
    const QString name = saveFileDialog ? saveFileDialog(this, QString::fromUtf8("截图保存"), QStringLiteral("."),
                                                         QString::fromUtf8("截图保存 (*.png)"))
                                        : QString();
    // An empty name, from a cancelled dialog or with no dialog function set, saves nothing and
    // shows no message.
    if (!name.isEmpty()) {
        const QString saved = screenshotFileName(name);
        QString error;
        if (writeScreenshotFile(shot, saved, &error)) {
            showStatus(tr("截图已保存到 %1").arg(QDir::toNativeSeparators(saved)));
        } else {
            logError(QStringLiteral("the screenshot could not be saved as %1: %2").arg(saved, error));
            showMessage(tr("截图保存失败：%1\n%2").arg(QDir::toNativeSeparators(saved), error), 0);
        }
    }
    // Reached after a save, a failed save or a cancel alike: the user's copy was written from
    // memory, so this file is no longer needed.
    QFile::remove(picture);
}

void OgreMainWindow::setUploadWindow(HttpUpload* upload)
{
    // The pointer is only stored here. With null, uploadScreenshot logs an error and sends
    // nothing.
    m_ui.httpUpload = upload;
}

void OgreMainWindow::uploadScreenshot(const QString& picture)
{
    HttpUpload* upload = m_ui.httpUpload;
    if (!upload) {
        ZelCore::logError("program error: the window has no upload window for the house picture");
        return;
    }
    const HousePictureRequest request = panelContent().housePictureRequest();
    // The page's values go into the address escaped.
    const auto value = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // Escaping keeps a value inside its own parameter: a room named A&B is sent as A%26B, so its &
    // does not start another parameter.
    upload->upload(QFileInfo(picture).fileName(), picture, QStringLiteral("/home/UpPicList?id=") + value(request.houseId),
                   QStringLiteral("&fangjian=") + value(request.room) + QStringLiteral("&yanse=") + value(request.colour),
                   true);
}

} // namespace Zel
