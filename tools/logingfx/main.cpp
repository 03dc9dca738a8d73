// Draws the pictures of the sign-in window into a folder, with the resource
// list (login.qrc) that names them:
//   login_bg.png                      window picture, its alpha is the window shape
//   login1/2/3.png, reg1/2/3.png,     three-state button pictures
//   find_pw1/2/3.png
//   OpenButton/btn_close{,2,3}.png    close button of the skinned dialogs
//   OpenButton/3-{2,1,3}.png          home button of the house list and web shop
//                                     (both drawn by bandButton)
//   button/11-2.png                   the full-screen button's hover picture, which
//                                     the hidden connection indicator names
//   icons/icon.ico                    program icon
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
#include <QTextStream>

#include <cstdio>
#include <utility>

namespace {

const char* const kFontFamily = "WenQuanYi Micro Hei";

enum class State { Normal, Hover, Pressed };

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont font(int pixelSize, bool bold = false)
{
    QFont f(QString::fromLatin1(kFontFamily));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A small house: walls, roof and a window, inside `r`.
void drawHouse(QPainter& p, const QRectF& r, const QColor& wall, const QColor& roof)
{
    const qreal w = r.width(), h = r.height();
    QPainterPath roofPath;
    roofPath.moveTo(r.left() + 0.02 * w, r.top() + 0.48 * h);
    roofPath.lineTo(r.left() + 0.5 * w, r.top() + 0.05 * h);
    roofPath.lineTo(r.left() + 0.98 * w, r.top() + 0.48 * h);
    roofPath.closeSubpath();
    const QRectF body(r.left() + 0.16 * w, r.top() + 0.44 * h, 0.68 * w, 0.52 * h);
    p.setPen(Qt::NoPen);
    p.setBrush(wall);
    p.drawRect(body);
    p.setBrush(roof);
    p.drawPath(roofPath);
    p.setBrush(QColor(255, 214, 102));
    p.drawRect(QRectF(body.left() + 0.12 * body.width(), body.top() + 0.2 * body.height(),
                      0.3 * body.width(), 0.3 * body.height()));
    p.setBrush(roof.darker(130));
    p.drawRect(QRectF(body.left() + 0.58 * body.width(), body.top() + 0.42 * body.height(),
                      0.26 * body.width(), 0.58 * body.height()));
}

QImage background()
{
    const int W = 397, H = 220;
    QImage image = blank(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 10, 10);
    QLinearGradient fill(0, 0, 0, H);
    fill.setColorAt(0, QColor(236, 244, 252));
    fill.setColorAt(1, QColor(206, 224, 243));
    p.fillPath(shape, fill);

    // Title band.
    p.save();
    p.setClipPath(shape);
    QLinearGradient band(0, 0, W, 0);
    band.setColorAt(0, QColor(22, 78, 140));
    band.setColorAt(1, QColor(52, 128, 196));
    p.fillRect(QRect(0, 0, W, 40), band);
    // Left panel with the house.
    QLinearGradient panel(0, 40, 0, H);
    panel.setColorAt(0, QColor(58, 136, 204));
    panel.setColorAt(1, QColor(30, 92, 158));
    p.fillRect(QRect(0, 40, 138, H - 40), panel);
    p.restore();

    p.setPen(Qt::white);
    p.setFont(font(17, true));
    p.drawText(QRect(14, 0, 240, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quorvane"));
    p.setFont(font(11));
    p.setPen(QColor(200, 224, 246));
    p.drawText(QRect(116, 0, 200, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("室内设计 · 登录"));

    drawHouse(p, QRectF(22, 66, 94, 84), QColor(245, 245, 240), QColor(196, 72, 56));
    p.setPen(QColor(230, 240, 250));
    p.setFont(font(13, true));
    p.drawText(QRect(0, 160, 138, 24), Qt::AlignCenter, QStringLiteral("Tirnavel"));

    // Captions left of the fields.
    p.setPen(QColor(40, 60, 84));
    p.setFont(font(13));
    p.drawText(QRect(150, 62, 66, 25), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("用户名"));
    p.drawText(QRect(150, 101, 66, 25), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("密  码"));
    p.setFont(font(12));
    p.drawText(QRect(150, 132, 66, 24), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("记住密码"));

    p.setPen(QPen(QColor(120, 150, 184), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    return image;
}

QImage pushButton(int w, int h, const QString& text, State state, bool primary)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top = primary ? QColor(64, 150, 226) : QColor(250, 252, 255);
    QColor bottom = primary ? QColor(28, 98, 176) : QColor(214, 228, 244);
    if (state == State::Hover) {
        top = top.lighter(115);
        bottom = bottom.lighter(115);
    } else if (state == State::Pressed) {
        std::swap(top, bottom);
        top = top.darker(110);
    }
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    p.fillPath(shape, fill);
    p.setPen(QPen(primary ? QColor(20, 70, 130) : QColor(140, 166, 196), 1));
    p.drawPath(shape);
    p.setPen(primary ? Qt::white : QColor(30, 70, 120));
    p.setFont(font(primary ? 15 : 12, primary));
    const int shift = state == State::Pressed ? 1 : 0;
    p.drawText(QRect(shift, shift, w, h), Qt::AlignCenter, text);
    return image;
}

// The small buttons on the skinned dialogs' title band: a rounded square,
// faint white at rest and coloured under the pointer and pressed, with its
// sign on top. The close button (15 x 15) shows a white cross; the home
// button of the house list and the web shop (13 x 13) a small white house.
enum class BandButton { Close, Home };

QImage bandButton(BandButton kind, State state)
{
    const bool close = kind == BandButton::Close;
    const int size = close ? 15 : 13;
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor back = state == State::Normal ? QColor(255, 255, 255, 60)
        : state == State::Hover                ? (close ? QColor(220, 64, 52) : QColor(64, 150, 226))
                                               : (close ? QColor(150, 32, 26) : QColor(24, 84, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0, 0, size, size), 3, 3);
    if (close) {
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(11, 11));
        p.drawLine(QPointF(11, 4), QPointF(4, 11));
        return image;
    }
    QPainterPath roof;
    roof.moveTo(6.5, 2);
    roof.lineTo(11, 6.5);
    roof.lineTo(2, 6.5);
    roof.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(roof);
    p.drawRect(QRectF(3.5, 6.5, 6, 4.5));
    p.setBrush(back.alpha() < 255 ? QColor(40, 70, 110) : back);
    p.drawRect(QRectF(5.6, 8, 1.8, 3));
    return image;
}

QImage programIcon()
{
    QImage image = blank(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(16, 14, 18);
    glow.setColorAt(0, QColor(88, 170, 240));
    glow.setColorAt(1, QColor(24, 82, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 6, 6);
    drawHouse(p, QRectF(4, 4, 24, 24), QColor(250, 250, 246), QColor(204, 76, 58));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel-logingfx OUTPUT-FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QFile::decodeName(argv[1]);

    QList<zeltools::DrawnPicture> pictures;
    pictures.append({QStringLiteral("login_bg.png"), background(), "png"});
    const State states[] = {State::Normal, State::Hover, State::Pressed};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        pictures.append({QStringLiteral("login%1.png").arg(n),
                         pushButton(96, 34, QStringLiteral("登 录"), states[i], true), "png"});
        pictures.append({QStringLiteral("reg%1.png").arg(n),
                         pushButton(65, 26, QStringLiteral("注册账号"), states[i], false), "png"});
        pictures.append({QStringLiteral("find_pw%1.png").arg(n),
                         pushButton(59, 26, QStringLiteral("找回密码"), states[i], false), "png"});
    }
    // The title band's buttons in their three states, under the names the
    // dialogs' style sheets give them.
    const char* const closeNames[] = {"btn_close", "btn_close2", "btn_close3"};
    for (int i = 0; i < 3; ++i)
        pictures.append({QStringLiteral("OpenButton/%1.png").arg(QLatin1String(closeNames[i])),
                         bandButton(BandButton::Close, states[i]), "png"});
    const char* const homeNames[] = {"3-2", "3-1", "3-3"};
    for (int i = 0; i < 3; ++i)
        pictures.append({QStringLiteral("OpenButton/%1.png").arg(QLatin1String(homeNames[i])),
                         bandButton(BandButton::Home, states[i]), "png"});
    // The hidden connection indicator names the full-screen button's hover
    // picture: both resource lists hold that one picture.
    pictures.append({QStringLiteral("button/11-2.png"),
                     zeltools::toolButtonPicture(11, zeltools::ButtonState::Hover), "png"});
    pictures.append({QStringLiteral("icons/icon.ico"), programIcon(), "ico"});

    return zeltools::writeDrawnResources("zel-logingfx", out, pictures, {}, QStringLiteral("login.qrc")) ? 0 : 1;
}
