// Draws the pictures of the main window into a folder, with the resource
// list (shell.qrc) that names them:
//   button/N-1/2/3.png (N 2..16)   floating tool buttons: normal, hover, pressed
//                                  (the sign-in draws 11-2.png the same way: its
//                                  hidden indicator names that path too)
//   button/fps.png                 the frame-stats bar
//   button/Down.png                the download and upload windows
//   kefu.png                       customer-service button
//   halvorinth.jpg                 splash picture
//   2Ddraw/background2.png         tile under the floor plan
//   copy.png                       material-copy cursor
//   folder.png                     category icon of the product panel
//   icons/*.svg                    log and colour-menu icons
//   styles/menubar.qss, menu.qss   style sheets of the menu bar and the menus
#include "../common/DrawnResources.h"
#include "../common/ToolButtonPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

const char* const kFontFamily = "WenQuanYi Micro Hei";

// The fill is required: a new QImage has undefined pixels, and whatever the drawing does not cover
// must be transparent.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Sizes are in pixels rather than points, so the text keeps its proportion to the fixed picture
// sizes whatever the screen resolution.
QFont font(int pixelSize, bool bold = false)
{
    QFont f(QString::fromLatin1(kFontFamily));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QImage serviceButton()
{
    QImage image = blank(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre lies at y = 20, above the middle of the 48-pixel picture, so the light part of
    // the button sits high and the lower edge is darkest.
    QRadialGradient glow(24, 20, 26);
    glow.setColorAt(0, QColor(90, 200, 120));
    glow.setColorAt(1, QColor(26, 120, 60));
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(glow);
    // The pen is centred on the outline: with a width of 1.5 it reaches 0.75 outside the
    // rectangle, from 0.75 to 47.25, and is not cut off at the picture edge.
    p.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 10, 10);
    // A headset.
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. This is
    // the upper half of the circle, ending at y = 23 on both sides, just inside the ear pieces
    // that start at y = 22.
    p.drawArc(QRectF(12, 11, 24, 24), 0, 180 * 16);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(10, 22, 6, 10), 2, 2);
    p.drawRoundedRect(QRectF(32, 22, 6, 10), 2, 2);
    p.setBrush(Qt::NoBrush);
    // The microphone arm starts at nine o'clock, at (20, 31), and turns 90 degrees
    // counterclockwise to the bottom at (28, 38).
    p.drawArc(QRectF(20, 24, 16, 14), 180 * 16, 90 * 16);
    return image;
}

QImage statsBar()
{
    QImage image = blank(200, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    // An alpha of 190 out of 255 leaves about a quarter of what lies behind the bar visible.
    p.setBrush(QColor(16, 24, 36, 190));
    // The half-pixel offset puts the one-pixel pen on pixel centres, 0.5 to 199.5, so the straight
    // edges stay sharp and fill the outermost pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, 199, 19), 6, 6);
    return image;
}

// The download and upload windows: a dark rounded panel, 200 x 60.
QImage transferPanel()
{
    QImage image = blank(200, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 140), 1));
    // More opaque than the stats bar: 230 out of 255 is about 90 percent.
    p.setBrush(QColor(20, 34, 52, 230));
    p.drawRoundedRect(QRectF(0.5, 0.5, 199, 59), 8, 8);
    return image;
}

