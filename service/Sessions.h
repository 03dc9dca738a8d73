// Sign-in sessions of the service. A successful sign-in gets a fresh random
// token; only its SHA-256 digest is kept in the database, so the database
// alone lets nobody act for a user. A request that changes something for a
// user must carry a token of that user: in the session header (the
// program's uploads) or the session cookie (the pages in the program's
// browser).
#pragma once

#include "ServiceDatabase.h"

#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace ZelService {

// 32 random bytes from the system's cryptographic source, as 64 lower-case
// hex digits; nothing when the source fails.
std::optional<std::string> newSessionToken();
// The digest the database keeps of `token` (SHA-256, lower-case hex).
std::string sessionTokenDigest(const std::string& token);

// The token the request carries: the session header, else the session
// cookie; empty when neither.
std::string sessionTokenOf(const httplib::Request& req);

// Null when the request carries a session of `user`, else why not (a short
// English reason for a 403 answer).
const char* sessionRefusal(const ServiceDatabase& db, const httplib::Request& req, const std::string& user);

} // namespace ZelService
