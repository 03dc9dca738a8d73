/*
 * Paints a ring of twelve dots with a bright spot that moves round. No timer runs here: a matching
 * callFunction request advances the phase one step and schedules a repaint, and paintEvent works
 * out the dots' opacity from that phase.
 */
#include "LoadingOverlay.h"

#include <QPainter>
#include <QtMath>

namespace Zel {

LoadingOverlay::LoadingOverlay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAutoFillBackground(false);
}

QString LoadingOverlay::callFunction(const QString& request)
{
    if (!request.contains(QLatin1String("name=\"FlashFunction\"")))
        return QString();
    m_phase = (m_phase + 1) % 120;
    update();
    return QStringLiteral("<string>OK</string>");
}

void LoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(20, 24, 32));
    const QPointF centre = rect().center();
    const int dots = 12;
    for (int i = 0; i < dots; ++i) {
        const qreal angle = 2 * M_PI * i / dots;
        // Adding 1200 keeps the left side of % positive. At phase 30, dot 3 has age 0 and is
        // opaque; dot 2 has age 110 and is nearly clear.
        const int age = (i * 10 - m_phase + 1200) % 120;
        QColor colour(120, 180, 255);
        colour.setAlphaF(1.0 - age / 120.0);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(centre + QPointF(qCos(angle) * 40, qSin(angle) * 40), 6, 6);
    }
    painter.setPen(QColor(220, 220, 220));
    painter.drawText(rect().adjusted(0, 120, 0, 0), Qt::AlignCenter, QString::fromUtf8("正在加载场景..."));
}

} // namespace Zel
