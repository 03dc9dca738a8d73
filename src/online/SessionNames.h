// How a signed-in program proves who it acts for. The service answers a
// successful sign-in with a random session token in a response header; the
// program keeps it in memory only and sends it back in the same header with
// every request that changes something for the user, and as an HttpOnly
// cookie to the pages it shows. Plain C++: shared with the stand-in service.
#pragma once

namespace ZelSession {

// Response header of the sign-in, and request header of the uploads.
inline constexpr char kHeader[] = "X-Session";
// Cookie the embedded browser sends to the service's pages.
inline constexpr char kCookie[] = "zel_session";
// Header of a 403 answer refused for want of a valid session (its value
// is "1"): the program then asks the user to sign in again.
inline constexpr char kRefusedHeader[] = "X-Session-Refused";

} // namespace ZelSession
