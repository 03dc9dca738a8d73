// How the program reads the online service's short text replies. Plain Qt
// Core, no window: shared by the login dialog, the downloads and the tests.
#pragma once

#include <QByteArray>
#include <QString>

namespace Zel {

// The reply to the sign-in check: true for a sign-in ("true", or "true,"
// followed by the account code). A code 10, 20, 30 or 40 sets *userKind to
// 0, 1, 2 or 3; any other leaves it.
bool parseCheckUserReply(const QString& text, int* userKind);

// The reply to the check-file request that comes before a download.
struct CheckFileReply {
    enum Result {
        Found,    // `path` names where the file is held below the service root
        NotFound, // the service says "Not Exist"
        Failed,   // no usable answer: the download fails, it never waits
    };
    Result result = Failed;
    QString path;
};
// `httpStatus` is the reply's HTTP status (0 when the request failed), `body`
// its bytes (GB2312 text). Only a 200 reply with a path or "Not Exist" counts
// as an answer; an empty body, another status or a path that climbs out of
// the service root ("..", a leading "/", a "\") is a failure.
CheckFileReply readCheckFileReply(int httpStatus, const QByteArray& body);

} // namespace Zel
