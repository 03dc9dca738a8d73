// The shopping-list popup on the demo house: the request it sends to the
// real stand-in service, and the list with the service's prices shown in
// its page.
#include "QuantityScene.h"

#include "CMyWebBrowser.h"
#include "CSpreadSheet.h"
#include "ShoppingListHost.h"
#include "StandInService.h"
#include "PatientWait.h"

#include <RenderSystems/GL/OgreGLContext.h>

#include <QWebEnginePage>
#include <QWebEngineView>

namespace zeltest {
namespace {

// Prices in cents: the chair 20002.zip, the bookshelf 20006.zip, wood.jpg.
const char* const kCatalogue =
    "# name\tclass\tprice in cents\tpackage\tpicture\tlaid size\n"
    "餐椅\t12\t45000\t20002.zip\t20002.jpg\t\n"
    "书架\t12\t129900\t20006.zip\t20006.jpg\t\n"
    "橡木地板\t31\t12800\twood.jpg\twood.jpg\t600x400\n";

// Gives the popup the address of the service started for the test; url is empty until SetUp fills
// it in.
class Host : public Zel::ShoppingListHost
{
public:
    QString url;
    QString serverUrl() const override { return url; }
};

// Runs the popup against a service of its own, started on a temporary catalogue. The inherited
// scene supplies the objects and the hand-counted areas.
class ShoppingList : public QuantityScene
{
protected:
    void SetUp() override
    {
        QuantityScene::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(catalogue.isValid());
        // The folder number in each path is the product's class in the catalogue: 12 for the
        // furniture, 31 for the floor.
        const std::pair<const char*, const char*> files[] = {{"/catalogue.txt", kCatalogue},
                                                             {"/Products/file/12/20002.zip", "chair"},
                                                             {"/Products/file/12/20006.zip", "shelf"},
                                                             {"/Products/pic/31/wood.jpg", "wood"}};
        for (const auto& f : files) {
            const QString path = catalogue.path() + f.first;
            // QFile creates a missing file but not its folders, so these are made first.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.second);
        }
        QString error;
        ASSERT_TRUE(service.start(&error, {"--catalogue", catalogue.path()})) << error.toStdString();
        // The address is known only after the start, and it is set before the popup receives the
        // host.
        host.url = service.serverUrl();
        popup = std::make_unique<Zel::CSpreadSheet>(*session, host);
        popup->show();
    }
    void TearDown() override
    {
        // Taken down in reverse order of SetUp: the popup goes while the service and the session
        // it uses still exist.
        popup.reset();
        service.stop();
        QuantityScene::TearDown();
    }
    QString pageText()
    {
        QString text;
        bool done = false;
        // The page hands over its text later, through a callback, so the wait keeps events running
        // until it has come. On a timeout the test is marked as failed and the text is empty.
        popup->browser()->view()->page()->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, zeltest::kPatientWaitMs));
        return text;
    }

    QTemporaryDir catalogue;
    StandInService service;
    Host host;
    std::unique_ptr<Zel::CSpreadSheet> popup;
};

TEST_F(ShoppingList, TheDemoHouseIsSentAsItsListAndTheServicesPricesAreShown)
{
    EXPECT_EQ(popup->size(), QSize(725, 364));
    EXPECT_FALSE(popup->uiHandlerInstalled()) << "no page is loaded before a quote is asked for";
    QStringList loaded;
    // Connected before the request, so that the load cannot finish unnoticed.
    QObject::connect(popup->browser(), &Zel::CMyWebBrowser::documentComplete,
                     [&](const QString& address) { loaded << address; });
    popup->requestQuote();

    // The house's own picture by hand; the rest is known.
    const std::map<std::string, int>& byHand = handCount;
    // Stays empty if the floor picture was not counted; otherwise it ends in a comma, so the list
    // joins up correctly in both cases.
    QString pictures;
    if (byHand.count("DemoOakFloor.jpg"))
        pictures = QString("DemoOakFloor.jpg|%1,").arg(byHand.at("DemoOakFloor.jpg"));
    // Packages come first, then pictures, each group in key order; "D" sorts before "w". Products
    // missing from the catalogue are sent too.
    const QString list = "20001.zip|1,20002.zip|2,20003.zip|1,20004.zip|1,20005.zip|1,20006.zip|1,"
                         "sofa01.zip|2,use.zip|1,"
        + pictures + "wood.jpg|13";
    EXPECT_EQ(popup->requestedAddress(), service.serverUrl() + "home/RequestFile?w=" + list + "&p=1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, zeltest::kPatientWaitMs)) << "the page loads";
    EXPECT_TRUE(popup->uiHandlerInstalled());

    const QString text = pageText();
    // Each row: name, file, count, unit price, line total.
    EXPECT_TRUE(text.contains(QString::fromUtf8("餐椅\t20002.zip\t2\t450.00\t900.00"))) << text.toStdString();
    // Catalogue prices are in cents: 129900 is shown as 1299.00. For the floor, 13 units at 128.00
    // make 1664.00.
    EXPECT_TRUE(text.contains(QString::fromUtf8("书架\t20006.zip\t1\t1299.00\t1299.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("橡木地板\twood.jpg\t13\t128.00\t1664.00"))) << text.toStdString();
    // 900 + 1299 + 1664
    EXPECT_TRUE(text.contains(QString::fromUtf8("￥3863.00"))) << text.toStdString();
}

TEST_F(ShoppingList, AnEmptySceneAsksForAnEmptyList)
{
    // The web view may have drawn with its own context on this thread.
    Ogre::GLContext* context = nullptr;
    // OGRE writes its context pointer through the address passed. That context must be current
    // before the scene is replaced, or GL calls would go to whichever context was used last.
    engine->getOgreRenderWindow()->getCustomAttribute("GLCONTEXT", &context);
    ASSERT_NE(context, nullptr);
    context->setCurrent();
    engine->createScene("");
    popup->requestQuote();
    // The request is still made with nothing to price; only the value of w is empty.
    EXPECT_EQ(popup->requestedAddress(), service.serverUrl() + "home/RequestFile?w=&p=1");
    EXPECT_TRUE(popup->packageCounts().empty());
    EXPECT_TRUE(popup->textureAreas().empty());
}

} // namespace
} // namespace zeltest
