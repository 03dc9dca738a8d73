/*
 * Takes a picture of the scene in two halves joined by m_request. readyPrintScreen() notes which
 * panels are showing, hides them with the tool buttons and marks the request pending;
 * saveScreenshot(), run after a frame drawn without them, makes the picture and puts the panels
 * back from those notes. The transfers' upload flag picks the route: a room picture drawn by the
 * picture view goes to the upload window, while the render window's own picture is offered to the
 * user through the save dialog. Both routes first write a file at screenshotPath().
 */
#include "ScreenshotCommands.h"

#include "CommandWindow.h"
#include "EngineLog.h"
#include "HttpUpload.h"
#include "OgreEditorSystem.h"
#include "ScenePictureView.h"
#include "PanelContent.h"
#include "SceneSession.h"
#include "ScreenshotFile.h"
#include "ScreenshotPicture.h"
#include "TiledScreenshot.h"
#include "TransferCommands.h"

#include <OgreRenderWindow.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <utility>

namespace Zel {

namespace {

// The panels and dialogs a screenshot hides, in the order of
// Request::panelVisibility.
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

ScreenshotCommands::ScreenshotCommands(SceneSession& session, CommandWindow& window, TransferCommands& transfers,
                                       std::function<void(bool hide)> hideToolWindows, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window)
    , m_transfers(transfers)
    , m_hideToolWindows(std::move(hideToolWindows))
{
}

void ScreenshotCommands::readyPrintScreen()
{
    // The states are noted by index into kScreenshotPanels, and saveScreenshot() reads them back
    // by the same index. A panel the window does not have is noted as not visible.
    for (int i = 0; i < kScreenshotPanelCount; ++i) {
        QWidget* w = m_window.panel(kScreenshotPanels[i]);
        m_request.panelVisibility[static_cast<std::size_t>(i)] = w && w->isVisible();
    }
    // Hiding needs its own pass: isVisible() is false for a widget inside a hidden one, so hiding
    // while still noting could record a panel's state wrongly.
    for (ShellPanel which : kScreenshotPanels)
        if (QWidget* w = m_window.panel(which))
            w->hide();
    m_request.pending = true;
    m_hideToolWindows(true);
}

QString ScreenshotCommands::screenshotPath() const
{
    const std::string& group = m_session.document().records().sceneName;
    return screenshotPicturePath(QCoreApplication::applicationDirPath(), QString::fromStdString(group));
}

void ScreenshotCommands::saveScreenshot()
{
    // Cleared before anything can fail, so each return below ends the request.
    m_request.pending = false;
    // The panels and tool buttons come back however the picture fares.
    struct PanelsBack {
        ScreenshotCommands& commands;
        // Runs at every return of saveScreenshot(), so the early failures need no cleanup of their
        // own. On the save route the panels stay hidden until the dialog and any message are done.
        // A panel that was hidden before the request stays hidden.
        ~PanelsBack()
        {
            commands.m_hideToolWindows(false);
            for (int i = 0; i < kScreenshotPanelCount; ++i)
                if (QWidget* w = commands.m_window.panel(kScreenshotPanels[i]))
                    w->setVisible(commands.m_request.panelVisibility[static_cast<std::size_t>(i)]);
        }
    } panelsBack{*this};

    // Worked out once, so the write, the upload and the removal all name the same file.
    const QString picture = screenshotPath();
    if (m_transfers.deleteUploadedThumb()) {
        // A room's picture for the house library is the scene as the house
        // picture shows it, without the editor's marks. It stays for the
        // upload, which removes it once sent.
        ScenePictureView* view = m_session.pictureView();
        // Without a picture view the image is null and takes the same failure path as a picture
        // that cannot be written.
        const QImage room = view ? view->drawHousePicture() : QImage();
        if (room.isNull() || !room.save(picture, "JPG")) {
            logError(QStringLiteral("the room picture could not be written to %1").arg(picture));
            // A failed save can leave part of a file behind.
            QFile::remove(picture);
            return;
        }
        uploadScreenshot(picture);
        return;
    }
    Ogre::RenderWindow* target = m_session.engine().getOgreRenderWindow();
    // The view as it is now, kept for a save in the format the user picks.
    const QImage shot = targetPicture(target);
    // A null picture skips the write, since the second test is not reached; both failures share
    // the log line and the removal.
    if (shot.isNull() || !writeTargetPicture(target, picture)) {
        logError(QStringLiteral("the screenshot could not be written to %1").arg(picture));
        QFile::remove(picture);
        return;
    }
    // An unset dialog counts as a cancelled one: the name is empty and nothing is saved for the
    // user.
    const QString name = m_saveFileDialog ? m_saveFileDialog(m_window.dialogParent(), QString::fromUtf8("截图保存"),
                                                             QStringLiteral("."), QString::fromUtf8("截图保存 (*.png)"))
                                          : QString();
    if (!name.isEmpty()) {
        // The name returned here, not the one typed, is written and shown in both messages.
        const QString saved = screenshotFileName(name);
        QString error;
        if (writeScreenshotFile(shot, saved, &error)) {
            m_window.showStatus(tr("截图已保存到 %1").arg(QDir::toNativeSeparators(saved)));
        } else {
            logError(QStringLiteral("the screenshot could not be saved as %1: %2").arg(saved, error));
            m_window.showMessage(tr("截图保存失败：%1\n%2").arg(QDir::toNativeSeparators(saved), error), 0);
        }
    }
    // Reached after a save, a failed save and a cancel alike. The user's file is written from the
    // image in memory, so it does not depend on this one.
    QFile::remove(picture);
}

void ScreenshotCommands::uploadScreenshot(const QString& picture)
{
    HttpUpload* upload = m_uploadWindow;
    if (!upload) {
        ZelCore::logError("program error: the window has no upload window for the house picture");
        return;
    }
    const HousePictureRequest request = m_window.panelContent().housePictureRequest();
    // The page's values go into the address escaped.
    const auto value = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // Escaping keeps a value from breaking the query: a room called "A&B" is sent as "A%26B", so
    // its "&" does not start another parameter.
    upload->upload(QFileInfo(picture).fileName(), picture, QStringLiteral("/home/UpPicList?id=") + value(request.houseId),
                   QStringLiteral("&fangjian=") + value(request.room) + QStringLiteral("&yanse=") + value(request.colour),
                   true);
}

} // namespace Zel
