// The empty picture label above the property browser: any mouse-button
// release over it reports a click.
#pragma once

#include <QLabel>

namespace Zel {

class PClickedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PClickedLabel(QWidget* parent = nullptr);

signals:
    void Clicked(PClickedLabel* label);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text;
};

} // namespace Zel
