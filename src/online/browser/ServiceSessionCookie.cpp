#include "ServiceSessionCookie.h"

#include "SessionNames.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace Zel {

QWebEngineProfile* programWebProfile()
{
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    // Set before the first page loads: session cookies would otherwise be
    // written to disk for crash recovery.
    if (profile->persistentCookiesPolicy() != QWebEngineProfile::NoPersistentCookies)
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    return profile;
}

void setServiceSessionCookie(QWebEngineProfile* profile, const QUrl& serverUrl, const QByteArray& token)
{
    if (!profile || !serverUrl.isValid() || serverUrl.host().isEmpty())
        return;
    // A host-only cookie for the service's address ("/" and below).
    const QUrl origin = serverUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QNetworkCookie cookie(QByteArray(ZelSession::kCookie), token);
    cookie.setPath(QStringLiteral("/"));
    cookie.setHttpOnly(true);
    if (token.isEmpty())
        profile->cookieStore()->deleteCookie(cookie, origin);
    else
        profile->cookieStore()->setCookie(cookie, origin);
}

} // namespace Zel
