/*
 * Refuses a name by its length, its two reserved spellings or a single forbidden byte.
 */
#include "PlainFileName.h"

namespace ZelPlatform {

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxFileNameBytes || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

} // namespace ZelPlatform
