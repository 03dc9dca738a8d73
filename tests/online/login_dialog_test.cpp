// The login dialog driven with QTest against the stand-in service.
#include "LoginCredential.h"
#include "OnlineRequest.h"
#include "RememberedLogins.h"
#include "ShellServices.h"
#include "StandInService.h"
#include "ZelLogin.h"
#include "PatientWait.h"
#include "SmallDisk.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

// Title and text are copied out while the box is open, since the box itself may be gone by the
// time a test looks at them.
struct SeenBox {
    QString title;
    QString text;
};

// Answers every message box that opens, remembering what it said.
class MessageBoxWatcher {
public:
    // The watcher polls with a timer because a modal QMessageBox blocks its caller in a nested
    // event loop. Timers still fire inside that loop, so the box is answered from within and the
    // test's click can return.
    MessageBoxWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // The "seen" property marks a box already dealt with. A clicked box can still
                // exist at a later tick, and without the mark it could be recorded twice and upset
                // the exact counts the tests compare.
                if (!box || !box->isVisible() || box->property("seen").toBool())
                    continue;
                box->setProperty("seen", true);
                // Recorded before OK is clicked, so by the time the code that opened the box runs
                // on, its text is already in the list.
                seen.append({box->windowTitle(), box->text()});
                EXPECT_FALSE(box->iconPixmap().isNull()) << "message box without the program icon";
                QAbstractButton* ok = box->button(QMessageBox::Ok);
                EXPECT_NE(ok, nullptr);
                // One OK button and nothing else: with a second button, the automatic click would
                // be making a choice on the test's behalf.
                EXPECT_EQ(box->buttons().size(), 1);
                if (ok)
                    ok->click();
            }
        });
        // Ten milliseconds between looks. A box therefore stays open briefly, and a test that
        // expects one waits on the list or relies on the modal call not returning before the
        // answer.
        m_timer.start(10);
    }
    // Grows over the whole test unless the test clears it. Tests either clear it before a step or
    // compare its size with a count taken earlier.
    QList<SeenBox> seen;

private:
    QTimer m_timer;
};

// The two box titles. The dialog uses the information title for a refused name or password and the
// error title for empty fields, an unreachable service, the shop gate and a login file that cannot
// be saved. Titles and texts are compared whole, so a change of wording in the dialog has to be
// made here as well.
const QString kInfo = QStringLiteral("信息");
const QString kError = QStringLiteral("错误");
const QString kWrong = QStringLiteral("用户名或密码错误!");
const QString kEmpty = QStringLiteral("用户名或密码不能为空!");
const QString kNoService = QStringLiteral("连接服务器失败!");
const QString kShop = QStringLiteral("店铺用户无法操作此功能!");

// An account as the service knows it. The kind here is the service's code, not the number the
// dialog reports: 10, 20, 30 and 40 come back from getUserKind as 0, 1, 2 and 3.
struct TestUser {
    QString name;
    QString password;
    unsigned kind;
};

// Each account covers a case: a Chinese name and password, characters with a meaning in web
// addresses, a kind code the dialog does not know (99), and two names that differ only in letter
// case and have different passwords. Tests rely on these exact values.
const TestUser kUsers[] = {
    {QStringLiteral("alice"), QStringLiteral("secret1"), 10},
    {QStringLiteral("shop"), QStringLiteral("shop-pw"), 40},
    {QStringLiteral("张三"), QStringLiteral("密码123"), 20},
    {QStringLiteral("a&b #c+d 中"), QStringLiteral("p+&#% 码"), 30},
    {QStringLiteral("odd"), QStringLiteral("odd-pw"), 99},
    {QStringLiteral("bob"), QStringLiteral("pw-bob"), 10},
    {QStringLiteral("Bob"), QStringLiteral("pw-Bob2"), 10},
};

// Types text as key presses; characters without a key of their own (Chinese
// text) arrive as the text of an unknown key, as an input method gives them.
void typeText(QWidget* widget, const QString& text)
{
    // Goes through UTF-16 units, so a character outside the basic plane would arrive as two
    // events. The texts used here have none.
    for (const QChar c : text) {
        if (c.unicode() < 0x7F)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Gives an empty array both for a file that cannot be opened and for one that is empty. A test
// that compares contents before and after must first make sure the earlier contents are not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion in here ends only this helper; the calling test goes on with the failure
// recorded. The file is closed on return, so a dialog opened next reads the complete bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Fixture for the dialog tests. The service is shared by the whole suite, while the program
// folder, shell, watcher and dialog are new for each test. The usual course is open(), type(),
// loginAndWait(), then a look at signedIn(), the watcher's boxes, the shell and the login file.
// Calling open() again plays the next start of the program, because the login file outlives the
// dialog.
class LoginDialogTest : public ::testing::Test {
protected:
    // Accounts are added before the service starts. If an assertion fails here the pointer is
    // already set, which is why SetUp also asks whether the service is running.
    static void SetUpTestSuite()
    {
        service = new StandInService;
        for (const TestUser& u : kUsers) {
            QString error;
            ASSERT_TRUE(service->addUser(u.name, u.password, u.kind, &error)) << error.toStdString();
        }
        QString error;
        ASSERT_TRUE(service->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(service, nullptr);
        ASSERT_TRUE(service->isRunning());
        // The default login file lies in this folder. It starts without the file, so a test can
        // take the file's existence as proof that a sign-in wrote it.
        ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("media")));
        shell.setServerUrl(service->serverUrl());
        // The timeout is a global setting that outlives a test. Setting it here undoes the 400 ms
        // that the hanging-service test chooses.
        Zel::setRequestTimeoutMs(10000);
    }

    QString dbPath() const { return program.filePath(QStringLiteral("media/halvorinth.db")); }

    // An empty path stands for dbPath(). The new dialog is built before the assignment destroys
    // the previous one, so pointers to the old dialog or its children are invalid after this call.
    // Tests should fetch widgets again through the helpers below.
    Zel::ZelLogin* open(const QString& path = QString())
    {
        dialog = std::make_unique<Zel::ZelLogin>(&shell, nullptr, path.isEmpty() ? dbPath() : path);
        dialog->show();
        EXPECT_TRUE(zeltest::waitExposed(dialog.get()));
        return dialog.get();
    }

    // These helpers look widgets up by object name in the current dialog, each time anew. They
    // return null if the name is not found, so renaming a widget in the dialog breaks the tests at
    // this point.
    QComboBox* combo() { return dialog->findChild<QComboBox*>(QStringLiteral("comboBoxUserID")); }
    QLineEdit* password() { return dialog->findChild<QLineEdit*>(QStringLiteral("lineEditPassword")); }
    QCheckBox* remember() { return dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxRecordPwd")); }
    QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(QLatin1String(name)); }

    // The name goes in before the password, because editing the name clears the password field. In
    // the other order the typed password would be lost. The tick is set last, over whatever
    // loading a remembered user had left there.
    void type(const QString& user, const QString& pass, bool rememberIt = false)
    {
        combo()->lineEdit()->selectAll();
        // Select and Backspace empty the field through key events, as a user would, instead of
        // setting the text from code.
        QTest::keyClick(combo()->lineEdit(), Qt::Key_Backspace);
        typeText(combo()->lineEdit(), user);
        password()->clear();
        typeText(password(), pass);
        remember()->setChecked(rememberIt);
    }

    void clickLogin() { QTest::mouseClick(button("pushButtonLogin"), Qt::LeftButton); }

    // Clicks the login button and waits for the dialog to close or for a box.
    void loginAndWait()
    {
        // Counted before the click, because a modal box can open and be answered while the click
        // is still being handled. A count taken afterwards would include it, and the wait below
        // would run to its limit.
        const int boxes = watcher.seen.size();
        clickLogin();
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible() || watcher.seen.size() > boxes; }, zeltest::kPatientWaitMs))
            << "neither signed in nor told why";
        // A box or a closed dialog can show up before the check has fully wound down. Waiting for
        // idle lets the next click start a new check, as clicks during a running one are ignored.
        ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }, zeltest::kPatientWaitMs));
    }

    // Both halves are needed: a visible dialog is still waiting for the user, and one closed with
    // Escape is hidden too but has the result Rejected.
    bool signedIn() const { return dialog->result() == QDialog::Accepted && !dialog->isVisible(); }

    static StandInService* service;
    QTemporaryDir program;
    // Declared before the dialog, which holds a pointer to it. Members are destroyed in reverse
    // order, so the dialog goes first and the shell is still there while it does.
    Zel::BasicShellServices shell;
    MessageBoxWatcher watcher;
    std::unique_ptr<Zel::ZelLogin> dialog;
};

