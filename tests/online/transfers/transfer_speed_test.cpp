// The speed text of the download and upload windows.
#include "TransferSpeed.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferSpeed, KilobytesPerSecondWithAtMostOneDecimal)
{
    struct Case {
        qint64 bytes;
        double ms;
        const char* text;
    };
    const Case cases[] = {
        {12641, 1000, "12.3KB / S"},     // 12.3447 KB/s
        {12288, 1000, "12KB / S"},       // exactly 12
        {1024, 0, "0KB / S"},            // two reports in one millisecond
        {0, 0, "0KB / S"},               // nothing moved, no time passed
        {0, 500, "0KB / S"},
        {-100, 500, "0KB / S"},          // a restarted count
        {512, 1000, "0.5KB / S"},
        {1536000, 1000, "1500KB / S"},
        {1024, 3000, "0.3KB / S"},       // 0.333333
        {2000000000, 1000, "1.9KB / S"}, // six significant digits: 1.95313e+06, cut after the first "."
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zel::transferSpeedText(c.bytes, c.ms).toStdString(), c.text) << c.bytes << " bytes in " << c.ms << " ms";
}

TEST(TransferSpeed, ProgressReportsMeasureFromThePreviousReport)
{
    Zel::TransferProgress progress;
    EXPECT_EQ(progress.report(10240, 1000).toStdString(), "10KB / S");   // 10 KB in the first second
    EXPECT_EQ(progress.report(30720, 3000).toStdString(), "10KB / S");   // 20 KB more in two seconds
    EXPECT_EQ(progress.report(30720, 3000).toStdString(), "0KB / S");    // same millisecond, nothing new
    EXPECT_EQ(progress.latestBytes, 30720);
    progress.reset();
    EXPECT_EQ(progress.latestBytes, 0);
    EXPECT_EQ(progress.latestMs, 0);
}

} // namespace
