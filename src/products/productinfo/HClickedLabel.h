#pragma once

#include <QLabel>

namespace Zel {

// A label that reports a left-button press (the press is not passed on).
class HClickedLabel : public QLabel
{
    Q_OBJECT
public:
    HClickedLabel(const QString& text, QWidget* parent);

signals:
    void Clicked(HClickedLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace Zel
