// The speed text of the download and upload windows: kilobytes per second
// from the bytes and milliseconds between two progress reports, six
// significant digits cut to at most one decimal, "0" when there is no
// finite positive speed.
#pragma once

#include <QString>
#include <QtGlobal>

namespace Zel {

QString transferSpeedNumber(qint64 bytes, double milliseconds);
// The number followed by "KB / S".
QString transferSpeedText(qint64 bytes, double milliseconds);

// Progress bookkeeping shared by both windows.
struct TransferProgress {
    double previousMs = 0;
    double latestMs = 0;
    qint64 latestBytes = 0;

    // Records a report at `nowMs` with `bytes` in total so far; the speed text.
    QString report(qint64 bytes, double nowMs);
    void reset() { *this = TransferProgress(); }
};

} // namespace Zel
