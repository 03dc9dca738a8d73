#include "StatusLine.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace Zel {

namespace {

// Small enough that a line fits the strip below the bottom buttons.
constexpr int kMessagePixelSize = 12;

} // namespace

StatusLine::StatusLine(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    setSizeGripEnabled(false);
    QFont small = font();
    small.setPixelSize(kMessagePixelSize);
    setFont(small);
    connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

void StatusLine::setMessageStrip(const QRect& screenStrip)
{
    m_strip = screenStrip;
    // The bar reaches up over the whole strip.
    setMinimumHeight(qMax(minimumHeight(), screenStrip.height() + 4));
    update();
}

QRect StatusLine::messageRect() const
{
    const QRect whole(6, 0, width() - 12, height());
    if (m_strip.isNull() || !isVisible())
        return whole;
    const QRect strip(mapFromGlobal(m_strip.topLeft()), m_strip.size());
    const QRect shared = strip.intersected(rect());
    // The window stands elsewhere than the layout put it (moved, not
    // maximised): the bar's own place is free of the panels standing over
    // the screen's bottom.
    if (shared.height() < strip.height() || shared.width() < strip.width() / 2)
        return whole;
    return shared;
}

void StatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    const QString text = currentMessage();
    if (text.isEmpty())
        return;
    painter.setPen(palette().windowText().color());
    painter.drawText(messageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace Zel
