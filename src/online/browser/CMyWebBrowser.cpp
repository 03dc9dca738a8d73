#include "CMyWebBrowser.h"

#include "BrowserShortcuts.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace Zel {

namespace {

QUrl withoutFragment(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

int portOf(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

CMyWebBrowser::CMyWebBrowser(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_view);
    setContextMenuPolicy(Qt::NoContextMenu);

    QWebEngineSettings* settings = m_view->page()->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    // The page's command links are "#..." addresses, taken when the address
    // changes. A click on the link to the address the page is at would change
    // nothing and so be lost: the document first goes back to its address
    // without the fragment, and the click then moves it there again.
    QWebEngineScript relink;
    relink.setName(QStringLiteral("zel-same-link-again"));
    relink.setInjectionPoint(QWebEngineScript::DocumentCreation);
    relink.setWorldId(QWebEngineScript::MainWorld);
    relink.setRunsOnSubFrames(false);
    relink.setSourceCode(QStringLiteral(
        "document.addEventListener('click', function (e) {"
        "  var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;"
        "  if (a && location.hash && a.href === location.href)"
        "    history.replaceState(history.state, '', location.pathname + location.search);"
        "}, true);"));
    m_view->page()->scripts().insert(relink);

    connect(m_view, &QWebEngineView::loadStarted, this, &CMyWebBrowser::onLoadStarted);
    connect(m_view, &QWebEngineView::loadFinished, this, &CMyWebBrowser::onLoadFinished);
    connect(m_view, &QWebEngineView::urlChanged, this, &CMyWebBrowser::onUrlChanged);

    // The page's own widget (which takes the keys and the mouse) appears
    // once the first document is shown.
    m_view->installEventFilter(this);
    watchFocusProxy();
}

CMyWebBrowser::~CMyWebBrowser() = default;

void CMyWebBrowser::navigate(const QString& address)
{
    const QUrl url(address);
    emit navigationRequested(url);
    m_view->setUrl(url);
}

void CMyWebBrowser::refresh()
{
    emit navigationRequested(m_view->url());
    m_view->reload();
}

void CMyWebBrowser::setServiceOrigin(const QUrl& serverUrl)
{
    m_serviceOrigin = serverUrl;
}

bool CMyWebBrowser::isServiceDocument(const QUrl& address) const
{
    if (!m_serviceOrigin.isValid() || m_serviceOrigin.host().isEmpty() || !address.isValid())
        return false;
    return address.scheme().compare(m_serviceOrigin.scheme(), Qt::CaseInsensitive) == 0
        && address.host().compare(m_serviceOrigin.host(), Qt::CaseInsensitive) == 0
        && portOf(address) == portOf(m_serviceOrigin);
}

QUrl CMyWebBrowser::currentAddress() const
{
    return m_view->url();
}

void CMyWebBrowser::report(const QUrl& address)
{
    m_lastReported = address;
    m_reportedThisLoad = true;
    const QString text = address.toString();
    emit documentComplete(text);
    if (isServiceDocument(address))
        emit serviceDocumentComplete(text);
}

void CMyWebBrowser::onLoadStarted()
{
    m_reportedThisLoad = false;
}

void CMyWebBrowser::onLoadFinished(bool ok)
{
    // A failed or cancelled load shows no document of its own.
    if (!ok) {
        m_reportedThisLoad = true;
        emit loadFailed(m_view->url().toString());
        return;
    }
    if (!m_reportedThisLoad)
        report(m_view->url());
}

void CMyWebBrowser::onUrlChanged(const QUrl& address)
{
    if (!m_lastReported.isValid() || withoutFragment(address) != withoutFragment(m_lastReported))
        return;
    if (!address.hasFragment()) {
        // The document back at its own address before a link to where it was
        // is followed again (see the constructor): nothing to report.
        m_lastReported = address;
        return;
    }
    // A change of the fragment alone is a navigation inside the document:
    // no load reports it.
    if (address == m_lastReported)
        return;
    report(address);
}

void CMyWebBrowser::watchFocusProxy()
{
    QWidget* proxy = m_view->focusProxy();
    if (!proxy || proxy == m_watchedProxy)
        return;
    proxy->installEventFilter(this);
    proxy->setContextMenuPolicy(Qt::NoContextMenu);
    m_watchedProxy = proxy;
}

bool CMyWebBrowser::event(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu)
        return true;
    return QWidget::event(event);
}

bool CMyWebBrowser::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        if (watched == m_view)
            watchFocusProxy();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (isBrowserShortcut(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (isBrowserMouseButton(static_cast<QMouseEvent*>(event)->button()))
            return true;
        break;
    case QEvent::ContextMenu:
        return true;
    case QEvent::Wheel:
        // Control with the wheel zooms in a browser.
        if (static_cast<QInputEvent*>(event)->modifiers() & Qt::ControlModifier)
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Zel