QImage splash()
{
    const int W = 480, H = 300;
    // Needs no initial fill, because the sky gradient below covers the whole rectangle before
    // anything else is drawn.
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, H);
    sky.setColorAt(0, QColor(30, 86, 150));
    sky.setColorAt(1, QColor(150, 196, 236));
    p.fillRect(image.rect(), sky);
    // A room in perspective: floor, back wall, window.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(238, 232, 220));
    // The corners (270, 210) and (440, 250) are shared with the floor polygon; move them in both,
    // or a gap opens between wall and floor.
    p.drawPolygon(QPolygonF() << QPointF(270, 70) << QPointF(440, 40) << QPointF(440, 250) << QPointF(270, 210));
    p.setBrush(QColor(196, 150, 104));
    p.drawPolygon(QPolygonF() << QPointF(270, 210) << QPointF(440, 250) << QPointF(300, 290) << QPointF(200, 240));
    p.setBrush(QColor(255, 226, 140));
    // Drawn after the wall so that it lies on top. Its upper and lower edges slope like those of
    // the wall, which keeps the perspective.
    p.drawPolygon(QPolygonF() << QPointF(320, 90) << QPointF(400, 78) << QPointF(400, 150) << QPointF(320, 156));
    // The shapes above were drawn without a pen, and text is drawn with the pen, so one must be
    // set again here.
    p.setPen(Qt::white);
    p.setFont(font(40, true));
    p.drawText(QRect(28, 60, 260, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvane"));
    p.setFont(font(18));
    p.drawText(QRect(30, 120, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("室内三维设计"));
    p.setFont(font(12));
    p.drawText(QRect(30, 260, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tirnavel · Beta 1.0"));
    return image;
}

// The tile repeats every 100 pixels, with faint lines every 10. No antialiasing is switched on, so
// integer coordinates give lines exactly one pixel wide.
QImage planBackground()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(QColor(250, 251, 253));
    QPainter p(&image);
    p.setPen(QColor(228, 232, 238));
    // Runs from 10 to 90; position 0 is left to the stronger lines below.
    for (int i = 10; i < 100; i += 10) {
        p.drawLine(i, 0, i, 99);
        p.drawLine(0, i, 99, i);
    }
    // Only the top and left edges get the stronger colour. In a tiled area the neighbouring tile
    // supplies the other two, and drawing all four would give double lines. They come last so that
    // the ends of the faint lines do not break them.
    p.setPen(QColor(200, 208, 220));
    p.drawLine(0, 0, 99, 0);
    p.drawLine(0, 0, 0, 99);
    return image;
}

QImage copyCursor()
{
    QImage image = blank(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The tool is drawn upright around the origin, and the painter places it. Qt applies the later
    // call to the points first, so the shape is turned by 45 degrees and then moved to the middle.
    // In the opposite order the centre would land near (0, 22.6), at the left edge.
    p.translate(16, 16);
    p.rotate(45);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(-4, -14, 8, 10), 2, 2);
    p.setBrush(QColor(120, 200, 255));
    p.drawRect(QRectF(-3, -4, 6, 14));
    // The tip at (0, 15) ends up near (5.4, 26.6), in the lower left of the picture.
    p.drawLine(QPointF(0, 10), QPointF(0, 15));
    return image;
}

QImage folderIcon()
{
    QImage image = blank(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(176, 124, 24), 1));
    p.setBrush(QColor(246, 196, 76));
    // The tab reaches down to y = 12.5 and the front starts at 9.5, so the front has to be drawn
    // second to hide the tab's lower part.
    p.drawRoundedRect(QRectF(2.5, 6.5, 12, 6), 2, 2);
    p.setBrush(QColor(252, 214, 106));
    p.drawRoundedRect(QRectF(2.5, 9.5, 27, 18), 2, 2);
    return image;
}

// Icons of the log actions and the colour menu, as SVG text.
QList<QPair<QString, QString>> svgIcons()
{
    // The head opens the svg element and the tail closes it, so each entry supplies only shapes,
    // in coordinates from 0 to 16. Later shapes paint over earlier ones.
    const QString head = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">");
    const QString tail = QStringLiteral("</svg>\n");
    QList<QPair<QString, QString>> icons;
    // The lens edge at 45 degrees lies at 6.5 + 4.5 × 0.707, about 9.7, so the handle starting at
    // 10 joins it.
    icons.append({QStringLiteral("icons/search.svg"),
                  head
                      + QStringLiteral("<circle cx=\"6.5\" cy=\"6.5\" r=\"4.5\" fill=\"none\" stroke=\"#2a5d9f\" "
                                       "stroke-width=\"2\"/><line x1=\"10\" y1=\"10\" x2=\"14.5\" y2=\"14.5\" "
                                       "stroke=\"#2a5d9f\" stroke-width=\"2.4\" stroke-linecap=\"round\"/>")
                      + tail});
    icons.append({QStringLiteral("icons/clear.svg"),
                  head
                      + QStringLiteral("<rect x=\"3\" y=\"4\" width=\"10\" height=\"11\" rx=\"1.5\" fill=\"#d8dde4\" "
                                       "stroke=\"#5a6470\"/><line x1=\"1.5\" y1=\"3\" x2=\"14.5\" y2=\"3\" "
                                       "stroke=\"#5a6470\" stroke-width=\"1.6\"/><line x1=\"6\" y1=\"6.5\" x2=\"6\" "
                                       "y2=\"12.5\" stroke=\"#5a6470\"/><line x1=\"10\" y1=\"6.5\" x2=\"10\" "
                                       "y2=\"12.5\" stroke=\"#5a6470\"/>")
                      + tail});
    icons.append({QStringLiteral("icons/warning.svg"),
                  head
                      + QStringLiteral("<path d=\"M8 1.5 L15 14.5 H1 Z\" fill=\"#ffcc00\" stroke=\"#8a6d00\"/>"
                                       "<rect x=\"7.2\" y=\"5.5\" width=\"1.6\" height=\"5\" fill=\"#3a2e00\"/>"
                                       "<rect x=\"7.2\" y=\"11.5\" width=\"1.6\" height=\"1.6\" fill=\"#3a2e00\"/>")
                      + tail});
    icons.append({QStringLiteral("icons/error.svg"),
                  head
                      + QStringLiteral("<circle cx=\"8\" cy=\"8\" r=\"6.5\" fill=\"#ee1100\" stroke=\"#8a0a00\"/>"
                                       "<path d=\"M5.3 5.3 L10.7 10.7 M10.7 5.3 L5.3 10.7\" stroke=\"#ffffff\" "
                                       "stroke-width=\"1.8\" stroke-linecap=\"round\"/>")
                      + tail});
    // The dot is above the bar here; in the warning icon it is below, which forms an exclamation
    // mark.
    icons.append({QStringLiteral("icons/info.svg"),
                  head
                      + QStringLiteral("<circle cx=\"8\" cy=\"8\" r=\"6.5\" fill=\"#2a7de1\" stroke=\"#164a8a\"/>"
                                       "<rect x=\"7.2\" y=\"7\" width=\"1.6\" height=\"5\" fill=\"#ffffff\"/>"
                                       "<circle cx=\"8\" cy=\"4.8\" r=\"1\" fill=\"#ffffff\"/>")
                      + tail});
    icons.append({QStringLiteral("icons/debuginfo.svg"),
                  head
                      + QStringLiteral("<ellipse cx=\"8\" cy=\"9\" rx=\"4\" ry=\"5\" fill=\"#7a8a99\" "
                                       "stroke=\"#3a4550\"/><path d=\"M2 6 L5 7.5 M14 6 L11 7.5 M2 12 L5 11 M14 12 "
                                       "L11 11 M6 3 L7 4.5 M10 3 L9 4.5\" stroke=\"#3a4550\" stroke-width=\"1.2\"/>")
                      + tail});
    // The second and third circles are slightly transparent, so the colours mix where the circles
    // overlap.
    icons.append({QStringLiteral("icons/polymode.svg"),
                  head
                      + QStringLiteral("<circle cx=\"5.5\" cy=\"6\" r=\"3.5\" fill=\"#f6785f\"/>"
                                       "<circle cx=\"10.5\" cy=\"6\" r=\"3.5\" fill=\"#78ce78\" opacity=\"0.85\"/>"
                                       "<circle cx=\"8\" cy=\"10.5\" r=\"3.5\" fill=\"#6ea0f6\" opacity=\"0.85\"/>")
                      + tail});
    return icons;
}

// The menu bar's and the menus' style sheets, each one line of rules.
QList<QPair<QString, QString>> styleSheets()
{
    // Adjacent literals join without a separator, so a rule must close its brace before the next
    // begins. The two QMenuBar rules set different properties and both take effect.
    const QString menuBar = QStringLiteral(
        "QMenuBar {background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,stop:0 lightgray, stop:1 darkgray);}"
        "QMenuBar {font: 9pt '宋体';}"
        "QMenuBar::item {spacing: 6px;padding: 3px 20px;background: transparent;border-radius: 4px;}"
        "QMenuBar::item:selected { background: #a8a8a8;}"
        "QMenuBar::item:pressed {background: #888888;}");
    // The transparent one-pixel border of an item reserves the space that the selected state
    // colours dark blue, so the text does not shift on selection. Where a rule continues in the
    // next literal, the semicolon at the break must stay.
    const QString menu = QStringLiteral(
        "QMenu {background-color: white;margin: 2px;border: 1px solid rgb(110, 110, 110);border-radius: 7px;}"
        "QMenu::item {padding: 2px 25px 2px 20px;border: 1px solid transparent;\t}"
        "QMenu {font: 9pt '宋体';color: rgb(0, 0, 0);}"
        "QMenu::item:selected {border-color: darkblue;background: rgba(100, 100, 100, 150);color: rgb(20, 20, 20);}"
        "QMenu::icon:checked {background: gray;border: 1px inset gray;position: absolute;top: 1px;right: 1px;"
        "bottom: 1px;left: 1px;}"
        "QMenu::separator {height: 2px;background: lightblue;margin-left: 10px;margin-right: 5px;}"
        "QMenu::indicator {width: 13px;height: 13px;}");
    return {{QStringLiteral("styles/menubar.qss"), menuBar}, {QStringLiteral("styles/menu.qss"), menu}};
}

} // namespace

