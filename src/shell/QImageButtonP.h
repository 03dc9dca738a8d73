// A small picture button floating over the 3D view: a window shaped by its
// picture, slightly transparent, that slides 5 pixels towards the middle of
// the screen while the pointer is over it and runs one command of the main
// window when clicked. ToolButton::StatsPanel is the frame-stats panel:
// pictures and labels only, no command, no sliding.
#pragma once

#include "ToolButton.h"

#include <QDialog>
#include <QPixmap>
#include <QRect>

class QPropertyAnimation;

namespace Zel {

// What a floating button asks of the main window.
class ToolButtonHost {
public:
    virtual ~ToolButtonHost() = default;
    // The command of a button (any but the stats panel).
    virtual void runToolButtonCommand(ToolButton::Id id) = 0;
    // The tooltip of a button as things stand now (the undo button names
    // the step it takes back); empty keeps the button's fixed tooltip.
    virtual QString currentToolTip(ToolButton::Id id) const = 0;
    // A press on any floating button first switches the 3D view's object lock
    // and multi-selection back on when the view switched them off on losing
    // the keyboard focus.
    virtual void restoreViewEditingState() = 0;
    // Gives the 3D view's window the activation back.
    virtual void activateView() = 0;
    // Ends the material copy mode: no copy or paste, arrow cursor for the
    // whole program, copy palette hidden.
    virtual void endMaterialCopy() = 0;
};

class QImageButtonP : public QDialog
{
    Q_OBJECT
public:
    enum Edge { Bottom = 0, Left = 1, Right = 2 };

    QImageButtonP(const QString& normal, const QString& hover, const QString& pressed, QWidget* parent);
    ~QImageButtonP() override;

    // Home geometry, screen edge and id; the tooltip follows the id.
    void setUp(const QRect& geometry, int edge, ToolButton::Id id);
    void setHost(ToolButtonHost* host) { m_host = host; }

    ToolButton::Id id() const { return m_id; }
    int edge() const { return m_edge; }
    QRect homeGeometry() const { return QRect(m_x, m_y, m_width, m_height); }
    // The home geometry moved 5 pixels towards the middle of the screen.
    QRect hoverGeometry() const;
    // Which picture shows now: 0 normal, 1 hover, 2 pressed.
    int shownPicture() const;

    // The tooltip of a button id; empty for the stats panel and unknown ids.
    static QString toolTipFor(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The stats panel and the customer-service button stay where they are.
    bool slides() const { return m_id != ToolButton::StatsPanel && m_id != ToolButton::CustomerService; }
    void slideTo(const QRect& target);

    QPixmap m_normal;
    QPixmap m_hover;
    QPixmap m_pressed;
    const QPixmap* m_shown = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    int m_x = 0;
    int m_y = 0;
    int m_width = -1;
    int m_height = -1;
    ToolButton::Id m_id = ToolButton::StatsPanel;
    int m_edge = Bottom;
    ToolButtonHost* m_host = nullptr;
};

} // namespace Zel
