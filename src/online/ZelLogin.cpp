/*
 * Runs the sign-in from the remembered list to the signed-in user. The constructor fills the list
 * of names, and picking one puts a placeholder in the password field. loginOK turns the field or
 * the stored credential into m_credential and posts one check. replyFinished then either reports a
 * failure and leaves the dialog open, or hands name and session to the shell, saves the login and
 * accepts. m_pending names the one reply that counts, and m_busy keeps a second attempt from
 * starting meanwhile.
 */
#include "ZelLogin.h"

#include "DesktopBrowser.h"
#include "ImageButton.h"
#include "LoginCredential.h"
#include "MessageBoxes.h"
#include "OnlineRequest.h"
#include "DialogPictures.h"
#include "ServiceReplies.h"
#include "SessionNames.h"
#include "ShellServices.h"
#include "ZelPlatform.h"
#include "WriteFailure.h"
#include "ui_DialogLogin.h"

#include <QBitmap>
#include <QCompleter>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QTextCodec>

namespace Zel {

namespace {

const char* const kLoginNormal = ":/login1.png";
const char* const kLoginHover = ":/login2.png";
const char* const kLoginPressed = ":/login3.png";

RememberedLoginStore storeFor(const QString& path, const QString& oldProgramFolder)
{
    if (!path.isEmpty())
        return RememberedLoginStore(path, oldProgramFolder);
    return RememberedLoginStore(RememberedLoginStore::defaultFile(),
                                oldProgramFolder.isEmpty() ? QString::fromStdString(ZelPlatform::programFolder())
                                                           : oldProgramFolder);
}

QTextCodec* gbCodec()
{
    // GB18030 contains GB2312, so replies in the older encoding decode to the same text.
    return QTextCodec::codecForName("GB18030");
}

} // namespace

ZelLogin::ZelLogin(ShellServices* shell, QWidget* parent, const QString& rememberedLoginsPath,
                   const QString& oldProgramFolder)
    : QDialog(parent)
    , ui(new Ui::DialogLogin)
    , m_shell(shell)
    , m_store(storeFor(rememberedLoginsPath, oldProgramFolder))
{
    initDialogPictures();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->labelNetState->hide();

    m_background = QPixmap(QStringLiteral(":/login_bg.png"));
    // The mask gives the frameless window the outline of the picture, and the fixed size keeps the
    // two matched: paintEvent draws the picture unscaled from the top left corner.
    setFixedSize(m_background.size());
    setMask(m_background.mask());

    auto makeButton = [this](const char* name, const QRect& geometry, const char* normal,
                             const char* hover, const char* pressed, bool takesFocus) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(geometry);
        button->setFlat(true);
        button->setAutoFillBackground(true);
        setButtonImages(button, QLatin1String(normal), QLatin1String(hover), QLatin1String(pressed));
        // Buttons without focus stay out of the Tab order, and a click on them leaves the cursor
        // in the field the user was filling.
        if (!takesFocus)
            button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_loginButton = makeButton("pushButtonLogin", QRect(149, 175, 96, 34), kLoginNormal, kLoginHover,
                               kLoginPressed, true);
    m_registerButton = makeButton("pushButtonRegister", QRect(315, 132, 65, 26), ":/reg1.png",
                                  ":/reg2.png", ":/reg3.png", false);
    m_findPasswordButton = makeButton("pushButtonFindPassword", QRect(245, 131, 59, 26),
                                      ":/find_pw1.png", ":/find_pw2.png", ":/find_pw3.png", false);
    m_closeButton = makeButton("pushButtonClose", QRect(365, 6, 15, 15), ":/OpenButton/btn_close.png",
                               ":/OpenButton/btn_close2.png", ":/OpenButton/btn_close3.png", true);
    connect(m_loginButton, &QPushButton::clicked, this, &ZelLogin::loginOK);
    connect(m_registerButton, &QPushButton::clicked, this, &ZelLogin::registerUser);
    connect(m_findPasswordButton, &QPushButton::clicked, this, &ZelLogin::findMyPassword);
    connect(m_closeButton, &QPushButton::clicked, this, &ZelLogin::close);

    // User names differ by letter case: completion must not turn a typed
    // "Bob" into a listed "bob".
    if (QCompleter* completer = ui->comboBoxUserID->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);

    m_manager = new QNetworkAccessManager(this);
    connect(ui->comboBoxUserID, &QComboBox::editTextChanged, this, &ZelLogin::editChanged);
    connect(ui->comboBoxUserID, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { curIndexChanged(ui->comboBoxUserID->itemText(index)); });
    connect(m_manager, &QNetworkAccessManager::finished, this, &ZelLogin::replyFinished);
    // Typing into the password field ends the remembered entry's placeholder.
    connect(ui->lineEditPassword, &QLineEdit::textEdited, this, [this] { m_placeholderShown = false; });

    // Comes after the connections above: filling the list changes the current index, and that
    // signal is what puts the placeholder and the check box in place.
    readRememberedLogins();
}

ZelLogin::~ZelLogin()
{
    // Goes before the ui is deleted, since aborting calls back into this dialog and resets the
    // login button.
    abandonPendingReply();
    delete ui;
}

bool ZelLogin::parseCheckUserReply(const QString& text, int* userKind)
{
    // The Zel:: is needed: without it the name would find this member first and the call would
    // recurse without end.
    return Zel::parseCheckUserReply(text, userKind);
}

bool ZelLogin::checkUserKind(bool showMessage)
{
    // Holds only for the latest attempt, as loginOK sets the kind back to 0 before each check.
    if (m_userKind != 3)
        return true;
    if (showMessage)
        showErrorMessage(QStringLiteral("店铺用户无法操作此功能!"));
    return false;
}

void ZelLogin::readRememberedLogins()
{
    m_records = m_store.load();
    // An old file that could not be moved is still read next time.
    if (!m_store.error().isEmpty() && logLine)
        logLine(QStringLiteral("The remembered logins were not moved to %1: %2").arg(m_store.file(), m_store.error()));

    int select = -1;
    int firstLastUsed = -1;
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records[i].lastUsed) {
            firstLastUsed = i;
            break;
        }
    }
    QComboBox* combo = ui->comboBoxUserID;
    // Filled from the back, so the record appended last is listed first. With records ann, bob and
    // cy and bob last used, the list reads cy, bob, ann and select becomes 1. Without a last used
    // record the top entry is chosen.
    for (int i = m_records.size() - 1; i >= 0; --i) {
        combo->addItem(m_records[i].userName);
        if (i == firstLastUsed)
            select = combo->count() - 1;
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(select >= 0 ? select : 0);
}