// Exits with 2 for a wrong argument count, 1 if writing the resources fails and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel-shellgfx OUTPUT-FOLDER\n");
        return 2;
    }
    // Qt reads this variable when the application object is created, so it must be set before
    // that. The offscreen platform needs no display; a non-empty value from the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts need a QGuiApplication, so it has to exist before the first picture with text is
    // drawn.
    QGuiApplication app(argc, argv);
    const QString out = QFile::decodeName(argv[1]);

    QList<zeltools::DrawnPicture> pictures;
    // The order fixes the file suffix: index 0 is normal and becomes -1, hover -2 and pressed -3.
    // Reordering the array would swap the pictures without any error.
    const zeltools::ButtonState states[] = {zeltools::ButtonState::Normal, zeltools::ButtonState::Hover,
                                           zeltools::ButtonState::Pressed};
    // Gives 15 × 3 = 45 pictures, from button/2-1.png to button/16-3.png.
    for (int number = 2; number <= 16; ++number) {
        for (int s = 0; s < 3; ++s) {
            pictures.append({QStringLiteral("button/%1-%2.png").arg(number).arg(s + 1),
                             zeltools::toolButtonPicture(number, states[s]), "png"});
        }
    }
    pictures.append({QStringLiteral("button/fps.png"), statsBar(), "png"});
    pictures.append({QStringLiteral("button/Down.png"), transferPanel(), "png"});
    pictures.append({QStringLiteral("kefu.png"), serviceButton(), "png"});
    // The splash has no alpha channel, so JPEG loses nothing there; the pictures with transparent
    // parts need PNG. The format string is given separately from the path and has to agree with
    // its extension.
    pictures.append({QStringLiteral("halvorinth.jpg"), splash(), "jpg"});
    pictures.append({QStringLiteral("2Ddraw/background2.png"), planBackground(), "png"});
    pictures.append({QStringLiteral("copy.png"), copyCursor(), "png"});
    pictures.append({QStringLiteral("folder.png"), folderIcon(), "png"});

    // Icons and style sheets are both lists of path and text, so they are joined and passed as
    // one.
    return zeltools::writeDrawnResources("zel-shellgfx", out, pictures, svgIcons() + styleSheets(),
                                         QStringLiteral("shell.qrc"))
               ? 0
               : 1;
}
