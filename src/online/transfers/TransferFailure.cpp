#include "TransferFailure.h"

namespace Zel {

QString transferFailureReason(QNetworkReply::NetworkError error, int httpStatus)
{
    if (httpStatus >= 400)
        return QStringLiteral("服务器返回错误 %1").arg(httpStatus);
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("无法连接服务器");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    // A transfer on which nothing moved for too long is cancelled by its
    // own timeout (a cancel by the user is no failure and never comes here).
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("服务器没有回应");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("连接被中断");
    default:
        return QStringLiteral("网络错误 %1").arg(static_cast<int>(error));
    }
}

QString downloadFailureText(const QString& name, const QString& reason)
{
    return QStringLiteral("下载失败：%1（%2）").arg(name, reason);
}

QString uploadFailureText(const QString& name, const QString& reason)
{
    return QStringLiteral("上传失败：%1（%2）").arg(name, reason);
}

QString houseNotOnServiceText(const QString& packageName)
{
    return QStringLiteral("下载失败：这个作品的户型文件 %1 还没有上传到服务器。"
                          "请在保存这个户型的电脑上打开户型列表，点这个作品的“上传户型”把它放到服务器上。")
        .arg(packageName);
}

} // namespace Zel
