// The embedded web browser every web dialog shows the service's pages in.
//
// It is a bare page view: no context menu, no browser chrome, no border, no
// scroll bars and none of the browser's own keyboard or mouse shortcuts
// (back, forward, reload, find, print, zoom...). Pages talk back to the
// program only through the addresses they navigate to, so the host reports
// the address of every loaded document once, as text: after each finished
// load and after each in-page ("#...") navigation.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QWebEngineView;
class QWebEnginePage;

namespace Zel {

class CMyWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit CMyWebBrowser(QWidget* parent = nullptr);
    ~CMyWebBrowser() override;

    // Loads the address (text as the dialogs build it).
    void navigate(const QString& address);
    // Loads the current document again.
    void refresh();

    // The origin (scheme, host and port) of the online service. Only
    // documents from it are reported by serviceDocumentComplete.
    void setServiceOrigin(const QUrl& serverUrl);
    // True when `address` has the service's scheme, host and port.
    bool isServiceDocument(const QUrl& address) const;

    QUrl currentAddress() const;
    QWebEngineView* view() const { return m_view; }

    // ---- Held form submissions ---------------------------------------------------
    // While on, a form that a service document submits is held back: the
    // document stays as it is (what was typed stays in the form), nothing is
    // sent and formSubmissionHeld follows. The program then sends the held
    // form as it stands (sendHeldForm) or forgets it (dropHeldForm).
    void setHoldFormSubmissions(bool on);
    bool holdsFormSubmissions() const { return m_holdForms; }
    // A form is held and neither sent nor forgotten yet.
    bool hasHeldForm() const { return m_formHeld; }
    // Submits the held form again; this submission is let through.
    void sendHeldForm();
    void dropHeldForm();
    // How long a held form waits for the end of the load its refusal
    // started before it is sent anyway, and whether the last held form
    // waited that long (the load's end, if it comes later, is still its own).
    int heldLoadWaitMs = 2000;
    bool heldLoadWaitedOut() const { return m_heldLoadWaitOver; }

signals:
    // navigate or refresh was called: the program asked for a page.
    void navigationRequested(const QUrl& address);
    // Every loaded document, including in-page navigations.
    void documentComplete(const QString& address);
    // The same, only for documents from the service's origin: the signal
    // dialogs act on, so a page from elsewhere cannot issue commands.
    void serviceDocumentComplete(const QString& address);
    // A load that showed no document: the server could not be reached, it
    // answered with an error status, or the load was stopped. The address
    // is the one asked for.
    void loadFailed(const QString& address);
    // A service document submitted a form to `action` and it is held (see
    // setHoldFormSubmissions).
    void formSubmissionHeld(const QUrl& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void report(const QUrl& address);
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void onUrlChanged(const QUrl& address);
    void watchFocusProxy();
    // The page asks whether a navigation may go: false holds a form.
    bool mayNavigate(const QUrl& address, int type, bool mainFrame);
    // Submits the held form again, letting that submission through.
    void submitHeldForm();

    QWebEngineView* m_view = nullptr;
    QUrl m_serviceOrigin;
    // The address reported last and whether the current load has been
    // reported already.
    QUrl m_lastReported;
    bool m_reportedThisLoad = true;
    // A load has started and not finished yet, the address the document
    // had when the program last asked for another and the address it asked
    // for (until that load ends).
    bool m_loadRunning = false;
    QUrl m_navigatedFrom;
    QUrl m_navigatingTo;
    QObject* m_watchedProxy = nullptr;
    bool m_holdForms = false;
    bool m_formHeld = false;
    // The next form submission is the held one sent again.
    bool m_sendingHeldForm = false;
    // The load the held submission started ends without a document: that
    // is no failure of the page, however late its end comes, until a load
    // asked for afterwards starts. The form is sent once that load has
    // ended, or once it has been waited for long enough.
    bool m_heldLoadEnding = false;
    bool m_heldLoadWaitOver = false;
    bool m_sendWhenHeldLoadEnds = false;
    // A load was asked for (the held form sent, another address): when it
    // starts, the held submission's load has ended.
    bool m_newLoadAsked = false;
    bool m_closing = false;
};

} // namespace Zel
