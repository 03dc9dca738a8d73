// The frame rate and the triangle count of the last frame, as two labels on
// the frame-stats panel: one decimal of the frame rate, each label as wide as
// its text, the triangles a gap after the frame rate.
#pragma once

class QLabel;
class QWidget;

namespace Zel {

class FrameStatsLabels
{
public:
    // The labels are made as children of panel.
    explicit FrameStatsLabels(QWidget* panel);

    void showStats(float fps, int triangles);
    QLabel* fpsLabel() const { return m_fps; }
    QLabel* trianglesLabel() const { return m_triangles; }

private:
    QLabel* m_fps;
    QLabel* m_triangles;
};

} // namespace Zel
