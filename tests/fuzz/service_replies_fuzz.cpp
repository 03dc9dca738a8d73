// The service's text replies: the sign-in check and the check-file answer.
// The first byte is the HTTP status class; a check-file path is never one
// that climbs out of the service root.
#include "ServiceReplies.h"

#include <QTextCodec>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int status = data[0] < 200 ? 200 : 100 + data[0];
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    QTextCodec* codec = QTextCodec::codecForName("GB18030");
    const QString text = codec->toUnicode(body);

    int kind = -1;
    const bool signedIn = Zel::parseCheckUserReply(text, &kind);
    if (!signedIn && kind != -1)
        std::abort();
    if (signedIn && !text.trimmed().startsWith(QLatin1String("true")))
        std::abort();

    const Zel::CheckFileReply reply = Zel::readCheckFileReply(status, body);
    if (reply.result != Zel::CheckFileReply::Failed && status != 200)
        std::abort();
    if (reply.result == Zel::CheckFileReply::Found
        && (reply.path.isEmpty() || reply.path.startsWith(QLatin1Char('/'))
            || reply.path.split(QLatin1Char('/')).contains(QStringLiteral(".."))))
        std::abort();
    return 0;
}
