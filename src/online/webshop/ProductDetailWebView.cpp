/*
 * Builds a service address from a picked scene object and shows that page in an embedded browser.
 * showProduct checks the entity against the open scene, turns its mesh and textures into a
 * comma-separated list with detailProductList, and navigates to the address made from it. Control
 * comes back through the browser's serviceDocumentComplete signal: setForUI passes the address on
 * to the shop, which decides whether it holds a replace link.
 */
#include "ProductDetailWebView.h"

#include "CMyWebBrowser.h"
#include "ImageButton.h"
#include "OgreEditorSystem.h"
#include "PageLoadGuard.h"
#include "SceneSession.h"
#include "ShellServices.h"
#include "WebShopLog.h"
#include "WebViewer.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

namespace Zel {

namespace {

constexpr int kWidth = 602;
constexpr int kHeight = 410;

const PageFrameLook kFrameLook = {QStringLiteral(":/clxx.png"), QSize(kWidth, kHeight), 26, QRect(8, 0, 300, 26)};

bool showsNoTexture(Ogre::Technique* technique)
{
    // A missing technique or one without passes counts as untextured; these tests come first
    // because getPass(0) needs a pass to exist.
    return !technique || technique->getNumPasses() == 0 || technique->getPass(0)->getNumTextureUnitStates() == 0;
}

} // namespace

QString detailProductList(const Ogre::Entity& entity, int subIndex)
{
    const QString mesh = QString::fromStdString(entity.getMesh() ? entity.getMesh()->getName() : std::string());
    // Only the last suffix is cut, so "A1.b.mesh" gives "A1.b.zip"; a name without a dot just gets
    // ".zip" added.
    const int dot = mesh.lastIndexOf(QLatin1Char('.'));
    QString list = (dot < 0 ? mesh : mesh.left(dot)) + QStringLiteral(".zip");
    for (unsigned i = 0; i < entity.getNumSubEntities(); ++i) {
        Ogre::Technique* technique = entity.getSubEntity(i)->getTechnique();
        // This test runs before the index is compared, so an untextured sub-entity ends the walk
        // for later ones too: with sub-entity 0 untextured, subIndex 1 yields only the package
        // name.
        if (showsNoTexture(technique))
            break;
        if (static_cast<int>(i) != subIndex)
            continue;
        for (unsigned short p = 0; p < technique->getNumPasses(); ++p) {
            Ogre::Pass* pass = technique->getPass(p);
            for (unsigned short t = 0; t < pass->getNumTextureUnitStates(); ++t) {
                const QString name = QString::fromStdString(pass->getTextureUnitState(t)->getTextureName());
                // Other image types are left out: textures "oak.jpg" and "gloss.png" on mesh
                // "T5.mesh" give "T5.zip,oak.jpg".
                if (!list.contains(name) && name.contains(QLatin1String(".jpg"), Qt::CaseInsensitive))
                    list += QLatin1Char(',') + name;
            }
        }
        break;
    }
    return list;
}

bool isSceneEntity(Ogre::SceneManager* scene, const Ogre::Entity* entity)
{
    if (!scene || !entity)
        return false;
    // The pointer may have outlived its entity, so it is only compared here; showProduct needs a
    // true result before it dereferences it.
    for (const auto& entry : scene->getMovableObjects(Ogre::EntityFactory::FACTORY_TYPE_NAME))
        if (entry.second == entity)
            return true;
    return false;
}

ProductDetailWebView::ProductDetailWebView(WebViewer& shop, ShellServices& account, SceneSession& session,
                                           QWidget* parent)
    : PageFrameDialog(kFrameLook, parent), m_shop(shop), m_account(account), m_session(session)
{
    m_closeButton = addCloseButton(this, QPoint(583, 3));

    m_browser = new CMyWebBrowser(this);
    m_browser->setGeometry(1, 26, 600, 375);
    m_loadGuard = new PageLoadGuard(m_browser, QStringLiteral("产品详情"));
    // Commands are taken only from the service's own documents.
    connect(m_browser, &CMyWebBrowser::serviceDocumentComplete, this, &ProductDetailWebView::setForUI);

    QFile style(QStringLiteral(":/Qss/treeview.qss"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));
}

ProductDetailWebView::~ProductDetailWebView() = default;

void ProductDetailWebView::showProduct(Ogre::Entity* entity, int subIndex)
{
    // During loading the scene counts as absent, which makes isSceneEntity refuse the entity.
    Ogre::SceneManager* scene = m_session.isLoading() ? nullptr : m_session.engine().getOgreSceneManager();
    if (!entity) {
        webShopLog(QStringLiteral("The product detail page needs a selected object; nothing shown"));
        return;
    }
    if (!isSceneEntity(scene, entity)) {
        webShopLog(QStringLiteral("The selected object is no longer in the scene; no product detail shown"));
        return;
    }
    // The origin is set before navigating, so the browser has the current server's address when
    // the new page loads.
    m_browser->setServiceOrigin(QUrl(m_account.serverUrl()));
    // The user name and each name of the list go into the address escaped
    // (a "#" or "&" in a texture name would end the list); the commas
    // between them stay.
    QStringList names = detailProductList(*entity, subIndex).split(QLatin1Char(','));
    for (QString& name : names)
        name = QString::fromLatin1(QUrl::toPercentEncoding(name));
    m_detailUrl = m_account.serverUrl() + QStringLiteral("softapp/pro/detail?UserName=")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_account.userName())) + QStringLiteral("&w=")
        + names.join(QLatin1Char(','));
    m_browser->navigate(m_detailUrl);
    show();
}

void ProductDetailWebView::setForUI(const QString& address)
{
    m_shop.replaceSelectedProducts(address);
}

void ProductDetailWebView::keyPressEvent(QKeyEvent* event)
{
    // Calling QWidget's handler by name steps over the dialog base class, whose key handling
    // closes a dialog on Escape.
    QWidget::keyPressEvent(event);
}

void ProductDetailWebView::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}

} // namespace Zel