StandInService* LoginDialogTest::service = nullptr;

// Checks the fixed look of the window: a frameless shape cut by a mask, a size that cannot change,
// and pictures drawn from the program's resources.
TEST_F(LoginDialogTest, WindowTakesTheShapeOfItsPicture)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorvane(Beta1.0)"));
    EXPECT_EQ(dialog->size(), QSize(397, 220));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    const QRegion mask = dialog->mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "rounded corner is cut away";
    // A point near the middle of the 397 by 220 window. Together with the corner check it shows
    // that the mask cuts the edge and not the whole picture.
    EXPECT_TRUE(mask.contains(QPoint(200, 110)));
    EXPECT_FALSE(dialog->windowIcon().isNull());
    for (const char* name : {"pushButtonLogin", "pushButtonRegister", "pushButtonFindPassword", "pushButtonClose"})
        ASSERT_NE(button(name), nullptr) << name;
    EXPECT_EQ(button("pushButtonRegister")->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button("pushButtonLogin")->styleSheet().contains(QStringLiteral(":/login1.png")));
    // QPixmap gives a null picture for a resource that does not exist, so these lines show that
    // the images are built into the program and can be decoded.
    EXPECT_FALSE(QPixmap(QStringLiteral(":/login2.png")).isNull());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/OpenButton/btn_close3.png")).isNull());
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("labelNetState"))->isVisible());
}

TEST_F(LoginDialogTest, RightPasswordSignsIn)
{
    open();
    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    loginAndWait();
    EXPECT_TRUE(signedIn());
    EXPECT_TRUE(watcher.seen.isEmpty());
    EXPECT_EQ(shell.userName(), QStringLiteral("alice"));
    EXPECT_EQ(shell.sessionToken().size(), 64) << "the sign-in gave no session";
    EXPECT_EQ(dialog->getUserKind(), 0);

    // The file is read back directly instead of asking the dialog, so this proves what was stored.
    // A sign-in is recorded even without the tick: the name is kept and marked as last used, but
    // no credential and no password length.
    const Zel::RememberedLoginList records = Zel::readRememberedLoginFile(dbPath());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].userName, QStringLiteral("alice"));
    EXPECT_TRUE(records[0].credential.isEmpty()) << "not asked to remember";
    EXPECT_FALSE(records[0].remember);
    EXPECT_EQ(records[0].passwordLength, 0);
    EXPECT_TRUE(records[0].lastUsed);
}

// Four ways to fail: a wrong password, the right one in capitals, an unknown name, and a known
// name in another letter case. The same text answers them all, so the user cannot tell from it
// which half was wrong.
TEST_F(LoginDialogTest, WrongPasswordOrUnknownUserKeepsTheDialogOpen)
{
    open();
    struct Case { QString user; QString pass; };
    const Case cases[] = {
        {QStringLiteral("alice"), QStringLiteral("secret2")},
        {QStringLiteral("alice"), QStringLiteral("SECRET1")},
        {QStringLiteral("nobody"), QStringLiteral("secret1")},
        {QStringLiteral("Alice"), QStringLiteral("secret1")},
    };
    for (const Case& c : cases) {
        type(c.user, c.pass);
        loginAndWait();
        ASSERT_FALSE(watcher.seen.isEmpty()) << c.user.toStdString();
        EXPECT_EQ(watcher.seen.last().title, kInfo);
        EXPECT_EQ(watcher.seen.last().text, kWrong);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), int(QDialog::Accepted));
        // The normal button picture must be back, since a running check swaps it for another.
        EXPECT_TRUE(button("pushButtonLogin")->styleSheet().contains(QStringLiteral(":/login1.png")));
        // The wrong password is gone and the field is ready for the next try.
        EXPECT_TRUE(password()->text().isEmpty()) << c.pass.toStdString();
        EXPECT_EQ(dialog->focusWidget(), password());
    }
    EXPECT_TRUE(shell.userName().isEmpty());
    EXPECT_TRUE(shell.sessionToken().isEmpty()) << "a failed sign-in gave a session";
    // The test's folder began without this file, so its absence shows that none of the four
    // failures wrote a record.
    EXPECT_FALSE(QFileInfo::exists(dbPath())) << "a failed sign-in writes nothing";

    // The same dialog still signs in afterwards.
    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    loginAndWait();
    EXPECT_TRUE(signedIn());
}

