// The web browser host in a real QtWebEngine view showing the stand-in's
// pages: each loaded address is reported once, in-page navigations too;
// only the service's own documents reach the command signal; no context
// menu, scroll bars or browser shortcuts.
#include "CMyWebBrowser.h"
#include "PageScript.h"
#include "StandInService.h"
#include "PatientWait.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

class BrowserHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        browser = std::make_unique<Zel::CMyWebBrowser>();
        browser->resize(400, 300);
        browser->setServiceOrigin(QUrl(service.serverUrl()));
        browser->show();
        QObject::connect(browser.get(), &Zel::CMyWebBrowser::documentComplete,
                         [this](const QString& url) { reported.append(url); });
        QObject::connect(browser.get(), &Zel::CMyWebBrowser::serviceDocumentComplete,
                         [this](const QString& url) { fromService.append(url); });
    }
    void TearDown() override { browser.reset(); }

    // Loads `address` and waits until the host reports it.
    void load(const QString& address)
    {
        const int before = reported.size();
        browser->navigate(address);
        ASSERT_TRUE(waitUntil([&] { return reported.size() > before; }, 30000))
            << "no report for " << address.toStdString();
        ASSERT_EQ(reported.last(), address);
    }

    QVariant runScript(const QString& script) { return runPageScript(browser.get(), script, 10000); }

    QWidget* pageWidget() const { return browser->view()->focusProxy(); }

    StandInService service;
    std::unique_ptr<Zel::CMyWebBrowser> browser;
    QStringList reported;
    QStringList fromService;
};

TEST_F(BrowserHostTest, EveryLoadedAddressIncludingInPageNavigationIsReportedExactlyOnce)
{
    const QString reg = service.serverUrl() + "member/reg";
    const QString forget = service.serverUrl() + "member/forget";
    const QString command = reg + "#home/UpHousePic&HousesName=abc";
    load(reg);
    // The page itself moves to a "#..." address, as the service's forms do.
    runScript(QStringLiteral("location.hash = 'home/UpHousePic&HousesName=abc'; 1"));
    ASSERT_TRUE(waitUntil([&] { return reported.size() == 2; }, zeltest::kPatientWaitMs)) << "the in-page navigation was not reported";
    EXPECT_EQ(reported.last(), command);
    load(forget);
    // A reload reports the document again.
    browser->refresh();
    ASSERT_TRUE(waitUntil([&] { return reported.size() == 4; }, 30000));
    // A last load as a marker: everything before it has been delivered.
    load(reg);
    EXPECT_EQ(reported, (QStringList{reg, command, forget, forget, reg}));
    EXPECT_EQ(fromService, reported);
}

// A command link clicked twice is two commands: the second click goes to
// the address the page is already at, and is reported all the same. Other
// links and the page's own address changes are reported as before.
TEST_F(BrowserHostTest, TheSameCommandLinkClickedAgainIsReportedAgain)
{
    const QString reg = service.serverUrl() + "member/reg";
    const QString command = reg + "#?type=replace&ClassID=12";
    const QString other = reg + "#?ID=7";
    load(reg);
    runScript(QStringLiteral("document.body.insertAdjacentHTML('beforeend',"
                             " '<a id=\"c\" href=\"#?type=replace&amp;ClassID=12\">c</a><a id=\"o\" href=\"#?ID=7\">o</a>'); 1"));
    const auto click = [&](const char* id, int expectedReports) {
        runScript(QStringLiteral("document.getElementById('%1').click(); 1").arg(QLatin1String(id)));
        ASSERT_TRUE(waitUntil([&] { return fromService.size() == expectedReports; }, zeltest::kPatientWaitMs))
            << "click " << expectedReports - 1 << " on #" << id << " was not reported";
    };
    click("c", 2);
    click("c", 3);
    click("o", 4);
    click("c", 5);
    click("c", 6);
    EXPECT_EQ(fromService, (QStringList{reg, command, command, other, command, command}));
}

// An origin of the test's own whose page waits for its picture while the
// test holds it: the page's load then runs for as long as the test wants.
class HeldPictureOrigin : public QTcpServer {
public:
    bool holdPicture = false;

    HeldPictureOrigin()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    QString address(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }
    // Sends the pictures held so far.
    void releasePictures()
    {
        holdPicture = false;
        for (QTcpSocket* socket : std::exchange(m_held, {}))
            send(socket, "image/svg+xml", kPicture);
    }

private:
    static constexpr const char* kPage =
        "<html><body><a id=\"c\" href=\"#?ID=7\">c</a><img src=\"/picture\"></body></html>";
    static constexpr const char* kPicture =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>";

    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        if (request.startsWith("GET /picture")) {
            if (holdPicture)
                m_held.append(socket);
            else
                send(socket, "image/svg+xml", kPicture);
            return;
        }
        send(socket, "text/html", kPage);
    }
    static void send(QTcpSocket* socket, const char* type, const char* body)
    {
        const QByteArray bytes(body);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + QByteArray(type) + "\r\nContent-Length: "
                      + QByteArray::number(bytes.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
                      + bytes);
        socket->disconnectFromHost();
    }
    QList<QTcpSocket*> m_held;
};

