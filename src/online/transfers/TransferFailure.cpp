/*
 * Turns the outcome of a transfer into a short Chinese reason, and wraps a reason together with
 * the file's name into the full message. Network ends go through transferFailureReason, which asks
 * transferRefusal first. Package ends go through packageProblemReason, which borrows the
 * damaged-file and write-failure wordings so that the same trouble reads alike wherever it is met.
 * Nothing here keeps state, so no order of calls is needed.
 */
#include "TransferFailure.h"

#include "PackageLimits.h"

#include <QDir>

namespace Zel {

TransferRefusal transferRefusal(int httpStatus, bool sessionRefused)
{
    // The session flag counts only with a 403: a 401 with sessionRefused set still gives None.
    if (httpStatus != 403)
        return TransferRefusal::None;
    // The request carried no session the service knows (the user never
    // signed in, or signed in against another service); else the service
    // refuses a change of a work that is another user's.
    return sessionRefused ? TransferRefusal::SignedOut : TransferRefusal::OthersWork;
}

QString transferFailureReason(QNetworkReply::NetworkError error, int httpStatus, bool sessionRefused)
{
    // The 403 wordings come first, since the general status test below would also match 403.
    switch (transferRefusal(httpStatus, sessionRefused)) {
    case TransferRefusal::SignedOut:
        return QStringLiteral("服务器拒绝了这个请求：登录已失效，请重新登录后再试（错误 403）");
    case TransferRefusal::OthersWork:
        return QStringLiteral("服务器拒绝了这个请求：只能更改自己的作品（错误 403）");
    case TransferRefusal::None:
        break;
    }
    // Tested before the network error because Qt reports HTTP failures as errors too: a 404 would
    // otherwise reach the default below and read as code 203.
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

// External linkage comes from the header's extern declaration; a const pointer defined without it
// would stay private to this source file.
const char* const kUploadLimitHeader = "X-Upload-Limit";

QString damagedFileReason()
{
    return QStringLiteral("文件已损坏");
}

QString writeFailureReason(bool diskFull, const QString& folder)
{
    return diskFull ? QStringLiteral("磁盘已满") : QStringLiteral("无法写入文件夹 %1").arg(QDir::toNativeSeparators(folder));
}

QString packageProblemReason(const PackageProblem& problem)
{
    switch (problem.kind) {
    case PackageProblem::None:
        // Leaves the switch for the damaged-file text at the end, so even None gets a non-empty
        // answer.
        break;
    case PackageProblem::Damaged:
        return damagedFileReason();
    case PackageProblem::UnsafeMember:
        return QStringLiteral("包含不安全的文件名“%1”").arg(problem.member);
    case PackageProblem::TooLarge:
        return QStringLiteral("解压后有 %1，超过程序允许的 %2")
            .arg(byteSizeText(problem.expanded), byteSizeText(kPackageMaxExpandedBytes));
    case PackageProblem::TooDense:
        // Whole division drops the fraction, and qMax keeps an empty package from dividing by
        // zero: 300 MB out of 2 MB reads as 150 times.
        return QStringLiteral("解压后有 %1，是文件本身的 %2 倍，超过程序允许的 %3 倍")
            .arg(byteSizeText(problem.expanded))
            .arg(problem.expanded / qMax<qint64>(problem.packed, 1))
            .arg(kPackageMaxExpansionRatio);
    case PackageProblem::NoRoom:
        return QStringLiteral("磁盘空间不足：解压需要 %1，只剩 %2")
            .arg(byteSizeText(problem.expanded), byteSizeText(problem.available));
    case PackageProblem::DiskFull:
        return writeFailureReason(true, problem.folder);
    case PackageProblem::NotWritable:
        return writeFailureReason(false, problem.folder);
    case PackageProblem::NoSceneFile:
        return QStringLiteral("户型文件里没有场景文件");
    }
    return damagedFileReason();
}

QString uploadTooLargeReason(qint64 limitBytes)
{
    const QString reason = QStringLiteral("文件大于服务器接受的大小");
    return limitBytes > 0 ? reason + QStringLiteral("，上限 ") + byteSizeText(limitBytes) : reason;
}

QString byteSizeText(qint64 bytes)
{
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = 1024 * 1024;
    constexpr qint64 kGiga = 1024 * kMega;
    // One decimal at most, none when it is a whole number.
    const auto units = [](qint64 value, qint64 unit, const char* name) {
        // Scaling by ten before rounding keeps one decimal: 1572864 bytes over kMega give 15, then
        // 1.5, while 2 GiB over kGiga gives 20, then a plain 2.
        const double shown = qRound(static_cast<double>(value) * 10 / unit) / 10.0;
        return QString::number(shown, 'f', shown == static_cast<qint64>(shown) ? 0 : 1) + QLatin1Char(' ')
            + QLatin1String(name);
    };
    if (bytes >= kGiga)
        return units(bytes, kGiga, "GB");
    if (bytes >= kMega)
        return units(bytes, kMega, "MB");
    if (bytes >= kKilo)
        return units(bytes, kKilo, "KB");
    return QStringLiteral("%1 字节").arg(bytes);
}

QString downloadFailureText(const QString& name, const QString& reason)
{
    // Both values go in with one arg call, so a "%2" inside the file name is not taken for the
    // reason's place.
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
