#include "CustomerServiceView.h"

#include "CMyWebBrowser.h"
#include "ImageButton.h"
#include "OnlineResources.h"
#include "WebShopLog.h"

#include <QFile>
#include <QPushButton>

namespace Zel {

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 290;

// The dialog's picture comes from the online resources, made known first.
PageFrameLook frameLook()
{
    initOnlineResources();
    return {QStringLiteral(":/duihuakuang.png"), QSize(kWidth, kHeight), 20, QRect(8, 0, 200, 20)};
}

} // namespace

CustomerServiceView::CustomerServiceView(std::function<QString()> address, QWidget* parent)
    : PageFrameDialog(frameLook(), parent), m_address(std::move(address))
{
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

} // namespace Zel