TEST_F(LoginDialogTest, EmptyFieldsAreRefusedWithoutARequest)
{
    // This server would say yes to whatever reaches it, so a refused attempt that did send a
    // request would show up as a sign-in or as an extra request in the count.
    ScriptedServer recorder(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\ntrue,10"));
    shell.setServerUrl(recorder.serverUrl());
    open();
    struct Case { QString user; QString pass; };
    const Case cases[] = {
        {QString(), QStringLiteral("secret1")},
        {QStringLiteral("alice"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        type(c.user, c.pass);
        const int before = watcher.seen.size();
        // A bare click instead of loginAndWait(), which waits for idle and could hide a check that
        // had been started by mistake.
        clickLogin();
        ASSERT_TRUE(waitUntil([&] { return watcher.seen.size() > before; }, zeltest::kPatientWaitMs));
        EXPECT_EQ(watcher.seen.last().title, kError);
        EXPECT_EQ(watcher.seen.last().text, kEmpty);
        EXPECT_FALSE(dialog->isBusy());
        EXPECT_TRUE(dialog->isVisible());
    }
    // A request made now is the first the recorder sees: none of the refused
    // attempts sent one before it.
    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    loginAndWait();
    EXPECT_TRUE(signedIn());
    // Exactly one request, that of the complete attempt. Three refused attempts that had each sent
    // one would make it four.
    EXPECT_EQ(recorder.requestCount(), 1);
}

// An unreachable service must not look like a wrong password: the title is the error one and the
// text speaks of the connection. The user name in the shell stays empty.
TEST_F(LoginDialogTest, ServiceDownIsReportedAsSuch)
{
    shell.setServerUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    open();
    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    loginAndWait();
    ASSERT_EQ(watcher.seen.size(), 1);
    EXPECT_EQ(watcher.seen[0].title, kError);
    EXPECT_EQ(watcher.seen[0].text, kNoService);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(shell.userName().isEmpty());
}

TEST_F(LoginDialogTest, HangingServiceTimesOutAndOnlyOneRequestIsSent)
{
    ScriptedServer silent; // reads requests, never answers
    shell.setServerUrl(silent.serverUrl());
    // Short enough to keep the test quick, yet long enough for the busy state and the second click
    // to be examined before the check gives up.
    Zel::setRequestTimeoutMs(400);
    open();
    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    clickLogin();
    // Looked at straight after the click with no waiting, which shows that the check runs in the
    // background and the click does not block until it ends.
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_TRUE(button("pushButtonLogin")->styleSheet().contains(QStringLiteral(":/login3.png")));
    EXPECT_FALSE(button("pushButtonLogin")->styleSheet().contains(QStringLiteral(":/login1.png")));
    clickLogin(); // ignored while the first check runs
    ASSERT_TRUE(waitUntil([&] { return !watcher.seen.isEmpty(); }, zeltest::kPatientWaitMs)) << "the dialog hangs";
    EXPECT_EQ(watcher.seen[0].text, kNoService);
    // Counted after the timeout, when a request from the second click would have had its chance to
    // arrive.
    EXPECT_EQ(silent.requestCount(), 1);
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->isVisible());
    // After a timeout the button must look ready again, or the user would think the check still
    // runs.
    EXPECT_TRUE(button("pushButtonLogin")->styleSheet().contains(QStringLiteral(":/login1.png")));
}

// Two separate decisions are tested. Any listed status other than 200 is reported as a failed
// connection, even with a body that says yes. With status 200 the body decides, and one that does
// not begin with the word true counts as a wrong password.
TEST_F(LoginDialogTest, OnlyAnHttpOkReplyBeginningWithTrueSignsIn)
{
    struct Case { QByteArray response; bool signsIn; QString box; };
    // Builds a complete reply with a matching length, for example 7 for "true,10". The status text
    // is pasted in as it is, so the 302 case can slip a Location header in behind it.
    auto http = [](const QByteArray& status, const QByteArray& body) {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
    };
    const Case cases[] = {
        {http("200 OK", "true,10"), true, QString()},
        {http("200 OK", "true"), true, QString()},
        {http("500 Internal Server Error", "true,10"), false, kNoService},
        {http("404 Not Found", "true,10"), false, kNoService},
        {http("302 Found\r\nLocation: /elsewhere", "true,10"), false, kNoService},
        {http("203 Non-Authoritative Information", "true,10"), false, kNoService},
        {http("200 OK", "<html>not true,10</html>"), false, kWrong},
        {http("200 OK", "false"), false, kWrong},
        {http("200 OK", ""), false, kWrong},
    };
    for (const Case& c : cases) {
        ScriptedServer server(c.response);
        shell.setServerUrl(server.serverUrl());
        // Every case gets its own dialog and server but shares the watcher. Clearing the list lets
        // a refusal be checked as exactly one box.
        watcher.seen.clear();
        open();
        type(QStringLiteral("alice"), QStringLiteral("secret1"));
        loginAndWait();
        EXPECT_EQ(signedIn(), c.signsIn) << c.response.toStdString();
        if (!c.signsIn) {
            ASSERT_EQ(watcher.seen.size(), 1) << c.response.toStdString();
            EXPECT_EQ(watcher.seen[0].text, c.box) << c.response.toStdString();
        }
    }
}

// Tests the parsing function alone, with no dialog or service. The result says whether the reply
// grants the sign-in; the kind is a separate output, written only when the code after the comma is
// known.
TEST_F(LoginDialogTest, ReplyReading)
{
    struct Case { const char* reply; bool ok; int kindAfter; };
    // A value that no account kind has, so an output left untouched can be told from one set to 0.
    const int unchanged = -7;
    const Case cases[] = {
        {"true,10", true, 0},   {"true,20", true, 1},      {"true,30", true, 2},
        {"true,40", true, 3},   {"true", true, unchanged}, {"true,99", true, unchanged},
        {"true,abc", true, unchanged}, {" true,20\r\n", true, 1}, {"true,", true, unchanged},
        {"false", false, unchanged}, {"untrue,10", false, unchanged}, {"TRUE,10", false, unchanged},
        {"Not Found true,10", false, unchanged}, {"", false, unchanged}, {"truex,10", false, unchanged},
    };
    for (const Case& c : cases) {
        int kind = unchanged;
        // Surrounding blanks are ignored, so " true,20\r\n" still gives kind 1. Letter case
        // counts, and the word must end at the comma or at the end of the reply: "truex,10" is
        // refused, while "true,abc" is accepted with the kind left as it was.
        EXPECT_EQ(Zel::ZelLogin::parseCheckUserReply(QString::fromLatin1(c.reply), &kind), c.ok) << c.reply;
        EXPECT_EQ(kind, c.kindAfter) << c.reply;
    }
}

// The order of the cases matters. The unknown code 99 follows the shop account, so the dialog
// holds kind 3 just before. Parsing alone leaves the kind untouched for such a code; getting 0
// shows that the dialog resets it for a new sign-in.
TEST_F(LoginDialogTest, AccountKindsAndTheShopGate)
{
    struct Case { QString user; QString pass; int kind; };
    const Case cases[] = {
        {QStringLiteral("alice"), QStringLiteral("secret1"), 0},
        {QStringLiteral("张三"), QStringLiteral("密码123"), 1},
        {QStringLiteral("a&b #c+d 中"), QStringLiteral("p+&#% 码"), 2},
        {QStringLiteral("shop"), QStringLiteral("shop-pw"), 3},
        // A code the program does not know: the kind starts afresh.
        {QStringLiteral("odd"), QStringLiteral("odd-pw"), 0},
    };
    open();
    for (const Case& c : cases) {
        // One dialog signs in again and again, as the shell's re-login does.
        dialog->show();
        // Needed for the later checks that the list is empty, since the shop account's message
        // would otherwise carry over into the next case.
        watcher.seen.clear();
        type(c.user, c.pass);
        loginAndWait();
        ASSERT_TRUE(signedIn()) << c.user.toStdString();
        EXPECT_EQ(shell.userName(), c.user);
        EXPECT_EQ(dialog->getUserKind(), c.kind) << c.user.toStdString();

        // Kind 3, the shop account, is refused, and the other three pass. The argument decides
        // only whether a box is shown, not the answer.
        EXPECT_EQ(dialog->checkUserKind(false), c.kind != 3);
        EXPECT_TRUE(watcher.seen.isEmpty()) << "no message unless asked";
        EXPECT_EQ(dialog->checkUserKind(true), c.kind != 3);
        if (c.kind == 3) {
            ASSERT_TRUE(waitUntil([&] { return !watcher.seen.isEmpty(); }, zeltest::kPatientWaitMs));
            EXPECT_EQ(watcher.seen[0].title, kError);
            EXPECT_EQ(watcher.seen[0].text, kShop);
        } else {
            // The boxes are modal: one shown by checkUserKind would have been
            // answered, and seen, before it returned.
            EXPECT_TRUE(watcher.seen.isEmpty());
        }
    }
}

// Pins the stored bytes as a whole. A change in the order, width or byte order of the fields fails
// here, even if the program's own reader and writer still agree with each other.
TEST_F(LoginDialogTest, RememberedLoginIsWrittenInItsByteFormat)
{
    open();
    type(QStringLiteral("alice"), QStringLiteral("secret1"), true);
    loginAndWait();
    ASSERT_TRUE(signedIn());
    // alice, credential of "secret1", remembered, not reserved, 7 characters, last used.
    const QByteArray expected = QByteArray::fromHex(
        "0000000a0061006c006900630065000000400035003400430034003000390030"
        "0033003400410034003400350039003300410042003500450037003500440043"
        "00370045003100310041003300330037003301000000000701");
    // Compared as hex text so that a mismatch prints in readable form.
    EXPECT_EQ(readFile(dbPath()).toHex(), expected.toHex());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(dbPath()).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions. 0600 lets the owner read and
    // write and gives nobody else access, as the file holds a credential that can sign in.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LoginDialogTest, RememberedLoginIsReloadedAndItsPlaceholderSignsIn)
{
    open();
    type(QStringLiteral("张三"), QStringLiteral("密码123"), true);
    loginAndWait();
    ASSERT_TRUE(signedIn());
    // Emptied so that the name found later must come from the second sign-in and not from the
    // first.
    shell.setUserName(QString());

    // The new dialog shares nothing with the old one but the login file and the shell. The
    // password has five characters, so the field shows five placeholders.
    open(); // next start of the program
    EXPECT_EQ(combo()->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(password()->text(), QStringLiteral("11111")) << "one placeholder per password character";
    EXPECT_TRUE(remember()->isChecked());
    // The untouched placeholder sends the remembered credential.
    loginAndWait();
    EXPECT_TRUE(signedIn());
    EXPECT_TRUE(watcher.seen.isEmpty());
    EXPECT_EQ(shell.userName(), QStringLiteral("张三"));
    EXPECT_EQ(dialog->getUserKind(), 1);
}

// The dialog has to know whether the field was touched, not what it contains. Five typed ones look
// exactly like the placeholder for a five-character password, yet they must be digested and
// refused.
TEST_F(LoginDialogTest, ATypedPasswordIsSentInsteadOfTheRememberedCredential)
{
    open();
    type(QStringLiteral("张三"), QStringLiteral("密码123"), true);
    loginAndWait();
    ASSERT_TRUE(signedIn());

    // Whatever replaces the placeholder is the password: a wrong one fails,
    // even one of the placeholder's own length and characters when typed.
    struct Case {
        const char* what;
        QString typed;
        // Chooses between setText and key presses. QLineEdit emits textEdited only for a user's
        // edits but textChanged for both, so a dialog that listened to the wrong signal would fail
        // one of the cases.
        bool byKeys;
    };
    const Case cases[] = {
        {"other text set", QStringLiteral("whatever"), false},
        {"other text typed", QStringLiteral("whatever"), true},
        {"placeholder characters typed", QStringLiteral("11111"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        // Holds in each round because a refused sign-in leaves the stored record alone. The case
        // would prove nothing if the placeholder were missing at the start.
        ASSERT_EQ(password()->text(), QStringLiteral("11111"));
        // The list is not cleared between cases, so the number of boxes is compared with this
        // starting count.
        const int boxes = watcher.seen.size();
        if (c.byKeys) {
            password()->selectAll();
            QTest::keyClick(password(), Qt::Key_Backspace);
            typeText(password(), c.typed);
        } else {
            password()->setText(c.typed);
        }
        ASSERT_EQ(password()->text(), c.typed);
        loginAndWait();
        EXPECT_FALSE(signedIn());
        ASSERT_EQ(watcher.seen.size(), boxes + 1);
        EXPECT_EQ(watcher.seen.last().text, kWrong);
    }

    // The right password typed over the placeholder signs in and is what is
    // remembered from then on.
    open();
    password()->selectAll();
    QTest::keyClick(password(), Qt::Key_Backspace);
    typeText(password(), QStringLiteral("密码123"));
    loginAndWait();
    EXPECT_TRUE(signedIn());
    const Zel::RememberedLoginList records = Zel::readRememberedLoginFile(dbPath());
    ASSERT_EQ(records.size(), 1);
    // The stored credential must be the digest of the typed text. Had the placeholder been
    // digested instead, the next start would fail to sign in.
    EXPECT_EQ(records[0].credential, QString::fromStdString(Zel::loginCredentialOfUtf8("密码123")));
}

TEST_F(LoginDialogTest, ANewPasswordTypedOverAStaleRememberedOneSignsIn)
{
    // A service of its own, because the test changes an account's password while running. On the
    // shared service that change would reach other tests.
    StandInService own;
    QString error;
    ASSERT_TRUE(own.addUser(QStringLiteral("carol"), QStringLiteral("old-pw"), 10, &error)) << error.toStdString();
    ASSERT_TRUE(own.start(&error)) << error.toStdString();
    shell.setServerUrl(own.serverUrl());
    open();
    type(QStringLiteral("carol"), QStringLiteral("old-pw"), true);
    loginAndWait();
    ASSERT_TRUE(signedIn());
    // Adding the same name again replaces its password. The login file still holds the credential
    // of the old one, which is now out of date.
    ASSERT_TRUE(own.addUser(QStringLiteral("carol"), QStringLiteral("new-pw"), 10, &error)) << error.toStdString();

    // The stale remembered credential fails; the placeholder is then gone
    // from the field, so a second try without typing asks for a password.
    open();
    loginAndWait();
    EXPECT_FALSE(signedIn());
    ASSERT_EQ(watcher.seen.size(), 1);
    EXPECT_EQ(watcher.seen.last().text, kWrong);
    EXPECT_TRUE(password()->text().isEmpty());
    // No text is typed between the two tries. The empty field is refused at once, so the stale
    // credential is not quietly sent again.
    loginAndWait();
    EXPECT_FALSE(signedIn());
    ASSERT_EQ(watcher.seen.size(), 2);
    EXPECT_EQ(watcher.seen.last().text, kEmpty);
    // The new password typed in is digested and sent.
    password()->setText(QStringLiteral("new-pw"));
    loginAndWait();
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(watcher.seen.size(), 2);
    const Zel::RememberedLoginList records = Zel::readRememberedLoginFile(dbPath());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].credential, QString::fromStdString(Zel::loginCredentialOfUtf8("new-pw")));
    // The length of the new password, which the next start turns into six placeholders.
    EXPECT_EQ(records[0].passwordLength, 6);
}

// The list shows the file's records in reverse: first, second, third in the file become third,
// second, first on screen. Which entry is selected depends on the last-used mark and not on the
// position.
TEST_F(LoginDialogTest, ThreeRememberedUsersFillTheListLastFirst)
{
    auto record = [](const char* name, bool rememberIt, int length, bool last) {
        Zel::RememberedLogin r;
        r.userName = QString::fromUtf8(name);
        r.remember = rememberIt;
        r.passwordLength = length;
        // The digest of the name serves as filler. Nobody signs in here, so the credential is not
        // checked; only the tick and the length have a visible effect.
        r.credential = rememberIt ? QString::fromStdString(Zel::loginCredentialOfUtf8(name)) : QStringLiteral("");
        r.lastUsed = last;
        return r;
    };
    const QByteArray file = Zel::encodeRememberedLogins(
        {record("first", true, 3, false), record("second", true, 6, true), record("third", false, 0, false)});
    // Written before open(), because the dialog loads its logins while it is being built.
    writeFile(dbPath(), file);

    open();
    ASSERT_EQ(combo()->count(), 3);
    EXPECT_EQ(combo()->itemText(0), QStringLiteral("third"));
    EXPECT_EQ(combo()->itemText(1), QStringLiteral("second"));
    EXPECT_EQ(combo()->itemText(2), QStringLiteral("first"));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("second"));
    EXPECT_EQ(password()->text(), QStringLiteral("111111"));
    EXPECT_TRUE(remember()->isChecked());

    // Choosing another user replaces both the password field and the tick. Going from a remembered
    // user to one who is not must leave no placeholder behind.
    combo()->setCurrentIndex(0); // third: not remembered
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_FALSE(remember()->isChecked());
    combo()->setCurrentIndex(2); // first
    // Three placeholders, from the length 3 stored for this user, where the one selected at the
    // start had six.
    EXPECT_EQ(password()->text(), QStringLiteral("111"));
    EXPECT_TRUE(remember()->isChecked());
    // One more character makes the name someone else's, so the placeholder of the chosen user must
    // no longer stand for a password.
    QTest::keyClicks(combo()->lineEdit(), QStringLiteral("x")); // typing clears the password
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_EQ(readFile(dbPath()), file) << "loading leaves the file as it was";
}

// Covers files with an odd number of marks. With b and c both marked, b is selected as the earlier
// one; with no mark among a and c, the choice falls to c, the last record.
TEST_F(LoginDialogTest, SeveralLastUsedMarksTheFirstInTheFileWins)
{
    Zel::RememberedLogin a, b, c;
    a.userName = QStringLiteral("a");
    b.userName = QStringLiteral("b");
    b.lastUsed = true;
    c.userName = QStringLiteral("c");
    c.lastUsed = true;
    writeFile(dbPath(), Zel::encodeRememberedLogins({a, b, c}));
    open();
    EXPECT_EQ(combo()->currentText(), QStringLiteral("b"));

    c.lastUsed = false;
    writeFile(dbPath(), Zel::encodeRememberedLogins({a, c}));
    // The changed file takes effect only through a new dialog; the one already open has its list
    // in memory.
    open();
    EXPECT_EQ(combo()->currentText(), QStringLiteral("c")) << "none marked: the last record of the file";
}

// Names are compared exactly. If bob and Bob were taken as one user, the second sign-in would
// overwrite the first record or send its credential.
TEST_F(LoginDialogTest, ANameInAnotherLetterCaseIsAnotherUser)
{
    open();
    type(QStringLiteral("bob"), QStringLiteral("pw-bob"), true);
    loginAndWait();
    ASSERT_TRUE(signedIn());

    open();
    EXPECT_EQ(combo()->currentText(), QStringLiteral("bob"));
    type(QStringLiteral("Bob"), QStringLiteral("pw-Bob2"), true);
    loginAndWait();
    ASSERT_TRUE(signedIn()) << "the typed password is digested, not bob's remembered one";
    const Zel::RememberedLoginList records = Zel::readRememberedLoginFile(dbPath());
    // The new user is added after the existing one, and the last-used mark moves, so a file
    // written by the dialog has it on one record only.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].userName, QStringLiteral("bob"));
    EXPECT_FALSE(records[0].lastUsed);
    EXPECT_EQ(records[1].userName, QStringLiteral("Bob"));
    EXPECT_TRUE(records[1].lastUsed);
    EXPECT_EQ(records[1].credential, QString::fromStdString(Zel::loginCredentialOfUtf8("pw-Bob2")));
}

// The tick decides what is stored after a sign-in, not what may be used for it. The placeholder
// still sends the remembered credential this once, and the rewritten record then drops it.
TEST_F(LoginDialogTest, UntickingRememberKeepsTheUserWithoutCredential)
{
    open();
    type(QStringLiteral("alice"), QStringLiteral("secret1"), true);
    loginAndWait();
    ASSERT_TRUE(signedIn());

    open();
    remember()->setChecked(false);
    loginAndWait(); // the remembered credential still signs in
    ASSERT_TRUE(signedIn());
    const Zel::RememberedLoginList records = Zel::readRememberedLoginFile(dbPath());
    ASSERT_EQ(records.size(), 1);
    EXPECT_FALSE(records[0].remember);
    EXPECT_TRUE(records[0].credential.isEmpty());
    EXPECT_FALSE(records[0].credential.isNull());
    EXPECT_EQ(records[0].passwordLength, 0);

    // A further start shows the effect: the user is still in the list and selected, but the
    // password has to be typed again.
    open();
    EXPECT_EQ(combo()->currentText(), QStringLiteral("alice"));
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_FALSE(remember()->isChecked());
}

// An ampersand, hash, plus, percent sign or blank changes its meaning in a web address or form
// unless it is escaped. These names and passwords sign in only if they reach the service
// unaltered.
TEST_F(LoginDialogTest, ChinesePasswordAndSpecialCharacterNamesSignIn)
{
    struct Case { QString user; QString pass; };
    const Case cases[] = {
        {QStringLiteral("张三"), QStringLiteral("密码123")},
        {QStringLiteral("a&b #c+d 中"), QStringLiteral("p+&#% 码")},
    };
    for (const Case& c : cases) {
        open();
        type(c.user, c.pass, true);
        loginAndWait();
        EXPECT_TRUE(signedIn()) << c.user.toStdString();
        EXPECT_EQ(shell.userName(), c.user);
    }
    const Zel::RememberedLoginList records = Zel::readRememberedLoginFile(dbPath());
    // Each open() loads what the previous sign-in stored, so the second user is added to the first
    // and the file keeps the order of the sign-ins.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].userName, QStringLiteral("张三"));
    // The length counts characters, not bytes: two Chinese characters and three digits make 5,
    // where UTF-8 would need 9 bytes.
    EXPECT_EQ(records[0].passwordLength, 5);
    EXPECT_EQ(records[1].userName, QStringLiteral("a&b #c+d 中"));
}

TEST_F(LoginDialogTest, DamagedFileLoadsWhatItCanAndIsRewrittenOnSignIn)
{
    Zel::RememberedLogin first;
    first.userName = QStringLiteral("first");
    // A complete record followed by rubbish. The reader must hold the length it finds against the
    // bytes that are left, and stop there instead of reserving memory for it.
    QByteArray damaged = Zel::encodeRememberedLogins({first});
    damaged += QByteArray::fromHex("fffffff0") + QByteArray(40, 'z'); // a string "4 GB" long
    writeFile(dbPath(), damaged);
    open();
    ASSERT_EQ(combo()->count(), 1);
    EXPECT_EQ(combo()->itemText(0), QStringLiteral("first"));
    // Merely opening the dialog does not repair or shorten the file; that waits for a successful
    // sign-in.
    EXPECT_EQ(readFile(dbPath()), damaged);

    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    loginAndWait();
    ASSERT_TRUE(signedIn());
    const Zel::RememberedLoginList records = Zel::readRememberedLoginFile(dbPath());
    // Reading back both records shows that the damaged tail is gone. Had the new record been put
    // behind it, the reader would stop before reaching it.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].userName, QStringLiteral("first"));
    EXPECT_EQ(records[1].userName, QStringLiteral("alice"));
}

// A file that cannot be written (a file stands where its folder would be)
// does not stop the sign-in; the log says so each time, the user once.
TEST_F(LoginDialogTest, SignInSucceedsWhenTheFileCannotBeWrittenAndTheUserIsToldOnce)
{
    // A path that runs through an ordinary file cannot be created by any user. Permission bits
    // would not do here, as the superuser passes over them.
    writeFile(program.filePath(QStringLiteral("blocked")), "a file, not a folder");
    const QString nowhere = program.filePath(QStringLiteral("blocked/halvorinth.db"));
    open(nowhere);
    QStringList logged;
    // The hook is set on this one dialog, which then serves both attempts. Calling open() again
    // would bring a dialog without it.
    dialog->logLine = [&](const QString& line) { logged << line; };
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        if (attempt > 0)
            dialog->show();
        type(QStringLiteral("alice"), QStringLiteral("secret1"), true);
        loginAndWait();
        EXPECT_TRUE(signedIn());
        EXPECT_EQ(shell.userName(), QStringLiteral("alice"));
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        // Still one entry after the second attempt: signing in again updates the user's record and
        // does not add another.
        ASSERT_EQ(dialog->rememberedLogins().size(), 1) << "the list in memory keeps the sign-in";
        // One line per attempt, so 1 and then 2, while the number of boxes stays at 1. The line
        // names the path that could not be written.
        EXPECT_EQ(logged.size(), attempt + 1) << logged.join(" | ").toStdString();
        EXPECT_TRUE(logged.last().contains(nowhere)) << logged.last().toStdString();
    }
    ASSERT_EQ(watcher.seen.size(), 1) << "the user is told once";
    EXPECT_EQ(watcher.seen[0].title, kError);
    EXPECT_TRUE(watcher.seen[0].text.startsWith(QStringLiteral("无法保存登录记录"))) << watcher.seen[0].text.toStdString();
}

// A data folder on a full disk, or on one that is read-only: the sign-in
// goes on, the remembered logins stay byte for byte as they were (never a
// file emptied by a write that did not fit), and the user is told why.
TEST_F(LoginDialogTest, AFullOrReadOnlyDataFolderKeepsTheRememberedLoginsAndSaysWhy)
{
    const struct {
        const char* what;
        bool full;
        const char* why;
    } cases[] = {
        {"full disk", true, "磁盘已满"},
        {"read-only disk", false, "文件夹无法写入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Mounted on a folder inside the test's program folder and made anew for each case, so
        // filling it or locking it does not touch the disk the tests run on.
        zeltest::SmallDisk disk(QFile::encodeName(program.filePath(QStringLiteral("data"))).toStdString(), 64);
        ASSERT_TRUE(disk.mounted()) << "a small file system cannot be mounted (the test needs the superuser)";
        const QString file = program.filePath(QStringLiteral("data/halvorinth.db"));
        Zel::RememberedLogin bob;
        bob.userName = QStringLiteral("bob");
        // Stored while the disk still has room and can be written. The later comparison needs real
        // contents to lose.
        ASSERT_TRUE(Zel::writeRememberedLoginFile(file, {bob}));
        const QByteArray before = readFile(file);
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(c.full ? disk.fill() : disk.makeReadOnly());

        watcher.seen.clear();
        open(file);
        type(QStringLiteral("alice"), QStringLiteral("secret1"), true);
        loginAndWait();
        EXPECT_TRUE(signedIn());
        // Writing straight over the old file would empty it first and then fail, which shows here
        // as a difference.
        EXPECT_EQ(readFile(file), before);
        ASSERT_EQ(watcher.seen.size(), 1);
        EXPECT_EQ(watcher.seen[0].title, kError);
        EXPECT_TRUE(watcher.seen[0].text.startsWith(QString::fromUtf8("无法保存登录记录（%1）").arg(QString::fromUtf8(c.why))))
            << watcher.seen[0].text.toStdString();
        // The dialog goes before the disk does, which happens when this round of the loop ends.
        dialog.reset();
    }
}

// Without a path of its own the dialog keeps the logins in the user's data
// folder, owner-only, and finds them there on the next start.
TEST_F(LoginDialogTest, LoginsAreRememberedInTheUsersDataFolder)
{
    QTemporaryDir dataHome;
    // On Linux, Qt takes the data folder from this variable. It has to be set before the expected
    // path is worked out and before a dialog is built without a path.
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/halvorinth.db");
    // Checked before a dialog exists. If the variable had no effect, the test would otherwise
    // write into the real data folder of whoever runs it.
    ASSERT_TRUE(expected.startsWith(dataHome.path())) << expected.toStdString();

    // Built directly, because open() passes a path in every case and the default one is what is
    // tested here.
    dialog = std::make_unique<Zel::ZelLogin>(&shell);
    EXPECT_EQ(dialog->rememberedLoginsPath(), expected);
    dialog->show();
    ASSERT_TRUE(zeltest::waitExposed(dialog.get()));
    type(QStringLiteral("alice"), QStringLiteral("secret1"), true);
    loginAndWait();
    ASSERT_TRUE(signedIn());
    EXPECT_TRUE(watcher.seen.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(expected));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(expected).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder made for the file is its owner's alone";

    dialog = std::make_unique<Zel::ZelLogin>(&shell);
    dialog->show();
    ASSERT_TRUE(zeltest::waitExposed(dialog.get()));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("alice"));
    EXPECT_TRUE(remember()->isChecked());
    loginAndWait();
    EXPECT_TRUE(signedIn()) << "the remembered credential signs in";
    // The dialog is destroyed while the variable still points to the temporary folder.
    dialog.reset();
    qputenv("XDG_DATA_HOME", savedHome);
}

// A file an earlier version kept in the program folder is read once and
// moved to the new place, byte for byte; it stays where it was only while
// the new place cannot be written.
TEST_F(LoginDialogTest, AnOldFileInTheProgramFolderIsReadOnceAndMoved)
{
    // A complete record with a working credential, so that the comparison after the move covers
    // every field and not only the name.
    Zel::RememberedLogin old;
    old.userName = QStringLiteral("bob");
    old.credential = QString::fromStdString(Zel::loginCredentialOfUtf8("pw-bob"));
    old.remember = true;
    old.passwordLength = 6;
    old.lastUsed = true;
    const QByteArray bytes = Zel::encodeRememberedLogins({old});
    struct Case {
        const char* folder;
        bool writable;
    };
    // Both spellings of the folder name must be found. The third case keeps the new place from
    // being created, and then the old file must survive, as it is the only copy.
    const Case cases[] = {{"Media", true}, {"media", true}, {"Media", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.writable ? "" : ", the new place not writable"));
        QTemporaryDir oldProgram;
        QTemporaryDir data;
        ASSERT_TRUE(QDir(oldProgram.path()).mkdir(QLatin1String(c.folder)));
        const QString oldFile = oldProgram.path() + QLatin1Char('/') + QLatin1String(c.folder) + QStringLiteral("/halvorinth.db");
        writeFile(oldFile, bytes);
        if (!c.writable)
            writeFile(data.filePath(QStringLiteral("user")), "a file, not a folder");
        const QString newFile = data.filePath(QStringLiteral("user/halvorinth.db"));

        // The last argument is the folder in which old files are looked for. The dialog is not
        // shown: reading and moving are done by the time the constructor returns.
        dialog = std::make_unique<Zel::ZelLogin>(&shell, nullptr, newFile, oldProgram.path());
        ASSERT_EQ(combo()->count(), 1);
        EXPECT_EQ(combo()->currentText(), QStringLiteral("bob"));
        EXPECT_TRUE(remember()->isChecked());
        // Moved means gone from the old place. In the case that cannot be written, bob is still
        // listed although the file stays behind.
        EXPECT_EQ(QFileInfo::exists(oldFile), !c.writable);
        if (!c.writable)
            continue;
        EXPECT_EQ(readFile(newFile), bytes);
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(newFile).constData(), &st), 0);
        // The moved file gets owner-only permissions, whatever it had before; writeFile sets none
        // of its own.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // Read once: a file put back in the old place is not read again.
        Zel::RememberedLogin other;
        other.userName = QStringLiteral("eve");
        // The old place now holds a different user. Finding bob and not eve shows that an existing
        // file in the new place takes precedence.
        writeFile(oldFile, Zel::encodeRememberedLogins({other}));
        dialog = std::make_unique<Zel::ZelLogin>(&shell, nullptr, newFile, oldProgram.path());
        ASSERT_EQ(combo()->count(), 1);
        EXPECT_EQ(combo()->itemText(0), QStringLiteral("bob"));
    }
}