// Another name makes the password in the field meaningless, so it goes. When an entry is picked,
// Qt changes the edit text before it signals the new index: this clearing comes first, and
// curIndexChanged then fills the placeholder in.
void ZelLogin::editChanged(const QString&)
{
    m_placeholderShown = false;
    ui->lineEditPassword->clear();
}

// Takes the first record whose name matches exactly. A name without a record leaves m_selected as
// it was, which is why loginOK compares the user name again before it uses the selected record.
void ZelLogin::curIndexChanged(const QString& name)
{
    for (int i = 0; i < m_records.size(); ++i) {
        const RememberedLogin& r = m_records[i];
        if (r.userName == name) {
            m_selected = i;
            // A stored length of 6 shows as "111111", so the field has the look of the real
            // password without holding it. A length of 0 or less gives an empty field.
            m_placeholder = QString(qMax(0, r.passwordLength), QLatin1Char('1'));
            // setText does not emit textEdited, so filling the field from here does not end the
            // placeholder.
            ui->lineEditPassword->setText(m_placeholder);
            // An entry saved without its credential never counts as a placeholder, whatever length
            // it carries.
            m_placeholderShown = r.remember && !m_placeholder.isEmpty();
            ui->checkBoxRecordPwd->setChecked(r.remember);
            return;
        }
    }
}

