// What the download and upload windows tell the user about a transfer that
// ended without its file: why, in words, from the network's error and the
// service's HTTP status, and the message naming the file.
#pragma once

#include "PackageCheck.h"

#include <QNetworkReply>
#include <QString>

namespace Zel {

// "无法连接服务器" (nothing answered), "服务器没有回应" (no answer in
// time), "连接被中断", "服务器拒绝了这个请求：只能更改自己的作品（错误 403）" for a refusal (the
// service refuses a change of another user's work), "服务器拒绝了这个请求：
// 登录已失效，请重新登录后再试（错误 403）" for a refusal for want of a valid
// session (`sessionRefused`), "服务器返回错误 <status>" for another HTTP
// error status, otherwise "网络错误 <code>".
QString transferFailureReason(QNetworkReply::NetworkError error, int httpStatus, bool sessionRefused = false);

// What a refusal of the service (HTTP 403) says about what the user may do:
// the work is another user's (no save of this user can change it), or the
// request carried no valid session (signing in again helps); None for any
// other end.
enum class TransferRefusal { None, OthersWork, SignedOut };
TransferRefusal transferRefusal(int httpStatus, bool sessionRefused);

// A file that came but cannot be read whole (a damaged house package):
// "文件已损坏".
QString damagedFileReason();
// Writing a file that came stopped: "磁盘已满" when the disk is full, else
// "无法写入文件夹 <folder>".
QString writeFailureReason(bool diskFull, const QString& folder);
// Why a package from the service is not taken (PackageCheck.h), as the
// user reads it: damaged ("文件已损坏"), an unsafe member
// ("包含不安全的文件名“<member>”"), too large, expanding too many times its
// size, more than the disk has free, the disk full, a folder that cannot be
// written, a house package without its scene file.
QString packageProblemReason(const PackageProblem& problem);
// The service refused an upload as larger than it takes (HTTP 413):
// "文件大于服务器接受的大小", with "，上限 <size>" when the service gave
// its limit in bytes (limitBytes > 0).
QString uploadTooLargeReason(qint64 limitBytes);
// The header in which the service gives its upload limit in bytes with a
// refusal.
extern const char* const kUploadLimitHeader;
// A size as a user reads it: "2 GB", "512 MB", "1.5 MB", "64 KB", "900 字节".
QString byteSizeText(qint64 bytes);

// "下载失败：<name>（<reason>）"
QString downloadFailureText(const QString& name, const QString& reason);
// "上传失败：<name>（<reason>）"
QString uploadFailureText(const QString& name, const QString& reason);
// A listed work whose house package the service does not have (the work
// was saved, its package never uploaded): says so and how it gets there.
QString houseNotOnServiceText(const QString& packageName);

} // namespace Zel