TEST_F(LoginDialogTest, ClosingDuringACheckDropsItsAnswer)
{
    // The service holds its "yes" back for far longer than the test runs.
    ScriptedServer slow("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\ntrue,10", 60000);
    shell.setServerUrl(slow.serverUrl());
    open();
    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    clickLogin();
    ASSERT_TRUE(dialog->isBusy());
    // Escape must come after the request has arrived. Closing earlier could stop the check before
    // the server knew of it, and the count of dropped requests below would stay at 0.
    ASSERT_TRUE(waitUntil([&] { return slow.requestCount() == 1; }, zeltest::kPatientWaitMs)) << "the check never reached the service";
    // QDialog turns Escape into reject(), the same result that the close button gives.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
    // The dialog is idle at once, without waiting for the network to notice.
    EXPECT_FALSE(dialog->isBusy());
    // The service sees the check dropped before it could answer.
    ASSERT_TRUE(waitUntil([&] { return slow.droppedBeforeAnswer() == 1; }, zeltest::kPatientWaitMs))
        << "the check was not abandoned";
    EXPECT_EQ(slow.answered(), 0);
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
    EXPECT_TRUE(shell.userName().isEmpty());
    // Together with the empty user name, this shows that the abandoned check left nothing behind,
    // in memory or on disk.
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
    EXPECT_TRUE(watcher.seen.isEmpty());
}

