#include "SaveHouseInfoView.h"

#include "CMyWebBrowser.h"
#include "ImageButton.h"
#include "SaveHouseHost.h"
#include "SaveHousePage.h"
#include "ServiceSessionCookie.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace Zel {

namespace {

constexpr int kWidth = 290;
constexpr int kHeight = 360;

// The dialog has no picture: a plain frame.
const PageFrameLook kFrameLook = {QString(), QSize(kWidth, kHeight), 25, QRect(8, 0, 80, 25)};

const char* const kUntitled = "未命名场景";

} // namespace

SaveHouseInfoView::SaveHouseInfoView(SaveHouseHost& host, QWidget* parent, Qt::WindowFlags flags)
    : PageFrameDialog(kFrameLook, parent, flags), m_host(host)
{
    setObjectName(QStringLiteral("SaveHouseDialog"));
    setWindowTitle(QString::fromUtf8("保存户型"));
    buildForm();

    m_closeButton = addCloseButton(this, QPoint(270, 10));

    // The service's page is the dialog's working surface: it lies over the
    // form.
    m_browser = new CMyWebBrowser(this);
    m_browser->setGeometry(1, 26, 300, 375);
    m_closeButton->raise();
    m_savedHouseName = QString::fromUtf8(kUntitled);
    // The work is registered only once the house is saved: the page's form
    // is held until then.
    m_browser->setHoldFormSubmissions(true);
    connect(m_browser, &CMyWebBrowser::formSubmissionHeld, this, &SaveHouseInfoView::formHeld);
    // Only the service's own documents may report a registered work.
    connect(m_browser, &CMyWebBrowser::serviceDocumentComplete, this, &SaveHouseInfoView::setForUI);
    // A page that cannot be loaded, or does not load in time, leaves the
    // name to the local dialog; a listing that fails leaves the work
    // unlisted.
    connect(m_browser, &CMyWebBrowser::loadFailed, this, [this](const QString& address) {
        if (m_registering) {
            m_host.logLine(QStringLiteral("The saved work could not be registered: %1 did not load").arg(address));
            endRegistration(false, QString(), QString::fromUtf8("无法连接服务器"));
            return;
        }
        pageUnreachable(QStringLiteral("the page %1 did not load").arg(address));
    });
    m_pageTimer = new QTimer(this);
    m_pageTimer->setObjectName(QStringLiteral("addWorkPageTimer"));
    m_pageTimer->setSingleShot(true);
    connect(m_pageTimer, &QTimer::timeout, this, [this] {
        pageUnreachable(QStringLiteral("the page %1 did not load within %2 ms").arg(m_pageAddress).arg(pageTimeoutMs));
        m_browser->view()->stop();
    });
    m_registrationTimer = new QTimer(this);
    m_registrationTimer->setSingleShot(true);
    connect(m_registrationTimer, &QTimer::timeout, this, [this] {
        m_host.logLine(QStringLiteral("The saved work was not registered within %1 ms").arg(registrationTimeoutMs));
        m_browser->view()->stop();
        endRegistration(false, QString(), QString::fromUtf8("服务器没有应答"));
    });
}

SaveHouseInfoView::~SaveHouseInfoView() = default;

void SaveHouseInfoView::buildForm()
{
    const auto label = [this](const char* name, const char* text, int x, int y, int w, int h) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, h);
        return l;
    };
    label("label", "户型名称", 30, 50, 54, 12);
    label("label_2", "户型类型", 30, 100, 54, 12);
    label("label_3", "设计风格", 30, 140, 54, 12);
    label("label_4", "设计颜色", 30, 180, 54, 12);
    label("label_5", "设计说明", 100, 200, 54, 12);
    auto* comment = new QTextEdit(this);
    comment->setObjectName(QStringLiteral("commentText"));
    comment->setGeometry(30, 220, 231, 91);
    auto* save = new QPushButton(QString::fromUtf8("保存"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setGeometry(100, 320, 75, 31);
    auto* name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("houseName"));
    name->setGeometry(90, 40, 171, 21);
    const char* const boxes[] = {"houseKind", "houseStyle", "houseColor"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(boxes[i]));
        box->setGeometry(90, 90 + 40 * i, 171, 22);
    }
    QLabel* required = label("label_6", "必须输入户型名字", 80, 70, 141, 16);
    QFont font(QString::fromUtf8("宋体"), 8);
    font.setKerning(true);
    required->setFont(font);
    required->setStyleSheet(QStringLiteral("color: rgb(229, 30, 40);"));
    required->setLineWidth(1);
    required->setAlignment(Qt::AlignCenter);
}

