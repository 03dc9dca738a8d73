// The floating tool buttons' pictures: a 48 by 48 disc in the colours of
// its state with the button's white symbol. Drawn by the main window's
// pictures and by the sign-in's, which shares the full-screen button's
// hover picture (one resource path, one picture).
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace zeltools {

enum class ButtonState { Normal, Hover, Pressed };

// The symbol of one tool button, drawn in white inside a 48 by 48 disc.
inline void drawToolSymbol(QPainter& p, int number)
{
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (number) {
    case 2: // save: a disk
    case 3: // save as: a disk with a plus
        p.drawRoundedRect(QRectF(14, 13, 20, 22), 2, 2);
        p.drawRect(QRectF(18, 13, 12, 7));
        p.drawRect(QRectF(18, 26, 12, 9));
        if (number == 3) {
            p.drawLine(QPointF(33, 30), QPointF(39, 30));
            p.drawLine(QPointF(36, 27), QPointF(36, 33));
        }
        return;
    case 4: { // colour scheme: three swatches
        const QColor colours[] = {QColor(246, 120, 96), QColor(120, 206, 120), QColor(110, 160, 246)};
        p.setPen(QPen(Qt::white, 1.6));
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            p.drawEllipse(QPointF(17 + 7 * i, 20 + (i % 2) * 8), 6, 6);
        }
        return;
    }
    case 5: // undo: an arrow bending left
    case 6: { // redo: the mirror image
        const qreal s = number == 5 ? 1 : -1;
        auto X = [s](qreal x) { return 24 + s * (x - 24); };
        path.moveTo(X(34), 32);
        path.cubicTo(X(34), 18, X(22), 16, X(15), 20);
        p.drawPath(path);
        p.drawLine(QPointF(X(15), 20), QPointF(X(20), 14));
        p.drawLine(QPointF(X(15), 20), QPointF(X(22), 23));
        return;
    }
    case 7: { // select: a pointer
        p.setBrush(Qt::white);
        QPolygonF arrow;
        arrow << QPointF(17, 12) << QPointF(17, 33) << QPointF(22, 28) << QPointF(26, 36)
              << QPointF(29, 34.5) << QPointF(25.5, 27) << QPointF(32, 27);
        p.drawPolygon(arrow);
        return;
    }
    case 8: // move: four arrows
        p.drawLine(QPointF(24, 11), QPointF(24, 37));
        p.drawLine(QPointF(11, 24), QPointF(37, 24));
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(24, 24);
            p.rotate(90 * i);
            p.drawLine(QPointF(0, -13), QPointF(-4, -9));
            p.drawLine(QPointF(0, -13), QPointF(4, -9));
            p.restore();
        }
        return;
    case 9: // rotate: an open circle with an arrow head
        p.drawArc(QRectF(13, 13, 22, 22), 60 * 16, 290 * 16);
        p.drawLine(QPointF(30, 12), QPointF(30.5, 18.5));
        p.drawLine(QPointF(30.5, 18.5), QPointF(24, 19));
        return;
    case 10: // pick a material: a dropper
        p.save();
        p.translate(24, 24);
        p.rotate(45);
        p.drawRoundedRect(QRectF(-3.5, -14, 7, 9), 2, 2);
        p.drawRect(QRectF(-2.5, -5, 5, 14));
        p.drawLine(QPointF(0, 9), QPointF(0, 14));
        p.drawLine(QPointF(-6, -5), QPointF(6, -5));
        p.restore();
        return;
    case 11: // full screen: four corners
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(24, 24);
            p.rotate(90 * i);
            p.drawLine(QPointF(-12, -12), QPointF(-5, -12));
            p.drawLine(QPointF(-12, -12), QPointF(-12, -5));
            p.restore();
        }
        return;
    case 12: // next viewpoint: a camera
        p.drawRoundedRect(QRectF(11, 17, 26, 17), 3, 3);
        p.drawEllipse(QPointF(24, 25.5), 5, 5);
        p.drawLine(QPointF(18, 17), QPointF(20, 13));
        p.drawLine(QPointF(20, 13), QPointF(28, 13));
        p.drawLine(QPointF(28, 13), QPointF(30, 17));
        return;
    case 13: // house list: a house
        path.moveTo(12, 24);
        path.lineTo(24, 13);
        path.lineTo(36, 24);
        p.drawPath(path);
        p.drawRect(QRectF(16, 23, 16, 13));
        p.drawRect(QRectF(22, 28, 5, 8));
        return;
    case 14: // price list: lines on a sheet
        p.drawRoundedRect(QRectF(14, 11, 20, 26), 2, 2);
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(18, 17 + 5 * i), QPointF(30, 17 + 5 * i));
        return;
    case 15: // product library: a box
        path.moveTo(24, 11);
        path.lineTo(36, 17);
        path.lineTo(36, 31);
        path.lineTo(24, 37);
        path.lineTo(12, 31);
        path.lineTo(12, 17);
        path.closeSubpath();
        path.moveTo(12, 17);
        path.lineTo(24, 23);
        path.lineTo(36, 17);
        path.moveTo(24, 23);
        path.lineTo(24, 37);
        p.drawPath(path);
        return;
    case 16: // skins: a paint roller
        p.drawRoundedRect(QRectF(12, 12, 22, 9), 2, 2);
        p.drawLine(QPointF(34, 16.5), QPointF(37, 16.5));
        p.drawLine(QPointF(37, 16.5), QPointF(37, 25));
        p.drawLine(QPointF(37, 25), QPointF(24, 25));
        p.drawLine(QPointF(24, 25), QPointF(24, 37));
        return;
    default:
        return;
    }
}

// A round button of 48 by 48: a disc whose colour tells the state, with the
// symbol of its command. The alpha is the button's shape.
inline QImage toolButtonPicture(int number, ButtonState state)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top(70, 140, 214), bottom(22, 74, 138);
    if (state == ButtonState::Hover) {
        top = QColor(255, 170, 60);
        bottom = QColor(214, 104, 20);
    } else if (state == ButtonState::Pressed) {
        top = QColor(170, 84, 14);
        bottom = QColor(230, 140, 40);
    }
    QLinearGradient fill(0, 0, 0, 48);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 45, 45));
    if (state == ButtonState::Pressed)
        p.translate(1, 1);
    drawToolSymbol(p, number);
    return image;
}

} // namespace zeltools
