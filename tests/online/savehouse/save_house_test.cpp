// The save-house dialog in a real QtWebEngine view on the real stand-in
// service: the add-my-work page has its name field focused and Enter sends
// its form; the form is held and the dialog only tells the name the house
// is saved under. The work is registered on the service only when the
// program asks for it once the house is saved, and never for a save that
// failed; the page's report gives the name the work is listed under. When
// the page cannot be loaded, a local dialog asks for the name (a house
// saved already keeps its own without asking).
#include "CMyWebBrowser.h"
#include "HousePageCommand.h"
#include "PageScript.h"
#include "SaveHouseHost.h"
#include "SaveHouseInfoView.h"
#include "ServiceSessionCookie.h"
#include "StandInService.h"
#include "TransferTestSupport.h"
#include "PatientWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct SaveHost : Zel::SaveHouseHost {
    QTemporaryDir program;
    QString server;
    QString listed;
    // The session of alice's sign-in on the service (none without one).
    QByteArray session;
    QStringList errors, logs;

    QString serverUrl() const override { return server; }
    QString userName() const override { return QStringLiteral("alice"); }
    QByteArray sessionToken() const override { return session; }
    QString houseLibrary() const override { return program.path() + "/Module/House"; }
    QString listedHouseFileName() const override { return listed; }
    void reportError(const QString& text) override { errors << text; }
    void logLine(const QString& line) override { logs << line; }

    QString house(const QString& name) const { return program.path() + "/Module/House/" + name; }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// The dialog's answers, as the scene commands receive them.
struct Answers {
    explicit Answers(Zel::SaveHouseInfoView& dialog)
        : named(&dialog, &Zel::SaveHouseInfoView::nameChosen)
        , abandoned(&dialog, &Zel::SaveHouseInfoView::nameAbandoned)
        , registered(&dialog, &Zel::SaveHouseInfoView::registrationEnded)
    {
    }
    QSignalSpy named;
    QSignalSpy abandoned;
    QSignalSpy registered;
};

class SaveHouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(service.addUser("alice", "secret1", 20, &error)) << error.toStdString();
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        host.server = service.serverUrl();
        host.session = service.sessionOf("alice");
        ASSERT_FALSE(host.session.isEmpty()) << "alice could not sign in";
        writeFile(host.house("Old") + "/H.osm", "<oe_scene verison=\"1.0\"/>");
        writeFile(host.house("Old") + "/Old.jpg", "house picture");
        dialog = std::make_unique<Zel::SaveHouseInfoView>(host);
        answers = std::make_unique<Answers>(*dialog);
    }

    QVariant runScript(const QString& script) { return runPageScript(dialog->browser(), script, 10000); }

    // Opens the page for `name` and waits until its form is there (in the
    // new document, not in one shown before).
    void openPage(const QString& name)
    {
        runScript("window.zelTestEarlier = true");
        dialog->loadAddWorkPage(name);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return runScript("!window.zelTestEarlier && document.getElementById('name') !== null").toBool();
            },
            30000))
            << "the add-my-work page never showed its form";
    }

    // Fills in the house name and sends the form as the page's own button
    // would; true once the dialog told the name.
    bool submit(const QString& name)
    {
        const int told = answers->named.count();
        runScript(QStringLiteral("document.getElementById('name').value = '%1'; "
                                 "document.getElementById('save').click(); true")
                      .arg(name));
        return QTest::qWaitFor([&] { return answers->named.count() > told; }, 30000);
    }

    QStringList works() const { return service.query("SELECT name, picture, package FROM houses"); }

    // The page, asked for another address of the service, has loaded it: a
    // form still on its way would have gone before.
    bool pageMovedOn()
    {
        QSignalSpy loaded(dialog->browser(), &Zel::CMyWebBrowser::documentComplete);
        dialog->browser()->navigate(service.serverUrl() + "softapp/home_x/fam?UserName=alice#list");
        return QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& address : loaded)
                    if (address.at(0).toString().endsWith("#list"))
                        return true;
                return false;
            },
            zeltest::kPatientWaitMs);
    }

    StandInService service;
    SaveHost host;
    std::unique_ptr<Zel::SaveHouseInfoView> dialog;
    std::unique_ptr<Answers> answers;
};

