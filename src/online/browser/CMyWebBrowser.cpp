#include "CMyWebBrowser.h"

#include "BrowserShortcuts.h"
#include "ServiceSessionCookie.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>
#include <utility>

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

// The view's page, asking its browser before each navigation.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(std::function<bool(const QUrl&, NavigationType, bool)> mayNavigate, QObject* parent)
        : QWebEnginePage(programWebProfile(), parent), m_mayNavigate(std::move(mayNavigate))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return m_mayNavigate(url, type, isMainFrame) && QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    std::function<bool(const QUrl&, NavigationType, bool)> m_mayNavigate;
};

} // namespace

CMyWebBrowser::CMyWebBrowser(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QWebEngineView(this);
    m_view->setPage(new BrowserPage(
        [this](const QUrl& address, QWebEnginePage::NavigationType type, bool mainFrame) {
            return mayNavigate(address, type, mainFrame);
        },
        m_view));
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

    // The form a document submitted last, kept where the page's own scripts
    // cannot see it, so that a held submission can be sent as it stands.
    QWebEngineScript submitted;
    submitted.setName(QStringLiteral("zel-submitted-form"));
    submitted.setInjectionPoint(QWebEngineScript::DocumentCreation);
    submitted.setWorldId(QWebEngineScript::ApplicationWorld);
    submitted.setRunsOnSubFrames(false);
    submitted.setSourceCode(QStringLiteral(
        "document.addEventListener('submit', function (e) { window.zelSubmittedForm = e.target; }, true);"));
    m_view->page()->scripts().insert(submitted);

    connect(m_view, &QWebEngineView::loadStarted, this, &CMyWebBrowser::onLoadStarted);
    connect(m_view, &QWebEngineView::loadFinished, this, &CMyWebBrowser::onLoadFinished);
    connect(m_view, &QWebEngineView::urlChanged, this, &CMyWebBrowser::onUrlChanged);

    // The page's own widget (which takes the keys and the mouse) appears
    // once the first document is shown.
    m_view->installEventFilter(this);
    watchFocusProxy();
}

CMyWebBrowser::~CMyWebBrowser()
{
    // The page answers the scripts still running when it goes: they find
    // the browser going, not gone.
    m_closing = true;
    delete m_view;
}

void CMyWebBrowser::navigate(const QString& address)
{
    // A new document: a held form goes with the old one.
    dropHeldForm();
    m_newLoadAsked = true;
    const QUrl url(address);
    emit navigationRequested(url);
    m_navigatedFrom = m_view->url();
    m_navigatingTo = url;
    m_view->setUrl(url);
}

void CMyWebBrowser::refresh()
{
    dropHeldForm();
    m_newLoadAsked = true;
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

void CMyWebBrowser::setHoldFormSubmissions(bool on)
{
    m_holdForms = on;
    if (!on)
        dropHeldForm();
}

bool CMyWebBrowser::mayNavigate(const QUrl& address, int type, bool mainFrame)
{
    if (type != QWebEnginePage::NavigationTypeFormSubmitted || !mainFrame || !m_holdForms)
        return true;
    if (m_sendingHeldForm) {
        m_sendingHeldForm = false;
        m_formHeld = false;
        m_newLoadAsked = true;
        return true;
    }
    // Only the service's own documents are held; a form of another page
    // goes its way.
    if (!isServiceDocument(m_view->url()))
        return true;
    m_formHeld = true;
    // The refused navigation still starts a load that ends without a page
    // (soon: a load of its that never ends is not waited for long).
    m_heldLoadEnding = true;
    m_heldLoadWaitOver = false;
    QTimer::singleShot(heldLoadWaitMs, this, [this] {
        if (!m_heldLoadEnding)
            return;
        // The form need not wait longer; the refused load's end, should it
        // come later (after a save that held the event loop), is still its
        // own and no failure of the form.
        m_heldLoadWaitOver = true;
        if (std::exchange(m_sendWhenHeldLoadEnds, false))
            submitHeldForm();
    });
    // Told from the event loop, never from inside the page's question.
    QMetaObject::invokeMethod(
        this, [this, address] { emit formSubmissionHeld(address); }, Qt::QueuedConnection);
    return false;
}

void CMyWebBrowser::sendHeldForm()
{
    if (!m_formHeld)
        return;
    // The load the refusal started ends first; the form goes after it.
    if (m_heldLoadEnding && !m_heldLoadWaitOver) {
        m_sendWhenHeldLoadEnds = true;
        return;
    }
    submitHeldForm();
}

void CMyWebBrowser::submitHeldForm()
{
    m_sendingHeldForm = true;
    const QString send = QStringLiteral(
        "(function () {"
        "  var form = window.zelSubmittedForm || (document.forms.length ? document.forms[0] : null);"
        "  if (!form || !form.isConnected) return false;"
        "  HTMLFormElement.prototype.submit.call(form);"
        "  return true;"
        "})()");
    m_view->page()->runJavaScript(send, QWebEngineScript::ApplicationWorld, [this](const QVariant& sent) {
        if (m_closing || sent.toBool())
            return;
        // The form is gone (the document changed meanwhile): nothing is sent.
        m_sendingHeldForm = false;
        m_formHeld = false;
        emit loadFailed(m_view->url().toString());
    });
}

void CMyWebBrowser::dropHeldForm()
{
    m_formHeld = false;
    m_sendingHeldForm = false;
    m_sendWhenHeldLoadEnds = false;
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
    m_loadRunning = true;
    if (std::exchange(m_newLoadAsked, false))
        m_heldLoadEnding = false;
}

void CMyWebBrowser::onLoadFinished(bool ok)
{
    m_loadRunning = false;
    m_navigatedFrom.clear();
    m_navigatingTo.clear();
    // The load a held form started ends here: the document is as it was.
    if (!ok && m_heldLoadEnding) {
        m_heldLoadEnding = false;
        m_reportedThisLoad = true;
        if (std::exchange(m_sendWhenHeldLoadEnds, false))
            submitHeldForm();
        return;
    }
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
    // A load the program asked for that fails puts the document's address
    // from before back while it ends: that is no navigation of the page's
    // (the command it carried ran when the page moved there). The very
    // address the program asked for is no such case: a document asked for
    // again at its own address goes there before a link to where it was is
    // followed again, while the document still loads (its pictures).
    if (m_loadRunning && m_navigatedFrom.isValid() && address == m_navigatedFrom && address != m_navigatingTo)
        return;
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
