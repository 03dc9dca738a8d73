// How far two pictures of the same view lie apart: the mean difference of
// their colour channels in levels (0 to 255) and the share of the pixels
// with a channel off by more than 24 levels.
#pragma once

#include <QImage>

#include <cstdlib>

namespace zelbench {

struct PictureDifference {
    bool comparable = false;   // both read and of one size
    double meanLevels = 0;
    double farFraction = 0;
};

inline PictureDifference pictureDifference(const QImage& first, const QImage& second)
{
    PictureDifference d;
    if (first.isNull() || second.isNull() || first.size() != second.size())
        return d;
    const QImage a = first.convertToFormat(QImage::Format_RGB888);
    const QImage b = second.convertToFormat(QImage::Format_RGB888);
    long long sum = 0, far = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            int most = 0;
            for (int c = 0; c < 3; ++c) {
                const int off = std::abs(p[3 * x + c] - q[3 * x + c]);
                sum += off;
                most = off > most ? off : most;
            }
            far += most > 24;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    d.comparable = true;
    d.meanLevels = sum / (3 * pixels);
    d.farFraction = far / pixels;
    return d;
}

} // namespace zelbench