TEST_F(SaveHouseTest, TheNameFieldHasFocusAndEnterNamesTheHouseWhoseWorkIsListedOnlyOnceSaved)
{
    const auto before = fileBytesBelow(host.house("Old"));
    host.listed = QStringLiteral("alice_0101.zip");
    EXPECT_EQ(dialog->savedHouseName(), QString::fromUtf8("未命名场景"));
    // The 3D view's window has the keyboard when the dialog opens.
    QWidget mainWindow;
    mainWindow.show();
    mainWindow.activateWindow();
    ASSERT_TRUE(zeltest::waitActive(&mainWindow));
    openPage(QStringLiteral("Old"));
    EXPECT_EQ(dialog->pageAddress(), service.serverUrl()
                                         + "softapp/works_x/AddMywork?UserName=alice&housepic=Old.jpg"
                                           "&housename=alice_0101.zip");
    EXPECT_EQ(dialog->saveAsName(), QString()) << "only a save as names a new house";
    EXPECT_EQ(runScript("document.activeElement ? document.activeElement.id : ''").toString(), QStringLiteral("name"));
    EXPECT_EQ(answers->named.count(), 0) << "loading the page names nothing";

    // Typed where the keyboard is, then Enter: the dialog took it.
    QWidget* keys = dialog->browser()->view()->focusProxy();
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->isActiveWindow() && QApplication::focusWidget() == keys; }, zeltest::kPatientWaitMs))
        << "the dialog did not take the keyboard: active " << dialog->isActiveWindow() << ", keyboard at "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    QTest::keyClicks(keys, QStringLiteral("Flat 1"));
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->named.count() > 0; }, 30000)) << "no name was told";

    // The house is named after the page's house; the work is not on the
    // service yet: the house is not saved.
    ASSERT_EQ(answers->named.count(), 1);
    EXPECT_EQ(answers->named.at(0).at(0).toString(), QStringLiteral("Old"));
    EXPECT_TRUE(answers->named.at(0).at(1).toBool()) << "the page holds the work's registration";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->browser()->hasHeldForm());
    EXPECT_TRUE(works().isEmpty()) << works().join(" | ").toStdString();
    EXPECT_EQ(answers->registered.count(), 0);

    // Saved: the work goes to the service and is listed under the typed name.
    dialog->registerWork();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->registered.count() > 0; }, 30000)) << "the listing never ended";
    ASSERT_EQ(answers->registered.count(), 1);
    EXPECT_TRUE(answers->registered.at(0).at(0).toBool()) << answers->registered.at(0).at(2).toString().toStdString();
    EXPECT_EQ(answers->registered.at(0).at(1).toString(), QStringLiteral("Flat 1"));
    EXPECT_EQ(dialog->savedHouseName(), QStringLiteral("Flat 1"));
    EXPECT_EQ(works(), QStringList{QStringLiteral("Flat 1\tOld.jpg\tOld.zip")});
    EXPECT_FALSE(dialog->browser()->hasHeldForm());
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();
    // The dialog writes nothing of the house.
    EXPECT_EQ(fileBytesBelow(host.house("Old")), before);
}

// The save of the named house failed: the held form is dropped and the work
// never reaches the service.
TEST_F(SaveHouseTest, AWorkWhoseSaveFailedIsNeverRegistered)
{
    openPage(QStringLiteral("Old"));
    ASSERT_TRUE(submit(QString::fromUtf8("坏了的家")));
    dialog->dropWork();
    EXPECT_FALSE(dialog->browser()->hasHeldForm());
    ASSERT_TRUE(pageMovedOn());
    EXPECT_TRUE(works().isEmpty()) << works().join(" | ").toStdString();
    EXPECT_EQ(answers->registered.count(), 0);

    // The next page for the house registers its work once asked.
    openPage(QStringLiteral("Old"));
    ASSERT_TRUE(submit(QString::fromUtf8("好了的家")));
    dialog->registerWork();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->registered.count() > 0; }, 30000));
    EXPECT_EQ(works(), QStringList{QString::fromUtf8("好了的家\tOld.jpg\tOld.zip")});
}

