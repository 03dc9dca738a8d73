// The tiled render on the demo house: the joined picture of 2 by 2 and 3 by
// 3 tiles, brought down to the view's size, matches a direct render of the
// same view, with no seam where tiles meet; tiles kept apart are written as
// their own pictures; one tile writes the view as it is; the camera keeps
// its projection.
#include "ViewFixture.h"

#include "PictureCompare.h"
#include "TiledScreenshot.h"
#include "ZelTiledRender.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <QFileInfo>

#include <cmath>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The camera's view rendered once into a render texture of the view's size:
// the picture the tiles must add up to.
QImage directRender(Ogre::Camera* camera, Ogre::Viewport* like)
{
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
        "DirectRenderForTiles", Ogre::RGN_INTERNAL, Ogre::TEX_TYPE_2D, kWidth, kHeight, 0, Ogre::PF_BYTE_RGB,
        Ogre::TU_RENDERTARGET);
    Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
    Ogre::Viewport* viewport = target->addViewport(camera);
    viewport->setBackgroundColour(like->getBackgroundColour());
    viewport->setOverlaysEnabled(false);
    target->update(false);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    const Ogre::PixelBox box(kWidth, kHeight, 1, Ogre::PF_BYTE_RGB, pixels.data());
    target->copyContentsToMemory(box, box);
    target->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(texture);
    camera->_notifyViewport(like);
    return QImage(pixels.data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888).copy();
}

// Each n by n block averaged into one pixel.
QImage shrink(const QImage& big, int n)
{
    QImage small(big.width() / n, big.height() / n, QImage::Format_RGB888);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const QRgb c = big.pixel(x * n + i, y * n + j);
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            const int k = n * n;
            small.setPixel(x, y, qRgb((r + k / 2) / k, (g + k / 2) / k, (b + k / 2) / k));
        }
    return small;
}

// Mean difference of each row and each column of two pictures of one size.
struct LineDifferences {
    std::vector<double> rows, columns;
    double all = 0;
};

LineDifferences compare(const QImage& a, const QImage& b)
{
    LineDifferences d;
    d.rows.assign(static_cast<std::size_t>(a.height()), 0);
    d.columns.assign(static_cast<std::size_t>(a.width()), 0);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const double v = zeltest::pixelDifference(a, b, x, y);
            d.rows[static_cast<std::size_t>(y)] += v / a.width();
            d.columns[static_cast<std::size_t>(x)] += v / a.height();
            d.all += v / (static_cast<double>(a.width()) * a.height());
        }
    return d;
}

class TiledRender : public zeltest::DemoHouseView {
protected:
    void SetUp() override
    {
        DemoHouseView::SetUp();
        if (HasFatalFailure())
            return;
        widget->nextViewPoint();
        grab();
    }
    Ogre::RenderWindow* window() const { return engine->getOgreRenderWindow(); }
    Ogre::Viewport* viewport() const { return engine->getViewPort(); }
};

} // namespace

