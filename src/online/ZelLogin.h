// The modal sign-in dialog. It asks the online service whether a user name
// and password are valid, remembers every user that signed in (and, when
// asked, the credential) in the user's own data folder (RememberedLoginStore),
// hands the signed-in user to the shell and keeps the account kind.
#pragma once

#include "DesktopBrowser.h"
#include "RememberedLoginStore.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;

namespace Ui {
class DialogLogin;
}

namespace Zel {

class ShellServices;

class ZelLogin : public QDialog {
    Q_OBJECT
public:
    // `shell` gives the server URL and takes the signed-in user name; it must
    // outlive the dialog. `rememberedLoginsPath` defaults to
    // RememberedLoginStore::defaultFile(), and then a file an earlier version
    // kept in the program folder is moved there; with a path of its own the
    // old file is looked for in `oldProgramFolder` only (none when empty).
    explicit ZelLogin(ShellServices* shell, QWidget* parent = nullptr,
                      const QString& rememberedLoginsPath = QString(), const QString& oldProgramFolder = QString());
    ~ZelLogin() override;

    // False for a shop account (kind 3), which may not save or export; with
    // `showMessage` it then says so first.
    bool checkUserKind(bool showMessage);
    // Account kind of the last sign-in: 0, 1, 2, or 3 for a shop account.
    int getUserKind() const { return m_userKind; }
    // True while a check request is under way.
    bool isBusy() const { return m_busy; }
    QString rememberedLoginsPath() const { return m_store.file(); }
    const RememberedLoginList& rememberedLogins() const { return m_records; }

    // How the service's reply to the check request reads: true for a
    // sign-in ("true", or "true," followed by the account code). A code
    // 10, 20, 30 or 40 sets *userKind to 0, 1, 2 or 3; any other leaves it.
    static bool parseCheckUserReply(const QString& text, int* userKind);

    // Opens a page of the service in the desktop's browser; false when
    // there is none. Tests answer it in its place.
    BrowserOpener openBrowser = openWithDesktopServices;
    // A line for the program's log (the remembered logins that could not be
    // written); the main window sends it to its log.
    std::function<void(const QString&)> logLine = [](const QString& line) { qWarning("%s", qPrintable(line)); };

public slots:
    void loginOK();
    void editChanged(const QString& text);
    void curIndexChanged(const QString& name);
    void replyFinished(QNetworkReply* reply);
    void registerUser();
    void findMyPassword();

public:
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void readRememberedLogins();
    void saveRememberedLogin(const RememberedLogin& login);
    void sendCheckUser(const QString& userName);
    void abandonPendingReply();
    // Opens path on the service in the browser, or tells the user where.
    void openServicePage(const QString& path);
    void setLoginButtonBusy(bool busy);

    Ui::DialogLogin* ui;
    QPushButton* m_loginButton = nullptr;
    QPushButton* m_registerButton = nullptr;
    QPushButton* m_findPasswordButton = nullptr;
    QPushButton* m_closeButton = nullptr;

    ShellServices* m_shell;
    RememberedLoginStore m_store;
    // The user hears once per run that the logins could not be remembered.
    bool m_storeFailureShown = false;
    QPixmap m_background;

    QString m_credential;
    RememberedLoginList m_records;
    int m_selected = -1; // index into m_records, -1 when none
    int m_userKind = 0;
    int m_passwordLength = 0;
    // What a remembered entry put into the password field (one character per
    // password character); the remembered credential is sent only while the
    // field still holds exactly that and nobody has typed into it.
    QString m_placeholder;
    bool m_placeholderShown = false;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_pending = nullptr;
    QPoint m_dragOffset;
    bool m_busy = false;
};

} // namespace Zel
