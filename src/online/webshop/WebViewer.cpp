/*
 * Runs the shop pages in a browser and hands a chosen product to the scene's editing controller.
 * Page addresses arrive through serviceDocumentComplete and getProductName, or by a direct call of
 * replaceSelectedProducts; dragged links enter by openProductLink. Both routes meet in
 * takeProduct, which checks the origin, parses the link and fills the controller's productToPlace.
 * Replacing then follows at once, while a dragged product is left for the view to place. The
 * controller is asked from the session when a link arrives, not stored, and may be null.
 */
#include "WebViewer.h"

#include "CMyWebBrowser.h"
#include "ImageButton.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "PageLoadGuard.h"
#include "ProductLink.h"
#include "SceneSession.h"
#include "ShellServices.h"
#include "WebShopLog.h"

#include <QFile>
#include <QPushButton>
#include <QUrl>

namespace Zel {

namespace {

constexpr int kWidth = 415;
constexpr int kHeight = 670;

const PageFrameLook kFrameLook = {QStringLiteral(":/ui3.png"), QSize(kWidth, kHeight), 25, QRect(90, 0, 200, 25)};

} // namespace

WebViewer::WebViewer(ShellServices& account, SceneSession& session, QWidget* parent)
    : PageFrameDialog(kFrameLook, parent), m_account(account), m_session(session)
{
    m_closeButton = addCloseButton(this, QPoint(390, 3));

    setAcceptDrops(true);
    m_browser = new CMyWebBrowser(this);
    m_browser->setGeometry(2, 25, 420, 640);
    m_browser->setAcceptDrops(true);
    m_loadGuard = new PageLoadGuard(m_browser, QStringLiteral("网络产品列表"));

    m_homeButton = new QPushButton(this);
    m_homeButton->setObjectName(QStringLiteral("homeButton"));
    m_homeButton->setGeometry(70, 6, 13, 13);
    m_homeButton->setFlat(true);
    m_homeButton->setAutoFillBackground(true);
    setButtonImages(m_homeButton, QStringLiteral(":/OpenButton/3-2.png"), QStringLiteral(":/OpenButton/3-1.png"),
                    QStringLiteral(":/OpenButton/3-3.png"));
    connect(m_homeButton, &QPushButton::clicked, this, &WebViewer::backToHome);

    // Commands are taken only from the service's own documents.
    connect(m_browser, &CMyWebBrowser::serviceDocumentComplete, this, &WebViewer::getProductName);

    QFile style(QStringLiteral(":/Qss/treeview.qss"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));

    // Needs the browser, its guard and the signal connection in place, since it starts loading at
    // once.
    backToHome();
}

WebViewer::~WebViewer() = default;

void WebViewer::openNet()
{
    m_browser->show();
}

void WebViewer::backToHome()
{
    // Set again on each return home, because the account may name another server by then.
    m_browser->setServiceOrigin(QUrl(m_account.serverUrl()));
    // The user name goes into the address escaped: a "#" or "&" in it would
    // end the value.
    m_homeUrl = m_account.serverUrl() + QStringLiteral("softapp/home_x/index?UserName=")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_account.userName()));
    m_browser->navigate(m_homeUrl);
}

void WebViewer::getProductName(const QString& address)
{
    replaceSelectedProducts(address);
}

void WebViewer::replaceSelectedProducts(const QString& address)
{
    // Only the tail from the marker is parsed later, while the whole address goes along for the
    // origin check. Module links end here without a log line.
    const QString link = replaceLinkOf(address);
    if (link.isEmpty() || link.contains(QLatin1String(".osm")))
        return;
    ZelCore::OperateObject* controller = m_session.isLoading() ? nullptr : m_session.controller();
    // A missing controller passes this test; takeProduct then logs it and returns false, so the
    // pointer is not used below.
    if (controller && controller->selection().empty()) {
        webShopLog(QStringLiteral("A replace link was followed with nothing selected; nothing replaced"));
        showInfoMessage(QStringLiteral("请先在场景中选中要替换的模型，再点替换。"));
        return;
    }
    if (takeProduct(address, link))
        controller->replaceSelected();
}

bool WebViewer::openProductLink(const QString& url)
{
    // A dragged link is its own source, so the same text is checked for its origin and parsed.
    return takeProduct(url, url);
}

bool WebViewer::takeProduct(const QString& address, const QString& url)
{
    // The checks here and below come before the first write to the controller, so a refused link
    // leaves its current product as it was.
    if (!m_browser->isServiceDocument(QUrl(address))) {
        webShopLog(QStringLiteral("The web shop ignored a product link that is not from the service"));
        return false;
    }
    ProductLink link;
    QString why;
    if (!parseProductLink(url, &link, &why)) {
        webShopLog(QStringLiteral("The web shop ignored a product link: ") + why);
        return false;
    }
    ZelCore::OperateObject* controller = m_session.isLoading() ? nullptr : m_session.controller();
    if (!controller) {
        webShopLog(QStringLiteral("The web shop's product waits for an open scene"));
        return false;
    }
    // Sizes are parsed for pictures only; for other kinds the controller's sizes are left alone.
    if (link.kind == DATA_PICTURE) {
        controller->productToPlace().sizeV = link.height;
        controller->productToPlace().sizeU = link.width;
    }
    controller->productToPlace().local = false;
    controller->productToPlace().kind = link.kind;
    controller->productToPlace().fileName = link.fileName.toStdString();
    controller->productToPlace().folder = link.localFolder.toStdString();
    controller->productToPlace().number = link.number.toStdString();
    controller->productToPlace().url = productDownloadUrl(m_account.serverUrl(), link).toStdString();
    return true;
}

} // namespace Zel
