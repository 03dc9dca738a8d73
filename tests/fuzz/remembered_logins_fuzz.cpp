// The remembered-logins file: whatever its bytes, the records read from it
// encode to bytes that read back as the same records.
#include "RememberedLogins.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool same(const Zel::RememberedLogin& a, const Zel::RememberedLogin& b)
{
    return a.userName == b.userName && a.credential == b.credential && a.remember == b.remember
        && a.reserved == b.reserved && a.passwordLength == b.passwordLength && a.lastUsed == b.lastUsed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const Zel::RememberedLoginList records = Zel::decodeRememberedLogins(bytes);
    const Zel::RememberedLoginList again = Zel::decodeRememberedLogins(Zel::encodeRememberedLogins(records));
    if (again.size() != records.size())
        std::abort();
    for (int i = 0; i < records.size(); ++i)
        if (!same(records[i], again[i]))
            std::abort();
    return 0;
}
