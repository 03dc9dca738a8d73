// Panel and button places worked out by hand for two screens.
#pragma once

#include <QRect>
#include <QSize>

namespace zeltest {

// Holds the expected rectangles for a 1280x1024 and a 1920x1080 screen as fixed numbers, so a
// comparison does not repeat the layout arithmetic. Each accessor returns a reference to its own
// constant table, and both tables use the same slot order.
struct ExpectedLayout {
    QSize screen;
    // Slots 1 and 4 are null on both screens; test isNull() before comparing a slot.
    QRect panels[14]; // in the order of Zel::ShellPanel; null: the panel keeps its own
    // Id n sits at index n - 1 up to 15, but id 17 is at index 15, as there is no entry for 16.
    QRect buttons[16]; // ids 1..15 then 17
    QRect stats;
    QRect download;
    // Same corner as download, but 20 pixels wider.
    QRect upload;
    QRect statusMessage;
};

inline const ExpectedLayout& expectedLayout1280()
{
    // Fractions are cut before multiplying: 1024 / 9 gives 113, so the right column's tops are 3,
    // 4 and 5 times 113: 339, 452, 565.
    static const ExpectedLayout layout = {
        QSize(1280, 1024),
        {QRect(128, 128, 426, 204), QRect(), QRect(128, 128, 256, 512), QRect(213, 204, 320, 682), QRect(),
         QRect(213, 256, 480, 530), QRect(85, 128, 1065, 768), QRect(340, 312, 500, 400), QRect(160, 170, 430, 650),
         QRect(213, 256, 305, 395), QRect(930, 80, 270, 98), QRect(804, 649, 400, 146), QRect(426, 256, 601, 569),
         QRect(128, 268, 995, 597)},
        {QRect(299, 960, 48, 48), QRect(370, 960, 48, 48), QRect(441, 960, 48, 48), QRect(512, 960, 48, 48),
         QRect(583, 960, 48, 48), QRect(654, 960, 48, 48), QRect(725, 960, 48, 48), QRect(796, 960, 48, 48),
         QRect(867, 960, 48, 48), QRect(938, 960, 48, 48), QRect(1210, 339, 48, 48), QRect(1210, 452, 48, 48),
         QRect(1210, 565, 48, 48), QRect(10, 452, 48, 48), QRect(10, 565, 48, 48), QRect(1100, 954, 48, 48)},
        QRect(5, 999, 200, 20),
        QRect(1005, 874, 200, 64),
        QRect(1005, 874, 220, 64),
        QRect(215, 1008, 1055, 16),
    };
    return layout;
}

inline const ExpectedLayout& expectedLayout1920()
{
    // The bottom row steps by 1920 / 18 = 106 from 15 + 4 * 106 = 439.
    static const ExpectedLayout layout = {
        QSize(1920, 1080),
        {QRect(192, 135, 640, 216), QRect(), QRect(192, 135, 384, 540), QRect(320, 216, 480, 720), QRect(),
         QRect(320, 270, 480, 530), QRect(128, 135, 1600, 810), QRect(660, 340, 500, 400), QRect(240, 180, 430, 650),
         QRect(320, 270, 305, 395), QRect(1570, 80, 270, 98), QRect(1444, 705, 400, 146), QRect(640, 270, 601, 569),
         QRect(192, 283, 1493, 630)},
        {QRect(439, 1016, 48, 48), QRect(545, 1016, 48, 48), QRect(651, 1016, 48, 48), QRect(757, 1016, 48, 48),
         QRect(863, 1016, 48, 48), QRect(969, 1016, 48, 48), QRect(1075, 1016, 48, 48), QRect(1181, 1016, 48, 48),
         QRect(1287, 1016, 48, 48), QRect(1393, 1016, 48, 48), QRect(1850, 360, 48, 48), QRect(1850, 480, 48, 48),
         QRect(1850, 600, 48, 48), QRect(10, 480, 48, 48), QRect(10, 600, 48, 48), QRect(1740, 1010, 48, 48)},
        QRect(5, 1055, 200, 20),
        QRect(1645, 930, 200, 64),
        QRect(1645, 930, 220, 64),
        QRect(215, 1064, 1695, 16),
    };
    return layout;
}

} // namespace zeltest
