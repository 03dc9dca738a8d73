// Addresses and requests of the online service.
//
// Every address is the server URL ("http://" + server + "/") followed by a
// path and a query. Query values are percent-encoded here, so names with
// "&", "#", "+", blanks or Chinese text reach the service intact.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>

namespace Zel {

using QueryItems = QList<QPair<QString, QString>>;

// The "checkuser" header value by which the service recognises the program.
QByteArray clientMarker();

// Server URL from the configured server value: "host[:port]" becomes
// "http://host[:port]/"; a value that already starts with "http://" or
// "https://" keeps its scheme. Always ends with one "/". An empty value
// gives the built-in default server.
QString serverUrlFromSetting(const QString& server);
// The built-in default server ("host:port"), a build setting.
QString defaultServer();
// Reads the server from <programFolder>serInfo.ini, section "ServerIP",
// key "server" (default: the built-in server) and returns its server URL.
// An empty folder means the folder of the running program.
QString readServerUrl(const QString& programFolder = QString());

// serverUrl + path + "?" + query with every key and value percent-encoded.
// A path that begins with "/" does not double the slash after serverUrl.
QUrl serviceUrl(const QString& serverUrl, const QString& path, const QueryItems& query = {});

// Request time-out in milliseconds: a request on which nothing moves for this
// long is abandoned with a time-out error.
int requestTimeoutMs();
void setRequestTimeoutMs(int ms);

// A POST/GET request for the service: Content-Type
// "application/octet-stream", the time-out, and with `withClientMarker` the
// raw header "checkuser" carrying the client marker.
QNetworkRequest serviceRequest(const QUrl& url, bool withClientMarker);

} // namespace Zel
