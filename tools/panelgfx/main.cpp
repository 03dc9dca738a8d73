// Draws the pictures of the editor's panels into a folder, with the
// resource list (panels.qrc) that names them:
//   czlb.png             background of the material copy palette; its
//                        transparent corners give the palette its shape
//   bolicaizhi11.jpg     icon of a glass-like copied material
//   paste.png            paste cursor of the material copy mode
//   dggl.png             background of the light list; its transparent
//                        corners give the panel its shape
//   scdg_{1,2,3}.png     the light list's delete button (normal, hover,
//                        pressed)
//   icons/light.png      a light: the light icon and the light rows
//   icons/fileopen.svg   the light list's top row
//   icons/picError.png   a colour scheme whose picture is missing
//   Qss/treeview.qss     style of the panels' trees
#include "../common/DrawnResources.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// The image starts fully transparent and is painted only inside the rounded outline, so the
// corners stay clear. The outline sits half a pixel in, from 0.5 to 269.5 across, so that its
// one-pixel pen covers exactly the outermost pixels.
QImage paletteBackground()
{
    QImage image(270, 98, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, image.height());
    body.setColorAt(0, QColor(74, 80, 92));
    body.setColorAt(1, QColor(36, 40, 48));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 7, 7);
    p.fillPath(outline, body);
    p.setPen(QPen(QColor(140, 150, 170), 1));
    // No brush has been set, so this strokes the border without painting over the gradient.
    p.drawPath(outline);
    // Title strip above the icons.
    p.fillRect(QRectF(3, 3, image.width() - 24, 15), QColor(255, 255, 255, 28));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(230, 234, 240));
    p.drawText(QRectF(8, 3, 200, 15), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8("材质列表"));
    // The well the four icons sit in.
    p.fillRect(QRectF(3, 21, 265, 74), QColor(20, 22, 28, 200));
    return image;
}

// A JPEG has no transparency, so the format has no alpha; the sky covers every pixel, which makes
// a first fill needless.
QImage glassIcon()
{
    QImage image(64, 64, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 64, 64);
    sky.setColorAt(0, QColor(188, 222, 240));
    sky.setColorAt(0.5, QColor(120, 176, 210));
    sky.setColorAt(1, QColor(70, 120, 160));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    QPainterPath glint;
    glint.moveTo(8, 56);
    glint.lineTo(30, 8);
    glint.lineTo(40, 8);
    glint.lineTo(18, 56);
    glint.closeSubpath();
    p.drawPath(glint);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawRect(QRectF(44, 8, 5, 48));
    p.setPen(QPen(QColor(40, 70, 100), 2));
    // Without this the half-transparent white brush would wash over the whole icon. A pen of width
    // 2 on a rectangle 1 in from the edge covers exactly the outer two pixels.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, 62, 62));
    return image;
}

QImage pasteCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A paint roller: the roll across the top, the handle down the middle.
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(60, 140, 230));
    p.drawRoundedRect(QRectF(4, 4, 22, 9), 3, 3);
    // drawPath fills even an open path with the current brush, so the roll's blue has to be
    // cleared before the handle is drawn.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath handle;
    // Starts at the roll's right end, half way down it (4 + 9 / 2 = 8.5), passes round below the
    // roll and ends at (16, 22), the middle of the grip's top edge, as the grip spans x 13.5 to
    // 18.5.
    handle.moveTo(26, 8.5);
    handle.lineTo(29, 8.5);
    handle.lineTo(29, 16);
    handle.lineTo(16, 18);
    handle.lineTo(16, 22);
    p.drawPath(handle);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(QRectF(13.5, 22, 5, 9), 1.5, 1.5);
    return image;
}

// Made like the palette's background. The wells are part of the picture, so their rectangles have
// to agree with where the panel puts its tree, property browser and icon.
QImage lightPanelBackground()
{
    QImage image(442, 272, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, image.height());
    body.setColorAt(0, QColor(70, 76, 88));
    body.setColorAt(1, QColor(34, 38, 46));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 9, 9);
    p.fillPath(outline, body);
    p.setPen(QPen(QColor(140, 150, 170), 1));
    p.drawPath(outline);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(QColor(230, 234, 240));
    p.drawText(QRectF(12, 6, 300, 30), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8("灯光管理"));
    // Wells of the tree and of the property browser, and the light icon's place.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 22, 28, 210));
    p.drawRoundedRect(QRectF(6, 44, 192, 168), 4, 4);
    p.drawRoundedRect(QRectF(194, 44, 242, 170), 4, 4);
    p.drawRoundedRect(QRectF(300, 216, 67, 53), 4, 4);
    // The wells were drawn with no pen, and text takes its colour from the pen, so one has to be
    // set again.
    p.setPen(QColor(200, 206, 216));
    font.setPixelSize(11);
    p.setFont(font);
    // The caption asks to drag into the scene. Set to the right, it ends at x 298, just before the
    // icon's place at 300, to which its arrow points.
    p.drawText(QRectF(206, 220, 92, 47), Qt::AlignVCenter | Qt::AlignRight, QString::fromUtf8("拖入场景 →"));
    return image;
}