TEST_F(LoginDialogTest, CloseButtonRejects)
{
    open();
    QTest::mouseClick(button("pushButtonClose"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
}

namespace {
// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry a
// reference to a list inside the test.
QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages.append(text);
}
} // namespace

TEST_F(LoginDialogTest, CredentialAndCheckAddressAreNeverLoggedOrShown)
{
    g_messages.clear();
    // Installed before the dialog is built, so messages from its construction are collected too.
    // The handler passes nothing on, so Qt's messages do not reach the console meanwhile.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    open();
    type(QStringLiteral("alice"), QStringLiteral("wrong-one"));
    loginAndWait();
    type(QStringLiteral("alice"), QStringLiteral("secret1"), true);
    loginAndWait();
    // Put back before the assertion below, which may leave the test early; later tests would
    // otherwise lose their messages to this list.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(signedIn());

    const QString credentials[] = {QString::fromStdString(Zel::loginCredentialOfUtf8("secret1")),
                                   QString::fromStdString(Zel::loginCredentialOfUtf8("wrong-one"))};
    for (const QString& credential : credentials) {
        for (const QString& line : g_messages) {
            // Compared without regard to letter case, since a digest printed in small letters
            // would give away just as much.
            EXPECT_FALSE(line.contains(credential, Qt::CaseInsensitive)) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("checkuser"))) << line.toStdString();
        }
        // Both the failed and the successful attempt are covered, as the list was not cleared
        // between them.
        for (const SeenBox& box : watcher.seen)
            EXPECT_FALSE(box.text.contains(credential, Qt::CaseInsensitive));
        EXPECT_FALSE(service->log().contains(credential.toLatin1()));
    }
}