// The program shows a page again (the house list's home) and, while that
// page still loads (its pictures on their way), the user clicks a command
// link twice: both clicks are commands. The page going back to its own
// address before the second click is no load that failed.
TEST_F(BrowserHostTest, TheSameCommandLinkClickedAgainWhileThePageStillLoadsIsReportedAgain)
{
    HeldPictureOrigin origin;
    ASSERT_TRUE(origin.listen(QHostAddress::LocalHost));
    const QString page = origin.address("/page");
    const QString command = page + "#?ID=7";
    load(page);
    runScript(QStringLiteral("window.zelEarlier = true; 1"));
    origin.holdPicture = true;
    QSignalSpy finished(browser->view(), &QWebEngineView::loadFinished);
    browser->navigate(page);
    ASSERT_TRUE(waitUntil(
        [&] { return runScript("!window.zelEarlier && document.getElementById('c') !== null").toBool(); }, 30000))
        << "the page was not shown again";
    for (int expected = 2; expected <= 3; ++expected) {
        SCOPED_TRACE(expected);
        runScript(QStringLiteral("document.getElementById('c').click(); 1"));
        ASSERT_TRUE(waitUntil([&] { return reported.size() == expected; }, zeltest::kPatientWaitMs))
            << "click " << expected - 1 << " was not reported: " << reported.join(" | ").toStdString();
    }
    EXPECT_EQ(finished.count(), 0) << "the page's load ended before the clicks; the case was not shown";
    origin.releasePictures();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 30000));
    // A last load as a marker: nothing else was reported.
    load(page);
    EXPECT_EQ(reported, (QStringList{page, command, command, page}));
}

TEST_F(BrowserHostTest, DocumentsFromAnotherOriginAreReportedButIssueNoCommands)
{
    const QByteArray page = "<html><body><a href=#x>x</a></body></html>";
    ScriptedServer elsewhere("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                             + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    const QString foreign = elsewhere.serverUrl() + "softapp/home_x/fam?UserName=demo#?ID=7";
    load(foreign);
    load(service.serverUrl() + "member/reg");
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(fromService, QStringList{service.serverUrl() + "member/reg"});
    EXPECT_FALSE(browser->isServiceDocument(QUrl(foreign)));
    EXPECT_FALSE(browser->isServiceDocument(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(service.port()))));
    EXPECT_TRUE(browser->isServiceDocument(QUrl(service.serverUrl() + "x?y#z")));
}

TEST_F(BrowserHostTest, ThePageFillsTheHostWithoutBorderOrScrollBars)
{
    load(service.serverUrl() + "member/reg");
    EXPECT_EQ(browser->view()->geometry(), browser->rect());
    // A document far taller and wider than the view: scroll bars would take
    // width and height from the visible area.
    runScript(QStringLiteral("document.body.style.height = '5000px'; document.body.style.width = '5000px'; 1"));
    const QVariant sizes = runScript(QStringLiteral(
        "[window.innerWidth - document.documentElement.clientWidth,"
        " window.innerHeight - document.documentElement.clientHeight,"
        " document.documentElement.scrollHeight > window.innerHeight]"));
    const QVariantList values = sizes.toList();
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].toInt(), 0) << "a vertical scroll bar takes room";
    EXPECT_EQ(values[1].toInt(), 0) << "a horizontal scroll bar takes room";
    EXPECT_TRUE(values[2].toBool()) << "the document is not taller than the view";
}

TEST_F(BrowserHostTest, ARightClickOpensNoContextMenu)
{
    load(service.serverUrl() + "member/reg");
    runScript(QStringLiteral("document.addEventListener('contextmenu', function() { document.title = 'asked'; }); 1"));
    QWidget* target = pageWidget();
    ASSERT_NE(target, nullptr);
    const QPoint at(50, 50);
    QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &menuEvent);
    // The page saw the right click, so the browser has decided on its menu.
    ASSERT_TRUE(waitUntil([&] { return browser->view()->title() == QLatin1String("asked"); }, zeltest::kPatientWaitMs))
        << "the page never saw the right click";
    runScript(QStringLiteral("1"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu*>(w) && w->isVisible()) << "a menu is shown";
}

TEST_F(BrowserHostTest, BrowserKeysAndMouseButtonsDoNotNavigate)
{
    const QString first = service.serverUrl() + "member/reg";
    const QString second = service.serverUrl() + "member/forget";
    load(first);
    load(second);
    QWidget* target = pageWidget();
    ASSERT_NE(target, nullptr);
    browser->activateWindow();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);  // back
    QTest::keyClick(target, Qt::Key_F5);                      // reload
    QTest::keyClick(target, Qt::Key_R, Qt::ControlModifier);  // reload
    QTest::mouseClick(target, Qt::BackButton, Qt::NoModifier, QPoint(20, 20));
    // Had any of them acted, its load would be reported before this one.
    load(first);
    EXPECT_EQ(reported, (QStringList{first, second, first}));
}

} // namespace
