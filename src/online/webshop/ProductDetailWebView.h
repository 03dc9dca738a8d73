// The product detail page ("产品详情"): the service's page of the selected
// model's package together with the pictures on its picked sub-entity. A
// replace link the page moves to replaces the selected models with the
// product the link names, through the web shop.
//
// A request with no entity, or with one that is no longer in the scene,
// shows nothing and says so in the log.
#pragma once

#include "PageFrameDialog.h"

#include <QString>

class QPushButton;

namespace Ogre {
class Entity;
class SceneManager;
}

namespace Zel {

class CMyWebBrowser;
class PageLoadGuard;
class SceneSession;
class ShellServices;
class WebViewer;

// What the detail page asks for: the entity's package (its mesh name up to
// the last "." + ".zip") and "," + each ".jpg" picture (any case) shown on
// the sub-entity subIndex, in pass and texture-unit order, each once. The
// walk over the sub-entities stops at the first one whose technique shows
// no texture in its first pass.
QString detailProductList(const Ogre::Entity& entity, int subIndex);

// Whether `entity` is one of the scene's entities (compared by address, the
// entity is not read).
bool isSceneEntity(Ogre::SceneManager* scene, const Ogre::Entity* entity);

class ProductDetailWebView : public PageFrameDialog {
    Q_OBJECT
public:
    ProductDetailWebView(WebViewer& shop, ShellServices& account, SceneSession& session, QWidget* parent = nullptr);
    ~ProductDetailWebView() override;

    // Loads the detail page of the entity and shows the dialog; nothing
    // (logged) without an entity of the open scene.
    void showProduct(Ogre::Entity* entity, int subIndex);

    CMyWebBrowser* browser() const { return m_browser; }
    // Puts the program's own page in place of a page that cannot be loaded.
    PageLoadGuard* loadGuard() const { return m_loadGuard; }
    QPushButton* closeButton() const { return m_closeButton; }
    // The address the last showProduct loaded.
    QString detailUrl() const { return m_detailUrl; }

public slots:
    // A loaded page address of the service: a replace link goes to the shop
    // (WebViewer::replaceSelectedProducts).
    void setForUI(const QString& address);

protected:
    // Plain widget handling: Escape and Return do not close the page.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    WebViewer& m_shop;
    ShellServices& m_account;
    SceneSession& m_session;
    CMyWebBrowser* m_browser = nullptr;
    PageLoadGuard* m_loadGuard = nullptr;
    QPushButton* m_closeButton = nullptr;
    QString m_detailUrl;
};

} // namespace Zel
