// The program's own page in place of a page that cannot be loaded, in a
// real QtWebEngine view: with nothing listening at the address, and for an
// HTTP error status of the stand-in service, the page names what failed in
// Chinese and offers 重试; once the service is up again, the retry link and
// the window shown again (a panel reopened) load the page itself.
#include "CMyWebBrowser.h"
#include "PageLoadGuard.h"
#include "PageScript.h"
#include "StandInService.h"

#include <QSignalSpy>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kWhat = QStringLiteral("测试页面");

class PageLoadGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        port = service.port();
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        browser = new Zel::CMyWebBrowser(window.get());
        browser->resize(400, 300);
        guard = new Zel::PageLoadGuard(browser, kWhat);
        window->show();
    }
    void TearDown() override { window.reset(); }

    QVariant runScript(const QString& script) { return runPageScript(browser, script, 10000); }

    // The page shows `address` completely loaded.
    bool pageShows(const QString& address)
    {
        return runScript(QStringLiteral("document.readyState + ' ' + location.href")).toString()
            == QStringLiteral("complete ") + address;
    }

    // The failure page's title, text and retry link, once it stands.
    QStringList failurePage()
    {
        return runScript(QStringLiteral("(function(){ var r = document.getElementById('retry');"
                                        " return r ? [document.title, document.body.innerText, r.getAttribute('href'),"
                                        " r.innerText] : []; })()"))
            .toStringList();
    }

    // Asks for `address` and waits for the failure page in its place.
    void expectFailurePageFor(const QString& address)
    {
        QSignalSpy failed(guard, &Zel::PageLoadGuard::loadFailed);
        browser->navigate(address);
        ASSERT_TRUE(failed.wait(30000)) << "no failure page for " << address.toStdString();
        EXPECT_TRUE(guard->failed());
        EXPECT_EQ(guard->failedAddress(), QUrl(address));
        QStringList page;
        ASSERT_TRUE(waitUntil([&] { return (page = failurePage()).size() == 4; }, 30000))
            << "the failure page never stood for " << address.toStdString();
        EXPECT_EQ(page[0], QStringLiteral("无法打开") + kWhat);
        EXPECT_TRUE(page[1].contains(QStringLiteral("无法打开") + kWhat)) << page[1].toStdString();
        EXPECT_TRUE(page[1].contains(QStringLiteral("无法连接服务器"))) << page[1].toStdString();
        EXPECT_EQ(QUrl(page[2]), QUrl(address));
        EXPECT_EQ(page[3], QStringLiteral("重试"));
    }

    StandInService service;
    quint16 port = 0;
    std::unique_ptr<QWidget> window;
    Zel::CMyWebBrowser* browser = nullptr;
    Zel::PageLoadGuard* guard = nullptr;
};

TEST_F(PageLoadGuardTest, APageThatCannotBeLoadedGivesWayToTheProgramsOwnPage)
{
    struct Case {
        const char* what;
        QString address;
    };
    const Case cases[] = {
        {"nothing listens", QStringLiteral("http://127.0.0.1:%1/member/reg").arg(closedPort())},
        // The stand-in answers an unknown user's house list with 404.
        {"HTTP error status", service.serverUrl() + QStringLiteral("softapp/home_x/fam?UserName=nobody")},
        {"plain not found", service.serverUrl() + QStringLiteral("no/such/page")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectFailurePageFor(c.address);
        // A page that loads ends the failure.
        const QString reg = service.serverUrl() + QStringLiteral("member/reg");
        browser->navigate(reg);
        ASSERT_TRUE(waitUntil([&] { return pageShows(reg); }, 30000));
        EXPECT_FALSE(guard->failed());
    }
}

// The service down, then up again on the same port: the retry link, and
// the window shown again, each load the page itself.
TEST_F(PageLoadGuardTest, TheRetryLinkAndTheWindowShownAgainLoadThePageOnceTheServiceIsUp)
{
    const QString reg = service.serverUrl() + QStringLiteral("member/reg");
    struct Case {
        const char* how;
        std::function<void()> retry;
    };
    const Case cases[] = {
        {"retry link", [&] { runScript(QStringLiteral("document.getElementById('retry').click(); 1")); }},
        {"window shown again",
         [&] {
             window->hide();
             window->show();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        service.stop();
        expectFailurePageFor(reg);
        if (HasFatalFailure())
            return;
        // Nothing tries again by itself while the service is down.
        EXPECT_TRUE(failurePage().size() == 4);
        QString error;
        ASSERT_TRUE(service.start(&error, {QStringLiteral("--port"), QString::number(port)})) << error.toStdString();
        ASSERT_EQ(service.port(), port);
        c.retry();
        ASSERT_TRUE(waitUntil([&] { return pageShows(reg); }, 30000)) << "the page did not load again";
        EXPECT_EQ(runScript(QStringLiteral("document.title")).toString(), QStringLiteral("注册账号"));
        EXPECT_FALSE(guard->failed());
    }
}

// A page asked for while the window is hidden is the one that shows when it
// is shown: the failed one is not loaded over it.
TEST_F(PageLoadGuardTest, APageAskedForBeforeTheWindowShowsAgainWinsOverTheFailedOne)
{
    const QString dead = QStringLiteral("http://127.0.0.1:%1/member/reg").arg(closedPort());
    expectFailurePageFor(dead);
    const QString forget = service.serverUrl() + QStringLiteral("member/forget");
    window->hide();
    browser->navigate(forget);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return pageShows(forget); }, 30000));
    EXPECT_FALSE(guard->failed());
    // Once more after everything has settled: still the page asked for.
    runScript(QStringLiteral("1"));
    EXPECT_TRUE(pageShows(forget));
}

} // namespace
