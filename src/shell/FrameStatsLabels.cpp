/*
 * Creates two white labels with placeholder text, then resizes and repositions them at each
 * update.
 */
#include "FrameStatsLabels.h"

#include <QLabel>

namespace Zel {

FrameStatsLabels::FrameStatsLabels(QWidget* panel)
    : m_fps(new QLabel(QStringLiteral("FPS : "), panel))
    , m_triangles(new QLabel(QStringLiteral("Triangles : %1").arg(0), panel))
{
    m_fps->setGeometry(10, 0, 90, 20);
    m_triangles->setGeometry(100, 0, 90, 20);
    for (QLabel* label : {m_fps, m_triangles})
        label->setStyleSheet(QStringLiteral("color: white;"));
}

void FrameStatsLabels::showStats(float fps, int triangles)
{
    constexpr int kStatsGap = 12;
    m_fps->setText(QStringLiteral("FPS : %1").arg(static_cast<double>(fps), 0, 'f', 1));
    m_fps->adjustSize();
    m_triangles->setText(QStringLiteral("Triangles : %1").arg(triangles));
    m_triangles->adjustSize();
    // The frame rate is sized first because its edge places this label. QRect's right() is left +
    // width - 1: at x 10 and width 60 it is 69, giving 69 + 1 + 12 = 82.
    m_triangles->move(m_fps->geometry().right() + 1 + kStatsGap, m_triangles->y());
}

} // namespace Zel
