/*
 * Draws a picture button and moves it in answer to the pointer. setUp stores the home rectangle,
 * edge and id; entering and leaving then switch the picture and animate between the home and the
 * shifted rectangle. Clicks go to the host, which may be null, in a fixed order: the command, then
 * activation of the view, then the end of material copying.
 */
#include "QImageButtonP.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace Zel {

QImageButtonP::QImageButtonP(const QString& normal, const QString& hover, const QString& pressed, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , m_normal(normal)
    , m_hover(hover)
    , m_pressed(pressed)
    , m_shown(&m_normal)
    , m_animation(new QPropertyAnimation(this, "geometry", this))
{
    if (!m_normal.isNull()) {
        // The picture fixes the window's size, so the geometry given in setUp then only places it.
        setFixedSize(m_normal.size());
        setMask(m_normal.mask());
    }
    setWindowOpacity(0.8);
    m_animation->setDuration(100);
}

QImageButtonP::~QImageButtonP() = default;

QString QImageButtonP::toolTipFor(int id)
{
    // Indexed by button id, 0 to 17; the null entries at 0 and 16 have no tooltip. A new id needs
    // its entry at the matching place and a wider range check below.
    static const char* const tips[] = {
        nullptr,    "保存场景", "另存场景", "保存配色", "撤销动作", "恢复动作", "选择",     "移动",     "旋转",
        "吸取材质", "全屏切换", "镜头切换", "户型列表", "物品清单", "产品库",   "配色方案", nullptr,    "联系客服",
    };
    if (id < 1 || id > 17 || !tips[id])
        return QString();
    return tr(tips[id]);
}

void QImageButtonP::setUp(const QRect& geometry, int edge, ToolButton::Id id)
{
    m_x = geometry.x();
    m_y = geometry.y();
    m_width = geometry.width();
    m_height = geometry.height();
    setGeometry(geometry);
    m_edge = edge;
    m_id = id;
    setToolTip(toolTipFor(id));
}

QRect QImageButtonP::hoverGeometry() const
{
    // Screen y grows downwards, so a bottom button at home y 700 rises to 695; an unknown edge
    // leaves the target at home.
    QRect target = homeGeometry();
    switch (m_edge) {
    case Bottom:
        target.translate(0, -5);
        break;
    case Right:
        target.translate(-5, 0);
        break;
    case Left:
        target.translate(5, 0);
        break;
    default:
        break;
    }
    return target;
}

int QImageButtonP::shownPicture() const
{
    // Compares addresses, not pixels, so two identical pictures are still told apart.
    if (m_shown == &m_hover)
        return 1;
    if (m_shown == &m_pressed)
        return 2;
    return 0;
}

void QImageButtonP::slideTo(const QRect& target)
{
    m_animation->stop();
    // Starting from the present geometry lets a slide turn round midway without a jump, for
    // example when the pointer leaves before the 100 ms are over.
    m_animation->setStartValue(geometry());
    m_animation->setEndValue(target);
    m_animation->start();
}

void QImageButtonP::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::HighQualityAntialiasing);
    painter.drawPixmap(0, 0, *m_shown);
}

void QImageButtonP::enterEvent(QEvent*)
{
    // Asked on each entry because the host's text can change between visits.
    const QString current = m_host ? m_host->currentToolTip(m_id) : QString();
    setToolTip(current.isEmpty() ? toolTipFor(m_id) : current);
    if (!slides())
        return;
    m_shown = &m_hover;
    update();
    slideTo(hoverGeometry());
}

void QImageButtonP::leaveEvent(QEvent*)
{
    if (!slides())
        return;
    m_shown = &m_normal;
    update();
    slideTo(homeGeometry());
}

void QImageButtonP::mousePressEvent(QMouseEvent* event)
{
    if (m_host)
        m_host->restoreViewEditingState();
    if (slides() && event->button() == Qt::LeftButton) {
        m_shown = &m_pressed;
        update();
    }
    QDialog::mousePressEvent(event);
}

void QImageButtonP::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_id != ToolButton::StatsPanel && event->button() == Qt::LeftButton) {
        // The customer-service button never leaves its normal picture, since enter and press skip
        // it too.
        if (m_id != ToolButton::CustomerService) {
            m_shown = &m_hover;
            update();
        }
        if (m_host)
            m_host->runToolButtonCommand(m_id);
    }
    if (m_host)
        m_host->activateView();
    // The material-pick button is left out because ending the copy mode here would undo what its
    // own click starts.
    if (m_id != ToolButton::MaterialPick) {
        setCursor(Qt::ArrowCursor);
        if (m_host)
            m_host->endMaterialCopy();
    }
    QDialog::mouseReleaseEvent(event);
}

} // namespace Zel
