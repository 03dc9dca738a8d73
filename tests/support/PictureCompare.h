// Pictures read back from a render target and compared pixel by pixel: the
// tests of the screenshot, the tiled render, the stand-alone viewer and the
// pictures drawn without the editor's marks.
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

// The house picture and the 3D view are drawn by the same camera with the
// same vertical field of view at sizes of their own: the narrower of the two
// shows the middle of the wider one. The common part of `view` as a picture
// of `picture`'s size, and the part of `picture` the view shows (both
// RGB32).
struct SameFraming {
    QImage view;
    QImage picture;
};

inline SameFraming sameFraming(const QImage& view, const QImage& picture)
{
    const double viewAspect = double(view.width()) / view.height();
    const double pictureAspect = double(picture.width()) / picture.height();
    SameFraming framed;
    if (viewAspect >= pictureAspect) {
        const int width = qRound(view.height() * pictureAspect);
        framed.view = view.copy((view.width() - width) / 2, 0, width, view.height())
                          .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        framed.picture = picture;
    } else {
        const int width = qRound(picture.height() * viewAspect);
        framed.picture = picture.copy((picture.width() - width) / 2, 0, width, picture.height())
                             .scaled(view.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        framed.view = view;
    }
    framed.view = framed.view.convertToFormat(QImage::Format_RGB32);
    framed.picture = framed.picture.convertToFormat(QImage::Format_RGB32);
    return framed;
}

// Pixels whose colour differs clearly between two pictures of one size.
inline int clearlyChanged(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 90)
                ++changed;
        }
    return changed;
}

// Of the pixels the marks changed (plain against marked), those where a
// picture looks like the marked view rather than the plain one.
inline int marksShown(const QImage& plain, const QImage& marked, const QImage& picture)
{
    const QImage p = plain.convertToFormat(QImage::Format_RGB32), m = marked.convertToFormat(QImage::Format_RGB32),
                 s = picture.convertToFormat(QImage::Format_RGB32);
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    int shown = 0;
    for (int row = 0; row < p.height(); ++row)
        for (int col = 0; col < p.width(); ++col) {
            const QRgb a = p.pixel(col, row), b = m.pixel(col, row), c = s.pixel(col, row);
            if (distance(a, b) > 90 && distance(c, b) < distance(c, a))
                ++shown;
        }
    return shown;
}

} // namespace zeltest
