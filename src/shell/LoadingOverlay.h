// The loading overlay laid over the 3D view while a scene loads: a small
// animation of our own, driven by the 3D view's calls on every repaint.
#pragma once

#include <QWidget>

namespace Zel {

class LoadingOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* parent = nullptr);

    // Movie call from the 3D view: an "invoke" document naming the
    // function; "FlashFunction" advances the animation.
    QString callFunction(const QString& request);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_phase = 0;
};

} // namespace Zel
