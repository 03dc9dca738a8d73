/*
 * Turns a configured server value into a base URL, joins paths and encoded queries to it, and
 * prepares network requests with common headers and a time-out. The time-out is shared by the
 * whole process and copied into a request when it is built, so a later change leaves existing
 * requests alone.
 */
#include "OnlineRequest.h"

#include "OnlineSettings.h"
#include "ZelPlatform.h"


namespace Zel {

namespace {
int g_requestTimeoutMs = 20000;
}

QByteArray clientMarker()
{
    return QByteArrayLiteral(ZEL_CLIENT_MARKER);
}

QString defaultServer()
{
    return QStringLiteral(ZEL_DEFAULT_SERVER);
}

QString serverUrlFromSetting(const QString& server)
{
    QString value = server.trimmed();
    if (value.isEmpty())
        value = defaultServer();
    QString scheme = QStringLiteral("http://");
    for (const QString& known : {QStringLiteral("http://"), QStringLiteral("https://")}) {
        if (value.startsWith(known, Qt::CaseInsensitive)) {
            scheme = known;
            value = value.mid(known.size());
            break;
        }
    }
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return scheme + value + QLatin1Char('/');
}

QString readServerUrl(const QString& programFolder)
{
    std::string folder = programFolder.isEmpty() ? ZelPlatform::programFolder()
                                                 : programFolder.toStdString();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // The fallback is passed in GB encoding because the result is converted from GB whichever
    // source it came from.
    const std::string server = ZelPlatform::getProfileString(
        "ServerIP", "server", ZelPlatform::utf8ToGb(defaultServer().toStdString()),
        folder + "serInfo.ini");
    return serverUrlFromSetting(QString::fromStdString(ZelPlatform::gbToUtf8(server)));
}

QUrl serviceUrl(const QString& serverUrl, const QString& path, const QueryItems& query)
{
    QString text = serverUrl;
    QString tail = path;
    // Leading slashes go only when the server URL supplies one; otherwise the path keeps its own.
    if (text.endsWith(QLatin1Char('/')))
        while (tail.startsWith(QLatin1Char('/')))
            tail.remove(0, 1);
    QUrl url(text + tail, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& item : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            // Separators inside a key or value are escaped, so "a&b" becomes "a%26b" and only the
            // joins added here split the query.
            encoded += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

int requestTimeoutMs()
{
    return g_requestTimeoutMs;
}

void setRequestTimeoutMs(int ms)
{
    // Zero would switch Qt's transfer time-out off, so values below 1 become 1 ms.
    g_requestTimeoutMs = ms > 0 ? ms : 1;
}

QNetworkRequest serviceRequest(const QUrl& url, bool withClientMarker)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    if (withClientMarker)
        request.setRawHeader(QByteArrayLiteral("checkuser"), clientMarker());
    request.setTransferTimeout(requestTimeoutMs());
    return request;
}

} // namespace Zel
