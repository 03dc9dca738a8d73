// What the download and upload windows tell the user about a transfer that
// ended without its file: why, in words, from the network's error and the
// service's HTTP status, and the message naming the file.
#pragma once

#include <QNetworkReply>
#include <QString>

namespace Zel {

// "无法连接服务器" (nothing answered), "服务器没有回应" (no answer in
// time), "连接被中断", "服务器返回错误 <status>" for an HTTP error status,
// otherwise "网络错误 <code>".
QString transferFailureReason(QNetworkReply::NetworkError error, int httpStatus);

// "下载失败：<name>（<reason>）"
QString downloadFailureText(const QString& name, const QString& reason);
// "上传失败：<name>（<reason>）"
QString uploadFailureText(const QString& name, const QString& reason);
// A listed work whose house package the service does not have (the work
// was saved, its package never uploaded): says so and how it gets there.
QString houseNotOnServiceText(const QString& packageName);

} // namespace Zel
