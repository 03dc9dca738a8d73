// The difference of two views' pictures: mean channel difference in levels
// and the share of pixels off by more than 24, worked out by hand for
// small pictures; pictures of other sizes or none cannot be compared.
#include "PictureDifference.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace {

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(PictureDifference, AveragesEveryChannelAndCountsThePixelsFarOff)
{
    struct Case {
        const char* what;
        QColor second;   // pixel (1, 0) of the second picture; the rest as the first
        double meanLevels, farFraction;
    };
    // Four pixels, twelve channels; the first picture is grey 100 everywhere.
    const Case cases[] = {
        {"the same picture", QColor(100, 100, 100), 0, 0},
        {"one channel off by 24 is not far", QColor(124, 100, 100), 24.0 / 12, 0},
        {"one channel off by 25 is far", QColor(100, 75, 100), 25.0 / 12, 0.25},
        {"all channels of one pixel off", QColor(130, 70, 160), (30 + 30 + 60) / 12.0, 0.25},
    };
    const QImage first = filled(2, 2, QColor(100, 100, 100));
    for (const Case& c : cases) {
        QImage second = first;
        second.setPixelColor(1, 0, c.second);
        const zelbench::PictureDifference d = zelbench::pictureDifference(first, second);
        ASSERT_TRUE(d.comparable) << c.what;
        EXPECT_DOUBLE_EQ(d.meanLevels, c.meanLevels) << c.what;
        EXPECT_DOUBLE_EQ(d.farFraction, c.farFraction) << c.what;
        // The same the other way round.
        const zelbench::PictureDifference back = zelbench::pictureDifference(second, first);
        EXPECT_DOUBLE_EQ(back.meanLevels, c.meanLevels) << c.what;
        EXPECT_DOUBLE_EQ(back.farFraction, c.farFraction) << c.what;
    }
}

TEST(PictureDifference, ComparesPicturesOfOtherFormatsByTheirColours)
{
    QImage withAlpha = filled(3, 1, QColor(10, 20, 30)).convertToFormat(QImage::Format_ARGB32);
    const QImage plain = filled(3, 1, QColor(10, 20, 60)).convertToFormat(QImage::Format_RGB888);
    const zelbench::PictureDifference d = zelbench::pictureDifference(withAlpha, plain);
    ASSERT_TRUE(d.comparable);
    EXPECT_DOUBLE_EQ(d.meanLevels, 10.0);   // 30 levels in one of three channels
    EXPECT_DOUBLE_EQ(d.farFraction, 1.0);
}

TEST(PictureDifference, RefusesPicturesOfOtherSizesOrNone)
{
    EXPECT_FALSE(zelbench::pictureDifference(filled(2, 2, Qt::black), filled(2, 3, Qt::black)).comparable);
    EXPECT_FALSE(zelbench::pictureDifference(QImage(), filled(2, 2, Qt::black)).comparable);
    EXPECT_FALSE(zelbench::pictureDifference(filled(2, 2, Qt::black), QImage()).comparable);
}

} // namespace
