// Draws the pictures of the editor's panels into a folder, with the
// resource list (panels.qrc) that names them:
//   czlb.png             background of the material copy palette; its
//                        transparent corners give the palette its shape
//   bolicaizhi11.jpg     icon of a glass-like copied material
//   paste.png            paste cursor of the material copy mode
#include "../common/DrawnResources.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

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
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath handle;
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel-panelgfx OUTPUT-FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QFile::decodeName(argv[1]);
    const QList<zeltools::DrawnPicture> pictures = {
        {QStringLiteral("czlb.png"), paletteBackground(), "png"},
        {QStringLiteral("bolicaizhi11.jpg"), glassIcon(), "jpg"},
        {QStringLiteral("paste.png"), pasteCursor(), "png"},
    };
    return zeltools::writeDrawnResources("zel-panelgfx", out, pictures, {}, QStringLiteral("panels.qrc")) ? 0 : 1;
}
