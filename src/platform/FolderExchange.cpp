/*
 * Wraps the Linux renameat2 call, whose flags let the kernel swap two paths or refuse an occupied
 * target in one step, and sorts its errno into a FolderMove.
 */
#include "FolderExchange.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdio>

namespace ZelPlatform {

namespace {

FolderMove renameWith(const std::string& from, const std::string& to, unsigned flags, int* error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0)
        return FolderMove::Done;
    // Saved at once, since a later library call may overwrite errno. The caller's error may be
    // null and is left untouched on success.
    const int code = errno;
    if (error)
        *error = code;
    // The kernel or the file system does not know the flag.
    return code == EINVAL || code == ENOSYS || code == ENOTSUP ? FolderMove::Unsupported : FolderMove::Failed;
}

} // namespace

FolderMove exchangeFolders(const std::string& a, const std::string& b, int* error)
{
    return renameWith(a, b, RENAME_EXCHANGE, error);
}

FolderMove renameWithoutReplacing(const std::string& from, const std::string& to, int* error)
{
    return renameWith(from, to, RENAME_NOREPLACE, error);
}

} // namespace ZelPlatform
