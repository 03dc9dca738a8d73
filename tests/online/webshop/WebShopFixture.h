// The web shop on the demo house: a started 3D view with the demo house
// open, the real stand-in service with its demo catalogue, and the shop
// dialog of a signed-in "demo" in a real QtWebEngine view.
#pragma once

#include "ViewFixture.h"

#include "CMyWebBrowser.h"
#include "Operate.h"
#include "OperateObject.h"
#include "PageScript.h"
#include "ShellServices.h"
#include "StandInService.h"
#include "WebViewer.h"

#include <OgreMesh.h>
#include <OgreSceneNode.h>

#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <map>
#include <memory>

#include <unistd.h>

namespace zeltest {

// The web pages need these before the application exists.
inline void webEngineEnvironment()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

// Runs a script in a browser's page and waits for its result.
inline QVariant runScript(Zel::CMyWebBrowser* browser, const QString& script)
{
    return runPageScript(browser, script, 30000);
}

class WebShopView : public DemoHouseView
{
protected:
    static void SetUpTestSuite() { webEngineEnvironment(); }

    void SetUp() override
    {
        webEngineEnvironment();
        DemoHouseView::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(service.start(&error, {"--catalogue", QString::fromUtf8(ZEL_TEST_BIN_DIR) + "/service-catalogue"}))
            << error.toStdString();
        account.setServerUrl(service.serverUrl());
        account.setUserName(QStringLiteral("demo"));
        shop = std::make_unique<Zel::WebViewer>(account, *session);
        QObject::connect(shop->browser(), &Zel::CMyWebBrowser::documentComplete,
                         [this](const QString& url) { reported.append(url); });
        shop->show();
        ASSERT_TRUE(waitUntil([&] { return reported.contains(shop->homeUrl()); }, 90000)) << "the shop never loaded";
    }
    void TearDown() override
    {
        shop.reset();
        DemoHouseView::TearDown();
    }

    ZelCore::OperateObject* ctl() const { return session->controller(); }
    Ogre::SceneManager* scene() const { return engine->getOgreSceneManager(); }

    // The packages of the service's catalogue that are on disk in the
    // program folder's library.
    QStringList localPackages() const
    {
        QStringList out;
        for (const QString& package : service.query("SELECT package FROM products ORDER BY package"))
            if (package.endsWith(".zip") && QFileInfo::exists(QString::fromUtf8(ZEL_TEST_BIN_DIR) + "/Module/Mesh/" + package))
                out << package;
        return out;
    }

    // The products of the open scene (no house part, no light), in the
    // scene's order.
    std::vector<Ogre::Entity*> products() const
    {
        std::vector<Ogre::Entity*> out;
        for (const ZelCore::ZelEntityNode* node : engine->getSceneLoader()->records().entities) {
            const std::string name = node->entity->name;
            if (name.compare(0, 5, "light") != 0 && !ctl()->objects().isHouseEntity(name) && scene()->hasEntity(name))
                out.push_back(scene()->getEntity(name));
        }
        return out;
    }

    // Every entity of the scene by name with its mesh.
    std::map<std::string, std::string> entityMeshes() const
    {
        std::map<std::string, std::string> out;
        for (const auto& entry : scene()->getMovableObjects("Entity")) {
            auto* entity = static_cast<Ogre::Entity*>(entry.second);
            out[entry.first] = entity->getMesh() ? entity->getMesh()->getName() : std::string();
        }
        return out;
    }

    // Makes the entity the selection, as a click on it does.
    void select(Ogre::Entity* entity)
    {
        ASSERT_NE(entity, nullptr);
        ctl()->selection().selectPart(entity, 0);
    }

    // Loads `address` in the shop's browser and waits until it is reported.
    void shopMovesTo(const QString& address)
    {
        const int before = reported.size();
        shop->browser()->navigate(address);
        const auto plain = [](const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
        ASSERT_TRUE(waitUntil([&] { return reported.size() > before && plain(reported.last()) == plain(address); },
                              60000))
            << address.toStdString();
    }

    StandInService service;
    Zel::BasicShellServices account;
    std::unique_ptr<Zel::WebViewer> shop;
    QStringList reported;
};

} // namespace zeltest