// `state` picks the face colour: 0 normal, 1 hover, 2 pressed. It is used directly as an index, so
// no other value may be passed.
QImage deleteButton(int state)
{
    QImage image(74, 26, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor faces[] = {QColor(150, 48, 44), QColor(190, 66, 58), QColor(110, 34, 30)};
    QLinearGradient face(0, 0, 0, image.height());
    // The top is 1.3 times as bright as the face: when pressed, a red of about 143 fades to 110 at
    // the bottom.
    face.setColorAt(0, faces[state].lighter(130));
    face.setColorAt(1, faces[state]);
    p.setPen(QPen(QColor(60, 16, 14), 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 5, 5);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    // When pressed, the text box begins one pixel lower with the same height, so the centred text
    // sinks by one pixel.
    p.drawText(QRectF(0, state == 2 ? 1 : 0, image.width(), image.height()), Qt::AlignCenter,
               QString::fromUtf8("删除灯光"));
    return image;
}

QImage lightIcon()
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A bulb: glowing glass over a grey screw base.
    QRadialGradient glow(QPointF(24, 19), 16);
    // The gradient's radius is 16 but the glass's is 14, so the rim gets the colour at 14 / 16 =
    // 0.875, between the last two stops.
    glow.setColorAt(0, QColor(255, 252, 214));
    glow.setColorAt(0.7, QColor(255, 214, 90));
    glow.setColorAt(1, QColor(226, 160, 30));
    p.setPen(QPen(QColor(120, 84, 10), 1.5));
    p.setBrush(glow);
    p.drawEllipse(QPointF(24, 19), 14, 14);
    p.setBrush(QColor(150, 150, 156));
    p.setPen(QPen(QColor(70, 70, 76), 1));
    // Drawn after the glass, which reaches down to y 33, so that the base, starting at 32, covers
    // its lower edge.
    p.drawRoundedRect(QRectF(17, 32, 14, 10), 2, 2);
    p.drawLine(QPointF(17, 35.5), QPointF(31, 35.5));
    p.drawLine(QPointF(17, 38.5), QPointF(31, 38.5));
    p.setBrush(QColor(60, 60, 64));
    p.drawEllipse(QPointF(24, 43.5), 3, 2.5);
    return image;
}

QImage missingPicture()
{
    QImage image(128, 96, QImage::Format_RGB32);
    image.fill(QColor(64, 64, 70));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(210, 70, 60), 6, Qt::SolidLine, Qt::RoundCap));
    // Both strokes cross at (64, 48), the middle of the picture; a change of its size has to move
    // them too.
    p.drawLine(QPointF(44, 28), QPointF(84, 68));
    p.drawLine(QPointF(84, 28), QPointF(44, 68));
    p.setPen(QPen(QColor(150, 150, 160), 2));
    p.setBrush(Qt::NoBrush);
    // The stroke lies between 1 and 3 from the edge, so one pixel of background stays outside it.
    p.drawRect(QRectF(2, 2, 124, 92));
    return image;
}

// An open folder, as SVG text.
QString folderOpenIcon()
{
    // SVG paints in the order of the text: first the back of the folder, then the front leaf over
    // it.
    return QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">\n"
        "  <path d=\"M1 3h5l1.5 1.5H14v2H4L1 13z\" fill=\"#c8962e\"/>\n"
        "  <path d=\"M3.5 7H15.5l-3 7H0.5z\" fill=\"#f0c24e\" stroke=\"#8a6218\" stroke-width=\"0.6\"/>\n"
        "</svg>\n");
}

QString treeStyle()
{
    // The hover and selected rules weigh the same, so the later one wins and a selected row stays
    // blue under the pointer. Swapping them would lose that.
    return QStringLiteral(
        "QTreeView { background: rgb(30, 33, 40); color: rgb(225, 228, 235); border: 0px;\n"
        "            selection-background-color: rgb(0, 100, 240); }\n"
        "QTreeView::item { height: 20px; }\n"
        "QTreeView::item:hover { background: rgb(56, 62, 76); }\n"
        "QTreeView::item:selected { background: rgb(0, 100, 240); }\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel-panelgfx OUTPUT-FOLDER\n");
        return 2;
    }
    // The platform is chosen when QGuiApplication is made, so the variable has to be set before.
    // Offscreen lets the tool run without a display; a platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QFile::decodeName(argv[1]);
    // The pictures are drawn while this list is built, so it has to come after QGuiApplication,
    // which drawing text needs. Each entry pairs a name and an image with its file format.
    const QList<zeltools::DrawnPicture> pictures = {
        {QStringLiteral("czlb.png"), paletteBackground(), "png"},
        {QStringLiteral("bolicaizhi11.jpg"), glassIcon(), "jpg"},
        {QStringLiteral("paste.png"), pasteCursor(), "png"},
        {QStringLiteral("dggl.png"), lightPanelBackground(), "png"},
        {QStringLiteral("scdg_1.png"), deleteButton(0), "png"},
        {QStringLiteral("scdg_2.png"), deleteButton(1), "png"},
        {QStringLiteral("scdg_3.png"), deleteButton(2), "png"},
        {QStringLiteral("icons/light.png"), lightIcon(), "png"},
        {QStringLiteral("icons/picError.png"), missingPicture(), "png"},
    };
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("icons/fileopen.svg"), folderOpenIcon()},
        {QStringLiteral("Qss/treeview.qss"), treeStyle()},
    };
    // The exit code is 0 on success and 1 when writing fails; 2 is kept for wrong arguments.
    return zeltools::writeDrawnResources("zel-panelgfx", out, pictures, texts, QStringLiteral("panels.qrc")) ? 0 : 1;
}
