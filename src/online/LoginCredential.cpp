/*
 * Hashes a password twice with MD5, feeding the first digest onward as text; UTF-8 input is
 * converted and then joins the same path.
 */
#include "LoginCredential.h"

#include "CMD5Checksum.h"
#include "ZelPlatform.h"

#include <algorithm>
#include <cctype>

namespace Zel {

namespace {

std::string upperMd5(const std::string& bytes)
{
    std::string hex = CMD5Checksum::hexDigest(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<unsigned int>(bytes.size()));
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

} // namespace

std::string loginCredentialOfGb(const std::string& gbPassword)
{
    // The inner digest must already be upper-case, since lower-case digits are different bytes and
    // change the result.
    return upperMd5(upperMd5(gbPassword));
}

std::string loginCredentialOfUtf8(const std::string& utf8Password)
{
    return loginCredentialOfGb(ZelPlatform::utf8ToGb(utf8Password));
}

} // namespace Zel