namespace {

// An https server on the loopback address with a certificate made for the
// test; it answers every request with `response`.
class TlsServer : public QTcpServer {
public:
    TlsServer(const QSslCertificate& certificate, const QSslKey& key, QByteArray response)
        : m_certificate(certificate), m_key(key), m_response(std::move(response))
    {
        // Port 0 lets the system pick a free one. The test reads it back through serverPort().
        listen(QHostAddress::LocalHost, 0);
    }
    // Counts answered requests, not connections. A handshake that breaks off leaves it at 0.
    int requests = 0;

protected:
    // Overridden because QTcpServer would make a plain socket here, while this connection has to
    // be encrypted from its first byte.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key must be in place before the handshake starts on the last line, for
        // the server presents them during it.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            // Data can arrive in several pieces. The property makes sure that a connection which
            // was answered once is not answered or counted again.
            if (!socket->readAll().contains("HTTP/1.1\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            ++requests;
            socket->write(m_response);
            // Closes only after the pending bytes are written, so the reply still goes out whole.
            socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_response;
};

} // namespace

TEST_F(LoginDialogTest, HttpsServiceIsUsedWithItsCertificateChecked)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is needed to make the test certificate";
    QTemporaryDir keys;
    QProcess make;
    // Makes a self-signed certificate. The loopback address is entered as an alternative name
    // because the client compares the address it calls with the certificate, and the key is left
    // without a passphrase so that QSslKey can read it.
    make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                         QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                         QStringLiteral("-keyout"), keys.filePath(QStringLiteral("key.pem")),
                         QStringLiteral("-out"), keys.filePath(QStringLiteral("cert.pem"))});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(keys.filePath(QStringLiteral("cert.pem")));
    ASSERT_EQ(certificates.size(), 1);
    const QSslKey key(readFile(keys.filePath(QStringLiteral("key.pem"))), QSsl::Rsa);
    ASSERT_FALSE(key.isNull());

    TlsServer server(certificates[0], key,
                     "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\ntrue,20");
    // The service address goes through the program's own settings file, so reading an https
    // address from there is tested as well. It is written here because the port is known only now.
    QFile ini(program.filePath(QStringLiteral("serInfo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[ServerIP]\nserver=https://127.0.0.1:%1\n").arg(server.serverPort()).toLatin1());
    ini.close();
    shell.setServerUrl(Zel::readServerUrl(program.path()));
    ASSERT_TRUE(shell.serverUrl().startsWith(QStringLiteral("https://")));

    // A certificate nobody vouches for: no sign-in.
    open();
    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    loginAndWait();
    EXPECT_FALSE(signedIn());
    ASSERT_EQ(watcher.seen.size(), 1);
    EXPECT_EQ(watcher.seen[0].text, kNoService);
    // No request got through: the check stopped at the handshake, so the credential was not sent
    // to a server that had not proved itself.
    EXPECT_EQ(server.requests, 0);

    // Trusted: the check goes over https and signs in.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(certificates[0]);
    // The default configuration applies to the whole process and is taken up by connections made
    // later. It is changed before the dialog opens and put back right after the sign-in, ahead of
    // the checks.
    QSslConfiguration::setDefaultConfiguration(trusting);
    open();
    type(QStringLiteral("alice"), QStringLiteral("secret1"));
    loginAndWait();
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(server.requests, 1);
    // The reply carries the code 20, which stands for kind 1. It shows that the answer was read
    // through the encrypted connection.
    EXPECT_EQ(dialog->getUserKind(), 1);
}

