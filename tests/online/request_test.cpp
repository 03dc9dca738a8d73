/*
 * Checks how a server setting becomes a base URL, how a path and query are joined to it, and what
 * a request built for such a URL carries. The base URL ends in a slash, the join must not double
 * it, and query values are encoded so that they decode unchanged. No request is sent, so the
 * addresses and ports need no listener. The timeout is shared state, which the last test changes
 * and puts back.
 */
#include "OnlineRequest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Zel;

TEST(ServerUrl, FromSetting)
{
    struct Case { const char* setting; const char* url; };
    // A missing scheme becomes http, while a given one is kept in lower case. A port stays even
    // when it is the default, as with :80. The result ends in exactly one slash, also after a base
    // path.
    const Case cases[] = {
        {"example.org", "http://example.org/"},
        {"127.0.0.1:8765", "http://127.0.0.1:8765/"},
        {"  shop.example.org:81  ", "http://shop.example.org:81/"},
        {"example.org/", "http://example.org/"},
        {"http://example.org:80", "http://example.org:80/"},
        {"https://secure.example.org", "https://secure.example.org/"},
        {"HTTPS://secure.example.org:8443/", "https://secure.example.org:8443/"},
        {"https://secure.example.org/base", "https://secure.example.org/base/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverUrlFromSetting(QString::fromUtf8(c.setting)), QString::fromUtf8(c.url)) << c.setting;
}

TEST(ServerUrl, EmptySettingGivesTheBuiltInServer)
{
    ASSERT_FALSE(defaultServer().isEmpty());
    EXPECT_EQ(serverUrlFromSetting(QString()), QStringLiteral("http://") + defaultServer() + QLatin1Char('/'));
    EXPECT_EQ(serverUrlFromSetting(QStringLiteral("   ")), serverUrlFromSetting(QString()));
}

TEST(ServerUrl, ReadFromSerInfoIni)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString builtIn = serverUrlFromSetting(QString());
    EXPECT_EQ(readServerUrl(folder.path()), builtIn) << "no serInfo.ini";

    struct Case { const char* ini; const char* url; };
    // A null url means that the built-in server is expected: the key is in another section, or the
    // section lacks it. Section and key match in upper or lower case, and blanks around '=' and
    // CRLF line ends are accepted.
    const Case cases[] = {
        {"[ServerIP]\nserver=127.0.0.1:40001\n", "http://127.0.0.1:40001/"},
        {"[serverip]\r\nSERVER = https://tirnavel.example.org\r\n", "https://tirnavel.example.org/"},
        {"[Other]\nserver=wrong.example.org\n", nullptr},
        {"[ServerIP]\nport=1\n", nullptr},
    };
    for (const Case& c : cases) {
        QFile ini(folder.filePath(QStringLiteral("serInfo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.ini);
        ini.close();
        EXPECT_EQ(readServerUrl(folder.path() + QLatin1Char('/')), c.url ? QString::fromUtf8(c.url) : builtIn)
            << c.ini;
        EXPECT_EQ(readServerUrl(folder.path()), c.url ? QString::fromUtf8(c.url) : builtIn)
            << "folder without trailing slash: " << c.ini;
    }
}

// Names with query delimiters, '+', blanks and Chinese text must arrive
// exactly: the encoded query holds no raw delimiter, and decoding it gives
// the values back.
TEST(ServiceUrl, QueryValuesArePercentEncoded)
{
    // Sent raw, the last value would add a password of its own ahead of the real one, and "%41"
    // would be decoded to "A".
    const QString tricky[] = {
        QStringLiteral("a&b"), QStringLiteral("x#y"), QStringLiteral("1+1"), QStringLiteral("two words"),
        QStringLiteral("张三"), QStringLiteral("k=v;%41"), QStringLiteral("a&password=0000"),
    };
    for (const QString& value : tricky) {
        const QUrl url = serviceUrl(QStringLiteral("http://127.0.0.1:8765/"), QStringLiteral("home/checkuser"),
                                    {{QStringLiteral("username"), value}, {QStringLiteral("password"), QStringLiteral("AB12")}});
        ASSERT_TRUE(url.isValid()) << value.toStdString();
        const QByteArray wire = url.toEncoded();
        EXPECT_TRUE(wire.startsWith("http://127.0.0.1:8765/home/checkuser?username=")) << wire.toStdString();
        const QByteArray query = wire.mid(wire.indexOf('?') + 1);
        // One '&' and two '=' belong to the two pairs themselves; a raw "a&password=0000" would
        // make them two and three.
        EXPECT_EQ(query.count('&'), 1) << wire.toStdString();
        EXPECT_EQ(query.count('='), 2) << wire.toStdString();
        EXPECT_FALSE(query.contains('#') || query.contains('+') || query.contains(' ')) << wire.toStdString();
        // Decoded the way a server does it (a '+' would turn into a blank).
        QList<QByteArray> pairs = query.split('&');
        ASSERT_EQ(pairs.size(), 2);
        const QByteArray encodedValue = pairs[0].mid(pairs[0].indexOf('=') + 1);
        // The '+' is replaced before the percent decoding; the other way round, a plus sign sent
        // as %2B would become a blank too.
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(encodedValue).replace('+', ' '))), value);
        EXPECT_EQ(pairs[1], QByteArray("password=AB12"));
    }
}

TEST(ServiceUrl, JoinsPathsWithOneSlashAndKeepsTheScheme)
{
    struct Case { const char* base; const char* path; const char* url; };
    const Case cases[] = {
        {"http://h:1/", "home/checkuser", "http://h:1/home/checkuser"},
        {"http://h:1/", "/home/UpHousePic", "http://h:1/home/UpHousePic"},
        {"https://h/", "member/reg", "https://h/member/reg"},
        {"https://h/base/", "UploadFiles/Pic/file/7/a.zip", "https://h/base/UploadFiles/Pic/file/7/a.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serviceUrl(QString::fromUtf8(c.base), QString::fromUtf8(c.path)).toEncoded(), QByteArray(c.url))
            << c.path;
}

TEST(ServiceRequest, CarriesContentTypeMarkerAndTimeout)
{
    // The timeout outlives this test, so it is saved and restored. The checks in between use
    // EXPECT, which carries on after a failure, so the restoring line is still reached.
    const int saved = requestTimeoutMs();
    setRequestTimeoutMs(1234);
    const QUrl url(QStringLiteral("http://127.0.0.1:1/home/checkuser"));
    const QNetworkRequest marked = serviceRequest(url, true);
    EXPECT_EQ(marked.header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArray("application/octet-stream"));
    EXPECT_EQ(marked.rawHeader("checkuser"), clientMarker());
    EXPECT_EQ(clientMarker().size(), 9);
    EXPECT_EQ(marked.transferTimeout(), 1234);

    const QNetworkRequest plain = serviceRequest(url, false);
    // rawHeader() gives an empty array for an absent header, so hasRawHeader() is needed to tell
    // absent from empty.
    EXPECT_FALSE(plain.hasRawHeader("checkuser"));
    EXPECT_EQ(plain.header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArray("application/octet-stream"));
    setRequestTimeoutMs(saved);
}
