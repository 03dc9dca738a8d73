/*
 * Sorts errno values into two user messages; the note wraps whatever the words give, so a case
 * added to the switch reaches both functions.
 */
#include "WriteFailure.h"

#include <cerrno>

namespace ZelCore {

std::string writeFailureWords(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return "磁盘已满";
    case EROFS:
    case EACCES:
    case EPERM:
        return "文件夹无法写入";
    default:
        return std::string();
    }
}

std::string writeFailureNote(int errorNumber)
{
    const std::string words = writeFailureWords(errorNumber);
    return words.empty() ? words : "（" + words + "）";
}

} // namespace ZelCore
