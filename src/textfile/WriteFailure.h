// Why a file could not be written, in the words the program tells the user:
// one wording for a full disk and one for a folder that cannot be written,
// shared by every write of the program (the save, the save as, the
// remembered logins, the screenshots...). The system's own words stay in
// the log.
#pragma once

#include <string>

namespace ZelCore {

// "磁盘已满" for a full disk or a used-up quota (ENOSPC, EDQUOT),
// "文件夹无法写入" for a read-only file system or a place the user may not
// write (EROFS, EACCES, EPERM); empty for any other error number (UTF-8).
std::string writeFailureWords(int errorNumber);

// The words above in full-width parentheses, to follow a message that names
// the file ("（磁盘已满）"); empty when there are none.
std::string writeFailureNote(int errorNumber);

} // namespace ZelCore
