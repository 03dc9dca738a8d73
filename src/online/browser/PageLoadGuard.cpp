#include "PageLoadGuard.h"

#include "CMyWebBrowser.h"

#include <QEvent>
#include <QTimer>
#include <QWebEngineView>

namespace Zel {

namespace {

// The failure page is set as HTML: its address is a "data:" one, which no
// page of a server has.
bool isOwnPage(const QUrl& address)
{
    return address.scheme() == QLatin1String("data");
}

} // namespace

PageLoadGuard::PageLoadGuard(CMyWebBrowser* browser, const QString& what)
    : QObject(browser), m_browser(browser), m_what(what)
{
    QWebEngineView* view = browser->view();
    connect(view, &QWebEngineView::loadStarted, this, [this] { ++m_loadsStarted; });
    connect(view, &QWebEngineView::loadFinished, this, &PageLoadGuard::onLoadFinished);
    connect(browser, &CMyWebBrowser::navigationRequested, this, [this](const QUrl& address) {
        // The failure page loaded again (a refresh) is still the failure.
        if (isOwnPage(address))
            return;
        m_failed = false;
        m_failedAddress.clear();
    });
    browser->window()->installEventFilter(this);
}

PageLoadGuard::~PageLoadGuard() = default;

void PageLoadGuard::retry()
{
    if (m_failed)
        m_browser->navigate(m_failedAddress.toString());
}

void PageLoadGuard::onLoadFinished(bool ok)
{
    const QUrl address = m_browser->view()->url();
    if (isOwnPage(address))
        return;
    if (ok) {
        m_failed = false;
        m_failedAddress.clear();
        return;
    }
    // A load cut short by the next one is no failure of the page: the
    // failure page comes only when nothing has started since.
    const int loads = m_loadsStarted;
    QTimer::singleShot(0, this, [this, address, loads] {
        if (loads == m_loadsStarted)
            showFailurePage(address);
    });
}

void PageLoadGuard::showFailurePage(const QUrl& address)
{
    m_failed = true;
    m_failedAddress = address;
    m_browser->view()->setHtml(failurePageHtml(m_what, address));
    emit loadFailed(address);
}

bool PageLoadGuard::eventFilter(QObject* watched, QEvent* event)
{
    // The panel reopened: the failed page is tried again, once the code
    // that showed the panel has asked for a page of its own or not.
    if (event->type() == QEvent::Show && m_failed)
        QTimer::singleShot(0, this, &PageLoadGuard::retry);
    return QObject::eventFilter(watched, event);
}

QString PageLoadGuard::failurePageHtml(const QString& what, const QUrl& address)
{
    const QString title = QStringLiteral("无法打开") + what.toHtmlEscaped();
    const QString link = QString::fromLatin1(address.toEncoded()).toHtmlEscaped();
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>%1</title>"
               "<style>"
               "body{margin:0;font-family:sans-serif;background:#e8ecf1;color:#2c3e56;}"
               ".box{margin:40px 24px;padding:16px 20px;background:#fff;border:1px solid #c5ced9;}"
               "h1{font-size:16px;margin:0 0 10px 0;}"
               "p{font-size:13px;line-height:1.6;margin:6px 0;}"
               "a#retry{display:inline-block;margin-top:8px;padding:4px 18px;background:#2c3e56;color:#fff;"
               "text-decoration:none;}"
               "</style></head><body><div class=\"box\"><h1>%1</h1>"
               "<p>页面没有打开：无法连接服务器，或服务器没有给出这个页面。</p>"
               "<p>请检查网络连接，稍后再试。</p>"
               "<p><a id=\"retry\" href=\"%2\">重试</a></p>"
               "</div></body></html>")
        .arg(title, link);
}

} // namespace Zel
