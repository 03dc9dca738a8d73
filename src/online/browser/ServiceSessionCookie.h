// The web profile the program's pages are shown with, and the session
// cookie it gives the service's pages. The profile keeps its cookies in
// memory only, so the session never reaches the disk; the cookie is
// HttpOnly (no page script reads it) and goes to the service's host only.
#pragma once

#include <QByteArray>
#include <QUrl>

class QWebEngineProfile;

namespace Zel {

// The profile of every page of the embedded browser.
QWebEngineProfile* programWebProfile();

// The service at `serverUrl` gets `token` as the session cookie with every
// page request from `profile`; an empty token removes the cookie.
void setServiceSessionCookie(QWebEngineProfile* profile, const QUrl& serverUrl, const QByteArray& token);

} // namespace Zel
