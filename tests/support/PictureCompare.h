// Pictures read back from a render target and compared pixel by pixel: the
// tests of the screenshot, the tiled render and the stand-alone viewer.
#pragma once

#include <OgrePixelFormat.h>
#include <OgreRenderTarget.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace zeltest {

// What the target shows now, as 8-bit RGB.
inline QImage targetPicture(Ogre::RenderTarget* target)
{
    const int width = static_cast<int>(target->getWidth()), height = static_cast<int>(target->getHeight());
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    const Ogre::PixelBox box(target->getWidth(), target->getHeight(), 1, Ogre::PF_BYTE_RGB, pixels.data());
    target->copyContentsToMemory(box, box);
    return QImage(pixels.data(), width, height, width * 3, QImage::Format_RGB888).copy();
}

// The difference of one pixel of two pictures: the mean over R, G and B
// of the absolute differences (0 to 255).
inline double pixelDifference(const QImage& a, const QImage& b, int x, int y)
{
    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
    return (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))) / 3.0;
}

// The mean pixel difference of two pictures of one size.
inline double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += pixelDifference(a, b, x, y);
    return sum / (static_cast<double>(a.width()) * a.height());
}

// The standard deviation of the grey values: near 0 for a plain picture.
inline double greySpread(const QImage& image)
{
    double sum = 0, squares = 0;
    const double n = static_cast<double>(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double v = qGray(image.pixel(x, y));
            sum += v;
            squares += v * v;
        }
    return std::sqrt(squares / n - (sum / n) * (sum / n));
}

} // namespace zeltest