// The program saves the named house before it asks for the listing, and on a
// busy machine that save holds the event loop for longer than the browser
// waits for the end of the load the held form's refusal started: that end
// comes only afterwards. It is the refused load's, not the listing's: the
// work is listed.
TEST_F(SaveHouseTest, AListingAskedAfterASlowSaveIsNotTakenForFailedByTheHeldFormsOwnLoad)
{
    Zel::CMyWebBrowser* browser = dialog->browser();
    browser->heldLoadWaitMs = 100;
    openPage(QStringLiteral("Old"));
    // The save: the event loop held for well over the browser's wait.
    QObject::connect(dialog.get(), &Zel::SaveHouseInfoView::nameChosen, dialog.get(), [&] {
        QThread::msleep(static_cast<unsigned long>(browser->heldLoadWaitMs) * 10);
        dialog->registerWork();
    });
    // Whether the refused load ended only after the browser's wait ran out:
    // the case this test is about.
    bool refusedLoadEndedLate = false;
    int failedLoads = 0;
    QObject::connect(browser->view(), &QWebEngineView::loadFinished, dialog.get(), [&](bool ok) {
        if (!ok && ++failedLoads == 1)
            refusedLoadEndedLate = browser->heldLoadWaitedOut();
    });
    ASSERT_TRUE(submit(QStringLiteral("Slow Save")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->registered.count() > 0; }, 30000)) << "the listing never ended";
    ASSERT_EQ(failedLoads, 1) << "the refused navigation started no load of its own";
    ASSERT_TRUE(refusedLoadEndedLate) << "the refused load ended within the browser's wait: the case was not shown";
    ASSERT_EQ(answers->registered.count(), 1);
    EXPECT_TRUE(answers->registered.at(0).at(0).toBool()) << answers->registered.at(0).at(2).toString().toStdString();
    EXPECT_EQ(works(), QStringList{QStringLiteral("Slow Save\tOld.jpg\tOld.zip")});
}

// The service went away between the form and the listing: the listing ends
// unlisted with the reason, and no local dialog comes (the house is named).
TEST_F(SaveHouseTest, AListingThatCannotReachTheServiceEndsUnlisted)
{
    openPage(QStringLiteral("Old"));
    ASSERT_TRUE(submit(QStringLiteral("Flat 2")));
    service.stop();
    dialog->registerWork();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->registered.count() > 0; }, 30000));
    EXPECT_FALSE(answers->registered.at(0).at(0).toBool());
    EXPECT_EQ(answers->registered.at(0).at(2).toString(), QString::fromUtf8("无法连接服务器"));
    EXPECT_EQ(dialog->localNameDialog(), nullptr);
    EXPECT_EQ(answers->named.count(), 1);
    EXPECT_EQ(answers->abandoned.count(), 0);
    QString error;
    ASSERT_TRUE(service.restart(&error)) << error.toStdString();
    EXPECT_TRUE(works().isEmpty());
}

TEST_F(SaveHouseTest, ClosingTheDialogBeforeTheFormIsSentNamesNothing)
{
    dialog->saveAsMode = true;
    dialog->generatedHouseMode = true;
    openPage(QStringLiteral("alice_0314153000"));
    dialog->closeButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(answers->abandoned.count(), 1);
    // Another page of the service loads meanwhile: no name, no listing.
    ASSERT_TRUE(pageMovedOn());
    EXPECT_EQ(answers->named.count(), 0);
    EXPECT_EQ(answers->registered.count(), 0);
    EXPECT_TRUE(dialog->saveAsMode);
    EXPECT_TRUE(dialog->generatedHouseMode);
    EXPECT_FALSE(QFileInfo::exists(host.house("alice_0314153000")));
    EXPECT_TRUE(works().isEmpty());
}

// The name the work is listed under is the house's title and nothing else:
// quotes, "<" and slashes are part of it.
TEST_F(SaveHouseTest, AListedNameWithQuotesAndSlashesIsTheTitle)
{
    const QString name = QString::fromUtf8("我的 \"家\" <b>/../2");
    openPage(QStringLiteral("Old"));
    ASSERT_TRUE(submit(name));
    dialog->registerWork();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->registered.count() > 0; }, 30000));
    EXPECT_TRUE(answers->registered.at(0).at(0).toBool());
    EXPECT_EQ(answers->registered.at(0).at(1).toString(), name);
    EXPECT_EQ(dialog->savedHouseName(), name);
    EXPECT_EQ(works(), QStringList{name + QStringLiteral("\tOld.jpg\tOld.zip")});
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();
    // No folder or file is named after it.
    EXPECT_EQ(QDir(host.program.path() + "/Module/House").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Old")});
}

