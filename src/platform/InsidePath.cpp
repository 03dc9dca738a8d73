/*
 * Checks a relative path step by step, handing each piece between slashes to isPlainFileName.
 */
#include "InsidePath.h"

#include "PlainFileName.h"

namespace ZelPlatform {

bool isPathInsideFolder(std::string_view path)
{
    if (path.empty() || (path.size() >= 2 && path[1] == ':'))
        return false;
    for (;;) {
        const std::size_t slash = path.find('/');
        if (!isPlainFileName(path.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        // After a closing "/" the rest is empty and the next round refuses it, as it does the gap
        // in "a//b".
        path.remove_prefix(slash + 1);
    }
}

bool isFolderInsideFolder(std::string_view path)
{
    if (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return isPathInsideFolder(path);
}

} // namespace ZelPlatform
