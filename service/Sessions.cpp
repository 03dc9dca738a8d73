/*
 * Creates session tokens, turns them into the digests used for lookup, and checks a request's
 * token against a user. sessionRefusal() ties the parts together: it takes the token from the
 * request, checks its form, hashes it and compares the owner found in the database with the
 * expected user.
 */
#include "Sessions.h"

#include "SessionNames.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace ZelService {

std::optional<std::string> newSessionToken()
{
    unsigned char bytes[32];
    std::size_t got = 0;
    // getrandom may be interrupted or deliver fewer bytes than asked for, so the loop goes on from
    // what it has got.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    token.reserve(2 * sizeof bytes);
    // High half first: the byte 0x3f becomes "3f", so 32 bytes give 64 digits.
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

std::string sessionTokenDigest(const std::string& token)
{
    // The hash is taken over the 64 characters of the token's text, not over the 32 bytes behind
    // them.
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(token), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

namespace {

// The value of the cookie `name` in a "Cookie" header ("a=1; b=2").
std::string cookieValue(const std::string& header, const std::string& name)
{
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos)
            end = header.size();
        std::size_t from = at;
        while (from < end && header[from] == ' ')
            ++from;
        // For "b" in "a=1; b=2", the second round starts at 4, skips the space, finds '=' at 6 and
        // returns "2".
        const std::size_t equals = header.find('=', from);
        if (equals != std::string::npos && equals < end && header.compare(from, equals - from, name) == 0
            && equals - from == name.size())
            return header.substr(equals + 1, end - equals - 1);
        at = end + 1;
    }
    return std::string();
}

bool isTokenText(const std::string& token)
{
    return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

std::string sessionTokenOf(const httplib::Request& req)
{
    const std::string header = req.get_header_value(ZelSession::kHeader);
    // A header that is present but malformed still wins; the cookies are not tried then.
    if (!header.empty())
        return header;
    const std::size_t cookies = req.get_header_value_count("Cookie");
    for (std::size_t i = 0; i < cookies; ++i) {
        const std::string value = cookieValue(req.get_header_value("Cookie", i), ZelSession::kCookie);
        if (!value.empty())
            return value;
    }
    return std::string();
}

const char* sessionRefusal(const ServiceDatabase& db, const httplib::Request& req, const std::string& user)
{
    const std::string token = sessionTokenOf(req);
    if (token.empty())
        return "Forbidden: sign in first (the request carries no session)";
    // Text that cannot be a token is never looked up and gets the same answer as an unknown one.
    const auto owner = isTokenText(token) ? db.sessionUser(sessionTokenDigest(token)) : std::nullopt;
    if (!owner)
        return "Forbidden: the session is unknown; sign in again";
    if (*owner != user)
        return "Forbidden: the session is another user's";
    return nullptr;
}

} // namespace ZelService
