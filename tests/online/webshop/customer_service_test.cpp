// The customer-service page: it loads the address the settings hold when it
// is opened, again from its start on every use, and follows a changed
// setting; the close button and Escape only hide it.
#include "CustomerServiceView.h"

#include "CMyWebBrowser.h"
#include "StandInService.h"
#include "ViewTestSupport.h"
#include "WebShopFixture.h"

#include <QPushButton>
#include <QTest>

namespace {

using zeltest::runScript;

TEST(CustomerService, ThePageFollowsTheSettingAndReloadsOnEveryUse)
{
    zeltest::webEngineEnvironment();
    zeltest::guiApp();
    StandInService service;
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    QString setting = service.serverUrl() + "duihua.aspx";
    Zel::CustomerServiceView view([&] { return setting; });
    int loads = 0;
    QStringList reported;
    QObject::connect(view.browser(), &Zel::CMyWebBrowser::documentComplete, [&](const QString& url) {
        ++loads;
        reported << url;
    });
    EXPECT_EQ(view.size(), QSize(380, 290));
    // The constructor loads nothing.
    EXPECT_TRUE(view.browser()->currentAddress().isEmpty());

    view.openServicePage();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return loads == 1; }, 90000));
    EXPECT_EQ(reported.last(), setting);
    EXPECT_EQ(runScript(view.browser(), "document.title").toString(), QString::fromUtf8("在线客服"));

    // The same use again loads the page again; one dialog stays.
    view.openServicePage();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return loads == 2; }, 90000));
    EXPECT_TRUE(view.isVisible());

    // A changed setting changes the page.
    setting = service.serverUrl() + "member/reg";
    view.openServicePage();
    ASSERT_TRUE(waitUntil([&] { return loads == 3; }, 90000));
    EXPECT_EQ(reported.last(), setting);
    EXPECT_EQ(runScript(view.browser(), "document.title").toString(), QString::fromUtf8("注册账号"));

    // The close button and Escape hide it; the page stays as it was.
    view.closeButton()->click();
    EXPECT_FALSE(view.isVisible());
    view.show();
    view.activateWindow();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.browser()->currentAddress().toString(), setting);
    EXPECT_EQ(loads, 3);

    // No address set: nothing is loaded.
    setting.clear();
    view.openServicePage();
    EXPECT_EQ(view.browser()->currentAddress().toString(), service.serverUrl() + "member/reg");
}

} // namespace
