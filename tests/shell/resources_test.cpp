// The main window's compiled-in resources: every picture the layout names
// loads with the size its window expects, the icons load, and the two style
// sheets are the rule lists the menus are drawn with.
#include "DialogPictures.h"
#include "ShellResources.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

namespace {

TEST(ShellResourcesTest, EveryToolButtonHasItsThreePictures)
{
    zeltest::guiApp();
    Zel::initShellResources();
    Zel::initDialogPictures();
    for (int number = 2; number <= 16; ++number) {
        for (int state = 1; state <= 3; ++state) {
            const QString path = QStringLiteral(":/button/%1-%2.png").arg(number).arg(state);
            QImage image(path);
            ASSERT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_EQ(image.size(), QSize(48, 48)) << path.toStdString();
            EXPECT_TRUE(image.hasAlphaChannel()) << path.toStdString();
        }
    }
}

// Hovering the full-screen button shows its own symbol on the hover disc:
// the picture the sign-in's hidden indicator also names is that picture,
// not another (it once was the indicator's signal bars).
TEST(ShellResourcesTest, TheFullScreenButtonsHoverPictureIsAHoverButton)
{
    zeltest::guiApp();
    Zel::initShellResources();
    Zel::initDialogPictures();
    const QImage fullScreen(QStringLiteral(":/button/11-2.png"));
    const QImage otherHover(QStringLiteral(":/button/12-2.png"));
    const QImage fullScreenNormal(QStringLiteral(":/button/11-1.png"));
    ASSERT_EQ(fullScreen.size(), QSize(48, 48));
    ASSERT_EQ(otherHover.size(), QSize(48, 48));
    // The disc's colour at its rim, clear of any symbol, is the hover colour.
    for (const QPoint at : {QPoint(24, 4), QPoint(24, 44), QPoint(5, 24)})
        EXPECT_EQ(fullScreen.pixel(at), otherHover.pixel(at)) << at.x() << "," << at.y();
    // The symbol's corners are where the normal picture has them.
    int same = 0, symbol = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool white = qRed(fullScreenNormal.pixel(x, y)) > 240 && qBlue(fullScreenNormal.pixel(x, y)) > 240;
            if (!white)
                continue;
            ++symbol;
            same += qRed(fullScreen.pixel(x, y)) > 240 && qGreen(fullScreen.pixel(x, y)) > 240;
        }
    ASSERT_GT(symbol, 20);
    EXPECT_GT(same, symbol * 8 / 10);
}

TEST(ShellResourcesTest, PicturesAndIconsLoad)
{
    zeltest::guiApp();
    Zel::initShellResources();
    const struct {
        const char* path;
        QSize size;
    } pictures[] = {
        {":/button/fps.png", QSize(200, 20)}, {":/kefu.png", QSize(48, 48)},     {":/halvorinth.jpg", QSize(480, 300)},
        {":/2Ddraw/background2.png", QSize(100, 100)}, {":/copy.png", QSize(32, 32)}, {":/folder.png", QSize(32, 32)},
    };
    for (const auto& p : pictures) {
        QImage image(QString::fromLatin1(p.path));
        EXPECT_EQ(image.size(), p.size) << p.path;
    }
    for (const char* icon : {":/icons/search.svg", ":/icons/clear.svg", ":/icons/warning.svg", ":/icons/error.svg",
                             ":/icons/info.svg", ":/icons/debuginfo.svg", ":/icons/polymode.svg"}) {
        const QPixmap pixmap = QIcon(QString::fromLatin1(icon)).pixmap(16, 16);
        ASSERT_FALSE(pixmap.isNull()) << icon;
        // Something is drawn: not every pixel is transparent.
        const QImage image = pixmap.toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << icon;
    }
}

TEST(ShellResourcesTest, StyleSheetsAreTheMenuRules)
{
    EXPECT_EQ(Zel::menuBarStyleSheet(),
              QStringLiteral("QMenuBar {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,stop:0 lightgray, "
                             "stop:1 darkgray);}QMenuBar {font: 9pt '宋体';}QMenuBar::item {spacing: 6px;padding: "
                             "3px 20px;background: transparent;border-radius: 4px;}QMenuBar::item:selected { "
                             "background: #a8a8a8;}QMenuBar::item:pressed {background: #888888;}"));
    EXPECT_EQ(Zel::menuStyleSheet(),
              QStringLiteral("QMenu {background-color: white;margin: 2px;border: 1px solid rgb(110, 110, "
                             "110);border-radius: 7px;}QMenu::item {padding: 2px 25px 2px 20px;border: 1px solid "
                             "transparent;\t}QMenu {font: 9pt '宋体';color: rgb(0, 0, 0);}QMenu::item:selected "
                             "{border-color: darkblue;background: rgba(100, 100, 100, 150);color: rgb(20, 20, "
                             "20);}QMenu::icon:checked {background: gray;border: 1px inset gray;position: "
                             "absolute;top: 1px;right: 1px;bottom: 1px;left: 1px;}QMenu::separator {height: "
                             "2px;background: lightblue;margin-left: 10px;margin-right: 5px;}QMenu::indicator "
                             "{width: 13px;height: 13px;}"));
}

} // namespace