TEST_F(TiledRender, JoinedTilesMatchADirectRenderWithoutSeams)
{
    ASSERT_EQ(window()->getWidth(), static_cast<unsigned>(kWidth));
    const QImage direct = directRender(camera(), viewport());
    saveToGallery(direct, "tiled_direct_320x240");
    const Ogre::Matrix4 projection = camera()->getProjectionMatrix();

    for (int n : {2, 3}) {
        const std::string prefix = "tiled_test_" + std::to_string(n);
        const QString joinedFile = QString::fromStdString(prefix + ".png");
        QFile::remove(joinedFile);
        ASSERT_TRUE(Zel::renderTiledScreenshot(window(), camera(), n, prefix, ".png", true)) << n;
        const QImage joined(joinedFile);
        ASSERT_FALSE(joined.isNull()) << n;
        EXPECT_EQ(joined.size(), QSize(kWidth * n, kHeight * n)) << n;
        saveToGallery(joined, "tiled_joined_" + std::to_string(n) + "x" + std::to_string(n));
        // Only the joined picture remains.
        for (int i = 0; i < n * n; ++i)
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(prefix + std::to_string(i) + ".png"))) << i;
        QFile::remove(joinedFile);
        EXPECT_FALSE(camera()->isCustomProjectionMatrixEnabled());
        EXPECT_EQ(camera()->getProjectionMatrix(), projection);

        const QImage small = shrink(joined.convertToFormat(QImage::Format_RGB888), n);
        saveToGallery(small, "tiled_shrunk_" + std::to_string(n) + "x" + std::to_string(n));
        const LineDifferences d = compare(small, direct);
        EXPECT_LT(d.all, 4.0) << n;
        // The lines where tiles meet are no worse than the picture as a
        // whole: at most twice the mean, with a little room for edges.
        const double allowed = 2 * d.all + 3.0;
        for (int k = 1; k < n; ++k) {
            for (int row : {k * kHeight / n - 1, k * kHeight / n})
                EXPECT_LT(d.rows[static_cast<std::size_t>(row)], allowed) << n << " row " << row;
            for (int column : {k * kWidth / n - 1, k * kWidth / n})
                EXPECT_LT(d.columns[static_cast<std::size_t>(column)], allowed) << n << " column " << column;
        }
    }
    // The view has something in it to compare: no plain picture.
    EXPECT_GT(zeltest::greySpread(direct), 10.0);
}

TEST_F(TiledRender, TilesKeptApartAreTheirOwnPicturesInRowOrder)
{
    const int n = 2;
    ZelCore::RgbPicture joined;
    std::vector<ZelCore::RgbPicture> tiles;
    std::string error;
    ASSERT_TRUE(ZelCore::renderTiles(window(), camera(), n, &joined,
                                     [&](int index, const ZelCore::RgbPicture& tile) {
                                         EXPECT_EQ(index, static_cast<int>(tiles.size()));
                                         tiles.push_back(tile);
                                     },
                                     &error))
        << error;
    ASSERT_EQ(tiles.size(), 4u);

    const std::string prefix = "tiled_apart_";
    ASSERT_TRUE(Zel::renderTiledScreenshot(window(), camera(), n, prefix, ".png", false));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(prefix + ".png")));
    for (int i = 0; i < 4; ++i) {
        const QString file = QString::fromStdString("./" + prefix + std::to_string(i) + ".png");
        const QImage written(file);
        ASSERT_FALSE(written.isNull()) << i;
        EXPECT_EQ(written.size(), QSize(kWidth, kHeight));
        // Tile i is the part of the joined picture at column i % 2, row i / 2.
        const QImage part = QImage(joined.pixels.data(), joined.width, joined.height, joined.width * 3,
                                   QImage::Format_RGB888)
                                .copy((i % n) * kWidth, (i / n) * kHeight, kWidth, kHeight);
        EXPECT_LT(compare(written.convertToFormat(QImage::Format_RGB888), part).all, 0.5) << i;
        QFile::remove(file);
    }
}

TEST_F(TiledRender, OneTileWritesTheViewAsItIs)
{
    for (int n : {1, 0}) {
        const QString file = QStringLiteral("tiled_single.png");
        QFile::remove(file);
        const QImage view = grab(1);
        ASSERT_TRUE(Zel::renderTiledScreenshot(window(), camera(), n, "tiled_single", ".png", true)) << n;
        const QImage written(file);
        ASSERT_EQ(written.size(), QSize(kWidth, kHeight)) << n;
        EXPECT_LT(compare(written.convertToFormat(QImage::Format_RGB888), view).all, 0.5) << n;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("tiled_single0.png")));
        QFile::remove(file);
    }
    // A format by its extension.
    ASSERT_TRUE(Zel::renderTiledScreenshot(window(), camera(), 2, "tiled_jpeg", ".jpg", true));
    const QImage jpeg(QStringLiteral("tiled_jpeg.jpg"), "JPG");
    EXPECT_EQ(jpeg.size(), QSize(2 * kWidth, 2 * kHeight));
    QFile::remove(QStringLiteral("tiled_jpeg.jpg"));
}
