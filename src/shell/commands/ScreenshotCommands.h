// The screenshot: the request hides the panels and the tool buttons, and
// the frame after it takes the picture, written to the program folder under
// the scene's resource group name (ScreenshotPicture.h); the picture is then
// saved under a name the user chooses or, when the house library asked for
// it, sent to the service for the house its page names. The panels and tool
// buttons come back in any case.
#pragma once

#include "SaveFileDialog.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace Zel {

class CommandWindow;
class HttpUpload;
class SceneSession;
class TransferCommands;

// The panels and dialogs a screenshot hides and brings back.
constexpr int kScreenshotPanelCount = 13;

class ScreenshotCommands : public QObject
{
    Q_OBJECT
public:
    // hideToolWindows hides (true) or shows every floating tool button.
    ScreenshotCommands(SceneSession& session, CommandWindow& window, TransferCommands& transfers,
                       std::function<void(bool hide)> hideToolWindows, QObject* parent = nullptr);

    // A screenshot was requested that no frame has taken yet.
    bool screenshotPending() const { return m_request.pending; }
    // The screenshot's half that runs after the frame: the picture written
    // to screenshotPath(), then saved under a name the user chooses or left
    // for the upload; the panels and tool buttons come back in any case.
    void saveScreenshot();
    // The screenshot's picture: the program folder, the scene's resource
    // group name, ".jpg".
    QString screenshotPath() const;
    // The upload window the screenshot goes through (tests give their own;
    // null gives none).
    HttpUpload* uploadWindow() const { return m_uploadWindow; }
    void setUploadWindow(HttpUpload* upload) { m_uploadWindow = upload; }
    // The save dialog; tests answer it.
    void setSaveFileDialog(SaveFileDialog dialog) { m_saveFileDialog = std::move(dialog); }

public slots:
    // A screenshot: the panels and tool buttons hidden, the picture taken
    // after the next frame.
    void readyPrintScreen();

private:
    // Sends the screenshot's picture to the house the house library asked
    // it for, through the upload window (shown, it says when it is done).
    void uploadScreenshot(const QString& picture);

    SceneSession& m_session;
    CommandWindow& m_window;
    TransferCommands& m_transfers;
    std::function<void(bool)> m_hideToolWindows;
    HttpUpload* m_uploadWindow = nullptr;
    SaveFileDialog m_saveFileDialog = runSaveFileDialog;
    struct Request {
        bool pending = false;
        // Whether each panel a screenshot hides was visible when it was
        // requested: product panel, scene tree, light list, property panel,
        // house library, recent skins, shopping list, graphics settings,
        // save house, material copy, customer service, product detail, web
        // shop.
        std::array<bool, kScreenshotPanelCount> panelVisibility{};
    } m_request;
};

} // namespace Zel