// A service that reports a name the program cannot show as a title: the
// work counts as listed, the title stays as it is, the log says so as it
// is and the user is told.
TEST_F(SaveHouseTest, AListedNameThatIsNoWorkNameLeavesTheTitleAndTheUserIsTold)
{
    QString hundredAndOne;
    for (int i = 0; i < 101; ++i)
        hundredAndOne += QString::fromUtf8("家");
    const QString reports[] = {Zel::addressValue(hundredAndOne), QStringLiteral("%20%E3%80%80"), QStringLiteral("a%01b")};
    int round = 0;
    for (const QString& encoded : reports) {
        SCOPED_TRACE(encoded.toStdString());
        openPage(QStringLiteral("Old"));
        ASSERT_TRUE(submit(QStringLiteral("Flat %1").arg(round)));
        dialog->registerWork();
        ASSERT_TRUE(dialog->registering());
        host.errors.clear();
        host.logs.clear();
        // The page's report, as a service that lists such a name would make it.
        dialog->setForUI(service.serverUrl() + "softapp/works_x/AddMywork?UserName=alice&housepic=Old.jpg&housename="
                         "&done=1#home/UpHousePic&HousesID=77&HousesName=" + encoded);
        ASSERT_EQ(answers->registered.count(), round + 1);
        EXPECT_TRUE(answers->registered.at(round).at(0).toBool());
        EXPECT_EQ(answers->registered.at(round).at(1).toString(), QString());
        EXPECT_EQ(dialog->listedWorkId(), QStringLiteral("77"));
        EXPECT_EQ(dialog->savedHouseName(), QString::fromUtf8("未命名场景"));
        ASSERT_EQ(host.errors.size(), 1);
        EXPECT_TRUE(host.errors[0].startsWith(QString::fromUtf8("服务器给出的作品名称无法显示"))) << host.errors[0].toStdString();
        EXPECT_TRUE(host.errors[0].contains(QString::fromUtf8("标题不变"))) << host.errors[0].toStdString();
        const QString log = host.logs.join(' ');
        EXPECT_TRUE(log.contains("no work name") && log.contains("title stays as it is")) << log.toStdString();
        EXPECT_FALSE(log.contains(QString::fromUtf8("未命名场景"))) << log.toStdString();
        // The page's own report of the work comes after and is passed over.
        ASSERT_TRUE(pageMovedOn());
        ++round;
    }
    EXPECT_EQ(answers->registered.count(), round);
}

// The page checks a name by the rule before its form goes (a form that went
// is held until the house is saved): a name it refuses is said on the page
// and names nothing; its field never cuts a name short.
TEST_F(SaveHouseTest, ThePageSaysWhyItRefusesANameAndTakesAHundredCharactersWhole)
{
    openPage(QStringLiteral("Old"));
    EXPECT_EQ(runScript("document.getElementById('name').maxLength").toInt(), -1) << "the field cuts names short";
    QString hundred;
    for (int i = 0; i < 100; ++i)
        hundred += QString::fromUtf8("家");
    struct Case {
        const char* what;
        QString script; // a JavaScript string
        const char* said;
    };
    const Case cases[] = {
        {"101 characters", "'" + hundred + QString::fromUtf8("家'"), "户型名称最多100个字。"},
        {"empty", QStringLiteral("''"), "户型名称不能为空。"},
        {"spaces only", QStringLiteral("'  \\u3000'"), "户型名称不能为空。"},
        {"a control character", QStringLiteral("'a\\u0001b'"), "户型名称含有不能使用的字符。"},
        {"invisible characters only", QStringLiteral("'\\u200b\\ufeff \\u2060'"), "户型名称至少要有一个看得见的字。"},
        {"a tag character only", QStringLiteral("'\\u{e0041}'"), "户型名称至少要有一个看得见的字。"},
        {"a left-to-right mark only", QStringLiteral("'\\u200e'"), "户型名称不能含有改变文字方向的字符。"},
        {"a right-to-left override", QStringLiteral("'abc\\u202egpj.exe'"), "户型名称不能含有改变文字方向的字符。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runScript("document.getElementById('refused').textContent = ''; document.getElementById('name').value = "
                  + c.script + "; document.getElementById('save').click(); true");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return runScript("document.getElementById('refused').textContent").toString() == QString::fromUtf8(c.said); },
            zeltest::kPatientWaitMs))
            << runScript("document.getElementById('refused').textContent").toString().toStdString();
        EXPECT_EQ(answers->named.count(), 0);
        EXPECT_FALSE(dialog->browser()->hasHeldForm());
        EXPECT_TRUE(dialog->isVisible());
    }
    // A hundred characters go whole.
    ASSERT_TRUE(submit(hundred));
    dialog->registerWork();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->registered.count() > 0; }, 30000));
    EXPECT_EQ(answers->registered.at(0).at(1).toString(), hundred);
    EXPECT_EQ(works(), QStringList{hundred + QStringLiteral("\tOld.jpg\tOld.zip")});
}

