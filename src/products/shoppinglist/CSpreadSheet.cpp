/*
 * Counts the open scene and asks the service for a shopping-list page, shown in an embedded
 * browser inside a picture-shaped window. requestQuote drives this: it refreshes the quantities,
 * builds the address from them and navigates. The remaining handlers drag the window by its own
 * surface and paint the background.
 */
#include "CSpreadSheet.h"

#include "CMyWebBrowser.h"
#include "ImageButton.h"
#include "OgreEditorSystem.h"
#include "PageLoadGuard.h"
#include "DialogPictures.h"
#include "ProductPictures.h"
#include "SceneSession.h"
#include "ShoppingListHost.h"
#include "ZelFileAccess.h"

#include <RenderSystems/GL/OgreGLContext.h>

#include <OgreRenderWindow.h>

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace Zel {

CSpreadSheet::CSpreadSheet(SceneSession& session, ShoppingListHost& host, QWidget* parent)
    : QDialog(parent), m_session(session), m_host(host)
{
    // Registration comes before the first ":/" path is read; a picture from an unregistered
    // resource loads as null and would lead to the fallback size.
    initProductResources();
    initDialogPictures();
    setWindowTitle(QString::fromUtf8("物品清单"));
    m_background = QPixmap::fromImage(QImage(QStringLiteral(":/gwqd.png")), Qt::ThresholdDither | Qt::AvoidDither);
    if (!m_background.isNull()) {
        setFixedSize(m_background.size());
        // Cuts the window to the background's opaque shape.
        setMask(m_background.mask());
    } else {
        setFixedSize(725, 364);
    }
    m_closeButton = addCloseButton(this, QPoint(701, 3));

    m_browser = new CMyWebBrowser(this);
    m_browser->setGeometry(1, 26, 720, 380);
    m_loadGuard = new PageLoadGuard(m_browser, windowTitle());
    connect(m_browser, &CMyWebBrowser::documentComplete, this, &CSpreadSheet::setForUI);
    setStyleSheet(productListStyle());
}

CSpreadSheet::~CSpreadSheet() = default;

void CSpreadSheet::collectQuantities()
{
    // Reset first, so an early return leaves empty quantities instead of those of an earlier
    // count.
    m_quantities = SceneQuantities();
    ZelCore::OgreEditorSystem& engine = m_session.engine();
    ZelCore::ZelFileAccess* loader = engine.getSceneLoader();
    Ogre::SceneManager* scene = engine.getOgreSceneManager();
    IZelEffectManager* effects = engine.getEffectsManager();
    if (!loader || !scene || !effects)
        return;
    // The web views draw with OpenGL contexts of their own on this thread;
    // the meshes' buffers are read through the engine's.
    Ogre::GLContext* context = nullptr;
    if (Ogre::RenderWindow* window = engine.getOgreRenderWindow())
        window->getCustomAttribute("GLCONTEXT", &context);
    if (context)
        context->setCurrent();
    // The qualifier is needed, since this method hides the namespace function of the same name.
    m_quantities = Zel::collectQuantities(loader->records(), *scene, *effects);
}

void CSpreadSheet::requestQuote()
{
    collectQuantities();
    const QString server = m_host.serverUrl();
    m_browser->setServiceOrigin(QUrl(server));
    // The path is appended directly, so the server address must end with "/". Two objects of a.zip
    // give "home/RequestFile?w=a.zip|2&p=1".
    m_requested = server + QStringLiteral("home/RequestFile?w=") + requestList(m_quantities) + QStringLiteral("&p=1");
    m_browser->navigate(m_requested);
}

void CSpreadSheet::setForUI(const QString&)
{
    m_uiHandlerInstalled = true;
}

void CSpreadSheet::mousePressEvent(QMouseEvent* event)
{
    // Keeps the grab point fixed: a press at (500, 300) on a window at (400, 250) stores (100,
    // 50), and moving to (520, 310) puts the window at (420, 260).
    m_dragOffset = event->globalPos() - pos();
}

void CSpreadSheet::mouseMoveEvent(QMouseEvent* event)
{
    move(event->globalPos() - m_dragOffset);
}

void CSpreadSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, m_background);
}

} // namespace Zel
