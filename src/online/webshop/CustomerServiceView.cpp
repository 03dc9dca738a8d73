#include "CustomerServiceView.h"

#include "CMyWebBrowser.h"
#include "ImageButton.h"
#include "OnlineResources.h"
#include "WebShopLog.h"

#include <QBitmap>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace Zel {

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 290;

} // namespace

CustomerServiceView::CustomerServiceView(std::function<QString()> address, QWidget* parent)
    : QDialog(parent), m_address(std::move(address))
{
    initOnlineResources();
    m_background = QPixmap(QStringLiteral(":/duihuakuang.png"));
    if (!m_background.isNull()) {
        setFixedSize(m_background.size());
        if (m_background.hasAlphaChannel())
            setMask(m_background.mask());
    } else {
        setFixedSize(kWidth, kHeight);
    }

    m_browser = new CMyWebBrowser(this);
    m_browser->setGeometry(1, 20, 380, 260);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setGeometry(360, 3, 15, 15);
    m_closeButton->setFlat(true);
    m_closeButton->setAutoFillBackground(true);
    setButtonImages(m_closeButton, QStringLiteral(":/OpenButton/btn_close.png"),
                    QStringLiteral(":/OpenButton/btn_close2.png"), QStringLiteral(":/OpenButton/btn_close3.png"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);

    QFile style(QStringLiteral(":/Qss/treeview.qss"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));
}

CustomerServiceView::~CustomerServiceView() = default;

void CustomerServiceView::openServicePage()
{
    const QString address = m_address ? m_address() : QString();
    if (address.isEmpty()) {
        webShopLog(QStringLiteral("No customer-service page is set"));
        return;
    }
    m_browser->navigate(address);
}

void CustomerServiceView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!m_background.isNull()) {
        painter.drawPixmap(0, 0, m_background);
        return;
    }
    painter.fillRect(rect(), QColor(232, 236, 241));
    painter.fillRect(QRect(0, 0, width(), 20), QColor(44, 62, 86));
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, 200, 20), Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
}

void CustomerServiceView::mousePressEvent(QMouseEvent* event)
{
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
}

void CustomerServiceView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPos() - m_dragOffset);
}

} // namespace Zel
