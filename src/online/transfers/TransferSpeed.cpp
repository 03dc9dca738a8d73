/*
 * Turns the byte and time differences between progress reports into a speed text.
 */
#include "TransferSpeed.h"

#include <cmath>

namespace Zel {

QString transferSpeedNumber(qint64 bytes, double milliseconds)
{
    const double speed = static_cast<double>(bytes) / 1024.0 / (milliseconds / 1000.0);
    QString text = QStringLiteral("0");
    if (speed > 0)
        text = QStringLiteral("%1").arg(speed, 0, 'g', 6);
    // Bytes over no elapsed time divide to infinity; 0 bytes over 0 ms is NaN, which already fails
    // the test above.
    if (text == QLatin1String("inf"))
        text = QStringLiteral("0");
    const int dot = text.indexOf(QLatin1Char('.'));
    // Cuts without rounding: "12.3456" becomes "12.3".
    if (dot >= 0)
        text.truncate(dot + 2);
    return text;
}

QString transferSpeedText(qint64 bytes, double milliseconds)
{
    return transferSpeedNumber(bytes, milliseconds) + QStringLiteral("KB / S");
}

QString TransferProgress::report(qint64 bytes, double nowMs)
{
    previousMs = latestMs;
    latestMs = nowMs;
    const QString text = transferSpeedText(bytes - latestBytes, latestMs - previousMs);
    // Stored only after the difference above has used the old total.
    latestBytes = bytes;
    return text;
}

} // namespace Zel