// The register and find-password buttons open the service's pages in the
// desktop's browser; without one the user is told where to go.
TEST_F(LoginDialogTest, ServicePagesOpenInTheBrowserOrTheUserIsToldWhere)
{
    open();
    struct Case {
        const char* button;
        const char* path;
        bool browser;
    };
    const Case cases[] = {
        {"pushButtonFindPassword", "member/forget", true},
        {"pushButtonFindPassword", "member/forget", false},
        {"pushButtonRegister", "member/reg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.browser ? " with a browser" : " without a browser"));
        QList<QUrl> asked;
        // Replaces the real browser call, so the test run opens no windows. The return value tells
        // the dialog whether a browser took the address, and false is what leads to the message.
        dialog->openBrowser = [&](const QUrl& url) {
            asked << url;
            return c.browser;
        };
        const int boxes = watcher.seen.size();
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        ASSERT_EQ(asked.size(), 1);
        // The address must be built on the service the shell points to, not on a fixed one.
        EXPECT_TRUE(asked[0].toString().startsWith(service->serverUrl())) << asked[0].toString().toStdString();
        EXPECT_TRUE(asked[0].path().endsWith(QLatin1String(c.path))) << asked[0].toString().toStdString();
        // A message box runs modally inside the click: it has been answered
        // when the click returns.
        if (c.browser) {
            EXPECT_EQ(watcher.seen.size(), boxes) << "no message when the browser opened";
            continue;
        }
        ASSERT_EQ(watcher.seen.size(), boxes + 1) << "the user was told nothing";
        EXPECT_EQ(watcher.seen.last().title, kError);
        // The box must contain the same full address that was offered to the browser, so the user
        // can open it by hand.
        EXPECT_TRUE(watcher.seen.last().text.contains(asked[0].toString())) << watcher.seen.last().text.toStdString();
        EXPECT_TRUE(dialog->isVisible());
    }
}