// A report the program did not ask for (the page moving there by itself)
// names nothing and lists nothing.
TEST_F(SaveHouseTest, AReportThePageMakesOnItsOwnNamesNothing)
{
    openPage(QStringLiteral("Old"));
    dialog->browser()->navigate(service.serverUrl()
                                + "softapp/works_x/AddMywork?UserName=alice&housepic=Old.jpg&housename=&done=1"
                                  "#home/UpHousePic&HousesName=Flat");
    // The report arrives, and is passed over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.logs.join(' ').contains("did not send"); }, 30000))
        << host.logs.join(" | ").toStdString();
    ASSERT_TRUE(pageMovedOn());
    EXPECT_EQ(answers->named.count(), 0);
    EXPECT_EQ(answers->registered.count(), 0);
    EXPECT_TRUE(works().isEmpty());
}

} // namespace

namespace {

// Answers the local dialog from a timer (it runs its own event loop).
struct LocalAnswer {
    QString label, suggested;
    bool answered = false;
    QTimer poll;
    LocalAnswer(Zel::SaveHouseInfoView& dialog, std::function<void(QInputDialog*)> answer)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, &dialog, answer] {
            QInputDialog* local = dialog.localNameDialog();
            if (!local || !local->isVisible())
                return;
            label = local->labelText();
            suggested = local->textValue();
            answered = true;
            answer(local);
        });
        poll.start(20);
    }
};

} // namespace

// The signed-in user's session reaches the add-my-work page as a cookie of
// the program's web profile, which keeps cookies in memory only and shows
// them to no page script: the page shows its form. Signed out, the service
// shows no form: the page counts as not loaded and the name is asked
// locally.
TEST_F(SaveHouseTest, ThePageShowsItsFormOnlyWithTheSessionCookie)
{
    openPage(QStringLiteral("Old"));
    QWebEngineProfile* profile = dialog->browser()->view()->page()->profile();
    EXPECT_EQ(profile, Zel::programWebProfile());
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::NoPersistentCookies);
    const QString session = QString::fromLatin1(host.session);
    EXPECT_FALSE(runScript("document.cookie").toString().contains(session)) << "a page script reads the session";
    EXPECT_FALSE(dialog->pageAddress().contains(session)) << "the session is in the address";

    host.session.clear();
    LocalAnswer local(*dialog, [](QInputDialog* input) { input->reject(); });
    dialog->loadAddWorkPage(QStringLiteral("Old"));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return local.answered; }, 30000)) << "the page showed its form signed out";
    EXPECT_TRUE(runScript("document.body ? document.body.innerText : ''").toString().contains(QString::fromUtf8("请先登录后再保存作品。")))
        << runScript("document.body ? document.body.innerText : ''").toString().toStdString();
    EXPECT_FALSE(runScript("document.getElementById('name') !== null").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->abandoned.count() > 0; }, zeltest::kPatientWaitMs));
    EXPECT_EQ(answers->named.count(), 0);
    EXPECT_TRUE(works().isEmpty());
}

// The add-my-work page cannot be loaded: a refused connection, an error
// status, a service that never answers. The dialog goes, the local dialog
// asks for the house's name (the house's own name first) and tells it
// without a held registration.
TEST(SaveHouseWithoutPage, APageThatDoesNotLoadLeadsToTheLocalDialogAndItsName)
{
    ScriptedServer failing("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nContent-Length: 21\r\n"
                           "Connection: close\r\n\r\n<p>service broken</p>");
    ScriptedServer silent;
    const struct {
        const char* what;
        QString server;
    } cases[] = {
        {"refused connection", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())},
        {"error status", failing.serverUrl()},
        {"no answer", silent.serverUrl()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveHost host;
        host.server = c.server;
        Zel::SaveHouseInfoView dialog(host);
        Answers answers(dialog);
        // Long enough for the browser to reach the silent server on a busy
        // machine (the refused and the failing page end at once).
        dialog.pageTimeoutMs = 8000;
        dialog.loadAddWorkPage(QStringLiteral("Old"));
        dialog.show();

        LocalAnswer local(dialog, [](QInputDialog* input) { input->accept(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return local.answered; }, 30000)) << "the local dialog never came";
        EXPECT_FALSE(dialog.isVisible()) << "the page's dialog stays up";
        EXPECT_TRUE(local.label.startsWith(QString::fromUtf8("无法连接服务器"))) << local.label.toStdString();
        EXPECT_EQ(local.suggested, QStringLiteral("Old"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.named.count() > 0 || !host.errors.isEmpty(); }, zeltest::kPatientWaitMs));
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(" | ").toStdString();
        ASSERT_EQ(answers.named.count(), 1);
        EXPECT_EQ(answers.named.at(0).at(0).toString(), QStringLiteral("Old"));
        EXPECT_FALSE(answers.named.at(0).at(1).toBool()) << "no page holds a registration";
        EXPECT_EQ(answers.abandoned.count(), 0);
        EXPECT_EQ(dialog.savedHouseName(), QStringLiteral("Old"));
    }
    EXPECT_GE(failing.requestCount(), 1);
    EXPECT_GE(silent.requestCount(), 1);
}