void ZelLogin::loginOK()
{
    if (m_busy)
        return;
    const QString userName = ui->comboBoxUserID->currentText();
    const QString password = ui->lineEditPassword->text();
    if (password.isEmpty() || userName.isEmpty()) {
        showErrorMessage(QStringLiteral("用户名或密码不能为空!"));
        setLoginButtonBusy(false);
        return;
    }

    // Each attempt starts from a plain account; the reply sets the kind.
    m_userKind = 0;
    const RememberedLogin* selected =
        (m_selected >= 0 && m_selected < m_records.size()) ? &m_records[m_selected] : nullptr;
    // The remembered credential stands in for the password only while the
    // field shows its untouched placeholder; anything typed is what is sent.
    if (selected && selected->userName == userName && selected->remember
        && selected->passwordLength != 0 && m_placeholderShown && password == m_placeholder) {
        m_credential = selected->credential;
        m_passwordLength = selected->passwordLength;
    } else {
        // The length is stored beside the credential only to size the placeholder the next time
        // this user is picked.
        m_passwordLength = password.size();
        m_credential = QString::fromStdString(loginCredentialOfUtf8(password.toStdString()));
    }

    // The post only starts the request; its finished signal comes later from the event loop, when
    // m_busy is already set.
    sendCheckUser(userName);
    m_busy = true;
    setLoginButtonBusy(true);
}

void ZelLogin::sendCheckUser(const QString& userName)
{
    const QUrl url = serviceUrl(m_shell->serverUrl(), QStringLiteral("home/checkuser"),
                                {{QStringLiteral("username"), userName},
                                 {QStringLiteral("password"), m_credential}});
    // The body is empty. The reply is kept because replyFinished tells the current attempt from an
    // abandoned one by this pointer alone.
    m_pending = m_manager->post(serviceRequest(url, true), QByteArray());
}

void ZelLogin::replyFinished(QNetworkReply* reply)
{
    if (!reply)
        return;
    // The manager also signals replies that abandonPendingReply aborted. They no longer match
    // m_pending and are released without a message.
    if (reply != m_pending) {
        reply->deleteLater();
        return;
    }
    // Cleared before anything else, so that accept() below, which runs done() and
    // abandonPendingReply, finds nothing to abort.
    m_pending = nullptr;
    const bool transferred = reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    const QString text = transferred ? gbCodec()->toUnicode(reply->readAll()) : QString();
    const QByteArray session = transferred ? reply->rawHeader(ZelSession::kHeader) : QByteArray();
    reply->deleteLater();
    // Released before the message boxes, so every outcome that leaves the dialog open allows
    // another try.
    m_busy = false;
    setLoginButtonBusy(false);

    // A failed connection says nothing about the password, so the field is kept and the user can
    // simply press the button again.
    if (!transferred) {
        showErrorMessage(QStringLiteral("连接服务器失败!"));
        return;
    }
    // loginOK has set the kind to 0, so a bare "true" leaves 0, while "true,40" makes it 3 and
    // checkUserKind then answers false.
    if (!parseCheckUserReply(text, &m_userKind)) {
        showInfoMessage(QStringLiteral("用户名或密码错误!"));
        // The wrong password goes; the field is ready for the next try.
        m_placeholderShown = false;
        ui->lineEditPassword->clear();
        ui->lineEditPassword->setFocus(Qt::OtherFocusReason);
        return;
    }

    RememberedLogin login;
    login.userName = ui->comboBoxUserID->currentText();
    login.remember = ui->checkBoxRecordPwd->isChecked();
    login.reserved = false;
    // Without the check box the credential is not copied, and saveRememberedLogin then overwrites
    // the one an earlier sign-in stored for this user.
    if (login.remember) {
        login.credential = m_credential;
        login.passwordLength = m_passwordLength;
    }
    m_shell->setUserName(login.userName);
    // The session proves to the service who uploads and saves works.
    m_shell->setSessionToken(session);
    saveRememberedLogin(login);
    accept();
}

