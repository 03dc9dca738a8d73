/*
 * Reads the service's replies without doing any network work. Both functions trim the text and
 * accept only the exact forms they know; anything else leaves the result at its refusing default,
 * false or Failed.
 */
#include "ServiceReplies.h"

#include <QStringList>
#include <QTextCodec>

namespace Zel {

bool parseCheckUserReply(const QString& text, int* userKind)
{
    const QString reply = text.trimmed();
    if (reply != QLatin1String("true") && !reply.startsWith(QLatin1String("true,")))
        return false;
    const int comma = reply.indexOf(QLatin1Char(','));
    bool isNumber = false;
    // "true,20" gives code 20 and so kind 1. A bare "true" is no number: the sign-in counts, but
    // *userKind keeps the caller's value.
    const uint code = (comma < 0 ? reply : reply.mid(comma + 1)).toUInt(&isNumber);
    if (isNumber && userKind) {
        switch (code) {
        case 10: *userKind = 0; break;
        case 20: *userKind = 1; break;
        case 30: *userKind = 2; break;
        case 40: *userKind = 3; break;
        default: break;
        }
    }
    return true;
}

CheckFileReply readCheckFileReply(int httpStatus, const QByteArray& body)
{
    CheckFileReply reply;
    if (httpStatus != 200)
        return reply;
    QTextCodec* codec = QTextCodec::codecForName("GB18030");
    const QString text = (codec ? codec->toUnicode(body) : QString::fromLatin1(body)).trimmed();
    if (text.isEmpty())
        return reply;
    if (text == QLatin1String("Not Exist")) {
        reply.result = CheckFileReply::NotFound;
        return reply;
    }
    if (text.startsWith(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text.contains(QChar(0)))
        return reply;
    // split keeps empty parts, so "a//b" and "a/" are refused here just like "a/../b".
    for (const QString& part : text.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return reply;
    }
    reply.result = CheckFileReply::Found;
    reply.path = text;
    return reply;
}

} // namespace Zel
