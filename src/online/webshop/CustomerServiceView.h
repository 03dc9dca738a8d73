// The customer-service page ("在线客服"): a small dialog showing the
// customer-service page of the service's help desk. Its address is a
// setting of the program, read each time the page is opened; the dialog
// reads nothing from the pages it shows.
#pragma once

#include "PageFrameDialog.h"

#include <QString>

#include <functional>

class QPushButton;

namespace Zel {

class CMyWebBrowser;
class PageLoadGuard;

class CustomerServiceView : public PageFrameDialog {
    Q_OBJECT
public:
    // `address` gives the page's address as the settings hold it now.
    explicit CustomerServiceView(std::function<QString()> address, QWidget* parent = nullptr);
    ~CustomerServiceView() override;

    // Loads the page from its start (the caller shows the dialog).
    void openServicePage();

    CMyWebBrowser* browser() const { return m_browser; }
    // Puts the program's own page in place of a page that cannot be loaded.
    PageLoadGuard* loadGuard() const { return m_loadGuard; }
    QPushButton* closeButton() const { return m_closeButton; }

protected:

private:
    std::function<QString()> m_address;
    CMyWebBrowser* m_browser = nullptr;
    PageLoadGuard* m_loadGuard = nullptr;
    QPushButton* m_closeButton = nullptr;
};

} // namespace Zel
