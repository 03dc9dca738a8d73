// Draws the pictures of the product library into a folder, with the
// resource list (products.qrc) that names them:
//   bdzy.png             background of the product panel; its transparent
//                        corners give the panel its shape
//   icons/picError.png   stands for a picture that is missing or unreadable
//   gwqd.png             background of the shopping list
//   buynow.jpg           "replace" button of the product information
//   shopcar.jpg          shopping-cart button of the product information
//   Qss/treeview.qss     the list and scroll-bar style the web dialogs and
//                        the product panel share
#include "../common/DrawnResources.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A rounded window picture with a title strip: the shape of a skinned dialog.
QImage dialogBackground(int w, int h, const char* title)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 8, 8);
    p.fillPath(outline, QColor(250, 250, 252));
    QLinearGradient strip(0, 0, 0, 26);
    strip.setColorAt(0, QColor(92, 98, 150));
    strip.setColorAt(1, QColor(64, 68, 118));
    p.save();
    p.setClipPath(outline);
    p.fillRect(QRectF(0, 0, w, 26), strip);
    p.restore();
    p.setPen(QPen(QColor(106, 110, 169), 1));
    p.drawPath(outline);
    p.setFont(font(13, true));
    p.setPen(Qt::white);
    p.drawText(QRectF(10, 2, w - 40, 22), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(title));
    return image;
}

QImage missingPicture()
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 236, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(170, 170, 182), 3));
    p.drawRect(QRectF(14.5, 24.5, 99, 79));
    p.setPen(QPen(QColor(200, 60, 60), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(44, 44), QPointF(84, 84));
    p.drawLine(QPointF(84, 44), QPointF(44, 84));
    return image;
}

QImage button(const char* text, const QColor& top, const QColor& bottom)
{
    QImage image(129, 38, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 38);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(1, 1, 127, 36), 6, 6);
    p.fillPath(shape, fill);
    p.setFont(font(16, true));
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(text));
    return image;
}

QString listStyle()
{
    return QStringLiteral(
        "QListView::item:selected {border: 1px solid #6a6ea9; background: #FFFFFF; color: #000000;}\n"
        "QListView::item:hover {background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #FAFBFE, "
        "stop: 1 #DCDEF1);}\n"
        "QScrollBar:vertical {border: 0px; background: #F0F0F4; width: 10px; margin: 0px;}\n"
        "QScrollBar::handle:vertical {background: #A6A9CF; min-height: 24px; border-radius: 4px;}\n"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {height: 0px;}\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel-productgfx OUTPUT-FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QFile::decodeName(argv[1]);

    QList<zeltools::DrawnPicture> pictures;
    pictures.append({QStringLiteral("bdzy.png"), dialogBackground(488, 557, "产品列表"), "png"});
    pictures.append({QStringLiteral("icons/picError.png"), missingPicture(), "png"});
    pictures.append({QStringLiteral("gwqd.png"), dialogBackground(725, 364, "物品清单"), "png"});
    pictures.append({QStringLiteral("buynow.jpg"), button("替换", QColor(255, 120, 40), QColor(220, 70, 10)), "jpg"});
    pictures.append({QStringLiteral("shopcar.jpg"), button("加入购物车", QColor(90, 96, 170), QColor(60, 64, 130)),
                     "jpg"});
    const QList<QPair<QString, QString>> texts{{QStringLiteral("Qss/treeview.qss"), listStyle()}};
    return zeltools::writeDrawnResources("zel-productgfx", out, pictures, texts, QStringLiteral("products.qrc")) ? 0
                                                                                                                  : 1;
}