// Updates the user's record in place or appends a new one, then writes the whole list. A failed
// write does not undo the sign-in: replyFinished accepts the dialog either way.
void ZelLogin::saveRememberedLogin(const RememberedLogin& login)
{
    bool found = false;
    for (RememberedLogin& r : m_records) {
        if (r.userName == login.userName) {
            r.credential = login.credential;
            r.remember = login.remember;
            r.reserved = login.reserved;
            r.passwordLength = login.passwordLength;
            found = true;
            break;
        }
    }
    if (!found)
        m_records.append(login);
    // Clears the mark on the other users as well, so the next start selects the one who has just
    // signed in.
    for (RememberedLogin& r : m_records)
        r.lastUsed = r.userName == login.userName;
    if (m_store.save(m_records))
        return;
    // The sign-in goes on; the user learns once that it will not be
    // remembered, the log each time.
    if (logLine)
        logLine(QStringLiteral("The remembered logins could not be saved to %1: %2").arg(m_store.file(), m_store.error()));
    if (m_storeFailureShown)
        return;
    m_storeFailureShown = true;
    // The two-argument arg() fills both places in one pass, so a percent sign in the note or the
    // file path is not taken for a place marker.
    showErrorMessage(QStringLiteral("无法保存登录记录%1，下次启动时不会记住用户名和密码。\n%2")
                         .arg(QString::fromStdString(ZelCore::writeFailureNote(m_store.errorNumber())), m_store.file()));
}

void ZelLogin::registerUser()
{
    openServicePage(QStringLiteral("member/reg"));
}

void ZelLogin::findMyPassword()
{
    openServicePage(QStringLiteral("member/forget"));
}

// The address is built at each click from the shell's current server URL. An empty openBrowser is
// replaced by an opener that answers false, since calling an empty std::function would throw.
void ZelLogin::openServicePage(const QString& path)
{
    // Without a desktop browser nothing would open: the user gets the address.
    openInDesktopBrowser(serviceUrl(m_shell->serverUrl(), path), openBrowser ? openBrowser : BrowserOpener([](const QUrl&) { return false; }));
}

void ZelLogin::abandonPendingReply()
{
    if (!m_pending)
        return;
    QNetworkReply* reply = m_pending;
    // Must be cleared before abort(), which emits finished at once: replyFinished would otherwise
    // take the aborted reply for a failed check and show its error message.
    m_pending = nullptr;
    reply->abort();
    reply->deleteLater();
    m_busy = false;
    setLoginButtonBusy(false);
}

void ZelLogin::done(int result)
{
    // Closing the dialog while a check runs drops that check: its answer
    // must not sign anyone in behind a closed dialog.
    abandonPendingReply();
    QDialog::done(result);
}

// While busy, all three states show the pressed picture, so hovering changes nothing. The button
// stays enabled; it is m_busy in loginOK that ignores further clicks.
void ZelLogin::setLoginButtonBusy(bool busy)
{
    if (busy)
        setButtonImages(m_loginButton, QLatin1String(kLoginPressed), QLatin1String(kLoginPressed),
                        QLatin1String(kLoginPressed));
    else
        setButtonImages(m_loginButton, QLatin1String(kLoginNormal), QLatin1String(kLoginHover),
                        QLatin1String(kLoginPressed));
}

void ZelLogin::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

void ZelLogin::mousePressEvent(QMouseEvent* event)
{
    // Keeps the distance from the window's corner to the cursor. Pressed at (500, 300) with the
    // window at (400, 250) it is (100, 50); dragging to (520, 310) then moves the window to (420,
    // 260).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void ZelLogin::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry no single button, so the held ones are tested through buttons().
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPos() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

} // namespace Zel