// A saved house whose work is not listed keeps its name: without the page
// the name is told at once, without the local dialog.
TEST(SaveHouseWithoutPage, ASavedHouseKeepsItsNameWithoutAsking)
{
    SaveHost host;
    host.server = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    Zel::SaveHouseInfoView dialog(host);
    Answers answers(dialog);
    dialog.houseNamed = true;
    dialog.loadAddWorkPage(QStringLiteral("Old"));
    dialog.show();
    LocalAnswer local(dialog, [](QInputDialog* input) { input->reject(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.named.count() > 0; }, 30000));
    EXPECT_FALSE(local.answered) << "the local dialog asked for the name of a named house";
    EXPECT_EQ(answers.named.at(0).at(0).toString(), QStringLiteral("Old"));
    EXPECT_FALSE(answers.named.at(0).at(1).toBool());
    EXPECT_FALSE(dialog.isVisible());
}

// The local dialog's name is told only when it may name a house folder; a
// cancel, an empty name, a name that is no plain name or a house that is
// there already gives the naming up (said, but for the cancel).
TEST(SaveHouseWithoutPage, ALocalNameThatCannotBeAHouseFolderNamesNothing)
{
    const struct {
        const char* typed;
        bool cancel;
        const char* said;
    } cases[] = {
        {"", true, nullptr},
        {"", false, "请输入户型名称。"},
        {"../逃出", false, "户型名称“../逃出”不能作为文件夹名。"},
        {"Taken", false, "已有名为“Taken”的户型，请换一个名称。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SaveHost host;
        host.server = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
        QDir().mkpath(host.house("Taken"));
        Zel::SaveHouseInfoView dialog(host);
        Answers answers(dialog);
        dialog.loadAddWorkPage(QStringLiteral("Old"));
        dialog.show();
        LocalAnswer local(dialog, [&](QInputDialog* input) {
            input->setTextValue(QString::fromUtf8(c.typed));
            c.cancel ? input->reject() : input->accept();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.abandoned.count() > 0; }, 30000));
        EXPECT_EQ(answers.named.count(), 0);
        EXPECT_EQ(host.errors, c.said ? QStringList{QString::fromUtf8(c.said)} : QStringList());
    }
}

// Closed before its page failed: no local dialog comes, nothing is named.
TEST(SaveHouseWithoutPage, ADialogClosedBeforeThePageFailedAsksNothing)
{
    ScriptedServer silent;
    SaveHost host;
    host.server = silent.serverUrl();
    Zel::SaveHouseInfoView dialog(host);
    Answers answers(dialog);
    dialog.pageTimeoutMs = 1000;
    dialog.loadAddWorkPage(QStringLiteral("Old"));
    dialog.show();
    // The silent service never ends the page: what would ask is the page's
    // time-out.
    auto* pageTime = dialog.findChild<QTimer*>(QStringLiteral("addWorkPageTimer"));
    ASSERT_NE(pageTime, nullptr);
    ASSERT_TRUE(pageTime->isActive());
    QSignalSpy timedOut(pageTime, &QTimer::timeout);
    bool timeOutHandled = false;
    QObject::connect(pageTime, &QTimer::timeout, [&] {
        // After what the time-out queued (the local dialog) has had its turn.
        QTimer::singleShot(0, &dialog, [&] { timeOutHandled = true; });
    });
    dialog.closeButton()->click();
    bool asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QInputDialog* local = dialog.localNameDialog()) {
            asked = true;
            local->reject();
        }
    });
    poll.start(20);
    // Over once the close has stopped the page's time-out, or, were it
    // left running, once it has run out and been handled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return asked || timeOutHandled || (!pageTime->isActive() && timedOut.isEmpty()); },
        zeltest::kPatientWaitMs));
    EXPECT_FALSE(asked);
    EXPECT_EQ(answers.named.count(), 0);
    EXPECT_EQ(answers.abandoned.count(), 1);
}