void SaveHouseInfoView::loadAddWorkPage(const QString& name)
{
    m_pageAddress = addWorkPageAddress(m_host.serverUrl(), m_host.userName(), name, m_host.listedHouseFileName());
    m_pageHouse = name;
    if (saveAsMode)
        m_saveAsName = name;
    // A new page: a form held for an earlier one, or its listing, is over.
    if (m_registering)
        endRegistration(false, QString(), QString::fromUtf8("保存已被新的保存取代"));
    m_browser->dropHeldForm();
    m_awaitingName = true;
    m_namingLocally = false;
    m_browser->setServiceOrigin(QUrl(m_host.serverUrl()));
    // The page shows its form, and takes it, only with the user's session.
    setServiceSessionCookie(m_browser->view()->page()->profile(), QUrl(m_host.serverUrl()), m_host.sessionToken());
    m_watchingPage = true;
    m_pageTimer->start(pageTimeoutMs);
    m_browser->navigate(m_pageAddress);
}

void SaveHouseInfoView::showEvent(QShowEvent* event)
{
    PageFrameDialog::showEvent(event);
    takeKeyboard(200);
}

void SaveHouseInfoView::hideEvent(QHideEvent* event)
{
    // Closed before its page loaded: no local dialog comes for it.
    m_watchingPage = false;
    m_pageTimer->stop();
    PageFrameDialog::hideEvent(event);
    // Closed before the form was sent: the house is not named.
    if (m_awaitingName && !m_namingLocally)
        abandonName();
}

void SaveHouseInfoView::takeKeyboard(int triesLeft)
{
    if (!isVisible())
        return;
    QWidget* page = m_browser ? m_browser->view() : nullptr;
    if (page)
        page->setFocus(Qt::ActiveWindowFocusReason);
    if (isActiveWindow() && (!page || page->hasFocus()))
        return;
    // The window system refuses the keyboard to a window not on screen
    // yet: asked again until the window is shown and has it (at most ten
    // seconds).
    if (windowHandle() && windowHandle()->isExposed()) {
        raise();
        activateWindow();
    }
    if (triesLeft > 0)
        QTimer::singleShot(50, this, [this, triesLeft] { takeKeyboard(triesLeft - 1); });
}

void SaveHouseInfoView::setForUI(const QString& address)
{
    // The page is there.
    m_watchingPage = false;
    m_pageTimer->stop();
    const SaveHouseReport report = parseSaveHouseReport(address);
    if (!report.workAdded)
        return;
    if (!m_registering) {
        m_host.logLine(QStringLiteral("The add-my-work page reported a work the program did not send (%1); nothing "
                                      "is saved for it")
                           .arg(address));
        return;
    }
    // The name is the house's title and nothing else (it never names a
    // file). A name the page did not give, or one that is no work name,
    // leaves the window's title as it is.
    m_listedWorkId = report.workId;
    if (!report.houseName.isEmpty()) {
        m_savedHouseName = report.houseName;
        endRegistration(true, report.houseName, QString());
        return;
    }
    if (!report.listedName.refused) {
        m_host.logLine(QStringLiteral("The add-my-work page listed the work without a name; the window's title "
                                      "stays as it is"));
        endRegistration(true, QString(), QString());
        return;
    }
    m_host.logLine(QStringLiteral("The add-my-work page listed the work under the name %1, which is no work name; "
                                  "the window's title stays as it is")
                       .arg(report.listedName.logText));
    endRegistration(true, QString(), QString());
    m_host.reportError(unshownWorkNameText() + QStringLiteral("，作品已列出，窗口标题不变。"));
}

void SaveHouseInfoView::formHeld()
{
    // Sent from a page no save waits for (closed meanwhile): nothing goes.
    if (!m_awaitingName || !isVisible()) {
        m_browser->dropHeldForm();
        return;
    }
    m_watchingPage = false;
    m_pageTimer->stop();
    chooseName(m_pageHouse, true);
}

void SaveHouseInfoView::chooseName(const QString& house, bool registrationHeld)
{
    m_awaitingName = false;
    m_namingLocally = false;
    hide();
    emit nameChosen(house, registrationHeld);
}

void SaveHouseInfoView::abandonName()
{
    m_awaitingName = false;
    m_namingLocally = false;
    m_browser->dropHeldForm();
    emit nameAbandoned();
}

void SaveHouseInfoView::registerWork()
{
    if (!m_browser->hasHeldForm()) {
        m_host.logLine(QStringLiteral("program error: the save-house dialog holds no work to register"));
        emit registrationEnded(false, QString(), QString::fromUtf8("没有可登记的作品"));
        return;
    }
    m_registering = true;
    m_listedWorkId.clear();
    m_registrationTimer->start(registrationTimeoutMs);
    m_browser->sendHeldForm();
}

void SaveHouseInfoView::dropWork()
{
    m_registering = false;
    m_registrationTimer->stop();
    m_browser->dropHeldForm();
}

void SaveHouseInfoView::endRegistration(bool listed, const QString& listedName, const QString& why)
{
    if (!m_registering)
        return;
    m_registering = false;
    m_registrationTimer->stop();
    m_browser->dropHeldForm();
    emit registrationEnded(listed, listedName, why);
}

void SaveHouseInfoView::fail(const QString& text)
{
    m_host.logLine(text);
    m_host.reportError(text);
}

} // namespace Zel
