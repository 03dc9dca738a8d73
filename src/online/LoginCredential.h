// The credential a sign-in sends to the online service: the MD5 of the
// upper-case MD5 text of the password's GB2312 bytes, as 32 upper-case
// hexadecimal digits. Shared by the login dialog and the stand-in service.
#pragma once

#include <string>

namespace Zel {

// Credential of a password already in the GB2312 (GB18030) code page.
std::string loginCredentialOfGb(const std::string& gbPassword);
// Credential of a UTF-8 password (converted to GB2312 first).
std::string loginCredentialOfUtf8(const std::string& utf8Password);

} // namespace Zel
