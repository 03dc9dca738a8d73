/*
 * Frames a browser in a fixed-size skinned dialog and loads the help-desk page on request. The
 * constructor only builds the widgets and keeps the address function; nothing is loaded until
 * openServicePage asks that function and sends the result to the browser.
 */
#include "CustomerServiceView.h"

#include "CMyWebBrowser.h"
#include "ImageButton.h"
#include "PageLoadGuard.h"
#include "WebShopLog.h"

#include <QFile>
#include <QPushButton>

namespace Zel {

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 290;

const PageFrameLook kFrameLook = {QStringLiteral(":/duihuakuang.png"), QSize(kWidth, kHeight), 20,
                                  QRect(8, 0, 200, 20)};

} // namespace

CustomerServiceView::CustomerServiceView(std::function<QString()> address, QWidget* parent)
    : PageFrameDialog(kFrameLook, parent), m_address(std::move(address))
{
    m_browser = new CMyWebBrowser(this);
    m_browser->setGeometry(1, 20, 380, 260);
    m_loadGuard = new PageLoadGuard(m_browser, QStringLiteral("在线客服"));

    m_closeButton = addCloseButton(this, QPoint(360, 3));

    QFile style(QStringLiteral(":/Qss/treeview.qss"));
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));
}

CustomerServiceView::~CustomerServiceView() = default;

void CustomerServiceView::openServicePage()
{
    // An unset function counts as an empty address, since calling an empty std::function throws.
    // With no address the browser keeps the page it has.
    const QString address = m_address ? m_address() : QString();
    if (address.isEmpty()) {
        webShopLog(QStringLiteral("No customer-service page is set"));
        return;
    }
    m_browser->navigate(address);
}

} // namespace Zel
