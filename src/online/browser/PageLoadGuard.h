// Watches the loads of a page panel's browser. A page that cannot be loaded
// (no connection to the server, or an HTTP error status: the browser's
// loadFinished(false)) gives way to the program's own page, in Chinese,
// naming what could not be opened, with a 重试 link that loads the failed
// address again. While that page is up, the panel's window shown again
// (the panel reopened) loads the failed address again too. A page the
// program asks for (CMyWebBrowser::navigate, refresh) ends the failure.
//
// One guard per page panel; the guard is a child of the browser and must be
// made once the browser sits in its panel's window.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace Zel {

class CMyWebBrowser;

class PageLoadGuard : public QObject {
    Q_OBJECT
public:
    // `what` names the page for the user ("网络产品列表", "户型列表"...).
    PageLoadGuard(CMyWebBrowser* browser, const QString& what);
    ~PageLoadGuard() override;

    // The last page asked for could not be loaded and the failure page
    // stands in its place.
    bool failed() const { return m_failed; }
    QUrl failedAddress() const { return m_failedAddress; }
    QString what() const { return m_what; }

    // Loads the failed address again; nothing when no load failed.
    void retry();

    // The failure page for `what` at `address`: title and heading
    // "无法打开<what>", the reason, and the link "重试" (id "retry") to the
    // address.
    static QString failurePageHtml(const QString& what, const QUrl& address);

signals:
    // The failure page has been put in place of `address`.
    void loadFailed(const QUrl& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onLoadFinished(bool ok);
    void showFailurePage(const QUrl& address);

    CMyWebBrowser* m_browser;
    QString m_what;
    QUrl m_failedAddress;
    bool m_failed = false;
    // Loads started so far: a failure is shown only when no other load has
    // started after it.
    int m_loadsStarted = 0;
};

} // namespace Zel
